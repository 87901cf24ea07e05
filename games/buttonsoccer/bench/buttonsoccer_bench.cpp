// Button Soccer: one fixed physics step with all ten discs and the ball moving (at most 20 µs), a
// stalled frame of 0.1 s, 24 steps (at most 0.5 ms), and the board's draw list at 1280 × 800 with
// the goal banner and its confetti (at most 4 ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "buttonsoccer/draw.hpp"
#include "buttonsoccer/model.hpp"

namespace {

// Every body of the kick-off layout moving in its own direction, fast enough to keep moving for
// the whole of a stalled frame.
buttonsoccer::Game everything_moving() {
    buttonsoccer::Game game = buttonsoccer::Game::create(2, 1, std::nullopt);
    for (std::size_t i = 0; i < game.bodies.size(); ++i) {
        double angle = 0.57 * static_cast<double>(i) + 0.3;
        game.bodies[i].v = {20 * std::cos(angle), 20 * std::sin(angle)};
    }
    game.moving = true;
    game.delay = 0;
    return game;
}

void BM_FixedStepElevenMoving(benchmark::State& state) {
    const buttonsoccer::Game start = everything_moving();
    buttonsoccer::Game game = start;
    std::vector<buttonsoccer::Cue> cues;
    int steps = 0;
    for (auto _ : state) {
        // Back to the same start every 200 steps, so the bodies never come to rest.
        if (++steps == 200) {
            state.PauseTiming();
            game = start;
            steps = 0;
            state.ResumeTiming();
        }
        cues.clear();
        benchmark::DoNotOptimize(game.physics_step(cues));
    }
}
BENCHMARK(BM_FixedStepElevenMoving)->Unit(benchmark::kMicrosecond);

void BM_StalledFrame(benchmark::State& state) {
    const buttonsoccer::Game start = everything_moving();
    buttonsoccer::Game game = start;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        state.ResumeTiming();
        benchmark::DoNotOptimize(game.step(0.1));
    }
}
BENCHMARK(BM_StalledFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawBoardWithBanner(benchmark::State& state) {
    buttonsoccer::Game game = everything_moving();
    for (int i = 0; i < 6; ++i) game.step(1.0 / 60);
    game.moving = false;
    game.goal_age = 1.2;
    game.last_scorer = 0;
    game.scores[0] = 2;
    game.selected = 3;
    game.drag = gamekit::Vec2{2, -9};
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        buttonsoccer::draw_board(painter, game, {}, width, height);
    });
}
BENCHMARK(BM_DrawBoardWithBanner)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
