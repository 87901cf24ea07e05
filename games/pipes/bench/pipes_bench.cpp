// Pipes: a new 9 × 9 puzzle (network, scramble, solved check; goal under 20 µs a board), the flood
// of 81 tiles (goal under 1 µs), and the draw list of a solved 9 × 9 board at 1280 × 800 with the
// light wave running (goal at most 4 ms a frame).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "gamekit/bench/frame.hpp"
#include "pipes/draw.hpp"
#include "pipes/model.hpp"

namespace {

void BM_NewBoard9(benchmark::State& state) {
    std::uint64_t seed = 1;
    for (auto _ : state) {
        pipes::Board board = pipes::Board::create(9, seed += 2);
        benchmark::DoNotOptimize(board);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewBoard9);

void BM_Network9(benchmark::State& state) {
    std::uint64_t seed = 1;
    for (auto _ : state) {
        auto network = pipes::generate_network(9, seed += 2);
        benchmark::DoNotOptimize(network);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Network9);

void BM_Flood81(benchmark::State& state) {
    // A scrambled board and a solved one: the flood reaches a few tiles and all of them.
    const pipes::Board scrambled = pipes::Board::create(9, 12345);
    pipes::Board solved = scrambled;
    solved.tiles = pipes::generate_network(9, 12345);
    const pipes::Board& board = state.range(0) == 0 ? scrambled : solved;
    for (auto _ : state) {
        pipes::Flood flood = board.flood();
        benchmark::DoNotOptimize(flood);
    }
    state.SetLabel(state.range(0) == 0 ? "scrambled" : "solved");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Flood81)->Arg(0)->Arg(1);

void BM_DrawSolvedWithWave(benchmark::State& state) {
    pipes::Board board = pipes::Board::create(9, 777);
    board.tiles = pipes::generate_network(9, 777);
    board.locked[3] = true;
    const pipes::Flood flood = board.flood();
    pipes::BoardView view;
    view.show_selection = true;
    view.selected = 40;
    view.solved_elapsed = 0.5;
    // The wave moves on by a frame's time from one frame to the next, as in play.
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t frame) {
            view.solved_elapsed = 0.5 + static_cast<double>(frame) / 60;
            pipes::draw_board(painter, board, flood, view, width, height);
        });
}
BENCHMARK(BM_DrawSolvedWithWave)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
