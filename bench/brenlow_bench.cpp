// The engine: its static evaluation over positions of every phase (calls per second; the search
// calls it at most of its nodes, so this bounds the nodes per second it can reach), and its search's
// nodes per second on one thread over the same positions, each given a computer move's 600,000
// nodes. In the same run, when the `stockfish` program is installed, its `bench` on one thread gives
// the outside figure: the engine should reach at least half its nodes per second, and never less
// than the 480,000 per second that spend a move's 600,000 nodes inside its 1.25 seconds.
//
// BRENLOW_BENCH_NODES changes the nodes per position (the smoke run takes a few thousand), and
// BRENLOW_BENCH_STOCKFISH_DEPTH the depth of the reference run (13, its own default).

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "brenlow/evaluation.hpp"
#include "brenlow/search.hpp"
#include "position_suite.hpp"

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
    std::optional<std::vector<chessboard::Position>> read = read_suite(state, suite, chessboard::Position::from_fen);
    if (!read) return;
    const std::vector<chessboard::Position>& positions = *read;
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

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Every position of the suite searched by a fresh engine under one move's node budget.
void BM_SearchNodesPerSecond(benchmark::State& state) {
    std::optional<std::vector<chessboard::Position>> read = read_suite(state, suite, chessboard::Position::from_fen);
    if (!read) return;
    const std::vector<chessboard::Position>& positions = *read;
    const std::uint64_t nodes_each = env_number("BRENLOW_BENCH_NODES", 600000);
    std::uint64_t nodes = 0;
    std::uint64_t depths = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (const chessboard::Position& p : positions) {
            brenlow::Engine engine(32768);
            brenlow::SearchLimits limits;
            limits.nodes = nodes_each;
            limits.depth = 18;
            limits.lines = 1;
            auto start = std::chrono::steady_clock::now();
            brenlow::SearchResult result = engine.search(p, {}, limits);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            nodes += result.nodes;
            depths += result.depth;
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["nodes_per_second"] = double(nodes) / seconds;
    state.counters["mean_depth"] = double(depths) / double(state.iterations() * positions.size());
    state.counters["floor_480k"] = 480000;
}
BENCHMARK(BM_SearchNodesPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference engine's own benchmark on one thread (16 MB hash, its default positions): the nodes
// per second it prints. Skipped when the program is not installed.
void BM_ReferenceEngineBench(benchmark::State& state) {
    const std::uint64_t depth = env_number("BRENLOW_BENCH_STOCKFISH_DEPTH", 13);
    const char* candidates[] = {"/usr/games/stockfish", "/usr/bin/stockfish"};
    const char* program = nullptr;
    for (const char* c : candidates) {
        if (std::FILE* f = std::fopen(c, "r")) {
            std::fclose(f);
            program = c;
            break;
        }
    }
    if (!program) {
        state.SkipWithError("stockfish is not installed: no reference figure");
        return;
    }
    double nps = 0;
    for (auto _ : state) {
        std::string command = std::string(program) + " bench 16 1 " + std::to_string(depth) + " default depth 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("stockfish did not start");
            return;
        }
        std::array<char, 512> line;
        while (std::fgets(line.data(), int(line.size()), pipe)) {
            std::string text(line.data());
            const std::string key = "Nodes/second";
            if (auto at = text.find(key); at != std::string::npos) {
                auto colon = text.find(':', at);
                if (colon != std::string::npos) nps = std::strtod(text.c_str() + colon + 1, nullptr);
            }
        }
        pclose(pipe);
    }
    if (nps <= 0) {
        state.SkipWithError("stockfish printed no nodes per second");
        return;
    }
    state.counters["nodes_per_second"] = nps;
    state.counters["half_of_it"] = nps / 2;
}
BENCHMARK(BM_ReferenceEngineBench)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
