// One frame of a four-colour match: the tick, and the field's draw list at 1280 by 800 with every
// hole puffing, the cursor framed and the sheet loaded; and the frame that ends a round and stores
// the match, into a store holding every game's saved match (within 4 ms: the store writes its file
// on a thread of its own).

#include <benchmark/benchmark.h>

#include "gamekit/bench/frame.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/busy_store.hpp"
#include "moles/draw.hpp"
#include "moles/screen.hpp"

namespace {

qel_core::image::Image sheet() { return qel_core::image::Image(1, {}); }

moles::ScreenState running_match() {
    moles::ScreenState state = moles::make_state(moles::Match::create(4, 0x9e3779b97f4a7c15ULL, {}));
    state.match.countdown = 0;
    for (int frame = 0; frame < 30; ++frame) state.match.tick(1.0 / 60);
    state.puffs.fill(0.6);
    state.keyboard = true;
    state.cursor = 5;
    return state;
}

void MolesTick(benchmark::State& run) {
    moles::ScreenState state = running_match();
    for (auto _ : run) {
        benchmark::DoNotOptimize(moles::frame_tick(state, 1.0 / 60));
        if (state.match.finished) state = running_match();
    }
}
BENCHMARK(MolesTick);

void MolesDrawCanvas(benchmark::State& run) {
    const moles::ScreenState state = running_match();
    const std::optional<qel_core::image::Image> loaded = sheet();
    const moles::FieldMarks marks{.keyboard = true, .cursor = state.cursor, .puffs = state.puffs};
    gamekit::bench::time_frame(run, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        moles::draw_canvas(painter, state.match, marks, loaded, 0, width, height);
    });
}
BENCHMARK(MolesDrawCanvas)->Apply(gamekit::bench::frame_sizes);

void MolesRoundEndStoringTheMatch(benchmark::State& run) {
    gamekit::test::fill_busy_store("quindle-moles-bench");
    for (auto _ : run) {
        run.PauseTiming();
        moles::ScreenState state = running_match();
        state.match.finished = true;
        run.ResumeTiming();
        benchmark::DoNotOptimize(moles::frame_tick(state, 1.0 / 60));
        // As the screen's save hook stores it, for the store's writer to write as JSON.
        gamekit::store_later(moles::kSaveKey, state.match);
    }
    qel_part_preferences::flush();
}
BENCHMARK(MolesRoundEndStoringTheMatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
