#include "snakes/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace snakes {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const Sticks kNoSticks{};

// A match already playing, every snake far from the others unless a test moves it.
Game playing(std::uint64_t humans) {
    Game game = Game::create(humans);
    game.countdown = 0;
    return game;
}

// Runs `count` fixed steps, one frame each.
void run_steps(Game& game, int count, const Sticks& sticks = kNoSticks) {
    for (int i = 0; i < count && !game.finished; ++i) game.step(kStep, sticks);
}

TEST(SnakesNewMatch, SeatsSpawnsAndStartingBodies) {
    struct Case {
        std::uint64_t players, humans, count;
    };
    for (Case c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{7, 4, 4}}) {
        SCOPED_TRACE(c.players);
        Game game = Game::create(c.players);
        EXPECT_EQ(game.humans, c.humans);
        EXPECT_EQ(game.count, c.count);
        EXPECT_EQ(game.riders.size(), c.count);
        EXPECT_TRUE(game.is_valid());
        EXPECT_EQ(game.countdown, 3.0);
        EXPECT_EQ(game.next_growth, 1.0);
    }
    // Seat 1 heads down from the upper left, its trail straight above its head.
    const std::vector<Vec2> body = initial_body(1);
    ASSERT_EQ(body.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(body[k], (Vec2{70, 100 - 3.0 * static_cast<double>(k)}));
    EXPECT_EQ(initial_body(0).back(), (Vec2{290, 478}));
    const Game solo = Game::create(1);
    EXPECT_EQ(solo.riders[1].pos, (Vec2{70, 100}));
    EXPECT_EQ(solo.riders[1].angle, kPi / 2);
}

TEST(SnakesTurning, BoundedSmoothAndNothingStraightBehind) {
    const double most = std::asin(1.0 / kTurnWeight);
    double largest = 0;
    double at = 0;
    for (int degrees = 1; degrees < 180; ++degrees) {
        const double aim = degrees * kPi / 180;
        const double turned = turn_toward(0, {std::cos(aim), std::sin(aim)});
        EXPECT_LE(turned, most + 1e-15) << degrees;
        EXPECT_GT(turned, 0) << degrees;
        if (turned > largest) {
            largest = turned;
            at = degrees;
        }
    }
    EXPECT_NEAR(largest, most, 1e-6);
    EXPECT_NEAR(at, 92, 1) << "the hardest turn is for a target about 92 degrees off";
    EXPECT_LT(std::fabs(turn_toward(0, {-1, 0})), 1e-17) << "exactly behind: practically no turn";
    EXPECT_LT(turn_toward(0, {std::cos(kPi - 0.01), std::sin(kPi - 0.01)}), 0.001) << "almost behind: slow";
    EXPECT_NEAR(turn_toward(0, {0, -1}), -turn_toward(0, {0, 1}), 1e-15) << "left and right alike";

    // In the step: a stick of 0.1 or less steers nothing, a longer one does.
    for (double length : {0.0, 0.05, 0.1, 0.2}) {
        Game game = playing(2);
        Sticks sticks{};
        sticks[0] = Vec2{length, 0};
        game.step(kStep, sticks);
        if (length > 0.1) {
            EXPECT_NEAR(game.riders[0].angle, 3 * kPi / 2 + std::atan2(1.0, kTurnWeight), 1e-12) << length;
        } else {
            EXPECT_EQ(game.riders[0].angle, 3 * kPi / 2) << length;
        }
    }
}

TEST(SnakesArena, WrappingAtBothEdgesAndWrappedDistances) {
    Game game = playing(2);
    game.riders[0].pos = {359.9, 200};
    game.riders[0].angle = 0;
    game.step(kStep, kNoSticks);
    EXPECT_NEAR(game.riders[0].pos.x, 359.9 + 76.0 / 120 - 360, 1e-9);
    EXPECT_EQ(game.riders[0].pos.y, 200);

    game = playing(2);
    game.riders[0].pos = {200, 0.2};
    game.step(kStep, kNoSticks);
    EXPECT_NEAR(game.riders[0].pos.y, 0.2 - 76.0 / 120 + 560, 1e-9) << "heading up across the top";
    EXPECT_GE(game.riders[0].angle, 0);
    EXPECT_LT(game.riders[0].angle, 2 * kPi);

    struct Case {
        Vec2 a, b;
        double distance;
    };
    for (Case c : {Case{{0, 0}, {3, 4}, 5}, Case{{1, 100}, {359, 100}, 2}, Case{{100, 2}, {100, 558}, 4},
                   Case{{1, 1}, {358, 557}, std::hypot(3, 4)}, Case{{0, 0}, {180, 280}, std::hypot(180, 280)},
                   Case{{10, 10}, {10 + 720, 10 - 1120}, 0}}) {
        EXPECT_NEAR(wrapped_distance(c.a, c.b), c.distance, 1e-9);
        EXPECT_NEAR(wrapped_distance(c.b, c.a), c.distance, 1e-9);
    }
}

TEST(SnakesGrowth, BeatsLengthenTheTrailsFasterAsTheRoundGoesOn) {
    Game game = playing(2);
    // Wide apart and straight, so nobody meets.
    game.riders[0].pos = {100, 300};
    game.riders[1].pos = {260, 300};
    game.riders[1].angle = -kPi / 2;
    game.humans = 2;
    run_steps(game, 120);
    EXPECT_EQ(game.growth, 0u) << "120 steps are just below a second";
    run_steps(game, 1);
    EXPECT_EQ(game.growth, 1u) << "the first beat falls on step 121";
    std::vector<std::size_t> limits;
    for (std::uint64_t beats : {0, 1, 2, 3, 4, 5}) {
        Game at = game;
        at.growth = beats;
        limits.push_back(at.body_limit());
    }
    EXPECT_EQ(limits, (std::vector<std::size_t>{7, 10, 14, 18, 21, 25}));

    // From 30 s of play on, a beat every 0.6 s.
    Game late = playing(2);
    late.elapsed = 40;
    late.next_growth = 40.001;
    late.riders[0].pos = {100, 300};
    late.riders[1].pos = {260, 300};
    late.humans = 2;
    run_steps(late, 1);
    const std::uint64_t before = late.growth;
    run_steps(late, 72);
    EXPECT_EQ(late.growth, before + 1);
    EXPECT_NEAR(late.next_growth, 40.001 + 1.2, 1e-9);

    Game capped = late;
    capped.growth = kMaxGrowth;
    capped.next_growth = capped.elapsed;
    run_steps(capped, 1);
    EXPECT_EQ(capped.growth, kMaxGrowth);
    EXPECT_EQ(capped.body_limit(), 3673u);
}

TEST(SnakesCollisions, HeadOnKillsBothAndTheRoundIsADraw) {
    Game game = playing(2);
    game.humans = 2;
    game.riders[0].pos = {170, 300};
    game.riders[0].angle = 0;
    game.riders[1].pos = {192, 300};
    game.riders[1].angle = kPi;
    game.riders[0].body = {{170, 300}};
    game.riders[1].body = {{192, 300}};
    game.step(kStep, kNoSticks);
    EXPECT_FALSE(game.riders[0].alive);
    EXPECT_FALSE(game.riders[1].alive);
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(game.scores, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(game.leaders().size(), 2u);
    game.record_result();
    EXPECT_TRUE(game.recorded);
    EXPECT_EQ(game.round_wins, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
}

TEST(SnakesCollisions, TrailsKillWithin19AndOwnTrailsNever) {
    // Seat 0 heads right along y 300; seat 1 sits still far away with one trail point placed at a
    // set distance below where seat 0's head lands after one step.
    const double landed = 100 + 76.0 / 120;
    for (double gap : {18.99, 19.0, 19.01}) {
        SCOPED_TRACE(gap);
        Game game = playing(2);
        game.humans = 2;
        game.riders[0].pos = {100, 300};
        game.riders[0].angle = 0;
        game.riders[0].body = {{100, 300}};
        game.riders[1].pos = {300, 100};
        game.riders[1].body = {{landed, 300 + gap}};
        game.riders[1].angle = kPi / 2;
        game.step(kStep, kNoSticks);
        EXPECT_EQ(game.riders[0].alive, gap >= 19.0);
    }

    // A snake curling through its own trail lives on.
    Game game = playing(2);
    game.humans = 2;
    game.riders[0].pos = {100, 300};
    game.riders[0].angle = 0;
    game.riders[0].body.clear();
    for (int k = 0; k < 40; ++k) game.riders[0].body.push_back({100 + 3.0 * k, 300});
    game.riders[1].pos = {300, 50};
    game.riders[1].body = {{300, 50}};
    run_steps(game, 30);
    EXPECT_TRUE(game.riders[0].alive);
    EXPECT_FALSE(game.finished);
}

TEST(SnakesCollisions, ThreeSnakesRunOnAfterOneDeath) {
    Game game = playing(3);
    // Seat 2 heads up beside the top of seat 1's trail (which trails above its head, up to y 82).
    game.riders[2].pos = {88, 80};
    game.riders[2].angle = -kPi / 2;
    game.riders[2].body = {{88, 80}};
    game.step(kStep, kNoSticks);
    EXPECT_FALSE(game.riders[2].alive);
    EXPECT_TRUE(game.riders[0].alive);
    EXPECT_TRUE(game.riders[1].alive);
    EXPECT_FALSE(game.finished);
    EXPECT_EQ(game.scores, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));

    // A dead snake no longer blocks: its trail is harmless now.
    game.riders[0].pos = {100, 80};
    game.riders[0].angle = 0;
    game.riders[0].body = {{100, 80}};
    game.step(kStep, kNoSticks);
    EXPECT_TRUE(game.riders[0].alive);

    // The second death ends the round with the survivor's score.
    game.riders[1].body.push_back({200, 300});
    game.riders[0].pos = {200, 285};
    game.riders[0].angle = -kPi / 2;
    game.riders[0].body = {{200, 285}};
    game.step(kStep, kNoSticks);
    EXPECT_FALSE(game.riders[0].alive);
    EXPECT_TRUE(game.riders[1].alive);
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(game.scores, (std::array<std::uint32_t, 4>{0, 1, 0, 0}));
    const SeatList winners = game.leaders();
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0], 1u);
}

TEST(SnakesStep, FrameTimesAreSpentOnTheCountdownThenInCappedFixedSteps) {
    for (double dt : {kNaN, kInf, -kInf, 0.0, -0.5}) {
        Game game = Game::create(2);
        game.step(dt, kNoSticks);
        EXPECT_EQ(game, Game::create(2)) << dt;
    }
    Game finished = playing(2);
    finished.finished = true;
    Game before = finished;
    finished.step(0.05, kNoSticks);
    EXPECT_EQ(finished, before);

    Game stall = playing(2);
    stall.step(5, kNoSticks);
    EXPECT_EQ(stall.steps, 12u);
    EXPECT_LT(stall.accumulator, kStep);
    EXPECT_GE(stall.accumulator, 0);

    Game countdown = Game::create(2);
    countdown.countdown = 0.5;
    countdown.step(0.75, kNoSticks);
    EXPECT_EQ(countdown.countdown, 0);
    EXPECT_EQ(countdown.steps, 12u) << "0.25 s beyond the countdown, capped at 0.1";

    Game counting = Game::create(2);
    counting.step(1.2, kNoSticks);
    EXPECT_NEAR(counting.countdown, 1.8, 1e-12);
    EXPECT_EQ(counting.steps, 0u);
    EXPECT_EQ(counting.riders, Game::create(2).riders) << "nothing moves in the countdown";
}

TEST(SnakesStep, FrameRatesGiveTheSameSnakesAtEqualStepCounts) {
    Sticks sticks{};
    sticks[0] = Vec2{-1, 0.3};
    Game slow = Game::create(1);
    Game fast = Game::create(1);
    while (slow.steps < 600 && !slow.finished) slow.step(1.0 / 30, sticks);
    while (fast.steps < slow.steps && !fast.finished) fast.step(1.0 / 144, sticks);
    ASSERT_EQ(fast.steps, slow.steps);
    EXPECT_EQ(fast.riders, slow.riders);
    EXPECT_EQ(fast.growth, slow.growth);
    EXPECT_EQ(fast.elapsed, slow.elapsed);
}

TEST(SnakesComputer, TurnsAwayFromANearBorderAndOutlivesASnakeThatNeverSteers) {
    Game game = playing(1);
    // Heading straight at the right border 20 units away.
    game.riders[1].pos = {340, 280};
    game.riders[1].angle = 0;
    const Vec2 choice = computer_choice(game, 1);
    EXPECT_GT(std::fabs(std::atan2(choice.y, choice.x)), 1.0) << "a hard turn away from the border";

    // Seat 0 keeps heading up and never steers; the computer lives longer.
    Game round = Game::create(1);
    for (int frame = 0; frame < 120 * 120 && !round.finished; ++frame) round.step(kStep, kNoSticks);
    ASSERT_TRUE(round.finished);
    EXPECT_TRUE(round.riders[1].alive);
    EXPECT_FALSE(round.riders[0].alive);
    EXPECT_EQ(round.scores, (std::array<std::uint32_t, 4>{0, 1, 0, 0}));
}

TEST(SnakesResult, CountedOnceForASoleLeaderAndNeverBeyondTheMaximum) {
    Game game = playing(2);
    game.finished = true;
    game.scores = {1, 0, 0, 0};
    game.record_result();
    EXPECT_EQ(game.round_wins[0], 1u);
    EXPECT_TRUE(game.recorded);
    game.record_result();
    EXPECT_EQ(game.round_wins[0], 1u) << "a second call counts nothing";

    Game unfinished = playing(2);
    unfinished.scores = {1, 0, 0, 0};
    unfinished.record_result();
    EXPECT_FALSE(unfinished.recorded);

    Game saturated = playing(2);
    saturated.finished = true;
    saturated.scores = {0, 1, 0, 0};
    saturated.round_wins[1] = std::numeric_limits<std::uint32_t>::max();
    saturated.record_result();
    EXPECT_EQ(saturated.round_wins[1], std::numeric_limits<std::uint32_t>::max());
}

// Stepping a match that a restore admits never makes one that the next restore refuses: the
// corners of every admitted bound, stepped with sticks held and released at frame times up to a
// stall; and a round nobody ends keeps its clock within the hour a stored match may hold.
TEST(SnakesValidity, AnAdmittedMatchStepsOnlyIntoAdmittedMatches) {
    std::uint64_t x = 88172645463325252ULL;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    auto pick = [&](std::initializer_list<double> values) { return *(values.begin() + next() % values.size()); };
    int admitted = 0;
    for (int trial = 0; trial < 200; ++trial) {
        Game game = Game::create(1 + next() % 4);
        game.elapsed = pick({0, 29.99, 3599.99, 3600});
        game.countdown = pick({0, 0, 0.01, 3});
        game.accumulator = pick({0, 0.5, 1});
        game.growth = static_cast<std::uint64_t>(pick({0, 999, 1000}));
        game.next_growth = pick({-1e308, 0, 1e308, 3600});
        for (Rider& rider : game.riders) {
            rider.pos = {pick({-9999, 0, 180, 360, 9999}), pick({-9999, 0, 280, 560, 9999})};
            rider.angle = pick({-1e300, -7, 0, 1e300});
            if (next() % 3 == 0) rider.body.assign(4096, {pick({-9999, 9999, 5}), 3});
        }
        if (!game.is_valid()) continue;
        ++admitted;
        game.admit_stored();
        Sticks sticks;
        for (int frame = 0; frame < 20 && !game.finished; ++frame) {
            for (std::optional<Vec2>& stick : sticks) {
                stick = next() % 3 != 0 ? std::optional<Vec2>(Vec2{std::cos(frame * 0.1), std::sin(frame * 0.3)})
                                        : std::nullopt;
            }
            game.step(pick({1.0 / 60, 0.05, 1.0}), sticks);
            ASSERT_TRUE(game.is_valid()) << "trial " << trial << ", frame " << frame;
        }
    }
    EXPECT_GT(admitted, 50);

    // Two people who never steer: their snakes run side by side for ever.
    Game endless = playing(2);
    endless.elapsed = 3599.95;
    for (int frame = 0; frame < 120; ++frame) endless.step(1.0 / 60, kNoSticks);
    EXPECT_FALSE(endless.finished);
    EXPECT_EQ(endless.elapsed, kMaxElapsed);
    EXPECT_TRUE(endless.is_valid());
}

TEST(SnakesValidity, AStoredLeftoverIsAdmittedAsLessThanOneStep) {
    Game game = playing(2);
    game.accumulator = 1;
    ASSERT_TRUE(game.is_valid());
    game.admit_stored();
    EXPECT_LT(game.accumulator, kStep);
    // The first frame then runs the twelve steps of its own 0.1 s and at most one of the leftover,
    // not the hundred and twenty of a whole stored second.
    game.step(0.1, kNoSticks);
    EXPECT_LE(game.steps, 13U);
}

TEST(SnakesValidity, WhatARestoredMatchMayHold) {
    struct Case {
        const char* name;
        void (*change)(Game&);
        bool valid;
    };
    const std::vector<Case> cases = {
        {"a new match", [](Game&) {}, true},
        {"no humans", [](Game& g) { g.humans = 0; }, false},
        {"two humans, three snakes", [](Game& g) { g.humans = 2, g.count = 3; }, false},
        {"a score of 2",
         [](Game& g) {
             g.scores = {0, 2, 0, 0};
         },
         false},
        {"growth 1000", [](Game& g) { g.growth = 1000; }, true},
        {"growth 1001", [](Game& g) { g.growth = 1001; }, false},
        {"an hour of play", [](Game& g) { g.elapsed = 3600; }, true},
        {"beyond an hour", [](Game& g) { g.elapsed = 3600.5; }, false},
        {"countdown 3", [](Game& g) { g.countdown = 3.0; }, true},
        {"countdown 3.5", [](Game& g) { g.countdown = 3.5; }, false},
        {"accumulator 1.5", [](Game& g) { g.accumulator = 1.5; }, false},
        {"accumulator -0", [](Game& g) { g.accumulator = -0.0; }, true},
        {"next growth not a number", [](Game& g) { g.next_growth = kNaN; }, false},
        {"a body of 4096 points",
         [](Game& g) {
             g.riders[0].body.assign(4096, {1, 1});
         },
         true},
        {"a body of 4097 points",
         [](Game& g) {
             g.riders[0].body.assign(4097, {1, 1});
         },
         false},
        {"a point at x 10000",
         [](Game& g) {
             g.riders[1].body.push_back({10000, 5});
         },
         false},
        {"a heading not a number", [](Game& g) { g.riders[1].angle = kNaN; }, false},
        {"one rider missing", [](Game& g) { g.riders.pop_back(); }, false},
        {"a dead rider", [](Game& g) { g.riders[0].alive = false; }, true},
    };
    for (const Case& c : cases) {
        Game game = Game::create(2);
        c.change(game);
        EXPECT_EQ(game.is_valid(), c.valid) << c.name;
    }
}

}  // namespace
}  // namespace snakes
