// Basketball: a stalled frame (60 fixed steps) with 32 balls in flight (at most 1 ms), and the court's
// draw list at 1280 × 800 with 32 balls (at most 4 ms).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>

#include "basketball/canvases.hpp"
#include "basketball/model.hpp"

namespace {

// 32 balls spread over the court in the air, close enough to touch in places, each moving.
basketball::Game crowded_game() {
    basketball::Game game = basketball::new_game(1, basketball::Difficulty::Medium);
    game.running = true;
    for (std::size_t i = 0; i < basketball::kMaxBalls; ++i) {
        const double k = static_cast<double>(i);
        game.balls.push_back(basketball::Ball{.p = {-4 + 0.25 * k, -2 + 0.3 * static_cast<double>(i % 8), 9 + 0.45 * k},
                                              .v = {0.5 - 0.03 * k, 8 + 0.2 * k, 6 + 0.1 * k},
                                              .spin = 0.3 * k});
    }
    return game;
}

void BM_StalledFrameWith32Balls(benchmark::State& state) {
    const basketball::Game start = crowded_game();
    basketball::Game game = start;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        state.ResumeTiming();
        // A frame that took a whole second: the match takes in a quarter of it, 60 steps.
        game.step(1.0);
        benchmark::DoNotOptimize(game.balls.data());
    }
}
BENCHMARK(BM_StalledFrameWith32Balls)->Unit(benchmark::kMicrosecond);

void BM_CourtDrawListWith32Balls(benchmark::State& state) {
    const basketball::Game game = crowded_game();
    const std::optional<qel_core::image::Image> sheet = qel_core::image::Image(7, {});
    for (auto _ : state) {
        basketball::Painter painter;
        basketball::draw_court_canvas(painter, game, sheet, basketball::DesignPoint{200, 600}, 0, 1280, 800);
        benchmark::DoNotOptimize(painter.commands.data());
    }
}
BENCHMARK(BM_CourtDrawListWith32Balls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
