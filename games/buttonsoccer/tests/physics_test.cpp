// The bodies' motion in fixed steps: damping, walls and goal nets, collisions, the goal and settle
// tests, that the frames' length never changes the result, that nothing passes through a wall or a
// body, and that no step makes energy.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "buttonsoccer/model.hpp"
#include "fixture.hpp"
#include "gamekit/random.hpp"

namespace buttonsoccer {
namespace {

constexpr double kDiscDamping = 0.99584200184511;
constexpr double kBallDamping = 0.9970875826732489;
constexpr double kSlowDamping = 0.989370790564071;

// A match with every body parked apart at rest, far from the point of interest, a shot under way.
Game parked() {
    Game game = testing::ready(2);
    for (std::size_t i = 0; i < kBodies; ++i) {
        double x = -8 + 2.2 * static_cast<double>(i % 8);
        game.bodies[i].p = {x, i < 8 ? -13.0 : -10.5};
        game.bodies[i].v = {};
    }
    game.moving = true;
    return game;
}

struct Stepped {
    StepOutcome outcome;
    std::vector<Cue> cues;
};

Stepped one_step(Game& game) {
    Stepped result;
    game.shot_time += kStep;
    result.outcome = game.physics_step(result.cues);
    return result;
}

TEST(SoccerPhysics, OneStepVectors) {
    struct Case {
        const char* name;
        std::size_t body;
        Vec2 p, v;
        Vec2 expected_v;
        std::vector<Cue> cues;
    };
    const double to_wall = kSideWall - kDiscRadius - 0.001;
    const Case cases[] = {
        {"a free disc at 1 unit/s: both factors", 3, {0, 0}, {1, 0}, {0.9852569886424034, 0}, {}},
        {"a free ball at 3 units/s: its own damping only", kBall, {0, 3}, {0, 3}, {0, 3 * kBallDamping}, {}},
        {"a disc into the side wall at 0.5: bounce, no sound",
         3,
         {to_wall, 0},
         {0.5 / (kDiscDamping * kSlowDamping), 0},
         {-0.4, 0},
         {}},
        {"a disc into the side wall at 10: bounce and a wall cue",
         3,
         {to_wall, 0},
         {10 / kDiscDamping, 0},
         {-8, 0},
         {{kWallCue, 10.0 / 30}}},
        {"the ball beside the mouth held at the end line",
         kBall,
         {3.0, 15.84 - 0.79 - 0.001},
         {0, 10 / kBallDamping},
         {0, -8},
         {{kWallCue, 10.0 / 30}}},
    };
    for (const Case& c : cases) {
        Game game = parked();
        game.bodies[c.body].p = c.p;
        game.bodies[c.body].v = c.v;
        Stepped stepped = one_step(game);
        EXPECT_EQ(stepped.outcome, StepOutcome::Continue) << c.name;
        EXPECT_NEAR(game.bodies[c.body].v.x, c.expected_v.x, 1e-12) << c.name;
        EXPECT_NEAR(game.bodies[c.body].v.y, c.expected_v.y, 1e-12) << c.name;
        ASSERT_EQ(stepped.cues.size(), c.cues.size()) << c.name;
        for (std::size_t i = 0; i < c.cues.size(); ++i) {
            EXPECT_EQ(stepped.cues[i].kind, c.cues[i].kind) << c.name;
            EXPECT_NEAR(stepped.cues[i].strength, c.cues[i].strength, 1e-12) << c.name;
        }
    }
    Game exact = parked();
    exact.bodies[3].p = {0, 0};
    exact.bodies[3].v = {1, 0};
    one_step(exact);
    EXPECT_EQ(exact.bodies[3].v.x, 0.9852569886424034) << "the factors applied in their order, bit for bit";
}

TEST(SoccerPhysics, HeadOnDiscOnBallAndDiscsPushedApart) {
    Game game = parked();
    game.bodies[0].p = {0, 2};
    game.bodies[0].v = {10 / kDiscDamping, 0};
    // Touching after the disc's move, 1.8 apart: the velocities at contact are 10 and 0.
    game.bodies[kBall].p = {1.8 + game.bodies[0].v.x * kStep, 2};
    Stepped stepped = one_step(game);
    EXPECT_NEAR(game.bodies[kBall].v.x, 13.65, 1e-9);
    EXPECT_NEAR(game.bodies[0].v.x, 5.45, 1e-9);
    ASSERT_EQ(stepped.cues.size(), 1u);
    EXPECT_EQ(stepped.cues[0].kind, kBallHitCue);
    EXPECT_NEAR(stepped.cues[0].strength, 10.0 / 35, 1e-9);

    Game pair = parked();
    pair.bodies[1].p = {-1, 3};
    pair.bodies[2].p = {1, 3};
    std::vector<Cue> cues;
    pair.physics_step(cues);
    EXPECT_NEAR(pair.bodies[2].p.x - pair.bodies[1].p.x, 2.0241, 1e-12);
    EXPECT_NEAR(pair.bodies[1].p.x, -1.01205, 1e-12) << "equal masses share the push";
    EXPECT_TRUE(cues.empty()) << "at rest: no sound";
}

// Three discs in a row, each pair overlapping by 0.024 at rest: pushing one pair apart presses the
// next together, and three passes over the pairs in one step leave them where the Part's rule puts
// them (each disc of a pair moves half of the overlap plus 0.0001).
TEST(SoccerPhysics, ThreeDiscsInARowSeparateOverThreePasses) {
    Game game = parked();
    for (std::size_t k = 0; k < 3; ++k) {
        game.bodies[3 + k].p = {2.0 * static_cast<double>(k), 0};
        game.bodies[3 + k].v = {};
    }
    one_step(game);
    EXPECT_NEAR(game.bodies[3].p.x, -0.02334687500000023, 1e-12);
    EXPECT_NEAR(game.bodies[4].p.x, 1.9996234374999995, 1e-12);
    EXPECT_NEAR(game.bodies[5].p.x, 4.023723437499999, 1e-12);
}

TEST(SoccerPhysics, GoalsCountBeyondTheLineAndNetsHoldBodiesInside) {
    // Straight at the mouth, the ball's limit is the goal's back; the goal counts in the first step
    // that ends with its centre past 17.1.
    Game game = parked();
    game.bodies[kBall].p = {0, 16.9};
    game.bodies[kBall].v = {0, 30};
    int steps = 0;
    StepOutcome outcome = StepOutcome::Continue;
    while (outcome == StepOutcome::Continue && steps < 100) {
        outcome = one_step(game).outcome;
        ++steps;
        if (outcome == StepOutcome::Continue) {
            EXPECT_LE(game.bodies[kBall].p.y, 17.1);
        }
    }
    EXPECT_EQ(outcome, StepOutcome::Goal);
    EXPECT_GT(game.bodies[kBall].p.y, 17.1);

    // A disc inside the goal moving sideways meets the side net and stays in the goal.
    Game net = parked();
    const double mouth = kMouthHalfWidth - kDiscRadius;
    net.bodies[4].p = {mouth - 0.01, 17};
    net.bodies[4].v = {10, 0};
    Stepped stepped = one_step(net);
    EXPECT_EQ(net.bodies[4].p.x, mouth);
    EXPECT_NEAR(net.bodies[4].v.x, -0.7 * 10 * kDiscDamping, 1e-12);
    EXPECT_EQ(net.bodies[4].p.y, 17) << "still inside";
    EXPECT_TRUE(stepped.cues.empty()) << "the net is silent";
}

TEST(SoccerPhysics, TheShotEndsOnThe48thStillStep) {
    Game game = parked();
    int steps = 0;
    StepOutcome outcome = StepOutcome::Continue;
    while (outcome == StepOutcome::Continue && steps < 1000) {
        outcome = one_step(game).outcome;
        ++steps;
    }
    EXPECT_EQ(outcome, StepOutcome::ShotOver);
    EXPECT_EQ(steps, 48);
}

TEST(SoccerPhysics, TheFramesLengthNeverChangesTheShot) {
    auto shot = [] {
        Game game = testing::ready(2);
        EXPECT_TRUE(game.shoot(3, -1.5, 3.5));
        return game;
    };
    // After each frame of 1/30 s, the bodies at that count of steps.
    std::vector<std::pair<double, std::vector<Body>>> coarse;
    Game a = shot();
    while (a.moving) {
        a.step(1.0 / 30);
        coarse.emplace_back(a.shot_time, a.bodies);
    }
    Game b = shot();
    std::size_t compared = 0;
    std::size_t at = 0;
    while (b.moving) {
        b.step(1.0 / 144);
        while (at < coarse.size() && coarse[at].first < b.shot_time) ++at;
        if (at < coarse.size() && coarse[at].first == b.shot_time) {
            EXPECT_EQ(b.bodies, coarse[at].second) << "at " << b.shot_time << " s";
            ++compared;
        }
    }
    EXPECT_GT(compared, 10u);
    EXPECT_EQ(a.bodies, b.bodies);
    EXPECT_EQ(a.turn, b.turn);
}

TEST(SoccerPhysics, NothingPassesThroughAWallOrABody) {
    // A disc at top speed at each wall and goal, and the ball at the speed a top-speed disc gives
    // it, at a resting disc and at the walls.
    const double ball_speed = 13.65 / 10 * kTopSpeed;
    struct Case {
        const char* name;
        std::size_t body;
        Vec2 p, v;
    };
    const Case cases[] = {
        {"a disc at the right wall", 3, {0, 3}, {kTopSpeed, 0}},
        {"a disc at the left wall", 3, {0, 3}, {-kTopSpeed, 0}},
        {"a disc at the top end line beside the mouth", 3, {6, 0}, {0, kTopSpeed}},
        {"a disc into the top goal", 3, {0, 8}, {0, kTopSpeed}},
        {"the ball at the top goal's corner", kBall, {2.6, 8}, {0, ball_speed}},
        {"the ball at the right wall", kBall, {0, 3}, {ball_speed, 0.5}},
        {"the ball at a resting disc", kBall, {0, -4}, {0, ball_speed}},
    };
    for (const Case& c : cases) {
        Game game = parked();
        game.bodies[5].p = {0, 6};
        game.bodies[c.body].p = c.p;
        game.bodies[c.body].v = c.v;
        const double r = radius_of(c.body);
        for (int step = 0; step < 600; ++step) {
            if (one_step(game).outcome != StepOutcome::Continue) break;
            const Vec2 p = game.bodies[c.body].p;
            ASSERT_LE(std::abs(p.x), kSideWall - r + 0.01) << c.name << " step " << step;
            ASSERT_LE(std::abs(p.y), kGoalBack - r + 0.01) << c.name << " step " << step;
            if (std::abs(p.x) >= kMouthHalfWidth) {
                ASSERT_LE(std::abs(p.y), kEndLine - r + 0.01) << c.name;
            }
            if (c.body == kBall && c.p.x == 0 && c.p.y < 0) {
                ASSERT_LT(p.y, game.bodies[5].p.y) << c.name << ": the ball went through the disc";
            }
        }
    }
}

TEST(SoccerPhysics, NoStepMakesEnergy) {
    auto energy = [](const Game& game) {
        double sum = 0;
        for (const Body& body : game.bodies) sum += 0.5 * body.mass * (body.v.x * body.v.x + body.v.y * body.v.y);
        return sum;
    };
    std::uint64_t seed = 0x2545f4914f6cdd1dULL;
    for (int shot = 0; shot < 12; ++shot) {
        Game game = testing::ready(2, seed | 1);
        seed = gamekit::random::xorshift64(seed);
        std::uint64_t disc = seed % 5;
        seed = gamekit::random::xorshift64(seed);
        double angle = gamekit::random::fraction(seed) * 6.283185307179586;
        seed = gamekit::random::xorshift64(seed);
        ASSERT_TRUE(game.shoot(disc, 4 * std::cos(angle), 4 * std::sin(angle)));
        double before = energy(game);
        for (int step = 0; step < 3000; ++step) {
            if (one_step(game).outcome != StepOutcome::Continue) break;
            double after = energy(game);
            ASSERT_LE(after, before * (1 + 1e-12)) << "shot " << shot << " step " << step;
            before = after;
        }
    }
}

}  // namespace
}  // namespace buttonsoccer
