#pragma once
// The match as it is stored ("dotsboxes.v1"): one compact JSON object with the members humans,
// count, turn, edges, boxes, scores, delay, last, pulse, finished and seed, in that order. Reading
// takes the members in any order, skips unknown ones, and also takes an array of the eleven values
// in member order; every member but `last` (null or absent: no line yet) is required, `scores` has
// exactly four entries, and a value of the wrong type or out of range makes the whole document
// unreadable. `edges` and `boxes` read at any length: `is_valid` judges them, so a readable but
// unplayable match is refused without being reported as damaged.

#include "dotsboxes/model.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dotsboxes {

// The documents' keys in the preference store (each stored under "save." and the key); the
// settings are the kit's `GameSettings`.
inline constexpr std::string_view kMatchKey = "dotsboxes.v1";
inline constexpr std::string_view kSettingsKey = "dotsboxes.settings";

// The four scores: exactly four entries.
struct SavedScores {
    std::array<std::uint32_t, kMaxPlayers> values{};
    friend bool operator==(const SavedScores&, const SavedScores&) = default;
};

struct SavedMatch {
    std::uint64_t humans = 0;
    std::uint64_t count = 0;
    std::uint64_t turn = 0;
    std::vector<std::int8_t> edges;
    std::vector<std::int8_t> boxes;
    SavedScores scores;
    double delay = 0;
    std::optional<std::uint64_t> last;
    double pulse = 0;
    bool finished = false;
    std::uint64_t seed = 0;

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("humans", &SavedMatch::humans), qel_json::required("count", &SavedMatch::count),
                   qel_json::required("turn", &SavedMatch::turn), qel_json::required("edges", &SavedMatch::edges),
                   qel_json::required("boxes", &SavedMatch::boxes), qel_json::required("scores", &SavedMatch::scores),
                   qel_json::required("delay", &SavedMatch::delay), qel_json::defaulted("last", &SavedMatch::last),
                   qel_json::required("pulse", &SavedMatch::pulse),
                   qel_json::required("finished", &SavedMatch::finished), qel_json::required("seed", &SavedMatch::seed))
            .accept_array();
    }
    friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

// Whether a stored match may be played on: 1 to 4 humans with the matching player count, the turn
// and every owner within the players, 60 edges and 25 boxes, and the record consistent with itself
// (a box owned exactly when its four sides are drawn, each score its player's boxes, `finished`
// exactly when no box is free, the lock between 0 and 0.6 s and `pulse` between 0 and 1). A match
// that breaks these could leave the computer with no line to draw while the screen waits on it, or
// lock the board for good.
bool is_valid(const SavedMatch& saved);

// The stored form of a match, and back. `from_save` expects a match `is_valid` accepted; anything
// else is read as far as it fits a match.
SavedMatch to_save(const Game& game);
Game from_save(const SavedMatch& saved);

}  // namespace dotsboxes

template <>
struct qel_json::Codec<dotsboxes::SavedScores> {
    static dotsboxes::SavedScores read(Reader& reader);
    static void write(Writer& writer, const dotsboxes::SavedScores& scores);
};
