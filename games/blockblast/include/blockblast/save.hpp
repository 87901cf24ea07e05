#pragma once
// Block Blast's stored documents: the game in progress ("blockblast.v1"), the best score alone as a
// JSON integer ("blockblast.best") and the switches ("blockblast.settings", the kit's GameSettings).
//
// The game in progress is one compact JSON object with the members grid, tray, score, best, combo,
// since_clear, difficulty and game_over, in that order. The grid is 64 numbers in cell order, -1 for
// an empty cell or the colour 0 to 7; the tray is three entries, null for an empty slot or
// [shape name, colour]. Reading is strict: every member is required, each at most once, every number
// within its type's range; unknown members are skipped. Whether the values make a game is decided
// by `Game::from_save`.

#include "gamekit/documents.hpp"
#include "blockblast/model.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blockblast {

inline constexpr std::string_view kSaveKey = "blockblast.v1";
inline constexpr std::string_view kBestKey = "blockblast.best";
inline constexpr std::string_view kSettingsKey = "blockblast.settings";

// A tray entry as stored: exactly [name, colour].
struct SavedPiece {
    std::string shape;
    std::uint8_t colour = 0;
    friend bool operator==(const SavedPiece&, const SavedPiece&) = default;
};

struct SaveState {
    std::vector<std::int8_t> grid;
    std::vector<std::optional<SavedPiece>> tray;
    std::int64_t score = 0;
    std::int64_t best = 0;
    std::uint32_t combo = 0;
    std::uint32_t since_clear = 0;
    Difficulty difficulty = Difficulty::Normal;
    bool game_over = false;

    static constexpr auto json_record() {
        return qel_json::record(
            qel_json::required("grid", &SaveState::grid), qel_json::required("tray", &SaveState::tray),
            qel_json::required("score", &SaveState::score), qel_json::required("best", &SaveState::best),
            qel_json::required("combo", &SaveState::combo), qel_json::required("since_clear", &SaveState::since_clear),
            qel_json::required("difficulty", &SaveState::difficulty),
            qel_json::required("game_over", &SaveState::game_over));
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// The three documents; the open screen registers its hooks under the game in progress.
const gamekit::Documents& documents();

// The game the screen opens with, from what is stored, in this order: a fresh game (`seed`, Normal);
// the stored game applied to it when one reads, the stored text removed when the game rejects it;
// the best raised to the stored best.
struct Opening {
    Game game;
    // The stored game was readable but not a game, and has been removed.
    bool discarded = false;
};
Opening open_stored_game(std::uint64_t seed);

// The settings to open with: the stored ones, or the app-wide sound and vibration switches with the
// instructions not yet shown.
gamekit::GameSettings load_settings();

// The stored best (0 when there is none or it does not read).
std::int64_t load_best();
void store_best(std::int64_t best);

// The app's reset of the records: removes the stored best; then either the open screen's reset hook
// runs, or a stored game is written back with its best lowered to its score. True when no stored
// copy of the best is left (false when the store could not be rewritten).
bool reset_records();

}  // namespace blockblast

template <>
struct qel_json::Codec<blockblast::SavedPiece> {
    static blockblast::SavedPiece read(Reader& reader);
    static void write(Writer& writer, const blockblast::SavedPiece& piece);
};

// "Easy", "Normal" or "Hard".
template <>
struct qel_json::Enum<blockblast::Difficulty> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<blockblast::Difficulty>, 3> values{{
        {blockblast::Difficulty::Easy, "Easy"},
        {blockblast::Difficulty::Normal, "Normal"},
        {blockblast::Difficulty::Hard, "Hard"},
    }};
};
