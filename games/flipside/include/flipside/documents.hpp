#pragma once
// Flipside's stored documents: the match ("flipside.v1") and the settings ("flipside.settings"),
// each one compact JSON object with its members in declared order, or an array of the values in
// that order. The masks and the generator are written with all their digits and read back exactly.
// Documents written under the older keys "reversi.v1" and "reversi.settings" are taken over under
// the new keys the first time the game opens without a document of its own.

#include "flipside/rules.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace flipside {

inline constexpr std::string_view kSaveKey = "flipside.v1";
inline constexpr std::string_view kSettingsKey = "flipside.settings";
inline constexpr std::string_view kOldSaveKey = "reversi.v1";
inline constexpr std::string_view kOldSettingsKey = "reversi.settings";

struct Settings {
    gamekit::GameSettings shell;
    // The difficulty last chosen; absent (written as null) until one is stored.
    std::optional<std::uint64_t> difficulty;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("shell", &Settings::shell),
                                qel_json::defaulted("difficulty", &Settings::difficulty))
            .accept_array();
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The document under `key`, else the one under `old_key`, which is then stored under `key` and
// removed from `old_key` (an unreadable one is set aside by the game kit and counts as absent).
std::optional<Settings> load_settings();
// The stored match, taken over from the older key as above, before it is checked: a taken-over
// match lands under the new key even when `SaveState::sanitize` then refuses it.
std::optional<SaveState> load_game();

// What the screen opens with.
struct Opening {
    gamekit::GameSettings shell;
    // The settings were read (under either key); the instructions open by themselves when they
    // were not, or when they say the instructions were never shown.
    bool settings_stored = false;
    std::uint64_t difficulty = kMedium;
    SaveState game;
    bool restored = false;
    bool count_given = false;
};

// The first difficulty: the settings' when present and below 3, else the accepted stored match's,
// else Medium.
std::uint64_t opening_difficulty(const std::optional<Settings>& settings, const std::optional<SaveState>& game);
// Two players exactly when a count of 2 or more is given.
std::uint64_t wanted_mode(std::optional<std::uint64_t> player_count);
// The opening from what was read: `game` as `SaveState::sanitize` left it. A new match (the wanted
// mode, the first difficulty, the generator from `seed`) replaces a missing match, or one of the
// other mode when a count is given; without a count the stored match resumes in its own mode.
Opening opening(const std::optional<Settings>& settings, const std::optional<SaveState>& game,
                std::optional<std::uint64_t> player_count, std::uint64_t seed);
// Reads both documents through the game kit with their take-over, and decides as above; the seed
// of a new match is the game kit's, the settings default to its app-wide feedback switches.
Opening open_documents(std::optional<std::uint64_t> player_count);

}  // namespace flipside

template <>
struct qel_json::Codec<flipside::Board> {
    static flipside::Board read(Reader& reader);
    static void write(Writer& writer, const flipside::Board& board);
};

template <>
struct qel_json::Codec<flipside::SaveState> {
    static flipside::SaveState read(Reader& reader);
    static void write(Writer& writer, const flipside::SaveState& game);
};
