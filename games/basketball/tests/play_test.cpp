#include "basketball/play.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basketball/documents.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_part_preferences/file.hpp"

namespace basketball {
namespace {

using qel_core::event::TouchPhase;
using qel_core::event::TouchPoint;

// A screen in play on a canvas of 360 by 780 (one canvas unit a design unit), silent, its clock
// held at `now`.
struct Table {
    std::shared_ptr<double> now = std::make_shared<double>(100);
    ScreenPtr screen;

    explicit Table(std::uint64_t players = 1) {
        Opening opening;
        opening.game = new_game(players, Difficulty::Medium);
        opening.game.ready_age = 1;
        opening.settings = {.sounds = false, .vibrations = false, .instructions_shown = true};
        screen = make_screen(std::move(opening));
        screen->canvas_width = 360;
        screen->canvas_height = 780;
        screen->clock = [now = now] { return *now; };
    }
    Game& game() { return *screen->game.borrow_mut(); }
    void touch(double x, double y, TouchPhase phase, std::uint64_t id = 0) {
        const TouchPoint point{id, x, y, phase};
        handle_swipe(*screen, std::span(&point, 1));
    }
    // A press on the waiting ball and a release `rise` units higher `seconds` later.
    void flick(double rise, double seconds, double dx = 0) {
        const double x = ready_screen_x(*screen->game.borrow());
        touch(x, kReadyScreenY, TouchPhase::Began);
        *now += seconds;
        touch(x + dx, kReadyScreenY - rise, TouchPhase::Ended);
    }
    std::size_t balls() { return screen->game.borrow()->balls.size(); }
};

TEST(FrameTick, OneBounceSoundPerCoolDown) {
    Table table;
    table.game().events = {{Event::Kind::Bounce, 20}, {Event::Kind::Bounce, 30}, {Event::Kind::Rim, 10}};
    std::vector<SoundCall> first = advance_frame(*table.screen, 0.016);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].path, "sounds/basketball/bounce_0.wav");
    EXPECT_FLOAT_EQ(first[0].volume, static_cast<float>(20.0 / 35));
    EXPECT_DOUBLE_EQ(table.screen->bounce_cooldown, kBounceGap);
    table.game().events = {{Event::Kind::Rim, 30}};
    EXPECT_TRUE(advance_frame(*table.screen, 0.016).empty());
    // Once the gap has passed, the rim rings.
    for (int i = 0; i < 4; ++i) advance_frame(*table.screen, 0.016);
    table.game().events = {{Event::Kind::Rim, 30}};
    EXPECT_EQ(advance_frame(*table.screen, 0.016), (std::vector<SoundCall>{{"sounds/basketball/rim.wav", 0.85f}}));
}

TEST(FrameTick, TheImpactVolumeIsClampedAndTheBounceFileFollowsTheMatchClock) {
    EXPECT_FLOAT_EQ(impact_volume(2), 0.12f);
    EXPECT_NEAR(impact_volume(20), 0.5714, 1e-4);
    EXPECT_FLOAT_EQ(impact_volume(40), 0.85f);
    EXPECT_EQ(bounce_sound(1.0), "sounds/basketball/bounce_3.wav");
    EXPECT_EQ(bounce_sound(0), "sounds/basketball/bounce_0.wav");
    EXPECT_EQ(bounce_sound(-3), "sounds/basketball/bounce_0.wav");
    EXPECT_EQ(bounce_sound(std::nan("")), "sounds/basketball/bounce_0.wav");
    // Beyond every integer: the largest, 18446744073709551615 mod 7 = 1.
    EXPECT_EQ(bounce_sound(1e300), "sounds/basketball/bounce_1.wav");
}

TEST(FrameTick, ThrowAndScoreSoundAsTheyHappen) {
    Table table;
    table.game().events = {{Event::Kind::Throw, 0}, {Event::Kind::Score, 0}};
    EXPECT_EQ(advance_frame(*table.screen, 0.016), (std::vector<SoundCall>{{"sounds/basketball/throw.wav", 0.3f},
                                                                           {"sounds/basketball/spawn.wav", 0.18f, 90},
                                                                           {"sounds/basketball/score.wav", 0.65f}}));
}

TEST(FrameTick, ALongFrameMovesTheScreenTimersByATenthButTheModelByAll) {
    Table table;
    table.game().running = true;
    table.screen->bounce_cooldown = 0.3;
    advance_frame(*table.screen, 0.5);
    EXPECT_NEAR(table.screen->bounce_cooldown, 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(table.screen->game.borrow()->remaining, kSoloSeconds - 0.5);
}

TEST(FrameTick, TheResultCardFollowsTheLastTurnByOnePointThreeSeconds) {
    Table table;
    table.game().running = true;
    table.game().remaining = 0;
    table.game().end_wait = 1.99;
    table.touch(ready_screen_x(*table.screen->game.borrow()), kReadyScreenY, TouchPhase::Began);
    std::vector<SoundCall> ending = advance_frame(*table.screen, 0.1);
    ASSERT_TRUE(table.screen->game.borrow()->finished);
    EXPECT_EQ(ending, (std::vector<SoundCall>{{"sounds/basketball/turn.wav", 0.7f}}));
    EXPECT_FALSE(table.screen->drag);
    int frames = 0;
    std::vector<SoundCall> last;
    while (table.screen->phase.get_untracked() == Phase::Playing && frames < 100) {
        last = advance_frame(*table.screen, 0.25);
        ++frames;
    }
    // 0.1 of each frame counts, the ending frame's too: 13 frames in all, or 14 where rounding falls short.
    EXPECT_GE(frames + 1, 13);
    EXPECT_LE(frames + 1, 14);
    EXPECT_EQ(last.back(), (SoundCall{"sounds/basketball/finish.wav", 0.75f}));
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::GameOver);
    EXPECT_FALSE(table.screen->playing.get_untracked());
    // Outside play the tick does nothing.
    EXPECT_TRUE(advance_frame(*table.screen, 0.1).empty());
}

TEST(Phases, CardsComeBackWhereTheyWereOpenedAndTheHookPausesOnlyPlay) {
    Table table;
    handle_key(*table.screen, {.name = "Escape"});
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::Paused);
    open_overlay(*table.screen, Phase::Settings);
    handle_key(*table.screen, {.name = "Escape"});
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::Settings);
    close_overlay(*table.screen);
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::Paused);
    handle_key(*table.screen, {.name = "Escape", .phase = qel_core::event::KeyPhase::Released});
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::Paused);
    handle_key(*table.screen, {.name = "Escape"});
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::Playing);
    EXPECT_TRUE(table.screen->playing.get_untracked());

    // Pausing drops a swipe in progress.
    table.touch(ready_screen_x(*table.screen->game.borrow()), kReadyScreenY, TouchPhase::Began);
    ASSERT_TRUE(table.screen->drag);
    pause_hook(*table.screen);
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::Paused);
    EXPECT_FALSE(table.screen->drag);
    EXPECT_TRUE(table.screen->trail.borrow()->empty());

    set_phase(*table.screen, Phase::GameOver);
    pause_hook(*table.screen);
    handle_key(*table.screen, {.name = "Escape"});
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::GameOver);
}

TEST(Phases, PlayAgainKeepsTheSeriesAndNewGameStartsAnother) {
    Table table(2);
    table.game().round_wins = {2, 1, 0, 0};
    table.game().finished = true;
    set_phase(*table.screen, Phase::GameOver);
    next_match(*table.screen);
    EXPECT_EQ(table.screen->phase.get_untracked(), Phase::Playing);
    EXPECT_EQ(table.screen->game.borrow()->round_wins, (std::array<std::uint32_t, 4>{2, 1, 0, 0}));
    EXPECT_FALSE(table.screen->game.borrow()->finished);
    EXPECT_EQ(table.screen->game.borrow()->remaining, kTurnSeconds);

    set_phase(*table.screen, Phase::GameOver);
    new_series(*table.screen);
    EXPECT_EQ(table.screen->game.borrow()->round_wins, (std::array<std::uint32_t, 4>{}));
    // From the pause card too.
    table.game().round_wins = {0, 3, 0, 0};
    set_phase(*table.screen, Phase::Paused);
    new_series(*table.screen);
    EXPECT_EQ(table.screen->game.borrow()->round_wins, (std::array<std::uint32_t, 4>{}));
}

TEST(Swipe, GrabsTheWaitingBallFromCloseEnoughOnly) {
    struct Case {
        const char* name;
        double distance;
        void (*prepare)(Game&);
        bool grabs;
    };
    const Case cases[] = {
        {"53 units away", 53, [](Game&) {}, true},
        {"54 units away", 54, [](Game&) {}, false},
        {"during the hand-over", 0, [](Game& g) { g.transition = 0.4; }, false},
        {"after the clock ran out", 0, [](Game& g) { g.remaining = 0; }, false},
        {"0.15 s after a throw", 0, [](Game& g) { g.ready_age = 0.15; }, false},
        {"with 32 balls in flight", 0,
         [](Game& g) {
             g.balls.assign(32, Ball{.p = {0, 0, 10}});
         },
         false},
    };
    for (const Case& c : cases) {
        Table table;
        c.prepare(table.game());
        table.touch(ready_screen_x(*table.screen->game.borrow()) + c.distance, kReadyScreenY, TouchPhase::Began);
        EXPECT_EQ(table.screen->drag.has_value(), c.grabs) << c.name;
    }
}

TEST(Swipe, AQuickFlickThrowsAndASlowOneDoesNot) {
    struct Case {
        const char* name;
        double rise;
        double seconds;
        std::size_t balls;
    };
    const Case cases[] = {
        {"a quick flick", 200, 0.1, 1},
        {"100 units a second", 10, 0.1, 0},
        {"a short rise is refused by the match", 12, 0.02, 0},
    };
    for (const Case& c : cases) {
        Table table;
        table.flick(c.rise, c.seconds);
        EXPECT_EQ(table.balls(), c.balls) << c.name;
        EXPECT_FALSE(table.screen->drag) << c.name;
    }
}

TEST(Swipe, FollowsOnePointerAndTurnsWithTheCourt) {
    Table table;
    const double x = ready_screen_x(*table.screen->game.borrow());
    table.touch(x, kReadyScreenY, TouchPhase::Began, 1);
    table.touch(x, kReadyScreenY - 200, TouchPhase::Began, 2);
    *table.now += 0.1;
    table.touch(x, kReadyScreenY - 200, TouchPhase::Ended, 2);
    EXPECT_EQ(table.balls(), 0u);
    ASSERT_TRUE(table.screen->drag);
    table.touch(x, kReadyScreenY - 200, TouchPhase::Ended, 1);
    EXPECT_EQ(table.balls(), 1u);

    // The second player sits across: a press on the far side's waiting ball is mirrored onto it.
    Table far(2);
    far.game().turn = 1;
    const double fx = 360 - ready_screen_x(*far.screen->game.borrow());
    far.touch(fx, 780 - kReadyScreenY, TouchPhase::Began);
    ASSERT_TRUE(far.screen->drag);
    EXPECT_NEAR(far.screen->drag->x, ready_screen_x(*far.screen->game.borrow()), 1e-9);
    *far.now += 0.1;
    far.touch(fx, 780 - kReadyScreenY + 200, TouchPhase::Ended);
    EXPECT_EQ(far.balls(), 1u);
}

TEST(Swipe, NothingHappensOutsidePlayOrBeforeTheBoardHasASize) {
    Table paused;
    set_phase(*paused.screen, Phase::Paused);
    paused.flick(200, 0.1);
    EXPECT_EQ(paused.balls(), 0u);
    Table unsized;
    unsized.screen->canvas_height = 0;
    unsized.flick(200, 0.1);
    EXPECT_EQ(unsized.balls(), 0u);
}

class StoredScreen : public gamekit::test::OwnStore {
protected:
    StoredScreen() : OwnStore("basketball") {}
};

TEST_F(StoredScreen, TheSettingsEffectStoresBothDocumentsAndMovesTheWaitingBall) {
    Table table;
    settings_effect(*table.screen);
    EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kDifficultyKey)), R"("Medium")");
    EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kSettingsKey)),
              R"({"sounds":false,"vibrations":false,"instructions_shown":true})");
    EXPECT_EQ(table.screen->game.borrow()->ready_x, -1.2549900398011133);

    table.screen->difficulty.set(Difficulty::Hard);
    settings_effect(*table.screen);
    EXPECT_EQ(table.screen->game.borrow()->ready_x, -1.7758080034852013);
    EXPECT_EQ(table.screen->game.borrow()->difficulty, Difficulty::Hard);
    EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kDifficultyKey)), R"("Hard")");

    table.game().shot_index = 1;
    table.screen->difficulty.set(Difficulty::Medium);
    settings_effect(*table.screen);
    EXPECT_NEAR(table.screen->game.borrow()->ready_x, 0.7288, 1e-4);
    table.screen->difficulty.set(Difficulty::Hard);
    settings_effect(*table.screen);
    EXPECT_NEAR(table.screen->game.borrow()->ready_x, 1.2361, 1e-4);
}

TEST_F(StoredScreen, OpensFromWhatIsStored) {
    Opening first = read_opening(0);
    EXPECT_EQ(first.phase, Phase::Instructions);
    EXPECT_EQ(first.return_phase, Phase::Playing);
    EXPECT_EQ(first.game.humans, 1u);
    EXPECT_EQ(first.game.remaining, kSoloSeconds);
    EXPECT_EQ(read_opening(7).game.count, 4u);

    gamekit::store(kSettingsKey, gamekit::GameSettings{.sounds = true, .vibrations = true, .instructions_shown = true});
    gamekit::store(kDifficultyKey, Difficulty::Easy);
    EXPECT_EQ(read_opening(1).phase, Phase::Playing);
    EXPECT_EQ(read_opening(1).game.difficulty, Difficulty::Easy);

    Game stored = new_game(2, Difficulty::Hard);
    stored.accumulator = 500;
    gamekit::store(kSaveKey, stored);
    Opening restored = read_opening(2);
    EXPECT_EQ(restored.phase, Phase::Paused);
    EXPECT_EQ(restored.game.difficulty, Difficulty::Hard);
    EXPECT_LT(restored.game.accumulator, kStep);

    // Another player count starts afresh and leaves the stored match for the next save.
    const std::optional<std::string> text = qel_part_preferences::get(gamekit::save_key(kSaveKey));
    Opening other = read_opening(3);
    EXPECT_EQ(other.game.count, 3u);
    EXPECT_EQ(other.phase, Phase::Playing);
    EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kSaveKey)), text);

    // A finished match not yet counted gets its win now and opens on the result card.
    stored.finished = true;
    stored.scores = {3, 1, 0, 0};
    gamekit::store(kSaveKey, stored);
    Opening finished = read_opening(2);
    EXPECT_EQ(finished.phase, Phase::GameOver);
    EXPECT_EQ(finished.game.round_wins[0], 1u);
    stored.recorded = true;
    stored.round_wins = {4, 0, 0, 0};
    gamekit::store(kSaveKey, stored);
    EXPECT_EQ(read_opening(2).game.round_wins[0], 4u);

    // A match that breaks the rules is set aside; the lost settings bring the instructions first.
    stored.scores[0] = 10000;
    gamekit::store(kSaveKey, stored);
    EXPECT_EQ(read_opening(2).game.scores[0], 0u);
    qel_part_preferences::remove(gamekit::save_key(kSettingsKey));
    stored.scores[0] = 3;
    stored.finished = false;
    gamekit::store(kSaveKey, stored);
    Opening unseen = read_opening(2);
    EXPECT_EQ(unseen.phase, Phase::Instructions);
    EXPECT_EQ(unseen.return_phase, Phase::Paused);
}

}  // namespace
}  // namespace basketball
