// The canvas's own pixel writers against cairo, one kind of record at a time: a fixed list of a few
// hundred such records (boxes, rounded boxes, discs, lines, polygons filled and stroked, upright and
// turned, gradients, glows) replayed onto a canvas-sized image with the writers in use and again with every one of
// them declined, so that cairo draws each record. The two figures of a kind side by side give what
// the writers save on it. Needs no display.
//
// What a replay keeps of a shape it drew (a polygon's coverage, a round's runs, a glow's raster) is
// let go before each timed replay, so that each draws its shapes as a list met for the first time
// does; the image is cleared then too. Both happen off the clock.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>

#include "canvas_fixture.hpp"
#include "image_sampling.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_raster/draw_list.hpp"
#include "qel_raster/replay.hpp"

namespace {

using qel_raster::DrawList;
using qel_spec::DrawOp;

using qel_raster::testing::Dice;
using qel_raster::testing::ListBuilder;

enum class Kind { kBox, kRoundedBox, kDisc, kLine, kPolygon, kPolygonStroke, kTurnedPolygonStroke, kGradient, kGlow };

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kRecords = 300;

// Opaque half the time, see-through otherwise.
double colour(Dice& dice) {
    const std::uint32_t alpha = dice.chance(0.5) ? 255 : 40 + static_cast<std::uint32_t>(dice.below(200));
    return static_cast<double>(alpha << 24 | (static_cast<std::uint32_t>(dice.next()) & 0xFFFFFFu));
}

std::string points(Dice& dice, double cx, double cy, double r, int n) {
    std::string text;
    const double start = dice.real(0, 2 * std::numbers::pi);
    const bool star = dice.chance(0.4);
    for (int i = 0; i < n; ++i) {
        const double angle = start + 2 * std::numbers::pi * i / n;
        const double radius = star && i % 2 == 1 ? r * dice.real(0.3, 0.6) : r * dice.real(0.8, 1);
        char pair[48];
        std::snprintf(pair, sizeof pair, "%.3f,%.3f ", cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        text += pair;
    }
    return text;
}

// Shapes of the sizes a board's pieces, marks and sparks have, anywhere on the canvas.
DrawList records(Kind kind) {
    Dice dice(0x5EED0000u + static_cast<std::uint64_t>(kind));
    ListBuilder list;
    for (int i = 0; i < kRecords; ++i) {
        const double x = dice.real(-20, kWidth), y = dice.real(-20, kHeight);
        const double w = dice.real(4, 120), h = dice.chance(0.5) ? w : dice.real(4, 120);
        switch (kind) {
            case Kind::kBox:
                // Mostly on whole pixels, as a board's cells are.
                if (dice.chance(0.7)) {
                    list.op(DrawOp::FillRect,
                            {std::round(x), std::round(y), std::round(w), std::round(h), 0, 0, 0, colour(dice)});
                } else {
                    list.op(DrawOp::FillRect, {x, y, w, h, 0, 0, 0, colour(dice)});
                }
                break;
            case Kind::kRoundedBox:
                list.op(DrawOp::FillRoundedRect, {x, y, w, h, dice.real(2, std::min(w, h) / 2), 0, 0, colour(dice)});
                break;
            case Kind::kDisc:
                list.op(DrawOp::FillEllipse, {x, y, w, h, 0, 0, 0, colour(dice)});
                break;
            case Kind::kLine:
                list.op(DrawOp::Line, {x, y, x + dice.real(-200, 200), y + dice.real(-200, 200), 0, 0, dice.real(1, 6),
                                       colour(dice)});
                break;
            case Kind::kPolygon:
            case Kind::kPolygonStroke:
            case Kind::kTurnedPolygonStroke: {
                const int n = 3 + dice.below(14);
                const double line = dice.real(1, 4);
                // A board turned a little and scaled, as a tilted table's pieces are.
                const bool turned = kind == Kind::kTurnedPolygonStroke;
                if (turned) list.op(DrawOp::Save, {}).op(DrawOp::Transform, {0.9, 0.3, -0.3, 0.9, 0, 0});
                list.op(kind == Kind::kPolygon ? DrawOp::FillPolygon : DrawOp::StrokePolygon,
                        {0, 0, 0, 0, 0, 0, line, colour(dice)})
                    .text(points(dice, x, y, w / 2, n));
                if (turned) list.op(DrawOp::Restore, {});
                break;
            }
            case Kind::kGradient: {
                char stops[64];
                std::snprintf(stops, sizeof stops, "0,%08x 1,%08x", static_cast<std::uint32_t>(colour(dice)),
                              static_cast<std::uint32_t>(colour(dice)));
                if (dice.chance(0.5)) {
                    list.op(DrawOp::Gradient, {0, 0, dice.real(0.5, 1), dice.real(0.5, 1), 0, 0}).text(stops);
                } else {
                    list.op(DrawOp::Gradient, {0.5, 0.5, 0.5, 0, 0, 1}).text(stops);
                }
                const int form = dice.below(3);
                if (form == 0) list.op(DrawOp::FillRect, {x, y, w, h, 0, 0, 0, 0xFF000000u});
                if (form == 1) list.op(DrawOp::FillRoundedRect, {x, y, w, h, std::min(w, h) / 4, 0, 0, 0xFF000000u});
                if (form == 2) list.op(DrawOp::FillEllipse, {x, y, w, h, 0, 0, 0, 0xFF000000u});
                break;
            }
            case Kind::kGlow: {
                const std::uint32_t rgb = static_cast<std::uint32_t>(dice.next()) & 0xFFFFFFu;
                char stops[96];
                std::snprintf(stops, sizeof stops, "0,%08x 0.4,%08x 1,%08x", 0xFFu << 24 | rgb, 0x80u << 24 | rgb, rgb);
                list.op(DrawOp::Gradient, {0.5, 0.5, 0.5, 0, 0, 1}).text(stops);
                list.op(DrawOp::FillEllipse, {x, y, w, w, 0, 0, 0, 0xFF000000u});
                break;
            }
        }
    }
    return list.build();
}

void BM_Replay(benchmark::State& state, Kind kind, bool writers) {
    const DrawList list = records(kind);
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
    qel::CairoContext cr(cairo_create(surface.get()));
    const bool were = qel_raster::detail::use_pixel_writers(writers);
    for (auto _ : state) {
        state.PauseTiming();
        qel_raster::forget_drawn_shapes();
        cairo_surface_flush(surface.get());
        std::memset(cairo_image_surface_get_data(surface.get()), 0,
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())) * kHeight);
        cairo_surface_mark_dirty(surface.get());
        state.ResumeTiming();
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
        benchmark::ClobberMemory();
    }
    qel_raster::detail::use_pixel_writers(were);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

#define QEL_WRITERS_AND_CAIRO(name, kind)                                                    \
    BENCHMARK_CAPTURE(BM_Replay, name##_writers, kind, true)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(BM_Replay, name##_cairo, kind, false)->Unit(benchmark::kMicrosecond)

QEL_WRITERS_AND_CAIRO(boxes, Kind::kBox);
QEL_WRITERS_AND_CAIRO(rounded_boxes, Kind::kRoundedBox);
QEL_WRITERS_AND_CAIRO(discs, Kind::kDisc);
QEL_WRITERS_AND_CAIRO(lines, Kind::kLine);
QEL_WRITERS_AND_CAIRO(polygon_fills, Kind::kPolygon);
QEL_WRITERS_AND_CAIRO(polygon_strokes, Kind::kPolygonStroke);
QEL_WRITERS_AND_CAIRO(turned_polygon_strokes, Kind::kTurnedPolygonStroke);
QEL_WRITERS_AND_CAIRO(gradients, Kind::kGradient);
QEL_WRITERS_AND_CAIRO(glows, Kind::kGlow);

}  // namespace

BENCHMARK_MAIN();
