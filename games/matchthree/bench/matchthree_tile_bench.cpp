// Match Three's home tile as the home screen's first frame draws it: its draw list built at the
// tile's size, lowered and replayed onto an image surface at scale 1 and 2, as a canvas's snapshot
// is. Every start pays for it once.

#include <benchmark/benchmark.h>

#include "matchthree/screen.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/replay.hpp"

namespace {

// The tile's artwork square in a window of the program's size.
constexpr double kTileSide = 134;

void HomeTileFirstDraw(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    const int side = static_cast<int>(kTileSide * scale);
    std::size_t records = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        matchthree::draw_tile(painter, kTileSide, kTileSide);
        const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
        cairo_surface_set_device_scale(surface.get(), scale, scale);
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, scale);
        cairo_surface_flush(surface.get());
        records = list.record_count();
    }
    state.counters["records"] = static_cast<double>(records);
}
// The draw list alone, built and lowered: what the tile costs before cairo draws it.
void HomeTileDrawList(benchmark::State& state) {
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        matchthree::draw_tile(painter, kTileSide, kTileSide);
        const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
        benchmark::DoNotOptimize(list.ops.data());
    }
}
BENCHMARK(HomeTileDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(HomeTileFirstDraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
