#pragma once
// The Block Blast page on the kit's screen fixture (gamekit-testing), and the game's own helpers:
// stored games, the board's geometry, its cards and counters.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blockblast/save.hpp"
#include "blockblast/screen.hpp"
#include "blockblast/shipped_assets.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_part_preferences/file.hpp"

namespace blockblast::testing {

namespace prefs = qel_part_preferences;

// Every sound the page may play, its own and the kit's; the one at index i is (output rate + i)
// frames long.
inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

// The names of the sounds playing on this thread's engine, oldest first.
inline std::vector<std::string> sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

class BlockBlastPageTest : public gamekit::test::ScreenTest {
protected:
    BlockBlastPageTest() : ScreenTest("blockblast", kKnownSounds) {}

    static void store_settings_seen(bool sounds = true) {
        prefs::set("save.blockblast.settings", gamekit::test::settings_seen(sounds));
    }
    static void store_game(const SaveState& state) { gamekit::test::store_document("save.blockblast.v1", state); }
    static std::optional<SaveState> stored_game() {
        return gamekit::test::stored_document<SaveState>("save.blockblast.v1");
    }
};

inline std::optional<SavedPiece> piece(std::string_view shape, std::uint8_t colour) {
    return SavedPiece{std::string(shape), colour};
}

// A saved game on an empty board with the tray and figures given.
inline SaveState saved_game(std::vector<std::optional<SavedPiece>> tray, std::int64_t score = 0,
                            std::int64_t best = 0) {
    SaveState state;
    state.grid.assign(kCells, -1);
    state.tray = std::move(tray);
    state.score = score;
    state.best = best;
    return state;
}

// The game a saved one opens as, to learn what a move will do to it.
inline Game game_of(const SaveState& state) {
    Game game = Game::create(1, Difficulty::Normal);
    EXPECT_TRUE(game.from_save(state));
    return game;
}

// The board canvas is 400 × 600: the board's corner is at (12, 25.92), its cells 47 wide; the tray
// starts at 419.92, 154.16 high, in slots 125.333 wide.
inline const Layout kLayout = Layout::of(400, 600);

// The centre of a board cell, and of a tray slot.
inline std::array<double, 2> cell_centre(int row, int column) {
    return {kLayout.board_x + (column + 0.5) * kLayout.cell, kLayout.board_y + (row + 0.5) * kLayout.cell};
}
inline std::array<double, 2> slot_centre(std::size_t slot) {
    return {kLayout.board_x + (static_cast<double>(slot) + 0.5) * kLayout.slot_w, kLayout.tray_y + kLayout.tray_h / 2};
}

// One open page, driven through the kit's page driver. Build it on the test's own UI thread.
struct Page : gamekit::test::GamePage {
    Page() : GamePage([] { return open_screen(); }, "bb_canvas", 400, 600) {}

    // The card on screen, told by its element id.
    std::string card() const {
        return first_shown(
            {"bb_pause_menu", "bb_game_over", "bb_difficulty_picker", "bb_settings_card", "bb_instructions_card"});
    }
    void pan(qel_core::event::GesturePhase phase, std::array<double, 2> at) {
        drag_on("bb_canvas", phase, at[0], at[1], 0, 0);
    }
    // A whole drag from one point to another, passing through the middle.
    void drag(std::array<double, 2> from, std::array<double, 2> to) {
        using qel_core::event::GesturePhase;
        pan(GesturePhase::Began, from);
        pan(GesturePhase::Changed, {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2});
        pan(GesturePhase::Changed, to);
        pan(GesturePhase::Ended, to);
    }
};

}  // namespace blockblast::testing
