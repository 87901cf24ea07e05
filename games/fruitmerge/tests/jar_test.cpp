// The jar as a player meets it, with the shipped outlines: after every step every fruit lies inside
// the floor and both walls; a pile the game can build comes to rest and its physics falls asleep;
// no step without a drop or merge gains energy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "drop_patterns.hpp"
#include "fruitmerge/collision.hpp"
#include "fruitmerge/documents.hpp"
#include "fruitmerge/model.hpp"

namespace fruitmerge {
namespace {

const Shapes& shipped_outlines() {
    static const Shapes shapes = [] {
        std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/fruitmerge/colliders.json", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return read_colliders(text.str()).value_or(Shapes{});
    }();
    return shapes;
}

// Seeded numbers in [0, 1) for the columns and waits of a test game.
struct Numbers {
    std::uint64_t state;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
};

// A rounding step at the jar's scale: how far an outline may reach past a wall.
constexpr double kRounding = 1e-9;

// The fruit's outline as the physics places it: its world points, or none for a circle.
std::vector<Vec2> outline_of(const Game& game, const Fruit& fruit) {
    if (fruit.kind < game.shapes.size() && !game.shapes[fruit.kind].empty()) {
        return collision::world_points(game.shapes[fruit.kind], fruit);
    }
    return {};
}

// How far the fruit reaches into the left wall, the right wall and the floor (negative: clear).
std::array<double, 3> depths(const Game& game, const Fruit& fruit) {
    const std::vector<Vec2> points = outline_of(game, fruit);
    if (points.empty()) {
        const double r = radius_of(fruit.kind);
        return {r - fruit.p.x, fruit.p.x + r - kWidth, fruit.p.y + r - kDepth};
    }
    std::array<double, 3> deepest{-1e300, -1e300, -1e300};
    for (Vec2 q : points) {
        deepest[0] = std::fmax(deepest[0], -q.x);
        deepest[1] = std::fmax(deepest[1], q.x - kWidth);
        deepest[2] = std::fmax(deepest[2], q.y - kDepth);
    }
    return deepest;
}

struct Watch {
    double deepest = -1e300;
    double centre_out = -1e300;
    void see(const Game& game) {
        for (const Fruit& f : game.fruits) {
            for (double d : depths(game, f)) deepest = std::fmax(deepest, d);
            centre_out = std::fmax(centre_out, std::fmax(-f.p.x, std::fmax(f.p.x - kWidth, f.p.y - kDepth)));
        }
    }
};

// Drops `drops` fruits at seeded columns with seeded pauses; calls `after_step` after every step.
template <typename F>
Game play(std::uint64_t seed, int drops, F&& after_step) {
    Game game = Game::create(seed, shipped_outlines());
    Numbers numbers{seed * 2654435761ULL + 1};
    for (int d = 0; d < drops && !game.finished; ++d) {
        game.aim = numbers.next() * kWidth;
        game.delay = 0;
        game.drop();
        const int wait = 48 + static_cast<int>(numbers.next() * 60);
        for (int s = 0; s < wait && !game.finished; ++s) {
            game.update(kStep);
            after_step(game);
        }
    }
    return game;
}

// Steps until the physics sleeps; the seconds it took, or infinity after `limit` seconds.
double time_to_sleep(Game& game, double limit) {
    for (int s = 0; s < static_cast<int>(limit * 120); ++s) {
        if (game.asleep()) return s * kStep;
        game.update(kStep);
    }
    return game.asleep() ? limit : std::numeric_limits<double>::infinity();
}

// After every step of every game: no centre outside, no outline past a wall. (A fruit may end a step
// moving into a wall it has just reached: the step's contacts answer it before it moves again.)
void expect_inside(const Watch& watch, const std::string& name) {
    EXPECT_LE(watch.deepest, kRounding) << name;
    EXPECT_LE(watch.centre_out, 0) << name;
}

TEST(FruitJar, SeededGamesKeepEveryFruitInsideAfterEveryStep) {
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        Watch watch;
        play(seed, 30, [&](const Game& game) { watch.see(game); });
        expect_inside(watch, "seed " + std::to_string(seed));
    }
}

TEST(FruitJar, ALargeFruitDroppedOnASmallOneAgainstAWallPushesNoneOut) {
    // The small one lies in the corner; the large one comes down on it, pressed to the same wall.
    struct Case {
        std::string name;
        std::uint64_t small, large;
        double column;
    };
    const std::vector<Case> cases = {
        {"kind 4 on kind 0 at the right wall", 0, 4, kWidth},
        {"kind 4 on kind 0 at the left wall", 0, 4, 0},
        {"kind 3 on kind 1 at the right wall", 1, 3, kWidth},
        {"kind 4 on kind 0 a little off the right wall", 0, 4, kWidth - 80},
    };
    for (const Case& c : cases) {
        Game game = Game::create(5, shipped_outlines());
        Watch watch;
        game.next[0] = c.small;
        game.aim = c.column;
        game.delay = 0;
        game.drop();
        for (int s = 0; s < 120; ++s) game.update(kStep);
        game.next[0] = c.large;
        game.aim = c.column;
        game.delay = 0;
        game.drop();
        // Faster than a drop: as if it had fallen from high above the jar.
        game.fruits.back().v = {c.column > kMiddle ? 300.0 : -300.0, 1300};
        for (int s = 0; s < 360; ++s) {
            game.update(kStep);
            watch.see(game);
        }
        expect_inside(watch, c.name);
    }
}

TEST(FruitJar, EveryKindAloneFallsAsleepSoonAfterItsDrop) {
    // Dropped in the middle and against either wall; the rest test needs a second of age, then half
    // a second at rest. A fruit landing on a corner off its centre turns, and one that comes to
    // balance on a corner tips over: the slowest (kind 2) sleeps after 4.2 s.
    for (std::uint64_t kind = 0; kind < kKinds; ++kind) {
        for (double column : {kMiddle, 0.0, kWidth}) {
            Game game = Game::create(1, shipped_outlines());
            const double r = radius_of(kind);
            Fruit fruit;
            fruit.kind = kind;
            fruit.p = {std::clamp(column, r, kWidth - r), kDropY};
            fruit.v = {0, kDropSpeed};
            game.fruits = {fruit};
            EXPECT_LE(time_to_sleep(game, 20), 5.0) << "kind " << kind << " at " << column;
        }
    }
}

TEST(FruitJar, StacksOfTwoAndThreeFallAsleep) {
    // Fruits of two kinds (no merge) dropped half a second apart in one column: in the middle they
    // roll off one another, at a wall they lean on it. A fruit leaning on the wall, which has no
    // friction, may slide off the one beneath it seconds later, and that one then glides along the
    // floor, slowed only by the floor's drag: the slowest (three from kind 4 at the right wall)
    // sleeps after 6.2 s (8.4 s before the contacts were solved ahead of the motion).
    for (int count = 2; count <= 3; ++count) {
        for (std::uint64_t kind = 0; kind < 5; ++kind) {
            for (double column : {kMiddle, 0.0, kWidth}) {
                Game game = Game::create(1, shipped_outlines());
                for (int k = 0; k < count; ++k) {
                    game.next[0] = (kind + 2 * k) % 5;
                    game.aim = column;
                    game.delay = 0;
                    game.drop();
                    for (int s = 0; s < 60; ++s) game.update(kStep);
                }
                const std::string name =
                    std::to_string(count) + " from kind " + std::to_string(kind) + " at " + std::to_string(column);
                ASSERT_EQ(game.fruits.size(), static_cast<std::size_t>(count)) << name;
                EXPECT_LE(time_to_sleep(game, 20), 7.0) << name;
                // Asleep, nothing moves; a drop wakes it.
                const std::vector<Fruit> still = game.fruits;
                game.update(kStep);
                EXPECT_EQ(game.fruits, still) << name;
                game.delay = 0;
                game.drop();
                EXPECT_FALSE(game.asleep()) << name;
            }
        }
    }
}

double kinetic_energy(const Game& game) {
    double total = 0;
    for (const Fruit& f : game.fruits) {
        total += 0.5 * mass_of(f.kind) * (f.v.x * f.v.x + f.v.y * f.v.y) + 0.5 * inertia_of(f.kind) * f.spin * f.spin;
    }
    return total;
}

TEST(FruitJar, TheRestClockRunsThroughKicksButNotThroughMotion) {
    // Three fruits that fell asleep on the floor, woken (as a load wakes them) and disturbed as
    // they settle again: a fruit kicked up off the floor at a few units a second now and then lands
    // where it lay, and the pile sleeps once it has; a fruit set sliding along the floor, now and
    // then or all the time, keeps it awake.
    struct Case {
        std::string name;
        Vec2 kick;  // the speed given to fruit 1
        int every;  // after every so many steps
        bool sleeps;
    };
    const std::vector<Case> cases = {
        {"undisturbed", {0, 0}, 0, true},
        {"kicked up at 3 units a second every 9 steps", {0, -3}, 9, true},
        {"kicked up at 15 units a second every 20 steps", {0, -15}, 20, true},
        {"set sliding at 3 units a second every 20 steps", {3, 0}, 20, false},
        {"kept sliding at 3 units a second", {3, 0}, 1, false},
    };
    Game asleep = Game::create(1, shipped_outlines());
    for (std::uint64_t kind : {3, 0, 1}) {
        asleep.next[0] = kind;
        asleep.aim = kMiddle;
        asleep.delay = 0;
        asleep.drop();
        for (int s = 0; s < 60; ++s) asleep.update(kStep);
    }
    ASSERT_LE(time_to_sleep(asleep, 20), 20);
    for (const Case& c : cases) {
        Game game = asleep;
        game.settle = 0;
        bool slept = false;
        for (int s = 1; s <= 240 && !slept; ++s) {
            if (c.every > 0 && s % c.every == 0) game.fruits[1].v = c.kick;
            game.update(kStep);
            slept = game.asleep();
        }
        EXPECT_EQ(slept, c.sleeps) << c.name;
        if (slept) {
            EXPECT_LT(patterns::fastest(game), 1) << c.name;
        }
    }
}

TEST(FruitJar, AtRestNoEnergyComesFromNowhere) {
    // Once a stack has first passed the rest test, its motion stays within what the test allows
    // (every fruit below 1 unit a second) until it sleeps.
    for (double column : {kMiddle, 0.0}) {
        Game game = Game::create(1, shipped_outlines());
        for (std::uint64_t kind : {3, 0, 1}) {
            game.next[0] = kind;
            game.aim = column;
            game.delay = 0;
            game.drop();
            for (int s = 0; s < 60; ++s) game.update(kStep);
        }
        double allowed = 0;
        for (const Fruit& f : game.fruits) allowed += 0.5 * mass_of(f.kind);
        bool resting = false;
        for (int s = 0; s < 1200 && !game.asleep(); ++s) {
            game.update(kStep);
            resting = resting || game.settle > 0;
            if (resting) {
                ASSERT_LE(kinetic_energy(game), allowed) << column << " step " << s;
            }
        }
        EXPECT_TRUE(game.asleep()) << column;
    }
}

// The fastest motion in the jar as the rest test measures it.
double fastest(const Game& game) {
    double most = 0;
    for (const Fruit& f : game.fruits) most = std::fmax(most, f.v.length() + std::fabs(f.spin) * radius_of(f.kind));
    return most;
}

// Motion and height together: the pile may turn height into speed, never gain both.
double total_energy(const Game& game) {
    double total = kinetic_energy(game);
    for (const Fruit& f : game.fruits) total += mass_of(f.kind) * 896 * (kDepth - f.p.y);
    return total;
}

TEST(FruitJar, SeededPilesFallAsleepSoonAfterTheLastDropOrMerge) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const std::string name = "seed " + std::to_string(seed);
        Watch watch;
        Game game = play(seed, 30, [&](const Game& g) { watch.see(g); });
        ASSERT_FALSE(game.finished) << name;
        // From the last drop on, no drops: the pile settles, merging where two of a kind meet.
        int since_event = 0;
        std::size_t count = game.fruits.size();
        // A merge makes a bigger fruit in the place of two, which pushes its neighbours aside and
        // up; every other step may only lose energy, to the rounding of the sums.
        double rise = -1e300;
        for (int s = 0; s < 20 * 120 && !game.asleep(); ++s) {
            const double energy = total_energy(game);
            game.update(kStep);
            watch.see(game);
            ++since_event;
            if (game.fruits.size() != count) {
                count = game.fruits.size();
                since_event = 0;
                continue;
            }
            rise = std::fmax(rise, total_energy(game) - energy - patterns::rounding(energy));
        }
        EXPECT_TRUE(game.asleep()) << name << ", fastest " << fastest(game);
        EXPECT_LE(since_event * kStep, 5.0) << name;
        EXPECT_LE(rise, 0) << name;
        expect_inside(watch, name);
    }
}

TEST(FruitJar, HardHitsIntoSleepingPilesGiveNoEnergyBack) {
    // A fruit thrown down into a sleeping pile at 1,000 units a second stops within a step or two.
    // What stopped it must not come back as the next steps begin, neither as speed nor as a push
    // out of what the hit pressed in: no later step gains energy, to the rounding of the sums.
    // Carried whole into the next step, the impulse that stopped it gave back up to half of what the
    // hit lost; pushed out of the pile it had sunk into, it gave back 2 to 5 %.
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        const std::string name = "seed " + std::to_string(seed);
        Numbers numbers{seed * 77 + 1};
        Game game = Game::create(seed, shipped_outlines());
        game.difficulty = 0;
        for (int d = 0; d < 12; ++d) {
            game.aim = numbers.next() * kWidth;
            game.delay = 0;
            game.drop();
            for (int s = 0; s < 60; ++s) game.update(kStep);
        }
        ASSERT_LE(time_to_sleep(game, 10), 10) << name;
        Fruit hard{.kind = 4, .p = {100 + numbers.next() * 500, 300}, .v = {0, 1000}, .age = 2, .merge_age = -100};
        game.fruits.push_back(hard);
        game.settle = 0;
        const double before = patterns::energy(game);
        double lost = 0, rise = -1e300;
        for (int s = 0; s < 240; ++s) {
            const std::size_t count = game.fruits.size();
            const double start = patterns::energy(game);
            game.update(kStep);
            ASSERT_EQ(game.fruits.size(), count) << name;
            const double end = patterns::energy(game);
            if (lost == 0) {
                // The hit: the step that takes a fifth of the thrown fruit's motion or more.
                if (start - end > 0.2 * 0.5 * mass_of(4) * 1000 * 1000) lost = before - end;
                continue;
            }
            rise = std::fmax(rise, end - start - patterns::rounding(start));
        }
        ASSERT_GT(lost, 0) << name;
        EXPECT_LE(rise, 0) << name;
    }
}

TEST(FruitJar, EveryDropPatternFallsAsleepSoonAfterItsLastDropOrMerge) {
    // Two seeded games of each way of filling the jar (the benchmark plays 100 of each): each pile
    // sleeps within five seconds of its last drop or merge, only once it has stopped moving, and no
    // step without a drop or merge gains energy beyond the rounding of the sums. Over the
    // benchmark's 500 games the longest took 7.2 s and 3 took more than 5 (a fruit sliding off
    // another along the frictionless floor); before the contacts were solved ahead of the motion,
    // 11 did, the longest 9.1 s, and steps gained up to 300,000 from pushes out of overlaps.
    for (const patterns::Pattern& pattern : patterns::kPatterns) {
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
            const std::string name = std::string(pattern.name) + ", seed " + std::to_string(seed);
            const patterns::Outcome outcome = patterns::play(pattern, seed, shipped_outlines());
            EXPECT_FALSE(outcome.finished) << name;
            EXPECT_LE(outcome.sleep, 5.0) << name;
            EXPECT_LT(outcome.moving_at_sleep, 1.0) << name;
            EXPECT_LE(outcome.rise, 0) << name;
        }
    }
}

TEST(FruitJar, FullPilesFallAsleepWithoutFruitsInsideEachOther) {
    // Rigid bodies rest apart: a pile that sank into itself under a hard landing or its own
    // weight is pushed out again as far as the energy its steps lose pays for. Full jars of 90
    // drops once slept with fruits up to 2.2 units inside each other (seed 4), now within 1.
    const patterns::Pattern& full = patterns::kPatterns[3];
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        Game game = Game::create(seed, shipped_outlines());
        game.difficulty = 0;
        patterns::Numbers numbers{seed * 2654435761ULL + 7};
        patterns::Outcome outcome;
        double since = 0;
        for (int d = 0; d < full.drops && !game.finished; ++d) {
            patterns::drop_at(game, numbers.next() * kWidth, since);
            const int pause = static_cast<int>((full.pause + full.spread * numbers.next()) / kStep);
            for (int s = 0; s < pause && !game.finished; ++s) patterns::step(game, outcome, since);
        }
        patterns::run_to_sleep(game, outcome, since, 60);
        ASSERT_TRUE(game.asleep()) << seed;
        EXPECT_LE(outcome.rise, 0) << seed;
        double deepest = 0;
        for (std::size_t i = 0; i < game.fruits.size(); ++i) {
            for (std::size_t j = i + 1; j < game.fruits.size(); ++j) {
                const Fruit& a = game.fruits[i];
                const Fruit& b = game.fruits[j];
                if (std::optional<Contact> c = contact(a, b, outline_of(game, a), outline_of(game, b))) {
                    deepest = std::fmax(deepest, c->depth);
                }
            }
        }
        EXPECT_LT(deepest, 1.0) << seed;
    }
}

// The fullest jar play reaches, as the step's benchmark builds it: 160 fruits of the two smallest
// kinds in rows, their merges held back so that none leaves.
Game full_jar() {
    Game game = Game::create(0x9e3779b97f4a7c15ULL, shipped_outlines());
    for (int i = 0; i < 160; ++i) {
        Fruit fruit;
        fruit.kind = static_cast<std::uint64_t>((i * 7 + i / 13) % 2);
        fruit.p = {30 + static_cast<double>(i % 13) * 52 + (i / 13 % 2) * 20, 870 - static_cast<double>(i / 13) * 58};
        fruit.merge_age = -100;
        game.fruits.push_back(fruit);
    }
    return game;
}

TEST(FruitJar, TheFullJarSettlesAndHoldsStill) {
    // Its fruits never pass the rest test's merge clock, so its physics does not sleep; what is
    // checked is the test's motion part: within five seconds every fruit stays below 1 unit a second
    // for half a second (the physics would sleep there), and no step gains energy.
    Game game = full_jar();
    Watch watch;
    double still = 0;
    double settled_at = -1;
    for (int s = 0; s < 8 * 120; ++s) {
        const double energy = total_energy(game);
        game.update(kStep);
        watch.see(game);
        ASSERT_LE(total_energy(game), energy + patterns::rounding(energy)) << "step " << s;
        still = fastest(game) < 1 ? still + kStep : 0;
        if (settled_at < 0 && still >= kSleepAfter) settled_at = s * kStep;
    }
    ASSERT_EQ(game.fruits.size(), 160u);
    EXPECT_GE(settled_at, 0);
    EXPECT_LE(settled_at, 5.0);
    expect_inside(watch, "full jar");
}

}  // namespace
}  // namespace fruitmerge
