#pragma once
// What the game keeps between runs: the game in progress ("sirtet.v1"), the best score as a bare
// integer ("sirtet.best") and the settings ("sirtet.settings", the kit's `GameSettings`).
//
// The saved game is one compact JSON object with the members grid, kind, rot, prow, pcol, bag,
// next, score, best, lines and clearing, in that order, or an array of the eleven values in that
// order. Every member is required exactly once; other members are skipped; every value must be an
// integer (or an array of integers) within its field's range. Whether the values make a playable
// game is `restore`'s matter, not the reader's.

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"
#include "sirtet/model.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sirtet {

inline constexpr std::string_view kSaveKey = "sirtet.v1";
inline constexpr std::string_view kBestKey = "sirtet.best";
inline constexpr std::string_view kSettingsKey = "sirtet.settings";

// The three documents; the open screen registers its hooks under the saved game's key.
const gamekit::Documents& documents();

struct SaveState {
    std::vector<std::int8_t> grid;
    std::uint64_t kind = 0;
    std::uint64_t rot = 0;
    std::int32_t prow = kSpawnRow;
    std::int32_t pcol = kSpawnColumn;
    std::vector<std::uint64_t> bag;
    std::uint64_t next = 0;
    std::int64_t score = 0;
    std::int64_t best = 0;
    std::int64_t lines = 0;
    std::vector<std::uint64_t> clearing;

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("grid", &SaveState::grid), qel_json::required("kind", &SaveState::kind),
                   qel_json::required("rot", &SaveState::rot), qel_json::required("prow", &SaveState::prow),
                   qel_json::required("pcol", &SaveState::pcol), qel_json::required("bag", &SaveState::bag),
                   qel_json::required("next", &SaveState::next), qel_json::required("score", &SaveState::score),
                   qel_json::required("best", &SaveState::best), qel_json::required("lines", &SaveState::lines),
                   qel_json::required("clearing", &SaveState::clearing))
            .accept_array();
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// The settings document: the kit's `GameSettings` as stored for this game alone. "sounds" may be
// left out (then on); "vibrations" and "instructions_shown" are required; the document may also be
// an array of the three values in member order.
struct SettingsDocument {
    bool sounds = true;
    bool vibrations = true;
    bool instructions_shown = false;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::defaulted("sounds", &SettingsDocument::sounds),
                                qel_json::required("vibrations", &SettingsDocument::vibrations),
                                qel_json::required("instructions_shown", &SettingsDocument::instructions_shown))
            .accept_array();
    }
    friend bool operator==(const SettingsDocument&, const SettingsDocument&) = default;
};

// A new game dealt from the kit's seed (fixed when the app set one, else the clock).
Game fresh_game();

// The record to store for `game`. A finished game is stored as a new one (dealt from
// `fresh_seed`) that keeps only the best score, so reopening never shows a dead game.
SaveState snapshot(const Game& game, std::uint64_t fresh_seed);
// The same with the kit's seed.
SaveState snapshot(const Game& game);

// Applies a loaded record to a game just dealt by `fresh_game`; what the record cannot supply keeps
// its fresh value:
// - the well when the grid has exactly 200 cells (a cell below -1 reads as -1, empty);
// - the piece, its rotation (two low bits), position, the bag and the next kind when the kind, the
//   next kind and every bag entry are below 7; a position beyond anything play reaches (row outside
//   -1..19 or column outside -3..9) becomes the spawn place;
// - score and lines as stored, the best at least the score;
// - the clearing rows up to 19, removed at the first tick.
// The game is not over; whether the piece fits the well is not checked.
void restore(Game& game, const SaveState& saved);

// The best score merged at opening: the larger of the game's and the stored one (none counts as 0).
void merge_best(Game& game, std::optional<std::int64_t> stored_best);

// The game the screen opens: a fresh game, the saved one applied when it reads, then the stored
// best merged in. Unreadable documents are set aside by the kit.
Game open_game();

// The settings the screen opens with: the stored ones, or the app-wide sound and vibration switches
// with the instructions not yet shown.
gamekit::GameSettings load_settings();
// The settings as the settings effect stores them: the two switches, the instructions shown.
void store_settings(bool sounds, bool vibrations);

// Stores the best score at game over.
void store_best(std::int64_t best);

// Clears the best score: its document goes; an open screen sets its live best to 0 through its
// reset hook (and stores its game later itself); with no screen open, a saved game that reads is
// stored again with best 0. False when the store kept a document it was asked to let go.
bool reset_records();

// The decimal digits of `value`, "-" before a negative one, no grouping.
std::string count_text(std::int64_t value);

}  // namespace sirtet
