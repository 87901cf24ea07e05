// Properties of the jar's physics over many steps: no energy from nowhere, no fruit through the
// floor or through another fruit, and the same fruits whatever the frame rate.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fruitmerge/collision.hpp"
#include "fruitmerge/model.hpp"

namespace fruitmerge {
namespace {

// A few outlines: a square, a hexagon and a circle's worth of kinds.
Shapes test_outlines() {
    Shapes shapes(kKinds);
    shapes[1] = {{-0.45, -0.45}, {0.45, -0.45}, {0.45, 0.45}, {-0.45, 0.45}};
    for (int i = 0; i < 6; ++i) {
        double a = i * std::acos(-1.0) / 3;
        shapes[3].push_back({0.5 * std::cos(a), 0.5 * std::sin(a)});
    }
    return shapes;
}

// Fruits of mixed kinds scattered over the jar with seeded speeds and spins, none able to merge.
Game seeded_jar(std::uint64_t seed, std::size_t count) {
    Game game = Game::create(seed, test_outlines());
    std::uint64_t state = seed;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (std::size_t i = 0; i < count; ++i) {
        Fruit fruit;
        fruit.kind = static_cast<std::uint64_t>(next() * 5);
        fruit.p = {60 + next() * 610, 100 + next() * 740};
        fruit.v = {next() * 400 - 200, next() * 400 - 200};
        fruit.spin = next() * 10 - 5;
        fruit.angle = next() * 6;
        fruit.merge_age = -1e9;
        game.fruits.push_back(fruit);
    }
    return game;
}

double energy(const Game& game) {
    double total = 0;
    for (const Fruit& f : game.fruits) {
        total += 0.5 * mass_of(f.kind) * (f.v.x * f.v.x + f.v.y * f.v.y) + 0.5 * inertia_of(f.kind) * f.spin * f.spin;
    }
    return total;
}

// The step with gravity taken back out: what the contacts and walls do to the energy.
TEST(FruitPhysicsProperties, WithoutGravityEnergyNeverRises) {
    Game game = seeded_jar(2024, 40);
    for (int step = 0; step < 240; ++step) {
        const double before = energy(game);
        for (Fruit& f : game.fruits) f.v.y -= kGravityStep;
        game.update(kStep);
        ASSERT_LE(energy(game), before * (1 + 1e-9) + 1e-9) << "step " << step;
    }
}

TEST(FruitPhysicsProperties, TheSmallestFruitNeverTunnels) {
    // Onto the floor from the drop height: it stays inside, above the floor.
    Game game = Game::create(1, test_outlines());
    Fruit drop;
    drop.kind = 0;
    drop.p = {365.5, kDropY};
    drop.v = {0, kDropSpeed};
    game.fruits = {drop};
    for (int step = 0; step < 400; ++step) {
        game.update(kStep);
        ASSERT_LE(game.fruits[0].p.y, kDepth - radius_of(0) + 1) << step;
    }

    // Onto a resting pile of big fruits: never below the top of the fruit under it.
    Game pile = Game::create(1, test_outlines());
    for (int i = 0; i < 3; ++i) {
        Fruit big;
        big.kind = 6;
        big.p = {105 + 210.0 * i, kDepth - 105};
        big.merge_age = -1e9;
        pile.fruits.push_back(big);
    }
    for (int step = 0; step < 240; ++step) pile.update(kStep);
    Fruit small;
    small.kind = 0;
    small.p = {pile.fruits[1].p.x, kDropY};
    small.v = {0, kDropSpeed};
    small.merge_age = -1e9;
    pile.fruits.push_back(small);
    pile.settle = 0;
    for (int step = 0; step < 600; ++step) {
        pile.update(kStep);
        const Fruit& s = pile.fruits.back();
        for (std::size_t i = 0; i + 1 < pile.fruits.size(); ++i) {
            const Fruit& b = pile.fruits[i];
            ASSERT_GT(Vec2::distance(s.p, b.p), radius_of(6) - radius_of(0)) << "inside fruit " << i << " at " << step;
        }
        ASSERT_LT(s.p.y, kDepth) << step;
        ASSERT_GT(s.p.x, 0);
        ASSERT_LT(s.p.x, kWidth);
    }
}

// Runs `frames` of `dt` and counts the fixed steps taken.
std::size_t run_frames(Game& game, double dt, std::size_t steps_wanted) {
    std::size_t steps = 0;
    while (steps < steps_wanted) {
        double before = game.accumulator;
        game.update(dt);
        // Each step takes exactly kStep off what the frame added.
        steps += static_cast<std::size_t>(std::llround((before + std::fmin(dt, 0.1) - game.accumulator) / kStep));
    }
    return steps;
}

TEST(FruitPhysicsProperties, FrameRatesGiveTheSameFruitsAtTheSameStepCount) {
    const Game start = seeded_jar(77, 30);
    // Frames of 1/30 s hold four steps, of 1/60 s two and of 1/144 s less than one: count steps,
    // compare bit for bit (what the contacts carry from step to step included).
    Game slow = start;
    std::size_t slow_steps = 0;
    while (slow_steps < 120) slow_steps += run_frames(slow, 1.0 / 30, 1);
    for (double dt : {1.0 / 60, 1.0 / 144}) {
        Game other = start;
        std::size_t steps = 0;
        while (steps < slow_steps) steps += run_frames(other, dt, 1);
        ASSERT_EQ(slow_steps, steps) << dt;
        ASSERT_EQ(slow.fruits.size(), other.fruits.size()) << dt;
        for (std::size_t i = 0; i < slow.fruits.size(); ++i) {
            EXPECT_EQ(slow.fruits[i], other.fruits[i]) << dt << " fruit " << i;
        }
        ASSERT_EQ(slow.carried.pairs.size(), other.carried.pairs.size()) << dt;
        for (std::size_t k = 0; k < slow.carried.pairs.size(); ++k) {
            EXPECT_EQ(slow.carried.pairs[k].normal, other.carried.pairs[k].normal) << dt;
        }
    }
}

}  // namespace
}  // namespace fruitmerge
