#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"
#include "screen_fixture.hpp"

namespace twentyfortyeight::testing {
namespace {

using qel_test::on_fresh_thread;
using Names = std::vector<std::string>;

TEST_F(PageTest, FirstOpeningGreetsWithTheInstructionsOnlyOnce) {
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "tf_instructions_card");
        EXPECT_TRUE(page.shows("tf_new_game") == false);
        EXPECT_EQ(gamekit::load<gamekit::GameSettings>(documents().settings),
                  (gamekit::GameSettings{.sounds = true, .vibrations = true, .instructions_shown = true}));
        page.press("tf_help_done");
        EXPECT_EQ(page.card(), "none") << "nothing played yet: Done goes to the board";
        page.close();
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("tf_difficulty"), "Normal");
        EXPECT_EQ(page.counter("tf_score"), "0");
        EXPECT_FALSE(page.shows("tf_undo")) << "Normal has no undo button";
    });
}

TEST_F(PageTest, TheInstructionsShowTheirEmphasisNotItsMarkers) {
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "tf_instructions_card");
        std::vector<std::string> shown;
        bool emphasised = false;
        for (NodeId node : page.all_nodes(page.must("tf_instructions_card"))) {
            const auto* label = page.tree.props_as<qel_pieces::leaves::LabelProps>(node);
            if (label == nullptr) continue;
            shown.push_back(label->text);
            if (label->text.starts_with("Combine matching tiles")) emphasised = !label->runs.empty();
        }
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Combine matching tiles on a 4×4 grid to reach the 2048 tile."),
                  shown.end());
        EXPECT_TRUE(emphasised) << "the 2048 of the intro is drawn bold";
        for (const std::string& text : shown) EXPECT_EQ(text.find("**"), std::string::npos) << text;
    });
}

TEST_F(PageTest, ArrowKeysAndDragsMergeTilesAndTheScoreRises) {
    store_settings_seen();
    store_game(Grid{2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 32, 0, 0});
    on_fresh_thread([] {
        gamekit::set_fixed_seed(21);
        Page page;
        EXPECT_EQ(page.counter("tf_score"), "0");
        page.key("ArrowLeft");
        EXPECT_TRUE(page.tree.wants_frames()) << "the slide runs on frames";
        page.run_frames();
        EXPECT_FALSE(page.tree.wants_frames()) << "frames stop once the board is still";
        EXPECT_EQ(page.counter("tf_score"), "68");
        EXPECT_EQ(page.counter("tf_best"), "68");
        EXPECT_EQ(sounds_played(), (Names{"sounds/2048/merge_m.wav"})) << "the largest merge, 64";
        std::vector<std::string> board = page.texts_of("tf_canvas");
        EXPECT_NE(std::find(board.begin(), board.end(), "64"), board.end());
        EXPECT_NE(std::find(board.begin(), board.end(), "4"), board.end());

        // A drag to the right that is lifted past 38.4 units commits; a short one slides back.
        page.swipe(30, 5);
        page.run_frames();
        EXPECT_EQ(page.counter("tf_score"), "68") << "30 units: the tiles slide back";
        page.swipe(60, 10);
        page.run_frames();
        std::optional<SaveState> before_close = stored_game();
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved) << "the page saves when it closes";
        EXPECT_EQ(saved->grid.cells[15], 64u) << "the 64 went right";
        EXPECT_GE(saved->score, 68);
        EXPECT_EQ(before_close->score, 0) << "moves alone write nothing";
    });
    on_fresh_thread([] {
        std::optional<SaveState> saved = stored_game();
        Page page;
        EXPECT_EQ(page.counter("tf_score"), std::to_string(saved->score)) << "reopened where it was left";
        std::vector<std::string> board = page.texts_of("tf_canvas");
        EXPECT_NE(std::find(board.begin(), board.end(), "64"), board.end());
    });
}

TEST_F(PageTest, BlockedSwipesWarnAndInputWaitsForTheAnimationAndTheCard) {
    store_settings_seen();
    store_game(Grid{2, 4, 0, 0});
    on_fresh_thread([] {
        Page page;
        page.swipe(-40, 0);
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/warning.wav"})) << "nothing moves left: blocked";
        page.swipe(-38, 0);
        EXPECT_EQ(sounds_played().size(), 1u) << "shorter than 38.4: silent";
        page.swipe(5, 0);
        EXPECT_FALSE(page.tree.wants_frames()) << "inside the dead zone nothing is prepared";

        page.key("ArrowRight");
        page.key("ArrowDown");
        page.run_frames();
        std::vector<std::string> board = page.texts_of("tf_canvas");
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->grid.cells[2], 2u) << "moved right once; the key during the slide was dropped";
        EXPECT_EQ(saved->grid.cells[3], 4u);
    });
    on_fresh_thread([] {
        Page page;
        page.key("Escape");
        EXPECT_EQ(page.card(), "tf_pause_menu");
        page.key("ArrowLeft");
        page.swipe(-60, 0);
        EXPECT_FALSE(page.tree.wants_frames()) << "no input reaches the board under a card";
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        for (const char* ignored : {"a", "w", "Enter", " "}) page.key(ignored);
        EXPECT_FALSE(page.tree.wants_frames());
    });
}

TEST_F(PageTest, AWinShowsTheWonCardAndNewGameCanBeCancelledBackToIt) {
    store_settings_seen();
    store_game(Grid{1024, 1024, 0, 0}, 5000, 5000);
    on_fresh_thread([] {
        Page page;
        page.key("ArrowLeft");
        page.run_frames();
        EXPECT_EQ(page.card(), "tf_won");
        EXPECT_EQ(prefs::get("save.twentyfortyeight.best"), std::optional<std::string>("7048"));
        Names played = sounds_played();
        EXPECT_EQ(played, (Names{"sounds/2048/merge_l.wav", "sounds/2048/won.wav"}));
        EXPECT_FALSE(page.tree.wants_frames()) << "the pop ends under the card";
        // The merged tile settled to its own size behind the card: the board is drawn as it is
        // once the game runs on.
        const auto* under_card = page.tree.at(page.must("tf_canvas")).draw_commands.get_if<canvas::DrawCommands>();
        ASSERT_NE(under_card, nullptr);
        const canvas::DrawCommands drawn_under_card = *under_card;

        page.press("tf_new_game");
        EXPECT_EQ(page.card(), "tf_difficulty_picker");
        page.press("tf_cancel");
        EXPECT_EQ(page.card(), "tf_won");
        page.press("tf_keep_going");
        EXPECT_EQ(page.card(), "none");
        page.run_frames();
        EXPECT_FALSE(page.tree.wants_frames());
        const auto* settled = page.tree.at(page.must("tf_canvas")).draw_commands.get_if<canvas::DrawCommands>();
        ASSERT_NE(settled, nullptr);
        EXPECT_TRUE(*settled == drawn_under_card) << "the won card froze the merging tile enlarged";
        page.key("Escape");
        page.press("tf_new_game");
        EXPECT_EQ(page.by_id("tf_diff_normal").has_value(), true);
        page.tap("tf_diff_easy");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("tf_difficulty"), "Easy");
        EXPECT_EQ(page.counter("tf_score"), "0");
        EXPECT_EQ(page.counter("tf_best"), "7048");
        EXPECT_TRUE(page.shows("tf_undo"));
        EXPECT_EQ(page.texts_of("tf_undo"), (Names{"Undo (3)"}));
        // The new game replaces the saved one at once, so no crash can lose both.
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->difficulty, Difficulty::Easy);
        EXPECT_EQ(saved->score, 0);
        EXPECT_EQ(saved->best, 7048);
    });
}

TEST_F(PageTest, UndoTakesBackTheLastMoveOnEasy) {
    store_settings_seen();
    store_game(Grid{2, 2, 0, 0}, 10, 10, Difficulty::Easy);
    on_fresh_thread([] {
        Page page;
        page.tap("tf_undo");
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/warning.wav"})) << "no move to take back yet";
        page.key("ArrowLeft");
        page.run_frames();
        EXPECT_EQ(page.counter("tf_score"), "14");
        EXPECT_EQ(page.texts_of("tf_undo"), (Names{"Undo (3)"}));
        page.tap("tf_undo");
        EXPECT_EQ(page.counter("tf_score"), "10");
        EXPECT_EQ(page.counter("tf_best"), "14");
        EXPECT_EQ(page.texts_of("tf_undo"), (Names{"Undo (2)"}));
        EXPECT_EQ(sounds_played().back(), "sounds/2048/undo.wav");
        page.close();
        EXPECT_EQ(stored_game()->grid.cells, (Grid{2, 2, 0, 0}));
    });
}

TEST_F(PageTest, ALostGameShowsTheGameOverCardAndEscapeLeavesItAlone) {
    store_settings_seen();
    store_game(Grid{0, 4, 8, 16, 32, 64, 128, 256, 4, 8, 16, 32, 64, 128, 256, 512}, 300, 300);
    on_fresh_thread([] {
        Page page;
        page.key("ArrowLeft");
        page.run_frames();
        EXPECT_EQ(page.card(), "tf_game_over");
        EXPECT_EQ(sounds_played().back(), "sounds/shared/over_puzzle.wav");
        EXPECT_TRUE(page.shows("tf_new_high_score")) << "the final score is the best";
        EXPECT_EQ(prefs::get("save.twentyfortyeight.best"), std::optional<std::string>("300"));
        page.key("Escape");
        EXPECT_EQ(page.card(), "tf_game_over");
        page.tap("tf_pause");
        EXPECT_EQ(page.card(), "tf_game_over");
        EXPECT_EQ(sounds_played().back(), "sounds/shared/select.wav");
        page.press("tf_play_again");
        page.press("tf_cancel");
        EXPECT_EQ(page.card(), "tf_game_over");
        page.close();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->score, 0) << "a lost game is stored as a new one";
        EXPECT_EQ(saved->best, 300);
    });
}

TEST_F(PageTest, CardsGoBackWhereTheyCameFrom) {
    store_settings_seen();
    // Where a card goes back to does not depend on the game: a game with no points yet included.
    for (std::int64_t score : {8, 0}) {
        store_game(Grid{2, 2, 0, 0}, score, 8);
        on_fresh_thread([score] {
            Page page;
            page.tap("tf_pause");
            EXPECT_EQ(page.card(), "tf_pause_menu");
            page.press("tf_settings");
            EXPECT_EQ(page.card(), "tf_settings_card");
            page.key("Escape");
            EXPECT_EQ(page.card(), "tf_settings_card") << "Escape only toggles the pause card";
            page.press("tf_done");
            EXPECT_EQ(page.card(), "tf_pause_menu");
            page.press("tf_instructions");
            page.press("tf_help_done");
            EXPECT_EQ(page.card(), "tf_pause_menu") << "score " << score;
            page.press("tf_new_game");
            EXPECT_EQ(page.all_nodes(page.must("tf_difficulty_picker")).size() > 0, true);
            page.press("tf_cancel");
            EXPECT_EQ(page.card(), "tf_pause_menu");
            page.press("tf_resume");
            EXPECT_EQ(page.card(), "none");
            page.close();
        });
    }
}

TEST_F(PageTest, ResettingTheBestReachesTheOpenPageOrTheSavedGame) {
    store_settings_seen();
    store_game(Grid{2, 0, 0, 4}, 1200, 5000);
    prefs::set("save.twentyfortyeight.best", "5000");
    on_fresh_thread([] {
        reset_records();
        std::optional<SaveState> saved = stored_game();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->best, 0);
        EXPECT_EQ(saved->score, 1200);
        EXPECT_EQ(saved->grid.cells, (Grid{2, 0, 0, 4}));
        EXPECT_FALSE(prefs::get("save.twentyfortyeight.best"));
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.counter("tf_best"), "1200") << "the best never shows below the score";
        prefs::set("save.twentyfortyeight.best", "1200");
        reset_best();
        qel_reactive::flush_now();
        EXPECT_EQ(page.counter("tf_best"), "0");
        EXPECT_EQ(page.counter("tf_score"), "1200");
        EXPECT_FALSE(prefs::get("save.twentyfortyeight.best"));
    });
}

TEST_F(PageTest, ADamagedSaveOpensAFreshGameAndIsKeptAside) {
    store_settings_seen();
    const std::string damaged = R"({"grid":[[2,2,2,2,2]],"score":5,"best":9,"won":false})";
    prefs::set("save.twentyfortyeight.v1", damaged);
    prefs::set("save.twentyfortyeight.best", "640");
    on_fresh_thread([damaged] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("tf_score"), "0");
        EXPECT_EQ(page.counter("tf_best"), "640");
        EXPECT_EQ(prefs::get("save.twentyfortyeight.v1.unreadable"), std::optional(damaged));
    });
}

TEST_F(PageTest, TheSwitchesAreStoredWhenTheyChange) {
    prefs::set("save.twentyfortyeight.settings", R"({"vibrations":false,"instructions_shown":true})");
    on_fresh_thread([] {
        Page page;
        page.tap("tf_pause");
        page.press("tf_settings");
        NodeId toggle = page.must("tf_sounds");
        page.tree.dispatch(toggle, {qel_core::EventKind::SwitchFlipped, false});
        qel_reactive::flush_now();
        EXPECT_EQ(gamekit::load<gamekit::GameSettings>(documents().settings),
                  (gamekit::GameSettings{.sounds = false, .vibrations = false, .instructions_shown = true}));
        EXPECT_EQ(sounds_played().size(), 1u) << "the select sound of the pause button";
        page.tap("tf_pause");
        EXPECT_EQ(sounds_played().size(), 1u) << "no select sound once the sounds are off";
    });
}

TEST(MovedSound, LargerMergesSoundLarger) {
    struct Case {
        std::uint32_t largest;
        std::string_view path;
    };
    const Case cases[] = {{0, "sounds/2048/slide.wav"},     {4, "sounds/shared/pluck.wav"},
                          {32, "sounds/shared/pluck.wav"},  {64, "sounds/2048/merge_m.wav"},
                          {256, "sounds/2048/merge_m.wav"}, {512, "sounds/2048/merge_l.wav"}};
    for (const Case& c : cases) EXPECT_EQ(moved_sound(c.largest).path.view(), c.path) << c.largest;
}

}  // namespace
}  // namespace twentyfortyeight::testing
