#include "paintfight/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace paintfight {
namespace {

constexpr double kPi = std::numbers::pi;

// A match already in play: the countdown over, nothing painted, riders where a test puts them.
Game playing(std::uint64_t players) {
    Game game = Game::create(players);
    game.countdown = 0;
    return game;
}

std::size_t painted_by(const Game& game, std::size_t seat) {
    std::size_t cells = 0;
    for (std::uint8_t cell : game.paint) cells += cell == seat + 1 ? 1 : 0;
    return cells;
}

TEST(NewMatch, SeatsForEveryPlayerCount) {
    struct Case {
        std::uint64_t players;
        std::uint64_t humans;
        std::uint64_t count;
    };
    for (const Case& c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{7, 4, 4}}) {
        const Game game = Game::create(c.players);
        EXPECT_EQ(game.humans, c.humans) << c.players;
        EXPECT_EQ(game.count, c.count) << c.players;
        ASSERT_EQ(game.riders.size(), c.count);
        EXPECT_EQ(game.paint.size(), CELL_COUNT);
        EXPECT_EQ(game.countdown, 3.0);
        EXPECT_EQ(game.next_pickup, 5.0);
        EXPECT_TRUE(game.is_valid());
    }
    EXPECT_EQ(Game::create(4).riders[3], (Rider{{70, 415}, -kPi / 4}));
}

TEST(Leaders, BestScoreAmongTheSeatsInPlayAndOneWinPerRound) {
    struct Case {
        std::uint64_t players;
        std::array<std::uint32_t, 4> scores;
        std::vector<std::size_t> leaders;
        std::array<std::uint32_t, 4> wins_after;
    };
    const std::vector<Case> cases = {
        {2, {900, 900, 0, 0}, {0, 1}, {0, 0, 0, 0}},
        {3, {100, 400, 400, 0}, {1, 2}, {0, 0, 0, 0}},
        // Seats out of play are never looked at.
        {2, {1, 2, 999, 999}, {1}, {0, 1, 0, 0}},
        {4, {0, 0, 0, 7}, {3}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Game game = Game::create(c.players);
        game.scores = c.scores;
        EXPECT_EQ(game.leaders(), c.leaders);
        game.record_result();
        EXPECT_FALSE(game.recorded) << "an unfinished round counts nothing";
        game.finished = true;
        game.record_result();
        game.record_result();
        EXPECT_TRUE(game.recorded);
        EXPECT_EQ(game.round_wins, c.wins_after);
    }
    Game saturated = Game::create(2);
    saturated.scores = {5, 1, 0, 0};
    saturated.round_wins[0] = std::numeric_limits<std::uint32_t>::max();
    saturated.finished = true;
    saturated.record_result();
    EXPECT_EQ(saturated.round_wins[0], std::numeric_limits<std::uint32_t>::max());
}

TEST(Validity, BoundsOfALoadedMatch) {
    struct Case {
        const char* what;
        void (*change)(Game&);
        bool valid;
    };
    const Case cases[] = {
        {"new", [](Game&) {}, true},
        {"count not max(humans, 2)", [](Game& g) { g.count = 3; }, false},
        {"elapsed 45, the round's end", [](Game& g) { g.elapsed = 45; }, true},
        {"elapsed 45.5, past it", [](Game& g) { g.elapsed = 45.5; }, false},
        {"elapsed NaN", [](Game& g) { g.elapsed = std::nan(""); }, false},
        {"countdown above 3", [](Game& g) { g.countdown = 3.01; }, false},
        {"accumulator 1", [](Game& g) { g.accumulator = 1; }, true},
        {"accumulator negative", [](Game& g) { g.accumulator = -0.001; }, false},
        {"one rider too few", [](Game& g) { g.riders.pop_back(); }, false},
        {"rider far away", [](Game& g) { g.riders[0].pos.x = 10000; }, false},
        {"rider heading NaN", [](Game& g) { g.riders[1].angle = std::nan(""); }, false},
        {"grid one cell short", [](Game& g) { g.paint.pop_back(); }, false},
        {"cell of seat 2 in a two-seat match", [](Game& g) { g.paint[77] = 3; }, false},
        {"cell of seat 1", [](Game& g) { g.paint[77] = 2; }, true},
        {"score above the grid", [](Game& g) { g.scores[3] = CELL_COUNT + 1; }, false},
        {"pickup on the edge",
         [](Game& g) {
             g.pickup = Vec2{360, 560};
         },
         true},
        {"pickup beyond the edge",
         [](Game& g) {
             g.pickup = Vec2{360.5, 10};
         },
         false},
        {"splash at 45 s",
         [](Game& g) {
             g.burst = Burst{{10, 10}, 45, 1};
         },
         true},
        {"splash at 45.5 s",
         [](Game& g) {
             g.burst = Burst{{10, 10}, 45.5, 1};
         },
         false},
        {"splash of a seat out of play",
         [](Game& g) {
             g.burst = Burst{{10, 10}, 5, 2};
         },
         false},
        {"next pickup negative", [](Game& g) { g.next_pickup = -1; }, false},
        {"boost beyond an hour", [](Game& g) { g.boosted_until[2] = 3601; }, false},
    };
    for (const Case& c : cases) {
        Game game = Game::create(2);
        c.change(game);
        EXPECT_EQ(game.is_valid(), c.valid) << c.what;
    }
    Game lone = Game::create(1);
    lone.humans = 0;
    EXPECT_FALSE(lone.is_valid());
}

// A stored match is admitted only as play could have left it, and stepping a match that is admitted
// never makes one that the next opening refuses: the corners of every admitted bound, stepped with
// sticks held and released at frame times up to a stall.
TEST(Validity, AnAdmittedMatchStepsOnlyIntoAdmittedMatches) {
    std::uint64_t x = 88172645463325252ULL;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    auto pick = [&](std::initializer_list<double> values) { return *(values.begin() + next() % values.size()); };
    int admitted = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Game game = Game::create(1 + next() % 4);
        game.elapsed = pick({0, 4.99, 39.99, 44.99, 45});
        game.countdown = pick({0, 0, 0.01, 3});
        game.accumulator = pick({0, 0.5, 1});
        for (Rider& rider : game.riders) {
            rider.pos = {pick({-9999, 0, 180, 360, 9999}), pick({-9999, 0, 280, 560, 9999})};
            rider.angle = pick({-1e300, -7, 0, 1e300});
        }
        // A pickup under a rider's wheels now and then, so the last frame may collect it.
        if (next() % 2) game.pickup = game.riders[next() % game.count].pos;
        if (game.pickup && !game.is_valid()) game.pickup = Vec2{pick({0, 180, 360}), pick({0, 280, 560})};
        game.pickup_burst = next() % 2 != 0;
        if (next() % 2) game.burst = Burst{{pick({-9999, 9999, 100}), 5}, pick({0, 45}), next() % game.count};
        game.next_pickup = pick({0, 5, 3600});
        for (double& until : game.boosted_until) until = pick({0, 44, 3600});
        if (!game.is_valid()) continue;
        ++admitted;
        game.admit_stored();
        Sticks sticks;
        for (int frame = 0; frame < 30 && !game.finished; ++frame) {
            for (std::optional<Vec2>& stick : sticks) {
                stick = next() % 3 != 0 ? std::optional<Vec2>(Vec2{std::cos(frame * 0.1), std::sin(frame * 0.3)})
                                        : std::nullopt;
            }
            game.step(sticks, pick({1.0 / 60, 0.05, 1.0}));
            ASSERT_TRUE(game.is_valid()) << "trial " << trial << ", frame " << frame;
        }
    }
    EXPECT_GT(admitted, 100);
}

TEST(Validity, AStoredLeftoverIsAdmittedAsLessThanOneStep) {
    Game game = playing(2);
    game.accumulator = 1;
    ASSERT_TRUE(game.is_valid());
    game.admit_stored();
    EXPECT_LT(game.accumulator, STEP_SECONDS);
    // The first frame then runs the twelve steps of its own 0.1 s and at most one of the leftover,
    // not the hundred and twenty of a whole stored second.
    game.step({}, 0.1);
    EXPECT_LE(game.steps, 13U);
}

TEST(Step, CountdownClockAndFixedSteps) {
    // The countdown's remainder goes to play.
    Game game = Game::create(1);
    game.countdown = 0.01;
    game.step({}, 0.05);
    EXPECT_EQ(game.countdown, 0);
    EXPECT_NEAR(game.elapsed, 0.04, 1e-12);
    EXPECT_EQ(game.steps, 4u);
    EXPECT_NEAR(game.accumulator, 0.04 - 4 * STEP_SECONDS, 1e-12);

    // A frame inside the countdown changes only the countdown.
    Game counting = Game::create(2);
    const Game before = counting;
    counting.step({Vec2{1, 0}, Vec2{1, 0}}, 1.0 / 60);
    EXPECT_NEAR(counting.countdown, 3.0 - 1.0 / 60, 1e-12);
    counting.countdown = before.countdown;
    EXPECT_EQ(counting, before);

    // A stalled frame: the clock takes all of it, the simulation 0.1 s.
    Game stalled = playing(2);
    stalled.riders[0] = {{100, 300}, 0};
    stalled.step({Vec2{1, 0}, std::nullopt}, 2.0);
    EXPECT_EQ(stalled.elapsed, 2.0);
    EXPECT_EQ(stalled.steps, 12u);
    EXPECT_NEAR(stalled.riders[0].pos.x, 110, 1e-9);
}

TEST(Step, FramesThatChangeNothing) {
    for (double dt : {0.0, -0.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
        Game game = playing(2);
        game.picked_up = true;
        const Game before = game;
        game.step({Vec2{1, 0}, Vec2{1, 0}}, dt);
        EXPECT_EQ(game, before) << dt;
    }
    Game finished = playing(2);
    finished.elapsed = 44.99;
    finished.step({}, 0.05);
    EXPECT_TRUE(finished.finished);
    EXPECT_EQ(finished.elapsed, 45);
    const Game over = finished;
    finished.step({Vec2{1, 0}}, 0.05);
    EXPECT_EQ(finished, over);
}

TEST(Step, SticksSteerHumanRiders) {
    struct Case {
        const char* what;
        std::optional<Vec2> stick;
        Vec2 start;
        double angle;
        Vec2 after;
        double heading;
    };
    const double step = 100.0 / 120.0;
    const Case cases[] = {
        {"released", std::nullopt, {100, 300}, 1.0, {100, 300}, 1.0},
        {"inside the dead zone", Vec2{0.05, 0}, {100, 300}, 1.0, {100, 300}, 1.0},
        {"just past it: full speed", Vec2{0.2, 0}, {100, 300}, 1.0, {100 + step, 300}, 0},
        {"straight down", Vec2{0, 30}, {100, 300}, 0, {100, 300 + step}, kPi / 2},
        {"up and left, heading kept in [0, 2π)",
         Vec2{-1, -1},
         {100, 300},
         0,
         {100 - step / std::sqrt(2.0), 300 - step / std::sqrt(2.0)},
         1.25 * kPi},
        {"into the right wall", Vec2{1, 0}, {359.5, 300}, 0, {360, 300}, 0},
    };
    for (const Case& c : cases) {
        Game game = playing(2);
        game.riders[0] = {c.start, c.angle};
        game.accumulator = STEP_SECONDS * 0.5;
        game.step({c.stick, std::nullopt}, STEP_SECONDS * 0.6);
        ASSERT_EQ(game.steps, 1u) << c.what;
        EXPECT_NEAR(game.riders[0].pos.x, c.after.x, 1e-9) << c.what;
        EXPECT_NEAR(game.riders[0].pos.y, c.after.y, 1e-9) << c.what;
        EXPECT_NEAR(game.riders[0].angle, c.heading, 1e-12) << c.what;
        const bool moving = c.stick && c.stick->length() > 0.1;
        EXPECT_EQ(painted_by(game, 0) > 0, moving) << c.what;
    }
}

TEST(Step, PickupsAreReachedBoostAndWait) {
    struct Case {
        double distance;
        bool collected;
    };
    for (const Case& c : {Case{33, false}, Case{32.9, true}}) {
        Game game = playing(2);
        game.elapsed = 12.3 - STEP_SECONDS;
        game.next_pickup = 100;
        game.pickup = Vec2{200, 300};
        game.pickup_burst = false;
        // The rider moves 100/120 down, ending `distance` beside the pickup.
        game.riders[0] = {{200 - c.distance, 300 - 100.0 / 120.0}, 0};
        game.step({Vec2{0, 1}, std::nullopt}, STEP_SECONDS);
        EXPECT_EQ(game.picked_up, c.collected) << c.distance;
        EXPECT_EQ(game.pickup.has_value(), !c.collected) << c.distance;
        if (!c.collected) continue;
        EXPECT_NEAR(game.boosted_until[0], 17.3, 1e-9);
        EXPECT_NEAR(game.next_pickup, 17.3, 1e-9);
        // Boosted: 180 units a second until 17.3 s of play.
        const double x = game.riders[0].pos.x;
        game.step({Vec2{1, 0}, std::nullopt}, STEP_SECONDS);
        EXPECT_NEAR(game.riders[0].pos.x - x, 180.0 / 120.0, 1e-9);
        EXPECT_FALSE(game.picked_up);
        game.elapsed = 17.3 - STEP_SECONDS / 2;
        game.step({Vec2{1, 0}, std::nullopt}, STEP_SECONDS);
        EXPECT_NEAR(game.riders[0].pos.x - x - 180.0 / 120.0, 100.0 / 120.0, 1e-9);
    }
}

TEST(Step, PickupKindAndPlaceFollowTheClock) {
    struct Case {
        double now;
        bool star;
        Vec2 at;
    };
    const Case cases[] = {{2, true, {90, 175}},   {6, false, {180, 385}},   {12, true, {270, 175}},
                          {17, false, {90, 385}}, {21, true, {180, 175}},   {26, false, {270, 385}},
                          {33, true, {90, 175}},  {39.9, false, {180, 385}}};
    for (const Case& c : cases) {
        Game game = playing(2);
        // Riders parked far from every pickup place.
        game.riders[0].pos = {0, 0};
        game.riders[1].pos = {360, 0};
        game.elapsed = c.now - 0.01;
        game.next_pickup = 0;
        game.step({}, 0.01);
        ASSERT_TRUE(game.pickup) << c.now;
        EXPECT_EQ(game.pickup_burst, c.star) << c.now;
        EXPECT_EQ(*game.pickup, c.at) << c.now;
    }
    Game late = playing(2);
    late.riders[0].pos = {0, 0};
    late.riders[1].pos = {360, 0};
    late.elapsed = 40;
    late.next_pickup = 0;
    late.step({}, 0.01);
    EXPECT_FALSE(late.pickup);
    // With the first pickup due at 5 s, a round ticked at 1/60 s first gets a bolt at (180, 385).
    Game fresh = playing(2);
    while (!fresh.pickup && fresh.elapsed < 10) fresh.step({}, 1.0 / 60);
    ASSERT_TRUE(fresh.pickup);
    EXPECT_FALSE(fresh.pickup_burst);
    EXPECT_EQ(*fresh.pickup, (Vec2{180, 385}));
    EXPECT_GE(fresh.elapsed, 5.0);
}

TEST(Step, TheLastPainterOfAStepTurnsWithTheStepCount) {
    for (std::uint64_t steps_before : {0u, 1u, 2u, 3u}) {
        Game game = playing(2);
        game.riders[0] = {{180, 280}, 0};
        game.riders[1] = {{180, 280}, 0};
        game.steps = steps_before;
        game.accumulator = STEP_SECONDS * 0.5;
        game.step({Vec2{1, 0}, Vec2{1, 0}}, STEP_SECONDS * 0.6);
        // Odd step counts end with seat 0, even ones with seat 1.
        const std::size_t last = game.steps % 2 == 1 ? 0 : 1;
        EXPECT_GT(painted_by(game, last), 0u);
        EXPECT_EQ(painted_by(game, 1 - last), 0u) << game.steps;
    }
}

TEST(Computer, ProbesScoreClearanceFloorAndTurning) {
    Game game = playing(1);
    game.riders[1] = {{340, 280}, 0};
    EXPECT_NEAR(probe_score(game, 1, -1.1), 18.952, 5e-4);
    EXPECT_NEAR(probe_score(game, 1, 1.1), 18.952, 5e-4);
    EXPECT_NEAR(probe_score(game, 1, -0.55), -2.439, 5e-4);
    EXPECT_NEAR(probe_score(game, 1, 0.55), -2.439, 5e-4);
    EXPECT_NEAR(probe_score(game, 1, 0), -10, 1e-9);
    // The tie goes to the earlier probe: up and to the right.
    EXPECT_DOUBLE_EQ(computer_heading(game, 1), -1.1);
    // In the open it goes straight on, and avoids its own floor.
    game.riders[1] = {{180, 280}, 0};
    EXPECT_DOUBLE_EQ(computer_heading(game, 1), 0);
    game.paint[140 * GRID_COLUMNS + 117] = 2;
    EXPECT_DOUBLE_EQ(computer_heading(game, 1), -0.55);
}

TEST(Splash, CoversTheStarOfItsOwner) {
    const Vec2 centre{150, 330};
    for (std::size_t owner = 0; owner < 4; ++owner) {
        Game game = Game::create(4);
        splash(game, centre, owner);
        std::size_t covered = 0;
        for (std::size_t r = 0; r < GRID_ROWS; ++r) {
            for (std::size_t c = 0; c < GRID_COLUMNS; ++c) {
                const double dx = (static_cast<double>(c) + 0.5) * 2 - centre.x;
                const double dy = (static_cast<double>(r) + 0.5) * 2 - centre.y;
                const double w =
                    std::pow(0.5 * std::cos(11 * std::atan2(dy, dx) + static_cast<double>(owner)) + 0.5, 5);
                const double margin = std::hypot(dx, dy) - (70 + 250 * w);
                const bool painted = game.paint[r * GRID_COLUMNS + c] == owner + 1;
                covered += painted ? 1 : 0;
                // Cells a rounding away from the edge may go either way.
                if (std::abs(margin) > 1e-9) {
                    EXPECT_EQ(painted, margin < 0) << owner << " " << c << "," << r;
                }
            }
        }
        EXPECT_GT(covered, 3000u) << owner;
    }
}

TEST(Round, AreaCountFollowsTheGridAndFrameRatesAgree) {
    auto play = [](double frame, std::uint64_t until_steps) {
        Game game = Game::create(1);
        // The person holds one heading; the computer steers by what is painted.
        while (game.steps < until_steps) game.step({Vec2{-1, -0.3}}, frame);
        return game;
    };
    const Game slow = play(1.0 / 30, 480);
    const Game fast = play(1.0 / 144, slow.steps);
    ASSERT_EQ(slow.steps, fast.steps);
    EXPECT_EQ(slow.paint, fast.paint);
    EXPECT_EQ(slow.scores, fast.scores);
    for (std::size_t seat = 0; seat < 2; ++seat) EXPECT_EQ(slow.scores[seat], painted_by(slow, seat));
}

TEST(Round, TheComputerBeatsARiderWhoNeverMoves) {
    Game game = Game::create(1);
    while (!game.finished) game.step({}, 1.0 / 60);
    EXPECT_EQ(game.elapsed, 45);
    EXPECT_EQ(game.scores[0], 0u);
    EXPECT_GT(game.scores[1], CELL_COUNT / 5);
    EXPECT_EQ(game.leaders(), std::vector<std::size_t>{1});
    game.record_result();
    EXPECT_EQ(game.round_wins[1], 1u);
    EXPECT_TRUE(game.is_valid());
}

}  // namespace
}  // namespace paintfight
