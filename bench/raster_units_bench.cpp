// What a unit of the replay's work meter costs, kind by kind: a list of many records of one kind
// (each kind the meter charges by a figure of its own, at sizes where that figure is what it is
// charged) replayed onto a full-HD part of an image, its time divided by the units it was charged. The meter
// bounds a list's time only as well as each kind's unit costs about the same: "ns_per_unit" is
// that cost, and the kinds' figures should lie within a factor of 3 of each other. Needs no
// display; nothing a replay keeps of its shapes is kept from one timed replay to the next.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

#include "canvas_fixture.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_raster/draw_list.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_raster/replay.hpp"

namespace {

using qel_raster::DrawList;
using qel_raster::testing::Dice;
using qel_raster::testing::ListBuilder;
using qel_spec::DrawOp;

// Where the shapes lie; the target is twice as wide and tall, so that its bound affords every list.
constexpr int kWidth = 1920, kHeight = 1080;

double translucent(Dice& dice) {
    return static_cast<double>((64u + static_cast<std::uint32_t>(dice.below(160))) << 24 |
                               (static_cast<std::uint32_t>(dice.next()) & 0xFFFFFFu));
}
double opaque(Dice& dice) {
    return static_cast<double>(0xFF000000u | (static_cast<std::uint32_t>(dice.next()) & 0xFFFFFFu));
}

std::string star(Dice& dice, double cx, double cy, double r, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * i / n;
        const double radius = i % 2 == 1 ? r * 0.5 : r;
        char pair[48];
        std::snprintf(pair, sizeof pair, "%.3f,%.3f ", cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        text += pair;
    }
    (void)dice;
    return text;
}

std::string stops(Dice& dice) {
    char text[64];
    std::snprintf(text, sizeof text, "0,%08x 1,%08x", static_cast<std::uint32_t>(opaque(dice)),
                  static_cast<std::uint32_t>(translucent(dice)));
    return text;
}

// `count` records, each written by `add` at a place the dice pick.
DrawList many(int count, const std::function<void(ListBuilder&, Dice&, double, double)>& add) {
    Dice dice(0x0417u + static_cast<std::uint64_t>(count));
    ListBuilder list;
    for (int i = 0; i < count; ++i) add(list, dice, dice.real(0, kWidth - 400), dice.real(0, kHeight - 300));
    return list.build();
}

struct UnitKind {
    const char* name;
    std::function<DrawList()> list;
};

const UnitKind kKinds[] = {
    {"records",
     [] { return many(50000, [](ListBuilder& l, Dice&, double, double) { l.op(DrawOp::Save).op(DrawOp::Restore); }); }},
    {"opaque_boxes",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillRect, {std::round(x), std::round(y), 400, 300, 0, 0, 0, opaque(d)});
         });
     }},
    {"translucent_boxes",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillRect, {x, y, 400, 300, 0, 0, 0, translucent(d)});
         });
     }},
    {"rounded_boxes",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillRoundedRect, {x, y, 400, 300, 24, 0, 0, translucent(d)});
         });
     }},
    {"discs",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillEllipse, {x, y, 300, 300, 0, 0, 0, translucent(d)});
         });
     }},
    {"rings",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeEllipse, {x, y, 300, 300, 0, 0, 4, translucent(d)});
         });
     }},
    {"opaque_rings",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeEllipse, {x, y, 300, 300, 0, 0, 4, opaque(d)});
         });
     }},
    {"box_strokes",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeRoundedRect, {x, y, 400, 300, 16, 0, 3, translucent(d)});
         });
     }},
    {"lines",
     [] {
         return many(2000, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Line, {x, y, x + 400, y + d.real(-300, 300), 0, 0, 3, translucent(d)});
         });
     }},
    {"dashed_lines",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeStyle, {0, 0, 10, 0, 2}).text("4 4");
             l.op(DrawOp::Line, {0, y, kWidth, y + d.real(-300, 300), 0, 0, 3, translucent(d)});
             (void)x;
         });
     }},
    {"polygon_fills",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillPolygon, {0, 0, 0, 0, 0, 0, 0, translucent(d)}).text(star(d, x + 150, y + 150, 150, 12));
         });
     }},
    {"polygon_strokes",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokePolygon, {0, 0, 0, 0, 0, 0, 3, translucent(d)})
                 .text(star(d, x + 150, y + 150, 150, 12));
         });
     }},
    {"paths",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             char path[160];
             std::snprintf(path, sizeof path, "M %.1f %.1f Q %.1f %.1f %.1f %.1f L %.1f %.1f Z", x, y, x + 300, y,
                           x + 300, y + 300, x, y + 300);
             l.op(DrawOp::FillPath, {1, 0, 0, 0, 0, 0, 0, translucent(d)}).text(path);
         });
     }},
    {"short_texts",
     [] {
         return many(2000, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Text, {x, y + 40, 0, 0, 16, 0, 0, opaque(d)}).text("Score: 1,024 pts");
         });
     }},
    {"large_texts",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Text, {x, y + 100, 0, 0, 96, 0, 0, opaque(d)}).text("CORRECT!");
         });
     }},
    {"sprites",
     [] {
         return many(20000, [](ListBuilder& l, Dice&, double x, double y) {
             l.op(DrawOp::Image, {std::round(x), std::round(y), 40, 24, 1, 1});
         });
     }},
    {"large_images",
     [] {
         return many(200, [](ListBuilder& l, Dice&, double x, double y) {
             l.op(DrawOp::Image, {std::round(x), std::round(y), 400, 240, 2, 1});
         });
     }},
    {"magnified_images",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Image, {x + d.real(0, 1), y, 400, 240, 1, 1});
         });
     }},
    {"linear_gradients",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Gradient, {0, 0, 1, 1, 0, 0}).text(stops(d));
             l.op(DrawOp::FillRect, {x, y, 400, 300, 0, 0, 0, 0xFF000000u});
         });
     }},
    {"radial_gradients",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Gradient, {0.5, 0.5, 0.5, 0, 0, 1}).text(stops(d));
             l.op(DrawOp::FillRect, {x, y, 400, 300, 0, 0, 0, 0xFF000000u});
         });
     }},
    {"conic_gradients",
     [] {
         return many(20, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Gradient, {0.5, 0.5, d.real(0, 360), 0, 2, 2}).text(stops(d));
             l.op(DrawOp::FillRect, {x, y, 400, 300, 0, 0, 0, 0xFF000000u});
         });
     }},
    {"blends",
     [] {
         ListBuilder l;
         l.op(DrawOp::Blend, {1});
         Dice d(5);
         for (int i = 0; i < 100; ++i)
             l.op(DrawOp::FillRect, {d.real(0, 1500), d.real(0, 780), 400, 300, 0, 0, 0, translucent(d)});
         return l.build();
     }},
    {"shadows",
     [] {
         return many(50, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Save).op(DrawOp::Shadow, {6, 6, 12, 0, 0, 0, 0, 0x80000000u});
             l.op(DrawOp::FillRoundedRect, {x, y, 200, 150, 12, 0, 0, opaque(d)}).op(DrawOp::Restore);
         });
     }},
    {"layers",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Layer, {x, y, 400, 300}).op(DrawOp::FillRect, {x, y, 40, 30, 0, 0, 0, opaque(d)});
             l.op(DrawOp::LayerEnd);
         });
     }},
    {"clipped_shapes",
     [] {
         ListBuilder l;
         Dice d(9);
         l.op(DrawOp::Clip, {0, 0, 0, 0, 0, 4}).text(star(d, 960, 540, 500, 64));
         for (int i = 0; i < 2000; ++i)
             l.op(DrawOp::FillEllipse, {d.real(0, 1880), d.real(0, 1040), 40, 40, 0, 0, 0, translucent(d)});
         return l.build();
     }},
};

void BM_UnitCost(benchmark::State& state, const UnitKind* kind) {
    // A sprite (image 1) and a picture (image 2), both part see-through.
    GdkPixbuf* small = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 24);
    gdk_pixbuf_fill(small, 0x3366cc99);
    GdkPixbuf* large = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 400, 240);
    gdk_pixbuf_fill(large, 0xcc663399);
    const qel::ObjectRef sprite = qel::ObjectRef::adopt(small), picture = qel::ObjectRef::adopt(large);
    const qel_raster::ImagePixbufLookup previous = qel_raster::set_image_pixbuf_lookup(
        [&](std::uint64_t id) { return qel::ObjectRef::retain(id == 2 ? picture.get() : sprite.get()); });
    const DrawList list = kind->list();
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kWidth, 2 * kHeight));
    double seconds = 0, units = 0;
    bool spent = false;
    for (auto _ : state) {
        qel_raster::forget_drawn_shapes();
        cairo_surface_flush(surface.get());
        std::memset(cairo_image_surface_get_data(surface.get()), 0,
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())) * 2 * kHeight);
        cairo_surface_mark_dirty(surface.get());
        qel::CairoContext cr(cairo_create(surface.get()));
        const auto start = std::chrono::steady_clock::now();
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        const qel_raster::ListWork work = qel_raster::last_list_work();
        units += static_cast<double>(work.charged);
        spent = spent || work.spent;
    }
    qel_raster::set_image_pixbuf_lookup(previous);
    state.counters["ns_per_unit"] = units > 0 ? seconds * 1e9 / units : 0;
    state.counters["units"] = units / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // A list that spent its bound was cut: its figure stands for less than the kind.
    state.counters["spent"] = spent ? 1 : 0;
}

const bool kRegistered = [] {
    for (const UnitKind& kind : kKinds) {
        benchmark::RegisterBenchmark(kind.name, BM_UnitCost, &kind)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
