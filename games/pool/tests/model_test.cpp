#include "pool/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "fixture.hpp"

namespace pool {
namespace {

using testing::Placed;
using testing::roll_out;
using testing::table_with;

std::optional<std::uint32_t> group_at(const Game& game, Vec2 spot) {
    for (std::uint32_t n = 0; n < game.balls.size(); ++n) {
        if (game.balls[n].pos == spot) return n;
    }
    return std::nullopt;
}

TEST(PoolRack, SeededRackHasTheBlackInTheMiddleAndOneOfEachGroupInTheBackCorners) {
    std::set<std::vector<std::pair<double, double>>> racks;
    for (std::uint64_t seed : {1ULL, 2ULL, 0x9e3779b97f4a7c15ULL, 123456789ULL, 987654321987ULL}) {
        const Game game = Game::create(1, seed);
        EXPECT_EQ(game, Game::create(1, seed));
        EXPECT_EQ(game.balls.size(), kBallCount);
        EXPECT_EQ(game.balls[kCueBall].pos, (Vec2{180, 410}));
        EXPECT_EQ(group_at(game, rack_spot(4)), kBlack);
        const std::optional<std::uint32_t> left = group_at(game, rack_spot(10));
        const std::optional<std::uint32_t> right = group_at(game, rack_spot(14));
        ASSERT_TRUE(left && right);
        EXPECT_TRUE(group_of(*left) && group_of(*right));
        EXPECT_NE(*group_of(*left), *group_of(*right)) << "seed " << seed;
        std::set<std::pair<double, double>> spots;
        for (const Ball& ball : game.balls) {
            spots.insert({ball.pos.x, ball.pos.y});
            EXPECT_FALSE(ball.pocketed);
            EXPECT_EQ(ball.orientation, kIdentity);
        }
        EXPECT_EQ(spots.size(), kBallCount);
        std::vector<std::pair<double, double>> rack;
        for (const Ball& ball : game.balls) rack.push_back({ball.pos.x, ball.pos.y});
        racks.insert(rack);
    }
    EXPECT_GT(racks.size(), 1U);
    EXPECT_EQ(rack_spot(0), (Vec2{180, 153}));
    EXPECT_NEAR(rack_spot(14).x, 240.04, 1e-9);
    EXPECT_NEAR(rack_spot(14).y, 49.00766951356462, 1e-9);
    EXPECT_EQ(Game::create(0, 1).humans, 1U);
    EXPECT_EQ(Game::create(4, 1).humans, 2U);
}

TEST(PoolShot, StrengthFollowsTheAimWithinItsLimits) {
    struct Case {
        const char* name;
        Vec2 aim;
        std::optional<double> speed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c :
         {Case{"shorter than 4", {0, -3.9}, std::nullopt}, Case{"exactly 4", {0, -4}, 70.0},
          Case{"length 10 at the floor", {6, -8}, 70.0}, Case{"length 20", {0, -20}, 90.0},
          Case{"length 100", {-100, 0}, 450.0}, Case{"length 200 at the ceiling", {0, 200}, 700.0},
          Case{"not a number", {nan, 10}, std::nullopt}, Case{"a component of 10000", {10000, 0}, std::nullopt}}) {
        Game game = Game::create(2, 3);
        const bool taken = game.shoot(c.aim);
        ASSERT_EQ(taken, c.speed.has_value()) << c.name;
        if (!taken) {
            EXPECT_EQ(game, Game::create(2, 3)) << c.name;
            continue;
        }
        const Vec2 v = game.balls[kCueBall].velocity;
        EXPECT_NEAR(std::hypot(v.x, v.y), *c.speed, 1e-9) << c.name;
        EXPECT_NEAR(game.cue_strike, *c.speed, 1e-9) << c.name;
        EXPECT_TRUE(game.moving);
        // Along the aim.
        EXPECT_NEAR(v.x * c.aim.y - v.y * c.aim.x, 0, 1e-6) << c.name;
    }
    for (auto block : {+[](Game& g) { g.moving = true; }, +[](Game& g) { g.finished = true; },
                       +[](Game& g) { g.countdown = 0.5; }}) {
        Game game = Game::create(2, 3);
        block(game);
        const Game before = game;
        EXPECT_FALSE(game.shoot({0, -100}));
        EXPECT_EQ(game, before);
    }
}

// The bookkeeping of what dropped in one shot, then its settlement.
TEST(PoolRules, SettlementDecidesTheShooterTheScratchAndTheWinner) {
    struct Case {
        const char* name;
        std::uint64_t turn;
        std::array<std::uint32_t, 2> down_before;
        std::vector<std::uint32_t> dropped;
        std::uint64_t next_turn;
        std::optional<std::uint64_t> winner;
    };
    const std::vector<Case> cases = {
        {"nothing drops", 0, {0, 0}, {}, 1, std::nullopt},
        {"an own ball shoots again", 0, {0, 0}, {3}, 0, std::nullopt},
        {"only the opponent's balls", 0, {2, 1}, {9, 12}, 1, std::nullopt},
        {"scratch with own balls", 0, {0, 0}, {2, 5, 0}, 1, std::nullopt},
        {"black after the seven", 1, {3, 7}, {8}, 0, 1},
        {"black on the break", 0, {0, 0}, {8}, 1, 1},
        {"cue ball and black with the seven down", 0, {7, 2}, {8, 0}, 1, 1},
        {"black and the seventh, solids (ball below 8 first)", 0, {6, 0}, {7, 8}, 0, 0},
        {"black and the seventh, stripes (black first)", 1, {0, 6}, {8, 15}, 1, 0},
    };
    for (const Case& c : cases) {
        Game game = Game::create(2, 11);
        game.turn = c.turn;
        game.scores[0] = c.down_before[0];
        game.scores[1] = c.down_before[1];
        ASSERT_TRUE(game.shoot({0, -100})) << c.name;
        for (std::uint32_t n : c.dropped) {
            game.balls[n].pocketed = true;
            game.pot(n);
        }
        game.moving = false;
        game.settle_shot();
        EXPECT_EQ(game.turn, c.next_turn) << c.name;
        EXPECT_EQ(game.winner, c.winner) << c.name;
        EXPECT_EQ(game.finished, c.winner.has_value()) << c.name;
        EXPECT_FALSE(game.balls[kCueBall].pocketed) << c.name;
        EXPECT_EQ(game.ai_wait, 0) << c.name;
    }
    // The scratch leaves the potted balls counted and the cue ball on the first free grid point.
    Game broke = Game::create(2, 11);
    ASSERT_TRUE(broke.shoot({0, -100}));
    for (std::uint32_t n : {2U, 5U, 0U}) {
        broke.balls[n].pocketed = true;
        broke.pot(n);
    }
    broke.settle_shot();
    EXPECT_EQ(broke.scores[0], 2U);
    EXPECT_TRUE(broke.balls[2].pocketed);
    EXPECT_EQ(broke.balls[kCueBall].pos, (Vec2{45, 509}));
}

TEST(PoolRules, BlackAndSeventhSolidInTheSameStepAreTakenInNumberOrder) {
    // Ball 7 and the black each one step from a pocket, both dropping in the same step.
    for (std::uint64_t turn : {0U, 1U}) {
        const std::uint32_t last = turn == 0 ? 7 : 15;
        Game game = table_with({{last, {45, 45}}, {kBlack, {315, 45}}});
        game.turn = turn;
        game.scores[turn] = 6;
        game.moving = true;
        game.balls[last].velocity = {-2400, -2400};
        game.balls[kBlack].velocity = {2400, -2400};
        game.substep();
        ASSERT_TRUE(game.balls[last].pocketed && game.balls[kBlack].pocketed);
        roll_out(game);
        EXPECT_TRUE(game.finished);
        // The solids shooter's seventh counts before the black; the stripes shooter's black is early.
        EXPECT_EQ(game.winner, std::optional<std::uint64_t>(0)) << "turn " << turn;
    }
}

TEST(PoolRespot, FirstFreeGridPointFromTheBottomLeft) {
    Game alone = table_with({});
    alone.respot_cue();
    EXPECT_EQ(alone.balls[kCueBall].pos, (Vec2{45, 509}));

    Game blocked = table_with({{3, {45, 509}}, {4, {90, 500}}});
    blocked.respot_cue();
    // 45 and 70 lie within 32 of ball 3, 95 and 120 of ball 4: 145 is the first clear column.
    EXPECT_EQ(blocked.balls[kCueBall].pos, (Vec2{145, 509}));

    // Balls over every grid point: the fallback spot, even where it overlaps one.
    Game full = table_with({});
    for (double y = 509; y >= 84; y -= 25) {
        for (double x = 45; x <= 295; x += 25) full.balls.push_back({{x, y}, {}, false, kIdentity});
    }
    full.respot_cue();
    EXPECT_EQ(full.balls[kCueBall].pos, (Vec2{180, 410}));
}

TEST(PoolAimGuide, StopsAtTheFirstBallOrAtACushionLine) {
    const Game game = table_with({{5, {180, 300}}, {6, {180, 200}}, {7, {100, 410}}});
    // Straight up: the cue ball's centre first comes within 30 of ball 5 at y 330.
    EXPECT_EQ(aim_point(game.balls, {0, -50}), (Vec2{180, 330}));
    // Right: nothing in the way, the cushion line x 334.
    const Vec2 right = aim_point(game.balls, {3, 0});
    EXPECT_NEAR(right.x, 334, 1e-9);
    EXPECT_EQ(right.y, 410);
    // Down: the line y 534, even though no pocket lies there.
    EXPECT_NEAR(aim_point(game.balls, {0, 0.5}).y, 534, 1e-9);
    // Pocketed balls are not in the way.
    Game potted = game;
    potted.balls[5].pocketed = true;
    EXPECT_EQ(aim_point(potted.balls, {0, -1}), (Vec2{180, 230}));
    // No length: the march never leaves the cue ball.
    EXPECT_EQ(aim_point(game.balls, {0, 0}), game.balls[kCueBall].pos);
}

TEST(PoolResult, WinnersAndTheSeriesCount) {
    Game game = Game::create(2, 5);
    EXPECT_EQ(game.winners(), (std::vector<std::size_t>{0, 1}));
    game.scores[1] = 3;
    EXPECT_EQ(game.winners(), (std::vector<std::size_t>{1}));
    game.record_result();
    EXPECT_EQ(game.round_wins, (std::array<std::uint32_t, 4>{}));
    game.finished = true;
    game.winner = 0;
    EXPECT_EQ(game.winners(), (std::vector<std::size_t>{0}));
    game.record_result();
    game.record_result();
    EXPECT_EQ(game.round_wins[0], 1U);
    EXPECT_TRUE(game.recorded);

    Game full = Game::create(2, 5);
    full.finished = true;
    full.winner = 1;
    full.round_wins[1] = std::numeric_limits<std::uint32_t>::max();
    full.record_result();
    EXPECT_EQ(full.round_wins[1], std::numeric_limits<std::uint32_t>::max());
}

TEST(PoolValidity, EveryBoundOfAStoredMatch) {
    struct Case {
        const char* name;
        void (*spoil)(Game&);
    };
    EXPECT_TRUE(Game::create(1, 9).is_valid());
    for (const Case& c : std::initializer_list<Case>{
             {"humans 0", [](Game& g) { g.humans = 0; }},
             {"humans 3", [](Game& g) { g.humans = 3; }},
             {"count 3", [](Game& g) { g.count = 3; }},
             {"turn 2", [](Game& g) { g.turn = 2; }},
             {"elapsed over an hour", [](Game& g) { g.elapsed = 3600.5; }},
             {"negative countdown", [](Game& g) { g.countdown = -0.1; }},
             {"countdown over 3", [](Game& g) { g.countdown = 3.1; }},
             {"accumulator over 1", [](Game& g) { g.accumulator = 1.01; }},
             {"ai_wait not a number", [](Game& g) { g.ai_wait = std::numeric_limits<double>::quiet_NaN(); }},
             {"15 balls", [](Game& g) { g.balls.pop_back(); }},
             {"a ball far away", [](Game& g) { g.balls[3].pos.x = 10000; }},
             {"an infinite speed", [](Game& g) { g.balls[3].velocity.y = std::numeric_limits<double>::infinity(); }},
             {"orientation not unit",
              [](Game& g) {
                  g.balls[9].orientation = {0, 0, 0, 1.01};
              }},
             {"winner 2", [](Game& g) { g.winner = 2; }},
             {"a score of 16", [](Game& g) { g.scores[2] = 16; }},
             {"shot_score 16", [](Game& g) { g.shot_score = 16; }},
         }) {
        Game game = Game::create(1, 9);
        c.spoil(game);
        EXPECT_FALSE(game.is_valid()) << c.name;
    }
    Game edge = Game::create(2, 9);
    EXPECT_TRUE(edge.is_valid());
    edge.elapsed = 3600;
    edge.countdown = 3;
    edge.accumulator = 1;
    edge.ai_wait = 1;
    edge.scores = {15, 15, 15, 15};
    edge.winner = 1;
    edge.balls[4].pocketed = true;
    EXPECT_TRUE(edge.is_valid());
}

// Tables no play leaves, beside the ones it does: balls on the lines, touching, pushed past a line
// in the middle of a shot, resting in a pocket's mouth, and the black down in the shot that drops it.
TEST(PoolValidity, TheTableAStoredMatchMayHold) {
    struct Case {
        const char* name;
        bool valid;
        void (*lay)(Game&);
    };
    for (const Case& c : std::initializer_list<Case>{
             {"every ball off the table", false,
              [](Game& g) {
                  for (Ball& ball : g.balls) ball.pos = {-1000, 5000};
              }},
             {"every ball on one point", false,
              [](Game& g) {
                  for (Ball& ball : g.balls) ball.pos = {180, 280};
              }},
             {"every object ball down, the match not over", false,
              [](Game& g) {
                  for (std::size_t n = 1; n < g.balls.size(); ++n) g.balls[n].pocketed = true;
              }},
             {"the black alone down, at rest", false, [](Game& g) { g.balls[kBlack].pocketed = true; }},
             {"one ball just beside the table", false,
              [](Game& g) {
                  g.balls[12].pos = {-0.5, 300};
              }},
             {"one ball just below the table", false,
              [](Game& g) {
                  g.balls[12].pos = {200, 560.5};
              }},
             {"the cue ball half inside a ball", false,
              [](Game& g) {
                  // Just under the apex of the rack.
                  g.balls[kCueBall].pos = {rack_spot(0).x, rack_spot(0).y + 14};
              }},
             {"a new rack", true, [](Game&) {}},
             {"balls on the four cushion lines", true,
              [](Game& g) {
                  g.balls[1].pos = {kCushionMin, 300};
                  g.balls[2].pos = {kCushionMaxX, 300};
                  g.balls[3].pos = {180, kCushionMin};
                  g.balls[4].pos = {180, kCushionMaxY};
              }},
             {"two balls touching", true,
              [](Game& g) {
                  g.balls[kCueBall].pos = {rack_spot(0).x, rack_spot(0).y + kContactDistance};
              }},
             {"a rolling ball pushed past a line", true,
              [](Game& g) {
                  g.moving = true;
                  g.balls[kCueBall].pos = {20, 540};
                  g.balls[kCueBall].velocity = {-40, 30};
              }},
             {"a ball at rest in a pocket's mouth", true,
              [](Game& g) {
                  g.balls[6].pos = {30, 30};
              }},
             {"pocketed balls where they were captured", true,
              [](Game& g) {
                  g.balls[6].pocketed = true;
                  g.balls[6].pos = {-4, 10};
                  g.balls[7].pocketed = true;
                  g.balls[7].pos = g.balls[6].pos;
              }},
             {"every object ball down in a shot still rolling", true,
              [](Game& g) {
                  for (std::size_t n = 1; n < g.balls.size(); ++n) g.balls[n].pocketed = true;
                  g.moving = true;
              }},
             {"the black down in a finished match", true,
              [](Game& g) {
                  g.balls[kBlack].pocketed = true;
                  g.finished = true;
                  g.winner = 0;
              }},
         }) {
        Game game = Game::create(1, 9);
        c.lay(game);
        EXPECT_EQ(game.is_valid(), c.valid) << c.name;
    }
}

TEST(PoolValidity, AdmittingAStoredMatchPutsACueBallLeftInAPocketBackOnTheTable) {
    Game game = Game::create(1, 9);
    game.balls[kCueBall].pocketed = true;
    game.turn = 1;
    game.admit();
    EXPECT_FALSE(game.balls[kCueBall].pocketed);
    EXPECT_EQ(game.balls[kCueBall].pos, (Vec2{45, 509}));
    // The computer can shoot from there.
    for (int frame = 0; frame < 60 && !game.moving; ++frame) game.step(1.0 / 60);
    EXPECT_TRUE(game.moving);
    // In the middle of a shot the cue ball stays where the shot left it.
    Game rolling = Game::create(1, 9);
    rolling.moving = true;
    rolling.balls[kCueBall].pocketed = true;
    rolling.admit();
    EXPECT_TRUE(rolling.balls[kCueBall].pocketed);
}

TEST(PoolComputer, AimsAtTheCheapestStripeThenTheBlack) {
    // One stripe straight above the cue ball, in line with the top-left pocket's column.
    Game game = table_with({{11, {18, 200}}}, 1);
    game.balls[kCueBall].pos = {18 + 60, 300};
    const Vec2 aim = computer_aim(game);
    // The contact point 30 below the stripe on the line to pocket 0 (18, 18).
    EXPECT_NEAR(game.balls[kCueBall].pos.x + aim.x, 18, 1e-9);
    EXPECT_NEAR(game.balls[kCueBall].pos.y + aim.y, 230, 1e-9);

    Game black = table_with({{kBlack, {300, 100}}, {3, {100, 100}}}, 1);
    black.scores[1] = 7;
    const Vec2 at_black = computer_aim(black);
    EXPECT_LT(
        std::hypot(black.balls[kCueBall].pos.x + at_black.x - 300, black.balls[kCueBall].pos.y + at_black.y - 100), 31);
    // Nothing to aim at: straight up the table.
    EXPECT_EQ(computer_aim(table_with({{3, {100, 100}}}, 1)), (Vec2{0, -100}));
}

TEST(PoolComputer, AnAimTooShortKeepsItsDirectionAndShoots) {
    // The cue ball rests on the contact point of stripe 9 with the bottom-left pocket, 2 units off.
    Game game = table_with({{9, {100, 460}}}, 1);
    const Vec2 pocket = kPockets[4];
    const double d = Vec2::distance(game.balls[9].pos, pocket);
    const Vec2 contact{100 - (pocket.x - 100) / d * 30, 460 - (pocket.y - 460) / d * 30};
    game.balls[kCueBall].pos = {contact.x + 1.2, contact.y - 1.6};
    game.turn = 1;
    const Vec2 aim = computer_aim(game);
    EXPECT_NEAR(std::hypot(aim.x, aim.y), 4, 1e-6);
    EXPECT_NEAR(aim.x * 1.6 + aim.y * 1.2, 0, 1e-6);
    for (int frame = 0; frame < 60 && !game.moving; ++frame) game.step(1.0 / 60);
    EXPECT_TRUE(game.moving);
    EXPECT_NEAR(game.balls[kCueBall].velocity.x * game.balls[kCueBall].velocity.x +
                    game.balls[kCueBall].velocity.y * game.balls[kCueBall].velocity.y,
                70 * 70, 1e-6);
}

TEST(PoolComputer, WaitsThenShootsOnlyOnItsTurn) {
    Game game = Game::create(1, 21);
    game.turn = 1;
    game.step(0.5);
    EXPECT_FALSE(game.moving);
    EXPECT_NEAR(game.ai_wait, 0.5, 1e-12);
    game.step(0.25);
    EXPECT_FALSE(game.moving);
    game.step(0.1);
    EXPECT_TRUE(game.moving);
    EXPECT_GT(game.cue_strike, 0);
    // Two humans: nobody shoots for player 1.
    Game pair = Game::create(2, 21);
    pair.turn = 1;
    for (int i = 0; i < 30; ++i) pair.step(0.1);
    EXPECT_FALSE(pair.moving);
}

// The computer's rule playing both seats: every seeded match ends with a decided winner, and the
// second seat wins some.
TEST(PoolComputer, SeededMatchesEndAndTheSecondSeatWinsSome) {
    int second_seat = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        Game game = Game::create(2, seed * 7919);
        int shots = 0;
        while (!game.finished && shots < 250) {
            ASSERT_TRUE(game.shoot(aim_for(game, game.turn))) << "seed " << seed << " shot " << shots;
            ++shots;
            ASSERT_LT(roll_out(game), 20000U);
        }
        ASSERT_TRUE(game.finished) << "seed " << seed;
        ASSERT_TRUE(game.winner.has_value());
        if (*game.winner == 1) ++second_seat;
    }
    EXPECT_GT(second_seat, 0);
}

}  // namespace
}  // namespace pool
