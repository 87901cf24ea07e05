#pragma once
// What a player waits for at each frame of a game's screen: the draw list the game's pure drawing
// builds, lowered and replayed by cairo onto a surface of the window's size. A game's benchmark
// hands `time_frame` the drawing of its heaviest scene and registers it at `frame_sizes`.

#include "qel/cairo_handles.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_spec/lower.hpp"
#include "qel_toolkit_gtk/image_lookup.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/replay.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace gamekit::bench {

// A full-HD desktop's window, then the default window: the arguments are width and height.
inline void frame_sizes(benchmark::internal::Benchmark* bench) {
    bench->Args({1920, 1080})->Args({1280, 800})->ArgNames({"width", "height"})->Unit(benchmark::kMillisecond);
}

// Sprites stand in as half-transparent rasters of one size, which costs cairo what a sprite sheet
// rendered at that size does; without a lookup the replay would skip every image it is handed.
class SpriteStandIns {
public:
    explicit SpriteStandIns(int width = 256, int height = 256)
        : raster_(qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height))) {
        gdk_pixbuf_fill(GDK_PIXBUF(raster_.get()), 0x6fbf4a99);
        previous_ = qel_toolkit_gtk::set_image_pixbuf_lookup(
            [raster = raster_.get()](std::uint64_t) { return qel::ObjectRef::retain(raster); });
    }
    ~SpriteStandIns() { qel_toolkit_gtk::set_image_pixbuf_lookup(std::move(previous_)); }
    SpriteStandIns(const SpriteStandIns&) = delete;
    SpriteStandIns& operator=(const SpriteStandIns&) = delete;

private:
    qel::ObjectRef raster_;
    qel_toolkit_gtk::ImagePixbufLookup previous_;
};

// Times one frame at the benchmark's width and height: `draw(painter, width, height)` builds the
// list, which is lowered and replayed onto an image surface of that size.
template <class Draw>
void time_frame(benchmark::State& state, Draw&& draw) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::size_t records = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        draw(painter, static_cast<double>(width), static_cast<double>(height));
        const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_toolkit_gtk::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
        records = list.record_count();
    }
    state.counters["records"] = static_cast<double>(records);
}

}  // namespace gamekit::bench
