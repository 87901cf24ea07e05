// Tic-Tac-Toe: the computer's largest decision, answering a corner opening (eight empty cells, a
// full search below each of them, no pruning), which runs inside one frame on the UI thread and
// must stay under 1 ms; and the draw list of a finished round at 1280 × 800 with the celebration
// over it, which must stay under 4 ms.

#include <benchmark/benchmark.h>

#include <array>
#include <optional>

#include "gamekit/bench/frame.hpp"
#include "tictactoe/draw.hpp"
#include "tictactoe/model.hpp"

namespace {

void BM_FirstDecision(benchmark::State& state) {
    std::size_t opening = 0;
    for (auto _ : state) {
        tictactoe::Cells cells{};
        cells[opening] = tictactoe::kCross;
        benchmark::DoNotOptimize(tictactoe::computer_choice(cells));
        opening = (opening + 1) % 9;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstDecision)->Unit(benchmark::kMicrosecond);

void BM_FinishedRoundFrame(benchmark::State& state) {
    tictactoe::Match match = tictactoe::Match::create(1);
    for (std::size_t cell : {0, 1, 8}) {
        match.play(cell);
        match.computer_step(tictactoe::kComputerWait);
    }
    std::array<double, 9> scale{};
    scale.fill(1.0);
    qel_core::image::Image cross(1, {});
    qel_core::image::Image ring(2, {});
    tictactoe::MarkImages marks = [&](std::size_t sprite, double) -> std::optional<qel_core::image::Image> {
        return sprite == 0 ? cross : ring;
    };
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        tictactoe::paint_board(painter, match, true, 4, scale, marks, 0.6, width, height);
    });
}
BENCHMARK(BM_FinishedRoundFrame)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
