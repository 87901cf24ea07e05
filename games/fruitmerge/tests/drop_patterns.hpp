#pragma once
// Seeded games of the ways a player fills the jar, for the jar's tests and its long benchmark run:
// drops at random columns with random pauses, every drop against a wall, the largest fruit in hand
// dropped on a pile that has fallen asleep, long games of 90 drops, and quick ones of 30 drops 0.75 s
// apart. After its last drop each game runs on until its physics sleeps, and every step is watched:
// how long after the last drop or merge the pile slept, and whether a step with neither raised the
// jar's energy (motion and height) beyond rounding.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "fruitmerge/model.hpp"

namespace fruitmerge::patterns {

enum class Columns : std::uint8_t { Random, Walls };

struct Pattern {
    const char* name;
    int drops;
    Columns columns;
    // The pause after each drop: from `pause` to `pause + spread` seconds.
    double pause;
    double spread;
    // Before the last drop the pile sleeps, and the last is the largest kind in hand.
    bool largest_on_sleeping_pile;
};

inline constexpr Pattern kPatterns[] = {
    {"random columns", 30, Columns::Random, 0.4, 0.5, false},
    {"every drop at a wall", 30, Columns::Walls, 0.4, 0.5, false},
    {"the largest fruit on a sleeping pile", 24, Columns::Random, 0.4, 0.5, true},
    {"90 drops", 90, Columns::Random, 0.4, 0.5, false},
    {"30 drops 0.75 s apart", 30, Columns::Random, 0.75, 0, false},
};

// Seeded numbers in [0, 1).
struct Numbers {
    std::uint64_t state;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
};

// Motion and height together, with the jar's gravity; height counted up from the floor.
inline double energy(const Game& game) {
    double total = 0;
    for (const Fruit& f : game.fruits) {
        total += 0.5 * mass_of(f.kind) * (f.v.x * f.v.x + f.v.y * f.v.y) + 0.5 * inertia_of(f.kind) * f.spin * f.spin +
                 mass_of(f.kind) * 896 * (kDepth - f.p.y);
    }
    return total;
}

// The rounding of the energy's sums: a few parts in 10^12 of the jar's energy.
inline double rounding(double energy) { return 1e-11 * std::fabs(energy) + 1e-9; }

struct Outcome {
    // Seconds from the last drop or merge until the physics slept; infinity when it never did within
    // the time allowed.
    double sleep = 0;
    // The most a step with no drop or merge raised the energy by, beyond rounding (0 or less: never).
    double rise = -std::numeric_limits<double>::infinity();
    // The same, over the steps a second or more after the last drop or merge, once the fruit they
    // brought has found its place.
    double settled_rise = -std::numeric_limits<double>::infinity();
    // How fast the fastest fruit moved when the physics fell asleep.
    double moving_at_sleep = 0;
    // The game ended by overflow: its fruits froze and there is no sleep to wait for.
    bool finished = false;
    std::size_t steps = 0;
};

// One step, watched.
inline void step(Game& game, Outcome& outcome, double& since) {
    const std::size_t before = game.fruits.size();
    const double start = energy(game);
    const bool stepping = !game.asleep() && !game.finished && !game.fruits.empty();
    const Update update = game.update(kStep);
    const bool merged =
        std::any_of(update.cues.begin(), update.cues.end(), [](const Cue& cue) { return cue.kind == kMergeCue; }) ||
        game.fruits.size() != before;
    if (!stepping) return;
    ++outcome.steps;
    since = merged ? 0 : since + kStep;
    if (merged) return;
    const double rise = energy(game) - start - rounding(start);
    outcome.rise = std::fmax(outcome.rise, rise);
    if (since >= 1) outcome.settled_rise = std::fmax(outcome.settled_rise, rise);
}

inline double fastest(const Game& game) {
    double most = 0;
    for (const Fruit& f : game.fruits) most = std::fmax(most, f.v.length() + std::fabs(f.spin) * radius_of(f.kind));
    return most;
}

// Runs until the physics sleeps or `limit` seconds have passed; the seconds since the last drop or
// merge when it fell asleep, or infinity.
inline double run_to_sleep(Game& game, Outcome& outcome, double& since, double limit) {
    for (int s = 0; s < static_cast<int>(limit / kStep); ++s) {
        if (game.asleep() || game.finished) break;
        step(game, outcome, since);
    }
    if (game.finished) return 0;
    return game.asleep() ? since : std::numeric_limits<double>::infinity();
}

inline void drop_at(Game& game, double column, double& since) {
    game.aim = column;
    game.delay = 0;
    game.drop();
    since = 0;
}

// One seeded game of the pattern, with the given outlines.
inline Outcome play(const Pattern& pattern, std::uint64_t seed, const Shapes& shapes) {
    Outcome outcome;
    Game game = Game::create(seed, shapes);
    // The easiest line: the long games fill the jar to the brim.
    game.difficulty = 0;
    Numbers numbers{seed * 2654435761ULL + 7};
    double since = 0;
    for (int d = 0; d < pattern.drops && !game.finished; ++d) {
        const bool last = d + 1 == pattern.drops;
        if (last && pattern.largest_on_sleeping_pile) {
            run_to_sleep(game, outcome, since, 30);
            game.next[0] = 4;
        }
        double column = numbers.next() * kWidth;
        if (pattern.columns == Columns::Walls) column = numbers.next() < 0.5 ? 0 : kWidth;
        drop_at(game, column, since);
        const int pause = static_cast<int>((pattern.pause + pattern.spread * numbers.next()) / kStep);
        for (int s = 0; s < pause && !game.finished; ++s) step(game, outcome, since);
    }
    // A pile may take the merges it holds one after another; each starts the five seconds again.
    outcome.sleep = run_to_sleep(game, outcome, since, 60);
    outcome.finished = game.finished;
    if (game.asleep()) outcome.moving_at_sleep = fastest(game);
    return outcome;
}

}  // namespace fruitmerge::patterns
