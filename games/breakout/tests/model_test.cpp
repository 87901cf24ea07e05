#include "breakout/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace breakout {
namespace {

// The layout a game seeded with `seed` must build, drawn here step by step: the carrier count, the
// carrier indexes (a repeated index drawn again), then the kinds in index order.
struct Layout {
    std::vector<std::size_t> carriers;
    std::vector<std::uint8_t> kinds;
    bool repeated = false;
};

Layout expected_layout(std::uint64_t seed) {
    Layout layout;
    std::uint64_t state = seed;
    std::size_t count = xorshift(state) % 3 + 2;
    while (layout.carriers.size() < count) {
        std::size_t index = xorshift(state) % 80;
        if (std::find(layout.carriers.begin(), layout.carriers.end(), index) != layout.carriers.end()) {
            layout.repeated = true;
            continue;
        }
        layout.carriers.push_back(index);
    }
    std::vector<std::size_t> sorted = layout.carriers;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        layout.kinds.push_back(static_cast<std::uint8_t>(xorshift(state) % 5));
    layout.carriers = sorted;
    return layout;
}

std::vector<std::size_t> carriers_of(const Game& game) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < kBrickCount; ++i) {
        if (game.bricks[i].power != kNoPower) found.push_back(i);
    }
    return found;
}

TEST(BreakoutModel, CarriersPerSeedAreTwoToFourDistinctBricksDrawnInOrder) {
    bool saw_repeat = false;
    for (std::uint64_t seed = 1; seed < 4000; seed += 2) {
        Game game = Game::create(seed);
        Layout want = expected_layout(seed);
        saw_repeat = saw_repeat || want.repeated;
        std::vector<std::size_t> got = carriers_of(game);
        ASSERT_EQ(got, want.carriers) << seed;
        ASSERT_GE(got.size(), 2u);
        ASSERT_LE(got.size(), 4u);
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(game.bricks[got[i]].power, want.kinds[i]) << seed;
    }
    EXPECT_TRUE(saw_repeat) << "some seed among these draws an index twice";

    Game a = Game::create(77);
    Game b = Game::create(77);
    EXPECT_EQ(a.bricks, b.bricks);
    ASSERT_TRUE(a.launch());
    ASSERT_TRUE(b.launch());
    EXPECT_EQ(a.ball, b.ball) << "the same seed launches at the same angle";
}

TEST(BreakoutModel, AFreshGameRestsOnItsDefaultField) {
    Game game = Game::create(5);
    EXPECT_EQ(game.brick_version, 1u);
    EXPECT_EQ(game.paddle_y, 518);
    EXPECT_EQ(game.ball, (Ball{200, 502, 0, 0}));
    EXPECT_EQ(game.target, (Point{200, 518}));
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.base_speed, 320);
    EXPECT_TRUE(game.waiting());
}

TEST(BreakoutModel, HitPointsByLevelAndRow) {
    struct Case {
        std::int32_t level;
        std::uint8_t row0, row1, rest;
    };
    const Case cases[] = {{1, 1, 1, 1}, {2, 2, 1, 1}, {3, 2, 2, 1}, {4, 3, 2, 1},
                          {9, 3, 2, 1}, {0, 1, 1, 1}, {-4, 1, 1, 1}};
    for (const Case& c : cases) {
        std::uint64_t rng = 99;
        Bricks bricks = collect_bricks(c.level, {}, rng);
        for (std::size_t i = 0; i < kBrickCount; ++i) {
            std::uint8_t want = i < 10 ? c.row0 : i < 20 ? c.row1 : c.rest;
            ASSERT_EQ(bricks[i].hp, want) << "level " << c.level << " brick " << i;
            ASSERT_EQ(bricks[i].max_hp, want);
            ASSERT_EQ(bricks[i].power, kNoPower);
        }
        EXPECT_EQ(rng, 99u) << "no carrier, no draw";
    }
    Game game = Game::create(3);
    game.start_level(3);
    EXPECT_EQ(game.bricks[15].hp, 2);
    EXPECT_EQ(game.bricks[25].hp, 1);
    EXPECT_EQ(game.base_speed, 370);
}

TEST(BreakoutModel, ResizeFitsTheFieldAndKeepsAFlyingBall) {
    Game game = Game::create(11);
    std::uint32_t version = game.brick_version;
    game.resize(280, 320);
    EXPECT_EQ(game.paddle_x, 140);
    EXPECT_EQ(game.paddle_y, 233);
    EXPECT_EQ(game.ball, (Ball{140, 217, 0, 0}));
    EXPECT_DOUBLE_EQ(game.brick_width, 25.8);
    EXPECT_EQ(game.brick_version, version + 1);

    game.resize(280, 320);
    EXPECT_EQ(game.brick_version, version + 1) << "the same size bumps nothing";

    ASSERT_TRUE(game.launch());
    Ball flying = game.ball;
    game.resize(500, 600);
    EXPECT_EQ(game.ball, flying);
    EXPECT_EQ(game.paddle_x, 250);
    EXPECT_EQ(game.paddle_y, 443);
    EXPECT_EQ(game.prev_paddle, (Point{250, 443}));

    game.resize(0, 0);
    EXPECT_EQ(game.height, 10) << "a canvas without a size is a 0 × 10 field";
    EXPECT_EQ(game.width, 0);
}

TEST(BreakoutModel, PressAndSteerAtTheZonesEdges) {
    Game game = Game::create(3);
    game.resize(400, 600);
    Point before = game.target;
    EXPECT_FALSE(game.press(100, 299.999));
    EXPECT_EQ(game.target, before);
    EXPECT_TRUE(game.press(100, 300));
    EXPECT_EQ(game.target, (Point{100, 300}));
    EXPECT_TRUE(game.press(-50, 600));
    EXPECT_EQ(game.target, (Point{36, 591})) << "x clamped to the paddle's range, y to 9 above the bottom";
    EXPECT_FALSE(game.press(1000, 601));
    EXPECT_TRUE(game.press(1000, 450));
    EXPECT_EQ(game.target.x, 364);

    game.steer(200, 100, 72);
    EXPECT_EQ(game.target, (Point{200, 300})) << "a finger in the top half still keeps the paddle in the zone";
    game.steer(200, 500, 72);
    EXPECT_EQ(game.target, (Point{200, 428}));

    game.nudge(-40);
    EXPECT_EQ(game.target.x, 160);
    game.nudge(1000);
    EXPECT_EQ(game.target.x, 364);

    game.resize(50, 600);
    EXPECT_TRUE(game.press(45, 400));
    EXPECT_EQ(game.target.x, 36) << "a field narrower than the paddle keeps it on the lower bound";
    game.resize(50, 12);
    game.steer(10, 100, 0);
    EXPECT_EQ(game.target.y, 6) << "a field too short for a range keeps the paddle on the middle line";
}

TEST(BreakoutModel, LaunchOnceUpwardAtMostPointFourFromVertical) {
    for (std::uint64_t seed = 1; seed < 200; seed += 2) {
        Game game = Game::create(seed);
        ASSERT_TRUE(game.launch());
        double angle = std::atan2(game.ball.vx, -game.ball.vy);
        ASSERT_LE(std::abs(angle), 0.4);
        ASSERT_NEAR(std::hypot(game.ball.vx, game.ball.vy), 320, 1e-9);
        ASSERT_EQ(game.events.size(), 1u);
        ASSERT_EQ(game.events[0].kind, EventKind::Launch);
        Ball flying = game.ball;
        ASSERT_FALSE(game.launch());
        ASSERT_EQ(game.events.size(), 1u);
        ASSERT_EQ(game.ball, flying);
    }
    Game over = Game::create(1);
    over.game_over = true;
    EXPECT_FALSE(over.launch());
    EXPECT_TRUE(over.events.empty());
}

TEST(BreakoutModel, StartLevelAndNewMatchKeepWhatTheyShould) {
    Game game = Game::create(9);
    game.score = 420;
    game.best = 900;
    game.lives = 2;
    game.launch();
    game.extra_balls.push_back({1, 2, 3, 4});
    game.wide_timer = 3;
    game.combo = 3;
    game.paddle_width = 100;
    game.paddle_x = 150;
    game.level_complete = true;
    std::uint32_t version = game.brick_version;
    game.start_level(2);
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.base_speed, 345);
    EXPECT_EQ(game.score, 420);
    EXPECT_EQ(game.best, 900);
    EXPECT_EQ(game.lives, 2);
    EXPECT_FALSE(game.level_complete);
    EXPECT_FALSE(game.launched);
    EXPECT_TRUE(game.extra_balls.empty());
    EXPECT_EQ(game.wide_timer, 0);
    EXPECT_EQ(game.combo, 0);
    EXPECT_EQ(game.paddle_width, 72);
    EXPECT_EQ(game.ball, (Ball{150, 502, 0, 0}));
    EXPECT_EQ(game.brick_version, version + 1);
    EXPECT_EQ(game.bricks[0].hp, 2);

    game.next_level();
    EXPECT_EQ(game.level, 3);
    game.level = INT32_MAX;
    game.next_level();
    EXPECT_EQ(game.level, INT32_MAX);
    game.start_level(2);

    game.game_over = true;
    game.new_match();
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.best, 900);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.level, 1);
    EXPECT_FALSE(game.game_over);
    EXPECT_EQ(game.paddle_x, 150);
    EXPECT_EQ(game.bricks[0].hp, 1);
}

TEST(BreakoutModel, ScoresSaturateAtTheEndsOfTheRange) {
    constexpr std::int64_t top = INT64_MAX;
    EXPECT_EQ(add_saturating(top - 3, 50), top);
    EXPECT_EQ(add_saturating(INT64_MIN + 1, -5), INT64_MIN);
    EXPECT_EQ(add_saturating(-10, 7), -3);
}

}  // namespace
}  // namespace breakout
