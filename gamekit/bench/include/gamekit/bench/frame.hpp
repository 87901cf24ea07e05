#pragma once
// What a player waits for at each frame of a game's screen: the draw list the game's pure drawing
// builds, lowered and replayed by cairo onto a surface of the window's size. A game's benchmark
// hands `time_frame` the drawing of its heaviest scene and registers it at `frame_sizes`.
//
// The canvas keeps the layers a drawing marks from one frame to the next, so a frame of play costs
// what changed in it; each size is timed twice: "kept" is that steady frame, its unchanged layers
// shown from their pictures, and "painted" the frame whose layers must all be drawn (the screen's
// first frame, a resize, a theme or language change). A painted frame also meets none of the shapes
// the replay keeps for the place and size they were drawn at (`forget_drawn_shapes`), as a frame at
// a size never drawn before meets none. "composed" is the steady frame as the on-screen canvas
// makes it: its kept pictures handed apart from what is drawn anew (`compose_draw_list`), with what
// the canvas does around the replay, which "kept" leaves out: the image cleared first (unless the
// list's first record paints it whole), and after, each square of it compared with the frame
// before and its ink found.

#include "qel/cairo_handles.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/composition.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_raster/replay.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace gamekit::bench {

// The most a frame's list may ask of the replay on a target of `device_width` by `device_height`
// pixels; every figure the benchmarks give against the bound reads it here.
inline std::uint64_t work_bound(int device_width, int device_height) {
    return qel_raster::list_work_bound(device_width, device_height);
}

// Whether the benchmark runs as the test suite's short run (the test sets QEL_BENCH_SMOKE_RUN),
// which only keeps the benchmarks from rotting.
inline bool smoke_run() {
    const char* smoke = std::getenv("QEL_BENCH_SMOKE_RUN");
    return smoke != nullptr && *smoke != '\0' && *smoke != '0';
}

// A full-HD desktop's window, then the default window, then windows maximised on large screens:
// the arguments are the target's width and height in device pixels, whether the canvas's kept
// layers are shown (1, "kept"), every layer is painted (0), or the kept layers are handed apart (2,
// "composed"; at full HD alone), and the device scale (device pixels a unit: the drawing is
// handed the width and height over it, as the canvas hands a widget's size). The large screens'
// frames (4K, 5K and 8K), a 5K one taking up to a tenth of a second, show what a frame asks of the
// replay where it asks the most ("work_of_bound", "cut_frames"); the test suite's short run
// replays a small window at scale 2 in their place.
inline void frame_sizes(benchmark::internal::Benchmark* bench) {
    bench->Args({1920, 1080, 1, 1})
        ->Args({1920, 1080, 2, 1})
        ->Args({1920, 1080, 0, 1})
        ->Args({1280, 800, 1, 1})
        ->Args({1280, 800, 0, 1});
    if (smoke_run()) {
        bench->Args({1280, 800, 1, 2});
    } else {
        for (const auto& [width, height, scale] :
             {std::array<std::int64_t, 3>{3840, 2160, 1}, std::array<std::int64_t, 3>{3840, 2160, 2},
              std::array<std::int64_t, 3>{5120, 2880, 2}, std::array<std::int64_t, 3>{7680, 4320, 2}}) {
            bench->Args({width, height, 1, scale})->Args({width, height, 0, scale});
        }
    }
    bench->ArgNames({"width", "height", "kept", "scale"})->Unit(benchmark::kMillisecond);
}

// The width and height a benchmark of `frame_sizes` hands the drawing: the target's over its device
// scale, as the canvas hands the widget's size. A scene laid out for its window is laid out at it.
struct LogicalSize {
    double width = 0, height = 0;
};
inline LogicalSize logical_size(const benchmark::State& state) {
    const double scale = static_cast<double>(state.range(3));
    return {static_cast<double>(state.range(0)) / scale, static_cast<double>(state.range(1)) / scale};
}

// Sprites stand in as half-transparent rasters of the size the list shows them at, as the program
// renders a sprite sheet for the canvas's scale: an image drawn whole gets a raster of its drawn
// size in pixels, a sheet one as large as the parts the list takes from it. Without a lookup the
// replay would skip every image it is handed.
//
// A game whose artwork the replay treats otherwise than a translucent raster (opaque inside, say)
// hands `raster`, which makes the stand-in for an image id at its size in pixels; a null raster
// it returns stands in the half-transparent one.
using StandInRaster = std::function<qel::ObjectRef(std::uint64_t id, int width, int height)>;

class SpriteStandIns {
public:
    // `scale` is the target's device scale: an image drawn whole is rastered for its device pixels.
    explicit SpriteStandIns(const qel_spec::DrawList& list, const StandInRaster& raster = {}, double scale = 1) {
        struct Extent {
            double width = 1, height = 1;
        };
        std::map<std::uint64_t, Extent> extents;
        std::vector<cairo_matrix_t> saved;
        cairo_matrix_t current;
        cairo_matrix_init_identity(&current);
        std::optional<qel_raster::DrawRecord> source;
        for (std::size_t i = 0; i < list.record_count(); ++i) {
            const qel_raster::DrawRecord record = qel_raster::read_record(list.ops, i);
            switch (static_cast<qel_spec::DrawOp>(record.code)) {
                case qel_spec::DrawOp::Save:
                    saved.push_back(current);
                    break;
                case qel_spec::DrawOp::Restore:
                    if (!saved.empty()) {
                        current = saved.back();
                        saved.pop_back();
                    }
                    break;
                case qel_spec::DrawOp::Transform: {
                    cairo_matrix_t by;
                    cairo_matrix_init(&by, record.a1, record.a2, record.a3, record.a4, record.a5, record.a6);
                    cairo_matrix_multiply(&current, &by, &current);
                    break;
                }
                case qel_spec::DrawOp::ImageSource:
                    source = record;
                    continue;
                case qel_spec::DrawOp::Image: {
                    Extent& extent = extents[static_cast<std::uint64_t>(record.a5)];
                    if (source) {
                        extent.width = std::max(extent.width, source->a1 + source->a3);
                        extent.height = std::max(extent.height, source->a2 + source->a4);
                    } else {
                        const double sx = scale * std::hypot(current.xx, current.yx);
                        const double sy = scale * std::hypot(current.xy, current.yy);
                        extent.width = std::max(extent.width, std::ceil(record.a3 * sx));
                        extent.height = std::max(extent.height, std::ceil(record.a4 * sy));
                    }
                    break;
                }
                default:
                    break;
            }
            source.reset();
        }
        for (const auto& [id, extent] : extents) {
            const int width = static_cast<int>(std::min(extent.width, 4096.0));
            const int height = static_cast<int>(std::min(extent.height, 4096.0));
            qel::ObjectRef made = raster ? raster(id, width, height) : qel::ObjectRef{};
            if (!made) {
                made = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
                gdk_pixbuf_fill(GDK_PIXBUF(made.get()), 0x6fbf4a99);
            }
            rasters_.emplace(id, std::move(made));
        }
        previous_ = qel_raster::set_image_pixbuf_lookup([this](std::uint64_t id) {
            auto found = rasters_.find(id);
            return found == rasters_.end() ? qel::ObjectRef{} : qel::ObjectRef::retain(found->second.get());
        });
    }
    ~SpriteStandIns() { qel_raster::set_image_pixbuf_lookup(std::move(previous_)); }
    SpriteStandIns(const SpriteStandIns&) = delete;
    SpriteStandIns& operator=(const SpriteStandIns&) = delete;

private:
    std::map<std::uint64_t, qel::ObjectRef> rasters_;
    qel_raster::ImagePixbufLookup previous_;
};

namespace detail {

// One timed frame, kept out of line so that its instructions alone can be counted, without the
// frames before the timing:
//   valgrind --tool=callgrind --toggle-collect='*timed_frame*' <game>_bench --benchmark_filter=...
// gives a frame's cost as the total over the number of calls.
template <class Frame>
[[gnu::noinline]] std::size_t timed_frame(Frame&& frame) {
    return frame();
}

// The list of frame `n` at width by height: a drawing that takes the frame's number is handed 0, 1,
// 0, 1 ... (see `time_frame`).
template <class Draw>
qel_pieces::canvas::Painter frame_list(Draw& draw, std::size_t n, double width, double height) {
    qel_pieces::canvas::Painter painter;
    if constexpr (std::is_invocable_v<Draw&, qel_pieces::canvas::Painter&, double, double, std::size_t>) {
        draw(painter, width, height, n % 2);
    } else {
        (void)n;
        draw(painter, width, height);
    }
    return painter;
}

}  // namespace detail

// Times one frame at the benchmark's width, height and device scale (see `frame_sizes`):
// `draw(painter, width, height)` builds the list at the width and height over the scale, which is
// lowered and replayed, as the canvas replays it, onto an image surface of the device size at that
// scale, its sprites standing in as above. A drawing that also takes the frame's number
// (`draw(painter, width, height, n)`) is handed 0, 1, 0, 1 ... so that what moves differs between
// two frames in a row, as in play; what it draws the same in both is what the canvas may keep.
// Kept layers and shapes live across the timed frames, as on screen, unless the benchmark's third
// argument is 0: then both are let go before each frame, untimed.
//
// Counters: "work" is what the last frame's list was charged, "work_of_bound" the most any frame's
// list was charged (those before the timing too) over the bound at that target, and "cut_frames"
// the share of frames whose lists asked past it, whose rest the replay did not draw.
template <class Draw>
void time_frame(benchmark::State& state, Draw&& draw) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool kept = state.range(2) != 0;
    const bool composed = state.range(2) == 2;
    const double scale = static_cast<double>(state.range(3));
    const LogicalSize logical = logical_size(state);
    auto build = [&](std::size_t n) { return detail::frame_list(draw, n, logical.width, logical.height); };
    auto target = [&] {
        qel::CairoSurface made(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_surface_set_device_scale(made.get(), scale, scale);
        return made;
    };
    qel::CairoSurface surface = target();
    // A composed frame is compared with the one before, which the memory holds: the two images
    // take turns.
    qel::CairoSurface other = target();
    qel_raster::FrameMemory memory;
    const SpriteStandIns sprites(qel_spec::lower_canvas(build(0).commands), {}, scale);
    qel_raster::LayerCache layers;
    std::uint64_t most_work = 0;
    std::size_t frames = 0, cut = 0;
    auto count_work = [&] {
        const qel_raster::ListWork work = qel_raster::last_list_work();
        most_work = std::max(most_work, work.charged);
        ++frames;
        cut += work.spent ? 1 : 0;
    };
    // Each frame's list is lowered over the last one's, as the canvas lowers a list over the one it
    // showed until then.
    qel_spec::DrawList list;
    // The frames before those timed: what stays from one frame to the next is kept by now.
    for (std::size_t n = 0; n < 4; ++n) {
        qel_spec::lower_canvas(build(n).commands, list);
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list, scale, &layers);
        count_work();
    }
    std::size_t records = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        if (!kept) {
            state.PauseTiming();
            layers.clear();
            qel_raster::forget_drawn_shapes();
            state.ResumeTiming();
        }
        records = detail::timed_frame([&] {
            const qel_pieces::canvas::Painter painter = build(n++);
            qel_spec::lower_canvas(painter.commands, list);
            if (composed) std::swap(surface, other);
            qel::CairoContext cr(cairo_create(surface.get()));
            if (composed) {
                const bool opaque = qel_raster::paints_whole_frame_opaque(list, scale, width, height);
                if (!opaque) {
                    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
                    cairo_paint(cr.get());
                    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
                }
                benchmark::DoNotOptimize(
                    qel_raster::compose_draw_list(cr.get(), list, scale, layers, opaque, &memory).pieces.size());
            } else {
                qel_raster::replay_draw_list(cr.get(), list, scale, &layers);
            }
            cairo_surface_flush(surface.get());
            return list.record_count();
        });
        count_work();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["layers"] = static_cast<double>(layers.size());
    state.counters["work"] = static_cast<double>(qel_raster::last_list_work().charged);
    state.counters["work_of_bound"] = static_cast<double>(most_work) / static_cast<double>(work_bound(width, height));
    state.counters["cut_frames"] = static_cast<double>(cut) / static_cast<double>(std::max<std::size_t>(frames, 1));
}

// A window resized to a full-HD desktop's size from the default one, and back: the arguments are the
// new width and height.
inline void resize_sizes(benchmark::internal::Benchmark* bench) {
    bench->Args({1920, 1080})->Args({1280, 800})->ArgNames({"width", "height"})->Unit(benchmark::kMillisecond);
}

// The frames a player waits for after a resize: the canvas kept its layers and shapes at the other
// size of `resize_sizes` only (what earlier runs kept at the new size is let go first), which no
// frame at the new size can show, so the first frame paints every layer and those after it show
// what it made and make what it left. Each timed run is the first frame at
// the new size and `kResizedFrames` - 1 after it, each on a surface of the new size as the canvas
// makes one at a resize; "first_ms" is the first frame's mean, "next_worst_ms" the mean of each
// run's slowest frame after the first, "worst_ms" the slowest frame of all; "first_faults" and
// "next_faults" the pages the first frame and the rest of a run touched for the first time (minor
// faults, fresh memory each costs a frame); "work" the most a frame's list was charged (against
// `work_bound`). The drawing is handed as to `time_frame`.
inline constexpr std::size_t kResizedFrames = 6;

template <class Draw>
void time_frames_after_resize(benchmark::State& state, Draw&& draw, const StandInRaster& raster = {}) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int before_width = width == 1920 ? 1280 : 1920, before_height = width == 1920 ? 800 : 1080;
    auto build = [&](std::size_t n, int w, int h) { return detail::frame_list(draw, n, w, h); };
    const SpriteStandIns sprites(qel_spec::lower_canvas(build(0, width, height).commands), raster);
    auto replay = [](cairo_surface_t* surface, const qel_spec::DrawList& list, qel_raster::LayerCache& layers) {
        qel::CairoContext cr(cairo_create(surface));
        qel_raster::replay_draw_list(cr.get(), list, 1, &layers);
        cairo_surface_flush(surface);
    };
    double first_total = 0, next_worst_total = 0, worst = 0;
    double first_faults = 0, next_faults = 0;
    auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return static_cast<double>(usage.ru_minflt);
    };
    std::uint64_t repaints = 0;
    std::uint64_t most_work = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qel_raster::forget_drawn_shapes();
        auto layers = std::make_unique<qel_raster::LayerCache>();
        qel_spec::DrawList list;
        {
            qel::CairoSurface before(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, before_width, before_height));
            for (std::size_t k = 0; k < 4; ++k) {
                qel_spec::lower_canvas(build(n++, before_width, before_height).commands, list);
                replay(before.get(), list, *layers);
            }
        }
        const std::uint64_t repaints_before = layers->repaints();
        state.ResumeTiming();
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        double next_worst = 0;
        for (std::size_t k = 0; k < kResizedFrames; ++k) {
            const double faults_before = faults();
            const auto start = std::chrono::steady_clock::now();
            detail::timed_frame([&] {
                qel_spec::lower_canvas(build(n++, width, height).commands, list);
                replay(surface.get(), list, *layers);
                return list.record_count();
            });
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            (k == 0 ? first_faults : next_faults) += faults() - faults_before;
            most_work = std::max(most_work, qel_raster::last_list_work().charged);
            if (k == 0) {
                first_total += ms;
            } else {
                next_worst = std::max(next_worst, ms);
            }
            worst = std::max(worst, ms);
        }
        next_worst_total += next_worst;
        repaints = layers->repaints() - repaints_before;
        state.PauseTiming();
        layers.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["first_ms"] = first_total / runs;
    state.counters["next_worst_ms"] = next_worst_total / runs;
    state.counters["worst_ms"] = worst;
    state.counters["first_faults"] = first_faults / runs;
    state.counters["next_faults"] = next_faults / runs;
    state.counters["repaints"] = static_cast<double>(repaints);
    state.counters["work"] = static_cast<double>(most_work);
}

}  // namespace gamekit::bench
