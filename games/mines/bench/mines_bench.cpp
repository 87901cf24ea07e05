// Mines: first reveals with their flood on the Hard landscape board (20 × 12), the draw lists of
// two frames in a row of that board in mid-explosion (ripples running, 26 sparks, the shake), and
// one frame in the middle of a wide opening, where nearly every cell is still uncovering: on the
// largest board a stored game may have (20 × 12) and on fields of 100 × 100 and 300 × 300, which
// can be made though never stored or dealt, to show that a frame costs in proportion to the cells
// and their commands, not to the cells times the openings (at 300 × 300 the list of some 277,000
// commands itself makes each cell dearer); and the frames a reveal repaints the board in. Every
// frame must stay well under 4 ms on the largest admitted board.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamekit/bench/frame.hpp"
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
    // Two frames of the shake in turn, one display frame apart: the board stands elsewhere in each.
    mines::Effects next = effects;
    next.tick(1.0 / 60);
    mines::BoardView view{.pressed = std::nullopt, .cursor = 42};
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t frame) {
            mines::paint_board(painter, width, height, board, frame == 0 ? effects : next, view);
        });
}
BENCHMARK(BM_ExplodingFrame)->Apply(gamekit::bench::frame_sizes);

// The frames a reveal repaints the board in: a board in mid-game, a few flags out, and in each
// frame one more cell opened than in the last, its opening done, through more boards than the
// canvas keeps pictures for, so that each frame paints the board's picture anew.
void BM_RevealFrame(benchmark::State& state) {
    mines::Board board = mines::Board::create(kHard.cols, kHard.rows, kHard.mines, 7);
    board.reveal(130);
    for (std::uint64_t cell = 0; cell < 6; ++cell) {
        if (board.state[cell] == mines::CellState::Hidden) board.toggle_flag(cell);
    }
    std::vector<mines::Board> boards{board};
    for (std::uint64_t cell = 0; cell < board.cells() && boards.size() < 64; ++cell) {
        if (board.state[cell] != mines::CellState::Hidden || board.mine[cell] != 0) continue;
        board.reveal(cell);
        boards.push_back(board);
    }
    const mines::Effects still;
    const mines::BoardView view{.pressed = std::nullopt, .cursor = 42};
    std::size_t drawn = 0;
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        mines::paint_board(painter, width, height, boards[drawn++ % boards.size()], still, view);
    });
    state.counters["boards"] = static_cast<double>(boards.size());
}
BENCHMARK(BM_RevealFrame)->Apply(gamekit::bench::frame_sizes);

// A first reveal on a field with one mine per hundred cells opens most of it at once; a few frames
// later nearly every opened cell is still uncovering, each with its own entry among the openings.
void BM_WideOpeningFrame(benchmark::State& state) {
    const auto cols = static_cast<std::uint64_t>(state.range(0));
    const auto rows = static_cast<std::uint64_t>(state.range(1));
    mines::Board board = mines::Board::create(cols, rows, cols * rows / 100, 11);
    const std::uint64_t tapped = board.cells() / 2 + cols / 2;
    mines::Layout layout = mines::Layout::of(1280, 800, cols, rows);
    mines::Effects effects;
    effects.start(board.reveal(tapped), tapped, board.cols, layout);
    effects.tick(0.05);
    mines::BoardView view{.pressed = std::nullopt, .cursor = tapped};
    std::size_t commands = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        mines::paint_board(painter, 1280, 800, board, effects, view);
        commands = painter.commands.size();
        benchmark::DoNotOptimize(painter.commands.data());
    }
    state.counters["cells"] = static_cast<double>(board.cells());
    state.counters["openings"] = static_cast<double>(effects.openings.size());
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(board.cells()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WideOpeningFrame)
    ->Args({static_cast<std::int64_t>(kHard.cols), static_cast<std::int64_t>(kHard.rows)})
    ->Args({100, 100})
    ->Args({300, 300})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
