// Sirtet: model frames per second under a scripted player (shift towards a column, turn now and
// then, soft-drop, and a new game whenever one ends), and the draw list of one frame of the board at
// 1280 × 800 with the well filled, the falling piece with its landing shadow, and a clear banner. The
// frame must stay well under 4 ms.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "gamekit/bench/frame.hpp"
#include "qel_pieces/canvas.hpp"
#include "sirtet/draw.hpp"
#include "sirtet/model.hpp"
#include "sirtet/play.hpp"

namespace {

// One frame of play at 60 frames a second, with the player's move for that frame.
void scripted_frame(sirtet::Game& game, std::uint64_t frame) {
    if (game.over) game.restart();
    std::int32_t target = static_cast<std::int32_t>((game.next * 3 + game.kind) % 8);
    if (game.pcol < target) {
        game.shift(1);
    } else if (game.pcol > target) {
        game.shift(-1);
    } else if (frame % 7 == 0) {
        game.rotate();
    } else if (frame % 3 == 0) {
        game.soft_drop();
    }
    benchmark::DoNotOptimize(sirtet::step_frame(game, 1.0 / 60.0));
}

void BM_ScriptedFrames(benchmark::State& state) {
    sirtet::Game game = sirtet::Game::fresh(0x9e3779b97f4a7c15);
    std::uint64_t frame = 0;
    std::int64_t lines = 0;
    for (auto _ : state) {
        scripted_frame(game, ++frame);
        lines = game.lines;
    }
    benchmark::DoNotOptimize(lines);
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptedFrames);

void BM_FullWellFrame(benchmark::State& state) {
    sirtet::Game game = sirtet::Game::fresh(7);
    // Rows 2 to 19 settled, one gap per row so none is complete; the piece above them.
    for (std::int32_t row = 2; row < sirtet::kRows; ++row) {
        for (std::int32_t column = 0; column < sirtet::kColumns; ++column) {
            if (column != (row * 3) % sirtet::kColumns) {
                game.grid[static_cast<std::size_t>(row * sirtet::kColumns + column)] =
                    static_cast<std::int8_t>((row + column) % 7);
            }
        }
    }
    game.kind = 0;
    game.rot = 1;
    game.prow = -3;
    game.pcol = 2;
    game.banner = sirtet::ClearBanner{4, 0.2};
    const gamekit::bench::LogicalSize size = gamekit::bench::logical_size(state);
    game.board_width = size.width;
    game.board_height = size.height;
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        sirtet::draw_board(game, painter, width, height);
    });
}
BENCHMARK(BM_FullWellFrame)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
