#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamekit/documents.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"
#include "screen_fixture.hpp"
#include "sirtet/draw.hpp"

namespace sirtet::testing {
namespace {

using qel_core::event::GesturePhase;
using qel_core::event::KeyPhase;
using qel_test::on_fresh_thread;
using Names = std::vector<std::string>;

using gamekit::test::contains;

TEST_F(SirtetPageTest, TheFirstOpeningShowsTheInstructionsOnceAndTheirDoneLeadsToThePauseCardOfAGameWithPoints) {
    store_game(saved_game(250, 250, 3));
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "st_instructions_card") << "the instructions win over the pause card";
        EXPECT_FALSE(page.tree.wants_frames()) << "no play under a card";
        EXPECT_EQ(prefs::get("save.sirtet.settings"),
                  std::optional<std::string>(R"({"sounds":true,"vibrations":true,"instructions_shown":true})"))
            << "stored at once";
        page.press("st_help_done");
        EXPECT_EQ(page.card(), "st_pause_menu");
        page.close();
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "st_pause_menu") << "a restored game with points opens paused";
        EXPECT_EQ(page.counter("st_score"), "250");
        EXPECT_EQ(page.counter("st_lines"), "3");
        EXPECT_EQ(page.counter("st_level"), "1");
        page.press("st_resume");
        EXPECT_EQ(page.card(), "none");
        EXPECT_TRUE(page.tree.wants_frames());
    });
}

// The settings may be stored as the array of their three values; the page reads them as the object.
TEST_F(SirtetPageTest, SettingsStoredAsAnArrayAreKept) {
    prefs::set("save.sirtet.settings", "[false,true,true]");
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none") << "the instructions were shown";
        EXPECT_EQ(prefs::get("save.sirtet.settings"),
                  std::optional<std::string>(R"({"sounds":false,"vibrations":true,"instructions_shown":true})"));
        page.tap("st_pause");
        EXPECT_EQ(sounds_played(), Names{}) << "sounds are off";
    });
}

TEST_F(SirtetPageTest, AGameWithoutPointsOpensInPlayAndTheInstructionsFromThePauseCardGoStraightBack) {
    store_settings_seen();
    store_game(saved_game(0, 40, 139));
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        EXPECT_TRUE(page.tree.wants_frames());
        EXPECT_EQ(page.counter("st_level"), "14");
        page.tap("st_pause");
        EXPECT_EQ(page.card(), "st_pause_menu");
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/select.wav"}));
        page.tap("st_pause");
        EXPECT_EQ(page.card(), "st_pause_menu") << "a tap while paused only sounds";
        EXPECT_EQ(sounds_played().size(), 2u);
        page.press("st_settings");
        EXPECT_EQ(page.card(), "st_settings_card");
        page.key("Escape");
        EXPECT_EQ(page.card(), "st_settings_card") << "Escape only toggles the pause card";
        page.press("st_done");
        EXPECT_EQ(page.card(), "st_pause_menu") << "the settings always go back to the pause card";
        page.press("st_instructions");
        EXPECT_EQ(page.card(), "st_instructions_card");
        page.press("st_help_done");
        EXPECT_EQ(page.card(), "none") << "no points yet: back into play";
    });
}

TEST_F(SirtetPageTest, KeysTapsAndDragsMoveThePieceWithTheirSounds) {
    store_settings_seen();
    SaveState state = saved_game(0);
    state.kind = 2;  // T
    store_game(state);
    on_fresh_thread([] {
        Page page;
        // A 300 × 500 board has cells of (500 - 8) / 20 = 24.6.
        page.key("ArrowLeft");
        page.key("ArrowLeft", KeyPhase::Repeated);
        page.key("ArrowRight", KeyPhase::Released);
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/tick.wav", "sounds/shared/tick.wav"}));
        page.key("ArrowUp");
        page.tap("st_canvas");
        page.key("ArrowDown");
        page.key("a");
        EXPECT_EQ(sounds_played(),
                  (Names{"sounds/shared/tick.wav", "sounds/shared/tick.wav", "sounds/sirtet/rotate.wav",
                         "sounds/sirtet/rotate.wav", "sounds/shared/tick.wav"}));
        EXPECT_EQ(page.counter("st_score"), "1") << "a soft drop scores a point";
        // Across the piece follows the finger from where the drag began; down, every whole cell
        // past the anchor drops it a row.
        page.drag(GesturePhase::Began, 100, 100);
        page.drag(GesturePhase::Changed, 100 + 2.4 * 24.6, 100);
        page.drag(GesturePhase::Changed, 100 + 0.6 * 24.6, 100 + 3.5 * 24.6);
        page.drag(GesturePhase::Ended, 100 + 0.6 * 24.6, 100 + 3.5 * 24.6);
        EXPECT_EQ(page.counter("st_score"), "4");

        page.key("Escape", KeyPhase::Repeated);
        EXPECT_EQ(page.card(), "none") << "a held Escape does not toggle";
        page.key("Escape");
        EXPECT_EQ(page.card(), "st_pause_menu");
        page.key("ArrowLeft");
        page.tap("st_canvas");
        page.drag(GesturePhase::Began, 100, 100);
        page.drag(GesturePhase::Changed, 200, 200);
        EXPECT_EQ(page.counter("st_score"), "4") << "no input reaches the board under a card";
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved) << "the page stores its game when it closes";
        EXPECT_EQ(saved->kind, 2u);
        EXPECT_EQ(saved->rot, 2u);
        EXPECT_EQ(saved->pcol, 2) << "two left, two right, one back";
        EXPECT_EQ(saved->prow, 3);
        EXPECT_EQ(saved->score, 4);
    });
}

// The blocks of the falling O (its ghost is fainter) the board canvas drew last, as (row, column)
// in the well laid out for (width, height).
std::vector<std::pair<std::int64_t, std::int64_t>> drawn_o(const Page& page, double width, double height) {
    const BoardGeometry well = BoardGeometry::of(width, height);
    std::vector<std::pair<std::int64_t, std::int64_t>> cells;
    const auto* list = page.tree.at(page.must("st_canvas")).draw_commands.get_if<qel_pieces::canvas::DrawCommands>();
    if (list == nullptr) return cells;
    for (const auto& command : *list) {
        const auto* fill = command.get_if<qel_pieces::canvas::Fill>();
        if (fill == nullptr || fill->paint.tag != qel_pieces::canvas::Paint::Tag::Color) continue;
        if (std::get<qel_pieces::canvas::Color>(fill->paint.payload).resolve() != piece_color(1)) continue;
        for (std::int64_t row = 0; row < kRows; ++row) {
            for (std::int64_t column = 0; column < kColumns; ++column) {
                if (fill->shape == well.block(row, column)) cells.emplace_back(row, column);
            }
        }
    }
    return cells;
}

// A drag counts its columns in the cells the board is drawn with at the canvas's current size: each
// size the canvas takes moves the piece by the cells it shows, and the piece is drawn where the drag
// left it.
TEST_F(SirtetPageTest, ADragCountsTheCellsTheBoardIsDrawnWithAtItsCurrentSize) {
    store_settings_seen();
    SaveState state = saved_game(0);  // an O at the spawn place: columns 4-5, rows 0-1
    state.prow = 2;
    store_game(state);
    on_fresh_thread([] {
        using Cells = std::vector<std::pair<std::int64_t, std::int64_t>>;
        Page page;
        EXPECT_EQ(drawn_o(page, 300, 500), (Cells{{2, 4}, {2, 5}, {3, 4}, {3, 5}}))
            << "drawn for the fixture's 300 x 500";
        // Cells of 40 on a 408 x 808 board: 2.4 of them are two columns (they would be four at the
        // first size's 24.6).
        page.resize_canvas("st_canvas", 408, 808);
        page.drag(GesturePhase::Began, 100, 100);
        page.drag(GesturePhase::Ended, 100 + 2.4 * 40, 100);
        EXPECT_EQ(drawn_o(page, 408, 808), (Cells{{2, 6}, {2, 7}, {3, 6}, {3, 7}}));
        // Cells of 20 on 208 x 408: -2.4 of them are two columns back.
        page.resize_canvas("st_canvas", 208, 408);
        page.drag(GesturePhase::Began, 150, 100);
        page.drag(GesturePhase::Ended, 150 - 2.4 * 20, 100);
        EXPECT_EQ(drawn_o(page, 208, 408), (Cells{{2, 4}, {2, 5}, {3, 4}, {3, 5}}));
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(std::pair(saved->prow, saved->pcol), std::pair(2, 3));
    });
}

TEST_F(SirtetPageTest, TheAppLeavingTheForegroundPausesPlayAndStoresTheGameButLeavesACardAlone) {
    store_settings_seen();
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "none");
        page.key("ArrowDown");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "st_pause_menu");
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->score, 1);
        page.press("st_settings");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "st_settings_card");
    });
}

// A well full but for its first column, so the next lock ends the game.
SaveState game_about_to_end(std::int64_t score, std::int64_t best, std::int64_t lines) {
    SaveState state = saved_game(score, best, lines);
    for (std::size_t cell = 0; cell < kCells; ++cell) state.grid[cell] = cell % kColumns == 0 ? kEmpty : 3;
    return state;
}

TEST_F(SirtetPageTest, TheGameOverCardShowsTheFiguresOfTheEndAndStoresTheBest) {
    store_settings_seen();
    prefs::set("save.sirtet.best", "100");
    store_game(game_about_to_end(500, 100, 12));
    on_fresh_thread([] {
        Page page;
        page.press("st_resume");
        page.run_frames();
        ASSERT_EQ(page.card(), "st_game_over");
        EXPECT_FALSE(page.tree.wants_frames()) << "the game stands still under its card";
        EXPECT_TRUE(contains(page.texts("st_final_score"), "500"));
        EXPECT_TRUE(contains(page.texts("st_final_level"), "2"));
        EXPECT_TRUE(contains(page.texts("st_final_lines"), "12"));
        EXPECT_TRUE(contains(page.texts("st_best"), "500")) << "the restored score counts for the best";
        EXPECT_TRUE(page.shows("st_new_high_score"));
        EXPECT_EQ(prefs::get("save.sirtet.best"), std::optional<std::string>("500"));
        Names played = sounds_played();
        ASSERT_GE(played.size(), 2u);
        EXPECT_EQ(played[played.size() - 2], "sounds/sirtet/lock.wav");
        EXPECT_EQ(played.back(), "sounds/shared/over_arcade.wav");

        page.key("Escape");
        page.tap("st_pause");
        EXPECT_EQ(page.card(), "st_game_over") << "neither pause reaches a finished game";
        page.press("st_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_FALSE(stored_game()) << "a new game removes the stored one";
        EXPECT_EQ(sounds_played().back(), "sounds/shared/start.wav");
        EXPECT_EQ(page.counter("st_score"), "0");
        EXPECT_TRUE(page.tree.wants_frames()) << "the new game runs";
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->best, 500);
        EXPECT_EQ(saved->score, 0);
    });
}

// The value label of a figure of the game-over card (its second label).
const qel_pieces::leaves::LabelProps* figure_value(const Page& page, std::string_view id) {
    std::vector<const qel_pieces::leaves::LabelProps*> labels;
    for (qel_core::NodeId node : page.all_nodes(page.must(id))) {
        if (const auto* label = page.tree.props_as<qel_pieces::leaves::LabelProps>(node)) labels.push_back(label);
    }
    return labels.size() == 2 ? labels[1] : nullptr;
}

TEST_F(SirtetPageTest, TheGameOverCardShowsTheScoreOverLevelLinesAndBestInOneRow) {
    store_settings_seen();
    store_game(game_about_to_end(0, 700, 25));
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        ASSERT_EQ(page.card(), "st_game_over");
        auto parent = [&](std::string_view id) { return page.tree.at(page.must(id)).parent; };
        std::optional<qel_core::NodeId> row = parent("st_final_level");
        ASSERT_TRUE(row);
        EXPECT_EQ(parent("st_final_lines"), row);
        EXPECT_EQ(parent("st_best"), row);
        EXPECT_EQ(page.tree.children_of(*row).size(), 3u) << "level, lines and best, nothing else";
        auto stack = std::dynamic_pointer_cast<qel_core::layout::StackLayout>(page.tree.at(*row).layout);
        ASSERT_TRUE(stack);
        EXPECT_TRUE(stack->horizontal);
        EXPECT_EQ(stack->spacing, 24);
        EXPECT_EQ(stack->cross_alignment, qel_core::layout::CrossAlignment::Center);
        EXPECT_NE(parent("st_final_score"), row) << "the score stands above the row";
        EXPECT_EQ(parent("st_final_score"), page.tree.at(*row).parent);

        EXPECT_EQ(page.texts("st_final_level"), (Names{"Level", "3"}));
        EXPECT_EQ(page.texts("st_final_lines"), (Names{"Lines", "25"}));
        EXPECT_EQ(page.texts("st_best"), (Names{"Best", "700"}));
        const auto* score = figure_value(page, "st_final_score");
        const auto* best = figure_value(page, "st_best");
        ASSERT_TRUE(score && best);
        EXPECT_EQ(score->style.font, qel_spec::TextStyleKind::Display) << "the score's figure is the large one";
        EXPECT_EQ(best->style.font, qel_spec::TextStyleKind::Subheading);
    });
}

TEST_F(SirtetPageTest, SoftDropPointsAtTheEndNeverReachTheBest) {
    store_settings_seen();
    // An O at the spawn place over two free rows; below them every row lacks its first block, so
    // the O locks on rows 0 and 1 and the T after it finds no room.
    SaveState state = saved_game(300, 300);
    state.next = 2;
    for (std::size_t cell = 2 * kColumns; cell < kCells; ++cell) state.grid[cell] = cell % kColumns == 0 ? kEmpty : 3;
    store_game(state);
    on_fresh_thread([] {
        Page page;
        page.press("st_resume");
        page.key("ArrowDown");
        EXPECT_EQ(page.counter("st_score"), "301");
        page.run_frames();
        ASSERT_EQ(page.card(), "st_game_over");
        EXPECT_TRUE(contains(page.texts("st_final_score"), "301"));
        EXPECT_TRUE(contains(page.texts("st_best"), "300")) << "the soft drop after the last clear stays out";
        EXPECT_TRUE(page.shows("st_new_high_score")) << "the score went past the best";
        EXPECT_EQ(prefs::get("save.sirtet.best"), std::optional<std::string>("300"));
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->best, 300);
    });
}

TEST_F(SirtetPageTest, AGameEndingBelowTheBestShowsNoNewHighScore) {
    store_settings_seen();
    prefs::set("save.sirtet.best", "900");
    store_game(game_about_to_end(0, 0, 0));
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        ASSERT_EQ(page.card(), "st_game_over");
        EXPECT_TRUE(contains(page.texts("st_best"), "900"));
        EXPECT_FALSE(page.shows("st_new_high_score")) << "an empty game never counts";
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved) << "a finished game is stored as a new one";
        EXPECT_EQ(saved->score, 0);
        EXPECT_EQ(saved->best, 900);
        EXPECT_EQ(saved->grid, std::vector<std::int8_t>(kCells, kEmpty));
    });
}

TEST_F(SirtetPageTest, ResettingTheRecordsWhileThePageIsOpenClearsItsLiveBest) {
    store_settings_seen();
    prefs::set("save.sirtet.best", "1200");
    store_game(saved_game(0, 300));
    on_fresh_thread([] {
        Page page;
        EXPECT_TRUE(reset_records());
        EXPECT_FALSE(prefs::get("save.sirtet.best"));
        EXPECT_EQ(stored_game()->best, 300) << "the open page stores its game itself";
        page.close();
        EXPECT_EQ(stored_game()->best, 0);
    });
}

}  // namespace
}  // namespace sirtet::testing
