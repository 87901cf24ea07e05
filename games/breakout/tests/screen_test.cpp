#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "qel_test/fresh_thread.hpp"
#include "screen_fixture.hpp"

namespace breakout::testing {
namespace {

using qel_core::event::GesturePhase;
using qel_core::event::HoverPhase;
using qel_core::event::KeyPhase;
using qel_test::on_fresh_thread;
using Names = std::vector<std::string>;

using gamekit::test::contains;

// A ball in the open between the wall and the paddle, rising at the speed of a launch.
constexpr Ball kRising{150, 300, 0, -320};

TEST_F(BreakoutPageTest, TheOpeningPhaseFollowsTheStoredDocuments) {
    struct Case {
        const char* name;
        bool settings_seen;
        std::optional<SaveState> save;
        std::string card;
    };
    SaveState over = saved_game(40, 0);
    over.game_over = true;
    SaveState cleared = saved_game(40);
    cleared.level_complete = true;
    const std::vector<Case> cases = {
        {"nothing stored", false, std::nullopt, "bk_instructions_card"},
        {"instructions first, even over a game in flight", false, in_flight(kRising), "bk_instructions_card"},
        {"a game in flight reopens paused", true, in_flight(kRising), "bk_pause_menu"},
        {"a ball waiting on the paddle reopens in play", true, saved_game(30), "none"},
        {"a finished game reopens on its card", true, over, "bk_game_over"},
        {"a cleared level reopens on its card", true, cleared, "bk_level_complete"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        prefs::remove("save.breakout.settings");
        prefs::remove("save.breakout.v2");
        if (each.settings_seen) store_settings_seen();
        if (each.save) store_save(*each.save);
        on_fresh_thread([&] {
            Page page;
            EXPECT_EQ(page.card(), each.card);
            EXPECT_EQ(page.tree.wants_frames(), each.card == "none") << "the game runs only without a card";
        });
    }
}

TEST_F(BreakoutPageTest, TheFirstOpeningStoresTheSettingsAndTheInstructionsLeadIntoPlay) {
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "bk_instructions_card");
        EXPECT_EQ(prefs::get("save.breakout.settings"),
                  std::optional<std::string>(R"({"sounds":true,"vibrations":true,"instructions_shown":true})"))
            << "stored at once";
        page.press("bk_help_done");
        EXPECT_EQ(page.card(), "none") << "nothing launched yet: straight into play";
        EXPECT_TRUE(page.tree.wants_frames());
        EXPECT_EQ(page.counter("bk_score"), "0");
        EXPECT_EQ(page.counter("bk_level"), "1");
        EXPECT_TRUE(contains(page.canvas_texts("bk_canvas"), "TAP TO LAUNCH"));
    });
}

TEST_F(BreakoutPageTest, TheCardsDoneButtonsReturnWhereTheySay) {
    store_settings_seen();
    store_save(in_flight(kRising, 70));
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "bk_pause_menu");
        EXPECT_EQ(page.counter("bk_score"), "70");
        page.press("bk_settings");
        EXPECT_EQ(page.card(), "bk_settings_card");
        page.key("Escape");
        EXPECT_EQ(page.card(), "bk_settings_card") << "Escape only toggles the pause card";
        page.press("bk_done");
        EXPECT_EQ(page.card(), "bk_pause_menu");
        page.press("bk_instructions");
        EXPECT_EQ(page.card(), "bk_instructions_card");
        page.press("bk_help_done");
        EXPECT_EQ(page.card(), "bk_pause_menu") << "a ball in flight: back to the pause card";
        page.press("bk_new_game");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("bk_score"), "0");
        EXPECT_EQ(sounds_played().back(), "sounds/shared/start.wav");
        EXPECT_EQ(stored_save()->score, 70) << "the stored game stays until the next save replaces it";
        page.key("Escape");
        page.press("bk_instructions");
        page.press("bk_help_done");
        EXPECT_EQ(page.card(), "none") << "the ball waits on the paddle: back into play";
    });
}

TEST_F(BreakoutPageTest, AFrameAfterAStallAdvancesTheGameByATenthOfASecond) {
    store_settings_seen();
    store_save(in_flight(kRising));
    Game expected = Game::create(1);
    ASSERT_TRUE(restore(expected, in_flight(kRising)));
    expected.resize(kFieldWidth, kFieldHeight);
    advance_frame(expected, 0);
    advance_frame(expected, 0.1);
    on_fresh_thread([&] {
        Page page;
        page.press("bk_resume");
        page.frame(0.016);  // the first frame has no time before it
        page.frame(2.0);
        SaveState saved = page.saved();
        EXPECT_DOUBLE_EQ(saved.ball.y, expected.ball.y);
        EXPECT_DOUBLE_EQ(saved.ball.x, expected.ball.x);
        EXPECT_LT(saved.ball.y, kRising.y);
    });
}

TEST_F(BreakoutPageTest, KeysPauseSteerAndLaunchAndThePauseButtonAlwaysSounds) {
    store_settings_seen();
    store_save(saved_game());
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "none");
        page.tap("bk_pause");
        EXPECT_EQ(page.card(), "bk_pause_menu");
        page.tap("bk_pause");
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/select.wav", "sounds/shared/select.wav"}));
        page.key("ArrowUp");
        page.key("ArrowLeft");
        page.key("ArrowLeft", KeyPhase::Repeated);
        page.key("ArrowLeft", KeyPhase::Released);
        EXPECT_EQ(page.card(), "bk_pause_menu") << "the arrows act under the card without closing it";
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        for (int i = 0; i < 10; ++i) page.frame(0.02);
        EXPECT_EQ(sounds_played().back(), "sounds/shared/pluck.wav")
            << "ArrowUp launched while paused; the launch sounds as play resumes";
        SaveState saved = page.saved();
        EXPECT_TRUE(saved.launched);
        EXPECT_NEAR(saved.paddle_x, 150 - 2 * 40, 2) << "two nudges of 40, the paddle nearly there";
        EXPECT_LT(saved.ball.y, 0.75 * kFieldHeight - 7 - 16) << "the ball rose from the paddle";
    });
}

TEST_F(BreakoutPageTest, ThePointerSteersOnlyInTheLowerHalfAndADragLaunches) {
    store_settings_seen();
    store_save(saved_game());
    on_fresh_thread([] {
        Page page;
        page.hover(60, 100, HoverPhase::Entered);
        for (int i = 0; i < 20; ++i) page.frame(0.02);
        page.hover(60, 450);
        page.hover(240, 100);
        for (int i = 0; i < 20; ++i) page.frame(0.02);
        page.hover(240, 100, HoverPhase::Left);
        page.drag_on("bk_canvas", GesturePhase::Began, 200, 200, 0, 0);
        page.frame(0.02);
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/pluck.wav"})) << "a drag launches";
        SaveState saved = page.saved();
        EXPECT_NEAR(saved.paddle_x, 60, 4) << "the upper half does not steer, nor a drag there once a mouse was seen";
        EXPECT_TRUE(saved.launched);
    });
}

// A wall with only brick `index` standing and the ball just under it, rising fast.
SaveState last_brick_hit(std::int64_t score) {
    Game game = field_game();
    auto [left, top, width, height] = game.brick_box(75);
    SaveState state = in_flight({left + width / 2, top + height + 30, 0, -380}, score);
    state.alive.assign(kBrickCount, false);
    state.alive[75] = true;
    return state;
}

TEST_F(BreakoutPageTest, TheLastBrickSoundsThenTheLevelCardOpensAndTheRaisedBestIsStored) {
    ASSERT_EQ(hit_points(1, 7), 1);
    store_settings_seen();
    prefs::set("save.breakout.best", "5");
    store_save(last_brick_hit(10));
    on_fresh_thread([] {
        Page page;
        page.press("bk_resume");
        page.run_frames();
        ASSERT_EQ(page.card(), "bk_level_complete");
        EXPECT_FALSE(page.tree.wants_frames()) << "the ball stops under the card";
        EXPECT_EQ(sounds_played(), (Names{"sounds/breakout/brick_1.wav", "sounds/breakout/level.wav"}));
        EXPECT_TRUE(contains(page.texts("bk_level_complete"), "LEVEL 1 CLEAR!"));
        EXPECT_TRUE(contains(page.texts("bk_clear_score"), "11"));
        EXPECT_EQ(prefs::get("save.breakout.best"), std::optional<std::string>("11"));
        page.key("Escape");
        page.tap("bk_pause");
        EXPECT_EQ(page.card(), "bk_level_complete") << "a cleared level does not pause";
        page.press("bk_next_level");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("bk_level"), "2");
        EXPECT_EQ(page.counter("bk_score"), "11");
        EXPECT_EQ(sounds_played().back(), "sounds/shared/start.wav");
        EXPECT_TRUE(stored_save()) << "the cleared level's save stays until the next one";
        SaveState saved = page.saved();
        EXPECT_EQ(saved.level, 2);
        EXPECT_EQ(saved.score, 11);
        EXPECT_EQ(std::count(saved.alive.begin(), saved.alive.end(), true), 80);
    });
}

TEST_F(BreakoutPageTest, TheLastLifeLostEndsTheGameWithItsFiguresAndTheHighScoreLineOnATie) {
    store_settings_seen();
    prefs::set("save.breakout.best", "50");
    store_save(in_flight({280, 460, 0, 380}, 50, 1));
    on_fresh_thread([] {
        Page page;
        // The row of lives is heard as its count after its label.
        EXPECT_EQ(page.labels("bk_lives"), (Names{"Lives"}));
        EXPECT_EQ(page.value_of("bk_lives"), "1");
        page.press("bk_resume");
        page.run_frames();
        ASSERT_EQ(page.card(), "bk_game_over");
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/over_arcade.wav"})) << "the last life ends the game";
        EXPECT_TRUE(contains(page.texts("bk_final_score"), "50"));
        EXPECT_TRUE(contains(page.texts("bk_final_level"), "1"));
        EXPECT_TRUE(contains(page.texts("bk_best"), "50"));
        EXPECT_TRUE(page.shows("bk_new_high_score")) << "a tie with the best counts";
        EXPECT_TRUE(page.shows("bk_quit"));
        page.key("Escape");
        EXPECT_EQ(page.card(), "bk_game_over") << "Escape does nothing on the game-over card";
        page.press("bk_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("bk_score"), "0");
        SaveState saved = page.saved();
        EXPECT_EQ(saved.lives, 3);
        EXPECT_EQ(page.value_of("bk_lives"), "3");
        EXPECT_FALSE(saved.game_over);
        EXPECT_EQ(prefs::get("save.breakout.best"), std::optional<std::string>("50"));
    });
}

TEST_F(BreakoutPageTest, AGameEndingAtZeroShowsNoHighScoreLine) {
    EXPECT_FALSE(new_high_score_line(0, 0));
    EXPECT_TRUE(new_high_score_line(500, 500));
    EXPECT_FALSE(new_high_score_line(499, 500));
    store_settings_seen();
    SaveState over = saved_game(0, 0);
    over.game_over = true;
    store_save(over);
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "bk_game_over");
        EXPECT_FALSE(page.shows("bk_new_high_score"));
    });
}

TEST_F(BreakoutPageTest, TheAppLeavingPausesABallInFlightOnly) {
    store_settings_seen();
    store_save(saved_game());
    on_fresh_thread([] {
        Page page;
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "none") << "a waiting ball has nothing to pause";
        page.tap("bk_canvas");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "bk_pause_menu");
        std::optional<SaveState> saved = stored_save();
        ASSERT_TRUE(saved) << "the game is stored as the app leaves";
        EXPECT_TRUE(saved->launched);
    });
}

TEST_F(BreakoutPageTest, ResettingTheRecordsClearsTheOpenGamesBest) {
    prefs::set("save.breakout.best", "300");
    EXPECT_TRUE(reset_records()) << "cleared with no page open";
    EXPECT_FALSE(prefs::get("save.breakout.best"));
    store_settings_seen();
    prefs::set("save.breakout.best", "300");
    store_save(in_flight({280, 460, 0, 380}, 20, 1));
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "bk_pause_menu");
        EXPECT_TRUE(reset_records());
        EXPECT_FALSE(prefs::get("save.breakout.best"));
        page.press("bk_resume");
        page.run_frames();
        ASSERT_EQ(page.card(), "bk_game_over");
        EXPECT_TRUE(contains(page.texts("bk_best"), "20")) << "the open game's best went to 0";
        EXPECT_TRUE(page.shows("bk_new_high_score"));
        EXPECT_EQ(prefs::get("save.breakout.best"), std::optional<std::string>("20"));
    });
}

TEST_F(BreakoutPageTest, FlippingTheSoundsSwitchIsStoredAtOnceAndSilencesTheGame) {
    store_settings_seen();
    store_save(saved_game());
    on_fresh_thread([] {
        Page page;
        page.key("Escape");
        page.press("bk_settings");
        ASSERT_EQ(page.card(), "bk_settings_card");
        std::optional<qel_core::NodeId> toggle;
        for (qel_core::NodeId node : page.all_nodes(page.must("bk_sounds"))) {
            if (page.tree.at(node).kind == "qel.toggle") toggle = node;
        }
        ASSERT_TRUE(toggle);
        page.tree.dispatch(*toggle, {qel_core::EventKind::SwitchFlipped, false});
        qel_reactive::flush_now();
        EXPECT_EQ(prefs::get("save.breakout.settings"),
                  std::optional<std::string>(R"({"sounds":false,"vibrations":true,"instructions_shown":true})"));
        EXPECT_EQ(page.card(), "bk_settings_card") << "the card stays";
        page.press("bk_done");
        page.tap("bk_pause");
        page.press("bk_resume");
        page.tap("bk_canvas");
        page.frame(0.02);
        page.frame(0.02);
        EXPECT_TRUE(sounds_played().empty()) << "nothing sounds with the switch off";
    });
}

TEST_F(BreakoutPageTest, ACorruptSaveOpensAFreshGameAndKeepsTheBest) {
    store_settings_seen();
    prefs::set("save.breakout.best", "120");
    for (const char* bad : {"{not json", R"({"paddle_x":1})", "[1,[0,0,0,0],[true],5,3,1,false,false,false]"}) {
        SCOPED_TRACE(bad);
        prefs::set("save.breakout.v2", bad);
        on_fresh_thread([] {
            Page page;
            EXPECT_EQ(page.card(), "none");
            EXPECT_EQ(page.counter("bk_score"), "0");
            EXPECT_EQ(page.counter("bk_level"), "1");
            SaveState saved = page.saved();
            EXPECT_EQ(saved.alive.size(), kBrickCount);
            EXPECT_EQ(saved.lives, 3);
        });
        EXPECT_EQ(prefs::get("save.breakout.best"), std::optional<std::string>("120"));
    }
}

}  // namespace
}  // namespace breakout::testing
