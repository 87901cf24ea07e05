// The match: the course order, the putt, the rolling ball against the hole, the cushions, walls,
// posts and wind, the end of a shot, turns and rounds, the frame clock, the pointer and the computer.

#include "minigolf/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fixture.hpp"

namespace minigolf {
namespace {

using testing::box;
using testing::count_of;
using testing::empty_courses;
using testing::on_course;
using testing::roll;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(MiniGolfNewMatch, PlayersAndTheCourseOrder) {
    struct Case {
        std::uint64_t players, humans, count;
    };
    for (Case c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{9, 4, 4}}) {
        Game game = Game::create(c.players, 5, empty_courses());
        EXPECT_EQ(game.humans, c.humans) << c.players;
        EXPECT_EQ(game.count, c.count) << c.players;
        EXPECT_EQ(game.delay, kTurnDelay);
        EXPECT_EQ(game.ball, (Vec2{0, -5}));
    }
    std::set<std::vector<std::uint64_t>> orders;
    for (std::uint64_t seed : {1ULL, 2ULL, 3ULL, 99ULL, 0x9e3779b97f4a7c15ULL, ~0ULL}) {
        Game game = Game::create(1, seed, empty_courses());
        ASSERT_EQ(game.order.size(), kCourses);
        EXPECT_EQ(game.order[0], 0u) << "course 0 opens every match";
        std::vector<std::uint64_t> sorted = game.order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "each course once";
        orders.insert(game.order);
    }
    EXPECT_GT(orders.size(), 3u) << "the seed shuffles the courses";
    // Seed 0 plays as seed 1; the state after the draws is kept.
    EXPECT_EQ(Game::create(1, 0, empty_courses()).order, Game::create(1, 1, empty_courses()).order);
    // The 64-bit congruential draws, each a swap of entry k with one of 1 to k.
    Game one = Game::create(1, 1, empty_courses());
    EXPECT_EQ(one.order, (std::vector<std::uint64_t>{0, 2, 4, 5, 3, 6, 8, 1, 7}));
    EXPECT_EQ(one.seed, 11136134660641191128ULL);
}

TEST(MiniGolfShot, ThePullSetsTheSpeedOrIsRefused) {
    struct Case {
        const char* name;
        double dx, dy;
        double speed;  // 0: refused
    };
    const Case cases[] = {
        {"too short", 0.1, 0, 0},     {"half", 0.5, 0, 5},           {"one", 0, -1, 5},        {"three", 0, 3, 15},
        {"seven", 7, 0, 25},          {"at the limit", 10000, 0, 0}, {"beyond", 0, -10000, 0}, {"infinite", kInf, 0, 0},
        {"not a number", 0, kNan, 0}, {"diagonal", 3, 4, 25},
    };
    for (const Case& c : cases) {
        Game game = on_course({});
        bool taken = game.shoot(c.dx, c.dy);
        EXPECT_EQ(taken, c.speed > 0) << c.name;
        if (!taken) {
            EXPECT_FALSE(game.moving) << c.name;
            EXPECT_EQ(game.velocity, (Vec2{0, 0})) << c.name;
            continue;
        }
        EXPECT_TRUE(game.moving) << c.name;
        EXPECT_NEAR(game.velocity.length(), c.speed, 1e-12) << c.name;
        // The ball goes the way of the pull.
        EXPECT_GT(game.velocity.x * c.dx + game.velocity.y * c.dy, 0) << c.name;
    }
}

TEST(MiniGolfShot, NoPuttWhileRollingSinkingWaitingOrFinished) {
    Game rolling = on_course({});
    ASSERT_TRUE(rolling.shoot(1, 0));
    Game sinking = on_course({});
    sinking.sink = 0.2;
    Game waiting = on_course({});
    waiting.delay = 0.01;
    Game finished = on_course({});
    finished.finished = true;
    for (Game* game : {&rolling, &sinking, &waiting, &finished}) {
        Game before = *game;
        EXPECT_FALSE(game->shoot(0, 3));
        EXPECT_EQ(*game, before);
    }
}

TEST(MiniGolfHole, ABallCrossingItBetweenTwoStepsIsCaptured) {
    // Two units a step: both ends of the step lie farther than 0.65 from the hole at (0, 5).
    Game game = on_course({});
    game.ball = {0.3, 4.0};
    game.velocity = {0, 480};
    game.moving = true;
    std::vector<Feedback> events;
    game.step(events, kStep);
    EXPECT_EQ(events, (std::vector<Feedback>{{kSunk, 0}}));
    EXPECT_EQ(game.scores[0], 1u);
    EXPECT_FALSE(game.moving);
    EXPECT_EQ(game.sink, 0.001);
    EXPECT_EQ(game.velocity, (Vec2{0, 0}));

    // The hole takes a path passing closer than 0.65 to its centre, and no other.
    for (const auto& [offset, drops] : {std::pair{0.63, true}, std::pair{0.64, true}, std::pair{0.66, false}}) {
        Game wide = on_course({});
        wide.ball = {offset, 4.0};
        wide.velocity = {0, 480};
        wide.moving = true;
        events.clear();
        wide.step(events, kStep);
        EXPECT_EQ(count_of(events, kSunk), drops ? 1u : 0u) << offset;
        EXPECT_EQ(wide.moving, !drops) << offset;
    }

    // The sinking ball slides into the hole and the turn passes 0.6 s later.
    std::vector<Feedback> after = roll(game);
    EXPECT_EQ(after, (std::vector<Feedback>{{kTurnOver, 0}}));
    EXPECT_EQ(game.turn, 1u);
    EXPECT_EQ(game.ball, (Vec2{0, 5})) << "the next player starts at the upper end";
}

TEST(MiniGolfBounce, ACornerHitIsOneBounce) {
    Game game = on_course({});
    game.ball = {2.15, 6.55};
    game.velocity = {30, 30};
    game.moving = true;
    std::vector<Feedback> events;
    game.step(events, kStep);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kBounce);
    EXPECT_NEAR(events[0].value, std::hypot(30, 30) / 25, 1e-12);
    EXPECT_EQ(game.bounces, 1u);
    EXPECT_EQ(game.velocity, (Vec2{-30, -30}));
    EXPECT_EQ(game.ball, (Vec2{2.2, 6.6}));
}

TEST(MiniGolfBounce, WallsPostsAndWindAtTheirEdges) {
    std::vector<Feedback> events;
    // A wall of one point is a post of radius 0.5 around it.
    Game point = on_course({.polygons = {{{0, 0}}}});
    point.ball = {0, -0.45};
    point.velocity = {0, 5};
    point.moving = true;
    point.step(events, kStep);
    EXPECT_LT(point.velocity.y, 0) << "reflected";
    EXPECT_NEAR(point.ball.y, -0.501, 1e-9);

    // A ball centre on an edge has no normal: neither pushed nor reflected.
    Game on_edge = on_course({.polygons = {{{-1, 0}, {1, 0}}}});
    on_edge.ball = {0, -0.05};
    on_edge.velocity = {0, 12};
    on_edge.moving = true;
    on_edge.step(events, kStep);
    EXPECT_EQ(on_edge.ball, (Vec2{0, 0}));
    EXPECT_EQ(on_edge.velocity, (Vec2{0, 12}));

    // A post centred on the ball pushes it by nothing.
    Game centred = on_course({.circles = {{{0, 0}, 0.3}}});
    centred.ball = {0, 0};
    centred.velocity = {0, 0};
    centred.moving = true;
    centred.step(events, kStep);
    EXPECT_EQ(centred.ball.x, 0);
    EXPECT_NEAR(centred.ball.y, 0, 1e-12);

    // Overlapping wind zones act as one; a zone of two points holds nothing.
    Game windy = on_course({.wind = {box(-2, -2, 2, 2), box(-1, -1, 1, 1), {{-2, 0}, {2, 0}}}});
    windy.ball = {0, 0};
    windy.velocity = {0, 0};
    windy.moving = true;
    windy.step(events, kStep);
    EXPECT_DOUBLE_EQ(windy.velocity.x, -43.47 / 240);
    EXPECT_DOUBLE_EQ(windy.velocity.y, 11.65 / 240);
    EXPECT_FALSE(contains({{-2, 0}, {2, 0}}, 0, 0));
}

TEST(MiniGolfWalls, TurningWallsFollowTheMatchClock) {
    Game game = on_course({.polygons = {box(-2, 3, -1, 4)}, .rotating = {{{1, 0}, {2, 0}}}});
    std::vector<Outline> still = game.walls();
    ASSERT_EQ(still.size(), 2u);
    EXPECT_EQ(still[0], box(-2, 3, -1, 4));
    EXPECT_EQ(still[1], (Outline{{1, 0}, {2, 0}}));
    game.elapsed = M_PI / 3;  // 1.5 × π/3 = π/2: a quarter turn counter-clockwise
    std::vector<Outline> turned = game.walls();
    EXPECT_EQ(turned[0], box(-2, 3, -1, 4));
    EXPECT_NEAR(turned[1][1].x, 0, 1e-12);
    EXPECT_NEAR(turned[1][1].y, 2, 1e-12);
}

// Steps until the shot has ended; how many.
int steps_to_end(Game& game, std::vector<Feedback>& events) {
    int steps = 0;
    while (game.moving && steps < 100000) {
        game.step(events, kStep);
        ++steps;
    }
    return steps;
}

TEST(MiniGolfEndOfShot, TheBrakeFromTheFourthBounceAndTheTwelveSecondLimit) {
    // Across the field between the side cushions, 25 units a second.
    Game game = on_course({});
    game.ball = {0, 0};
    ASSERT_TRUE(game.shoot(7, 0));
    std::vector<Feedback> events;
    while (game.bounces < 4) {
        EXPECT_EQ(game.brake, 0);
        game.step(events, kStep);
    }
    EXPECT_EQ(game.brake, kStep) << "the brake starts in the step of the fourth bounce";
    // Bounces keep the whole speed; the brake takes 8/240 of it a step.
    EXPECT_NEAR(game.velocity.length(), 25 * (1 - 8.0 / 240), 1e-9);
    game.step(events, kStep);
    EXPECT_NEAR(game.velocity.length(), 25 * (1 - 8.0 / 240) * (1 - 8.0 / 240), 1e-9);
    events.clear();
    int after = steps_to_end(game, events);
    EXPECT_NEAR(after, 120, 1) << "half a second later";
    EXPECT_EQ(events.back(), (Feedback{kTurnOver, 0}));
    EXPECT_EQ(game.turn, 1u);

    // A ball that never bounces rolls for 12 seconds.
    Game slow = on_course({});
    slow.ball = {0, 0};
    slow.velocity = {0, 0.01};
    slow.moving = true;
    events.clear();
    int steps = steps_to_end(slow, events);
    EXPECT_NEAR(steps, 12 * 240, 1);
    EXPECT_EQ(slow.bounces, 0u);
    EXPECT_EQ(events, (std::vector<Feedback>{{kTurnOver, 0}}));
}

// A putt sideways that ends by the brake, frame by frame; the feedback.
std::vector<Feedback> putt_aside(Game& game) {
    game.delay = 0;
    EXPECT_TRUE(game.shoot(2, 0.3));
    return roll(game);
}

TEST(MiniGolfTurns, OrderOfTurnsAndRoundsAndTheLastShot) {
    Game two = Game::create(2, 3, empty_courses());
    std::vector<std::pair<std::uint64_t, double>> seen;
    for (int shot = 0; shot < 4; ++shot) {
        putt_aside(two);
        seen.push_back({two.turn, two.ball.y});
        EXPECT_EQ(two.delay, kTurnDelay);
        EXPECT_EQ(two.trail, std::vector<Vec2>{two.ball}) << "emptied, then the frame's point: the new start";
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, double>>{{1, 5}, {0, -5}, {1, 5}, {0, -5}}));
    EXPECT_EQ(two.round, 2u);

    Game four = Game::create(4, 3, empty_courses());
    std::vector<double> starts = {four.ball.y};
    for (int shot = 0; shot < 3; ++shot) {
        putt_aside(four);
        starts.push_back(four.ball.y);
        EXPECT_EQ(four.hole(), -four.ball.y);
    }
    EXPECT_EQ(starts, (std::vector<double>{-5, 5, 5, -5}));
    putt_aside(four);
    EXPECT_EQ(four.turn, 0u);
    EXPECT_EQ(four.round, 1u);

    // The last shot of the seventh round ends the match where the ball stopped.
    Game last = Game::create(2, 3, empty_courses());
    last.round = 6;
    last.turn = 1;
    last.ball = {0, 5};
    std::vector<Feedback> feedback = putt_aside(last);
    EXPECT_TRUE(last.finished);
    EXPECT_EQ(last.round, 6u);
    EXPECT_EQ(last.turn, 0u);
    EXPECT_EQ(feedback.back(), (Feedback{kTurnOver, 0}));
    EXPECT_NE(last.ball, (Vec2{0, -5})) << "the ball stays where it stopped";
    Game over = last;
    EXPECT_TRUE(last.tick(0.05).empty());
    EXPECT_EQ(last, over) << "nothing moves after the finish, the clock neither";
}

TEST(MiniGolfFrames, FrameRatesGiveTheSameBallAtEqualStepCounts) {
    // Walls, a post, wind and a turning wall: everything the step does.
    Course course{.polygons = {box(-2.7, 1.5, -0.5, 1.9)},
                  .circles = {{{1.2, -1.0}, 0.4}},
                  .wind = {box(-2.7, -3.5, 2.7, -0.5)},
                  .rotating = {{{0.6, 3.2}, {2.0, 3.2}}}};
    auto run = [&](double dt) {
        Game game = on_course(course);
        EXPECT_TRUE(game.shoot(1.3, 2.9));
        // The shot's age counts its steps exactly alike in both runs.
        std::map<double, Vec2> balls;
        for (int i = 0; i < 2000 && game.moving; ++i) {
            game.tick(dt);
            balls[game.shot_age] = game.ball;
        }
        return balls;
    };
    std::map<double, Vec2> slow = run(1.0 / 30);
    std::map<double, Vec2> fast = run(1.0 / 144);
    int compared = 0;
    for (const auto& [age, ball] : slow) {
        auto other = fast.find(age);
        if (other == fast.end()) continue;
        EXPECT_EQ(ball, other->second) << "after " << age << " s";
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

TEST(MiniGolfFrames, TheAccumulatorTakesAtMostATenthOfASecond) {
    Game game = on_course({});
    ASSERT_TRUE(game.shoot(0, 0.5));
    double y = game.ball.y;
    game.tick(0.3);
    EXPECT_NEAR(game.shot_age, 24 * kStep, 1e-12) << "24 steps";
    EXPECT_NEAR(game.ball.y - y, 24 * kStep * 5, 1e-9);
    EXPECT_EQ(game.trail.size(), 1u);
    // A frame shorter than a step: no step, one more trail point.
    game.accumulator = 0;
    game.tick(kStep / 2);
    EXPECT_NEAR(game.shot_age, 24 * kStep, 1e-12);
    EXPECT_EQ(game.trail.size(), 2u);
}

TEST(MiniGolfFrames, TheTrailKeepsSixteenOrALongerStoredLength) {
    Game game = on_course({});
    ASSERT_TRUE(game.shoot(1, 0.2));
    for (int i = 0; i < 40; ++i) game.tick(1.0 / 60);
    EXPECT_EQ(game.trail.size(), 16u);
    EXPECT_EQ(game.trail.back(), game.ball);
    game.trail.resize(20, Vec2{0, 0});
    game.tick(1.0 / 60);
    EXPECT_EQ(game.trail.size(), 20u);
    EXPECT_EQ(game.trail.back(), game.ball);
}

TEST(MiniGolfPointer, DragBackFromTheBallAndRelease) {
    // A 975 × 2120 canvas: 100 pixels a unit, the course centre at (487.5, 1060).
    const double w = 975, h = 2120;
    auto at = [&](double x, double y) { return std::pair{(487.5 + 100 * x) / w, (1060 - 100 * y) / h}; };
    Game game = on_course({});
    auto [u0, v0] = at(0.3, -5.2);
    EXPECT_TRUE(game.handle_pointer(Pointer::Press, u0, v0, w, h).empty());
    ASSERT_TRUE(game.drag);
    EXPECT_NEAR(game.drag->x, 0.3, 1e-9);
    auto [u1, v1] = at(0, -8);
    game.handle_pointer(Pointer::Move, u1, v1, w, h);
    EXPECT_NEAR(game.drag->y, -8, 1e-9);
    EXPECT_EQ(game.handle_pointer(Pointer::Release, u1, v1, w, h), (std::vector<Feedback>{{kShot, 0}}));
    EXPECT_FALSE(game.drag);
    EXPECT_NEAR(game.velocity.y, 15, 1e-9) << "pulled 3 units down: 15 units a second up";

    // A press away from the ball, or before the delay ran out, grabs nothing; a cancel drops the aim.
    Game far = on_course({});
    auto [u2, v2] = at(1.1, -5);
    far.handle_pointer(Pointer::Press, u2, v2, w, h);
    EXPECT_FALSE(far.drag);
    Game early = on_course({});
    early.delay = 0.5;
    early.handle_pointer(Pointer::Press, u0, v0, w, h);
    EXPECT_FALSE(early.drag);
    Game cancelled = on_course({});
    cancelled.handle_pointer(Pointer::Press, u0, v0, w, h);
    cancelled.handle_pointer(Pointer::Cancel, u0, v0, w, h);
    EXPECT_FALSE(cancelled.drag);
    EXPECT_TRUE(cancelled.handle_pointer(Pointer::Release, u1, v1, w, h).empty());
    EXPECT_FALSE(cancelled.moving);

    // A release too near the ball starts no shot; the aim is gone all the same.
    Game nudge = on_course({});
    nudge.handle_pointer(Pointer::Press, u0, v0, w, h);
    auto [u3, v3] = at(0.05, -5);
    EXPECT_TRUE(nudge.handle_pointer(Pointer::Release, u3, v3, w, h).empty());
    EXPECT_FALSE(nudge.drag);
}

TEST(MiniGolfComputer, PuttsAfterTheDelayAndIgnoresThePointer) {
    Game game = Game::create(1, 3, empty_courses());
    game.turn = 1;
    game.ball = {0, 5};
    EXPECT_TRUE(game.handle_pointer(Pointer::Press, 0.5, 0.27, 975, 2120).empty());
    EXPECT_FALSE(game.drag) << "the person cannot aim for the computer";
    EXPECT_TRUE(game.tick(0.5).empty());
    EXPECT_FALSE(game.moving);
    std::vector<Feedback> shot = game.tick(0.31);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.front(), (Feedback{kShot, 0}));
    // On an open field the straight putt sinks: the first candidate that sinks is taken.
    std::vector<Feedback> rest = roll(game);
    EXPECT_EQ(count_of(shot, kSunk) + count_of(rest, kSunk), 1u);
    EXPECT_EQ(game.scores[1], 1u);
    EXPECT_EQ(game.turn, 0u);
    EXPECT_EQ(game.round, 1u);
}

}  // namespace
}  // namespace minigolf
