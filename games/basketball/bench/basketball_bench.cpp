// Basketball: a stalled frame (60 fixed steps) with 32 balls in flight (at most 1 ms), the court's
// draw list at 1280 × 800 with 32 balls (at most 4 ms), and that list with its replay at 1920 × 1080
// and 1280 × 800 (together within 4 ms).

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <optional>

#include "gamekit/bench/frame.hpp"
#include "basketball/canvases.hpp"
#include "basketball/model.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_raster/replay.hpp"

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

// The crowded court as a player sees it at 1920 × 1080 and 1280 × 800 (argument 0 or 1): its draw list
// lowered as the canvas lowers it, and its replay by a canvas that keeps its layers, every ball a
// cell of a sheet as the sprites render it: in play, where the clouds drift and every ball flies each
// frame, and as the first frame, whose canvas keeps nothing yet.
constexpr std::array<std::array<int, 2>, 2> kScreens = {{{1920, 1080}, {1280, 800}}};

void BM_CourtDrawAndLowerWith32Balls(benchmark::State& state) {
    const auto [width, height] = kScreens[static_cast<std::size_t>(state.range(0))];
    const basketball::Game game = crowded_game();
    const std::optional<qel_core::image::Image> sheet = qel_core::image::Image(7, {});
    for (auto _ : state) {
        basketball::Painter painter;
        basketball::draw_court_canvas(painter, game, sheet, basketball::DesignPoint{200, 600}, 0, width, height);
        benchmark::DoNotOptimize(qel_spec::lower_canvas(painter.commands));
    }
}
BENCHMARK(BM_CourtDrawAndLowerWith32Balls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReplayTheCrowdedCourtInPlay(benchmark::State& state) {
    const std::optional<qel_core::image::Image> sheet = qel_core::image::Image(7, {});
    std::array<basketball::Game, 2> frames = {crowded_game(), crowded_game()};
    frames[1].step(1.0 / 60);
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height,
                                          std::size_t n) {
        basketball::draw_court_canvas(painter, frames[n], sheet, basketball::DesignPoint{200, 600}, 0, width, height);
    });
}
BENCHMARK(BM_ReplayTheCrowdedCourtInPlay)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
