// Lowering a hostile command list (framework/qel-spec/tests/hostile_commands.hpp) as a canvas
// lowers each frame, onto the last frame's list: the time, what the lowering keeps of it (its most
// over the iterations, and its budget), and the process's peak resident memory once it is done. The
// peak is the whole run's, so each list is measured in a run of its own:
//     lowering_bench --benchmark_filter='HostileList/37000666$'
// The seeds: 37000666, and 40 and 44, whose lists held the most of the first sixty seeds'. Lowered
// with no bound on what is kept, the three peaked at 660, 370 and 510 MB resident, 8 times their
// outlines' texts kept by layers each within the last; within the budget at 260, 270 and 295.

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "hostile_commands.hpp"
#include "qel_spec/lower.hpp"

namespace {

void BM_LowerHostileList(benchmark::State& state) {
    const auto seed = static_cast<std::uint64_t>(state.range(0));
    const qel_draw::canvas::DrawCommands commands = qel_spec::testing::HostileCommands(seed, 1920, 1080).make();
    qel_spec::forget_lowered_layers();
    qel_spec::DrawList list;
    std::size_t kept = 0;
    for (auto _ : state) {
        qel_spec::lower_canvas(commands, list);
        kept = std::max(kept, qel_spec::lowered_bytes_kept());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["commands"] = static_cast<double>(commands.size());
    state.counters["kept_MB"] = static_cast<double>(kept) / 1e6;
    state.counters["budget_MB"] = static_cast<double>(qel_spec::kMostLoweredBytesKept) / 1e6;
    state.counters["layers_kept"] = static_cast<double>(qel_spec::lowered_layers_kept());
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    qel_spec::forget_lowered_layers();
}
BENCHMARK(BM_LowerHostileList)
    ->Name("HostileList")
    ->Apply([](benchmark::internal::Benchmark* bench) {
        bench->Arg(37000666);
        // The smoke run lowers the one list.
        if (std::getenv("QEL_BENCH_SMOKE_RUN") == nullptr) bench->Arg(40)->Arg(44);
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
