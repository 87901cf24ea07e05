// Perft with bulk counting at the last level: the move generator's raw speed. Every count is
// checked against the known figure, so a fast wrong generator fails here instead of looking good.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "chessboard/move_lists.hpp"

namespace {

struct PerftCase {
    const char* fen;
    std::vector<std::uint64_t> leaves;  // depth 1, 2, ...
};

const PerftCase perft_table[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609, 119060324}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603, 193690690}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624, 11030083}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333, 15833292}},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333, 15833292}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487, 89941194}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890, 3894594, 164075551}},
};

void run(benchmark::State& state, const PerftCase& c, int depth) {
    auto position = chessboard::Position::from_fen(c.fen);
    if (!position) {
        state.SkipWithError("the position does not read");
        return;
    }
    std::uint64_t leaves = 0;
    for (auto _ : state) {
        leaves = chessboard::perft(*position, depth);
        benchmark::DoNotOptimize(leaves);
    }
    if (leaves != c.leaves[depth - 1]) state.SkipWithError("wrong leaf count");
    state.counters["leaves/s"] =
        benchmark::Counter(double(leaves) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void perft_start_6(benchmark::State& state) { run(state, perft_table[0], 6); }
BENCHMARK(perft_start_6)->Unit(benchmark::kMillisecond)->Iterations(1);

// The rest of the table at its full depths, one run each.
void perft_table_full(benchmark::State& state) {
    const PerftCase& c = perft_table[state.range(0)];
    run(state, c, int(c.leaves.size()));
}
BENCHMARK(perft_table_full)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
