#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "breakout/model.hpp"

namespace breakout {
namespace {

// A launched game on the default 400 × 700 field, the paddle resting at (200, 518), the ball at
// (x, y) moving at (vx, vy), nothing queued.
Game flying(double x, double y, double vx, double vy, std::uint64_t seed = 7) {
    Game game = Game::create(seed);
    game.launched = true;
    game.ball = {x, y, vx, vy};
    return game;
}

std::vector<EventKind> kinds(const Game& game) {
    std::vector<EventKind> found;
    for (const Event& event : game.events) found.push_back(event.kind);
    return found;
}

double heading(const Ball& ball) { return std::atan2(ball.vx, -ball.vy); }

TEST(BreakoutPhysics, TheStepWaitsForTheLaunchAndStopsAtTheEnd) {
    Game waiting = Game::create(3);
    waiting.particles.push_back({.colour = {}, .x = 5, .y = 5, .vx = 1, .vy = 1, .life = 1, .max_life = 1, .size = 2});
    waiting.wide_timer = 4;
    waiting.step(0.1);
    EXPECT_EQ(waiting.wide_timer, 4) << "frozen while the ball waits";
    EXPECT_EQ(waiting.particles[0].x, 5);

    Game over = flying(200, 300, 0, -300);
    over.game_over = true;
    over.step(0.1);
    EXPECT_EQ(over.ball.y, 300);
}

TEST(BreakoutPhysics, StraightDownOntoTheCentreLeavesStraightUp) {
    Game game = flying(200, 490, 0, 320);
    game.step(0.1);
    EXPECT_EQ(game.ball.vx, 0);
    EXPECT_EQ(game.ball.vy, -320);
    ASSERT_EQ(kinds(game), std::vector<EventKind>{EventKind::PaddleHit});
    EXPECT_EQ(game.events[0].magnitude, 0);
}

TEST(BreakoutPhysics, TheEdgeOfThePaddleTurnsTheBallByAtMostOnePointZeroNineTwoFive) {
    for (double side : {1.0, -1.0}) {
        Game game = flying(200 + side * 40, 490, 0, 320);
        game.step(0.05);
        ASSERT_LT(game.ball.vy, 0);
        EXPECT_NEAR(heading(game.ball), side * 1.0925, 1e-12);
        EXPECT_NEAR(game.events.at(0).magnitude, 1.0925 / 2.3, 1e-12);
    }
}

TEST(BreakoutPhysics, BounceSpeedGrowsWithDestroyedBricksAndARisingPaddle) {
    Game game = flying(200, 490, 0, 320);
    for (std::size_t i = 0; i < 40; ++i) game.bricks[i].hp = 0;
    game.step(0.05);
    EXPECT_NEAR(std::hypot(game.ball.vx, game.ball.vy), 380, 1e-9);

    struct Case {
        double rise;  // units the paddle rose since the last frame
        double speed;
    };
    // dt 0.1: a rise of 30 is 300 per second, adding 135; 100 is 1000 per second, capped at 0.6 × 320.
    for (const Case& c : {Case{30, 455}, Case{100, 512}, Case{-5, 320}}) {
        Game rising = flying(200, 490, 0, 320);
        rising.prev_paddle.y = rising.paddle_y + c.rise;
        rising.step(0.1);
        ASSERT_LT(rising.ball.vy, 0) << c.rise;
        EXPECT_NEAR(std::hypot(rising.ball.vx, rising.ball.vy), c.speed, 1e-9) << c.rise;
    }

    Game below = flying(200, 535, 0, -100);
    below.prev_paddle.y = below.paddle_y - 20;  // the paddle came down onto the ball from above
    below.step(0.1);
    EXPECT_GT(below.ball.vy, 0) << "the bottom face sends the ball down";
    EXPECT_NEAR(std::hypot(below.ball.vx, below.ball.vy), 320 + 0.6 * 200, 1e-9);
    ASSERT_EQ(kinds(below), std::vector<EventKind>{EventKind::PaddleHit});
    EXPECT_EQ(below.events[0].magnitude, 1);
}

TEST(BreakoutPhysics, AThreeHitBrickGivesOneOneThenItsPoints) {
    Game game = Game::create(5);
    game.start_level(4);
    game.bricks[3].power = kNoPower;
    game.hit_brick(3, true);
    game.hit_brick(3, true);
    EXPECT_EQ(game.score, 2);
    EXPECT_EQ(game.bricks[3].hp, 1);
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ(game.combo, 0);
    ASSERT_EQ(game.popups.size(), 2u);
    EXPECT_EQ(game.popups[0].text, "+1");
    EXPECT_EQ(game.popups[0].colour.red, 1);
    EXPECT_EQ(game.particles.size(), 6u);
    game.hit_brick(3, true);
    EXPECT_EQ(game.score, 9);
    EXPECT_EQ(game.bricks[3].hp, 0);
    ASSERT_EQ(kinds(game), std::vector<EventKind>{EventKind::BrickBroken});
    EXPECT_EQ(game.popups.back().text, "+7");
}

TEST(BreakoutPhysics, TheMainBallsComboMultipliesUpToFourAndExtraBallsScoreOnce) {
    Game game = Game::create(5);
    for (Brick& brick : game.bricks) brick.power = kNoPower;
    for (std::size_t i = 0; i < 5; ++i) game.hit_brick(i, true);
    std::vector<std::int64_t> multipliers;
    for (const Event& event : game.events) multipliers.push_back(event.multiplier);
    EXPECT_EQ(multipliers, (std::vector<std::int64_t>{1, 2, 3, 4, 4}));
    EXPECT_EQ(game.score, 7 * (1 + 2 + 3 + 4 + 4));
    EXPECT_EQ(game.popups[1].text, "+14 x2");
    EXPECT_EQ(game.combo_timer, 1.4);

    game.events.clear();
    game.hit_brick(70, false);
    EXPECT_EQ(game.events.at(0).multiplier, 1);
    EXPECT_EQ(game.combo, 5) << "an extra ball does not advance the combo";
    EXPECT_EQ(game.popups.back().text, "+1");

    // The window closes 1.4 s after the last brick; a paddle bounce closes it at once.
    game.launched = true;
    game.ball = {200, 400, 0, -10};
    game.step(0.1);
    game.step(0.1);
    EXPECT_EQ(game.combo, 5);
    for (int i = 0; i < 13; ++i) game.step(0.1);
    EXPECT_EQ(game.combo, 0);
}

TEST(BreakoutPhysics, FirePassesThroughAColumnKeepingItsDirection) {
    Game game = flying(20, 260, 0, -320);
    game.fire_timer = 8;
    std::uint32_t version = game.brick_version;
    while (game.ball.vy < 0 && game.ball.y > 60) game.step(0.05);
    for (std::size_t row = 0; row < kRows; ++row) EXPECT_EQ(game.bricks[row * 10].hp, 0) << row;
    for (std::size_t i = 0; i < kBrickCount; ++i) {
        if (i % 10 != 0) {
            EXPECT_NE(game.bricks[i].hp, 0) << i;
        }
    }
    EXPECT_EQ(game.ball.vx, 0);
    EXPECT_LT(game.ball.vy, 0);
    EXPECT_EQ(game.brick_version, version + 8);
    std::size_t broken = 0;
    for (const Event& event : game.events) broken += event.kind == EventKind::BrickBroken;
    EXPECT_EQ(broken, 8u);
}

TEST(BreakoutPhysics, WithoutFireABrickTurnsTheBallBack) {
    Game game = flying(20, 240, 0, -320);
    game.step(0.1);
    EXPECT_EQ(game.bricks[70].hp, 0);
    EXPECT_EQ(game.bricks[60].hp, 1);
    EXPECT_GT(game.ball.vy, 0);
    EXPECT_EQ(game.ball.vx, 0);
}

// A capsule of `kind` right on the paddle, the main ball out of the way.
Game catching(PowerKind kind) {
    Game game = flying(200, 400, 0, -1);
    game.power_ups.push_back({200, 518, kind});
    return game;
}

TEST(BreakoutPhysics, MultiAddsTwoBallsUpToEight) {
    struct Case {
        std::size_t before, after;
    };
    for (const Case& c : {Case{0, 2}, Case{7, 8}, Case{8, 8}}) {
        Game game = catching(PowerKind::Multi);
        for (std::size_t i = 0; i < c.before; ++i) game.extra_balls.push_back({100, 300, 0, 0});
        game.step(0.01);
        EXPECT_EQ(game.extra_balls.size(), c.after) << c.before;
        EXPECT_EQ(game.score, 50);
        ASSERT_EQ(kinds(game), std::vector<EventKind>{EventKind::PowerCaught});
        EXPECT_EQ(game.events[0].power, PowerKind::Multi);
        EXPECT_EQ(game.popups.at(0).text, "+50");
        EXPECT_TRUE(game.power_ups.empty());
    }
    Game game = catching(PowerKind::Multi);
    game.ball = {200, 400, 0, -300};
    game.step(0.01);
    ASSERT_EQ(game.extra_balls.size(), 2u);
    EXPECT_NEAR(heading(game.extra_balls[0]), 0.32, 1e-9);
    EXPECT_NEAR(heading(game.extra_balls[1]), -0.32, 1e-9);
}

TEST(BreakoutPhysics, CaughtPowerUpsTakeEffect) {
    Game life = catching(PowerKind::Life);
    life.lives = 5;
    life.step(0.01);
    EXPECT_EQ(life.lives, 5) << "lives stop at five";
    EXPECT_EQ(life.particles.size(), 14u);
    Game more = catching(PowerKind::Life);
    more.step(0.01);
    EXPECT_EQ(more.lives, 4);

    Game wide = catching(PowerKind::Wide);
    wide.step(0.01);
    EXPECT_EQ(wide.wide_timer, 14);
    wide.step(0.1);
    EXPECT_GT(wide.paddle_width, 72);
    EXPECT_LT(wide.paddle_width, 112);

    Game slow = catching(PowerKind::Slow);
    slow.step(0.01);
    EXPECT_EQ(slow.slow_timer, 13);
    slow.ball = {200, 400, 0, -100};
    slow.step(0.1);
    EXPECT_NEAR(slow.ball.y, 400 - 6.2, 1e-9) << "slowed time, not a slower ball";
    EXPECT_EQ(slow.ball.vy, -100);

    Game fire = catching(PowerKind::Fire);
    fire.step(0.01);
    EXPECT_EQ(fire.fire_timer, 8);
    EXPECT_EQ(fire.particles.size(), 10u);
}

TEST(BreakoutPhysics, CapsulesFallAndVanishSixteenBelowTheField) {
    Game game = flying(200, 400, 0, -1);
    game.power_ups.push_back({30, 700 + 3, PowerKind::Slow});
    game.step(0.1);
    ASSERT_EQ(game.power_ups.size(), 1u) << "16 below is still kept";
    EXPECT_NEAR(game.power_ups[0].y, 716, 1e-9);
    game.step(0.01);
    EXPECT_TRUE(game.power_ups.empty());
    EXPECT_EQ(game.score, 0);
}

TEST(BreakoutPhysics, CarriersAlwaysDropAndOtherBricksOneTimeInTwenty) {
    Game game = Game::create(3);
    game.bricks[12].power = static_cast<std::uint8_t>(PowerKind::Fire);
    game.hit_brick(12, true);
    ASSERT_EQ(game.power_ups.size(), 1u);
    EXPECT_EQ(game.power_ups[0].kind, PowerKind::Fire);
    auto [left, top, w, h] = game.brick_box(12);
    EXPECT_EQ(game.power_ups[0].x, left + w / 2);
    EXPECT_EQ(game.power_ups[0].y, top + 8);
    EXPECT_EQ(game.bricks[12].power, kNoPower);

    std::size_t drops = 0;
    std::size_t hits = 0;
    for (std::uint64_t seed = 1; seed < 400; seed += 2) {
        Game plain = Game::create(seed);
        for (std::size_t i = 0; i < kBrickCount; ++i) {
            if (plain.bricks[i].power != kNoPower) continue;
            plain.hit_brick(i, false);
            ++hits;
        }
        drops += plain.power_ups.size();
    }
    double rate = static_cast<double>(drops) / static_cast<double>(hits);
    EXPECT_GT(rate, 0.035);
    EXPECT_LT(rate, 0.065);
}

TEST(BreakoutPhysics, LosingTheMainBallWithExtrasLeftPromotesTheOneNearestTheMiddle) {
    Game game = flying(60, 705, 0, 300);
    game.extra_balls = {{150, 300, 0, 0}, {390, 706, 0, 300}, {230, 300, 0, 0}, {170, 300, 0, 0}};
    game.trail = {{1, 1}};
    game.step(0.05);
    EXPECT_EQ(game.lives, 3);
    // The lost extra ball's place went to the last one (170), which is now the earlier of the two
    // equally near balls.
    EXPECT_EQ(game.ball.x, 170);
    ASSERT_EQ(game.extra_balls.size(), 2u);
    EXPECT_EQ(game.extra_balls[0].x, 150);
    EXPECT_EQ(game.extra_balls[1].x, 230);
    EXPECT_TRUE(game.trail.empty());
    EXPECT_TRUE(game.events.empty());
}

TEST(BreakoutPhysics, LosingTheLastBallCostsALifeOrEndsTheGame) {
    Game game = flying(60, 705, 0, 300);
    game.power_ups.push_back({300, 100, PowerKind::Wide});
    game.wide_timer = 5;
    game.combo = 3;
    game.score = 10;
    game.best = 50;
    game.step(0.05);
    EXPECT_EQ(game.lives, 2);
    EXPECT_FALSE(game.launched);
    EXPECT_TRUE(game.power_ups.empty());
    EXPECT_EQ(game.wide_timer, 0);
    EXPECT_EQ(game.combo, 0);
    EXPECT_EQ(game.ball, (Ball{200, 502, 0, 0}));
    EXPECT_EQ(kinds(game), std::vector<EventKind>{EventKind::LifeLost});

    Game last = flying(60, 705, 0, 300);
    last.lives = 1;
    last.score = 80;
    last.best = 50;
    last.step(0.05);
    EXPECT_TRUE(last.game_over);
    EXPECT_EQ(last.lives, 0);
    EXPECT_EQ(last.best, 80);
    ASSERT_EQ(kinds(last), std::vector<EventKind>{EventKind::GameOver});
    EXPECT_TRUE(last.events[0].new_best);

    Game tie = flying(60, 705, 0, 300);
    tie.lives = 1;
    tie.score = 50;
    tie.best = 50;
    tie.step(0.05);
    EXPECT_FALSE(tie.events.at(0).new_best) << "a tie writes no best";

    Game restored = flying(60, 705, 0, 300);
    restored.lives = 0;
    restored.step(0.05);
    EXPECT_TRUE(restored.game_over);
    EXPECT_EQ(restored.lives, 0) << "no life left ends the game without going below zero";
}

TEST(BreakoutPhysics, TheLastBrickBrokenAsTheLastBallFallsCostsTheLifeFirst) {
    for (std::int32_t lives : {2, 1}) {
        Game game = flying(210, 150, 0, 6000);
        for (Brick& brick : game.bricks) brick = {kNoPower, 0, 1};
        game.bricks[75] = {kNoPower, 1, 1};
        game.fire_timer = 5;
        game.lives = lives;
        game.paddle_x = 60;
        game.prev_paddle = game.target = {60, game.paddle_y};
        game.step(0.1);
        EXPECT_EQ(game.bricks[75].hp, 0);
        EXPECT_FALSE(game.level_complete) << lives;
        EventKind end = lives > 1 ? EventKind::LifeLost : EventKind::GameOver;
        EXPECT_EQ(kinds(game), (std::vector<EventKind>{EventKind::BrickBroken, end}));
    }
}

TEST(BreakoutPhysics, BreakingTheLastBrickCompletesTheLevel) {
    Game game = flying(20, 240, 0, -320);
    for (Brick& brick : game.bricks) brick = {kNoPower, 0, 1};
    game.bricks[70] = {kNoPower, 1, 1};
    game.extra_balls.push_back({300, 300, 0, -10});
    game.score = 100;
    game.best = 90;
    game.step(0.1);
    EXPECT_TRUE(game.level_complete);
    EXPECT_TRUE(game.launched);
    EXPECT_EQ(game.best, 101);
    EXPECT_TRUE(game.extra_balls.empty());
    EXPECT_TRUE(game.particles.empty());
    ASSERT_EQ(kinds(game), (std::vector<EventKind>{EventKind::BrickBroken, EventKind::LevelComplete}));
    EXPECT_TRUE(game.events[1].new_best);
    Ball stopped = game.ball;
    game.step(0.1);
    EXPECT_EQ(game.ball, stopped);
}

TEST(BreakoutPhysics, TheWallHintShowsWhereTheBallMeetsASideWall) {
    Game game = flying(200, 400, 100, -100);
    game.step(0.01);
    EXPECT_EQ(game.wall_hint.side, WallSide::Right);
    EXPECT_NEAR(game.wall_hint.y, game.ball.y - (393 - game.ball.x), 1e-9);
    Game left = flying(200, 400, -100, 10);
    left.step(0.01);
    EXPECT_EQ(left.wall_hint.side, WallSide::Left);
    Game straight = flying(200, 400, 0, -100);
    straight.step(0.01);
    EXPECT_EQ(straight.wall_hint.side, WallSide::None);
    Game low = flying(200, 400, -100, 300);
    low.step(0.01);
    EXPECT_EQ(low.wall_hint.side, WallSide::None) << "the ball reaches the paddle's line first";
}

TEST(BreakoutPhysics, SparksAndPopupsAgeAndTheTrailKeepsSeven) {
    Game game = flying(200, 400, 0, -50);
    game.spawn_burst({1, 0, 0, 1}, 4, 100, 100, {10, 10}, {0.15, 0.15}, {2, 2}, 0);
    game.popups.push_back({.text = "+3", .x = 10, .y = 100, .life = 0.2, .colour = {}});
    for (int i = 0; i < 11; ++i) game.step(0.02);
    EXPECT_EQ(game.trail.size(), 7u);
    EXPECT_EQ(game.trail.back(), (Point{game.ball.x, game.ball.y}));
    EXPECT_TRUE(game.particles.empty());
    EXPECT_TRUE(game.popups.empty());
    game.popups.push_back({.text = "+3", .x = 10, .y = 100, .life = 0.85, .colour = {}});
    game.step(0.1);
    EXPECT_NEAR(game.popups[0].y, 94, 1e-9);
}

TEST(BreakoutPhysics, AnyVelocityStepsWithoutFault) {
    for (double v : {1e9, -1e12, std::nan(""), HUGE_VAL}) {
        Game game = flying(200, 300, v, v);
        for (int i = 0; i < 5; ++i) game.step(0.1);
        EXPECT_LE(game.extra_balls.size(), 8u);
    }
}

}  // namespace
}  // namespace breakout
