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
    // Two frames of play in turn, a sixtieth of a second apart: the moles growing or sinking differ
    // between them, those fully up do not.
    const moles::ScreenState first = running_match();
    moles::ScreenState second = first;
    second.match.tick(1.0 / 60);
    const std::optional<qel_core::image::Image> loaded = sheet();
    const moles::FieldMarks marks{.keyboard = true, .cursor = first.cursor, .puffs = first.puffs};
    gamekit::bench::time_frame(
        run, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t n) {
            moles::draw_canvas(painter, (n == 0 ? first : second).match, marks, loaded, 0, width, height);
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
