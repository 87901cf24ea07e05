// The solitaire solver and the winnable-deal search: how many expansions the solver makes per
// second, what one frame's slice of 6000 expansions costs for the hint and the deal searches (a
// 60 Hz frame should keep it within about 4 ms), and, over seeded deals per mode, the shares the
// deal budget proves winnable, proves lost or gives up on, the share of deal searches that fall
// back to an unproven deal, and the frames until a deal is ready.
//
// The table's drawing and geometry: one frame's motion layer during the deal and during a
// celebration with a full trail and confetti, each two frames in a row taking turns (goal: at most
// 4 ms), the table layer as a move redraws it, and the poses and the hit test that every pointer
// event computes.
//
// SOLITAIRE_BENCH_DEALS sets the number of deals per mode of the statistics (1000 unless set).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "solitaire/draw.hpp"
#include "solitaire/lines.hpp"
#include "solitaire/play.hpp"
#include "solitaire/solver.hpp"

namespace {

using solitaire::DrawMode;
using solitaire::kExpansionsPerFrame;

std::uint64_t deals_per_mode() {
    const char* text = std::getenv("SOLITAIRE_BENCH_DEALS");
    if (!text) return 1000;
    return std::max<std::uint64_t>(1, std::strtoull(text, nullptr, 10));
}

DrawMode mode_of(const benchmark::State& state) { return state.range(0) == 0 ? DrawMode::One : DrawMode::Three; }

// Slices of 6000 expansions on a sequence of deals; a finished search is replaced (untimed) by one
// on the next deal.
void run_slices(benchmark::State& state, solitaire::SolverBudget budget) {
    const DrawMode mode = mode_of(state);
    std::uint64_t seeds = 0xBE7C4;
    auto next_solver = [&] {
        return solitaire::Solver(solitaire::deal(solitaire::splitmix_next(seeds)), mode == DrawMode::Three, budget);
    };
    solitaire::Solver solver = next_solver();
    std::uint64_t expansions = 0;
    double longest = 0;
    for (auto _ : state) {
        if (solver.outcome()) {
            state.PauseTiming();
            solver = next_solver();
            state.ResumeTiming();
        }
        const std::uint64_t before = solver.total_nodes();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(solver.step(kExpansionsPerFrame));
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        expansions += solver.total_nodes() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(expansions));
    // Seconds per full slice, whatever share of the slices ended their search early.
    state.counters["slice_time"] = benchmark::Counter(static_cast<double>(expansions) / kExpansionsPerFrame,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["longest_slice_ms"] = longest;
}

void BM_HintSearchSlice(benchmark::State& state) { run_slices(state, solitaire::kHintBudget); }
BENCHMARK(BM_HintSearchSlice)->Arg(0)->Arg(1)->ArgName("three")->Unit(benchmark::kMillisecond);

void BM_DealSolverSlice(benchmark::State& state) { run_slices(state, solitaire::kDealBudget); }
BENCHMARK(BM_DealSolverSlice)->Arg(0)->Arg(1)->ArgName("three")->Unit(benchmark::kMillisecond);

// One frame of the winnable-deal search as the screen steps it, dealing and replay included.
void BM_DealSearchFrame(benchmark::State& state) {
    const DrawMode mode = mode_of(state);
    std::uint64_t seeds = 0xF4A3E;
    solitaire::DealSearch search(seeds, mode);
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<solitaire::Deal> deal = solitaire::deal_winnable(search, kExpansionsPerFrame);
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (deal) {
            state.PauseTiming();
            search = solitaire::DealSearch(solitaire::splitmix_next(seeds), mode);
            state.ResumeTiming();
        }
    }
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_DealSearchFrame)->Arg(0)->Arg(1)->ArgName("three")->Unit(benchmark::kMillisecond);

double percentile(std::vector<std::uint64_t> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[std::min(index, values.size() - 1)]);
}

// Not a timing: the figures of the deal budget over seeded deals, reported as counters.
void BM_DealStatistics(benchmark::State& state) {
    const DrawMode mode = mode_of(state);
    const std::uint64_t deals = deals_per_mode();
    for (auto _ : state) {
        std::uint64_t solved = 0;
        std::uint64_t no_win = 0;
        std::uint64_t gave_up = 0;
        std::uint64_t seeds = 0xD5A1 + static_cast<std::uint64_t>(mode);
        for (std::uint64_t i = 0; i < deals; ++i) {
            solitaire::Solver solver(solitaire::deal(solitaire::splitmix_next(seeds)), mode == DrawMode::Three,
                                     solitaire::kDealBudget);
            std::optional<solitaire::SolveOutcome> outcome;
            while (!(outcome = solver.step(kExpansionsPerFrame))) {
            }
            if (std::holds_alternative<solitaire::Solved>(*outcome)) ++solved;
            if (std::holds_alternative<solitaire::NoWin>(*outcome)) ++no_win;
            if (std::holds_alternative<solitaire::GaveUp>(*outcome)) ++gave_up;
        }

        std::uint64_t fallbacks = 0;
        std::vector<std::uint64_t> frames;
        std::vector<std::uint64_t> candidates;
        for (std::uint64_t i = 0; i < deals; ++i) {
            solitaire::DealSearch search(solitaire::splitmix_next(seeds), mode);
            std::uint64_t count = 1;
            std::optional<solitaire::Deal> deal;
            while (!(deal = solitaire::deal_winnable(search, kExpansionsPerFrame))) ++count;
            if (!deal->proven) ++fallbacks;
            frames.push_back(count);
            candidates.push_back(search.attempts);
        }

        const auto total = static_cast<double>(deals);
        state.counters["deals"] = total;
        state.counters["proved_winnable"] = static_cast<double>(solved) / total;
        state.counters["proved_lost"] = static_cast<double>(no_win) / total;
        state.counters["gave_up"] = static_cast<double>(gave_up) / total;
        state.counters["fell_back"] = static_cast<double>(fallbacks) / total;
        state.counters["frames_median"] = percentile(frames, 0.5);
        state.counters["frames_p99"] = percentile(frames, 0.99);
        state.counters["candidates_p99"] = percentile(candidates, 0.99);
    }
}
BENCHMARK(BM_DealStatistics)->Arg(0)->Arg(1)->ArgName("three")->Iterations(1)->Unit(benchmark::kSecond);

// --- the table -----------------------------------------------------------------------------------------

solitaire::Play table_at(gamekit::bench::LogicalSize size) {
    solitaire::Play play;
    play.table.set_canvas(size.width, size.height);
    play.table.game = solitaire::Game::start(solitaire::deal(0x5EED), DrawMode::One, false);
    return play;
}

std::string key_text(std::string_view key) { return std::string(key); }

// Mid-deal: the last installed deal with half its cards still flying, two frames a sixtieth of a
// second apart taking turns, so that every card in the air has moved from one frame to the next.
void BM_MotionLayerDuringDeal(benchmark::State& state) {
    auto dealt = [&](int frames) {
        solitaire::Play play = table_at(gamekit::bench::logical_size(state));
        solitaire::begin_deal(play.table, DrawMode::One, 0x5EED, false);
        for (int i = 0; i < 60 && play.table.deal_pending(); ++i) solitaire::tick(play.table, 1.0 / 60);
        for (int i = 0; i < frames; ++i) solitaire::tick(play.table, 1.0 / 60);
        return play;
    };
    const solitaire::Play play = dealt(40);
    const solitaire::Play next = dealt(41);
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t frame) {
            solitaire::draw_motion_layer(painter, (frame == 0 ? play : next).table, width, height, key_text);
        });
    state.counters["flights"] = static_cast<double>(play.table.flights.size());
}
BENCHMARK(BM_MotionLayerDuringDeal)->Apply(gamekit::bench::frame_sizes);

// A celebration with 200 trail stamps, cards in the air and 180 confetti pieces.
void BM_MotionLayerDuringCelebration(benchmark::State& state) {
    auto celebrating = [&](int frames) {
        solitaire::Play play = table_at(gamekit::bench::logical_size(state));
        solitaire::Table won;
        for (std::uint8_t suit = 0; suit < 4; ++suit)
            for (std::uint8_t rank = 0; rank < 13; ++rank)
                won.foundations[suit].push_back(solitaire::card_of(suit, rank));
        play.table.game = solitaire::Game::start(won, DrawMode::One, false);
        play.table.game.won = true;
        solitaire::tick(play.table, 1.0 / 60);
        for (int i = 0; i < 90; ++i) solitaire::tick(play.table, 1.0 / 60);
        solitaire::spawn_confetti(play.table, 70, 640, 300);
        auto& party = *play.table.celebration;
        while (party.trail.size() < solitaire::kTrailLimit) party.trail.push_back({party.trail.size() * 5.0, 3, 400});
        for (int i = 0; i < frames; ++i) solitaire::tick(play.table, 1.0 / 60);
        return play;
    };
    const solitaire::Play play = celebrating(0);
    const solitaire::Play next = celebrating(1);
    auto& party = *play.table.celebration;
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t frame) {
            solitaire::draw_motion_layer(painter, (frame == 0 ? play : next).table, width, height, key_text);
        });
    state.counters["bouncers"] = static_cast<double>(party.bouncers.size());
    state.counters["confetti"] = static_cast<double>(play.table.confetti.size());
}
BENCHMARK(BM_MotionLayerDuringCelebration)->Apply(gamekit::bench::frame_sizes);

// The still layer as the screen redraws it when a card lands: the felt and the piles, the top card
// of the last column moving to the first and back from one frame to the next.
void BM_TableLayer(benchmark::State& state) {
    solitaire::Play play = table_at(gamekit::bench::logical_size(state));
    solitaire::Play moved = table_at(gamekit::bench::logical_size(state));
    auto& columns = moved.table.game.table.columns;
    columns.front().push_back(columns.back().back());
    columns.back().pop_back();
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t frame) {
            const solitaire::TableState& table = frame == 0 ? play.table : moved.table;
            solitaire::draw_felt(painter, width, height);
            solitaire::draw_table_layer(painter, table, width, height);
        });
}
BENCHMARK(BM_TableLayer)->Apply(gamekit::bench::frame_sizes);

// What one pointer event costs: the poses and a hit test.
void BM_PosesAndHitTest(benchmark::State& state) {
    solitaire::Play play = table_at({1280, 800});
    double x = 0;
    for (auto _ : state) {
        const solitaire::Poses poses = solitaire::card_poses(play.table);
        benchmark::DoNotOptimize(poses);
        benchmark::DoNotOptimize(solitaire::hit_test(play.table, x, 400, 4));
        x = x > 1280 ? 0 : x + 7;
    }
}
BENCHMARK(BM_PosesAndHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
