#include "pool/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "fixture.hpp"

namespace pool {
namespace {

using testing::roll_out;
using testing::table_with;

double energy(const Game& game) {
    double sum = 0;
    for (const Ball& ball : game.balls) sum += ball.velocity.x * ball.velocity.x + ball.velocity.y * ball.velocity.y;
    return sum;
}

// The single-step cases, each on a small table of its own.
TEST(PoolPhysics, OneStepVectors) {
    {
        SCOPED_TRACE("the fastest shot moves 5.83 units a step");
        Game game = table_with({});
        game.balls[kCueBall].pos = {180, 300};
        game.balls[kCueBall].velocity = {0, -700};
        game.moving = true;
        game.substep();
        EXPECT_NEAR(300 - game.balls[kCueBall].pos.y, 700.0 / 120, 1e-9);
    }
    {
        SCOPED_TRACE("head on: 4 % stays with the striker, 96 % goes to the ball struck");
        Game game = table_with({{5, {180, 271}}});
        game.balls[kCueBall].pos = {180, 300.5};
        game.balls[kCueBall].velocity = {0, -200};
        game.moving = true;
        game.substep();
        const double before = 200 - 65.0 / 120;
        EXPECT_NEAR(game.balls[kCueBall].velocity.y, -0.04 * before, 1e-9);
        EXPECT_NEAR(game.balls[5].velocity.y, -0.96 * before, 1e-9);
        EXPECT_NEAR(game.peak_ball_impact, before, 1e-9);
    }
    {
        SCOPED_TRACE("a ball on the line x = 26 is not bounced");
        Game game = table_with({});
        game.balls[kCueBall].pos = {26, 200};
        game.balls[kCueBall].velocity = {0, 100};
        game.moving = true;
        game.substep();
        EXPECT_EQ(game.balls[kCueBall].pos.x, 26);
        EXPECT_EQ(game.peak_cushion_impact, 0);
    }
    {
        SCOPED_TRACE("beyond the line moving back in: reversed, put on the line, back the next step");
        Game game = table_with({});
        game.balls[kCueBall].pos = {20, 200};
        game.balls[kCueBall].velocity = {50, 0};
        game.moving = true;
        game.substep();
        EXPECT_EQ(game.balls[kCueBall].pos.x, 26);
        EXPECT_LT(game.balls[kCueBall].velocity.x, 0);
        EXPECT_NEAR(game.peak_cushion_impact, 50, 1e-9);
        game.substep();
        EXPECT_EQ(game.balls[kCueBall].pos.x, 26);
        EXPECT_GT(game.balls[kCueBall].velocity.x, 0);
    }
    {
        SCOPED_TRACE("a corner bounces both axes and both count for the cushion impact");
        Game game = table_with({});
        game.balls[kCueBall].pos = {30, 30};
        game.balls[kCueBall].velocity = {-5000, -600};
        game.moving = true;
        game.substep();
        const Ball& cue = game.balls[kCueBall];
        EXPECT_FALSE(cue.pocketed);
        EXPECT_EQ(cue.pos, (Vec2{26, 26}));
        EXPECT_GT(cue.velocity.x, 0);
        EXPECT_GT(cue.velocity.y, 0);
        EXPECT_NEAR(game.peak_cushion_impact, 5000, 1e-9);
    }
    {
        SCOPED_TRACE("coincident centres split along (1, 0)");
        Game game = table_with({{3, {200, 200}}, {12, {200, 200}}});
        game.balls[kCueBall].velocity = {0, -50};
        game.moving = true;
        game.substep();
        EXPECT_NEAR(game.balls[3].pos.x, 200 - 15.001, 1e-9);
        EXPECT_NEAR(game.balls[12].pos.x, 200 + 15.001, 1e-9);
        EXPECT_EQ(game.balls[3].pos.y, 200);
    }
    {
        SCOPED_TRACE("a capture keeps the capture position in its event");
        Game game = table_with({{6, {40, 40}, {-600, -600}}});
        game.moving = true;
        game.substep();
        ASSERT_EQ(game.pocket_events.size(), 1U);
        const PocketEvent& event = game.pocket_events[0];
        EXPECT_EQ(event.ball, 6U);
        EXPECT_EQ(event.pocket, 0U);
        EXPECT_NEAR(event.pos.x, 35, 1e-9);
        EXPECT_EQ(event.velocity, (Vec2{-600, -600}));
        EXPECT_TRUE(game.balls[6].pocketed);
        EXPECT_EQ(game.balls[6].velocity, (Vec2{}));
        EXPECT_EQ(game.scores[0], 1U);
    }
}

TEST(PoolPhysics, TheFastestShotNeverPassesThroughABall) {
    for (double offset : {0.0, 7.0, 14.0, 22.0, 29.0}) {
        Game game = table_with({{4, {180 + offset, 120}}});
        game.balls[kCueBall].pos = {180, 500};
        ASSERT_TRUE(game.shoot({0, -200}));
        // Until the two touch, the cue ball is still below the ball it runs at: it cannot have
        // stepped over it.
        while (game.moving && game.peak_ball_impact == 0) {
            ASSERT_GT(game.balls[kCueBall].pos.y, game.balls[4].pos.y) << "offset " << offset;
            game.substep();
        }
        EXPECT_GT(game.peak_ball_impact, 0) << "offset " << offset;
        EXPECT_GT(game.balls[kCueBall].pos.y, game.balls[4].pos.y) << "offset " << offset;
    }
}

TEST(PoolPhysics, CushionsAndContactsNeverAddEnergy) {
    for (std::uint64_t seed : {3ULL, 77ULL, 4096ULL}) {
        Game game = Game::create(2, seed);
        ASSERT_TRUE(game.shoot({3, -200}));
        double last = energy(game);
        while (game.moving) {
            game.substep();
            const double now = energy(game);
            ASSERT_LE(now, last * (1 + 1e-12) + 1e-9) << "seed " << seed;
            last = now;
        }
        EXPECT_EQ(last, 0);
    }
}

TEST(PoolPhysics, RestEndsTheShotAndSlowBallsRollWhileAnotherMoves) {
    Game slow = table_with({{3, {100, 100}, {0.5, 0}}});
    slow.moving = true;
    slow.substep();
    EXPECT_EQ(slow.balls[3].velocity, (Vec2{}));
    EXPECT_FALSE(slow.moving);
    EXPECT_EQ(slow.turn, 1U);

    Game crawling = table_with({{3, {100, 100}, {0.9, 0}}, {12, {250, 250}, {300, 0}}});
    crawling.moving = true;
    crawling.substep();
    EXPECT_TRUE(crawling.moving);
    EXPECT_GT(crawling.balls[3].velocity.x, 0);
    EXPECT_GT(crawling.balls[3].pos.x, 100);
    roll_out(crawling);
    EXPECT_FALSE(crawling.moving);
    for (const Ball& ball : crawling.balls) EXPECT_EQ(ball.velocity, (Vec2{}));
}

// The figures that decide a shot, each where it tips one way or the other, from the table's own
// numbers: a cushion returns 0.88 of the speed across it, a pocket takes a centre closer than 25 to
// its own, and the shot ends once every ball is slower than 1; friction takes 65/120 a step.
TEST(PoolPhysics, CushionPocketAndRestAtTheirEdges) {
    const double friction = 65.0 / 120;
    {
        SCOPED_TRACE("off the left cushion at 1200: back at 0.88 of it, less a step's friction");
        Game game = table_with({});
        game.balls[kCueBall].pos = {30, 200};
        game.balls[kCueBall].velocity = {-1200, 0};
        game.moving = true;
        game.substep();
        EXPECT_NEAR(game.balls[kCueBall].velocity.x, 0.88 * 1200 - friction, 1e-9);
        EXPECT_EQ(game.balls[kCueBall].pos.x, 26);
    }
    struct Capture {
        double distance;
        bool taken;
    };
    for (const Capture& c : {Capture{24.9, true}, Capture{25.1, false}}) {
        SCOPED_TRACE(::testing::Message() << "a ball " << c.distance << " from the middle pocket's centre");
        Game game = table_with({{5, {16 + c.distance, 280}}});
        game.moving = true;
        game.substep();
        EXPECT_EQ(game.balls[5].pocketed, c.taken);
    }
    struct Rest {
        double speed;  // after this step's friction
        bool ends;
    };
    for (const Rest& c : {Rest{0.99, true}, Rest{1.01, false}}) {
        SCOPED_TRACE(::testing::Message() << "the last ball rolling at " << c.speed);
        Game game = table_with({{3, {100, 100}, {c.speed + friction, 0}}});
        game.moving = true;
        game.substep();
        EXPECT_EQ(game.moving, !c.ends);
    }
}

TEST(PoolPhysics, RollingTurnsTheBallByItsPathAndStaysUnit) {
    // Rolling a quarter of the circumference to the right turns the front spot to the right limb.
    const double quarter = kBallRadius * M_PI / 2;
    const Quaternion q = roll(kIdentity, quarter, 0);
    const double z_of_spot_x = 2 * (q[0] * q[2] + q[3] * q[1]);
    EXPECT_NEAR(z_of_spot_x, 1, 1e-9);
    Quaternion many = kIdentity;
    for (int i = 0; i < 10000; ++i) many = roll(many, 3.1, -1.7);
    EXPECT_NEAR(many[0] * many[0] + many[1] * many[1] + many[2] * many[2] + many[3] * many[3], 1, 1e-12);
    EXPECT_EQ(roll(q, 1e-11, 0), q);
}

TEST(PoolStep, FramesOfAnyLengthGiveTheSameBallsAtTheSameStepCount) {
    Game coarse = Game::create(2, 99);
    Game fine = coarse;
    ASSERT_TRUE(coarse.shoot({-2, -180}));
    ASSERT_TRUE(fine.shoot({-2, -180}));
    std::map<std::size_t, std::vector<Ball>> seen;
    std::size_t steps = 0;
    while (coarse.moving) {
        steps += coarse.step(1.0 / 30);
        seen[steps] = coarse.balls;
    }
    std::size_t fine_steps = 0;
    int compared = 0;
    while (fine.moving) {
        fine_steps += fine.step(1.0 / 144);
        if (auto at = seen.find(fine_steps); at != seen.end()) {
            ASSERT_EQ(fine.balls, at->second) << "after " << fine_steps << " steps";
            ++compared;
        }
    }
    EXPECT_EQ(fine_steps, steps);
    EXPECT_GT(compared, 20);
    EXPECT_EQ(coarse.balls, fine.balls);
    EXPECT_EQ(coarse.turn, fine.turn);
}

TEST(PoolStep, CountdownPlayTimeAndTheCapOnAFrame) {
    Game game = Game::create(2, 5);
    game.countdown = 0.4;
    game.step(0.5);
    EXPECT_EQ(game.countdown, 0);
    EXPECT_NEAR(game.elapsed, 0.1, 1e-12);
    EXPECT_LT(game.accumulator, kStepLength);

    Game stalled = Game::create(2, 5);
    ASSERT_TRUE(stalled.shoot({0, -200}));
    EXPECT_EQ(stalled.step(0.5), 12U);
    EXPECT_NEAR(stalled.elapsed, 0.5, 1e-12);
    EXPECT_EQ(stalled.step(std::nan("")), 0U);
    EXPECT_EQ(stalled.step(-1), 0U);
    EXPECT_NEAR(stalled.elapsed, 0.5, 1e-12);
}

}  // namespace
}  // namespace pool
