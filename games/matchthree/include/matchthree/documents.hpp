#pragma once
// The two stored documents: the running level with the stars ("matchthree.v1", `Save` of
// model.hpp) and the settings ("matchthree.settings"). Both are compact JSON objects with their
// members in declaration order; the reader also takes the positional array form, an enumeration
// written {"Name":null}, members in any order and unknown members (skipped).

#include "matchthree/model.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace matchthree {

inline constexpr std::string_view kSaveKey = "matchthree.v1";
inline constexpr std::string_view kSettingsKey = "matchthree.settings";

// The candy theme: jewels (the default) or stones.
enum class Theme : std::uint8_t { Jewels = 0, Stones = 1 };

struct Settings {
    // Required.
    gamekit::GameSettings shell;
    // Reduce motion; off when left out.
    bool reduced = false;
    // Jewels when left out.
    Theme theme = Theme::Jewels;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("shell", &Settings::shell),
                                qel_json::defaulted("reduced", &Settings::reduced),
                                qel_json::defaulted("theme", &Settings::theme))
            .accept_array();
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace matchthree

template <>
struct qel_json::Enum<matchthree::Theme> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<matchthree::Theme>, 2> values{{
        {matchthree::Theme::Jewels, "jewels"},
        {matchthree::Theme::Stones, "stones"},
    }};
};
