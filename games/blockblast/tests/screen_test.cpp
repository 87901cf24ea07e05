#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_test/fresh_thread.hpp"
#include "screen_fixture.hpp"

namespace blockblast::testing {
namespace {

using qel_core::event::GesturePhase;
using qel_core::event::KeyPhase;
using qel_test::on_fresh_thread;
using Names = std::vector<std::string>;

using gamekit::test::contains;

std::size_t count_of(const Names& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// The sounds started since `before` was taken. A sound ends on its own after a second, so the
// oldest of `before` may be gone from the later list.
Names started_since(const Names& before, const Names& after) {
    for (std::size_t gone = 0; gone <= before.size(); ++gone) {
        const std::size_t kept = before.size() - gone;
        if (kept <= after.size() &&
            std::equal(before.begin() + static_cast<std::ptrdiff_t>(gone), before.end(), after.begin())) {
            return Names(after.begin() + static_cast<std::ptrdiff_t>(kept), after.end());
        }
    }
    return after;
}

bool filled(const SaveState& state, int row, int column) { return state.grid[row * kSide + column] >= 0; }

TEST_F(BlockBlastPageTest, TheFirstOpeningShowsTheInstructionsOnceOverAFreshGame) {
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "bb_instructions_card");
        EXPECT_FALSE(page.tree.wants_frames()) << "nothing moves under a card";
        EXPECT_EQ(prefs::get("save.blockblast.settings"),
                  std::optional<std::string>(R"({"sounds":true,"vibrations":true,"instructions_shown":true})"))
            << "stored at once";
        EXPECT_EQ(page.counter("bb_score"), "0");
        page.press("bb_help_done");
        EXPECT_EQ(page.card(), "none") << "a game without points goes straight into play";
        EXPECT_TRUE(page.tree.wants_frames()) << "the tray drops in";
        page.run_frames();
        EXPECT_FALSE(page.tree.wants_frames()) << "a board at rest asks for no frames";
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none") << "the instructions open by themselves only once";
    });
}

TEST_F(BlockBlastPageTest, ARestoredGameShowsTheLargerBestAndTheInstructionsLeadBackByItsPoints) {
    store_settings_seen();
    prefs::set("save.blockblast.best", "900");
    store_game(saved_game({piece("dot", 1), piece("h2", 2), piece("sq2", 3)}, 300, 1200));
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none") << "a game in play opens in play";
        EXPECT_EQ(page.counter("bb_score"), "300");
        EXPECT_EQ(page.counter("bb_best"), "1200");
        page.tap("bb_pause");
        EXPECT_EQ(page.card(), "bb_pause_menu");
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/select.wav"}));
        page.tap("bb_pause");
        EXPECT_EQ(sounds_played().size(), 2u) << "a tap while paused only sounds";
        page.press("bb_instructions");
        EXPECT_EQ(page.card(), "bb_instructions_card");
        page.press("bb_help_done");
        EXPECT_EQ(page.card(), "bb_pause_menu") << "a game with points goes back to the pause card";
        page.press("bb_settings");
        EXPECT_EQ(page.card(), "bb_settings_card");
        page.key("Escape");
        EXPECT_EQ(page.card(), "bb_settings_card") << "Escape closes the pause card only";
        page.press("bb_done");
        EXPECT_EQ(page.card(), "bb_pause_menu");
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
    });
    store_game(saved_game({piece("dot", 1), piece("h2", 2), piece("sq2", 3)}, 0, 1200));
    on_fresh_thread([] {
        Page page;
        page.key("Escape");
        page.press("bb_instructions");
        page.press("bb_help_done");
        EXPECT_EQ(page.card(), "none") << "no points yet: back into play";
    });
}

TEST_F(BlockBlastPageTest, DragsPlaceAPieceOrSendItBackWithTheirSounds) {
    store_settings_seen();
    store_game(saved_game({piece("dot", 1), piece("dot", 2), piece("sq2", 3)}, 40, 40));
    on_fresh_thread([] {
        Page page;
        page.pan(GesturePhase::Began, slot_centre(0));
        page.pan(GesturePhase::Ended, slot_centre(0));
        EXPECT_EQ(sounds_played(), Names{}) << "a piece still dropping in cannot be taken";
        page.run_frames();

        // Without a mouse the piece rides 2.3 cells above the finger: released over row 3 it lands
        // in row 1.
        page.drag(slot_centre(0), cell_centre(3, 4));
        Names played = sounds_played();
        ASSERT_GE(played.size(), 2u);
        EXPECT_EQ(played.front(), "sounds/blockblast/lift.wav");
        EXPECT_EQ(played.back(), "sounds/blockblast/place.wav");
        EXPECT_GE(count_of(played, "sounds/shared/tick.wav"), 1u) << "the piece snapped onto the board";
        EXPECT_TRUE(page.tree.wants_frames()) << "the placed block pops in";

        // Once a mouse moved over the board the piece sits under the pointer.
        page.hover();
        page.drag(slot_centre(1), cell_centre(3, 4));
        EXPECT_EQ(sounds_played().back(), "sounds/blockblast/place.wav");

        // The square taken straight to where it does not fit: half a cell above the tray, then over
        // the block just placed.
        const Names before = sounds_played();
        const std::array<double, 2> tray_edge{slot_centre(2)[0], kLayout.tray_y - 0.5 * kLayout.cell};
        page.pan(GesturePhase::Began, slot_centre(2));
        page.pan(GesturePhase::Changed, tray_edge);
        page.pan(GesturePhase::Ended, tray_edge);
        EXPECT_EQ(sounds_played().back(), "sounds/blockblast/cancel.wav") << "released over the tray band";
        page.run_frames();
        page.pan(GesturePhase::Began, slot_centre(2));
        page.pan(GesturePhase::Changed, cell_centre(3, 4));
        page.pan(GesturePhase::Ended, cell_centre(3, 4));
        EXPECT_EQ(sounds_played().back(), "sounds/shared/warning.wav") << "released where it does not fit";
        EXPECT_EQ(started_since(before, sounds_played()),
                  (Names{"sounds/blockblast/lift.wav", "sounds/blockblast/cancel.wav", "sounds/blockblast/lift.wav",
                         "sounds/shared/warning.wav"}))
            << "no tick over a misfit";

        page.run_frames();
        const std::string shown = page.counter("bb_score");
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved) << "the page stores its game when it closes";
        EXPECT_TRUE(filled(*saved, 1, 4));
        EXPECT_TRUE(filled(*saved, 3, 4));
        EXPECT_FALSE(saved->tray[0] || saved->tray[1]);
        ASSERT_TRUE(saved->tray[2]);
        EXPECT_EQ(saved->tray[2]->shape, "sq2") << "the misfit went back to its slot";
        EXPECT_GT(saved->score, 40);
        EXPECT_EQ(shown, std::to_string(saved->score)) << "the counter counted up to the score";
        EXPECT_EQ(saved->best, saved->score);
    });
}

TEST_F(BlockBlastPageTest, TheCanvasSizeLaysOutTheBoardAndTray) {
    store_settings_seen();
    store_game(saved_game({piece("dot", 1), piece("dot", 2), piece("sq2", 3)}));
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        page.resize_canvas("bb_canvas", 600, 900);
        const Layout large = Layout::of(600, 900);
        page.hover();
        // A point inside the third slot of the large tray lies below the small canvas's tray.
        page.pan(GesturePhase::Began, {large.board_x + 2.5 * large.slot_w, large.tray_y + large.tray_h - 2});
        EXPECT_EQ(sounds_played(), (Names{"sounds/blockblast/lift.wav"}));
        // The square is centred on the pointer: at the corner of cell (7, 7) it covers rows and
        // columns 6 and 7.
        page.pan(GesturePhase::Changed, {large.board_x + 7 * large.cell, large.board_y + 7 * large.cell});
        page.pan(GesturePhase::Ended, {large.board_x + 7 * large.cell, large.board_y + 7 * large.cell});
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_FALSE(saved->tray[2]);
        EXPECT_TRUE(filled(*saved, 6, 6) && filled(*saved, 6, 7) && filled(*saved, 7, 6) && filled(*saved, 7, 7));
    });
}

// The opacities of the plain fills the board canvas drew last over the square of side `size` at
// (x, y), inset like a block's body: an empty cell's, or a block's.
std::vector<double> drawn_at(const Page& page, double x, double y, double size) {
    const double gap = std::max(0.05 * size, 0.8);
    std::vector<double> alphas;
    const auto* list = page.tree.at(page.must("bb_canvas")).draw_commands.get_if<qel_pieces::canvas::DrawCommands>();
    if (list == nullptr) return alphas;
    for (const auto& command : *list) {
        const auto* fill = command.get_if<qel_pieces::canvas::Fill>();
        if (fill == nullptr || fill->shape.kind != qel_pieces::canvas::Shape::Kind::RoundedRect ||
            fill->paint.tag != qel_pieces::canvas::Paint::Tag::Color)
            continue;
        const auto& rect = std::get<qel_pieces::canvas::Shape::RoundedRect>(fill->shape.payload).rect;
        if (std::abs(rect.x - (x + gap)) < 1e-9 && std::abs(rect.y - (y + gap)) < 1e-9 &&
            std::abs(rect.width - (size - 2 * gap)) < 1e-9) {
            alphas.push_back(std::get<qel_pieces::canvas::Color>(fill->paint.payload).resolve().alpha);
        }
    }
    return alphas;
}

// At each size the canvas takes, the preview of a carried piece is drawn on the cell the pointer
// is over in that size's layout, and the drop fills that cell.
TEST_F(BlockBlastPageTest, ThePreviewIsDrawnWhereTheDropLandsAtEachCanvasSize) {
    store_settings_seen();
    store_game(saved_game({piece("dot", 1), piece("dot", 2), piece("dot", 3)}));
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        page.hover();
        struct Case {
            double width, height;
            std::size_t slot;
            int row, column;
        };
        const Case cases[] = {{720, 640, 0, 2, 5}, {300, 900, 1, 6, 1}};
        for (const Case& c : cases) {
            page.resize_canvas("bb_canvas", c.width, c.height);
            const Layout l = Layout::of(c.width, c.height);
            const std::array<double, 2> over{l.board_x + (c.column + 0.5) * l.cell, l.board_y + (c.row + 0.5) * l.cell};
            page.pan(GesturePhase::Began,
                     {l.board_x + (static_cast<double>(c.slot) + 0.5) * l.slot_w, l.tray_y + l.tray_h / 2});
            page.pan(GesturePhase::Changed, over);
            const double x = l.board_x + c.column * l.cell;
            const double y = l.board_y + c.row * l.cell;
            EXPECT_EQ(drawn_at(page, x, y, l.cell), (std::vector<double>{0.055, 0.42}))
                << c.width << ": the empty cell under the preview";
            page.pan(GesturePhase::Ended, over);
            page.run_frames();
            EXPECT_EQ(drawn_at(page, x, y, l.cell), (std::vector<double>{1})) << c.width << ": the placed block";
        }
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_TRUE(filled(*saved, 2, 5) && filled(*saved, 6, 1));
        EXPECT_FALSE(saved->tray[0] || saved->tray[1]);
    });
}

TEST_F(BlockBlastPageTest, TheKeysPickMoveDropAndReturnPieces) {
    store_settings_seen();
    store_game(saved_game({piece("dot", 1), piece("h2", 2), piece("v2", 3)}));
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        page.key("2");  // h2 at the centre, row 3, columns 3 and 4
        page.key("2");
        page.key("3");
        page.key("1", KeyPhase::Repeated);  // the dot in place of the v2, nearest the centre at (4, 3)
        page.key("ArrowLeft");
        page.key("ArrowLeft");
        page.key("ArrowLeft");
        page.key("ArrowLeft");
        // Eight voices at most play at once, and a ninth stops the oldest: the sounds are read in
        // two parts so that none of them is stopped before it is read.
        const Names first = sounds_played();
        EXPECT_EQ(first, (Names{"sounds/blockblast/lift.wav", "sounds/blockblast/place.wav",
                                "sounds/blockblast/lift.wav", "sounds/blockblast/lift.wav", "sounds/shared/tick.wav",
                                "sounds/shared/tick.wav", "sounds/shared/tick.wav", "sounds/shared/warning.wav"}));
        page.key("ArrowUp");
        page.key("ArrowRight", KeyPhase::Released);
        page.key("Enter");
        page.key("Backspace");
        page.key("Delete");  // nothing held
        EXPECT_EQ(started_since(first, sounds_played()),
                  (Names{"sounds/shared/tick.wav", "sounds/blockblast/cancel.wav"}));

        page.run_frames();  // the dot lands back in its slot
        page.key("1");
        const Names held = sounds_played();
        EXPECT_EQ(held.back(), "sounds/blockblast/lift.wav");
        page.key("Escape");
        EXPECT_EQ(page.card(), "bb_pause_menu") << "Escape pauses and the held piece goes back";
        page.key("1");
        page.key("ArrowDown");
        EXPECT_EQ(started_since(held, sounds_played()), Names{}) << "the board takes no keys under a card";
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        page.key("ArrowDown");
        EXPECT_EQ(started_since(held, sounds_played()), Names{}) << "nothing was held any more";
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_TRUE(filled(*saved, 3, 3) && filled(*saved, 3, 4));
        EXPECT_EQ(std::count_if(saved->grid.begin(), saved->grid.end(), [](std::int8_t c) { return c >= 0; }), 2);
        EXPECT_TRUE(saved->tray[0] && saved->tray[2]);
        EXPECT_FALSE(saved->tray[1]);
    });
}

TEST_F(BlockBlastPageTest, LeavingTheForegroundPausesThePlayAndStoresTheGameButLeavesACardAlone) {
    store_settings_seen();
    store_game(saved_game({piece("dot", 1), piece("h2", 2), piece("v2", 3)}, 70, 70));
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        page.key("1");
        EXPECT_TRUE(page.tree.wants_frames()) << "a held piece is alive";
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "bb_pause_menu");
        EXPECT_FALSE(page.tree.wants_frames()) << "no frames under a card";
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->score, 70);
        page.press("bb_settings");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "bb_settings_card");
        page.press("bb_done");
        page.press("bb_resume");
        EXPECT_TRUE(page.tree.wants_frames()) << "the piece flying back goes on where it stopped";
    });
}

// A board filled where row + column is odd: no row or column can fill, nothing of five fits, and a
// dot fits on any empty cell.
SaveState checkered(std::vector<std::optional<SavedPiece>> tray, std::int64_t score, std::int64_t best) {
    SaveState state = saved_game(std::move(tray), score, best);
    for (int cell = 0; cell < static_cast<int>(kCells); ++cell) {
        if ((cell / kSide + cell % kSide) % 2 == 1) state.grid[cell] = 4;
    }
    return state;
}

// The points of the dot's placement on the checkered board, which ends the game.
std::int64_t last_points() {
    Game game = game_of(checkered({piece("dot", 0), piece("h5", 1), piece("v5", 2)}, 0, 0));
    // Where the keys put it: the empty cell nearest the centre.
    std::optional<Position> at = game.centered_fit(0);
    EXPECT_TRUE(at);
    std::optional<PlaceOutcome> outcome = at ? game.place(0, at->row, at->column) : std::nullopt;
    EXPECT_TRUE(outcome && outcome->game_over);
    return outcome ? outcome->points : 0;
}

TEST_F(BlockBlastPageTest, TheLastPlacementEndsTheGameWithItsCardAfterTheDimmingAndTheRecordOnlyAboveTheOldBest) {
    struct Case {
        const char* name;
        std::int64_t score;  // before the last placement
        std::int64_t best;
        bool record;
    };
    const std::int64_t points = last_points();
    ASSERT_GT(points, 0);
    for (const Case& c :
         {Case{"beats the best", 1000, 1000, true}, Case{"ties the best", 1000 - points, 1000, false}}) {
        SCOPED_TRACE(c.name);
        store_settings_seen();
        prefs::set("save.blockblast.best", std::to_string(c.best));
        store_game(checkered({piece("dot", 0), piece("h5", 1), piece("v5", 2)}, c.score, c.best));
        on_fresh_thread([c, points] {
            Page page;
            page.run_frames();
            page.key("1");
            page.key("1");
            const std::int64_t final_score = c.score + points;
            EXPECT_EQ(prefs::get("save.blockblast.best"), std::optional(std::to_string(final_score)))
                << "the best is stored with the placement that ends the game";
            page.key("Escape");
            EXPECT_EQ(page.card(), "none") << "a finished game does not pause";
            page.frames(20);
            EXPECT_EQ(page.card(), "none") << "the board dims for 1.54 s first";
            page.run_frames();
            ASSERT_EQ(page.card(), "bb_game_over");
            EXPECT_FALSE(page.tree.wants_frames());
            EXPECT_TRUE(contains(page.texts("bb_final_score"), std::to_string(final_score)));
            EXPECT_TRUE(contains(page.texts("bb_final_best"), std::to_string(final_score)));
            EXPECT_TRUE(page.shows("bb_new_high_score")) << "the game holds the best";
            EXPECT_EQ(count_of(sounds_played(), "sounds/blockblast/record.wav"), c.record ? 1u : 0u);
            EXPECT_EQ(page.counter("bb_best"), std::to_string(final_score));

            page.press("bb_play_again");
            EXPECT_EQ(page.card(), "bb_difficulty_picker");
            page.press("bb_cancel");
            EXPECT_EQ(page.card(), "bb_game_over") << "Cancel goes back where the picker came from";
            page.press("bb_play_again");
            page.tap("bb_diff_hard");
            EXPECT_EQ(page.card(), "none");
            EXPECT_EQ(sounds_played().back(), "sounds/shared/start.wav");
            EXPECT_FALSE(stored_game()) << "a new game removes the stored one";
            EXPECT_EQ(page.counter("bb_score"), "0");
            EXPECT_EQ(page.counter("bb_best"), std::to_string(final_score));
            page.close();
            std::optional<SaveState> saved = stored_game();
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->difficulty, Difficulty::Hard);
            EXPECT_EQ(saved->score, 0);
            EXPECT_EQ(saved->best, final_score);
        });
    }
}

TEST_F(BlockBlastPageTest, AGameStoredOverOpensOnItsCardWithoutARecordAndAScorelessOneShowsNoNewBest) {
    store_settings_seen();
    prefs::set("save.blockblast.best", "500");
    SaveState over = checkered({piece("h5", 1), std::nullopt, std::nullopt}, 0, 0);
    over.game_over = true;
    store_game(over);
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "bb_game_over");
        EXPECT_FALSE(page.tree.wants_frames()) << "dimmed at once, no animation";
        EXPECT_TRUE(contains(page.texts("bb_final_best"), "500"));
        EXPECT_FALSE(page.shows("bb_new_high_score"));
        EXPECT_EQ(sounds_played(), Names{});
        page.key("Escape");
        page.tap("bb_pause");
        EXPECT_EQ(page.card(), "bb_game_over");
    });
}

TEST_F(BlockBlastPageTest, NewGameFromThePauseCardKeepsTheBestAndCancelReturnsToThePauseCard) {
    store_settings_seen(false);
    store_game(saved_game({piece("dot", 1), piece("h2", 2), piece("v2", 3)}, 250, 900));
    on_fresh_thread([] {
        Page page;
        page.key("Escape");
        page.press("bb_new_game");
        EXPECT_EQ(page.card(), "bb_difficulty_picker");
        page.press("bb_cancel");
        EXPECT_EQ(page.card(), "bb_pause_menu");
        page.press("bb_new_game");
        page.tap("bb_diff_normal");
        EXPECT_EQ(page.card(), "none") << "the current difficulty starts a new game too";
        EXPECT_EQ(sounds_played(), Names{}) << "the sound switch is off";
        EXPECT_EQ(page.counter("bb_score"), "0");
        EXPECT_EQ(page.counter("bb_best"), "900");
        EXPECT_TRUE(page.tree.wants_frames()) << "the new tray drops in";
    });
}

TEST_F(BlockBlastPageTest, ResettingTheRecordsWhileThePageIsOpenLowersItsBestToTheScore) {
    store_settings_seen();
    prefs::set("save.blockblast.best", "2000");
    store_game(saved_game({piece("dot", 1), piece("h2", 2), piece("v2", 3)}, 450, 2000));
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.counter("bb_best"), "2000");
        EXPECT_TRUE(reset_records());
        qel_reactive::flush_now();
        EXPECT_EQ(page.counter("bb_best"), "450") << "at once, without counting";
        EXPECT_FALSE(prefs::get("save.blockblast.best"));
        EXPECT_EQ(stored_game()->best, 2000) << "the open page stores its game itself";
        page.close();
        EXPECT_EQ(stored_game()->best, 450);
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.counter("bb_best"), "450");
    });
}

}  // namespace
}  // namespace blockblast::testing
