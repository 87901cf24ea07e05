#include "basketball/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace basketball {
namespace {

constexpr double kRimScreenX = 180;

// A match ready to throw: the waiting ball has sat long enough.
Game ready_game(std::uint64_t players = 1, Difficulty difficulty = Difficulty::Medium) {
    Game game = new_game(players, difficulty);
    game.ready_age = 1;
    return game;
}

// The waiting ball's resting point on screen and a point `f` of the way from it to the drawn rim.
struct ScreenPoint {
    double x;
    double y;
};
ScreenPoint along_line(const Game& game, double f) {
    const double bx = 180 + game.ready_x * kThrowScale;
    return {bx + (kRimScreenX - bx) * f, kReadyScreenY + (kRimScreenY - kReadyScreenY) * f};
}

// Throws along the ball-to-rim line, released `f` of the way, rising at `speed` units per second.
bool throw_along(Game& game, double f, double speed) {
    const ScreenPoint from = along_line(game, 0);
    const ScreenPoint to = along_line(game, f);
    return game.throw_ball(from.x, from.y, to.x, to.y, (from.y - to.y) / speed);
}

struct Crossing {
    double x;
    double z;
};
// Steps one ball's match until the ball comes down through the rim plane; where it crossed.
std::optional<Crossing> rim_crossing(Game& game) {
    for (int i = 0; i < 2400 && !game.balls.empty(); ++i) {
        const V3 before = game.balls[0].p;
        game.step(kStep);
        if (game.balls.empty()) break;
        const V3 after = game.balls[0].p;
        if (before.y > -0.5 && after.y <= -0.5) {
            const double t = (before.y + 0.5) / (before.y - after.y);
            return Crossing{before.x + (after.x - before.x) * t, before.z + (after.z - before.z) * t};
        }
    }
    return std::nullopt;
}

std::size_t count_events(const Game& game, Event::Kind kind) {
    std::size_t n = 0;
    for (const Event& event : game.events) n += event.kind == kind;
    return n;
}

TEST(Throw, AMediumSwipeAlongTheLineToTheRimComesDownThroughTheHoopCentre) {
    for (std::uint32_t shot : {0u, 1u, 2u, 5u}) {
        for (double f : {0.05, 0.1, 0.2, 0.35}) {
            for (double speed : {700.0, 1400.0, 2600.0}) {
                SCOPED_TRACE("shot " + std::to_string(shot) + ", released at " + std::to_string(f) + ", speed " +
                             std::to_string(speed));
                Game game = ready_game();
                game.ready_x = ready_x_for_shot(shot, Difficulty::Medium);
                ASSERT_TRUE(throw_along(game, f, speed));
                std::optional<Crossing> crossing = rim_crossing(game);
                ASSERT_TRUE(crossing);
                // The fixed steps integrate the arc a little low: a few hundredths of a unit.
                EXPECT_NEAR(crossing->x, 0, 0.05);
                EXPECT_NEAR(crossing->z, 23, 0.25);
                EXPECT_EQ(game.scores[0], 1u);
            }
        }
    }
}

TEST(Throw, ASlowSwipeFallsShortByItsPower) {
    Game game = ready_game();
    ASSERT_TRUE(throw_along(game, 0.2, 350));
    std::optional<Crossing> crossing = rim_crossing(game);
    ASSERT_TRUE(crossing);
    // Power 0.6 at the slowest: 7.5 + 0.6 × 15.5 = 16.8.
    EXPECT_NEAR(crossing->z, 7.5 + 0.6 * 15.5, 0.25);
    EXPECT_EQ(game.scores[0], 0u);
}

TEST(Throw, AnAimWithinTenDegreesMissesByTwelvePercentOfItsError) {
    Game game = ready_game();
    const ScreenPoint from = along_line(game, 0);
    // Ten units to the side over a rise of 100: about 5.7 degrees off the ideal line.
    const ScreenPoint to = along_line(game, 100 / 420.35388484697444);
    ASSERT_TRUE(game.throw_ball(from.x, from.y, to.x + 10, to.y, 0.05));
    std::optional<Crossing> crossing = rim_crossing(game);
    ASSERT_TRUE(crossing);
    EXPECT_NEAR(crossing->x, 0.12 * (10.0 / 100.0) * 15.5, 0.05);
}

TEST(Throw, IsRefusedWhenTheRulesOrTheInputSaySo) {
    struct Case {
        const char* name;
        void (*prepare)(Game&);
        double rise;
        double duration;
    };
    const Case cases[] = {
        {"a rise of 17", [](Game&) {}, 17, 0.05},
        {"32 balls in flight",
         [](Game& g) {
             g.balls.assign(32, Ball{.p = {0, 0, 10}});
         },
         100, 0.05},
        {"0.15 s after a throw", [](Game& g) { g.ready_age = 0.15; }, 100, 0.05},
        {"during the hand-over", [](Game& g) { g.transition = 0.3; }, 100, 0.05},
        {"the clock ran out", [](Game& g) { g.remaining = 0; }, 100, 0.05},
        {"the match is over", [](Game& g) { g.finished = true; }, 100, 0.05},
        {"no time", [](Game&) {}, 100, 0},
        {"a time that is not a number", [](Game&) {}, 100, std::nan("")},
        {"a point far outside", [](Game&) {}, 20000, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ready_game();
        c.prepare(game);
        const Game before = game;
        EXPECT_FALSE(game.throw_ball(180, 660, 180, 660 - c.rise, c.duration));
        EXPECT_EQ(game.balls, before.balls);
        EXPECT_EQ(game.shot_index, before.shot_index);
        EXPECT_TRUE(game.events.empty());
    }
    Game fine = ready_game();
    EXPECT_TRUE(fine.throw_ball(180, 660, 180, 642, 0.05));
}

TEST(Throw, StartsTheClockAndBringsTheNextBall) {
    Game game = ready_game();
    ASSERT_TRUE(throw_along(game, 0.2, 1000));
    EXPECT_TRUE(game.running);
    EXPECT_EQ(game.shot_index, 1u);
    EXPECT_EQ(game.ready_age, 0);
    EXPECT_DOUBLE_EQ(game.ready_x, ready_x_for_shot(1, Difficulty::Medium));
    EXPECT_EQ(game.events, (std::vector<Event>{{Event::Kind::Throw, 0}}));
}

TEST(Step, IgnoresTimeThatIsNotAPositiveNumber) {
    for (double dt : {0.0, -0.1, std::nan(""), std::numeric_limits<double>::infinity()}) {
        Game game = ready_game();
        game.running = true;
        ASSERT_TRUE(game.throw_ball(180, 660, 180, 600, 0.05));
        game.events.clear();
        const Game before = game;
        game.step(dt);
        EXPECT_EQ(game.remaining, before.remaining);
        EXPECT_EQ(game.balls, before.balls);
        EXPECT_EQ(game.elapsed, before.elapsed);
    }
}

TEST(Step, AStalledFrameCostsTheClockAllOfItButSimulatesAQuarterSecond) {
    Game game = ready_game();
    game.running = true;
    game.step(1.0);
    EXPECT_DOUBLE_EQ(game.remaining, kSoloSeconds - 1.0);
    // 60 steps, less one where rounding leaves the last just short in the accumulator.
    EXPECT_LE(game.elapsed, 60 * kStep + 1e-12);
    EXPECT_GE(game.elapsed, 59 * kStep - 1e-12);
    EXPECT_LT(game.accumulator, kStep);
}

TEST(Step, TheClockWaitsForTheFirstThrow) {
    Game game = ready_game();
    for (int i = 0; i < 120; ++i) game.step(1.0 / 60);
    EXPECT_EQ(game.remaining, kSoloSeconds);
}

TEST(Score, ABallThroughTheHoopScoresOnceAndIsSlowed) {
    Game game = ready_game();
    game.running = true;
    // Straight down through the middle of the hoop.
    game.balls.push_back(Ball{.p = {0, 0.2, 23}, .v = {0.5, -20, 0.4}});
    std::optional<Ball> after;
    for (int i = 0; i < 600; ++i) {
        game.step(kStep);
        if (!after && game.balls[0].scored) after = game.balls[0];
    }
    ASSERT_TRUE(after);
    EXPECT_EQ(game.scores[0], 1u);
    EXPECT_EQ(count_events(game, Event::Kind::Score), 1u);
    // Slowed in the step it went through: x and z to 30 %, y to 55 % (after that step's gravity).
    EXPECT_NEAR(after->v.x, 0.15, 1e-9);
    EXPECT_NEAR(after->v.z, 0.12, 1e-9);
    // It fell about 0.7 units (eight steps of gravity) before it went through.
    EXPECT_NEAR(after->v.y, -(20 + 75 * 8 * kStep) * 0.55, 75 * kStep);
}

TEST(Score, ABallThatFellOutsideTheHoopNeverScoresOnTheWayBack) {
    Game game = ready_game();
    game.running = true;
    // Down outside the hoop, then thrown back up over it and down through the middle.
    game.balls.push_back(Ball{.p = {3, 0.2, 23}, .v = {0, -10, 0}});
    for (int i = 0; i < 30; ++i) game.step(kStep);
    ASSERT_TRUE(game.balls[0].below);
    game.balls[0].p = {0, 0.2, 23};
    game.balls[0].v = {0, -10, 0};
    for (int i = 0; i < 60; ++i) game.step(kStep);
    EXPECT_EQ(game.scores[0], 0u);
}

TEST(Rim, ASlowTouchBouncesWithoutAnEvent) {
    const double radius = rim_radius(Difficulty::Medium);
    for (double speed : {0.5, 3.0}) {
        Game game = ready_game();
        // Resting just above the front of the rim, moving down at `speed` (less gravity's step).
        game.balls.push_back(Ball{.p = {0, -0.5 + 0.72, 23 - radius}, .v = {0, -speed, 0}});
        game.rim_age = 5;
        game.step(kStep);
        const bool loud = speed > 1;
        EXPECT_EQ(count_events(game, Event::Kind::Rim), loud ? 1u : 0u) << speed;
        EXPECT_EQ(game.rim_age, loud ? 0 : 5 + kStep) << speed;
        EXPECT_GE(game.balls[0].v.y, 0) << speed;
    }
}

double speed_of(const V3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(Energy, ContactsAndBouncesNeverAddSpeed) {
    struct Case {
        const char* name;
        std::vector<Ball> balls;
    };
    const Case cases[] = {
        {"two balls head on", {Ball{.p = {-0.6, 2, 12}, .v = {6, 0, 0}}, Ball{.p = {0.6, 2, 12}, .v = {-4, 0, 0}}}},
        {"a glancing pair", {Ball{.p = {0, 2, 12}, .v = {0, 0, 9}}, Ball{.p = {0.4, 2.3, 13}, .v = {0, 0, -3}}}},
        {"the floor", {Ball{.p = {0, -11.5, 12}, .v = {2, -30, 3}}}},
        {"the backboard", {Ball{.p = {0, 1, 23.55}, .v = {0, 0, 25}}}},
        {"the rim", {Ball{.p = {0, 0.1, 23 - 1.144 - 0.2}, .v = {0, -6, 8}}}},
        {"a side wall", {Ball{.p = {5.0, 2, 12}, .v = {30, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ready_game();
        game.balls = c.balls;
        for (int i = 0; i < 6; ++i) {
            // Gravity alone may add one step's worth of downward speed to each ball.
            double before = 0;
            for (const Ball& ball : game.balls) before += speed_of(ball.v) + 75 * kStep;
            game.step(kStep);
            double after = 0;
            for (const Ball& ball : game.balls) after += speed_of(ball.v);
            EXPECT_LE(after, before + 1e-9);
        }
    }
}

TEST(Tunnelling, NoBallAtTheFastestThrowSkipsTheRimOrTheBoardBetweenSteps) {
    // From the sides of the court and the top of the swipe area, at the fastest swipe.
    for (double x0 : {20.0, 100.0, 180.0, 260.0, 340.0}) {
        for (double y1 : {330.0, 500.0, 640.0}) {
            for (double dx : {-150.0, 0.0, 150.0}) {
                Game game = ready_game();
                ASSERT_TRUE(game.throw_ball(x0, 700, x0 + dx, y1, 0.001));
                for (int i = 0; i < 1200 && !game.balls.empty(); ++i) {
                    const V3 before = game.balls[0].p;
                    game.step(kStep);
                    if (game.balls.empty()) break;
                    const V3 after = game.balls[0].p;
                    const V3 d{after.x - before.x, after.y - before.y, after.z - before.z};
                    // Less than the rim's reach of 0.725 per step, so no step jumps over its tube.
                    EXPECT_LT(speed_of(d), 0.725);
                    // Never behind the board's face within its edges.
                    const bool on_board = std::fabs(after.x) < 3.65 && after.y >= -2.15 && after.y <= 3.35;
                    EXPECT_FALSE(on_board && after.z > 23.61 && before.z < 23.61);
                }
            }
        }
    }
}

TEST(Backboard, TheFaceIsMetWhereTheStepsPathCrossesIt) {
    struct Case {
        const char* name;
        V3 from;
        V3 move;  // the step's displacement
        bool bounces;
    };
    // Each step crosses the face's plane 0.55 of the way along (from z 23.5 to 23.7).
    const Case cases[] = {
        {"met above the lower edge, past it at the step's end", {0, -2.0, 23.5}, {0, -0.2, 0.2}, true},
        {"met below the upper edge, past it at the step's end", {0, 3.3, 23.5}, {0, 0.08, 0.2}, true},
        {"met inside a side edge, past it at the step's end", {3.58, 1, 23.5}, {0.12, 0, 0.2}, true},
        {"passing under the lower edge, within it at the step's end", {0, -2.3, 23.5}, {0, 0.2, 0.2}, false},
        {"passing beside a side edge, within it at the step's end", {3.8, 1, 23.5}, {-0.2, 0, 0.2}, false},
        {"in the middle of the face", {0, 1, 23.5}, {0, 0, 0.2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ready_game();
        // Gravity takes its step's worth of speed before the move.
        game.balls.push_back(
            Ball{.p = c.from, .v = {c.move.x / kStep, c.move.y / kStep + 75 * kStep, c.move.z / kStep}});
        game.step(kStep);
        ASSERT_EQ(game.balls.size(), 1U);
        const Ball& ball = game.balls[0];
        if (c.bounces) {
            EXPECT_EQ(ball.p.z, 23.61);
            // Back off the board at 68 % of the 48 units a second it came in with.
            EXPECT_NEAR(ball.v.z, -0.68 * 48, 1e-9);
            EXPECT_EQ(count_events(game, Event::Kind::Bounce), 1U);
        } else {
            EXPECT_NEAR(ball.p.z, 23.7, 1e-9);
            EXPECT_NEAR(ball.v.z, 48, 1e-9);
            EXPECT_EQ(count_events(game, Event::Kind::Bounce), 0U);
        }
    }
}

// A seeded stream of numbers in [0, 1): the volleys below are the same on every machine.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    double next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
    }
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    std::uint64_t state_;
};

// Where a step's straight path from `from` to `to` goes through the board: through its face from
// the front (1), from behind (-1), or not (0).
int through_face(const V3& from, const V3& to) {
    constexpr double face = 23.61;
    const bool forwards = from.z <= face && to.z > face;
    const bool backwards = from.z > face && to.z <= face;
    if (!forwards && !backwards) return 0;
    const double t = (face - from.z) / (to.z - from.z);
    const double x = from.x + (to.x - from.x) * t, y = from.y + (to.y - from.y) * t;
    if (!(std::fabs(x) < 3.65 && y >= -2.15 && y <= 3.35)) return 0;
    return forwards ? 1 : -1;
}

struct Volleys {
    std::size_t crossings = 0;
    std::size_t behind = 0;
    std::size_t on_face = 0;
};

// Volleys of 8 to 24 balls swiped in quick succession at the hoop, where they meet the rim, the
// board and each other. Every ball's path over every step is checked against the board's face; a
// ball is known from one step to the next by its age, which no two balls share. `reversed` turns
// the list of balls round before every step, so the contacts between them push in the other order.
Volleys play_volleys(std::uint64_t first, std::uint64_t count, bool reversed) {
    Volleys seen;
    for (std::uint64_t volley = first; volley < first + count; ++volley) {
        Draws draws(volley);
        Game game = ready_game(1, static_cast<Difficulty>(volley % 3));
        const int throws = 8 + static_cast<int>(draws.next() * 17);
        int thrown = 0;
        double wait = 0;
        for (int step = 0; step < 2400 && (thrown < throws || !game.balls.empty()); ++step) {
            if (thrown < throws && wait <= 0) {
                // Aimed near the rim, at any speed from short of it to the fastest.
                const double x1 = 180 + draws.between(-30, 30);
                const double y1 = draws.between(260, 640);
                const double x0 = x1 + draws.between(-20, 20);
                const double rise = draws.between(60, 420);
                if (game.throw_ball(x0, y1 + rise, x1, y1, rise / draws.between(600, 2600))) ++thrown;
                wait = draws.between(0.16, 0.2);
            }
            wait -= kStep;
            if (reversed) std::reverse(game.balls.begin(), game.balls.end());
            const std::vector<Ball> before = game.balls;
            game.step(kStep);
            for (const Ball& after : game.balls) {
                for (const Ball& was : before) {
                    if (std::fabs(was.age + kStep - after.age) > 1e-9) continue;
                    const int through = through_face(was.p, after.p);
                    if (through != 0) ++seen.crossings;
                    if (through == 1 && after.v.z < 0) ++seen.behind;
                    seen.on_face += after.p.z == 23.61;
                }
            }
        }
    }
    return seen;
}

TEST(Backboard, NoBallGoesThroughTheFaceWhateverPushesItThere) {
    // Of 10,000 such volleys, 50 steps took a ball through the face when the board was tested
    // before the rim's and the other balls' pushes, 15 of them leaving it behind moving away.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "contacts in reverse order" : "contacts in list order");
        const Volleys seen = play_volleys(reversed ? 500 : 0, 250, reversed);
        EXPECT_EQ(seen.crossings, 0U);
        EXPECT_EQ(seen.behind, 0U);
        // The volleys do meet the board, a few times each.
        EXPECT_GT(seen.on_face, 500U);
    }
}

// The floor returns 0.61 of the speed coming down and keeps 0.86 along it; a side wall returns 0.7
// of the speed into it; both from the court's own numbers, gravity taking 75/240 before the move.
TEST(Bounces, TheFloorAndTheSideWallsReturnTheirShare) {
    struct Case {
        const char* name;
        V3 p, v;
        V3 after;
        std::size_t bounces;
    };
    const double fall = 30 + 75.0 / 240;
    const Case cases[] = {
        {"onto the floor at 30 down", {1, -11.5, 12}, {4, -30, 6}, {4 * 0.86, fall * 0.61, 6 * 0.86}, 1},
        {"onto the floor at 1 down: damped, no sound",
         {1, -11.599, 12},
         {4, -1, 6},
         {4 * 0.86, (1 + 75.0 / 240) * 0.61, 6 * 0.86},
         0},
        {"into the right wall at 30", {5.0, 2, 12}, {30, 0, 0}, {-0.7 * 30, -75.0 / 240, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ready_game();
        game.balls.push_back(Ball{.p = c.p, .v = c.v});
        game.step(kStep);
        ASSERT_EQ(game.balls.size(), 1U);
        EXPECT_NEAR(game.balls[0].v.x, c.after.x, 1e-9);
        EXPECT_NEAR(game.balls[0].v.y, c.after.y, 1e-9);
        EXPECT_NEAR(game.balls[0].v.z, c.after.z, 1e-9);
        EXPECT_EQ(count_events(game, Event::Kind::Bounce), c.bounces);
    }
}

// Whether, within one step, the straight path of b relative to a came within a ball's radius of a's
// centre while the balls stood apart at both ends: one passed through the other unseen.
bool passed_through(const V3& a0, const V3& b0, const V3& a1, const V3& b1) {
    const V3 r0{b0.x - a0.x, b0.y - a0.y, b0.z - a0.z};
    const V3 r1{b1.x - a1.x, b1.y - a1.y, b1.z - a1.z};
    if (speed_of(r0) < 1.3 || speed_of(r1) < 1.3) return false;
    const V3 d{r1.x - r0.x, r1.y - r0.y, r1.z - r0.z};
    const double length = d.x * d.x + d.y * d.y + d.z * d.z;
    const double t = length > 0 ? std::clamp(-(r0.x * d.x + r0.y * d.y + r0.z * d.z) / length, 0.0, 1.0) : 0.0;
    return speed_of(V3{r0.x + d.x * t, r0.y + d.y * t, r0.z + d.z * t}) < 0.65;
}

TEST(Throw, ASwipeFromOrToFarBeyondTheCourtSendsNoBallThroughAnother) {
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"begun far to the left of the window", -9000, 700, 150, 560},
        {"begun far to the right, below the window", 9500, 1400, 200, 600},
        {"ended far to the right of the window", 150, 700, 9999, 600},
        {"ended far to the left and above the window", 200, 700, -9999, -3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ready_game();
        ASSERT_TRUE(game.throw_ball(c.x0, c.y0, c.x1, c.y1, 0.05));
        const Ball wild = game.balls[0];
        // The wild ball leaves between the side walls.
        EXPECT_LE(std::fabs(wild.p.x), 5.05);
        // A row of balls across the court flying beside it, in its way wherever it goes sideways.
        for (double x = -4.4; x < 4.5; x += 1.6) {
            if (std::fabs(x - std::clamp(wild.p.x, -5.05, 5.05)) > 1.4) {
                game.balls.push_back(Ball{.p = {x, wild.p.y, wild.p.z}, .v = {0, wild.v.y, wild.v.z}});
            }
        }
        for (int i = 0; i < 900 && !game.balls.empty(); ++i) {
            const std::vector<Ball> before = game.balls;
            game.step(kStep);
            if (game.balls.size() != before.size()) continue;
            for (std::size_t a = 0; a < before.size(); ++a) {
                for (std::size_t b = a + 1; b < before.size(); ++b) {
                    EXPECT_FALSE(passed_through(before[a].p, before[b].p, game.balls[a].p, game.balls[b].p))
                        << "balls " << a << " and " << b << " at step " << i;
                }
            }
        }
    }
}

TEST(Steps, FramesOfDifferentLengthsGiveTheSameBallsAtEqualStepCounts) {
    auto thrown = [] {
        Game game = ready_game();
        EXPECT_TRUE(game.throw_ball(150, 660, 175, 520, 0.08));
        game.balls.push_back(Ball{.p = {1, 3, 15}, .v = {-2, 4, 6}});
        game.balls.push_back(Ball{.p = {1.5, 3.2, 15.3}, .v = {-3, 1, 5}});
        return game;
    };
    Game coarse = thrown();
    Game fine = thrown();
    for (int frame = 0; frame < 24; ++frame) {
        coarse.step(1.0 / 30);
        while (fine.elapsed < coarse.elapsed) fine.step(1.0 / 144);
        if (fine.elapsed == coarse.elapsed) {
            ASSERT_EQ(fine.balls, coarse.balls) << "frame " << frame;
        }
    }
    EXPECT_FALSE(coarse.balls.empty());
}

TEST(Turns, FourPlayersHandOverAndTheCourtTurnsForTheFarSide) {
    Game game = ready_game(4);
    ASSERT_EQ(game.remaining, kTurnSeconds);
    const double expected_rotation[] = {0, std::numbers::pi, std::numbers::pi, 0};
    for (std::uint64_t turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        ASSERT_EQ(game.turn, turn);
        EXPECT_DOUBLE_EQ(game.rotation, expected_rotation[turn]);
        game.ready_age = 1;
        ASSERT_TRUE(game.throw_ball(180, 660, 180, 560, 0.05));
        game.events.clear();
        game.step(kTurnSeconds);
        // The clock is out: the balls fly on for two seconds, then the hand-over.
        EXPECT_EQ(game.remaining, 0);
        EXPECT_FALSE(game.throw_ball(180, 660, 180, 560, 0.05));
        for (int i = 0; i < 3 * 240 && !game.finished && game.turn == turn; ++i) game.step(kStep);
        EXPECT_TRUE(game.balls.empty());
        EXPECT_FALSE(game.running);
        if (turn < 3) {
            EXPECT_EQ(count_events(game, Event::Kind::TurnOver), 1u);
            EXPECT_EQ(game.remaining, kTurnSeconds);
            EXPECT_EQ(game.shot_index, 0u);
            EXPECT_DOUBLE_EQ(game.ready_x, first_ready_x(Difficulty::Medium));
            // No throw while the court turns; the hand-over lasts 0.8 s.
            EXPECT_GT(game.transition, 0);
            EXPECT_FALSE(game.throw_ball(180, 660, 180, 560, 0.05));
            for (int i = 0; i < 200; ++i) game.step(kStep);
            EXPECT_EQ(game.transition, 0);
        } else {
            EXPECT_TRUE(game.finished);
            EXPECT_EQ(count_events(game, Event::Kind::Finished), 1u);
        }
    }
    // A finished match does not move.
    const double elapsed = game.elapsed;
    game.step(1);
    EXPECT_EQ(game.elapsed, elapsed);
}

TEST(Result, IsRecordedOnceAndNotOnATie) {
    struct Case {
        const char* name;
        std::uint64_t players;
        std::array<std::uint32_t, 4> scores;
        std::array<std::uint32_t, 4> wins;
    };
    const Case cases[] = {
        {"a single leader", 3, {2, 7, 5, 0}, {0, 1, 0, 0}},
        {"a tie for the top", 2, {7, 7, 0, 0}, {0, 0, 0, 0}},
        {"solo with nothing scored", 1, {0, 0, 0, 0}, {1, 0, 0, 0}},
        {"a seat beyond the players does not count", 2, {1, 0, 9, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ready_game(c.players);
        game.scores = c.scores;
        game.record_result();
        EXPECT_EQ(game.round_wins, (std::array<std::uint32_t, 4>{}));  // not finished yet
        game.finished = true;
        game.record_result();
        game.record_result();
        EXPECT_EQ(game.round_wins, c.wins);
        EXPECT_TRUE(game.recorded);
    }
}

TEST(ReadyBall, FollowsTheGoldenSequenceOfEachDifficulty) {
    struct Case {
        std::uint32_t shot;
        Difficulty difficulty;
        double x;
    };
    const Case cases[] = {
        {0, Difficulty::Easy, -0.84},
        {0, Difficulty::Medium, -1.2549900398011133},
        {0, Difficulty::Hard, -1.7758080034852013},
        {1, Difficulty::Medium, 1.5 * std::sqrt(0.2360679775)},
        {1, Difficulty::Hard, 2 * std::cbrt(0.2360679775)},
        {2, Difficulty::Easy, 1.2 * (2 * (2 * 0.61803398875 - 1) - 1)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ready_x_for_shot(c.shot, c.difficulty), c.x, 1e-9) << c.shot;
    }
    for (Difficulty d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) {
        EXPECT_EQ(ready_x_for_shot(0, d), first_ready_x(d));
    }
}

TEST(Validity, RefusesWhatWouldBreakTheRules) {
    struct Case {
        const char* name;
        void (*spoil)(Game&);
        bool valid;
    };
    const Case cases[] = {
        {"a new match", [](Game&) {}, true},
        {"no players", [](Game& g) { g.humans = g.count = 0; }, false},
        {"five players", [](Game& g) { g.humans = g.count = 5; }, false},
        {"count unlike humans", [](Game& g) { g.count = 1; }, false},
        {"turn past the players", [](Game& g) { g.turn = 2; }, false},
        {"33 balls", [](Game& g) { g.balls.assign(33, Ball{}); }, false},
        {"a score of 10000", [](Game& g) { g.scores[1] = 10000; }, false},
        {"any round wins", [](Game& g) { g.round_wins[0] = 4000000000u; }, true},
        {"a clock that is not finite", [](Game& g) { g.remaining = std::numeric_limits<double>::infinity(); }, false},
        {"an accumulator of a million", [](Game& g) { g.accumulator = 1e6; }, false},
        {"any countdown", [](Game& g) { g.countdown = 1e300; }, true},
        {"a ball far away",
         [](Game& g) {
             g.balls.push_back(Ball{.p = {0, 0, 10000}});
         },
         false},
        {"a ball of no age", [](Game& g) { g.balls.push_back(Ball{.age = std::nan("")}); }, false},
    };
    for (const Case& c : cases) {
        Game game = new_game(2, Difficulty::Medium);
        c.spoil(game);
        EXPECT_EQ(game.is_valid(), c.valid) << c.name;
    }
}

TEST(Validity, AStoredLeftoverIsAdmittedAsLessThanOneStep) {
    Game game = ready_game();
    game.accumulator = 999999;
    game.admit_stored();
    EXPECT_LT(game.accumulator, kStep);
    game.running = true;
    game.step(1e-9);
    EXPECT_LE(game.elapsed, kStep);
    game.accumulator = -5;
    game.admit_stored();
    EXPECT_EQ(game.accumulator, 0);
}

}  // namespace
}  // namespace basketball
