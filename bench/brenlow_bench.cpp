// The engine's static evaluation over positions of every phase: calls per second. The search calls
// it at most of its nodes, so this bounds the nodes per second the engine can reach.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "brenlow/evaluation.hpp"

namespace {

const char* const suite[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2kr3r/ppq2ppp/2n1b3/3pP3/3Q4/2P2N2/P4PPP/R1B2RK1 b - - 3 15",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/5k2/8/8/3B4/2K5/8/8 w - - 0 1",
    "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1",
};

void BM_EvaluateStatic(benchmark::State& state) {
    std::vector<chessboard::Position> positions;
    for (const char* fen : suite) {
        auto position = chessboard::Position::from_fen(fen);
        if (!position) {
            state.SkipWithError("a position of the suite does not read");
            return;
        }
        positions.push_back(*position);
    }
    std::int64_t sum = 0;
    for (auto _ : state) {
        for (const chessboard::Position& p : positions) sum += brenlow::evaluate_static(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(positions.size()));
    state.counters["positions_per_second"] =
        benchmark::Counter(double(state.iterations()) * double(positions.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateStatic);

}  // namespace

BENCHMARK_MAIN();
