#include "fruitmerge/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gamekit/random.hpp"

namespace fruitmerge {
namespace {

// A canvas of 800 by 1000: scale min(0.909 × 800 / 731, 0.555 × 1000 / 903), the dotted line at 305.
constexpr double kW = 800, kH = 1000;

// The canvas point of board point (x, y), as fractions of the canvas.
std::pair<double, double> at(double x, double y) {
    Mapping map = mapping_of(kW, kH);
    return {(map.left + x * map.scale) / kW, (map.top + y * map.scale) / kH};
}

std::vector<Cue> press_drag_release(Game& game, double x0, double x1, double y = 100) {
    auto [fx0, fy] = at(x0, y);
    auto [fx1, fy1] = at(x1, y);
    game.pointer(0, fx0, fy, kW, kH);
    game.pointer(1, fx1, fy1, kW, kH);
    return game.pointer(3, fx1, fy1, kW, kH);
}

Fruit fruit_of(std::uint64_t kind, double x, double y) {
    Fruit fruit;
    fruit.kind = kind;
    fruit.p = {x, y};
    return fruit;
}

TEST(FruitGame, ANewGameDrawsItsQueueFromTheSeed) {
    std::uint64_t x = 12345;
    Game game = Game::create(12345);
    for (std::size_t i = 0; i < 4; ++i) {
        x = gamekit::random::xorshift64(x);
        EXPECT_EQ(game.next[i], x % 5);
    }
    EXPECT_EQ(game.seed, x);
    EXPECT_EQ(Game::create(0), Game::create(1));
    EXPECT_EQ(game.difficulty, 1u);
    EXPECT_EQ(game.aim, 365.5);
    EXPECT_EQ(game.delay, 0.4);
    EXPECT_TRUE(game.is_valid());
}

TEST(FruitGame, DroppingFollowsTheAimAndClampsToTheWalls) {
    Game game = Game::create(99);
    game.delay = 0;
    const std::uint64_t kind = game.next[0];
    const Queue before = game.next;
    // Dragged past the right wall: the aim follows to 731, the drop clamps it to touch the wall.
    std::vector<Cue> cues = press_drag_release(game, 300, 900);
    ASSERT_EQ(cues, (std::vector<Cue>{{kDropCue, 0}}));
    ASSERT_EQ(game.fruits.size(), 1u);
    EXPECT_EQ(game.fruits[0].kind, kind);
    EXPECT_DOUBLE_EQ(game.fruits[0].p.x, 731 - radius_of(kind));
    EXPECT_EQ(game.fruits[0].p.y, -46);
    EXPECT_EQ(game.fruits[0].v, (Vec2{0, 274}));
    EXPECT_EQ(game.fruits[0].merge_age, 1.0);
    EXPECT_EQ(game.next[0], before[1]);
    EXPECT_EQ(game.next[2], before[3]);
    EXPECT_EQ(game.history.size(), 1u);
    EXPECT_EQ(game.aim, 365.5);
    EXPECT_FALSE(game.held);

    struct Case {
        std::string name;
        double delay;
        double release_y;
        bool finished;
        std::size_t fruits;
    };
    // Releases that clear the hold without dropping.
    std::vector<Case> refused = {{"within the drop lock", 0.2, 100, false, 0},
                                 {"more than 90 units above the line", 0, -95, false, 0},
                                 {"after the game ended", 0, 100, true, 0},
                                 {"with 160 fruits in the jar", 0, 100, false, 160}};
    for (const Case& c : refused) {
        Game g = Game::create(5);
        g.delay = c.delay;
        g.finished = c.finished;
        g.fruits.assign(c.fruits, fruit_of(0, 100, 800));
        auto [fx, fy] = at(200, 100);
        g.pointer(0, fx, fy, kW, kH);
        EXPECT_TRUE(g.held) << c.name;
        auto [rx, ry] = at(200, c.release_y);
        EXPECT_TRUE(g.pointer(3, rx, ry, kW, kH).empty()) << c.name;
        EXPECT_FALSE(g.held) << c.name;
        EXPECT_EQ(g.fruits.size(), c.fruits) << c.name;
    }
    // A press outside the band starts nothing; a release without a hold drops nothing.
    Game idle = Game::create(5);
    idle.delay = 0;
    auto [ox, oy] = at(200, -120);
    idle.pointer(0, ox, oy, kW, kH);
    EXPECT_FALSE(idle.held);
    auto [bx, by] = at(200, 100);
    EXPECT_TRUE(idle.pointer(3, bx, by, kW, kH).empty());
}

TEST(FruitGame, TheCanvasButtonsAnswerAReleaseOverThem) {
    Game game = Game::create(3);
    game.delay = 0;
    press_drag_release(game, 200, 200);
    Mapping map = mapping_of(kW, kH);
    // Undo's button at (0.34 w, 0.62 T).
    std::vector<Cue> cues = game.pointer(3, 0.34, 0.62 * map.top / kH, kW, kH);
    EXPECT_EQ(cues, (std::vector<Cue>{{kUndoCue, 0}}));
    EXPECT_TRUE(game.fruits.empty());
    // Sweep's at 0.11 w, once.
    EXPECT_EQ(game.pointer(3, 0.11, 0.62 * map.top / kH, kW, kH), (std::vector<Cue>{{kSweepCue, 0}}));
    EXPECT_TRUE(game.pointer(3, 0.11, 0.62 * map.top / kH, kW, kH).empty());
}

TEST(FruitGame, UndoRestoresTheMomentBeforeTheDropExactly) {
    Game game = Game::create(77);
    game.delay = 0;
    game.fruits = {fruit_of(3, 200, 800)};
    game.score = 41;
    const Game before = game;
    press_drag_release(game, 500, 500);
    for (int i = 0; i < 30; ++i) game.update(1.0 / 60);
    game.finished = true;
    game.bursts.push_back({{1, 1}, 2, 0});
    EXPECT_EQ(game.undo(), (std::vector<Cue>{{kUndoCue, 0}}));
    EXPECT_EQ(game.fruits, before.fruits);
    EXPECT_EQ(game.score, 41u);
    EXPECT_EQ(game.next, before.next);
    EXPECT_EQ(game.seed, before.seed);
    EXPECT_FALSE(game.finished);
    EXPECT_EQ(game.delay, 0.15);
    EXPECT_TRUE(game.bursts.empty());
    EXPECT_TRUE(game.undo().empty());
    // The same fruit comes again.
    game.delay = 0;
    press_drag_release(game, 500, 500);
    Game again = before;
    press_drag_release(again, 500, 500);
    EXPECT_EQ(game.fruits.back().kind, again.fruits.back().kind);
    EXPECT_EQ(game.next, again.next);
}

TEST(FruitGame, HistoryKeepsTheLast32Drops) {
    Game game = Game::create(8);
    for (int i = 0; i < 40; ++i) {
        game.delay = 0;
        press_drag_release(game, 100 + 10.0 * i, 100 + 10.0 * i);
    }
    EXPECT_EQ(game.history.size(), 32u);
    EXPECT_EQ(game.history.front().fruits.size(), 8u);
}

TEST(FruitGame, TheSweepRemovesTheSmallKindsOnceAndRevivesAFinishedGame) {
    Game game = Game::create(8);
    game.fruits = {fruit_of(0, 100, 800), fruit_of(5, 300, 700), fruit_of(2, 500, 800), fruit_of(3, 600, 800)};
    game.fruits[1].overflow = 1.5;
    game.finished = true;
    game.history.push_back({});
    EXPECT_EQ(game.command(1), (std::vector<Cue>{{kSweepCue, 0}}));
    ASSERT_EQ(game.fruits.size(), 2u);
    EXPECT_EQ(game.fruits[0].kind, 5u);
    EXPECT_EQ(game.fruits[1].kind, 3u);
    EXPECT_EQ(game.fruits[0].overflow, 0);
    EXPECT_FALSE(game.finished);
    EXPECT_TRUE(game.history.empty());
    EXPECT_EQ(game.bursts.size(), 2u);
    EXPECT_EQ(game.bursts[1].kind, 2u);
    EXPECT_TRUE(game.command(1).empty());
    EXPECT_TRUE(game.command(7).empty());
    EXPECT_EQ(commands(game).sweep, false);
    EXPECT_EQ(commands(game).undo, false);
}

// Two fruits of `kind` overlapping on the floor, both able to merge.
Game pair_on_floor(std::uint64_t kind) {
    Game game = Game::create(4);
    const double r = radius_of(kind);
    game.fruits = {fruit_of(kind, 300, 903 - r), fruit_of(kind, 300 + 1.9 * r, 903 - r)};
    return game;
}

TEST(FruitMerging, TwoOfAKindBecomeTheNextAndScore) {
    struct Case {
        std::uint64_t kind;
        std::uint32_t points;
        std::size_t fruits_after;
        std::uint64_t burst_kind;
    };
    for (const Case& c : std::vector<Case>{{0, 1, 1, 1}, {4, 15, 1, 5}, {9, 55, 1, 10}, {10, 66, 0, 10}}) {
        Game game = pair_on_floor(c.kind);
        Update update = game.update(kStep);
        EXPECT_EQ(update.cues.back(), (Cue{kMergeCue, 0})) << c.kind;
        EXPECT_TRUE(update.best_raised);
        EXPECT_EQ(game.score, c.points) << c.kind;
        EXPECT_EQ(game.best, c.points) << c.kind;
        ASSERT_EQ(game.fruits.size(), c.fruits_after) << c.kind;
        ASSERT_EQ(game.bursts.size(), 1u);
        EXPECT_EQ(game.bursts[0].kind, c.burst_kind);
        if (c.fruits_after == 1) {
            EXPECT_EQ(game.fruits[0].kind, c.kind + 1);
            // Bigger than the two on the floor, it starts on the floor, not through it: moved there,
            // not thrown, it keeps its fall of 91 units a second for the next step's floor to stop.
            EXPECT_EQ(game.fruits[0].v, (Vec2{0, 91}));
            EXPECT_LE(game.fruits[0].p.y + radius_of(c.kind + 1), 903);
            EXPECT_EQ(game.fruits[0].merge_age, 0);
        }
    }
    // Made in the open, a fruit starts falling at 91 units a second.
    Game game = pair_on_floor(0);
    for (Fruit& fruit : game.fruits) fruit.p.y = 400;
    game.update(kStep);
    ASSERT_EQ(game.fruits.size(), 1u);
    EXPECT_EQ(game.fruits[0].v, (Vec2{0, 91}));
}

TEST(FruitMerging, OneMergePerFruitPerStepAndAWaitForNewFruits) {
    // Three in a row, all touching: the first pair merges, the third waits.
    Game game = Game::create(4);
    game.fruits = {fruit_of(1, 200, 869.5), fruit_of(1, 260, 869.5), fruit_of(1, 320, 869.5)};
    game.update(kStep);
    ASSERT_EQ(game.fruits.size(), 2u);
    EXPECT_EQ(game.fruits[0].kind, 1u);
    EXPECT_EQ(game.fruits[1].kind, 2u);

    // A fruit made by a merge, resting on one of its kind, stays apart from it for 0.11 s: its
    // merge timer reaches that after 13.2 steps.
    Game fresh = Game::create(4);
    fresh.fruits = {fruit_of(2, 300, 903 - 49), fruit_of(2, 300, 903 - 3 * 49 + 0.5)};
    fresh.fruits[1].merge_age = 0;
    int steps = 0;
    while (fresh.fruits.size() == 2 && steps < 100) {
        fresh.update(kStep);
        ++steps;
    }
    EXPECT_GE(steps, 14);
    EXPECT_LE(steps, 30);
    EXPECT_EQ(fresh.fruits.size(), 1u);
}

TEST(FruitMerging, ScoreAndBestStopAtTheTop) {
    Game game = pair_on_floor(10);
    game.score = 4294967290u;
    game.best = 4294967290u;
    game.update(kStep);
    EXPECT_EQ(game.score, 4294967295u);
    EXPECT_EQ(game.best, 4294967295u);
}

TEST(FruitOverflow, CreditGrowsAboveTheLineAndDecaysTwiceAsFast) {
    Game game = Game::create(4);
    Fruit high = fruit_of(0, 365.5, 0);
    high.age = 2;
    high.merge_age = -1e9;
    game.fruits = {high};
    // Held in place: the fruit's top is above the Medium line (-8) at y 0 - 26.
    auto hold = [](Game& g) {
        g.fruits[0].p = {365.5, 0};
        g.fruits[0].v = {};
    };
    for (int i = 0; i < 120; ++i) {
        game.update(kStep);
        hold(game);
    }
    EXPECT_NEAR(game.fruits[0].overflow, 1.0, 1e-9);
    // A fruit whose top (-16) lies between the Easy line (-22) and the Medium line (-8): on Easy its
    // credit decays, at twice the rate it grew.
    game.difficulty = 0;
    game.fruits[0].p.y = 10;
    for (int i = 0; i < 30; ++i) {
        game.update(kStep);
        game.fruits[0].p = {365.5, 10};
        game.fruits[0].v = {};
    }
    EXPECT_NEAR(game.fruits[0].overflow, 0.5, 1e-9);
    game.difficulty = 1;
    for (int i = 0; i < 210 && !game.finished; ++i) {
        game.update(kStep);
        hold(game);
    }
    EXPECT_TRUE(game.finished);
    EXPECT_GE(game.fruits[0].overflow, 2.2 - 1e-9);
    // Finished: the fruits freeze while the bursts fade.
    game.bursts.push_back({{1, 1}, 1, 0.45});
    const std::vector<Fruit> frozen = game.fruits;
    game.update(0.1);
    EXPECT_EQ(game.fruits, frozen);
    EXPECT_TRUE(game.bursts.empty());
}

TEST(FruitPhysics, TheStepAddsGravityThenDamps) {
    Game game = Game::create(4);
    game.fruits = {fruit_of(0, 365.5, 100)};
    game.fruits[0].v = {10, 0};
    game.fruits[0].spin = 2;
    game.update(kStep);
    const Fruit& f = game.fruits[0];
    EXPECT_EQ(kGravityStep, 7.466666666666667);
    EXPECT_EQ(f.v.y, 7.466666666666667 * 0.9991670137924583);
    EXPECT_EQ(f.v.x, 10 * 0.9991670137924583);
    EXPECT_EQ(f.spin, 2 * 0.9950124791926823);
    EXPECT_EQ(f.angle, 2 * kStep);
    EXPECT_EQ(f.p.y, 100 + f.v.y * kStep);
}

TEST(FruitPhysics, AFrameSimulatesAtMostATenthOfASecond) {
    Game game = Game::create(4);
    game.fruits = {fruit_of(0, 365.5, 100)};
    game.accumulator = 0;
    game.update(0.25);
    EXPECT_GE(game.fruits[0].age, 11 * kStep);
    EXPECT_LE(game.fruits[0].age, 12 * kStep + 1e-12);
    EXPECT_LT(game.accumulator, kStep);
    EXPECT_GE(game.accumulator, 0);
    // With no fruits nothing is simulated and the remainder stays.
    Game empty = Game::create(4);
    empty.accumulator = 0.003;
    empty.update(0.05);
    EXPECT_EQ(empty.accumulator, 0.003);
}

TEST(FruitPhysics, ARestingPileSleepsAndADropWakesIt) {
    Game game = Game::create(4);
    game.fruits = {fruit_of(0, 365.5, 903 - 26)};
    game.fruits[0].age = 2;
    for (int i = 0; i < 70; ++i) game.update(kStep);
    EXPECT_TRUE(game.asleep());
    EXPECT_FALSE(is_active(game));
    const Fruit still = game.fruits[0];
    game.update(kStep);
    EXPECT_EQ(game.fruits[0], still);
    game.delay = 0;
    press_drag_release(game, 100, 100);
    EXPECT_FALSE(game.asleep());
    EXPECT_TRUE(is_active(game));
}

}  // namespace
}  // namespace fruitmerge
