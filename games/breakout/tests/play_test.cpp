#include "breakout/play.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "breakout/shipped_assets.hpp"

namespace breakout {
namespace {

TEST(BreakoutPlay, AStalledFrameAdvancesATenthOfASecond) {
    Game game = Game::create(7);
    game.launched = true;
    game.ball = {200, 400, 0, -100};
    game.events.push_back({.kind = EventKind::Launch});
    std::vector<Event> events = advance_frame(game, 2.0);
    EXPECT_NEAR(game.ball.y, 390, 1e-9);
    EXPECT_EQ(events.size(), 1u) << "what was queued before the frame comes out with it";
    EXPECT_TRUE(game.events.empty());

    Game still = Game::create(7);
    still.launched = true;
    still.ball = {200, 400, 0, -100};
    advance_frame(still, -1);
    advance_frame(still, NAN);
    EXPECT_EQ(still.ball.y, 400);
}

TEST(BreakoutPlay, ThePaddleClosesInOnItsTargetAndTheWaitingBallRidesOnIt) {
    Game game = Game::create(7);
    ASSERT_TRUE(game.press(300, 600));
    advance_frame(game, 0.05);
    double k = 1 - std::exp(-22 * 0.05);
    EXPECT_NEAR(game.paddle_x, 200 + k * 100, 1e-9);
    EXPECT_NEAR(game.paddle_y, 518 + k * 82, 1e-9);
    EXPECT_EQ(game.prev_paddle, (Point{200, 518}));
    EXPECT_EQ(game.ball, (Ball{game.paddle_x, game.paddle_y - 16, 0, 0}));
    EXPECT_FALSE(game.launched);
}

TEST(BreakoutPlay, EventsComeOutInOrderWithTheirSounds) {
    Game game = Game::create(7);
    for (Brick& brick : game.bricks) brick.power = kNoPower;
    game.launched = true;
    game.ball = {300, 400, 0, -1};
    game.hit_brick(0, true);
    game.hit_brick(1, true);
    game.hit_brick(2, false);
    std::vector<Event> events = advance_frame(game, 0.016);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(event_sound(events[0]).path, kBrick1Sound);
    EXPECT_EQ(event_sound(events[1]).path, kBrick2Sound);
    EXPECT_EQ(event_sound(events[2]).path, kBrick1Sound);

    struct Case {
        Event event;
        EventSound sound;
    };
    const Case cases[] = {
        {{.kind = EventKind::Launch}, {kLaunchSound}},
        {{.kind = EventKind::BrickBroken, .multiplier = 3}, {kBrick2Sound}},
        {{.kind = EventKind::BrickBroken, .multiplier = 4}, {kBrick4Sound}},
        {{.kind = EventKind::PaddleHit, .magnitude = 0.1}, {kPaddleSound, 1.0, true}},
        {{.kind = EventKind::PaddleHit, .magnitude = 0.15}, {kPaddleSound, 0.75, true}},
        {{.kind = EventKind::PaddleHit, .magnitude = 0.5}, {kPaddleSound, 0.5, true}},
        {{.kind = EventKind::PowerCaught, .power = PowerKind::Life}, {kLifeSound}},
        {{.kind = EventKind::PowerCaught, .power = PowerKind::Fire}, {kSmashSound}},
        {{.kind = EventKind::PowerCaught, .power = PowerKind::Multi}, {kPowerSound}},
        {{.kind = EventKind::LifeLost}, {kLifeLostSound}},
        {{.kind = EventKind::LevelComplete}, {kLevelSound}},
        {{.kind = EventKind::GameOver}, {kGameOverSound}},
    };
    for (const Case& c : cases) EXPECT_EQ(event_sound(c.event), c.sound) << static_cast<int>(c.event.kind);

    EXPECT_EQ(phase_after({{.kind = EventKind::BrickBroken}, {.kind = EventKind::LevelComplete}}),
              Phase::LevelComplete);
    EXPECT_EQ(phase_after({{.kind = EventKind::GameOver}}), Phase::GameOver);
    EXPECT_EQ(phase_after({{.kind = EventKind::LifeLost}}), Phase::Playing);
}

TEST(BreakoutPlay, TheLastBrickPlaysItsSoundThenTheLevelsAndStopsTheBall) {
    Game game = Game::create(7);
    for (Brick& brick : game.bricks) brick = {kNoPower, 0, 1};
    game.bricks[70] = {kNoPower, 1, 1};
    game.launched = true;
    game.ball = {20, 240, 0, -320};
    std::vector<Event> events = advance_frame(game, 0.1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(event_sound(events[0]).path, kBrick1Sound);
    EXPECT_EQ(event_sound(events[1]).path, kLevelSound);
    EXPECT_EQ(phase_after(events), Phase::LevelComplete);
    Ball stopped = game.ball;
    advance_frame(game, 0.1);
    EXPECT_EQ(game.ball, stopped);
}

TEST(BreakoutPlay, PointerMotionSteersInTheLowerHalfOnly) {
    Game game = Game::create(7);
    InputState input;
    EXPECT_TRUE(pointer_move(game, input, Phase::Playing, 120, 600, PointerPhase::Motion));
    EXPECT_TRUE(input.mouse_seen);
    EXPECT_EQ(game.target, (Point{120, 600}));
    advance_frame(game, 0.1);
    EXPECT_LT(game.ball.x, 200) << "the waiting ball goes with the paddle";

    EXPECT_FALSE(pointer_move(game, input, Phase::Playing, 300, 100, PointerPhase::Motion));
    EXPECT_EQ(game.target, (Point{120, 600}));
    EXPECT_FALSE(pointer_move(game, input, Phase::Playing, 300, 600, PointerPhase::Leave));
    EXPECT_FALSE(pointer_move(game, input, Phase::Paused, 300, 600, PointerPhase::Enter));
    EXPECT_EQ(game.target, (Point{120, 600}));
    game.game_over = true;
    EXPECT_FALSE(pointer_move(game, input, Phase::Playing, 300, 600, PointerPhase::Motion));
}

TEST(BreakoutPlay, DragsLaunchThenSteerAboveTheFingerUntilAMouseWasSeen) {
    Game game = Game::create(7);
    InputState input;
    pan(game, input, Phase::Playing, 150, 650);
    EXPECT_TRUE(game.launched);
    EXPECT_EQ(game.target, (Point{150, 578}));
    pan(game, input, Phase::Playing, 150, 360);
    EXPECT_EQ(game.target.y, 350) << "72 above a finger near the middle is the middle line";

    pointer_move(game, input, Phase::Playing, 10, 10, PointerPhase::Motion);
    pan(game, input, Phase::Playing, 250, 650);
    EXPECT_EQ(game.target, (Point{250, 650}));
    pan(game, input, Phase::Playing, 300, 200);
    EXPECT_EQ(game.target, (Point{250, 650})) << "with a mouse, only the lower half steers";

    Game paused = Game::create(7);
    pan(paused, input, Phase::Paused, 150, 650);
    EXPECT_FALSE(paused.launched);
    tap(paused, Phase::Paused);
    EXPECT_FALSE(paused.launched);
    tap(paused, Phase::Playing);
    EXPECT_TRUE(paused.launched);
}

TEST(BreakoutPlay, Keys) {
    EXPECT_EQ(key_from_name("Escape"), Key::Escape);
    EXPECT_EQ(key_from_name("ArrowUp"), Key::ArrowUp);
    EXPECT_EQ(key_from_name("ArrowDown"), Key::Other);

    Game game = Game::create(7);
    EXPECT_EQ(press_key(game, Phase::Playing, Key::Escape), Phase::Paused);
    EXPECT_EQ(press_key(game, Phase::Paused, Key::Escape), Phase::Playing);
    EXPECT_EQ(press_key(game, Phase::Settings, Key::Escape), std::nullopt);
    EXPECT_EQ(press_key(game, Phase::Playing, Key::ArrowLeft), std::nullopt);
    EXPECT_EQ(game.target.x, 160);
    press_key(game, Phase::Paused, Key::ArrowRight);
    press_key(game, Phase::Paused, Key::ArrowRight);
    EXPECT_EQ(game.target.x, 240);
    for (int i = 0; i < 10; ++i) press_key(game, Phase::Playing, Key::ArrowRight);
    EXPECT_EQ(game.target.x, 364);
    EXPECT_EQ(game.target.y, 518);

    press_key(game, Phase::Paused, Key::ArrowUp);
    EXPECT_TRUE(game.launched) << "ArrowUp launches in every phase; the ball moves when play resumes";
    EXPECT_EQ(game.events.size(), 1u);

    game.game_over = true;
    EXPECT_EQ(press_key(game, Phase::GameOver, Key::Escape), std::nullopt);
    EXPECT_EQ(press_key(game, Phase::Playing, Key::Escape), std::nullopt);
}

TEST(BreakoutPlay, PauseButtonLifecycleAndHelpCard) {
    Game game = Game::create(7);
    EXPECT_EQ(pause_tap(game, Phase::Playing), Phase::Paused);
    EXPECT_EQ(pause_tap(game, Phase::Paused), std::nullopt);
    EXPECT_FALSE(should_pause(game, Phase::Playing)) << "a ball on the paddle needs no pause";
    EXPECT_EQ(help_done_target(game), Phase::Playing);
    game.launch();
    EXPECT_TRUE(should_pause(game, Phase::Playing));
    EXPECT_FALSE(should_pause(game, Phase::Settings));
    EXPECT_EQ(help_done_target(game), Phase::Paused);
    game.level_complete = true;
    EXPECT_EQ(pause_tap(game, Phase::Playing), std::nullopt);
    EXPECT_FALSE(should_pause(game, Phase::Playing));
    EXPECT_EQ(help_done_target(game), Phase::Playing);
}

TEST(BreakoutPlay, OpeningPhase) {
    struct Case {
        bool shown;
        bool in_flight;
        bool over;
        bool complete;
        Phase phase;
    };
    const Case cases[] = {
        {false, true, false, false, Phase::Instructions}, {false, false, true, false, Phase::Instructions},
        {true, true, false, false, Phase::Paused},        {true, false, true, false, Phase::GameOver},
        {true, false, false, true, Phase::LevelComplete}, {true, false, true, true, Phase::GameOver},
        {true, false, false, false, Phase::Playing},
    };
    for (const Case& c : cases) {
        Game game = Game::create(1);
        game.game_over = c.over;
        game.level_complete = c.complete;
        gamekit::GameSettings settings{.sounds = true, .vibrations = true, .instructions_shown = c.shown};
        EXPECT_EQ(opening_phase(settings, game, c.in_flight), c.phase);
    }
}

TEST(BreakoutPlay, RefreshTellsWhichLayersMustRedraw) {
    Published published;
    Game game = Game::create(7);
    EXPECT_EQ(refresh(published, game), (Changes{true, true}));
    EXPECT_EQ(refresh(published, game), (Changes{false, false}));
    game.launched = true;
    game.ball = {60, 705, 0, 300};
    advance_frame(game, 0.05);
    EXPECT_EQ(refresh(published, game), (Changes{false, true})) << "a lost life: the lives, not the bricks";
    EXPECT_EQ(published.lives, 2);
    game.start_level(4);
    game.hit_brick(0, true);
    EXPECT_EQ(refresh(published, game), (Changes{true, true}));
    game.hit_brick(1, true);
    game.score = published.score;
    EXPECT_EQ(refresh(published, game), (Changes{true, false})) << "a damaged brick redraws the wall";

    EXPECT_TRUE(raised_best({{.kind = EventKind::BrickBroken}, {.kind = EventKind::GameOver, .new_best = true}}));
    EXPECT_FALSE(raised_best({{.kind = EventKind::LevelComplete}}));
    EXPECT_FALSE(raised_best({}));
}

TEST(BreakoutPlay, TheRecipeTableMakesTheEightSoundsInPreloadOrder) {
    ASSERT_EQ(kRecipeSounds.size(), SOUNDS.size());
    for (std::size_t i = 0; i < SOUNDS.size(); ++i) EXPECT_EQ(kRecipeSounds[i], SOUNDS[i]);
}

}  // namespace
}  // namespace breakout
