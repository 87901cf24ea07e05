// Canvas text as a home screen frame draws it: the game titles and a few tile numbers, replayed
// onto an image surface as a canvas's snapshot is. With a display the interface font comes from
// GTK's settings, as on screen; without one every text takes the default family.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <array>
#include <string>

#include "qel/cairo_handles.hpp"
#include "qel_raster/draw_list.hpp"
#include "qel_raster/replay.hpp"

namespace {

constexpr std::array<const char*, 18> kTitles = {
    "Breakout",  "Sirtet", "2048",          "Sudoku",         "Chess",       "Block Blast",
    "Solitaire", "Pipes",  "Flipside",      "Mines",          "Match Three", "Tic-Tac-Toe",
    "Memory",    "Pool",   "Button Soccer", "Dots and Boxes", "Mini Golf",   "Fruit Merge",
};

void add_text(qel_raster::DrawList& list, const std::string& text, double x, double y, double size) {
    constexpr double kText = 7;
    constexpr double kBlack = 0xFF000000u;
    for (double word : {kText, x, y, 0.0, 0.0, size, 0.0, 0.0, kBlack}) list.ops.push_back(word);
    list.strings.push_back(text);
}

qel_raster::DrawList home_frame() {
    qel_raster::DrawList list;
    for (std::size_t i = 0; i < kTitles.size(); ++i) {
        double x = static_cast<double>(i % 4) * 220, y = static_cast<double>(i / 4) * 160;
        add_text(list, kTitles[i], x + 10, y + 130, 13.333);
        for (int n = 1; n <= 4; ++n) add_text(list, std::to_string(1 << n), x + 20 * n, y + 40, 8.887);
    }
    return list;
}

void CanvasTextHomeFrame(benchmark::State& state) {
    static const bool displayed = gtk_init_check();
    benchmark::DoNotOptimize(displayed);
    qel_raster::DrawList list = home_frame();
    for (auto _ : state) {
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 720));
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        benchmark::DoNotOptimize(cairo_status(cr.get()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.strings.size()));
}
BENCHMARK(CanvasTextHomeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
