// Drawing one record: outlines, stroke styles and gradient paints. Text and images continue in
// replay_text.cpp.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "cairo_safe.hpp"
#include "clip_watch.hpp"
#include "drawing_context.hpp"
#include "image_sampling.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_raster/replay.hpp"
#include "record_conditions.hpp"
#include "replay_internal.hpp"
#include "wide_loops.hpp"

namespace qel_raster {

namespace {

using qel_spec::DrawOp;

// cairo rejects a dash list with a negative entry or nothing but zeros by failing the whole context;
// such a list draws solid instead.
bool dashes_are_valid(const std::vector<double>& dashes) {
    double total = 0;
    for (double dash : dashes) {
        if (dash < 0) return false;
        total += dash;
    }
    // cairo walks a period it can add up: one past a double's range (or not a number) it walks
    // without end. An odd count of dashes is laid twice over, on and off in turn, in a period of
    // twice their sum.
    return total != 0 && std::isfinite(dashes.size() % 2 == 1 ? 2 * total : total);
}

void apply_stroke_style(cairo_t* cr, const std::optional<PendingStrokeStyle>& style) {
    if (!style) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, 10);
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    using qel_draw::canvas::LineCap;
    using qel_draw::canvas::LineJoin;
    cairo_set_line_cap(cr, style->cap == kind_code(LineCap::Round)    ? CAIRO_LINE_CAP_ROUND
                           : style->cap == kind_code(LineCap::Square) ? CAIRO_LINE_CAP_SQUARE
                                                                      : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style->join == kind_code(LineJoin::Round)   ? CAIRO_LINE_JOIN_ROUND
                            : style->join == kind_code(LineJoin::Bevel) ? CAIRO_LINE_JOIN_BEVEL
                                                                        : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, style->miter_limit);
    if (dashes_are_valid(style->dashes)) {
        cairo_set_dash(cr, style->dashes.data(), static_cast<int>(style->dashes.size()), style->dash_offset);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void add_stops(cairo_pattern_t* pattern, const std::vector<ColorStop>& stops) {
    for (const ColorStop& stop : stops) detail::add_stop_packed(pattern, stop.offset, stop.color);
}

// The largest distance from (cx, cy) to a corner of the box.
// How pixman reads a gradient placed by `matrix` (user space to the pattern's) on the context's
// target: from the target's pixels in 16.16 fixed point.
struct PixmanReading {
    // Every factor of its turn and scale lies below 32,768. A gradient stretched over a box thinner
    // than a thirty-thousandth of a pixel is beyond it, and cairo then fails the whole context.
    bool takes = false;
    // The pattern's space lies within that reach too: the device's origin falls within 32,768 of
    // the pattern's, and the gradient's own numbers (`reach`, the largest of them) are below it.
    // Otherwise cairo moves the pattern or scales it down to fit, which may fail the context.
    bool placed = false;
};
PixmanReading pixman_reading(cairo_t* cr, const cairo_matrix_t& matrix, double reach) {
    cairo_matrix_t to_user;
    cairo_get_matrix(cr, &to_user);
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
    cairo_matrix_t scaling;
    cairo_matrix_init_scale(&scaling, scale_x, scale_y);
    cairo_matrix_multiply(&to_user, &to_user, &scaling);
    if (cairo_matrix_invert(&to_user) != CAIRO_STATUS_SUCCESS) return {};
    cairo_matrix_t from_pixels;
    cairo_matrix_multiply(&from_pixels, &to_user, &matrix);
    constexpr double kMost = 32767;
    return {std::fabs(from_pixels.xx) < kMost && std::fabs(from_pixels.yx) < kMost &&
                std::fabs(from_pixels.xy) < kMost && std::fabs(from_pixels.yy) < kMost,
            std::fabs(from_pixels.x0) < kMost && std::fabs(from_pixels.y0) < kMost && reach < kMost};
}

// Whether cairo paints `pattern` onto a pixel of a target like `cr`'s at user point (x, y), as `cr`
// is placed, without failing.
bool paints_where(cairo_t* cr, cairo_pattern_t* pattern, double x, double y) {
    cairo_user_to_device(cr, &x, &y);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    qel::CairoSurface probe(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    cairo_surface_set_device_scale(probe.get(), scale_x, scale_y);
    // Its one pixel lies where (x, y) falls on the target, within the reach of cairo's integers.
    const double pixel_x = std::clamp(std::floor(x), -1e9, 1e9), pixel_y = std::clamp(std::floor(y), -1e9, 1e9);
    cairo_surface_set_device_offset(probe.get(), offset_x - pixel_x, offset_y - pixel_y);
    qel::CairoContext probing(cairo_create(probe.get()));
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(probing.get(), &matrix);
    cairo_set_source(probing.get(), pattern);
    cairo_paint(probing.get());
    return cairo_status(probing.get()) == CAIRO_STATUS_SUCCESS;
}

// The colour a gradient pads with past its last stop: the last of cairo's stops as it orders them,
// each placed before the first one of a larger offset (offsets held within 0 to 1); clear when
// there is none.
std::uint32_t last_stop_color(const std::vector<ColorStop>& stops) {
    std::vector<std::pair<double, std::uint32_t>> ordered;
    for (const ColorStop& stop : stops) {
        const double offset = stop.offset < 0 ? 0 : stop.offset > 1 ? 1 : stop.offset;
        auto at = std::find_if(ordered.begin(), ordered.end(), [&](const auto& kept) { return offset < kept.first; });
        ordered.insert(at, {offset, stop.color});
    }
    return ordered.empty() ? 0 : ordered.back().second;
}

double farthest_corner(const BoundingBox& box, double cx, double cy) {
    double farthest = 0;
    for (double x : {box.x, box.x + box.width}) {
        for (double y : {box.y, box.y + box.height}) farthest = std::fmax(farthest, std::hypot(x - cx, y - cy));
    }
    return farthest;
}

// A radial gradient from one centre is one colour along each ring around it. pixman works each pixel
// of one out through the general equation of two circles, which for a glow over a whole window is
// tens of milliseconds whenever it is painted. Under a transformation that only scales and moves,
// such a gradient is painted here instead: each pixel's distance from the centre, taken at the
// pixel's centre as pixman takes it, picks its colour from a ramp of the stops worked out as pixman
// works them (the colour and alpha interpolated apart, then premultiplied and rounded), so the
// pixels stay those of pixman within the rounding of one step of the gradient. Small areas, other
// transformations and other targets keep cairo's own pattern.
constexpr int kRampSteps = 4096;
constexpr double kLeastRasterPixels = 64 * 64;

std::array<double, 4> unpacked(std::uint32_t color) {
    auto channel = [&](int shift) { return static_cast<double>((color >> shift) & 0xff) / 255.0; };
    return {channel(24), channel(16), channel(8), channel(0)};
}

// The premultiplied ARGB32 pixel a part `f` (0 to 1) of the way from the colour `from` to `to`,
// each channel rounded to the nearest byte. Colours lie within 0 and 1, so every channel lies
// within 0 and 255 as it is rounded.
std::uint32_t between(const std::array<double, 4>& from, const std::array<double, 4>& to, double f) {
    const double a = (from[0] + (to[0] - from[0]) * f) * 255.0;
    auto byte = [](double value) { return static_cast<std::uint32_t>(value + 0.5); };
    auto channel = [&](std::size_t i) { return byte(a * (from[i] + (to[i] - from[i]) * f)); };
    return byte(a) << 24 | channel(1) << 16 | channel(2) << 8 | channel(3);
}

// The steepest change of colour along a gradient of `stops` (sorted, their offsets within it): the
// most steps of 8-bit colour a premultiplied channel changes by over the whole of the gradient at
// that rate; infinite at a sudden change (two stops of different colours at one offset).
double steepest_change(const std::vector<ColorStop>& stops) {
    double steepest = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const std::array<double, 4> a = unpacked(stops[i - 1].color), b = unpacked(stops[i].color);
        double change = std::fabs(b[0] - a[0]);
        for (std::size_t c = 1; c < 4; ++c) change = std::fmax(change, std::fabs(b[0] * b[c] - a[0] * a[c]));
        const double span = stops[i].offset - stops[i - 1].offset;
        if (change > 0) steepest = std::fmax(steepest, span > 0 ? 255 * change / span : HUGE_VAL);
    }
    return steepest;
}

// The stops as cairo holds them: each offset within the gradient, those of one offset in the
// order given.
std::vector<ColorStop> stops_as_cairo_holds_them(const std::vector<ColorStop>& given) {
    std::vector<ColorStop> stops = given;
    for (ColorStop& stop : stops) stop.offset = std::clamp(stop.offset, 0.0, 1.0);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const ColorStop& a, const ColorStop& b) { return a.offset < b.offset; });
    return stops;
}

// The part of the way from stop `right - 1` to stop `right` that `t` lies.
double part_between(const std::vector<ColorStop>& stops, std::size_t right, double t) {
    const double span = stops[right].offset - stops[right - 1].offset;
    return span > 0 ? (t - stops[right - 1].offset) / span : 1.0;
}

// The premultiplied ARGB32 pixel of the gradient at `t`, its stops (sorted, at least one) padding
// either end. As pixman reads a gradient, a `t` on a stop's offset takes the last stop at that
// offset: where two stops share one (a sudden change), the gradient from there on is the second's,
// from its first offset on too.
std::uint32_t ramp_pixel(const std::vector<ColorStop>& stops, double t) {
    const std::array<double, 4> first = unpacked(stops.front().color), last = unpacked(stops.back().color);
    if (!(t >= stops.front().offset)) return between(first, first, 0);
    if (t >= stops.back().offset) return between(last, last, 0);
    std::size_t right = 1;
    while (right + 1 < stops.size() && stops[right].offset <= t) ++right;
    return between(unpacked(stops[right - 1].color), unpacked(stops[right].color), part_between(stops, right, t));
}

#if defined(__x86_64__) && defined(__GNUC__)
// Entries from `first` on, as `fill_ramp_stretch` makes them, four at a time where the processor
// has AVX2, in a function built for it alone and chosen at run time: each lane takes the operations
// of the two-at-a-time loop in the same order, and none is fused, so every entry is the same to the
// bit. Returns the entry it stopped at, fewer than four before `last`.
[[gnu::target("avx2")]] int fill_ramp_stretch_wide(std::uint32_t* ramp, int first, int last, int steps, double start,
                                                   double span, const std::array<double, 4>& from,
                                                   const std::array<double, 4>& to) {
    const __m256d whole = _mm256_set1_pd(static_cast<double>(steps)), begin = _mm256_set1_pd(start),
                  length = _mm256_set1_pd(span), full = _mm256_set1_pd(255.0), half = _mm256_set1_pd(0.5);
    __m256d base[4], change[4];
    for (std::size_t c = 0; c < 4; ++c) {
        base[c] = _mm256_set1_pd(from[c]);
        change[c] = _mm256_set1_pd(to[c] - from[c]);
    }
    int i = first;
    for (; i + 4 <= last; i += 4) {
        const __m256d t = _mm256_div_pd(_mm256_set_pd(static_cast<double>(i + 3), static_cast<double>(i + 2),
                                                      static_cast<double>(i + 1), static_cast<double>(i)),
                                        whole);
        const __m256d f = _mm256_div_pd(_mm256_sub_pd(t, begin), length);
        const __m256d a = _mm256_mul_pd(_mm256_add_pd(base[0], _mm256_mul_pd(change[0], f)), full);
        auto byte = [&](std::size_t c) __attribute__((target("avx2"), always_inline)) {
            return _mm256_cvttpd_epi32(
                _mm256_add_pd(_mm256_mul_pd(a, _mm256_add_pd(base[c], _mm256_mul_pd(change[c], f))), half));
        };
        __m128i pixel = _mm_slli_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(a, half)), 24);
        pixel = _mm_or_si128(pixel, _mm_slli_epi32(byte(1), 16));
        pixel = _mm_or_si128(pixel, _mm_slli_epi32(byte(2), 8));
        pixel = _mm_or_si128(pixel, byte(3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ramp + i), pixel);
    }
    return i;
}

bool wide_ramps() {
    static const bool wide = detail::avx2_loops();
    return wide;
}
#endif

// Entries `first` to `last` (not included) of a ramp of `steps`, each the pixel `between` gives a
// part (i / steps - start) / span of the way from `from` to `to`. Two entries at a time by the same
// operations in the same order, each on its own lane, so that every entry is the one `between`
// gives to the bit: the ramps of glows fading (new stops in every frame) are hundreds of entries.
void fill_ramp_stretch(std::uint32_t* ramp, int first, int last, int steps, double start, double span,
                       const std::array<double, 4>& from, const std::array<double, 4>& to) {
    int i = first;
#if defined(__x86_64__) && defined(__GNUC__)
    if (last - first >= 4 && wide_ramps()) i = fill_ramp_stretch_wide(ramp, first, last, steps, start, span, from, to);
#endif
#if defined(__SSE2__)
    const __m128d whole = _mm_set1_pd(static_cast<double>(steps)), begin = _mm_set1_pd(start),
                  length = _mm_set1_pd(span), full = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5);
    __m128d base[4], change[4];
    for (std::size_t c = 0; c < 4; ++c) {
        base[c] = _mm_set1_pd(from[c]);
        change[c] = _mm_set1_pd(to[c] - from[c]);
    }
    for (; i + 2 <= last; i += 2) {
        const __m128d t = _mm_div_pd(_mm_set_pd(static_cast<double>(i + 1), static_cast<double>(i)), whole);
        const __m128d f = _mm_div_pd(_mm_sub_pd(t, begin), length);
        const __m128d a = _mm_mul_pd(_mm_add_pd(base[0], _mm_mul_pd(change[0], f)), full);
        auto byte = [&](std::size_t c) {
            return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(a, _mm_add_pd(base[c], _mm_mul_pd(change[c], f))), half));
        };
        __m128i pixel = _mm_slli_epi32(_mm_cvttpd_epi32(_mm_add_pd(a, half)), 24);
        pixel = _mm_or_si128(pixel, _mm_slli_epi32(byte(1), 16));
        pixel = _mm_or_si128(pixel, _mm_slli_epi32(byte(2), 8));
        pixel = _mm_or_si128(pixel, byte(3));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(ramp + i), pixel);
    }
#endif
    for (; i < last; ++i) ramp[i] = between(from, to, (static_cast<double>(i) / steps - start) / span);
}

// As `ramp_of` below, for stops whose offsets are all numbers: each stretch of entries lying
// between the same two stops found once and worked out by `fill_ramp_stretch`.
std::vector<std::uint32_t> ramp_of_stretches(const std::vector<ColorStop>& stops, int steps) {
    std::vector<std::uint32_t> ramp(static_cast<std::size_t>(steps) + 1);
    const std::array<double, 4> first = unpacked(stops.front().color), last = unpacked(stops.back().color);
    const std::uint32_t before = between(first, first, 0), after = between(last, last, 0);
    auto t_of = [steps](int i) { return static_cast<double>(i) / steps; };
    std::size_t right = 1;
    int i = 0;
    while (i <= steps) {
        const double t = t_of(i);
        if (t < stops.front().offset) {
            ramp[static_cast<std::size_t>(i++)] = before;
            continue;
        }
        if (t >= stops.back().offset) {
            ramp[static_cast<std::size_t>(i++)] = after;
            continue;
        }
        while (right + 1 < stops.size() && stops[right].offset <= t) ++right;
        // The stretch runs up to the first entry at or past the stop after it; t only grows with i.
        const double end = stops[right].offset;
        int next = std::clamp(static_cast<int>(std::ceil(end * steps)), i + 1, steps + 1);
        while (next > i + 1 && t_of(next - 1) >= end) --next;
        while (next <= steps && t_of(next) < end) ++next;
        const double start = stops[right - 1].offset, span = end - start;
        if (span > 0) {
            fill_ramp_stretch(ramp.data(), i, next, steps, start, span, unpacked(stops[right - 1].color),
                              unpacked(stops[right].color));
        } else {
            const std::array<double, 4> from = unpacked(stops[right - 1].color), to = unpacked(stops[right].color);
            for (int k = i; k < next; ++k) ramp[static_cast<std::size_t>(k)] = between(from, to, 1.0);
        }
        i = next;
    }
    return ramp;
}

// The pixels of the gradient at t = i / steps for each i from 0 to `steps`, as ramp_pixel reads
// them. The stops are walked once along the ramp, each stretch between two worked out from its
// ends: a small glow worked out anew in every frame would otherwise spend more on its ramp than on
// its pixels.
std::vector<std::uint32_t> ramp_of(const std::vector<ColorStop>& stops, int steps) {
    if (std::all_of(stops.begin(), stops.end(), [](const ColorStop& stop) { return std::isfinite(stop.offset); })) {
        return ramp_of_stretches(stops, steps);
    }
    std::vector<std::uint32_t> ramp(static_cast<std::size_t>(steps) + 1);
    const std::array<double, 4> first = unpacked(stops.front().color), last = unpacked(stops.back().color);
    const std::uint32_t before = between(first, first, 0), after = between(last, last, 0);
    std::size_t right = 1;
    std::array<double, 4> from = first, to = stops.size() > 1 ? unpacked(stops[1].color) : first;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        if (!(t >= stops.front().offset)) {
            ramp[static_cast<std::size_t>(i)] = before;
            continue;
        }
        if (t >= stops.back().offset) {
            ramp[static_cast<std::size_t>(i)] = after;
            continue;
        }
        // t only grows along the ramp, so the stop after it never lies before the last one's.
        if (right + 1 < stops.size() && stops[right].offset <= t) {
            while (right + 1 < stops.size() && stops[right].offset <= t) ++right;
            from = unpacked(stops[right - 1].color);
            to = unpacked(stops[right].color);
        }
        ramp[static_cast<std::size_t>(i)] = between(from, to, part_between(stops, right, t));
    }
    return ramp;
}

// One row of the raster: each pixel's colour from the ramp at its distance from the centre in
// steps, the root of the squares of its column's and its row's parts, rounded to the nearest step
// and held at the last (the gradient pads past its end). Four pixels at a time where SSE is there.
// Inlined into the loops over a glow's rows, which then set it up once: a frame's glows make
// thousands of rows of a few dozen pixels.
[[gnu::always_inline]] inline void fill_ramp_row(std::uint32_t* out, const float* across, int width, float down,
                                                 const std::uint32_t* ramp, int steps = kRampSteps) {
    int column = 0;
#if defined(__SSE2__)
    const __m128 vertical = _mm_set1_ps(down);
    const __m128 last = _mm_set1_ps(static_cast<float>(steps));
    const __m128 half = _mm_set1_ps(0.5f);
    // Four pixels from `at` on.
    auto four = [&](int at) {
        __m128 step = _mm_sqrt_ps(_mm_add_ps(_mm_loadu_ps(across + at), vertical));
        step = _mm_add_ps(_mm_min_ps(step, last), half);
        const __m128i index = _mm_cvttps_epi32(step);
#if defined(__x86_64__)
        // Two steps to a general register at a time: the steps lie within 0 and `steps`, so each
        // half is the index as it is.
        const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index));
        const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
        out[at] = ramp[static_cast<std::uint32_t>(low)];
        out[at + 1] = ramp[low >> 32];
        out[at + 2] = ramp[static_cast<std::uint32_t>(high)];
        out[at + 3] = ramp[high >> 32];
#else
        alignas(16) std::int32_t index_at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index_at), index);
        out[at] = ramp[index_at[0]];
        out[at + 1] = ramp[index_at[1]];
        out[at + 2] = ramp[index_at[2]];
        out[at + 3] = ramp[index_at[3]];
#endif
    };
    for (; column + 4 <= width; column += 4) four(column);
    // The last few of a row of four or more are the last four again, those already made made the
    // same once more: a glow's rows are a few dozen pixels, of which those made one at a time are
    // a good part of the cost.
    if (column < width && width >= 4) {
        four(width - 4);
        column = width;
    }
#endif
    for (; column < width; ++column) {
        float step = __builtin_sqrtf(across[column] + down);
        if (!(step < static_cast<float>(steps))) step = static_cast<float>(steps);
        out[column] = ramp[static_cast<std::size_t>(step + 0.5f)];
    }
}

// For each i below `count`, the square of ((i + 0.5 - origin) * per_pixel), a pixel's part of a
// glow's radius along one axis in steps of its ramp. Two at a time by the same operations in the
// same order as one at a time, so that each is the same to the bit: a glow made anew in every frame
// works one out for each of its columns and rows.
#if defined(__x86_64__) && defined(__GNUC__)
// As `squares_along`, four at a time where the processor has AVX2, by the same operations in each
// lane (none fused), up to the last whole four; the index it stopped at.
[[gnu::target("avx2")]] int squares_along_wide(float* out, int count, double origin, double per_pixel) {
    const __m256d half = _mm256_set1_pd(0.5), from = _mm256_set1_pd(origin), scale = _mm256_set1_pd(per_pixel);
    const __m256d four = _mm256_set1_pd(4.0);
    __m256d at = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    int i = 0;
    for (; i + 4 <= count; i += 4, at = _mm256_add_pd(at, four)) {
        const __m256d along = _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(at, half), from), scale);
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(_mm256_mul_pd(along, along)));
    }
    return i;
}
#endif

void squares_along(float* out, int count, double origin, double per_pixel) {
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (count >= 4 && wide_ramps()) i = squares_along_wide(out, count, origin, per_pixel);
#endif
#if defined(__SSE2__)
    const __m128d half = _mm_set1_pd(0.5), from = _mm_set1_pd(origin), scale = _mm_set1_pd(per_pixel);
    for (; i + 2 <= count; i += 2) {
        const __m128d at = _mm_set_pd(static_cast<double>(i + 1), static_cast<double>(i));
        const __m128d along = _mm_mul_pd(_mm_sub_pd(_mm_add_pd(at, half), from), scale);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + i), _mm_cvtpd_ps(_mm_mul_pd(along, along)));
    }
#endif
    for (; i < count; ++i) {
        const double along = (i + 0.5 - origin) * per_pixel;
        out[i] = static_cast<float>(along * along);
    }
}

// How a fill lands on an image's pixels when the context only scales and moves: its matrix and the
// target's device scale and offset. None on any other target or under a turn or a mirror, where
// the gradients are left to cairo.
struct SquareOnImage {
    cairo_matrix_t ctm;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
};

std::optional<SquareOnImage> square_on_image(const detail::RecordConditions& is) {
    cairo_surface_t* target = cairo_get_group_target(is.cr());
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
    if (!is.upright()) return std::nullopt;
    SquareOnImage placed;
    placed.ctm = is.ctm();
    cairo_surface_get_device_scale(target, &placed.scale_x, &placed.scale_y);
    cairo_surface_get_device_offset(target, &placed.offset_x, &placed.offset_y);
    return placed;
}

// A linear gradient that runs straight down or straight across is one colour along each row or
// each column. pixman works it out pixel by pixel and, through a shape's coverage, at some thirty
// instructions a pixel, which for a band over a whole window is milliseconds. Under a
// transformation that only scales and moves, it is painted here: each row's (or column's) colour,
// taken at the pixels' centres as pixman takes it, worked out once and laid along it.
enum class Run : std::uint8_t { Down, Across };

std::optional<Run> straight_run(const PendingGradient& gradient) {
    if (gradient.kind != GradientKind::Linear || gradient.stops.size() < 2) return std::nullopt;
    for (const double value : {gradient.g1, gradient.g2, gradient.g3, gradient.g4}) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    if (gradient.g1 == gradient.g3 && gradient.g2 != gradient.g4) return Run::Down;
    if (gradient.g2 == gradient.g4 && gradient.g1 != gradient.g3) return Run::Across;
    return std::nullopt;
}

// The room a gradient's raster is painted in, kept on this thread (defined with the file's room).
std::vector<std::uint32_t>& gradient_memory();

// Sets the raster of a radial gradient, or of a linear one running straight down or across, as
// the source and hands it to `kept`, which must be let go (`let_go_raster`) once the shape is
// drawn; false when cairo's own pattern is to paint the gradient.
bool set_radial_raster_source(const detail::RecordConditions& is, const BoundingBox& box,
                              const PendingGradient& gradient, qel::CairoSurface& kept) {
    cairo_t* const cr = is.cr();
    const double radius = gradient.g3;
    const std::optional<Run> run = straight_run(gradient);
    const bool radial = gradient.kind == GradientKind::Radial;
    if (gradient.stops.size() < 2 || !(radial || run) || !(box.width > 0) || !(box.height > 0)) return false;
    if (radial &&
        (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(gradient.g1) || !std::isfinite(gradient.g2))) {
        return false;
    }
    const std::optional<SquareOnImage> placed = square_on_image(is);
    if (!placed) return false;
    const cairo_matrix_t& ctm = placed->ctm;
    const double scale_x = placed->scale_x, scale_y = placed->scale_y;
    if (placed->offset_x != std::floor(placed->offset_x) || placed->offset_y != std::floor(placed->offset_y)) {
        return false;
    }

    // The pixels the fill can touch: the path's extents within the clip, in the target's pixels.
    double x0, y0, x1, y1, clip_x0, clip_y0, clip_x1, clip_y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_clip_extents(cr, &clip_x0, &clip_y0, &clip_x1, &clip_y1);
    x0 = std::fmax(x0, clip_x0);
    y0 = std::fmax(y0, clip_y0);
    x1 = std::fmin(x1, clip_x1);
    y1 = std::fmin(y1, clip_y1);
    const double left = std::floor((ctm.xx * x0 + ctm.x0) * scale_x);
    const double top = std::floor((ctm.yy * y0 + ctm.y0) * scale_y);
    const double right = std::ceil((ctm.xx * x1 + ctm.x0) * scale_x);
    const double bottom = std::ceil((ctm.yy * y1 + ctm.y0) * scale_y);
    if (!(right > left) || !(bottom > top) || (right - left) * (bottom - top) < kLeastRasterPixels ||
        (right - left) > 32767 || (bottom - top) > 32767) {
        return false;
    }
    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);

    const std::vector<ColorStop> stops = stops_as_cairo_holds_them(gradient.stops);
    // A pixel reads the ramp's nearest step, half a step of the gradient from its own place: a
    // change of colour steeper than half a step of 8-bit colour over that (a sudden one at a stop's
    // offset, a glow's edge over a hair of its radius) is left to pixman, which works each pixel
    // out where it lies.
    if (radial && !(steepest_change(stops) <= kRampSteps)) return false;
    std::vector<std::uint32_t> ramp;
    if (radial) ramp = ramp_of(stops, kRampSteps);
    // An opaque gradient is a raster without alpha, which cairo copies rather than blends.
    const bool opaque =
        std::all_of(stops.begin(), stops.end(), [](const ColorStop& stop) { return stop.color >> 24 == 0xff; });
    // The raster's memory is kept for the next gradient painted on this thread: one over a whole
    // window is megabytes, and fresh pages of that size cost as much again as painting them. A
    // gradient is painted whole before the next one, and cairo reads the raster only within the fill.
    std::vector<std::uint32_t>& memory = gradient_memory();
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0) return false;
    const std::size_t words = static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(height);
    if (memory.size() < words) memory = std::vector<std::uint32_t>(words);
    qel::CairoSurface raster(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(memory.data()),
                                                                 opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                                 width, height, stride));
    if (cairo_surface_status(raster.get()) != CAIRO_STATUS_SUCCESS) return false;

    // Until the raster is whole, then marked so before it is scaled and given to cairo.
    std::optional<WritingPixels> writing(std::in_place, raster.get(), WritingPixels::Fresh{});
    unsigned char* data = writing->data();
    if (run) {
        // Where along the gradient a pixel's centre lies, from its row (or column) alone.
        const bool down = *run == Run::Down;
        const double from = down ? box.y + gradient.g2 * box.height : box.x + gradient.g1 * box.width;
        const double to = down ? box.y + gradient.g4 * box.height : box.x + gradient.g3 * box.width;
        auto colour_at = [&](int i) {
            const double user =
                down ? ((top + i + 0.5) / scale_y - ctm.y0) / ctm.yy : ((left + i + 0.5) / scale_x - ctm.x0) / ctm.xx;
            return ramp_pixel(stops, (user - from) / (to - from));
        };
        auto* first = reinterpret_cast<std::uint32_t*>(data);
        if (!down) {
            for (int column = 0; column < width; ++column) first[column] = colour_at(column);
        }
        for (int row = 0; row < height; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
            if (down) {
                std::fill_n(out, width, colour_at(row));
            } else if (row > 0) {
                std::copy_n(first, width, out);
            }
        }
    }

    // Each pixel's distance from the centre in steps of the ramp, taken at the pixel's centre: the
    // unit square's coordinate along each axis is linear in the pixel's, so the square of each
    // axis's part is worked out once per column and once per row.
    auto squared_steps = [&](int count, double start, double scale, double translate, double factor, double origin,
                             double size, double centre) {
        std::vector<float> out(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double user = ((start + i + 0.5) / scale - translate) / factor;
            const double steps = ((user - origin) / size - centre) * kRampSteps / radius;
            out[static_cast<std::size_t>(i)] = static_cast<float>(steps * steps);
        }
        return out;
    };
    if (radial) {
        const std::vector<float> across =
            squared_steps(width, left, scale_x, ctm.x0, ctm.xx, box.x, box.width, gradient.g1);
        const std::vector<float> down =
            squared_steps(height, top, scale_y, ctm.y0, ctm.yy, box.y, box.height, gradient.g2);
        const std::uint32_t* colours = ramp.data();
        for (int row = 0; row < height; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
            fill_ramp_row(out, across.data(), width, down[static_cast<std::size_t>(row)], colours);
        }
    }
    writing.reset();
    cairo_surface_set_device_scale(raster.get(), scale_x, scale_y);

    // The raster's pixels lie on the target's: user space maps to it as to the device, less its corner.
    qel::CairoPattern pattern(cairo_pattern_create_for_surface(raster.get()));
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, ctm.xx, 0, 0, ctm.yy, ctm.x0 - left / scale_x, ctm.y0 - top / scale_y);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_set_source(cr, pattern.get());
    kept = std::move(raster);
    return true;
}

// The raster's memory is the next gradient's: the context no longer holds it as its source, and
// the surface is finished, so that nothing can read the memory through it afterwards.
void let_go_raster(cairo_t* cr, qel::CairoSurface& raster) {
    if (!raster) return;
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_surface_finish(raster.get());
    raster.reset();
}

// Radial gradients are worked out pixel by pixel, which for a disc of a few dozen pixels costs far
// more than the fill itself; a game drawing the same shaded ball or soft shadow sixteen times a
// frame spends most of its frame there. A fill's gradient is kept as a raster of its box in device
// pixels and laid on the pixel grid, so that the same gradient at the same size is worked out once.
// The box's place within a pixel is taken to an eighth of a pixel: the colour read at a pixel is
// then the gradient's within a sixteenth of a pixel of its centre, which no gradient of the size
// kept moves by a step of 8-bit colour.
// A number's part of a hash from its bits, zeros of either sign alike as they compare equal: a
// frame's glows and discs each hash several numbers to find what is kept for them, where a call into
// the library's hash for each costs more than the rest of the look-up.
inline std::size_t number_hash(double value) {
    const auto bits = value == 0 ? std::uint64_t{0} : std::bit_cast<std::uint64_t>(value);
    return static_cast<std::size_t>(bits ^ (bits >> 29));
}

}  // namespace

// The types this file's room in the drawing context holds: outside the anonymous namespace, as
// the room is declared in drawing_context.hpp, and private to this file all the same.
namespace replay_shapes_types {

class KeptRadials {
public:
    struct Key {
        std::vector<ColorStop> stops;
        double cx = 0, cy = 0, radius = 0, width = 0, height = 0;
        int phase_x = 0, phase_y = 0;
        // A glow fading out within its ellipse, painted from a ramp of as many steps as its colours
        // want and laid straight from it when met once; else painted from the finest ramp.
        bool from_ramp = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::size_t hash = 0;
            auto mix = [&hash](std::size_t value) { hash = (hash ^ value) * 0x9E3779B97F4A7C15ull + (hash >> 29); };
            for (const ColorStop& stop : key.stops) {
                mix(number_hash(stop.offset));
                mix(stop.color);
            }
            for (const double number : {key.cx, key.cy, key.radius, key.width, key.height}) mix(number_hash(number));
            mix(static_cast<std::size_t>(key.phase_x) << 8 | static_cast<std::size_t>(key.phase_y) |
                static_cast<std::size_t>(key.from_ramp) << 16);
            return hash;
        }
    };

    // The raster kept for `key`, or null. Found by its key's hash: a frame of a few hundred glows
    // each new (sparks fading) would otherwise compare each with every raster kept.
    cairo_surface_t* find(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        ++found_;
        kept_.splice(kept_.begin(), kept_, found->second);
        return kept_.front().raster.get();
    }

    // The raster for `key`, painted when it is not kept; null when cairo cannot make it.
    cairo_surface_t* raster(Key&& key) {
        if (cairo_surface_t* kept = find(key)) return kept;
        const int width = static_cast<int>(std::ceil(key.width)) + 2;
        const int height = static_cast<int>(std::ceil(key.height)) + 2;
        qel::CairoSurface raster(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(raster.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
        if (!paint_from_ramp(raster.get(), key)) {
            qel::CairoContext cr(detail::create_watched(raster.get()));
            qel::CairoPattern pattern(cairo_pattern_create_radial(key.cx, key.cy, 0, key.cx, key.cy, key.radius));
            add_stops(pattern.get(), key.stops);
            const double x = key.phase_x / kPhases, y = key.phase_y / kPhases;
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, 1 / key.width, 0, 0, 1 / key.height, -x / key.width, -y / key.height);
            cairo_pattern_set_matrix(pattern.get(), &matrix);
            if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
            cairo_set_source(cr.get(), pattern.get());
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr.get());
        }
        cairo_surface_flush(raster.get());
        // A glow laid again (one that does not fade) is laid by its rows' ink.
        detail::keep_picture_rows(raster.get());
        // A key holding a number that is not one equals no key, itself included: it is never found
        // and never indexed, as it never matched before.
        const bool findable = key == key;
        kept_.push_front({std::move(key), std::move(raster)});
        if (findable) index_[kept_.front().key] = kept_.begin();
        bytes_ += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        while (bytes_ > kMaxBytes && kept_.size() > 1) {
            cairo_surface_t* last = kept_.back().raster.get();
            bytes_ -= static_cast<std::size_t>(cairo_image_surface_get_width(last)) *
                      static_cast<std::size_t>(cairo_image_surface_get_height(last)) * 4;
            if (kept_.back().key == kept_.back().key) index_.erase(kept_.back().key);
            kept_.pop_back();
        }
        return kept_.front().raster.get();
    }

    static constexpr double kPhases = 8;
    // Boxes larger than this many pixels a side are painted directly: a raster of a full-screen glow
    // would cost more to keep than it saves.
    static constexpr double kMaxSide = 160;

private:
    // The ramp has as many steps as keep each step's change of colour within half a step of 8-bit
    // colour, so that a colour read from it lies within a quarter of one of the gradient's at the
    // pixel's centre: a faint glow (a spark's halo fading) needs a few dozen, which matters when a
    // burst's sparks are each worked out anew in every frame.
    static constexpr int kLeastRampSteps = 32;
    static constexpr int kMostRampSteps = 2048;

    static int ramp_steps(const std::vector<ColorStop>& stops) {
        return static_cast<int>(std::clamp(std::ceil(2 * steepest_change(stops)), static_cast<double>(kLeastRampSteps),
                                           static_cast<double>(kMostRampSteps)));
    }

public:
    // The steepest change of colour a kept raster follows, in steps of 8-bit colour over the whole
    // gradient: a ramp of its most steps keeps each step within half a step of colour.
    static constexpr double kSteepestKept = kMostRampSteps / 2;

private:
    // The rows of a glow's raster painted from a ramp of its colours (see KeptRadials): each pixel's
    // distance from the centre in steps of the ramp, taken at the pixel's centre, the square of each
    // axis's part worked out once per column and once per row.
    // The ramp of a glow's stops, as they are given, and its step count. A burst's sparks fade
    // by whole steps of 8-bit alpha, so that many glows of a frame, and of the frames after it,
    // share their stops while their sizes differ: each ramp is worked out once and found again
    // here. One a slot, found by the stops' hash: one landing on a slot taken puts the other out.
    struct KnownRamp {
        std::vector<ColorStop> stops;
        int steps = 0;
        std::vector<std::uint32_t> ramp;
    };

    // The ramp of `stops` (each offset a number), worked out where it is not known, of `steps`
    // steps or, for none, of as many as its steepest stretch wants. It stays until the next ramp is
    // asked for on this thread.
    const KnownRamp& known_ramp(const std::vector<ColorStop>& given, int steps = 0) {
        KnownRamp& slot = known_ramps_[detail::stops_hash(given) % kKnownRamps];
        if (slot.steps > 0 && (steps == 0 || slot.steps == steps) && slot.stops == given) return slot;
        const std::vector<ColorStop> stops = stops_as_cairo_holds_them(given);
        slot.stops = given;
        slot.steps = steps > 0 ? steps : ramp_steps(stops);
        slot.ramp = ramp_of(stops, slot.steps);
        return slot;
    }

    struct RampRows {
        const std::uint32_t* ramp = nullptr;
        std::vector<float> across, down;
        int steps = 0;
        // Whether the ramp's last colour, which pads it past its end, is clear: a row's pixels beyond
        // the circle then hold no ink.
        bool clear_beyond = false;
        double centre_column = 0, per_column = 0;

        // Works out the rows of the raster of `key`, `width` by `height` pixels; false where pixman is
        // to paint it (fewer than two stops, a circle that is not one). The ramp read is the one
        // known_ramp last gave.
        bool prepare(KeptRadials& radials, const Key& key, int width, int height) {
            if (key.stops.size() < 2 || !(key.radius > 0) || !std::isfinite(key.radius) || !std::isfinite(key.cx) ||
                !std::isfinite(key.cy)) {
                return false;
            }
            for (const ColorStop& stop : key.stops) {
                if (!std::isfinite(stop.offset)) return false;
            }
            // A glow fading within its ellipse takes as many steps as its colours want; any other
            // gradient (a body's shading, opaque and spread over every pixel of its fill) the
            // finest ramp, as a large one painted from a ramp does, so that its pixels stay within
            // a step of pixman's.
            const KnownRamp& known = radials.known_ramp(key.stops, key.from_ramp ? 0 : kRampSteps);
            steps = known.steps;
            ramp = known.ramp.data();
            clear_beyond = known.ramp.back() == 0;
            // The raster's pixel (i, j) is the unit square's ((i + 0.5 - phase) / size) along each axis.
            auto squared_steps = [&](std::vector<float>& out, int count, int phase, double size, double centre) {
                out.resize(static_cast<std::size_t>(count));
                const double origin = phase / kPhases + centre * size;
                const double per_pixel = steps / (key.radius * size);
                squares_along(out.data(), count, origin, per_pixel);
                return std::pair{origin - 0.5, per_pixel};
            };
            std::tie(centre_column, per_column) = squared_steps(across, width, key.phase_x, key.width, key.cx);
            // Eight more, at naught, for the wide laying's last few pixels of a row to read.
            across.resize(static_cast<std::size_t>(width) + 8, 0.0f);
            squared_steps(down, height, key.phase_y, key.height, key.cy);
            return true;
        }

        // The columns of the raster's row `row` within `from` to `to` that may hold ink.
        std::pair<int, int> inked(int row, int from, int to) const {
            return inked_of(clear_beyond, steps, down[static_cast<std::size_t>(row)], centre_column, per_column, from,
                            to);
        }

        // As `inked`, for the row whose squared part down is `down_steps`: the numbers `inked` reads
        // handed over, so that a loop over rows can hold them where it lays pixels in between.
        [[gnu::always_inline]] static std::pair<int, int> inked_of(bool clear_beyond, int steps, float down_steps,
                                                                   double centre_column, double per_column, int from,
                                                                   int to) {
            if (!clear_beyond) return {from, to};
            // The circle's reach along the row, a pixel to spare either side against the rounding of the
            // squares: every pixel past it lies a whole ramp or more from the centre.
            const double last = static_cast<double>(steps);
            const double reach_squared = last * last - down_steps;
            if (!(reach_squared > 0)) return {from, from};
            const double reach = std::sqrt(reach_squared) / per_column;
            // Rounded down and up by comparison, not by calls into libm, a glow's every row: both
            // ends lie within a few hundred columns of the raster (its reach is at most its radius).
            const double left = centre_column - reach, right = centre_column + reach;
            const int left_whole = static_cast<int>(left), right_whole = static_cast<int>(right);
            from = std::max(from, left_whole - (left < left_whole ? 1 : 0) - 1);
            to = std::min(to, right_whole + (right > right_whole ? 1 : 0) + 2);
            if (from >= to) return {from, from};
            return {from, to};
        }

        // Lays the raster's rows `top` to `bottom`, each from column `from` to `to`, over `out` (row
        // `top` at its column 0, its rows `stride` bytes apart): each row's pixels made from the ramp
        // into a row of their own and laid from it by `lay_row_over` while they are in the cache.
        void lay(int top, int bottom, int from, int to, std::uint32_t* out, std::ptrdiff_t stride) {
#if defined(__x86_64__) && defined(__GNUC__)
            if (wide_ramps()) {
                lay_wide(top, bottom, from, to, out, stride);
                return;
            }
#endif
            if (made.size() < static_cast<std::size_t>(to - from)) made.resize(static_cast<std::size_t>(to - from));
            for (int row = top; row < bottom;
                 ++row, out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(out) + stride)) {
                const auto [first, end] = inked(row, from, to);
                if (first >= end) continue;
                fill_ramp_row(made.data(), across.data() + first, end - first, down[static_cast<std::size_t>(row)],
                              ramp, steps);
                detail::lay_row_over(out + first, made.data(), end - first);
            }
        }

#if defined(__x86_64__) && defined(__GNUC__)
        // As `lay`, eight pixels at a time where the processor has AVX2: each eight made from the
        // ramp in registers and laid over the target there by the OVER `lay_row_over` lays (the
        // source plus the target times the source's remaining alpha, pixman's rounding, each channel
        // held at 255), the last few of a row through a mask, so that no pixel outside the row is
        // read or written. The same bytes as `lay`: a frame of sparks lays tens of thousands of rows
        // of a few dozen pixels, where the row of its own, the call that lays it and the narrow
        // loops for its last pixels cost more than its pixels.
        [[gnu::target("avx2")]] void lay_wide(int top, int bottom, int from, int to, std::uint32_t* out,
                                              std::ptrdiff_t stride) const {
            __m256 last = _mm256_set1_ps(static_cast<float>(steps)), half = _mm256_set1_ps(0.5f);
            __m256i zero = _mm256_setzero_si256(), lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
            __m256i rounding = _mm256_set1_epi16(0x80), spread = _mm256_set1_epi16(0x101),
                    full = _mm256_set1_epi16(0xff);
            // Each 16-bit lane of an unpacked pair of pixels given its pixel's alpha.
            __m256i alpha_lanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7,
                                                   6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
            // Made once and held for every row: left to itself the compiler makes them again in each.
            __asm__("" : "+x"(last), "+x"(half), "+x"(zero), "+x"(lanes));
            __asm__("" : "+x"(rounding), "+x"(spread), "+x"(full), "+x"(alpha_lanes));
            // What the loop reads of the glow, held apart from it: the pixels it writes could be
            // any of it as far as the compiler knows, which would read each again for every row.
            const float* const squares_across = across.data();
            const float* const squares_down = down.data();
            const std::uint32_t* const colours_of = ramp;
            const int last_step = steps;
            const bool clear = clear_beyond;
            const double centre = centre_column, per = per_column;
            auto times_kept = [&](__m256i under, __m256i source) __attribute__((target("avx2"), always_inline)) {
                const __m256i kept = _mm256_xor_si256(_mm256_shuffle_epi8(source, alpha_lanes), full);
                return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(under, kept), rounding), spread);
            };
            // The colours of the eight pixels whose squared parts across start at `at`.
            auto colours = [&](const float* at, __m256 vertical) __attribute__((target("avx2"), always_inline)) {
                __m256 step = _mm256_sqrt_ps(_mm256_add_ps(_mm256_loadu_ps(at), vertical));
                step = _mm256_add_ps(_mm256_min_ps(step, last), half);
                const __m256i index = _mm256_cvttps_epi32(step);
                // The steps lie within 0 and `steps`: each half of a 64-bit lane is an index as it is.
                const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
                const auto a = static_cast<std::uint64_t>(_mm_cvtsi128_si64(low));
                const auto b = static_cast<std::uint64_t>(_mm_extract_epi64(low, 1));
                const auto c = static_cast<std::uint64_t>(_mm_cvtsi128_si64(high));
                const auto d = static_cast<std::uint64_t>(_mm_extract_epi64(high, 1));
                return _mm256_setr_epi32(
                    static_cast<int>(colours_of[static_cast<std::uint32_t>(a)]), static_cast<int>(colours_of[a >> 32]),
                    static_cast<int>(colours_of[static_cast<std::uint32_t>(b)]), static_cast<int>(colours_of[b >> 32]),
                    static_cast<int>(colours_of[static_cast<std::uint32_t>(c)]), static_cast<int>(colours_of[c >> 32]),
                    static_cast<int>(colours_of[static_cast<std::uint32_t>(d)]), static_cast<int>(colours_of[d >> 32]));
            };
            auto over = [&](__m256i source, __m256i under) __attribute__((target("avx2"), always_inline)) {
                const __m256i low = times_kept(_mm256_unpacklo_epi8(under, zero), _mm256_unpacklo_epi8(source, zero));
                const __m256i high = times_kept(_mm256_unpackhi_epi8(under, zero), _mm256_unpackhi_epi8(source, zero));
                return _mm256_adds_epu8(source, _mm256_packus_epi16(low, high));
            };
            for (int row = top; row < bottom;
                 ++row, out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(out) + stride)) {
                const float down_steps = squares_down[row];
                const auto [first, end] = inked_of(clear, last_step, down_steps, centre, per, from, to);
                if (first >= end) continue;
                const __m256 vertical = _mm256_set1_ps(down_steps);
                int column = first;
                for (; column + 8 <= end; column += 8) {
                    const __m256i source = colours(squares_across + column, vertical);
                    if (_mm256_testz_si256(source, source)) continue;
                    auto* at = reinterpret_cast<__m256i*>(out + column);
                    _mm256_storeu_si256(at, over(source, _mm256_loadu_si256(at)));
                }
                if (column < end) {
                    // The squares across run on past the raster's last column (see `prepare`), so
                    // the lanes past the row read numbers; they take no colour and are left alone.
                    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(end - column), lanes);
                    const __m256i source = _mm256_and_si256(colours(squares_across + column, vertical), inside);
                    if (_mm256_testz_si256(source, source)) continue;
                    auto* at = reinterpret_cast<int*>(out + column);
                    _mm256_maskstore_epi32(at, inside, over(source, _mm256_maskload_epi32(at, inside)));
                }
            }
        }
#endif

        // The row `lay` makes a row's pixels in before laying them, kept for the next row and glow.
        std::vector<std::uint32_t> made;

        // Makes the whole of the raster's row `row`, `width` pixels, into `pixels`.
        void make_whole(int row, int width, std::uint32_t* pixels) const {
            fill_ramp_row(pixels, across.data(), width, down[static_cast<std::size_t>(row)], ramp, steps);
        }
    };

    // Paints the raster of `key` from a ramp of its colours, each pixel's distance from the centre
    // taken at the pixel's centre. A glow that fades or swells changes its key in every frame and
    // is painted anew each time: pixman works each pixel out through the general equation of two
    // circles, tens of times what a look-up costs. Its pixels are pixman's within one step of
    // 8-bit colour (pixman maps the raster to the gradient in fixed point, a few hundredths of a
    // pixel off). A kept raster filling another shape (a jewel's body, a pebble's shading) is
    // painted so too: a board's first frame paints one for each colour, at several times the cost
    // of the rest of the shape through pixman. False, with nothing painted, where pixman is to
    // paint it (fewer than two stops, a circle that is not one).
    bool paint_from_ramp(cairo_surface_t* raster, const Key& key) {
        const int width = cairo_image_surface_get_width(raster), height = cairo_image_surface_get_height(raster);
        RampRows& rows = painted_rows_;
        if (!rows.prepare(*this, key, width, height)) return false;
        WritingPixels writing(raster);
        unsigned char* data = writing.data();
        if (data == nullptr) {
            writing.wrote_nothing();
            return false;
        }
        const int stride = writing.stride();
        for (int row = 0; row < height; ++row) {
            rows.make_whole(row, width,
                            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride));
        }
        return true;
    }

public:
    // Whether a glow of the size, place within a pixel and colours of `key` was asked for lately,
    // noting it. A glow that swells, shrinks or moves (a spark's halo fading as it flies) changes its
    // key in every frame and never comes back: it is laid straight from its ramp, its pixels made
    // row by row as they are laid, rather than painted into a raster that is kept and never laid
    // again. So is one that stays where it is while its colours change in every frame (a twinkle's
    // halo brightening and dimming, a jewel's glow swelling): a raster painted for each of its
    // colours would be laid once, and would cost fresh memory besides. A glow asked for again as it
    // was (one that stays, or one whose colours come back) is given its raster, to be found again.
    bool seen_lately(const Key& key) {
        const std::size_t hash = KeyHash{}(key);
        std::size_t& slot = lately_[hash % kLately];
        if (slot == hash) return true;
        slot = hash;
        return false;
    }

    // Lays the glow of `key`, painted from its ramp, over the target with its raster's first pixel
    // on the target's memory pixel (x, y): each pixel as its raster laid there would leave it. False,
    // with nothing drawn, where the glow is not one painted from its ramp or the raster would not
    // be laid straight onto the target's pixels (another target, a clip not on whole pixels).
    bool lay_from_ramp(cairo_t* cr, const Key& key, int x, int y) {
        if (!key.from_ramp) return false;
        const int width = static_cast<int>(std::ceil(key.width)) + 2;
        const int height = static_cast<int>(std::ceil(key.height)) + 2;
        RampRows& rows = laid_rows_;
        if (!rows.prepare(*this, key, width, height)) return false;
        auto lay = [](void* context, int top, int bottom, int from, int to, std::uint32_t* out, std::ptrdiff_t stride) {
            static_cast<RampRows*>(context)->lay(top, bottom, from, to, out, stride);
        };
        return detail::lay_rows_directly(cr, x, y, width, height, lay, &rows);
    }

private:
    // Room for the sizes and places of the glows of many frames: a sparkle circling a jewel comes
    // back to the same place within a pixel some frames later, by when a smaller table would have
    // put it out for other glows.
    static constexpr std::size_t kLately = 65536;
    std::vector<std::size_t> lately_ = std::vector<std::size_t>(kLately, 0);
    // The ramps worked out lately, one a slot by their stops' hash (see known_ramp): a frame's
    // glows, and the next frame's, share their stops.
    static constexpr std::size_t kKnownRamps = 512;
    std::vector<KnownRamp> known_ramps_ = std::vector<KnownRamp>(kKnownRamps);
    // The rows of the glow painted into a raster and of the glow laid straight from its ramp: their
    // squares stay allocated for the next glow.
    RampRows painted_rows_, laid_rows_;

    static constexpr std::size_t kMaxBytes = 8u << 20;
    struct Kept {
        Key key;
        qel::CairoSurface raster;
    };
    std::list<Kept> kept_;
    std::unordered_map<Key, std::list<Kept>::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;
    std::uint64_t found_ = 0;

public:
    ShapeMemory count() const { return {kept_.size(), found_}; }
    std::size_t asked_lately() const {
        return static_cast<std::size_t>(
            std::count_if(lately_.begin(), lately_.end(), [](std::size_t slot) { return slot != 0; }));
    }
    void forget() {
        index_.clear();
        kept_.clear();
        bytes_ = 0;
        std::fill(lately_.begin(), lately_.end(), 0);
    }
};

}  // namespace replay_shapes_types

using replay_shapes_types::KeptRadials;

namespace {

// Where the kept raster of a radial gradient filling `box` lies and the key it is kept by; none
// where the box does not lie square on an image's pixels or is too large to keep.
struct KeptRadialPlace {
    KeptRadials::Key key;
    // user → pixel: the context's matrix, then the surface's own scale and offset.
    double xx = 1, yy = 1, x0 = 0, y0 = 0;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    // The raster's first pixel on the target's memory pixels.
    double pixel_x = 0, pixel_y = 0;
};

std::optional<KeptRadialPlace> kept_radial_place(const detail::RecordConditions& is, const BoundingBox& box,
                                                 const PendingGradient& gradient, bool from_ramp) {
    const std::optional<SquareOnImage> placed = square_on_image(is);
    if (!placed) return std::nullopt;
    const cairo_matrix_t& ctm = placed->ctm;
    KeptRadialPlace at;
    at.scale_x = placed->scale_x, at.scale_y = placed->scale_y;
    at.offset_x = placed->offset_x, at.offset_y = placed->offset_y;
    at.xx = ctm.xx * at.scale_x, at.yy = ctm.yy * at.scale_y;
    at.x0 = ctm.x0 * at.scale_x + at.offset_x, at.y0 = ctm.y0 * at.scale_y + at.offset_y;
    const double left = at.xx * box.x + at.x0, top = at.yy * box.y + at.y0;
    const double width = at.xx * box.width, height = at.yy * box.height;
    if (!std::isfinite(left) || !std::isfinite(top) || !(width > 0) || !(height > 0) || width > KeptRadials::kMaxSide ||
        height > KeptRadials::kMaxSide || std::fabs(left) > 1e7 || std::fabs(top) > 1e7 ||
        !std::isfinite(gradient.g1) || !std::isfinite(gradient.g2) || !std::isfinite(gradient.g3)) {
        return std::nullopt;
    }
    // The raster is painted at the nearest eighth of a pixel to the box's place, and from a ramp of
    // at most kMostRampSteps: a change of colour steeper than two steps of 8-bit colour over a
    // sixteenth of a pixel of the glow's radius, or than the ramp holds, is left to pixman (a sudden
    // change at a stop's offset, a glow over a sliver of a box).
    const double steepest = steepest_change(stops_as_cairo_holds_them(gradient.stops));
    const double least_radius = gradient.g3 * std::fmin(width, height);
    if (!(steepest <= KeptRadials::kSteepestKept && steepest <= least_radius * 4 * KeptRadials::kPhases)) {
        return std::nullopt;
    }
    at.pixel_x = std::floor(left), at.pixel_y = std::floor(top);
    int phase_x = static_cast<int>(std::lround((left - at.pixel_x) * KeptRadials::kPhases));
    int phase_y = static_cast<int>(std::lround((top - at.pixel_y) * KeptRadials::kPhases));
    if (phase_x == static_cast<int>(KeptRadials::kPhases)) phase_x = 0, at.pixel_x += 1;
    if (phase_y == static_cast<int>(KeptRadials::kPhases)) phase_y = 0, at.pixel_y += 1;
    at.key = {gradient.stops, gradient.g1, gradient.g2, gradient.g3, width, height, phase_x, phase_y, from_ramp};
    return at;
}

// This thread's (defined with the file's room).
KeptRadials& kept_radials();

// Makes the raster kept for the gradient placed `at` the source.
bool set_raster_source(cairo_t* cr, cairo_surface_t* raster, const KeptRadialPlace& at) {
    qel::CairoPattern pattern(cairo_pattern_create_for_surface(raster));
    // Pattern space is the raster's pixels: the target's pixels moved to the raster's corner.
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, at.xx, 0, 0, at.yy, at.x0 - at.pixel_x, at.y0 - at.pixel_y);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_set_source(cr, pattern.get());
    return true;
}

// Makes the kept raster of a radial gradient filling `box` the source; false (and the source left as
// it was) where the box does not lie square on an image's pixels or is too large to keep.
bool set_kept_radial_source(const detail::RecordConditions& is, const BoundingBox& box,
                            const PendingGradient& gradient) {
    cairo_t* const cr = is.cr();
    std::optional<KeptRadialPlace> at = kept_radial_place(is, box, gradient, false);
    if (!at) return false;
    // The raster holds the box and a pixel about it, padded beyond with its edge's colours: an
    // outline that passes further (a path's curves bulging past the box of its ends) is filled
    // with cairo's own pattern.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    const double raster_width = std::ceil(at->key.width) + 2, raster_height = std::ceil(at->key.height) + 2;
    if (!(at->xx * x0 + at->x0 >= at->pixel_x && at->yy * y0 + at->y0 >= at->pixel_y &&
          at->xx * x1 + at->x0 <= at->pixel_x + raster_width && at->yy * y1 + at->y0 <= at->pixel_y + raster_height)) {
        return false;
    }
    cairo_surface_t* raster = kept_radials().raster(std::move(at->key));
    return raster != nullptr && set_raster_source(cr, raster, *at);
}

// Whether a radial gradient filling the ellipse of its box has faded to nothing by the ellipse's
// edge: it is centred in the box, its circle lies within the ellipse, and its last stop, which pads
// it beyond its circle, is transparent from there on.
bool fades_within_ellipse(const PendingGradient& gradient) {
    if (gradient.kind != GradientKind::Radial || gradient.stops.size() < 2 || gradient.g1 != 0.5 ||
        gradient.g2 != 0.5 || !(gradient.g3 > 0 && gradient.g3 <= 0.5)) {
        return false;
    }
    const ColorStop* last = &gradient.stops.front();
    for (const ColorStop& stop : gradient.stops) {
        if (!(stop.offset < last->offset)) last = &stop;
    }
    return (last->color >> 24) == 0 && last->offset <= 0.5 / gradient.g3;
}

// A soft shadow (a radial gradient fading to nothing at the ellipse it fills) is its kept raster
// laid on the pixels as a box: outside the ellipse the raster is already transparent, so the
// ellipse's coverage need not be worked out. Only the pixels its edge crosses differ from a fill of
// the ellipse, each by the last faint step of the gradient there times the part of it outside.
// False, with nothing drawn, where the raster is not kept (cairo fills the ellipse as before).
bool fill_faded_ellipse(const detail::RecordConditions& is, const BoundingBox& box, const PendingGradient& gradient) {
    cairo_t* const cr = is.cr();
    if (!fades_within_ellipse(gradient)) return false;
    std::optional<KeptRadialPlace> at = kept_radial_place(is, box, gradient, true);
    if (!at) return false;
    KeptRadials& kept = kept_radials();
    const int pixel_x = static_cast<int>(at->pixel_x), pixel_y = static_cast<int>(at->pixel_y);
    cairo_surface_t* raster = kept.find(at->key);
    if (raster == nullptr) {
        // A glow not seen lately is laid straight from its ramp (see KeptRadials::seen_lately).
        if (!kept.seen_lately(at->key) && kept.lay_from_ramp(cr, at->key, pixel_x, pixel_y)) {
            cairo_new_path(cr);
            return true;
        }
        raster = kept.raster(KeptRadials::Key(at->key));
        if (raster == nullptr) return false;
    }
    // The raster lies on whole pixels at one to one: laid over them here, it costs a glow of a few
    // hundred pixels no composite's set-up, and a large one (a jewel's halo, drawn where the jewel
    // shows while it glows) no pass over the clear corners of its box, as its rows' ink is laid
    // eight pixels at a time. Every raster kept is small enough to be laid so.
    if (detail::lay_picture_directly(cr, raster, pixel_x, pixel_y)) {
        cairo_new_path(cr);
        return true;
    }
    if (!set_raster_source(cr, raster, *at)) return false;
    const cairo_matrix_t& ctm = is.ctm();
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, (at->pixel_x - at->offset_x) / at->scale_x, (at->pixel_y - at->offset_y) / at->scale_y,
                    cairo_image_surface_get_width(raster) / at->scale_x,
                    cairo_image_surface_get_height(raster) / at->scale_y);
    cairo_fill(cr);
    cairo_set_matrix(cr, &ctm);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    return true;
}

}  // namespace

namespace replay_shapes_types {

// A faint disc (a soft shadow under a fruit, a counter's glow) filled in a solid colour costs cairo a
// scan of its outline in every frame, however often the same disc lies at the same place; a board of
// a hundred and more resting pieces spends most of its frame there. A disc's coverage is kept as an
// A8 raster of its box in device pixels, laid on the pixel grid, and the colour is composited through
// it. Its place within a pixel is taken to a sixty-fourth: its edge then moves by at most a
// hundred-and-twenty-eighth of a pixel, which for a disc at most this opaque stays within a step of
// 8-bit colour. More opaque discs are filled as they are.
class KeptDiscs {
public:
    static constexpr double kPhases = 64;
    static constexpr double kMaxAlpha = 0.25;
    static constexpr double kMaxSide = 160;

    struct Key {
        double width = 0, height = 0;
        int phase_x = 0, phase_y = 0;
        // The target's own scale: cairo flattens the outline as finely in its units as the target's.
        double scale_x = 1, scale_y = 1;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            const std::size_t w = number_hash(key.width), h = number_hash(key.height);
            return ((w * 31 + h) * 131 + static_cast<std::size_t>(key.phase_x)) * 131 +
                   static_cast<std::size_t>(key.phase_y);
        }
    };

    // The coverage of the disc of `key`, painted when it is not kept; null when cairo cannot make it.
    cairo_surface_t* coverage(const Key& key, double tolerance) {
        if (auto found = index_.find(key); found != index_.end()) {
            ++found_;
            kept_.splice(kept_.begin(), kept_, found->second);
            return kept_.front().coverage.get();
        }
        const int width = static_cast<int>(std::ceil(key.width)) + 2;
        const int height = static_cast<int>(std::ceil(key.height)) + 2;
        qel::CairoSurface coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
        if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
        cairo_surface_set_device_scale(coverage.get(), key.scale_x, key.scale_y);
        {
            qel::CairoContext cr(detail::create_watched(coverage.get()));
            cairo_set_tolerance(cr.get(), tolerance);
            detail::add_ellipse(cr.get(), key.phase_x / kPhases / key.scale_x, key.phase_y / kPhases / key.scale_y,
                                key.width / key.scale_x, key.height / key.scale_y);
            cairo_fill(cr.get());
            if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
        }
        cairo_surface_flush(coverage.get());
        // Read back pixel for pixel.
        cairo_surface_set_device_scale(coverage.get(), 1, 1);
        kept_.push_front({key, std::move(coverage)});
        index_[key] = kept_.begin();
        bytes_ += static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        while (bytes_ > kMaxBytes && kept_.size() > 1) {
            cairo_surface_t* last = kept_.back().coverage.get();
            bytes_ -= static_cast<std::size_t>(cairo_image_surface_get_width(last)) *
                      static_cast<std::size_t>(cairo_image_surface_get_height(last));
            index_.erase(kept_.back().key);
            kept_.pop_back();
        }
        return kept_.front().coverage.get();
    }

    ShapeMemory count() const { return {kept_.size(), found_}; }
    void forget() {
        index_.clear();
        kept_.clear();
        bytes_ = 0;
    }

private:
    static constexpr std::size_t kMaxBytes = 4u << 20;
    struct Kept {
        Key key;
        qel::CairoSurface coverage;
    };
    std::list<Kept> kept_;
    std::unordered_map<Key, std::list<Kept>::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;
    std::uint64_t found_ = 0;
};

}  // namespace replay_shapes_types

using replay_shapes_types::KeptDiscs;

// What the shapes' writers keep on a thread.
struct detail::ShapesRoom {
    // The memory a gradient's raster is painted in: one over a whole window is megabytes, and fresh
    // pages of that size cost as much again as painting them.
    std::vector<std::uint32_t> gradient_memory;
    // The glows' rasters kept and the ramps they are painted from.
    KeptRadials radials;
    // The faint discs' coverages kept.
    KeptDiscs discs;
};
void detail::RoomDeleter::operator()(ShapesRoom* room) const { delete room; }

namespace {

std::vector<std::uint32_t>& gradient_memory() { return detail::room(detail::drawing_context().shapes).gradient_memory; }
KeptRadials& kept_radials() { return detail::room(detail::drawing_context().shapes).radials; }
KeptDiscs& kept_discs() { return detail::room(detail::drawing_context().shapes).discs; }

// Fills the ellipse `box` with the current solid source through a kept coverage raster; false (and
// nothing drawn) where the disc is too opaque or large to keep, or does not lie square on an image's
// pixels.
bool fill_kept_disc(const detail::RecordConditions& is, const BoundingBox& box, double alpha) {
    cairo_t* const cr = is.cr();
    if (!(alpha <= KeptDiscs::kMaxAlpha) || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT ||
        !detail::pixel_writers_on()) {
        return false;
    }
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    if (!is.upright()) return false;
    const cairo_matrix_t& ctm = is.ctm();
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    // user → pixel: the context's matrix, then the surface's own scale and offset.
    cairo_matrix_t device;
    cairo_matrix_init(&device, ctm.xx * scale_x, 0, 0, ctm.yy * scale_y, ctm.x0 * scale_x + offset_x,
                      ctm.y0 * scale_y + offset_y);
    const double left = device.xx * box.x + device.x0, top = device.yy * box.y + device.y0;
    const double width = device.xx * box.width, height = device.yy * box.height;
    if (!std::isfinite(left) || !std::isfinite(top) || !(width > 0) || !(height > 0) || width > KeptDiscs::kMaxSide ||
        height > KeptDiscs::kMaxSide || std::fabs(left) > 1e7 || std::fabs(top) > 1e7) {
        return false;
    }
    // The clip, read under the identity: the target's units before its own scale and offset.
    cairo_matrix_t to_device;
    cairo_matrix_init(&to_device, scale_x, 0, 0, scale_y, offset_x, offset_y);
    cairo_identity_matrix(cr);
    const bool whole = detail::clip_is_whole_pixels(cr, to_device);
    cairo_set_matrix(cr, &ctm);
    if (!whole) return false;
    double pixel_x = std::floor(left), pixel_y = std::floor(top);
    int phase_x = static_cast<int>(std::lround((left - pixel_x) * KeptDiscs::kPhases));
    int phase_y = static_cast<int>(std::lround((top - pixel_y) * KeptDiscs::kPhases));
    if (phase_x == static_cast<int>(KeptDiscs::kPhases)) phase_x = 0, pixel_x += 1;
    if (phase_y == static_cast<int>(KeptDiscs::kPhases)) phase_y = 0, pixel_y += 1;
    cairo_surface_t* coverage =
        kept_discs().coverage({width, height, phase_x, phase_y, scale_x, scale_y}, cairo_get_tolerance(cr));
    if (coverage == nullptr) return false;
    qel::CairoPattern mask(cairo_pattern_create_for_surface(coverage));
    // Pattern space is the raster's pixels: the target's pixels moved to the raster's corner.
    cairo_matrix_t matrix = device;
    matrix.x0 -= pixel_x;
    matrix.y0 -= pixel_y;
    cairo_pattern_set_matrix(mask.get(), &matrix);
    cairo_pattern_set_filter(mask.get(), CAIRO_FILTER_NEAREST);
    if (cairo_pattern_status(mask.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_new_path(cr);
    cairo_mask(cr, mask.get());
    return true;
}

// Sets the gradient source; false when its pattern is not usable and the source stays as it was.
bool set_gradient_source(const detail::RecordConditions& is, const BoundingBox& box, const PendingGradient& gradient,
                         bool stroke, double line_width, qel::CairoSurface& raster, bool straight) {
    cairo_t* const cr = is.cr();
    double x = box.x, y = box.y, w = box.width, h = box.height;
    switch (gradient.kind) {
        case GradientKind::Radial: {
            // A small box (a ball, a soft shadow) from a raster kept for its size, a large one (a glow
            // over the window) painted from a ramp of its colours, anything else by cairo.
            if (!stroke &&
                (set_kept_radial_source(is, box, gradient) || set_radial_raster_source(is, box, gradient, raster))) {
                return true;
            }
            qel::CairoPattern pattern(
                cairo_pattern_create_radial(gradient.g1, gradient.g2, 0, gradient.g1, gradient.g2, gradient.g3));
            add_stops(pattern.get(), gradient.stops);
            // The gradient lives in the unit square of the box and stretches with it.
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, 1 / w, 0, 0, 1 / h, -x / w, -y / h);
            cairo_pattern_set_matrix(pattern.get(), &matrix);
            if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
            const PixmanReading reading = pixman_reading(
                cr, matrix,
                std::fmax(std::fmax(std::fabs(gradient.g1), std::fabs(gradient.g2)), std::fabs(gradient.g3)));
            // A box so thin puts every pixel beyond the gradient's radius, where it pads with its
            // last colour.
            if (!reading.takes) {
                detail::set_source_packed(cr, last_stop_color(gradient.stops));
                return true;
            }
            // Placed beyond pixman's reach, it is tried first on one pixel of a scratch target placed
            // as the box's middle, and left out (the source as it was) where cairo fails there.
            if (!reading.placed && !paints_where(cr, pattern.get(), x + w / 2, y + h / 2)) return false;
            cairo_set_source(cr, pattern.get());
            return true;
        }
        case GradientKind::Conic: {
            double cx = x + gradient.g1 * w;
            double cy = y + gradient.g2 * h;
            double margin = stroke ? line_width / 2 * std::fmax(cairo_get_miter_limit(cr), 1.0) : 0.0;
            double radius = farthest_corner(box, cx, cy) + margin + 2;
            // The shape lies within its box and its line's reach (as the work meter charges it).
            const double reach = stroke ? line_width * std::fmax(cairo_get_miter_limit(cr), 1.5) + 2 : 2;
            const double right = x + w, bottom = y + h;
            const BoundingBox within{std::fmin(x, right) - reach, std::fmin(y, bottom) - reach,
                                     std::fabs(w) + 2 * reach, std::fabs(h) + 2 * reach};
            // A point list filled is worked out at the pixels it touches alone, into a raster on the
            // target's pixels (a sliver across the window at its own pixels, not its box's).
            set_conic_source(cr, gradient.stops, cx, cy, radius, gradient.g3, &within, !stroke && straight);
            return true;
        }
        case GradientKind::Linear: {
            // One over a large fill running straight down or across from a raster of its colours.
            if (!stroke && set_radial_raster_source(is, box, gradient, raster)) return true;
            const double x0 = x + gradient.g1 * w, y0 = y + gradient.g2 * h;
            const double x1 = x + gradient.g3 * w, y1 = y + gradient.g4 * h;
            qel::CairoPattern pattern(cairo_pattern_create_linear(x0, y0, x1, y1));
            add_stops(pattern.get(), gradient.stops);
            if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
            cairo_matrix_t identity;
            cairo_matrix_init_identity(&identity);
            // Where a pixel spans more of the list's units than pixman holds, or the gradient lies
            // beyond its reach, cairo may fail the whole context on it: it is tried first on one
            // pixel of a scratch target placed as the box's middle, and left out (the source as it
            // was) where that fails.
            const double reach =
                std::fmax(std::fmax(std::fmax(std::fabs(x0), std::fabs(y0)), std::fmax(std::fabs(x1), std::fabs(y1))),
                          std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0)));
            const PixmanReading reading = pixman_reading(cr, identity, reach);
            if (!(reading.takes && reading.placed) && !paints_where(cr, pattern.get(), x + w / 2, y + h / 2)) {
                return false;
            }
            cairo_set_source(cr, pattern.get());
            return true;
        }
    }
    return false;
}

// Whether the gradient's colour changes at once somewhere (two stops of different colours at one
// offset) or so steeply that pixman's reading of a pixel's place decides its colour.
bool changes_suddenly(const PendingGradient& gradient) {
    return !(steepest_change(stops_as_cairo_holds_them(gradient.stops)) <= 65536);
}

// A straight line stroked with butt ends and no dashes covers exactly the four-cornered outline of
// its ends pushed out half the line either side, across the line as the user's space measures it
// (cairo's stroker pushes them out so, under any transformation). A translucent one is laid as that
// outline's fill, covered row by row as cairo's scan converter covers the stroker's own outline: a
// jewel's facet lines are hundreds of such strokes, and cairo's stroker costs several times the
// few pixels each covers. False, with nothing drawn, where cairo is to stroke it.
bool stroke_line_directly(const detail::RecordConditions& is, double x0, double y0, double x1, double y1,
                          double line_width) {
    cairo_t* const cr = is.cr();
    if (cairo_get_line_cap(cr) != CAIRO_LINE_CAP_BUTT || cairo_get_dash_count(cr) != 0 || !(line_width > 0) ||
        !std::isfinite(line_width)) {
        return false;
    }
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    // A line of no length has no direction to push its ends out across; cairo draws none of it.
    if (!(length > 0) || !std::isfinite(length)) return false;
    const double across_x = -dy / length * (line_width / 2), across_y = dx / length * (line_width / 2);
    return detail::fill_quad_directly(is, {x0 + across_x, y0 + across_y, x1 + across_x, y1 + across_y, x1 - across_x,
                                           y1 - across_y, x0 - across_x, y0 - across_y});
}

}  // namespace

namespace {

// What decides how a shape's fill reaches the pixels, worked out once for the shape: each a bit, so
// that a row of the table below names the conditions it needs and those it cannot take.
enum FillCondition : std::uint16_t {
    kPlain = 1 << 0,         // a plain colour is the source, else a gradient
    kRasterSource = 1 << 1,  // the gradient painted into a raster on the target's own pixels
    kLinear = 1 << 2,        // the gradient is a linear one
    kSudden = 1 << 3,        // its colour changes at once somewhere (`changes_suddenly`)
    kStraight = 1 << 4,      // the outline is a point list's, all straight edges
    kTurned = 1 << 5,        // the transformation turns or skews
    kTranslucent = 1 << 6,   // the plain colour lets through what lies under it, and is not clear
    kInked = 1 << 7,         // the plain colour is not clear
    kBox = 1 << 8,           // the outline is a rectangle record's
    kClipWhole = 1 << 9,     // the clip cuts no pixel: asked only of the rows that need to know
};

struct FillShape {
    const detail::RecordConditions& is;
    bool straight;
    std::uint16_t conditions = 0;
    bool clip_asked = false;

    // Whether the shape meets every condition of `needs` and none of `cannot`; the clip is asked of
    // only where the others are met.
    bool meets(std::uint16_t needs, std::uint16_t cannot) {
        const std::uint16_t known = kClipWhole - 1;
        if ((conditions & needs & known) != (needs & known) || (conditions & cannot & known) != 0) return false;
        if (((needs | cannot) & kClipWhole) != 0 && !clip_asked) {
            clip_asked = true;
            if (is.clip_on_whole_pixels()) conditions |= kClipWhole;
        }
        return (conditions & needs) == needs && (conditions & cannot) == 0;
    }
};

// A fill's writer: true when it filled the shape, false (the path and context untouched) when it
// declines and the next row that takes the shape is tried.
using FillWriter = bool (*)(FillShape&);

bool fill_by_cairo(FillShape& shape) {
    cairo_fill(shape.is.cr());
    return true;
}
bool fill_outline(FillShape& shape) { return detail::fill_outline_directly(shape.is, shape.straight); }
bool fill_through_mask(FillShape& shape) { return detail::fill_through_coverage(shape.is.cr(), 1); }
bool fill_through_area(FillShape& shape) { return detail::fill_straight_through_area(shape.is); }

struct FillRow {
    std::uint16_t needs, cannot;
    FillWriter writer;
};

// Which writer fills a shape, as the first row whose conditions it meets and whose writer does not
// decline; cairo's own fill takes what no other row does.
//
// A translucent rectangle unturned is cairo's: it fills one by its boxes, each edge's coverage worked
// out once for the edge, faster at every size than an outline's coverage laid here (which cost 1.2
// to 1.75 times cairo's fill for a few hundred see-through boxes of 2 to 300 pixels a side).
//
// A translucent outline or a small polygon in a plain colour is laid straight into the pixels where
// it can be: cairo's coverage and its composite through it cost over thirty instructions a pixel of
// a card's shadow, and its scan converter more than a jewel's facet's own pixels. A turned or
// translucent shape in a plain colour (a tilted card's shadow, a blade's trail) goes through its
// coverage: cairo composites such a fill row by row at a cost far above the row's own pixels, and
// the colour through one mask is a single composite on pixman's fast path.
//
// A gradient cairo works out itself goes through the shape's coverage in one composite, a polygon's
// through its exact area. One painted into a raster on the target's own pixels (a glow over the
// window) is a plain copy that cairo fills at once, where a mask of the whole window would double
// its cost; that of a linear gradient running straight down or across goes through the shape's
// coverage, as cairo's own gradient does. At a sudden change of colour a pixel takes the stop its
// centre lies past as pixman reads the place, to a 65536th of the gradient: pixman composites
// through a mask with the gradient placed as it places it for that composite, which differs from
// its place for a fill in the last bit and moves the change by a pixel where it lies that near a
// centre, so cairo fills those.
//
// No fill goes through a mask of its coverage under a clip that cuts pixels, which would weigh the
// mask's edges a second time: cairo fills those.
constexpr FillRow kFillRows[] = {
    // clang-format off
    //  needs                               cannot         writer
    // a plain colour
    {kPlain | kTranslucent | kBox,          kTurned,       fill_by_cairo},
    {kPlain | kTranslucent,                 0,             fill_outline},
    {kPlain | kInked | kStraight,           kTranslucent,  fill_outline},
    {kPlain | kInked | kTurned | kClipWhole, 0,             fill_through_mask},
    {kPlain | kTranslucent | kClipWhole,    kTurned,       fill_through_mask},
    {kPlain,                                0,             fill_by_cairo},
    // a gradient
    {kRasterSource,                         kLinear,       fill_by_cairo},
    {kRasterSource | kClipWhole,            0,             fill_by_cairo},
    {kSudden,                               0,             fill_by_cairo},
    {0,                                     kClipWhole,    fill_by_cairo},
    {kStraight | kClipWhole,                0,             fill_through_area},
    {kClipWhole,                            0,             fill_through_mask},
    {0,                                     0,             fill_by_cairo},
    // clang-format on
};

// Paints the current path: with the pending gradient placed in `box` when there is one and its
// pattern is usable, else with the source already set; stroked or filled. `straight` says the path
// is a point list's, all straight edges, and `rectangle` that it is a rectangle record's.
void finish_shape(const detail::RecordConditions& is, const BoundingBox& box, const PendingGradient* gradient,
                  bool stroke, double line_width, bool straight, bool rectangle) {
    cairo_t* const cr = is.cr();
    qel::CairoSurface raster;
    if (gradient != nullptr) set_gradient_source(is, box, *gradient, stroke, line_width, raster, straight);
    if (stroke) {
        cairo_stroke(cr);
        let_go_raster(cr, raster);
        return;
    }
    FillShape shape{is, straight};
    if (is.turned()) shape.conditions |= kTurned;
    if (straight) shape.conditions |= kStraight;
    if (rectangle) shape.conditions |= kBox;
    if (gradient == nullptr) {
        shape.conditions |= kPlain;
        if (is.inked()) shape.conditions |= kInked;
        if (is.translucent()) shape.conditions |= kTranslucent;
    } else {
        // A conic gradient over a point list is laid in a raster on the target's pixels (see
        // `set_conic_source`), which cairo fills at the pixels the outline covers alone.
        if (raster || (straight && gradient->kind == GradientKind::Conic &&
                       cairo_pattern_get_type(cairo_get_source(cr)) == CAIRO_PATTERN_TYPE_SURFACE)) {
            shape.conditions |= kRasterSource;
        }
        if (gradient->kind == GradientKind::Linear) shape.conditions |= kLinear;
        if (changes_suddenly(*gradient)) shape.conditions |= kSudden;
    }
    for (const FillRow& row : kFillRows) {
        if (shape.meets(row.needs, row.cannot) && row.writer(shape)) break;
    }
    let_go_raster(cr, raster);
}

}  // namespace

bool detail::fill_apart_copies(cairo_t* cr, const DrawRecord& r, std::span<const std::pair<double, double>> offsets,
                               const PendingModifiers& pending) {
    // Rectangle and rounded rectangle fills, whose outlines lie within the box they are given, and
    // their solid strokes, which lie within it widened by half the line (a right angle's miter
    // reaches no further), on axes the transformation does not turn: cairo's coverage of a turned
    // outline's edge pixels shifts by a step when other outlines share its rows.
    // A translucent fill's copy is laid straight into the pixels on its own (see finish_shape), and
    // so is a translucent rounded rectangle's stroke (see stroke_rounded_rect_directly), which one
    // fill or stroke of them all would not match to the pixel.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const bool stroke = r.is(DrawOp::StrokeRect) || r.is(DrawOp::StrokeRoundedRect);
    const bool round = r.is(DrawOp::FillRoundedRect) || r.is(DrawOp::StrokeRoundedRect);
    const std::uint32_t alpha = decode_color(r.color_word()) >> 24;
    if ((!r.is(DrawOp::FillRect) && !r.is(DrawOp::FillRoundedRect) && !stroke) || pending.gradient ||
        offsets.size() < 2 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || matrix.xy != 0 || matrix.yx != 0 ||
        ((!stroke || round) && alpha > 0 && alpha < 255)) {
        return false;
    }
    const double margin = stroke ? r.line_width() / 2 : 0;
    if (stroke && (!(margin > 0) || !std::isfinite(margin) ||
                   (pending.stroke_style && dashes_are_valid(pending.stroke_style->dashes)))) {
        return false;
    }
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    boxes.reserve(offsets.size());
    const BoundingBox given = r.box();
    const double x0 = std::fmin(given.x, given.x + given.width) - margin;
    const double x1 = std::fmax(given.x, given.x + given.width) + margin;
    const double y0 = std::fmin(given.y, given.y + given.height) - margin;
    const double y1 = std::fmax(given.y, given.y + given.height) + margin;
    for (auto [dx, dy] : offsets) {
        // The device pixels the copy touches, whatever the transformation turns or scales.
        Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (auto [x, y] : std::array<std::pair<double, double>, 4>{{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}}) {
            double ux = x + dx, uy = y + dy;
            cairo_user_to_device(cr, &ux, &uy);
            box = {std::fmin(box.x0, ux), std::fmin(box.y0, uy), std::fmax(box.x1, ux), std::fmax(box.y1, uy)};
        }
        if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
            return false;
        boxes.push_back({std::floor(box.x0), std::floor(box.y0), std::ceil(box.x1), std::ceil(box.y1)});
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].x0 < boxes[i].x1; ++j) {
            if (boxes[j].y0 < boxes[i].y1 && boxes[i].y0 < boxes[j].y1) return false;
        }
    }
    detail::set_source_packed(cr, decode_color(r.color_word()));
    if (stroke) {
        apply_stroke_style(cr, pending.stroke_style);
        detail::set_line_width(cr, r.line_width());
    }
    cairo_new_path(cr);
    for (auto [dx, dy] : offsets) {
        // Each copy added under its own translation, as a copy drawn alone is.
        const std::uint64_t saved = detail::save_watched(cr);
        if (const BoundingBox at = r.box(); detail::try_translate(cr, dx, dy)) {
            if (!round) {
                detail::add_rectangle(cr, at.x, at.y, at.width, at.height);
            } else {
                detail::add_rounded_rect(cr, at.x, at.y, at.width, at.height, r.corner_radius());
            }
        }
        detail::restore_watched(cr, saved);
    }
    if (stroke) {
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    return true;
}

namespace {

// What of a record, beyond the conditions every writer is handed, decides which of the writers
// below lays it: each a bit, so that a row of the table names those it needs and those it cannot
// take. Worked out once for the record.
enum RecordCondition : std::uint8_t {
    kRecordPlain = 1 << 0,        // drawn in a plain colour, else a gradient
    kRecordFaint = 1 << 1,        // a plain colour no more opaque than a kept disc's
    kRecordOpaque = 1 << 2,       // a plain opaque colour
    kRecordFilledAgain = 1 << 3,  // an ellipse filled again later in the list (its shading)
};

// A shape record on its way to the pixels: what its writers read, the box its outline leaves for
// finish_shape (a gradient is placed in it), and the colour given for the shape.
struct ShapeDraw {
    const detail::RecordConditions& is;
    cairo_t* cr;
    const DrawRecord& r;
    std::string_view string;
    const PendingModifiers& pending;
    BoundingBox box;
    std::uint8_t conditions = 0;
    detail::GivenColour* colour = nullptr;

    bool plain() const { return is.plain(); }
    std::uint32_t alpha() const { return is.alpha(); }
    bool meets(std::uint8_t needs, std::uint8_t cannot) const {
        return (conditions & needs) == needs && (conditions & cannot) == 0;
    }
};

// A record as it comes, offered to the writers that draw it whole (a text, an image, a box on whole
// pixels) before anything is set up for it as a shape.
struct WholeDraw {
    const detail::RecordConditions& is;
    cairo_t* cr;
    const DrawRecord& r;
    std::string_view string;
    const PendingModifiers& pending;
};

// When a shape row's writer is offered the record: once the shape is given its colour, stroke
// style and line, or once its outline is on the path for cairo, before finish_shape fills or
// strokes it.
enum class Stage : std::uint8_t { kDirect, kOnOutline };

// A row's writer: true when it drew the record (or found that nothing is to be drawn of it), false
// (nothing drawn, the path and context as they were) when it declines and the next row is tried.
using WholeWriter = bool (*)(const WholeDraw&);
using ShapeWriter = bool (*)(ShapeDraw&);

struct WholeRow {
    DrawOp op;
    std::uint8_t needs, cannot;
    WholeWriter writer;
};

struct ShapeRow {
    DrawOp op;
    Stage stage;
    std::uint8_t needs, cannot;
    ShapeWriter writer;
};

bool draw_text_whole(const WholeDraw& w) {
    detail::draw_text(w.is, w.r, w.string, w.pending);
    return true;
}
bool draw_image_whole(const WholeDraw& w) {
    detail::draw_image(w.is, w.r, w.pending);
    return true;
}
bool fill_box(const WholeDraw& w) { return detail::fill_box_directly(w.is, w.r.box()); }
bool stroke_rounded_rect(ShapeDraw& s) {
    return detail::stroke_rounded_rect_directly(s.is, s.box, s.r.corner_radius(), s.r.line_width());
}
bool fill_faint_disc(ShapeDraw& s) {
    // Laid through its kept coverage by cairo.
    s.colour->to_cairo();
    return fill_kept_disc(s.is, s.box, s.alpha() / 255.0);
}
bool fill_faded(ShapeDraw& s) { return fill_faded_ellipse(s.is, s.box, *s.pending.gradient); }
bool fill_round(ShapeDraw& s) { return detail::fill_round_directly(s.is, s.box); }
bool stroke_ring(ShapeDraw& s) { return detail::stroke_ring_directly(s.is, s.box, s.r.line_width()); }
bool fill_through_kept_coverage(ShapeDraw& s) {
    s.colour->to_cairo();
    return detail::fill_through_coverage(s.cr, 1);
}
bool stroke_line(ShapeDraw& s) {
    return stroke_line_directly(s.is, s.r.from_x(), s.r.from_y(), s.r.to_x(), s.r.to_y(), s.r.line_width());
}
// A point list of more corners than is sane draws nothing.
bool refuse_too_many_corners(ShapeDraw& s) { return detail::too_many_points(s.string); }
bool fill_point_list(ShapeDraw& s) { return detail::fill_point_list_directly(s.is, s.string); }
bool stroke_point_list(ShapeDraw& s) { return detail::stroke_point_list_directly(s.is, s.string, s.r.line_width()); }

// Which writer draws a record, as the first row of its op whose conditions it meets and whose
// writer does not decline: first the rows that draw it whole, then, for a shape, those of each stage
// in turn; what none of them draws is outlined for cairo and handed to finish_shape, which has rows
// of its own for a fill (see there). The writers that lay a shape straight into the pixels take a
// plain colour alone, each declining where cairo is to draw it (see each).
constexpr WholeRow kWholeRows[] = {
    // clang-format off
    //  op                        needs          cannot  writer
    {DrawOp::Text,               0,             0,      draw_text_whole},
    {DrawOp::Image,              0,             0,      draw_image_whole},
    {DrawOp::FillRect,           kRecordPlain,  0,      fill_box},
    // clang-format on
};

// An opaque disc filled again later (its shading) lays its coverage once for both; the pixels are
// cairo's within a step of rounding.
constexpr ShapeRow kShapeRows[] = {
    // clang-format off
    //  op                        stage              needs                                cannot        writer
    {DrawOp::StrokeRoundedRect,  Stage::kDirect,    kRecordPlain,                        0,            stroke_rounded_rect},
    {DrawOp::FillEllipse,        Stage::kDirect,    kRecordFaint,                        0,            fill_faint_disc},
    {DrawOp::FillEllipse,        Stage::kDirect,    0,                                   kRecordPlain, fill_faded},
    {DrawOp::FillEllipse,        Stage::kDirect,    kRecordPlain,                        0,            fill_round},
    {DrawOp::StrokeEllipse,      Stage::kDirect,    kRecordPlain,                        0,            stroke_ring},
    {DrawOp::Line,               Stage::kDirect,    kRecordPlain,                        0,            stroke_line},
    {DrawOp::FillPolygon,        Stage::kDirect,    0,                                   0,            refuse_too_many_corners},
    {DrawOp::FillPolygon,        Stage::kDirect,    kRecordPlain,                        0,            fill_point_list},
    {DrawOp::StrokePolygon,      Stage::kDirect,    0,                                   0,            refuse_too_many_corners},
    {DrawOp::StrokePolygon,      Stage::kDirect,    kRecordPlain,                        0,            stroke_point_list},
    {DrawOp::FillEllipse,        Stage::kOnOutline, kRecordOpaque | kRecordFilledAgain,  0,            fill_through_kept_coverage},
    // clang-format on
};

// The rows of `op` at `stage` tried in order; true when one drew the record. The table is read as
// the code is compiled: each op's rows are laid out in its own draw, as if written there by hand,
// so that a frame's thousands of shapes pay for no look-up.
template <DrawOp op, Stage stage, std::size_t... row>
[[gnu::always_inline]] inline bool offer_rows(ShapeDraw& shape, std::index_sequence<row...>) {
    bool drawn = false;
    ((drawn = drawn || (kShapeRows[row].op == op && kShapeRows[row].stage == stage &&
                        shape.meets(kShapeRows[row].needs, kShapeRows[row].cannot) && kShapeRows[row].writer(shape))),
     ...);
    return drawn;
}
template <DrawOp op, Stage stage>
[[gnu::always_inline]] inline bool offer(ShapeDraw& shape) {
    return offer_rows<op, stage>(shape, std::make_index_sequence<std::size(kShapeRows)>());
}
template <DrawOp op, std::size_t... row>
[[gnu::always_inline]] inline bool offer_whole_rows(const WholeDraw& whole, std::uint8_t conditions,
                                                    std::index_sequence<row...>) {
    bool drawn = false;
    ((drawn = drawn || (kWholeRows[row].op == op && (conditions & kWholeRows[row].needs) == kWholeRows[row].needs &&
                        (conditions & kWholeRows[row].cannot) == 0 && kWholeRows[row].writer(whole))),
     ...);
    return drawn;
}
template <DrawOp op>
[[gnu::always_inline]] inline bool offer_whole(const WholeDraw& whole, std::uint8_t conditions) {
    return offer_whole_rows<op>(whole, conditions, std::make_index_sequence<std::size(kWholeRows)>());
}

// What a shape's outline did: added itself to the path for cairo (finish_shape draws that, through
// its own writers where they match), or found nothing to draw.
enum class Routed : std::uint8_t { kOutlined, kNothing };

Routed rect_route(ShapeDraw& s) {
    detail::add_rectangle(s.cr, s.box.x, s.box.y, s.box.width, s.box.height);
    return Routed::kOutlined;
}

Routed rounded_rect_route(ShapeDraw& s) {
    detail::add_rounded_rect(s.cr, s.box.x, s.box.y, s.box.width, s.box.height, s.r.corner_radius());
    return Routed::kOutlined;
}

Routed ellipse_route(ShapeDraw& s) {
    detail::add_ellipse(s.cr, s.box.x, s.box.y, s.box.width, s.box.height);
    return Routed::kOutlined;
}

Routed arc_route(ShapeDraw& s) {
    cairo_set_line_cap(s.cr, CAIRO_LINE_CAP_ROUND);
    constexpr double kRadians = std::numbers::pi / 180;
    // The start taken modulo a turn is the same angle, and keeps a small sweep from being lost in
    // the rounding of a large start.
    const double start = std::fmod(s.r.arc_start(), 360.0);
    detail::add_arc(s.cr, s.box.x + s.box.width / 2, s.box.y + s.box.height / 2,
                    std::fmin(s.box.width, s.box.height) / 2, start * kRadians, (start + s.r.arc_sweep()) * kRadians);
    return Routed::kOutlined;
}

Routed line_route(ShapeDraw& s) {
    const DrawRecord& r = s.r;
    detail::add_line(s.cr, r.from_x(), r.from_y(), r.to_x(), r.to_y());
    s.box = {std::fmin(r.from_x(), r.to_x()), std::fmin(r.from_y(), r.to_y()), std::fabs(r.to_x() - r.from_x()),
             std::fabs(r.to_y() - r.from_y())};
    return Routed::kOutlined;
}

Routed polygon_route(ShapeDraw& s) {
    const std::optional<BoundingBox> outline = add_point_list(s.cr, s.string);
    if (!outline) return Routed::kNothing;
    s.box = *outline;
    return Routed::kOutlined;
}

Routed path_route(ShapeDraw& s) {
    s.box = add_path_text(s.cr, s.string);
    if (s.r.is(DrawOp::FillPath) && decode_flag(s.r.even_odd_word()))
        cairo_set_fill_rule(s.cr, CAIRO_FILL_RULE_EVEN_ODD);
    return Routed::kOutlined;
}

// Which outline a shape record adds for cairo, and whether it is stroked. A code with no outline and
// no row draws nothing.
enum class Outline : std::uint8_t { kNone, kRect, kRoundedRect, kEllipse, kArc, kLine, kPolygon, kPath };

struct RecordRoute {
    bool stroke = false;
    Outline outline = Outline::kNone;
};

constexpr std::array<RecordRoute, op_code(DrawOp::LayerEnd) + 1> kRecordRoutes = [] {
    std::array<RecordRoute, op_code(DrawOp::LayerEnd) + 1> routes{};
    auto set = [&routes](DrawOp op, RecordRoute route) { routes[static_cast<std::size_t>(op_code(op))] = route; };
    // clang-format off
    //  record                        stroke  outline
    set(DrawOp::FillRect,            {false,  Outline::kRect});
    set(DrawOp::StrokeRect,          {true,   Outline::kRect});
    set(DrawOp::FillRoundedRect,     {false,  Outline::kRoundedRect});
    set(DrawOp::StrokeRoundedRect,   {true,   Outline::kRoundedRect});
    set(DrawOp::FillEllipse,         {false,  Outline::kEllipse});
    set(DrawOp::StrokeEllipse,       {true,   Outline::kEllipse});
    set(DrawOp::Arc,                 {true,   Outline::kArc});
    set(DrawOp::Line,                {true,   Outline::kLine});
    set(DrawOp::FillPolygon,         {false,  Outline::kPolygon});
    set(DrawOp::StrokePolygon,       {true,   Outline::kPolygon});
    set(DrawOp::FillPath,            {false,  Outline::kPath});
    set(DrawOp::StrokePath,          {true,   Outline::kPath});
    // clang-format on
    return routes;
}();

[[gnu::always_inline]] inline Routed draw_outline(Outline outline, ShapeDraw& shape) {
    switch (outline) {
        case Outline::kRect:
            return rect_route(shape);
        case Outline::kRoundedRect:
            return rounded_rect_route(shape);
        case Outline::kEllipse:
            return ellipse_route(shape);
        case Outline::kArc:
            return arc_route(shape);
        case Outline::kLine:
            return line_route(shape);
        case Outline::kPolygon:
            return polygon_route(shape);
        case Outline::kPath:
            return path_route(shape);
        case Outline::kNone:
            break;
    }
    return Routed::kNothing;
}

// The conditions the rows of `op` ask of.
template <DrawOp op>
constexpr std::uint8_t asked_of_op() {
    std::uint8_t asked = 0;
    for (const WholeRow& row : kWholeRows) {
        if (row.op == op) asked |= row.needs | row.cannot;
    }
    for (const ShapeRow& row : kShapeRows) {
        if (row.op == op) asked |= row.needs | row.cannot;
    }
    return asked;
}

// The record's own conditions, those the rows of `op` ask of alone.
template <DrawOp op>
[[gnu::always_inline]] inline std::uint8_t record_conditions(const detail::RecordConditions& is) {
    constexpr std::uint8_t asked = asked_of_op<op>();
    std::uint8_t conditions = 0;
    if (!is.plain()) return conditions;
    conditions |= kRecordPlain;
    if constexpr ((asked & kRecordFaint) != 0) {
        if (is.alpha() / 255.0 <= KeptDiscs::kMaxAlpha) conditions |= kRecordFaint;
    }
    if constexpr ((asked & kRecordOpaque) != 0) {
        if (is.alpha() == 0xFF) conditions |= kRecordOpaque;
    }
    if constexpr ((asked & kRecordFilledAgain) != 0) {
        if (detail::drawing_context().ellipse_filled_again) conditions |= kRecordFilledAgain;
    }
    return conditions;
}

// A record of `op` drawn by its rows and its outline.
template <DrawOp op>
[[gnu::always_inline]] inline void draw_by_route(cairo_t* cr, const DrawRecord& r, std::string_view string,
                                                 const PendingModifiers& pending) {
    constexpr RecordRoute route = kRecordRoutes[static_cast<std::size_t>(op_code(op))];
    const detail::RecordConditions is(cr, decode_color(r.color_word()), !pending.gradient);
    const std::uint8_t conditions = record_conditions<op>(is);
    if (offer_whole<op>({is, cr, r, string, pending}, conditions)) return;
    if constexpr (route.outline != Outline::kNone) {
        ShapeDraw shape{is, cr, r, string, pending, r.box(), conditions};
        // A shape laid straight into the pixels takes its colour as given; cairo is given it to draw.
        detail::GivenColour colour(cr, decode_color(r.color_word()));
        shape.colour = &colour;
        if (pending.gradient) colour.to_cairo();
        if (route.stroke) apply_stroke_style(cr, pending.stroke_style);
        detail::set_line_width(cr, r.line_width());
        if (offer<op, Stage::kDirect>(shape)) return;
        if (draw_outline(route.outline, shape) != Routed::kOutlined) return;
        if (offer<op, Stage::kOnOutline>(shape)) return;
        colour.to_cairo();
        finish_shape(is, shape.box, pending.gradient ? &*pending.gradient : nullptr, route.stroke, r.line_width(),
                     op == DrawOp::FillPolygon, op == DrawOp::FillRect);
        if (route.outline == Outline::kPath) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

}  // namespace

void draw_record_plain(cairo_t* cr, const DrawRecord& r, std::string_view string, const PendingModifiers& pending) {
    switch (r.code) {
#define QEL_ROUTE(op)                                      \
    case op_code(DrawOp::op):                              \
        draw_by_route<DrawOp::op>(cr, r, string, pending); \
        break;
        QEL_ROUTE(FillRect)
        QEL_ROUTE(StrokeRect)
        QEL_ROUTE(FillRoundedRect)
        QEL_ROUTE(StrokeRoundedRect)
        QEL_ROUTE(FillEllipse)
        QEL_ROUTE(StrokeEllipse)
        QEL_ROUTE(Arc)
        QEL_ROUTE(Line)
        QEL_ROUTE(FillPolygon)
        QEL_ROUTE(StrokePolygon)
        QEL_ROUTE(FillPath)
        QEL_ROUTE(StrokePath)
        QEL_ROUTE(Text)
        QEL_ROUTE(Image)
#undef QEL_ROUTE
        default:
            break;
    }
}

void detail::count_disc_and_glow_memories(DrawnShapeMemories& into) {
    into.discs = kept_discs().count();
    into.glows = kept_radials().count();
    into.glows_asked = kept_radials().asked_lately();
}

void detail::forget_disc_and_glow_memories() {
    kept_discs().forget();
    kept_radials().forget();
}

namespace detail {

std::uint64_t stops_hash(const std::vector<ColorStop>& stops) {
    std::uint64_t hash = stops.size();
    for (const ColorStop& stop : stops) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &stop.offset, sizeof bits);
        hash = (hash ^ bits ^ (static_cast<std::uint64_t>(stop.color) << 17)) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return hash;
}

std::vector<std::uint32_t> gradient_ramp(const std::vector<ColorStop>& stops, int steps) {
    return ramp_of(stops, steps);
}

std::uint32_t gradient_pixel(const std::vector<ColorStop>& stops, double t) { return ramp_pixel(stops, t); }

double gradient_steepness(const std::vector<ColorStop>& stops) { return steepest_change(stops); }

}  // namespace detail

}  // namespace qel_raster
