// What a unit of the replay's work meter costs, kind by kind: a list of many records of one kind
// (each kind the meter charges by a figure of its own, at sizes where that figure is what it is
// charged) replayed onto a full-HD image, its time divided by the units it was charged, at the
// calibration's size ("calibration/", shapes of 300-400 pixels) and at a frame's ("frame/", each
// across most of the frame). The meter bounds a list's time only as well as each kind's unit
// costs about the same: "ns_per_unit" is that cost, and the short run fails where a kind's lies
// more than a factor of 3 from the middle kind's at either size (`units_hold`). The figures' run
// also times each kind filled to its bound on full-HD, 5K and 8K screens ("full_bound/"), a list
// of each kind asking four times its full-HD bound, drawn until it is spent ("past_bound/"), and
// one stroke through scattered corners against its charge ("scattered_stroke"). Needs no display;
// nothing a replay keeps of its shapes is kept from one timed replay to the next.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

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

// Where a kind's shapes are laid and how large they are: at the calibration's size, shapes of 400 ×
// 300 (300 × 225 round ones) over a full-HD target; at a frame's, each shape across most of it, as
// a window's backdrop, frame or glow is. Each list asks less than the target's bound. `size`
// scales a shape's sides from the calibration's (1 or 4.4), and a list holds as many fewer records
// as keep about the same pixels.
struct Layout {
    int target_width, target_height;
    double size;
};
constexpr Layout kCalibration{1920, 1080, 1}, kFrame{1920, 1080, 4.4};

// The layout the kinds' lists are made for next (see `kind_list`), and the width and height their
// shapes are laid within.
const Layout* g_layout = &kCalibration;
double g_width = 1920, g_height = 1080;

// `count` records at the calibration's size (fewer of larger shapes), each written by `add` at a
// place the dice pick; shapes of fixed size (sprites, texts, records) pass `scaled` false.
DrawList many(int count, const std::function<void(ListBuilder&, Dice&, double, double)>& add, bool scaled = true) {
    const double size = scaled ? g_layout->size : 1;
    const int records = std::max(1, static_cast<int>(count / (size * size)));
    Dice dice(0x0417u + static_cast<std::uint64_t>(count));
    ListBuilder list;
    for (int i = 0; i < records; ++i)
        add(list, dice, dice.real(0, std::fmax(g_width - 400 * size, 1)),
            dice.real(0, std::fmax(g_height - 300 * size, 1)));
    return list.build();
}
// A side of `calibrated` units at the layout's size.
double side(double calibrated) { return calibrated * g_layout->size; }

struct UnitKind {
    const char* name;
    std::function<DrawList()> list;
};

const UnitKind kKinds[] = {
    {"records",
     [] {
         return many(
             50000, [](ListBuilder& l, Dice&, double, double) { l.op(DrawOp::Save).op(DrawOp::Restore); }, false);
     }},
    {"opaque_boxes",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillRect,
                  {std::round(x), std::round(y), std::round(side(400)), std::round(side(300)), 0, 0, 0, opaque(d)});
         });
     }},
    {"translucent_boxes",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillRect, {x, y, side(400), side(300), 0, 0, 0, translucent(d)});
         });
     }},
    {"rounded_boxes",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillRoundedRect, {x, y, side(400), side(300), 24, 0, 0, translucent(d)});
         });
     }},
    {"discs",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillEllipse, {x, y, side(300), side(225), 0, 0, 0, translucent(d)});
         });
     }},
    {"rings",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeEllipse, {x, y, side(300), side(225), 0, 0, 4, translucent(d)});
         });
     }},
    {"opaque_rings",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeEllipse, {x, y, side(300), side(225), 0, 0, 4, opaque(d)});
         });
     }},
    {"rect_strokes",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeRect, {x, y, side(400), side(300), 0, 0, 3, translucent(d)});
         });
     }},
    {"box_strokes",
     [] {
         return many(400, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeRoundedRect, {x, y, side(400), side(300), 16, 0, 3, translucent(d)});
         });
     }},
    {"lines",
     [] {
         return many(2000, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Line, {x, y, x + side(400), y + d.real(-side(300), side(300)), 0, 0, 3, translucent(d)});
         });
     }},
    {"dashed_lines",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokeStyle, {0, 0, 10, 0, 2}).text("4 4");
             l.op(DrawOp::Line, {0, y, g_width, y + d.real(-300, 300), 0, 0, 3, translucent(d)});
             (void)x;
         });
     }},
    {"polygon_fills",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::FillPolygon, {0, 0, 0, 0, 0, 0, 0, translucent(d)})
                 .text(star(d, x + side(150), y + side(150), side(150), 12));
         });
     }},
    {"polygon_strokes",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::StrokePolygon, {0, 0, 0, 0, 0, 0, 3, translucent(d)})
                 .text(star(d, x + side(150), y + side(150), side(150), 12));
         });
     }},
    {"paths",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             char path[160];
             std::snprintf(path, sizeof path, "M %.1f %.1f Q %.1f %.1f %.1f %.1f L %.1f %.1f Z", x, y, x + side(300), y,
                           x + side(300), y + side(300), x, y + side(300));
             l.op(DrawOp::FillPath, {1, 0, 0, 0, 0, 0, 0, translucent(d)}).text(path);
         });
     }},
    {"short_texts",
     [] {
         return many(
             2000,
             [](ListBuilder& l, Dice& d, double x, double y) {
                 l.op(DrawOp::Text, {x, y + 40, 0, 0, 16, 0, 0, opaque(d)}).text("Score: 1,024 pts");
             },
             false);
     }},
    {"large_texts",
     [] {
         return many(
             100,
             [](ListBuilder& l, Dice& d, double x, double y) {
                 l.op(DrawOp::Text, {x, y + 100, 0, 0, 96, 0, 0, opaque(d)}).text("CORRECT!");
             },
             false);
     }},
    {"sprites",
     [] {
         return many(
             20000,
             [](ListBuilder& l, Dice&, double x, double y) {
                 l.op(DrawOp::Image, {std::round(x), std::round(y), 40, 24, 1, 1});
             },
             false);
     }},
    {"large_images",
     [] {
         return many(
             200,
             [](ListBuilder& l, Dice&, double x, double y) {
                 l.op(DrawOp::Image, {std::round(x), std::round(y), 400, 240, 2, 1});
             },
             false);
     }},
    {"magnified_images",
     [] {
         return many(
             100,
             [](ListBuilder& l, Dice& d, double x, double y) {
                 l.op(DrawOp::Image, {x + d.real(0, 1), y, 400, 240, 1, 1});
             },
             false);
     }},
    {"linear_gradients",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Gradient, {0, 0, 1, 1, 0, 0}).text(stops(d));
             l.op(DrawOp::FillRect, {x, y, side(400), side(300), 0, 0, 0, 0xFF000000u});
         });
     }},
    {"radial_gradients",
     [] {
         return many(200, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Gradient, {0.5, 0.5, 0.5, 0, 0, 1}).text(stops(d));
             l.op(DrawOp::FillRect, {x, y, side(400), side(300), 0, 0, 0, 0xFF000000u});
         });
     }},
    {"conic_gradients",
     [] {
         return many(16, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Gradient, {0.5, 0.5, d.real(0, 360), 0, 2, 2}).text(stops(d));
             l.op(DrawOp::FillRect, {x, y, side(400), side(300), 0, 0, 0, 0xFF000000u});
         });
     }},
    {"blends",
     [] {
         ListBuilder l;
         l.op(DrawOp::Blend, {1});
         Dice d(5);
         for (int i = 0; i < std::max(1, static_cast<int>(100 / (g_layout->size * g_layout->size))); ++i)
             l.op(DrawOp::FillRect,
                  {d.real(0, std::fmax(g_width - side(400), 1)), d.real(0, std::fmax(g_height - side(300), 1)),
                   side(400), side(300), 0, 0, 0, translucent(d)});
         return l.build();
     }},
    {"shadows",
     [] {
         return many(50, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Save).op(DrawOp::Shadow, {6, 6, 12, 0, 0, 0, 0, 0x80000000u});
             l.op(DrawOp::FillRoundedRect, {x, y, side(200), side(150), 12, 0, 0, opaque(d)}).op(DrawOp::Restore);
         });
     }},
    {"layers",
     [] {
         return many(100, [](ListBuilder& l, Dice& d, double x, double y) {
             l.op(DrawOp::Layer, {x, y, side(400), side(300)}).op(DrawOp::FillRect, {x, y, 40, 30, 0, 0, 0, opaque(d)});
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

// The images the kinds draw: a sprite (image 1) and a picture (image 2), both part see-through,
// in the table while one lives.
class KindImages {
public:
    KindImages() {
        GdkPixbuf* small = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 24);
        gdk_pixbuf_fill(small, 0x3366cc99);
        GdkPixbuf* large = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 400, 240);
        gdk_pixbuf_fill(large, 0xcc663399);
        sprite_ = qel::ObjectRef::adopt(small), picture_ = qel::ObjectRef::adopt(large);
        previous_ = qel_raster::set_image_pixbuf_lookup(
            [this](std::uint64_t id) { return qel::ObjectRef::retain(id == 2 ? picture_.get() : sprite_.get()); });
    }
    ~KindImages() { qel_raster::set_image_pixbuf_lookup(previous_); }
    KindImages(const KindImages&) = delete;
    KindImages& operator=(const KindImages&) = delete;

private:
    qel::ObjectRef sprite_, picture_;
    qel_raster::ImagePixbufLookup previous_;
};

// The list of `kind` laid out as `layout` says.
DrawList kind_list(const UnitKind& kind, const Layout& layout) {
    g_layout = &layout;
    g_width = layout.target_width, g_height = layout.target_height;
    return kind.list();
}

// A target of `width` × `height` device pixels at `scale`, cleared, to replay onto.
class Target {
public:
    Target(int width, int height, double scale)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), height_(height) {
        cairo_surface_set_device_scale(surface_.get(), scale, scale);
    }
    // Replays `list` onto the cleared target: its seconds, what it was charged, and, where asked,
    // the processor seconds this thread spent on it (`cpu_seconds`).
    std::pair<double, qel_raster::ListWork> replay(const DrawList& list, double* cpu_seconds = nullptr) {
        qel_raster::forget_drawn_shapes();
        cairo_surface_flush(surface_.get());
        std::memset(cairo_image_surface_get_data(surface_.get()), 0,
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())) * height_);
        cairo_surface_mark_dirty(surface_.get());
        qel::CairoContext cr(cairo_create(surface_.get()));
        const double cpu_start = thread_seconds();
        const auto start = std::chrono::steady_clock::now();
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface_.get());
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (cpu_seconds != nullptr) *cpu_seconds = thread_seconds() - cpu_start;
        return {elapsed, qel_raster::last_list_work()};
    }

private:
    static double thread_seconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    qel::CairoSurface surface_;
    int height_;
};

void BM_UnitCost(benchmark::State& state, const UnitKind* kind, const Layout* layout) {
    const KindImages images;
    const DrawList list = kind_list(*kind, *layout);
    Target target(layout->target_width, layout->target_height, 1);
    double seconds = 0, units = 0;
    bool spent = false;
    for (auto _ : state) {
        const auto [elapsed, work] = target.replay(list);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        units += static_cast<double>(work.charged);
        spent = spent || work.spent;
    }
    state.counters["ns_per_unit"] = units > 0 ? seconds * 1e9 / units : 0;
    state.counters["units"] = units / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // A list that spent its bound was cut: its figure stands for less than the kind.
    state.counters["spent"] = spent ? 1 : 0;
}

// Replays `list` onto `target` as the benchmark's timing asks, each replay timed by the clock:
// the part of `bound` it was charged ("of_bound"), and whether it spent it ("spent").
void replay_timed(benchmark::State& state, Target& target, const DrawList& list, std::uint64_t bound) {
    double charged = 0;
    bool spent = false;
    for (auto _ : state) {
        const auto [elapsed, work] = target.replay(list);
        state.SetIterationTime(elapsed);
        charged = static_cast<double>(work.charged);
        spent = spent || work.spent;
    }
    state.counters["of_bound"] = charged / static_cast<double>(bound);
    state.counters["spent"] = spent ? 1 : 0;
}

// A list of the kind at a frame's size repeated until it asks for `tenths` tenths of the bound of a
// target of `width` × `height` device pixels at `scale` (the shapes laid over its units): at nine
// tenths, replayed whole, what a list the bound lets through costs at most on that screen
// ("of_bound" the part charged, which the meter let through); past the bound, what drawing until
// it is spent and passing over the rest costs.
void BM_ListToBound(benchmark::State& state, const UnitKind* kind, int tenths) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const double scale = static_cast<double>(state.range(2));
    const KindImages images;
    const Layout layout{static_cast<int>(width / scale), static_cast<int>(height / scale),
                        kFrame.size * (width / scale) / kFrame.target_width};
    const DrawList one = kind_list(*kind, layout);
    Target target(width, height, scale);
    const std::uint64_t bound = qel_raster::list_work_bound(width, height);
    const double each = static_cast<double>(target.replay(one).second.charged);
    const int copies = std::max(1, static_cast<int>(tenths / 10.0 * static_cast<double>(bound) / std::fmax(each, 1)));
    DrawList list;
    for (int i = 0; i < copies; ++i) {
        list.ops.insert(list.ops.end(), one.ops.begin(), one.ops.end());
        list.strings.insert(list.strings.end(), one.strings.begin(), one.strings.end());
    }
    replay_timed(state, target, list, bound);
}

// Shapes whose points reach far off the target, each laid under a conic gradient: a sliver along a
// row, one across the target, a wedge mostly beside it, a thin one from the middle out, and two
// slivers from thousands of pixels beyond the target crossing it corner to corner. The gradient
// is worked out pixel by pixel at the pixels the shape touches, which is what the meter charges
// it: its time stays within what it was charged ("of_bound").
const char* const kFarReaching[] = {
    "-1e6,300 1e6,300 0,302",
    "-3000,-2000 6000,3500 6000,3504",
    "-4000,-4000 6000,-4000 -4000,900",
    "600,300 1e9,300.5 1e9,301",
    "-300000,-170000 -299990,-170000 300000,170000",
    "2560,1440 2570,1440 -300000,-170000",
};

// Forty conic gradients each under a point list reaching far off a target of `width` × `height`
// device pixels at `scale` (range 3 picks the points), replayed whole.
void BM_FarConics(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const double scale = static_cast<double>(state.range(2));
    const char* const points = kFarReaching[state.range(3)];
    ListBuilder l;
    for (int i = 0; i < 40; ++i) {
        l.op(DrawOp::Gradient, {0.5, 0.5, 30.0 * i, 0, 2, 2}).text("0,ffff0000 1,ff0000ff");
        l.op(DrawOp::FillPolygon, {0, 0, 0, 0, 0, 0, 0, 0xFFFF0000u}).text(points);
    }
    const DrawList list = l.build();
    Target target(width, height, scale);
    replay_timed(state, target, list, qel_raster::list_work_bound(width, height));
}

// The check the short run makes of the units: at each layout, each kind's cost a unit lies within
// a factor of 3 of the middle kind's, or the run fails. A replay is timed by the processor time
// its thread spent on it, which other work sharing the processor does not add to (by the clock, a
// replay shorter than the scheduler's slice was often timed whole between two others' slices and a
// longer one never, which set kinds 3x apart on two busy cores). What other work still adds (the
// caches it takes) only ever adds: the kinds are replayed in turn, round after round, and each
// kind's figure is its least over the rounds, so that a burst of other work spoils a round of one
// kind and not its figure, and all kinds meet the machine in the same state. A replay of a few
// milliseconds at least is timed, so that the clock's grain is nothing beside it.
bool units_hold(const Layout& layout, const char* what) {
    constexpr int kRounds = 7;
    const KindImages images;
    Target target(layout.target_width, layout.target_height, 1);
    struct Figure {
        const char* name;
        DrawList list;
        double least = HUGE_VAL, units = 0;
        bool spent = false;
    };
    std::vector<Figure> figures;
    for (const UnitKind& kind : kKinds) figures.push_back({kind.name, kind_list(kind, layout)});
    for (int round = 0; round < kRounds; ++round) {
        for (Figure& figure : figures) {
            double spent_on = 0;
            const auto work = target.replay(figure.list, &spent_on).second;
            figure.least = std::fmin(figure.least, spent_on);
            figure.units = static_cast<double>(work.charged);
            figure.spent = figure.spent || work.spent;
        }
    }
    std::vector<double> costs;
    for (const Figure& figure : figures) costs.push_back(figure.least * 1e9 / std::fmax(figure.units, 1));
    std::vector<double> sorted = costs;
    std::sort(sorted.begin(), sorted.end());
    const double middle = sorted[sorted.size() / 2];
    bool hold = true;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const bool within = costs[i] <= 3 * middle && costs[i] >= middle / 3 && !figures[i].spent;
        hold = hold && within;
        std::printf("%s %-18s %.4f ns a unit%s\n", what, figures[i].name, costs[i],
                    within             ? ""
                    : figures[i].spent ? "  SPENT ITS BOUND"
                                       : "  MORE THAN 3x FROM THE MIDDLE");
    }
    return hold;
}

bool smoke_run() {
    const char* smoke = std::getenv("QEL_BENCH_SMOKE_RUN");
    return smoke != nullptr && *smoke != '\0' && *smoke != '0';
}

// One stroke 2 units wide through `state.range(0)` corners scattered at random over a full-HD
// target, as cairo strokes it where the replay hands it on: its time against what the meter charges
// it ("of_bound", the part of the bound; "ns_per_unit", which the kinds' figures above are set
// against). The replay draws such a stroke only within the bound; cairo is timed drawing it whole.
void BM_ScatteredStroke(benchmark::State& state) {
    const int corners = static_cast<int>(state.range(0));
    Dice dice(3);
    std::string points;
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i < corners; ++i) {
        at.emplace_back(dice.real(0, 1920), dice.real(0, 1080));
        char pair[64];
        std::snprintf(pair, sizeof pair, "%s%.3f,%.3f", i == 0 ? "" : " ", at.back().first, at.back().second);
        points += pair;
    }
    ListBuilder l;
    l.op(DrawOp::StrokePolygon, {0, 0, 0, 0, 0, 0, 2, 0xFFFF0000u}).text(points);
    Target target(1920, 1080, 1);
    const qel_raster::ListWork work = target.replay(l.build()).second;
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080));
    double seconds = 0;
    for (auto _ : state) {
        qel::CairoContext cr(cairo_create(surface.get()));
        cairo_set_source_rgba(cr.get(), 1, 0, 0, 1);
        cairo_set_line_width(cr.get(), 2);
        const auto start = std::chrono::steady_clock::now();
        for (const auto& [x, y] : at) cairo_line_to(cr.get(), x, y);
        cairo_close_path(cr.get());
        cairo_stroke(cr.get());
        cairo_surface_flush(surface.get());
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    const double charged = static_cast<double>(work.charged);
    state.counters["of_bound"] = charged / static_cast<double>(work.bound);
    state.counters["ns_per_unit"] = seconds * 1e9 /
                                    static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
                                    std::fmax(charged, 1);
}

const bool kRegistered = [] {
    for (const UnitKind& kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("calibration/") + kind.name).c_str(), BM_UnitCost, &kind,
                                     &kCalibration)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("frame/") + kind.name).c_str(), BM_UnitCost, &kind, &kFrame)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // Lists at the bound take up to a second each on the largest screens: the figures' run alone.
    if (!smoke_run()) {
        benchmark::RegisterBenchmark("far_conics", BM_FarConics)
            ->ArgsProduct({{1920}, {1080}, {1}, {0, 1, 2, 3, 4, 5}})
            ->ArgsProduct({{2560}, {1440}, {2}, {0, 1, 2, 3, 4, 5}})
            ->ArgsProduct({{5120}, {2880}, {2}, {0, 1, 2, 3, 4, 5}})
            ->ArgNames({"width", "height", "scale", "points"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("scattered_stroke", BM_ScatteredStroke)
            ->Arg(200)
            ->Arg(2000)
            ->ArgNames({"corners"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        for (const UnitKind& kind : kKinds) {
            benchmark::RegisterBenchmark((std::string("full_bound/") + kind.name).c_str(), BM_ListToBound, &kind, 9)
                ->Args({1920, 1080, 1})
                ->Args({5120, 2880, 2})
                ->Args({7680, 4320, 2})
                ->ArgNames({"width", "height", "scale"})
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("past_bound/") + kind.name).c_str(), BM_ListToBound, &kind, 40)
                ->Args({1920, 1080, 1})
                ->ArgNames({"width", "height", "scale"})
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The short run checks the units; the figures' run prints them above.
    if (!smoke_run()) return 0;
    const bool calibrated = units_hold(kCalibration, "calibration");
    const bool framed = units_hold(kFrame, "frame");
    return calibrated && framed ? 0 : 1;
}
