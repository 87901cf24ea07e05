// The dead-position solver as the rules call it after every move: one search per position and
// colour over a fixed suite of game positions, dead positions and hard cases. Reports the median and
// the 99th percentile of one call, which has to stay within a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "position_suite.hpp"
#include "vaskit/vaskit.hpp"

namespace {

const char* const suite[] = {
    // Positions from games.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/5k2/8/8/3B4/2K5/8/8 w - - 0 1",
    "8/8/4k3/8/2N5/8/3K4/8 b - - 0 1",
    "8/8/3bk3/8/8/8/2B1K3/8 w - - 0 1",
    "8/8/4bk2/8/8/8/2B1K3/8 w - - 0 1",
    "8/8/4nk2/8/8/8/1N2K3/8 w - - 0 1",
    "8/4k3/8/8/8/8/4P3/4K3 w - - 0 1",
    // Dead and hard cases.
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1",
    "4k3/8/8/1p1p1p2/pPpPpP2/P1P1P3/8/4K3 w - - 0 1",
    "8/8/1k6/p1p1p1p1/P1P1P1P1/8/5K2/8 w - - 0 1",
    "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/2B1K3 w - - 0 1",
};

void find_helpmate_suite(benchmark::State& state) {
    std::optional<std::vector<vaskit::SolverPosition>> read =
        read_suite(state, suite, vaskit::SolverPosition::from_fen);
    if (!read) return;
    const std::vector<vaskit::SolverPosition>& positions = *read;
    std::vector<double> seconds;
    for (auto _ : state) {
        for (const auto& p : positions) {
            for (bool black : {false, true}) {
                auto start = std::chrono::steady_clock::now();
                auto outcome = vaskit::find_helpmate(p, black);
                seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                benchmark::DoNotOptimize(outcome);
            }
        }
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = 1000 * seconds[seconds.size() / 2];
    state.counters["p99_ms"] = 1000 * seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)];
    state.counters["max_ms"] = 1000 * seconds.back();
}
BENCHMARK(find_helpmate_suite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
