#pragma once
// The game's three stored documents, each one compact JSON text through the game kit's store:
// the settings ("charades.settings"), the records of every deck ("charades.records": rounds played
// and best correct count by deck id, shared by every deck locale) and the rotation
// ("charades.rotation": each deck's cycle by "<locale>/<id>"). Members missing from the settings
// take their defaults; every member of the other two is required. An array of the members in their
// order reads as well. An unreadable document is set aside by the kit and the game goes on from
// what it uses when nothing is stored.

#include "charades/deal.hpp"
#include "qel_json/codec.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace charades {

inline constexpr std::string_view kSettingsKey = "charades.settings";
inline constexpr std::string_view kRecordsKey = "charades.records";
inline constexpr std::string_view kRotationKey = "charades.rotation";

inline constexpr std::uint32_t kDefaultRoundSecs = 60;

struct Settings {
    bool sounds = true;
    bool vibrations = true;
    bool instructions_shown = false;
    std::uint32_t round_secs = kDefaultRoundSecs;
    bool tilt = true;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::defaulted("sounds", &Settings::sounds),
                                qel_json::defaulted("vibrations", &Settings::vibrations),
                                qel_json::defaulted("instructions_shown", &Settings::instructions_shown),
                                qel_json::defaulted("round_secs", &Settings::round_secs),
                                qel_json::defaulted("tilt", &Settings::tilt))
            .accept_array();
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

using Counts = KeyedMap<std::uint32_t>;

struct Records {
    Counts played;
    Counts best;

    // One finished round of the deck with `correct` right answers: played + 1, and the best raised
    // when beaten. True when the best was raised (never for an equal score).
    bool record_round(std::string_view id, std::uint32_t correct);
    std::uint32_t best_of(std::string_view id) const;
    std::uint64_t rounds_played() const;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("played", &Records::played),
                                qel_json::required("best", &Records::best))
            .accept_array();
    }
    friend bool operator==(const Records&, const Records&) = default;
};

// The documents as the screen opens with them: the stored settings, or none (nothing stored or
// unreadable); records and rotation stored or empty.
std::optional<Settings> load_settings();
Records load_records();
Rotation load_rotation();
void store_settings(const Settings& settings);
// At the end of every round, records first.
void store_round_documents(const Records& records, const Rotation& rotation);

// The settings a screen starts from when none is stored: the app-wide sound and vibration
// switches, the instructions not shown, 60 seconds, tilting on.
Settings fresh_settings();

}  // namespace charades
