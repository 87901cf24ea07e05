// Mines: first reveals with their flood on the Hard landscape board (20 × 12), and the draw list of
// one frame of that board at 1280 × 800 in mid-explosion (ripples running, 26 sparks, shake). The
// frame must stay well under 4 ms.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "mines/draw.hpp"
#include "mines/effects.hpp"
#include "mines/model.hpp"

namespace {

constexpr mines::BoardSize kHard = {20, 12, 55};

void BM_FirstRevealWithFlood(benchmark::State& state) {
    std::uint64_t seed = 1;
    std::size_t opened = 0;
    for (auto _ : state) {
        mines::Board board = mines::Board::create(kHard.cols, kHard.rows, kHard.mines, seed += 2);
        mines::Outcome outcome = board.reveal(130);
        opened += outcome.opened.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["cells_opened"] =
        benchmark::Counter(static_cast<double>(opened) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstRevealWithFlood);

void BM_ExplodingFrame(benchmark::State& state) {
    mines::Board board = mines::Board::create(kHard.cols, kHard.rows, kHard.mines, 7);
    mines::Layout layout = mines::Layout::of(1280, 800, kHard.cols, kHard.rows);
    mines::Effects effects;
    effects.start(board.reveal(130), 130, board.cols, layout);
    // Flag a few cells and set off the first mine, with the ripple of the opening still running.
    std::uint64_t mine = 0;
    while (!board.mine[mine]) ++mine;
    for (std::uint64_t cell = 0; cell < 8; ++cell) effects.start(board.toggle_flag(cell), cell, board.cols, layout);
    if (board.state[mine] == mines::CellState::Flagged) board.toggle_flag(mine);
    effects.start(board.reveal(mine), mine, board.cols, layout);
    effects.tick(0.1);
    mines::BoardView view{.pressed = std::nullopt, .cursor = 42};
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        painter.commands.reserve(4096);
        mines::paint_board(painter, 1280, 800, board, effects, view);
        benchmark::DoNotOptimize(painter.commands.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExplodingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
