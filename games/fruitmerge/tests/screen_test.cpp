// The page on the kit's board-game screen: the first opening, a drop through the board's touches,
// Undo and Sweep from the pause card, the difficulty row, saving and resuming, and the records'
// reset with the page open.

#include "fruitmerge/screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fruitmerge/documents.hpp"
#include "fruitmerge/shipped_assets.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"

namespace fruitmerge {
namespace {

using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

class FruitPage : public gamekit::test::ScreenTest {
protected:
    FruitPage() : ScreenTest("fruitmerge", kKnownSounds) {}
};

constexpr double kPageWidth = 400, kPageHeight = 700;

struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) { resize_canvas("fruitmerge_board", kPageWidth, kPageHeight); }

    std::string card() const {
        return first_shown({"board_help_card", "board_pause_card", "board_settings_card", "board_result_card"});
    }
    void touch(TouchPhase phase, double x, double y) {
        tree.dispatch(must("fruitmerge_board"),
                      {qel_core::EventKind::Touches, qel_core::event::Touches{{{1, x, y, phase}}}});
        qel_reactive::flush_now();
    }
    // Press, drag and release at board point x, 40 units under the dotted line.
    void drop_at(double x) {
        Mapping map = mapping_of(kPageWidth, kPageHeight);
        double px = map.left + x * map.scale, py = map.top + 40 * map.scale;
        touch(TouchPhase::Began, map.left + 365 * map.scale, py);
        touch(TouchPhase::Moved, px, py);
        touch(TouchPhase::Ended, px, py);
    }
    std::string score() const { return value_of("fruitmerge_board"); }
};

Game stored_game() { return *gamekit::load<Game>(kSaveKey); }

TEST_F(FruitPage, TheFirstOpeningShowsTheRulesThenPlays) {
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "board_help_card");
        EXPECT_TRUE(page.has_text("board_help_card",
                                  "Drag to aim and release to drop a fruit. Matching fruits merge into a bigger fruit. "
                                  "Keep the pile below the dotted line."));
        page.press("fruitmerge_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.score(), "0");
        page.run_frames();  // the first drop lock runs out
        page.drop_at(200);
        page.close();
    });
    Game game = stored_game();
    ASSERT_EQ(game.fruits.size(), 1u);
    EXPECT_FALSE(game.held);
    EXPECT_EQ(game.history.size(), 1u);
}

TEST_F(FruitPage, UndoAndSweepFromThePauseCard) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        page.drop_at(300);
        page.tap("fruitmerge_pause");
        ASSERT_EQ(page.card(), "board_pause_card");
        page.press("board_command:0");
        EXPECT_EQ(page.card(), "none");
        page.tap("fruitmerge_pause");
        page.press("board_command:1");
        page.close();
    });
    Game game = stored_game();
    EXPECT_TRUE(game.fruits.empty());
    EXPECT_TRUE(game.history.empty());
    EXPECT_TRUE(game.swept);
}

TEST_F(FruitPage, TheDifficultyChangesTheRunningGameAndSurvivesANewOne) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    on_fresh_thread([] {
        Page page;
        page.tap("fruitmerge_pause");
        page.press("board_settings");
        ASSERT_EQ(page.card(), "board_settings_card");
        qel_core::NodeId picker{};
        for (qel_core::NodeId node : page.all_nodes(page.must("fruitmerge_difficulty"))) {
            if (page.tree.at(node).kind == "qel.picker") picker = node;
        }
        page.tree.dispatch(picker, {qel_core::EventKind::SelectionChanged, std::uint64_t{2}});
        qel_reactive::flush_now();
        page.press("board_settings_done");
        page.press("board_new_game");
        page.close();
    });
    EXPECT_EQ(stored_game().difficulty, 2u);
}

TEST_F(FruitPage, ASavedGameResumesPausedAndAFinishedOneOnItsCard) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    Game running = Game::create(11);
    running.score = 42;
    running.held = true;
    gamekit::store(kSaveKey, running);
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "board_pause_card");
        EXPECT_EQ(page.score(), "42");
        page.close();
    });
    EXPECT_EQ(stored_game().score, 42u);
    Game finished = Game::create(11);
    finished.finished = true;
    gamekit::store(kSaveKey, finished);
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "board_result_card");
        page.close();
    });
    // A game that fails the check starts afresh, and its entry stays until the next save.
    Game hard = Game::create(11);
    hard.difficulty = 3;
    gamekit::store(kSaveKey, hard);
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(gamekit::load<Game>(kSaveKey)->difficulty, 3u);
        page.close();
    });
    EXPECT_EQ(stored_game().difficulty, 1u);
    // So does one with a fruit stored outside the jar; the stored record stays.
    Game fallen = Game::create(11);
    fallen.fruits.push_back({.kind = 2, .p = {200, 4383}});
    gamekit::store(kSaveKey, fallen);
    store_best(1540);
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        page.close();
    });
    EXPECT_TRUE(stored_game().fruits.empty());
    EXPECT_EQ(gamekit::load<std::uint32_t>(kBestKey), 1540u);
}

TEST_F(FruitPage, AResumedGameKeepsARecordHigherThanItsOwnBest) {
    // The record rose in play after the game was last stored (the program then ended abruptly).
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    Game game = Game::create(11);
    game.score = 11;
    game.best = 27;
    gamekit::store(kSaveKey, game);
    store_best(1540);
    on_fresh_thread([] {
        Page page;
        page.close();
    });
    EXPECT_EQ(stored_game().best, 1540u);
    EXPECT_EQ(gamekit::load<std::uint32_t>(kBestKey), 1540u);
    // A game whose own best is the higher keeps it.
    game.best = 2000;
    gamekit::store(kSaveKey, game);
    on_fresh_thread([] {
        Page page;
        page.close();
    });
    EXPECT_EQ(stored_game().best, 2000u);
}

TEST_F(FruitPage, AResetWithThePageOpenKeepsTheGameWithItsScoreAsBest) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    Game game = Game::create(11);
    game.score = 30;
    game.best = 500;
    gamekit::store(kSaveKey, game);
    store_best(500);
    on_fresh_thread([] {
        Page page;
        EXPECT_TRUE(reset_records());
        EXPECT_FALSE(qel_part_preferences::contains("save.fruitmerge.best"));
        page.close();
    });
    Game after = stored_game();
    EXPECT_EQ(after.best, 30u);
    EXPECT_EQ(after.score, 30u);
}

TEST(FruitSounds, EachCueHasItsSoundAndVolume) {
    std::vector<Cue> cues = {{kDropCue, 0},  {kMergeCue, 0},  {kUndoCue, 0},
                             {kHitCue, 2.0}, {kHitCue, 0.01}, {kSweepCue, 0}};
    std::vector<BoardCue> sounds = sounds_of(cues);
    ASSERT_EQ(sounds.size(), 6u);
    EXPECT_EQ(sounds[0], (BoardCue{.sound = kDropSound, .volume = 0.6}));
    EXPECT_EQ(sounds[1], (BoardCue{.sound = kMergeSound, .volume = 0.7}));
    EXPECT_EQ(sounds[2], (BoardCue{.sound = kUndoSound, .volume = 0.5}));
    EXPECT_EQ(sounds[3], (BoardCue{.sound = kCollisionSound, .volume = 0.8, .rate_limited = true}));
    EXPECT_EQ(sounds[4].volume, 0.1);
    EXPECT_EQ(sounds[5], (BoardCue{.sound = kSweepSound, .volume = 0.65}));
}

}  // namespace
}  // namespace fruitmerge
