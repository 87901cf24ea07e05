// Translucent discs, rings and outlines (a burst's sparks, its expanding rings, a tilted card's
// shadow) and small polygons (a jewel's facets) written straight into an image's pixels. cairo fills
// each through its general scan converter and a mask: a few tens of thousands of instructions for a
// spark of twenty pixels, and several hundred thousand for a ring's stroke, whose outline it offsets
// and tessellates. A round shape's coverage is worked out here from the exact area of the circle
// within each edge pixel, and the colour laid over each pixel with pixman's own rounding, so that a
// pixel differs from cairo's only where cairo's outline, flattened to a tenth of a pixel, leaves the
// true circle, and where its scan converter reads a row at fifteen heights in place of its area: on
// the edge pixels, by up to a twentieth of their coverage (a dozen steps of 8-bit colour at most,
// most by one or two).
// Small simple polygons of straight edges in a plain colour (a jewel's facets, a sparkle's star),
// opaque ones included, take each pixel's coverage from the polygon's exact area within it: cairo's
// scan converter departs from that area on the edge pixels by up to a sixteenth of their coverage.
// Any other translucent fill whose outline each line across meets twice at most (a rectangle, a
// rounded one, an ellipse, a polygon at any turn) is covered from the outline cairo's fill
// flattens, row by row as cairo's scan converter covers it, and its inside laid four pixels at a
// time: over thirty instructions a pixel through cairo's coverage and composite become a few. Most
// edge pixels differ from cairo's by a step or two; where an edge lies flat across a row, or meets
// another at a corner on a pixel's last grid row, or crosses the clip, cairo puts a crossing in the
// neighbouring grid row now and then, and a pixel's coverage is off by up to a grid row's
// (seventeen steps of coverage, that times the colour's alpha in its channels).

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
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
#include "drawing_context.hpp"
#include "image_sampling.hpp"
#include "pixel_kernels.hpp"
#include "qel/cairo_handles.hpp"
#include "record_conditions.hpp"
#include "replay_internal.hpp"
#include "wide_loops.hpp"

namespace qel_raster::detail {

namespace {

// Polygons of more points than this are left to the scan converter's copy below or to cairo: whether
// one is simple is asked of every pair of its edges. A convex one is known simple from its turns
// alone, and takes its exact area up to the larger count (a ball's spot, its stripe's cap).
constexpr std::size_t kMostPolygonPoints = 24;
constexpr std::size_t kMostConvexPoints = 96;
// The rows a pixel's row is split into by cairo's scan converter, whose grid an outline's edges
// start and end on.
constexpr int kGridRows = 15;
// A row of the grid in the units a row's coverage is gathered in: an edge's pieces within a row
// cover parts of the grid's rows.
constexpr std::int64_t kGridRowUnits = 16;
constexpr std::int64_t kRowUnits = kGridRows * kGridRowUnits;
constexpr double kMaxSide = kWritersMostSide;
// The steps of the ramp a linear gradient laid here takes its colours from, as many as a large
// gradient painted from a ramp takes.
constexpr int kLinearRampSteps = 4096;

// One colour channel as cairo hands it to pixman: premultiplied in 16 bits, then its top byte.
std::uint32_t channel_byte(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    return static_cast<std::uint32_t>(clamped * 65535.0 + 0.5) >> 8;
}

struct Placement {
    // From `place_on_target` on, which flushes the target; each shape's pixels are marked as they
    // are laid.
    std::optional<WritingPixels> writing;
    unsigned char* pixels = nullptr;
    int stride = 0;
    // The clip and the target's memory, in the target's memory pixels.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // user (or, taking any turn, device) units → memory pixels
    double xx = 1, yy = 1, tx = 0, ty = 0;
    std::uint32_t colour[4] = {0, 0, 0, 0};  // premultiplied alpha, red, green, blue
    bool opaque = false;                     // the colour's alpha is one

    // The colour as one premultiplied ARGB32 pixel.
    std::uint32_t source() const { return colour[0] << 24 | colour[1] << 16 | colour[2] << 8 | colour[3]; }
};

// What a placement takes besides a translucent colour under a transformation that only scales and
// moves.
enum Takes : unsigned {
    kTranslucent = 0,
    // An opaque colour too.
    kOpaque = 1,
    // Any transformation, the shape then read through the device's own coordinates.
    kAnyTurn = 2,
};

// The clip as the pixels of the target's memory it leaves, into `placed`'s x0 to y1; false unless
// it is one rectangle on whole pixels (or none). `ctm` is the context's matrix, put back once the
// clip is read.
bool read_clip(cairo_t* cr, const PixelTarget& on, const cairo_matrix_t& ctm, Placement& placed) {
    std::array<int, 4> box{};
    if (!clip_on_target_pixels(cr, on, ctm, box)) return false;
    placed.x0 = box[0], placed.y0 = box[1], placed.x1 = box[2], placed.y1 = box[3];
    return true;
}

// Where the shape would land and in what colour; false where cairo is to draw it: another target,
// operator, antialiasing or source, a colour or turn it does not take, a clip that is not one
// rectangle on whole pixels.
bool place_on_target(const RecordConditions& is, Placement& placed, unsigned takes);

bool place(const RecordConditions& is, Placement& placed, unsigned takes = kTranslucent) {
    cairo_t* const cr = is.cr();
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (!GivenColour::given(cr, red, green, blue, alpha) &&
        cairo_pattern_get_rgba(cairo_get_source(cr), &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // An opaque fill keeps cairo's edges unless it takes its exact area here: otherwise only what is
    // seen through is drawn here.
    if (!(alpha > 0 && (alpha < 1 || ((takes & kOpaque) != 0 && alpha == 1)))) return false;
    if (!place_on_target(is, placed, takes)) return false;
    placed.opaque = alpha == 1;
    placed.colour[0] = channel_byte(alpha);
    placed.colour[1] = channel_byte(red * alpha);
    placed.colour[2] = channel_byte(green * alpha);
    placed.colour[3] = channel_byte(blue * alpha);
    return true;
}

// Where the target's pixels and the clip lie, as `place` reads them, whatever the source.
bool place_on_target(const RecordConditions& is, Placement& placed, unsigned takes) {
    if (is.target() == nullptr) return false;
    const PixelTarget& on = *is.target();
    cairo_surface_t* const target = on.surface;
    const double scale_x = on.scale_x, scale_y = on.scale_y;
    const double offset_x = on.offset_x, offset_y = on.offset_y;
    const cairo_matrix_t& ctm = is.ctm();
    if ((takes & kAnyTurn) != 0) {
        // Device units (before the target's scale) to memory pixels.
        placed.xx = scale_x, placed.yy = scale_y, placed.tx = offset_x, placed.ty = offset_y;
    } else {
        if (!is.upright()) return false;
        placed.xx = ctm.xx * scale_x, placed.yy = ctm.yy * scale_y;
        placed.tx = ctm.x0 * scale_x + offset_x, placed.ty = ctm.y0 * scale_y + offset_y;
    }

    if (!read_clip(is.cr(), on, ctm, placed)) return false;
    placed.writing.emplace(target);
    placed.writing->wrote_nothing();
    placed.pixels = placed.writing->data();
    placed.stride = placed.writing->stride();
    return placed.pixels != nullptr;
}

// The colour through coverage `m` over one pixel.
inline void lay_pixel(const Placement& placed, std::uint32_t* out, std::uint32_t m) {
    *out = over_covered(covered_colour(placed.source(), m), *out);
}

// Tells cairo the pixels of [left, left + width) × [top, top + height), in memory pixels, were
// written behind its back.
void mark_laid(const Placement& placed, int left, int top, int width, int height) {
    placed.writing->mark(left, top, width, height);
}

// The colour over the pixels of [from, to] of one row, each through its coverage, as pixman lays a
// solid colour through an A8 mask.
void lay_constant(const Placement& placed, std::uint32_t* out, int count, std::uint32_t m);

// The colour over `count` pixels of a row, each through its own coverage (0 keeps a pixel, 255 lays
// the colour as it is), four pixels at a time. Inlined where a round lays its edges, a few pixels
// a row of every round of a frame.
[[gnu::always_inline]] inline void lay_through_coverage(std::uint32_t source, std::uint32_t* out,
                                                        const unsigned char* cover, int count);

// x rounded down, for values well within 64 bits: without SSE4.1 std::floor is a call into libm,
// and an outline's rows take several a step.
inline std::int64_t floor_of(double x) {
    const auto t = static_cast<std::int64_t>(x);
    return t - (static_cast<double>(t) > x ? 1 : 0);
}

// x rounded up, as floor_of rounds down.
inline std::int64_t ceil_of(double x) { return -floor_of(-x); }

// One end of a row's band across a circle of radius r: its height from the centre, where the circle
// crosses it, and the part of the area left of x (x past that crossing) that does not depend on x.
struct BandEnd {
    double height = 0, sign = 0, crossing = 0, beyond = 0;

    void set(double t, double r, double r_squared) {
        height = std::fabs(t), sign = t < 0 ? -1 : 1;
        crossing = height < r ? std::sqrt(r_squared - height * height) : 0;
        // The rectangle from the upright to the crossing, less the integral of the circle's half
        // height up to it, which the area past the crossing adds back in full:
        // crossing · height − (crossing · height + r² · asin(crossing / r)) / 2.
        beyond = crossing > 0 ? 0.5 * crossing * height - 0.5 * r_squared * std::asin(std::min(crossing / r, 1.0)) : 0;
    }
};

// One edge between two columns of pixels, as a circle's coverage reads it: how far across from the
// centre's upright it lies in the circle's own units, the integral of the circle's half height up to
// there, and what an area measured that far turns into memory pixels (the ellipse's width over its
// height, less than zero left of the centre, where the area is measured leftwards).
}  // namespace

// The types this file's rooms in the drawing context hold: outside the anonymous namespace, as
// the rooms are declared in drawing_context.hpp, and private to this file all the same.
namespace replay_rounds_types {

struct ColumnEdge {
    double across = 0, integral = 0, factor = 0;
};

// A corner of an outline, in memory pixels.
struct Vertex {
    double x = 0, y = 0;
};

// A corner as cairo's path holds it, in its fixed point (see point_list_corners).
struct FixedPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const FixedPoint&) const = default;
};

// An outline split at its top and its bottom into the two chains that run down from one to the
// other, with each edge's step across per row down.
struct Chains {
    std::vector<Vertex> chain[2];
    std::vector<double> slope[2];
    // Each corner's row of the grid cairo's scan converter steps down by, the nearest line between
    // two of them: an edge covers the rows whose middles lie between its ends.
    std::vector<std::int64_t> grid[2];
    // How the slopes of each chain's edges run down it, its level edges at either end aside: bit 1
    // set where they never fall (the chain bulges to the left, as a convex outline's left side
    // does), bit 2 where they never grow (to the right); both for a straight chain, neither for one
    // with a level edge between others. What is left of the chain is its corners [from, to].
    unsigned run[2] = {0, 0};
    std::size_t from[2] = {0, 0}, to[2] = {0, 0};
};

// A linear gradient's ramp, found by its stops (see linear_ramp): one a slot.
struct KnownLinearRamp {
    std::vector<ColorStop> stops;
    std::vector<std::uint32_t> ramp;
};
constexpr std::size_t kKnownLinearRamps = 64;

}  // namespace replay_rounds_types

using replay_rounds_types::Chains;
using replay_rounds_types::ColumnEdge;
using replay_rounds_types::FixedPoint;
using replay_rounds_types::kKnownLinearRamps;
using replay_rounds_types::KnownLinearRamp;
using replay_rounds_types::Vertex;

// The room the outline and round writers of this file work in on a thread: each buffer keeps its
// allocation from one shape (and frame) to the next, and each is one writer's alone.
struct RoundsRoom {
    // The columns' edges of a round's outer and inner ellipse (cover_round_of).
    std::vector<ColumnEdge> round_outer_edges, round_inner_edges;
    // The flattened path's points read (read_outline).
    std::vector<Vertex> outline_points;
    // A polygon's areas, summed into its rows and cleared again where written, so that they are
    // naught on entry; the rows written; a row's coverage; and, for the wide pass, the whole box's
    // coverage with each row's span (lay_polygon).
    std::vector<float> polygon_area;
    std::vector<std::pair<std::size_t, std::size_t>> polygon_written;
    std::vector<unsigned char> polygon_row_cover, polygon_box_cover;
    std::vector<std::pair<int, int>> polygon_box_rows;
    // The upright stretches of a rounded rectangle's stroke (stroke_rounded_rect_directly).
    std::vector<std::pair<int, std::uint32_t>> rounded_uprights;
    // A quad's corners on the pixels and its chains (fill_quad_directly).
    std::vector<Vertex> quad_points;
    Chains quad_chains;
    // A convex outline's corners, its chains and one row's sums, cleared again where written, and
    // bytes (cover_outline_rows).
    std::vector<Vertex> convex_corners;
    Chains convex_chains;
    std::vector<float> convex_line;
    std::vector<unsigned char> convex_bytes;
    // The points of the point list read last, in user units (last_read_points), and the same in
    // cairo's fixed point (point_list_corners).
    std::vector<ListPoint> list_points_read;
    std::vector<FixedPoint> list_fixed_points;
    // An outline's chains where it is covered as cairo covers it (lay_outline).
    Chains outline_chains;
    // The corners of the path filled (fill_outline_directly) and of the point list filled
    // (fill_point_list_directly).
    std::vector<Vertex> filled_outline_corners, filled_list_corners;
    // The linear gradients' ramps laid lately (linear_ramp), and a gradient's stops as read
    // (linear_on_pixels).
    std::vector<KnownLinearRamp> linear_ramps = std::vector<KnownLinearRamp>(kKnownLinearRamps);
    std::vector<ColorStop> linear_stops;
    // An outline filled through its exact area: its corners, a row's coverage and colours, and its
    // areas with the rows written, cleared again where written (fill_straight_through_area).
    std::vector<Vertex> area_corners;
    std::vector<unsigned char> area_row_cover;
    std::vector<std::uint32_t> area_row_colours;
    std::vector<float> area_sums;
    std::vector<std::pair<std::size_t, std::size_t>> area_written;
    // A point list's stroke: its corners, the outlines pushed out and in, and each edge's direction
    // and normal (stroke_point_list_directly).
    std::vector<Vertex> rim_corners, rim_outer, rim_inner;
    std::vector<std::array<double, 4>> rim_edges;
};
void RoomDeleter::operator()(RoundsRoom* room) const { delete room; }

namespace {

RoundsRoom& rounds_room() { return room(drawing_context().rounds); }

// A circle's exact coverage along one row of pixels. With heights measured from the centre and x
// across from its upright, in the circle's own units (an ellipse's x scaled to its height), the
// area of the circle within the row's band and between the upright and x is odd in x and, past
// the upright, x · height where the band lies wholly inside, constant where the circle has left
// it, and between the two the integral of the circle's half height: (x·√(r² − x²) + r²·asin(x/r))/2.
// A pixel's coverage is the difference of that area across it. The integral at a column's edge is
// the same in every row, so it is worked out once a round, for each edge its columns reach.
struct RoundRow {
    double r = 0, r_squared = 0;
    // Memory pixels a unit of the circle across: the ellipse's width over its height.
    double per_x = 1;
    BandEnd ends[2];
    // In memory pixels from the centre: within `inside` the band is wholly covered, past `outside`
    // not at all.
    double inside = 0, outside = 0;
    // The edges from the round's left, the first at column `first`.
    const ColumnEdge* edges = nullptr;
    int first = 0;

    void set(double radius, double scale_x) { r = radius, r_squared = radius * radius, per_x = scale_x; }

    // The edges of columns [left, right] of a round centred at memory column `cx`, into `table`.
    void measure_edges(std::vector<ColumnEdge>& table, int left, int right, double cx) {
        table.resize(static_cast<std::size_t>(right - left) + 1);
        const double quarter = 0.25 * std::numbers::pi * r_squared;
        for (int x = left; x <= right; ++x) {
            const double dx = x - cx;
            const double across = std::fabs(dx) / per_x;
            ColumnEdge& edge = table[static_cast<std::size_t>(x - left)];
            edge.across = across;
            edge.integral =
                across >= r
                    ? quarter
                    : 0.5 * (across * std::sqrt(r_squared - across * across) + r_squared * std::asin(across / r));
            edge.factor = dx < 0 ? -per_x : per_x;
        }
        edges = table.data(), first = left;
    }

    // The band between the two ends, the first the upper.
    void band(const BandEnd& upper, const BandEnd& lower) {
        ends[0] = upper, ends[1] = lower;
        inside = per_x * std::min(upper.crossing, lower.crossing);
        const bool across_centre = upper.sign != lower.sign;
        outside = per_x * (across_centre ? r : std::max(upper.crossing, lower.crossing));
    }

    // The area in square memory pixels within the band between the centre's upright and the edge
    // left of column `x` (left of the upright, less than zero).
    double area(int x) const {
        const ColumnEdge& edge = edges[x - first];
        const double across = edge.across;
        const BandEnd &upper = ends[0], &lower = ends[1];
        if (across <= upper.crossing && across <= lower.crossing) {
            return edge.factor * across * (lower.sign * lower.height - upper.sign * upper.height);
        }
        auto part = [across](const BandEnd& end, double integral) {
            return end.sign * (across <= end.crossing ? across * end.height : end.beyond + integral);
        };
        // Past both crossings on one side of the centre the integrals cancel.
        const double integral =
            upper.sign != lower.sign || across <= upper.crossing || across <= lower.crossing ? edge.integral : 0;
        return edge.factor * (part(lower, integral) - part(upper, integral));
    }
};

// A round in a frame of its own, whose pixels lie whole pixels from the target's: its centre's
// place within its pixel ([0, 1) each way), its radii and its hole's (zero for none). Two rounds of
// one key cover the pixels about their centres alike to the bit, wherever they lie: a pixel's
// distance from the centre reads the same in either frame.
}  // namespace

namespace replay_rounds_types {

struct RoundKey {
    double cx = 0, cy = 0, rx = 0, ry = 0, inner_x = 0, inner_y = 0;
    bool operator==(const RoundKey&) const = default;
};

}  // namespace replay_rounds_types

using replay_rounds_types::RoundKey;

namespace {

// Hands `sink` the pixels of [left, right) × [top, bottom) the round `key` covers, in its own
// frame, row by row (sink.row(y) before a row's pixels): each run it covers wholly
// (sink.full(x, count)) and each of its edge pixels with its coverage (sink.pixel(x, m)), every
// pixel through the exact area of the round within it.
// A disc and a ring are covered by loops of their own: a disc's rows, a spark's few pixels each, then
// carry nothing of the hole's.
template <bool ring, class Sink>
void cover_round_of(const RoundKey& key, int left, int top, int right, int bottom, Sink& sink) {
    const double cx = key.cx, cy = key.cy;
    RoundRow outer, inner;
    RoundsRoom& scratch = rounds_room();
    std::vector<ColumnEdge>& outer_edges = scratch.round_outer_edges;
    std::vector<ColumnEdge>& inner_edges = scratch.round_inner_edges;
    outer.set(key.ry, key.rx / key.ry);
    outer.measure_edges(outer_edges, left, right, cx);
    if (ring) {
        inner.set(key.inner_y, key.inner_x / key.inner_y);
        inner.measure_edges(inner_edges, left, right, cx);
    }
    // Each row's lower end is the next row's upper one.
    BandEnd outer_end, inner_end;
    outer_end.set(top - cy, outer.r, outer.r_squared);
    if (ring) inner_end.set(top - cy, inner.r, inner.r_squared);
    for (int y = top; y < bottom; ++y) {
        BandEnd outer_next, inner_next;
        outer_next.set(y + 1 - cy, outer.r, outer.r_squared);
        outer.band(outer_end, outer_next);
        outer_end = outer_next;
        if (ring) {
            inner_next.set(y + 1 - cy, inner.r, inner.r_squared);
            inner.band(inner_end, inner_next);
            inner_end = inner_next;
        }
        // The columns the round reaches in this row, those it covers wholly, and for a ring those
        // its hole reaches and those it leaves wholly uncovered.
        const int from = std::max(left, static_cast<int>(floor_of(cx - outer.outside)));
        const int to = std::min(right, static_cast<int>(ceil_of(cx + outer.outside)));
        if (from >= to) continue;
        const int full_from = static_cast<int>(ceil_of(cx - outer.inside));
        const int full_to = static_cast<int>(floor_of(cx + outer.inside));
        int hole_from = INT_MAX, hole_to = INT_MIN, empty_from = INT_MAX, empty_to = INT_MIN;
        if (ring && inner.outside > 0) {
            hole_from = static_cast<int>(floor_of(cx - inner.outside));
            hole_to = static_cast<int>(ceil_of(cx + inner.outside));
            empty_from = static_cast<int>(ceil_of(cx - inner.inside));
            empty_to = static_cast<int>(floor_of(cx + inner.inside));
        }
        const bool holed = hole_from < hole_to;
        sink.row(y);
        // The area left of column `x`, from the last column's when that was worked out.
        int known = INT_MIN;
        double known_area = 0;
        for (int x = from; x < to;) {
            if (x >= full_from && x < full_to && !(x >= hole_from && x < hole_to)) {
                const int end = std::min({full_to, to, x < hole_from ? hole_from : INT_MAX});
                sink.full(x, end - x);
                x = end;
                continue;
            }
            if (x >= empty_from && x < empty_to) {
                x = std::min(empty_to, to);
                continue;
            }
            // A run of edge pixels, up to where the round may cover wholly or its hole leave bare:
            // each pixel's coverage from the areas either side of it.
            int end = to;
            if (full_from > x) end = std::min(end, full_from);
            if (hole_to > x) end = std::min(end, hole_to);
            if (empty_from > x) end = std::min(end, empty_from);
            double before = x == known ? known_area : outer.area(x) - (holed ? inner.area(x) : 0.0);
            for (int column = x; column < end; ++column) {
                const double after = outer.area(column + 1) - (holed ? inner.area(column + 1) : 0.0);
                sink.pixel(column, static_cast<std::uint32_t>(std::clamp((after - before) * 255.0 + 0.5, 0.0, 255.0)));
                before = after;
            }
            known = end, known_area = before;
            x = end;
        }
    }
}

template <class Sink>
void cover_round(const RoundKey& key, int left, int top, int right, int bottom, Sink& sink) {
    if (key.inner_x > 0 && key.inner_y > 0) {
        cover_round_of<true>(key, left, top, right, bottom, sink);
    } else {
        cover_round_of<false>(key, left, top, right, bottom, sink);
    }
}

// What a round lays, as `cover_round` hands it on: the colour over the target's pixels, a round's
// frame moved by (base_x, base_y), as pixman lays a solid colour through an A8 mask (the arithmetic
// of `over`), several pixels a register.
class LaidRound {
public:
    LaidRound(const Placement& placed, int base_x, int base_y)
        : placed_(placed), base_x_(base_x), base_y_(base_y), source_(placed.source()) {
#if defined(__SSE2__)
        colour_ = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(source_)), _mm_setzero_si128());
        keep_ = _mm_set1_epi16(static_cast<short>(255 - (source_ >> 24)));
#endif
    }

    void row(int y) {
        line_ = reinterpret_cast<std::uint32_t*>(placed_.pixels +
                                                 static_cast<std::ptrdiff_t>(y + base_y_) * placed_.stride) +
                base_x_;
    }

    // The colour over `count` pixels from column `x` of the row, wholly covered.
    void full(int x, int count) const {
        std::uint32_t* const out = line_ + x;
        int column = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; column + 4 <= count; column += 4) {
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + column));
            const __m128i low = _mm_add_epi16(colour_, times(_mm_unpacklo_epi8(under, zero), keep_));
            const __m128i high = _mm_add_epi16(colour_, times(_mm_unpackhi_epi8(under, zero), keep_));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), _mm_packus_epi16(low, high));
        }
        for (; column < count; ++column) {
            const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out[column])), zero);
            out[column] = static_cast<std::uint32_t>(
                _mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(colour_, times(under, keep_)), zero)));
        }
#endif
        const CoveredColour colour = covered_colour(source_, 255);
        for (; column < count; ++column) out[column] = over_covered(colour, out[column]);
    }

    // The colour through coverage `m` over the pixel at column `x` of the row.
    void pixel(int x, std::uint32_t m) const {
        if (m == 0) return;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour = times(colour_, _mm_set1_epi16(static_cast<short>(m)));
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(colour, 0xFF));
        const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(line_[x])), zero);
        line_[x] = static_cast<std::uint32_t>(
            _mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(colour, times(under, keep)), zero)));
#else
        line_[x] = over_covered(covered_colour(source_, m), line_[x]);
#endif
    }

    // The colour over `count` pixels from column `x` of the row, each through its own coverage (0
    // leaves a pixel as it is): a kept round's rows are runs of edge, inside and bare pixels laid
    // through one pass.
    void edge(int x, int count, const unsigned char* cover) const {
        lay_through_coverage(source_, line_ + x, cover, count);
    }

private:
#if defined(__SSE2__)
    // x·m/255 in each 16-bit lane, rounded as times_pair rounds it.
    static __m128i times(__m128i x, __m128i m) { return times_lanes(x, m); }
    // The colour's channels in the lanes of two pixels, and what it keeps of a pixel under it.
    __m128i colour_, keep_;
#endif
    const Placement& placed_;
    int base_x_ = 0, base_y_ = 0;
    std::uint32_t source_ = 0;
    std::uint32_t* line_ = nullptr;
};

}  // namespace

// The rounds a list draws again and again (a board's rings, each cell's alike) kept as the runs
// `cover_round` hands on, to be laid again without working out a pixel's area: a round's runs are
// kept the second time it is met, so that a round met once (a spark flying) costs only its look-up.
class KeptRounds {
public:
    struct Run {
        int y = 0, x = 0, count = 0;
        int cover = -1;  // where its edge pixels' coverage starts in `cover`; less than zero, wholly covered
    };
    struct Mask {
        RoundKey key;
        std::vector<Run> runs;
        std::vector<unsigned char> cover;
        int y = 0;  // the row being kept

        void row(int at) { y = at; }
        void full(int x, int count) { runs.push_back({y, x, count, -1}); }
        // An edge pixel: the last run of edge pixels grows by it where it ends next to it.
        void pixel(int x, std::uint32_t m) {
            if (runs.empty() || runs.back().cover < 0 || runs.back().y != y || runs.back().x + runs.back().count != x) {
                runs.push_back({y, x, 0, static_cast<int>(cover.size())});
            }
            ++runs.back().count;
            cover.push_back(static_cast<unsigned char>(m));
        }

        // The runs of each row that touch or lie a few pixels apart, joined into one run of
        // coverage (a wholly covered pixel at 255, one between at 0): a ring's rows are short runs
        // of edge and inside pixels by turns, and laying a run costs more than laying a few pixels
        // through their coverage. A run of coverage grows by bare pixels to a whole number of fours
        // where the box and the row's next run leave room, as four are laid at once and a bare
        // pixel is left as it was. A long wholly covered run stays whole, laid without coverage.
        // `right` is the end of the round's box.
        // `joined` and `bytes` are room the runs are joined in.
        void join(int right, std::vector<Run>& joined, std::vector<unsigned char>& bytes) {
            constexpr int kLongFull = 12, kLongestGap = 8;
            joined.clear(), bytes.clear();
            // The last run, when one of coverage, grown towards `limit`.
            auto close = [&](int limit) {
                if (joined.empty() || joined.back().cover < 0) return;
                Run& last = joined.back();
                while (last.count % 4 != 0 && last.x + last.count < limit) {
                    bytes.push_back(0);
                    ++last.count;
                }
            };
            for (const Run& run : runs) {
                const bool same_row = !joined.empty() && joined.back().y == run.y;
                if (run.cover < 0 && run.count >= kLongFull) {
                    close(same_row ? run.x : right);
                    joined.push_back(run);
                    continue;
                }
                const int gap = same_row ? run.x - (joined.back().x + joined.back().count) : -1;
                if (!same_row || joined.back().cover < 0 || gap < 0 || gap > kLongestGap) {
                    close(same_row ? run.x : right);
                    joined.push_back({run.y, run.x, 0, static_cast<int>(bytes.size())});
                } else {
                    bytes.insert(bytes.end(), static_cast<std::size_t>(gap), 0);
                    joined.back().count += gap;
                }
                if (run.cover < 0) {
                    bytes.insert(bytes.end(), static_cast<std::size_t>(run.count), 255);
                } else {
                    const auto at = cover.begin() + run.cover;
                    bytes.insert(bytes.end(), at, at + run.count);
                }
                joined.back().count += run.count;
            }
            close(right);
            runs.assign(joined.begin(), joined.end());
            cover.assign(bytes.begin(), bytes.end());
            // Eight bytes of naught past the last run's, for the wide laying of a run's last few
            // pixels to read eight at a time.
            cover.resize(cover.size() + 8, 0);
        }
    };

    // The runs of the round `key` over its box [left, right) × [top, bottom) when it was met before
    // (worked out now the second time), else null.
    const Mask* find(const RoundKey& key, int left, int top, int right, int bottom) {
        const std::uint64_t hash = hash_of(key);
        if (auto at = newer_.find(hash); at != newer_.end()) {
            if (!(at->second.key == key)) return nullptr;
            ++found_;
            return &at->second;
        }
        if (auto at = older_.find(hash); at != older_.end() && at->second.key == key) {
            ++found_;
            Mask mask = std::move(at->second);
            older_.erase(at);
            return &room().insert_or_assign(hash, std::move(mask)).first->second;
        }
        RoundKey& seen = seen_[hash % kSeen];
        if (!(seen == key)) {
            seen = key;
            return nullptr;
        }
        Mask& mask = room()[hash];
        mask.key = key, mask.runs.clear(), mask.cover.clear();
        cover_round(key, left, top, right, bottom, mask);
        mask.join(right, joined_, joined_bytes_);
        return &mask;
    }

    ShapeMemory count() const { return {newer_.size() + older_.size(), found_}; }
    void forget() {
        newer_.clear(), older_.clear();
        seen_ = {};
    }

private:
    static constexpr std::size_t kPerGeneration = 64;
    static constexpr std::size_t kSeen = 64;

    static std::uint64_t hash_of(const RoundKey& key) {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (const double value : {key.cx, key.cy, key.rx, key.ry, key.inner_x, key.inner_y}) mix_into(hash, value);
        return hash;
    }

    std::unordered_map<std::uint64_t, Mask>& room() {
        if (newer_.size() >= kPerGeneration) {
            older_ = std::move(newer_);
            newer_.clear();
        }
        return newer_;
    }

    std::unordered_map<std::uint64_t, Mask> newer_, older_;
    std::array<RoundKey, kSeen> seen_{};
    std::uint64_t found_ = 0;
    // The room a new mask's runs are joined in (Mask::join), kept for the next.
    std::vector<Run> joined_;
    std::vector<unsigned char> joined_bytes_;
};
void RoomDeleter::operator()(KeptRounds* room) const { delete room; }

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
bool wide_rounds() {
    static const bool wide = avx2_loops();
    return wide;
}

// Lays the kept runs of a round the clip leaves whole, as LaidRound lays them, eight pixels a
// register where the processor has AVX2, each run's last few through a mask, so that no pixel
// outside it is read or written: a board's kept rings are tens of thousands of pixels a frame in
// short runs, where four at a time, and the colour's registers made again for each run, were most
// of what laying them cost. The same arithmetic in each lane, so the same bytes.
[[gnu::target("avx2")]] void lay_kept_round_wide(const Placement& placed, int base_x, int base_y,
                                                 const KeptRounds::Mask& mask) {
    const WideCoveredColour c(placed.source());
    unsigned char* const pixels = placed.pixels;
    const std::ptrdiff_t stride = placed.stride;
    const unsigned char* const cover = mask.cover.data();
    std::uint32_t* line = nullptr;
    int y = INT_MIN;
    for (const KeptRounds::Run& run : mask.runs) {
        if (run.y != y) {
            y = run.y;
            line = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y + base_y) * stride) + base_x;
        }
        std::uint32_t* const out = line + run.x;
        const int count = run.count;
        int column = 0;
        if (run.cover < 0) {
            for (; column + 8 <= count; column += 8) {
                auto* at = reinterpret_cast<__m256i*>(out + column);
                _mm256_storeu_si256(at, c.full_over(_mm256_loadu_si256(at)));
            }
            if (column < count) {
                const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - column), c.lanes);
                auto* at = reinterpret_cast<int*>(out + column);
                _mm256_maskstore_epi32(at, inside, c.full_over(_mm256_maskload_epi32(at, inside)));
            }
            continue;
        }
        // The bytes past the run (the next run's, or the naught after the last) are read and dropped.
        c.lay(out, cover + run.cover, 0, count);
    }
}
#endif

KeptRounds& kept_rounds() { return room(drawing_context().kept_rounds); }

// Rounds of boxes at least this many pixels a side (and no more than the most) are kept once met
// twice: a smaller one's look-up would cost a fair part of working it out.
constexpr int kLeastKeptRoundSide = 24;
constexpr int kMostKeptRoundSide = 512;

// Lays the ellipse of centre (cx, cy) and radii (rx, ry) in memory pixels, less the ellipse of
// radii (inner_x, inner_y) within it when those are above zero: each pixel through the exact area
// of the round within it, the pixels wholly inside laid at one coverage four at a time.
void lay_round(const Placement& placed, double cx, double cy, double rx, double ry, double inner_x, double inner_y) {
    // The round's own frame: its centre within the pixel at (base_x, base_y).
    const auto base_x = static_cast<int>(floor_of(cx)), base_y = static_cast<int>(floor_of(cy));
    const RoundKey key{cx - base_x,
                       cy - base_y,
                       rx,
                       ry,
                       inner_x > 0 && inner_y > 0 ? inner_x : 0,
                       inner_x > 0 && inner_y > 0 ? inner_y : 0};
    const int box_left = static_cast<int>(floor_of(key.cx - rx)), box_right = static_cast<int>(ceil_of(key.cx + rx));
    const int box_top = static_cast<int>(floor_of(key.cy - ry)), box_bottom = static_cast<int>(ceil_of(key.cy + ry));
    const int left = std::max(placed.x0 - base_x, box_left), right = std::min(placed.x1 - base_x, box_right);
    const int top = std::max(placed.y0 - base_y, box_top), bottom = std::min(placed.y1 - base_y, box_bottom);
    if (left >= right || top >= bottom) return;
    LaidRound laid(placed, base_x, base_y);
    const int side = std::max(box_right - box_left, box_bottom - box_top);
    const KeptRounds::Mask* mask = side >= kLeastKeptRoundSide && side <= kMostKeptRoundSide
                                       ? kept_rounds().find(key, box_left, box_top, box_right, box_bottom)
                                       : nullptr;
    if (mask == nullptr) {
        cover_round(key, left, top, right, bottom, laid);
    } else {
        // A round the clip leaves whole (the most) takes every run as it was kept.
        const bool whole = left == box_left && right == box_right && top == box_top && bottom == box_bottom;
#if defined(__x86_64__) && defined(__GNUC__)
        if (whole && wide_rounds()) {
            lay_kept_round_wide(placed, base_x, base_y, *mask);
            mark_laid(placed, left + base_x, top + base_y, right - left, bottom - top);
            return;
        }
#endif
        int y = INT_MIN;
        for (const KeptRounds::Run& run : mask->runs) {
            if (whole) {
                if (run.y != y) laid.row(y = run.y);
                if (run.cover < 0) {
                    laid.full(run.x, run.count);
                } else {
                    laid.edge(run.x, run.count, mask->cover.data() + run.cover);
                }
                continue;
            }
            if (run.y < top || run.y >= bottom) continue;
            const int from = std::max(run.x, left), to = std::min(run.x + run.count, right);
            if (from >= to) continue;
            if (run.y != y) laid.row(y = run.y);
            if (run.cover < 0) {
                laid.full(from, to - from);
            } else {
                laid.edge(from, to - from, mask->cover.data() + run.cover + (from - run.x));
            }
        }
    }
    mark_laid(placed, left + base_x, top + base_y, right - left, bottom - top);
}
void lay_constant(const Placement& placed, std::uint32_t* out, int count, std::uint32_t m) {
    colour_through_run(out, count, placed.source(), m);
}

inline void lay_through_coverage(std::uint32_t source, std::uint32_t* out, const unsigned char* cover, int count) {
    ColourThroughCoverage(source).lay(out, cover, count);
}

// The current path as cairo flattens it for a fill, in memory pixels (`placed` takes any turn), as
// the corners of one outline. False
// for anything but one outline of finite points; one with fewer than three corners has no inside.
bool read_outline(const RecordConditions& is, const Placement& placed, std::vector<Vertex>& corners) {
    cairo_t* const cr = is.cr();
    std::vector<Vertex>& points = rounds_room().outline_points;
    points.clear(), corners.clear();
    const cairo_matrix_t& ctm = is.ctm();
    // Under the identity the path reads in device units, flattened as cairo's fill flattens it.
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path_flat(cr);
    cairo_set_matrix(cr, &ctm);
    bool usable = path->status == CAIRO_STATUS_SUCCESS;
    bool outlined = false;  // an outline of lines lies behind: another one is two
    for (int i = 0; usable && i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& element = path->data[i];
        if (element.header.type == CAIRO_PATH_CLOSE_PATH) continue;
        if (element.header.type != CAIRO_PATH_MOVE_TO && element.header.type != CAIRO_PATH_LINE_TO) {
            usable = false;
            break;
        }
        const Vertex at{path->data[i + 1].point.x * placed.xx + placed.tx,
                        path->data[i + 1].point.y * placed.yy + placed.ty};
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::fabs(at.x) > 1e7 || std::fabs(at.y) > 1e7) {
            usable = false;
            break;
        }
        if (element.header.type == CAIRO_PATH_MOVE_TO) {
            // A move on its own (cairo adds one after a close) draws nothing.
            if (points.size() > 1) {
                usable = !outlined;
                outlined = true;
                corners.swap(points);
            }
            points.clear();
        }
        // A repeated point is no corner.
        if (points.empty() || at.x != points.back().x || at.y != points.back().y) points.push_back(at);
    }
    cairo_path_destroy(path);
    if (usable && points.size() > 1) {
        usable = !outlined;
        corners.swap(points);
    }
    if (!usable) return false;
    // The closing line is implied.
    while (corners.size() > 1 && corners.back().x == corners.front().x && corners.back().y == corners.front().y) {
        corners.pop_back();
    }
    return true;
}

// Whether two edges of a polygon cross or touch anywhere but at a corner they share.
bool edges_meet(Vertex a, Vertex b, Vertex c, Vertex d) {
    auto side = [](Vertex p, Vertex q, Vertex r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // Touching or lying along one another: counted as meeting, which leaves the polygon to cairo.
    return d1 == 0 || d2 == 0 || d3 == 0 || d4 == 0;
}

// Whether the closed outline of `points` goes once round the mean of its corners, every edge
// turning the same way about it: each edge then sweeps a sector of its own about that point, so
// none meets another but its neighbours at their shared corners, and the outline is simple. A
// sparkle's star, a glint and a facet are told so in a step a corner, where asking every pair of
// edges (is_simple) takes a step a pair.
bool goes_once_round_its_middle(const std::vector<Vertex>& points) {
    const std::size_t n = points.size();
    if (n < 3) return false;
    double cx = 0, cy = 0;
    for (const Vertex& v : points) cx += v.x, cy += v.y;
    cx /= static_cast<double>(n), cy /= static_cast<double>(n);
    unsigned turns = 0;
    // The times the edges pass the line from the middle rightwards, in the sense each way of
    // turning passes it: each edge turns by less than half a turn, so it cannot pass the line
    // leftwards of the middle in that sense.
    int passes[2] = {0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& a = points[i];
        const Vertex& b = points[(i + 1) % n];
        const double ax = a.x - cx, ay = a.y - cy, bx = b.x - cx, by = b.y - cy;
        const double cross = ax * by - ay * bx;
        if (!(cross != 0)) return false;
        turns |= cross > 0 ? 1u : 2u;
        if (ay < 0 && by >= 0) ++passes[0];
        if (ay >= 0 && by < 0) ++passes[1];
    }
    return turns == 1 ? passes[0] == 1 : turns == 2 && passes[1] == 1;
}

// Whether the closed outline of `points` is simple: no edge meets another but its neighbours at
// their shared corners. Inside such an outline the winding is the same everywhere, so a pixel's
// coverage is the area of the polygon within it, whichever way it runs.
bool is_simple(const std::vector<Vertex>& points) {
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (edges_meet(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n])) return false;
        }
    }
    return true;
}

// Whether the closed outline of `points` is convex and goes round once: every corner turns the same
// way (or not at all), and its edges run each way across and down in one stretch each, which an
// outline winding round twice (a star of five points) does not. Such an outline is simple.
bool is_convex(const std::vector<Vertex>& points) {
    const std::size_t n = points.size();
    if (n < 3) return false;
    int turns = 0, across = 0, down = 0;
    double last_dx = 0, last_dy = 0;
    // The last edge with a step across (or down) before the first, to count the changes round.
    for (std::size_t i = n; i-- > 0 && (last_dx == 0 || last_dy == 0);) {
        const Vertex& a = points[i];
        const Vertex& b = points[(i + 1) % n];
        if (last_dx == 0) last_dx = b.x - a.x;
        if (last_dy == 0) last_dy = b.y - a.y;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& a = points[i];
        const Vertex& b = points[(i + 1) % n];
        const Vertex& c = points[(i + 2) % n];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross > 0) turns |= 1;
        if (cross < 0) turns |= 2;
        if (turns == 3) return false;
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (dx != 0) {
            if ((dx > 0) != (last_dx > 0)) ++across;
            last_dx = dx;
        }
        if (dy != 0) {
            if ((dy > 0) != (last_dy > 0)) ++down;
            last_dy = dy;
        }
    }
    return turns != 0 && across <= 2 && down <= 2;
}

// Adds to the row `line` (pixels from the box's left, `box_width` of them, and one past) the piece
// of an edge that runs from x to x_next across the row, `d` of the row's height (less than zero
// where the edge runs up): the area it leaves to its right in each pixel it passes and the whole of
// `d` in the pixel after them, so that the sum along the row is each pixel's coverage. [first,
// last] grows to the pixels written. Inlined into the loops over an outline's edges: a frame of
// sparks adds thousands of pieces, each a few instructions, which a call each nearly doubled.
[[gnu::always_inline]] inline void add_piece_area(float* line, double x, double x_next, double d, int box_width,
                                                  std::size_t& first_written, std::size_t& last_written) {
    // The points are finite and both ends lie within the row's box, so no call into libm is
    // needed to order or round them; the box is narrow, so its columns are counted in ints, whose
    // conversions to and from doubles are one instruction each, where those of unsigned 64-bit
    // counts are several.
    const double a = std::clamp(std::min(x, x_next), 0.0, static_cast<double>(box_width));
    const double b = std::clamp(std::max(x, x_next), 0.0, static_cast<double>(box_width));
    const int ai = static_cast<int>(a);
    const auto a_floor = static_cast<double>(ai);
    const int b_whole = static_cast<int>(b);
    const int bi = b_whole + (static_cast<double>(b_whole) < b ? 1 : 0);
    first_written = std::min(first_written, static_cast<std::size_t>(ai));
    last_written = std::max(last_written, static_cast<std::size_t>(std::max(bi, ai + 1)));
    if (bi <= ai + 1) {
        // Within one pixel: the part of the row's height right of the edge's middle there.
        const double middle = 0.5 * (a + b) - a_floor;
        line[ai] += static_cast<float>(d - d * middle);
        line[ai + 1] += static_cast<float>(d * middle);
    } else {
        const double per_x = 1 / (b - a);
        const double a_part = a - a_floor;
        const double first = 0.5 * per_x * (1 - a_part) * (1 - a_part);
        const double b_part = b - static_cast<double>(bi) + 1;
        const double last = 0.5 * per_x * b_part * b_part;
        line[ai] += static_cast<float>(d * first);
        if (bi == ai + 2) {
            line[ai + 1] += static_cast<float>(d * (1 - first - last));
        } else {
            const double second = per_x * (1.5 - a_part);
            line[ai + 1] += static_cast<float>(d * (second - first));
            for (int column = ai + 2; column + 1 < bi; ++column) {
                line[column] += static_cast<float>(d * per_x);
            }
            const double before_last = second + static_cast<double>(bi - ai - 3) * per_x;
            line[bi - 1] += static_cast<float>(d * (1 - before_last - last));
        }
        line[bi] += static_cast<float>(d * last);
    }
}

// A coverage summed along a row as a byte.
inline std::uint32_t area_byte(float sum) {
    return static_cast<std::uint32_t>(std::clamp(std::fabs(sum) * 255.0f + 0.5f, 0.0f, 255.0f));
}

}  // namespace

// The coverage of the polygons laid lately, each found by its corners (in memory pixels): a
// jewel's facets are the same triangles every time their picture is painted anew, only in other
// colours, and laying a polygon's coverage again costs a fraction of working it out. A polygon's
// coverage is kept from the second time it is laid, so that one laid once (a glint or a spark in
// flight, at another size each frame) costs no more than its laying and does not push out those
// laid again. Kept in two generations: when the newer one is full it becomes the older and the
// oldest is let go, so a polygon laid again within a generation or two (a jewel's facets, painted
// every few frames) stays.
class KeptCoverage {
public:
    struct Mask {
        std::vector<Vertex> corners;
        // The box's corner in memory pixels, and its size.
        int left = 0, top = 0;
        int width = 0, height = 0;
        std::vector<unsigned char> cover;  // row by row, from the box's corner
        // Each row's columns [first, end) that may be covered; none beyond them are.
        std::vector<std::pair<int, int>> rows;
    };

    static std::uint64_t hash_of(const std::vector<Vertex>& corners) {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ corners.size();
        for (const Vertex& v : corners) {
            mix_into(hash, v.x), mix_into(hash, v.y);
        }
        return hash;
    }

    const Mask* find(std::uint64_t hash, const std::vector<Vertex>& corners) {
        if (auto at = newer_.find(hash); at != newer_.end()) {
            if (!same(at->second, corners)) return nullptr;
            ++found_;
            return &at->second;
        }
        auto at = older_.find(hash);
        if (at == older_.end() || !same(at->second, corners)) return nullptr;
        ++found_;
        Mask mask = std::move(at->second);
        older_.erase(at);
        return &room().insert_or_assign(hash, std::move(mask)).first->second;
    }

    // Whether a polygon of this hash was met before, lately; one of this hash is met now. One hash a
    // slot: a polygon whose slot another took is met anew.
    bool met_before(std::uint64_t hash) {
        if (met_.empty()) met_.resize(kMetSlots);
        std::uint64_t& slot = met_[hash % kMetSlots];
        const bool met = slot == hash;
        slot = hash;
        return met;
    }

    Mask& keep(std::uint64_t hash, const std::vector<Vertex>& corners, int left, int top, int width, int height) {
        Mask& mask = room()[hash];
        mask.corners = corners;
        mask.left = left, mask.top = top;
        mask.width = width, mask.height = height;
        // Eight bytes of naught past the last row's, for the wide laying of a row's last few pixels
        // to read eight at a time.
        mask.cover.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 8, 0);
        mask.rows.assign(static_cast<std::size_t>(height), {0, 0});
        return mask;
    }

    ShapeMemory count() const { return {newer_.size() + older_.size(), found_}; }
    // The tables stay allocated, as in a program that goes on drawing; what they held goes.
    void forget() {
        newer_.clear(), older_.clear();
        std::fill(met_.begin(), met_.end(), 0);
    }

private:
    static constexpr std::size_t kPerGeneration = 2048;
    static constexpr std::size_t kMetSlots = 8192;

    static bool same(const Mask& mask, const std::vector<Vertex>& corners) {
        if (mask.corners.size() != corners.size()) return false;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            if (mask.corners[i].x != corners[i].x || mask.corners[i].y != corners[i].y) return false;
        }
        return true;
    }

    std::unordered_map<std::uint64_t, Mask>& room() {
        if (newer_.size() >= kPerGeneration) {
            older_ = std::move(newer_);
            newer_.clear();
        }
        return newer_;
    }

    std::unordered_map<std::uint64_t, Mask> newer_, older_;
    std::vector<std::uint64_t> met_;
    std::uint64_t found_ = 0;
};
void RoomDeleter::operator()(KeptCoverage* room) const { delete room; }

namespace {

// Polygons of a box larger than this many pixels have their coverage worked out each time.
constexpr std::int64_t kMostKeptCoverage = 4096;

KeptCoverage& kept_coverage() { return room(drawing_context().kept_coverage); }

#if defined(__x86_64__) && defined(__GNUC__)
// Lays `source` through the coverage of `height` rows, as ColourThroughCoverage lays each, eight
// pixels a register where the processor has AVX2, each row's last few through a mask, so that no
// pixel outside it is read or written: row y's coverage starts at `cover` + y · `cover_stride` (its
// column 0 on the target's column `left`, row `top` + y) and covers its columns `rows[y]`. A byte
// or eight past the last row's are read and dropped. A frame's sparks and facets are thousands of
// rows of a dozen pixels, where four at a time, and the colour made again for each row, were most of
// what laying them cost. The same arithmetic in each lane, so the same bytes.
[[gnu::target("avx2")]] void lay_rows_through_coverage_wide(std::uint32_t source, unsigned char* pixels,
                                                            std::ptrdiff_t stride, int left, int top,
                                                            const unsigned char* cover, std::ptrdiff_t cover_stride,
                                                            const std::pair<int, int>* rows, int height) {
    const WideCoveredColour c(source);
    for (int y = 0; y < height; ++y) {
        auto* const out =
            reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(top + y) * stride) + left;
        const auto [first, end] = rows[y];
        c.lay(out, cover + static_cast<std::ptrdiff_t>(y) * cover_stride, first, end);
    }
}
#endif

// The colour laid through a kept coverage at its own place, which the clip and the target leave
// whole.
void lay_kept_coverage(const Placement& placed, const KeptCoverage::Mask& mask) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide_rounds()) {
        lay_rows_through_coverage_wide(placed.source(), placed.pixels, placed.stride, mask.left, mask.top,
                                       mask.cover.data(), mask.width, mask.rows.data(), mask.height);
        mark_laid(placed, mask.left, mask.top, mask.width, mask.height);
        return;
    }
#endif
    const ColourThroughCoverage through(placed.source());
    for (int y = 0; y < mask.height; ++y) {
        const unsigned char* cover = mask.cover.data() + static_cast<std::ptrdiff_t>(y) * mask.width;
        auto* out = reinterpret_cast<std::uint32_t*>(placed.pixels +
                                                     static_cast<std::ptrdiff_t>(mask.top + y) * placed.stride) +
                    mask.left;
        const auto [first, end] = mask.rows[static_cast<std::size_t>(y)];
        through.lay(out + first, cover + first, end - first);
    }
    mark_laid(placed, mask.left, mask.top, mask.width, mask.height);
}

// Adds the edges of the closed `outline` to `area`, rows of `stride` from the row of `top` down
// `height` rows, columns from `box_left`, `box_width` wide: along every row an edge crosses, the
// area it leaves to its right in the pixels it passes and the row's height to the pixel after them,
// so that a row's sum is each pixel's coverage. `written` holds each row's first and last column
// written, for the sum to start and end at.
void add_outline_area(const std::vector<Vertex>& outline, float* area, std::size_t stride, int box_left, int top,
                      int height, int box_width, std::vector<std::pair<std::size_t, std::size_t>>& written) {
    for (std::size_t i = 0; i < outline.size(); ++i) {
        double x0 = outline[i].x - box_left, y0 = outline[i].y - top;
        double x1 = outline[(i + 1) % outline.size()].x - box_left;
        double y1 = outline[(i + 1) % outline.size()].y - top;
        if (y0 == y1) continue;
        double direction = 1;
        if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1), direction = -1;
        const double per_y = (x1 - x0) / (y1 - y0);
        double x = x0;
        if (y0 < 0) x -= y0 * per_y, y0 = 0;
        y1 = std::min(y1, static_cast<double>(height));
        for (int y = static_cast<int>(y0); y < height && y < y1; ++y) {
            float* line = area + static_cast<std::size_t>(y) * stride;
            const double dy = std::min(y + 1.0, y1) - std::max(static_cast<double>(y), y0);
            const double x_next = x + per_y * dy;
            auto& [first_written, last_written] = written[static_cast<std::size_t>(y)];
            add_piece_area(line, x, x_next, dy * direction, box_width, first_written, last_written);
            x = x_next;
        }
    }
}

// Lays the simple polygon of `points` (memory pixels): each pixel takes the area of the polygon
// within it, worked out exactly from the edges crossing it. Each edge adds, along every row it
// crosses, the area it leaves to its right in the pixels it passes and the whole row's height to
// the pixel after them; the sum along a row is then each pixel's coverage. False, with nothing
// laid, for a polygon too large to sum here. `again`, if given, is pointed at the coverage kept for
// the polygon when it was laid from that coverage. A `hole` (a simple outline within the polygon,
// running the other way round) is taken out of it: its edges' areas, summed the other way, leave
// each pixel the area of the polygon less the hole's within it (a polygon's stroke, see
// `stroke_point_list_directly`); such a ring's coverage is not kept.
bool lay_polygon(const Placement& placed, const std::vector<Vertex>& points, const KeptCoverage::Mask** again = nullptr,
                 const std::vector<Vertex>* hole = nullptr) {
    double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL, max_y = -HUGE_VAL;
    for (const Vertex& v : points) {
        min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
        min_y = std::min(min_y, v.y), max_y = std::max(max_y, v.y);
    }
    if (!(max_x - min_x <= kMaxSide && max_y - min_y <= kMaxSide)) return false;
    // The whole width of the polygon is summed, so that an edge left of the clip still covers what
    // lies right of it; only the rows within the clip are.
    const int box_left = static_cast<int>(std::floor(min_x));
    const int box_width = static_cast<int>(std::ceil(max_x)) - box_left;
    const int left = std::max(placed.x0, box_left);
    const int right = std::min(placed.x1, box_left + box_width);
    const int top = std::max(placed.y0, static_cast<int>(std::floor(min_y)));
    const int bottom = std::min(placed.y1, static_cast<int>(std::ceil(max_y)));
    if (left >= right || top >= bottom || box_width <= 0) return true;
    const int height = bottom - top;
    const ColourThroughCoverage through(placed.source());
    // A polygon the clip and the target leave whole lays the coverage it had when last laid, if
    // it was; else its coverage is kept as it is laid.
    KeptCoverage& kept = kept_coverage();
    KeptCoverage::Mask* keeping = nullptr;
    const bool whole = hole == nullptr && left == box_left && right == box_left + box_width &&
                       top == static_cast<int>(std::floor(min_y)) && bottom == static_cast<int>(std::ceil(max_y)) &&
                       static_cast<std::int64_t>(box_width) * height <= kMostKeptCoverage;
    if (whole) {
        const std::uint64_t hash = KeptCoverage::hash_of(points);
        if (const KeptCoverage::Mask* mask = kept.find(hash, points)) {
            lay_kept_coverage(placed, *mask);
            if (again != nullptr) *again = mask;
            return true;
        }
        // Called first either way: the polygon is met now.
        const bool met_before = kept.met_before(hash);
        if (met_before || PaintingKeptPicture::now()) {
            keeping = &kept.keep(hash, points, box_left, top, box_width, height);
        }
    }
    // Two columns past the box's width and its next, which an edge's last piece may write, and two
    // more that no edge writes, so that a row's last sums are turned into bytes four at a time too.
    const auto stride = static_cast<std::size_t>(box_width) + 4;
    // Kept cleared between polygons: each row is cleared where it was written as it is summed.
    RoundsRoom& scratch = rounds_room();
    std::vector<float>& area = scratch.polygon_area;
    std::vector<std::pair<std::size_t, std::size_t>>& written = scratch.polygon_written;
    std::vector<unsigned char>& row_cover = scratch.polygon_row_cover;
    if (area.size() < stride * static_cast<std::size_t>(height))
        area.assign(stride * static_cast<std::size_t>(height), 0.0f);
    if (row_cover.size() < stride) row_cover.resize(stride);
#if defined(__x86_64__) && defined(__GNUC__)
    // Where the rows are laid in one pass once all are summed, each row's coverage is kept until
    // then (eight bytes to spare past the last, for that pass to read).
    const bool wide = wide_rounds();
    std::vector<unsigned char>& box_cover = scratch.polygon_box_cover;
    std::vector<std::pair<int, int>>& box_rows = scratch.polygon_box_rows;
    if (wide && keeping == nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(box_width) * static_cast<std::size_t>(height) + 8;
        if (box_cover.size() < bytes) box_cover.resize(bytes);
        box_rows.resize(static_cast<std::size_t>(height));
    }
#else
    const bool wide = false;
#endif
    written.assign(static_cast<std::size_t>(height), {stride, 0});
    add_outline_area(points, area.data(), stride, box_left, top, height, box_width, written);
    if (hole != nullptr) add_outline_area(*hole, area.data(), stride, box_left, top, height, box_width, written);
    // The columns of the box the clip leaves, [lay_from, lay_to): those left of it are summed only,
    // those right of it cleared only.
    const auto lay_from = static_cast<std::size_t>(left - box_left);
    const auto lay_to = static_cast<std::size_t>(right - box_left);
    const auto coverage = area_byte;
    for (int y = 0; y < height; ++y) {
        float* line = area.data() + static_cast<std::size_t>(y) * stride;
        auto* out =
            reinterpret_cast<std::uint32_t*>(placed.pixels + static_cast<std::ptrdiff_t>(top + y) * placed.stride);
        const auto [first_written, last_written] = written[static_cast<std::size_t>(y)];
        const std::size_t last = std::min(last_written, stride - 1);
        float sum = 0;
        std::size_t column = first_written;
        for (; column <= last && column < lay_from; ++column) {
            sum += line[column];
            line[column] = 0;
        }
        const std::size_t laid_end = std::min(last + 1, lay_to);
        const std::size_t laid_from = std::min(column, laid_end);
        // Whole, the box's columns are the laid ones, and their coverage is kept as it is found.
        unsigned char* const cover = keeping != nullptr
                                         ? keeping->cover.data() + static_cast<std::ptrdiff_t>(y) * box_width
                                     : wide ? box_cover.data() + static_cast<std::ptrdiff_t>(y) * box_width
                                            : row_cover.data();
        if (keeping != nullptr) {
            keeping->rows[static_cast<std::size_t>(y)] = {static_cast<int>(laid_from), static_cast<int>(laid_end)};
        } else if (wide) {
            box_rows[static_cast<std::size_t>(y)] = {static_cast<int>(laid_from), static_cast<int>(laid_end)};
        }
        // The running sums in place first, then their bytes four at a time: the sum runs on from
        // pixel to pixel, but its coverage and the clearing do not, and a frame of sparks sums tens
        // of thousands of pixels.
        for (; column < laid_end; ++column) {
            sum += line[column];
            line[column] = sum;
        }
        std::size_t at = laid_from;
#if defined(__SSE2__)
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 most = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f), none = _mm_setzero_ps();
        // The last few go four at a time too, with the columns after them, which lie within the
        // row (see `stride`): those past the laid ones are cleared early, and their bytes, written
        // past the row's laid columns (into the next row's, or the bytes to spare after the last),
        // are never laid, as only a row's laid columns are.
        for (; at < laid_end; at += 4) {
            const __m128 sums = _mm_loadu_ps(line + at);
            _mm_storeu_ps(line + at, none);
            // As area_byte: held at 255 and at naught in the order that takes a sum that is no
            // number to naught.
            const __m128 scaled = _mm_add_ps(_mm_mul_ps(_mm_and_ps(sums, magnitude), most), half);
            const __m128i whole = _mm_cvttps_epi32(_mm_max_ps(none, _mm_min_ps(most, scaled)));
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
            const auto four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
            std::memcpy(cover + at, &four, sizeof four);
        }
#endif
        for (; at < laid_end; ++at) {
            cover[at] = static_cast<unsigned char>(coverage(line[at]));
            line[at] = 0;
        }
        if (!wide) {
            through.lay(out + box_left + static_cast<int>(laid_from), cover + laid_from,
                        static_cast<int>(laid_end - laid_from));
        }
        for (; column <= last; ++column) line[column] = 0;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) {
        lay_rows_through_coverage_wide(placed.source(), placed.pixels, placed.stride, box_left, top,
                                       keeping != nullptr ? keeping->cover.data() : box_cover.data(), box_width,
                                       keeping != nullptr ? keeping->rows.data() : box_rows.data(), height);
    }
#endif
    mark_laid(placed, left, top, right - left, height);
    return true;
}

// Whether the two chains keep to their own sides all the way down, meeting at most where they
// touch: a line across then meets the same one first in every row, by which the rows' areas are
// worked out. Chains that cross (a self-crossing outline, a bow tie, a curve looped back over
// itself) swap sides within a row, where those areas come out as a difference rather than a sum;
// such an outline is left to cairo.
// A convex outline's two sides (a rectangle, a rounded one, an ellipse at any turn) bulge apart,
// so the one's distance from the other only grows and then falls between their common top and
// bottom, and never changes sign: told in a step an edge. Any other pair is compared at every
// corner of either, between which both run straight, the two walked down together.
bool chains_keep_apart(const Chains& chains) {
    const unsigned* const runs = chains.run;
    const double top = chains.chain[1][chains.from[1]].x - chains.chain[0][chains.from[0]].x;
    const double bottom = chains.chain[1][chains.to[1]].x - chains.chain[0][chains.to[0]].x;
    if (((runs[0] & 1) != 0 && (runs[1] & 2) != 0 && top >= 0 && bottom >= 0) ||
        ((runs[0] & 2) != 0 && (runs[1] & 1) != 0 && top <= 0 && bottom <= 0)) {
        return true;
    }
    int sides = 0;
    for (int side = 0; side < 2; ++side) {
        const std::vector<Vertex>& own = chains.chain[side];
        const std::vector<Vertex>& other = chains.chain[1 - side];
        const std::vector<double>& slope = chains.slope[1 - side];
        const double sense = side == 0 ? 1 : -1;
        std::size_t edge = 0;
        for (std::size_t k = 1; k + 1 < own.size(); ++k) {
            const double y = own[k].y;
            // The other chain's edge reaching down to y (its slope 0 where it lies level).
            while (edge + 2 < other.size() && other[edge + 1].y < y) ++edge;
            const double apart = (own[k].x - (other[edge].x + slope[edge] * (y - other[edge].y))) * sense;
            sides |= (apart < 0 ? 1 : 0) | (apart > 0 ? 2 : 0);
        }
    }
    return sides != 3;
}

// The outline of `corners` as two chains running down, false unless both only run down (a
// rectangle, a rounded one, an ellipse, at any turn) and keep apart: each line across it then
// meets it twice at most, and its inside is the run between the two under either fill rule. An
// outline with no area leaves both empty.
bool chains_down(const std::vector<Vertex>& corners, Chains& chains) {
    for (auto& chain : chains.chain) chain.clear();
    for (auto& slope : chains.slope) slope.clear();
    for (auto& grid : chains.grid) grid.clear();
    const std::size_t n = corners.size();
    if (n < 3) return true;
    std::size_t top = 0, bottom = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (corners[i].y < corners[top].y) top = i;
        if (corners[i].y > corners[bottom].y) bottom = i;
    }
    if (!(corners[top].y < corners[bottom].y)) return true;
    for (int side = 0; side < 2; ++side) {
        std::vector<Vertex>& chain = chains.chain[side];
        std::size_t i = top;
        chain.push_back(corners[i]);
        while (i != bottom) {
            i = side == 0 ? (i + 1) % n : (i + n - 1) % n;
            if (corners[i].y < chain.back().y) return false;
            chain.push_back(corners[i]);
        }
        // The slopes, the grid's rows and how the slopes run, in one pass.
        const std::size_t count = chain.size();
        std::vector<double>& slope = chains.slope[side];
        std::vector<std::int64_t>& grid = chains.grid[side];
        unsigned run = 3;
        std::size_t first = count, last = 0;  // the first and last edges that run down
        for (std::size_t k = 0; k + 1 < count; ++k) {
            const double dy = chain[k + 1].y - chain[k].y;
            grid.push_back(floor_of(chain[k].y * kGridRows + 0.5));
            if (!(dy > 0)) {
                slope.push_back(0);
                continue;
            }
            slope.push_back((chain[k + 1].x - chain[k].x) / dy);
            if (first == count) {
                first = k;
            } else if (last + 1 != k) {
                run = 0;  // a level edge between others
            } else {
                run &= (slope[k] < slope[last] ? ~1u : ~0u) & (slope[k] > slope[last] ? ~2u : ~0u);
            }
            last = k;
        }
        grid.push_back(floor_of(chain[count - 1].y * kGridRows + 0.5));
        chains.run[side] = run;
        chains.from[side] = first, chains.to[side] = last + 1;
    }
    return chains_keep_apart(chains);
}

// Where a chain's edges cross the rows of the grid, walked down.
struct ChainWalk {
    const std::vector<Vertex>& chain;
    const std::vector<double>& slope;
    const std::vector<std::int64_t>& grid;
    std::size_t edge = 0;
    // The edge that covers the grid's row `g`.
    void reach(std::int64_t g) {
        while (edge + 2 < chain.size() && grid[edge + 1] <= g) ++edge;
    }
    // Where the edge's line lies at y.
    double x_at(double y) const { return chain[edge].x + (y - chain[edge].y) * slope[edge]; }
    // The first grid row the next edge covers, where the walk moves on to it (none past the last).
    std::int64_t next_edge_row() const { return edge + 2 < chain.size() ? grid[edge + 1] : INT64_MAX; }
    // Whether one edge covers the grid's rows [g, g_end).
    bool covers(std::int64_t g, std::int64_t g_end) const { return grid[edge] <= g && grid[edge + 1] >= g_end; }
    // Whether each edge within the row [y, y + 1) moves a pixel across it at most.
    bool steep_across(double y) const {
        std::size_t first = edge;
        while (first > 0 && chain[first].y > y) --first;
        for (std::size_t k = first; k + 1 < chain.size() && chain[k].y < y + 1; ++k) {
            if (chain[k + 1].y > y && !(std::fabs(slope[k]) <= 1)) return false;
        }
        return true;
    }
    // Adds the pieces of the edges within the row [y, y + 1) to `row`, each by its exact area.
    template <class Row>
    void add_pieces(Row& row, int y, int left, int sign, int slot) const {
        std::int64_t reached = 0;
        // The walk reads the grid's rows, whose edges may end a part of a grid row past theirs.
        std::size_t first = edge;
        while (first > 0 && chain[first].y > y) --first;
        for (std::size_t k = first; k + 1 < chain.size() && chain[k].y < y + 1; ++k) {
            const double from = std::fmax(chain[k].y, y), to = std::fmin(chain[k + 1].y, y + 1.0);
            if (!(to > from)) continue;
            // The pieces' heights in whole units, summing to the row's.
            const std::int64_t end = to >= y + 1.0 ? kRowUnits : floor_of((to - y) * kRowUnits + 0.5);
            if (end <= reached) continue;
            const double xa = chain[k].x + (from - chain[k].y) * slope[k] - left;
            const double xb = chain[k].x + (to - chain[k].y) * slope[k] - left;
            row.add_edge(xa, xb, end - reached, 1, sign, slot);
            reached = end;
        }
    }
};

}  // namespace

// One row's coverage as cairo's scan converter gathers it, in its units: positions across in
// 256ths of a pixel, heights in the grid's rows (each kGridRowUnits), areas doubled. Each cell holds the height the
// outline's inside starts (or, less than zero, stops) at its pixel, and the doubled area of that
// height that lies left of the edges within the pixel.
class CellRow {
public:
    void reset(int width) {
        covered_.assign(static_cast<std::size_t>(width) + 2, 0);
        uncovered_.assign(static_cast<std::size_t>(width) + 2, 0);
        if (cover_.size() < static_cast<std::size_t>(width)) cover_.resize(static_cast<std::size_t>(width));
        width_ = width;
    }
    void begin() {
        reach_[0] = reach_[1] = {INT_MAX, -1};
        carried_ = 0;
    }

    // The runs between the chains on the grid rows [g, g_end), in 256ths: each side's end where its
    // line (through (x, y) at `slope`, `left` left of the row's first pixel) crosses a grid row's
    // middle. Each run is clamped to the row, so its left cell lies within it: only a right end at
    // the row's end falls past it. The cells the slots touch are gathered in registers, where a call
    // for each run wrote them back to memory: small outlines (a jewel's facets) turn in most of their
    // rows and are summed grid row by grid row.
    void add_sampled_runs(std::int64_t g, std::int64_t g_end, double left, const double (&x)[2], const double (&y)[2],
                          const double (&slope)[2]) {
        std::int64_t* const covered = covered_.data();
        std::int64_t* const uncovered = uncovered_.data();
        const std::int64_t row_end = std::int64_t{width_} << 8;
        int first_start = reach_[0].first, first_end = reach_[0].second;
        int second_start = reach_[1].first, second_end = reach_[1].second;
        for (; g < g_end; ++g) {
            const double sample = (static_cast<double>(g) + 0.5) / kGridRows;
            const std::int64_t a = floor_of((x[0] + (sample - y[0]) * slope[0] - left) * 256);
            const std::int64_t b = floor_of((x[1] + (sample - y[1]) * slope[1] - left) * 256);
            const std::int64_t from = std::clamp<std::int64_t>(std::min(a, b), 0, row_end);
            const std::int64_t to = std::clamp<std::int64_t>(std::max(a, b), 0, row_end);
            if (from >= to) continue;
            const int i1 = static_cast<int>(from >> 8), i2 = static_cast<int>(to >> 8);
            const int f1 = static_cast<int>(from & 255), f2 = static_cast<int>(to & 255);
            first_start = std::min(first_start, i1), first_end = std::max(first_end, i1);
            if (i1 == i2) {
                uncovered[i1] += 2 * (f1 - f2) * kGridRowUnits;
                continue;
            }
            covered[i1] += kGridRowUnits, uncovered[i1] += 2 * f1 * kGridRowUnits;
            if (i2 < width_) {
                covered[i2] -= kGridRowUnits, uncovered[i2] -= 2 * f2 * kGridRowUnits;
                second_start = std::min(second_start, i2), second_end = std::max(second_end, i2);
            }
        }
        reach_[0] = {first_start, first_end}, reach_[1] = {second_start, second_end};
    }

    // One straight edge `height` units tall, from x1 at its top to x2 at its bottom in pixels
    // within the row, the inside right of it (`sign` 1) or left (−1): its area in each pixel
    // worked out as cairo's scan converter works it out across a whole row, its ends at 256ths of
    // a pixel and the heights at which it passes from one pixel to the next rounded down to
    // multiples of `quantum`.
    void add_edge(double x1, double x2, std::int64_t height, std::int64_t quantum, int sign, int slot) {
        auto fixed = [](double x) { return floor_of(x * 256); };
        std::int64_t p1 = fixed(x1), p2 = fixed(x2);
        int i1 = static_cast<int>(p1 >> 8), i2 = static_cast<int>(p2 >> 8);
        if (i1 == i2) {
            add_cell(slot, i1, sign * height, sign * ((p1 & 255) + (p2 & 255)) * height);
            return;
        }
        // From its left end to its right: the height of the row it has crossed by the left side
        // of pixel i.
        if (i2 < i1) std::swap(i1, i2), std::swap(p1, p2), std::swap(x1, x2);
        const double across = x2 - x1;
        const double steps = static_cast<double>(height / quantum);
        auto height_before = [&](int i) -> std::int64_t {
            if (i <= i1) return 0;
            if (i > i2) return height;
            return std::clamp<std::int64_t>(floor_of((i - x1) / across * steps) * quantum, 0, height);
        };
        // Only the pixels within the row are walked: those left of it carry their height into it.
        const int from = std::max(i1, 0), to = std::min(i2, width_ - 1);
        if (i1 < 0) add_cell(slot, -1, sign * height_before(from), 0);
        for (int i = from; i <= to; ++i) {
            const std::int64_t part = height_before(i + 1) - height_before(i);
            // The doubled area left of the edge: a trapezoid from its entry to the pixel's right.
            const std::int64_t left_area = i == i1 ? 256 + (p1 & 255) : i == i2 ? (p2 & 255) : 256;
            add_cell(slot, i, sign * part, sign * part * left_area);
        }
    }

    // Lays the row in `through` (the placed colour) and clears it: the pixels of the cells by their
    // coverage bytes, four at a time, the stretch between the two slots' cells at the one coverage
    // they leave.
    void lay(const Placement& placed, const ColourThroughCoverage& through, std::uint32_t* out) {
        const auto [first_start, first_end] = reach_[0];
        const auto [second_start, second_end] = reach_[1];
        std::int64_t cover = carried_ * 2 * 256;
        if (first_end < first_start && second_end < second_start) {
            // The row is covered from its start to its end, or not at all.
            const std::uint32_t m = coverage_byte(cover);
            if (m != 0) lay_constant(placed, out, width_, m);
            return;
        }
        // No cell past the row's last pixel is ever touched (see `add_cell`).
        auto lay_cells = [&](int from, int to) {
            from = std::max(from, 0), to = std::min(to, width_ - 1);
            unsigned char* const bytes = cover_.data();
            for (int i = from; i <= to; ++i) {
                const auto at = static_cast<std::size_t>(i);
                cover += covered_[at] * 2 * 256;
                const std::int64_t area = cover - uncovered_[at];
                covered_[at] = 0, uncovered_[at] = 0;
                bytes[i - from] = static_cast<unsigned char>(coverage_byte(area));
            }
            if (to >= from) through.lay(out + from, bytes, to - from + 1);
        };
        // Left of the first cell the row takes what its start carries in (an edge left of it in
        // every grid row, or in some of them), and right of the last what is left once every cell
        // is summed (an edge right of it in some grid rows): an outline the clip cuts through.
        const int start = std::min(first_start, second_start), end = std::max(first_end, second_end);
        if (cover != 0 && start > 0) {
            const std::uint32_t m = coverage_byte(cover);
            if (m != 0) lay_constant(placed, out, start, m);
        }
        if (first_end < first_start || second_end < second_start || first_end + 1 >= second_start) {
            lay_cells(start, end);
        } else {
            lay_cells(first_start, first_end);
            const std::uint32_t m = coverage_byte(cover);
            if (m != 0) lay_constant(placed, out + first_end + 1, second_start - first_end - 1, m);
            lay_cells(second_start, second_end);
        }
        if (cover != 0 && end + 1 < width_) {
            const std::uint32_t m = coverage_byte(cover);
            if (m != 0) lay_constant(placed, out + end + 1, width_ - end - 1, m);
        }
    }

private:
    // A doubled area of the grid's units as a byte, rounded as cairo rounds it.
    static std::uint32_t coverage_byte(std::int64_t area) {
        static_assert(kGridRowUnits == 16, "a row's doubled area is 2 · 256 · 15 · 16");
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>((area * 17 + 4096) >> 13, 0, 255));
    }
    // A cell left of the row's first pixel carries its height into the row; one past its last
    // changes nothing within it.
    void add_cell(int slot, int i, std::int64_t covered, std::int64_t uncovered) {
        if (i < 0) {
            carried_ += covered;
            return;
        }
        if (i >= width_) return;
        covered_[static_cast<std::size_t>(i)] += covered, uncovered_[static_cast<std::size_t>(i)] += uncovered;
        reach_[slot].first = std::min(reach_[slot].first, i), reach_[slot].second = std::max(reach_[slot].second, i);
    }

    std::vector<std::int64_t> covered_, uncovered_;
    // The coverage bytes of the cells laid last.
    std::vector<unsigned char> cover_;
    std::int64_t carried_ = 0;
    int width_ = 0;
    // The cells each slot touched: the left ends of the runs and the left edge's (0), the right ones
    // (1).
    std::pair<int, int> reach_[2];
};
void RoomDeleter::operator()(CellRow* room) const { delete room; }

namespace {

// Lays the inside of the two chains as cairo's scan converter covers it: a row that each chain
// crosses on one edge from its top to its bottom by the areas of its edges, any other row by its
// fifteen rows of the grid, each edge's crossing of each read at its middle. A row within the
// outline whose edges all stand steeper than a pixel across a row (a round's sides) takes their
// areas too, piece by piece: those fifteen readings give the same within a step of coverage.
void lay_chains(const Placement& placed, const Chains& chains) {
    if (chains.chain[0].empty()) return;
    const std::int64_t grid_top = chains.grid[0].front(), grid_bottom = chains.grid[0].back();
    if (grid_top >= grid_bottom) return;
    const double top_y = chains.chain[0].front().y, bottom_y = chains.chain[0].back().y;
    double min_x = chains.chain[0].front().x, max_x = min_x;
    for (const auto& chain : chains.chain) {
        for (const Vertex& v : chain) min_x = v.x < min_x ? v.x : min_x, max_x = v.x > max_x ? v.x : max_x;
    }
    // An edge is read along its line on the grid's rows it covers, a fifteenth of a pixel past its
    // ends at most: the box is wider by a pixel each side.
    const int left = std::max(placed.x0, static_cast<int>(std::floor(min_x)) - 1);
    const int right = std::min(placed.x1, static_cast<int>(std::ceil(max_x)) + 1);
    const auto row_of = [](std::int64_t g) { return static_cast<int>((g - (g < 0 ? kGridRows - 1 : 0)) / kGridRows); };
    const int top = std::max(placed.y0, row_of(grid_top));
    const int bottom = std::min(placed.y1, row_of(grid_bottom - 1) + 1);
    if (left >= right || top >= bottom) return;
    const int width = right - left;
    CellRow& row = room(drawing_context().cell_row);
    row.reset(width);
    const ColourThroughCoverage through(placed.source());
    ChainWalk walks[2] = {{chains.chain[0], chains.slope[0], chains.grid[0]},
                          {chains.chain[1], chains.slope[1], chains.grid[1]}};
    for (int y = top; y < bottom; ++y) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(placed.pixels + static_cast<std::ptrdiff_t>(y) * placed.stride) + left;
        const std::int64_t g0 = static_cast<std::int64_t>(y) * kGridRows, g1 = g0 + kGridRows;
        row.begin();
        walks[0].reach(std::max(g0, grid_top)), walks[1].reach(std::max(g0, grid_top));
        if (walks[0].covers(g0, g1) && walks[1].covers(g0, g1)) {
            double ends[2][2] = {};
            for (int side = 0; side < 2; ++side) {
                ends[side][0] = walks[side].x_at(y) - left, ends[side][1] = walks[side].x_at(y + 1.0) - left;
            }
            const int before = ends[0][0] + ends[0][1] <= ends[1][0] + ends[1][1] ? 0 : 1;
            row.add_edge(ends[before][0], ends[before][1], kRowUnits, kGridRowUnits, 1, 0);
            row.add_edge(ends[1 - before][0], ends[1 - before][1], kRowUnits, kGridRowUnits, -1, 1);
        } else if (top_y <= y && y + 1 <= bottom_y && walks[0].steep_across(y) && walks[1].steep_across(y)) {
            const int before = walks[0].x_at(y + 0.5) <= walks[1].x_at(y + 0.5) ? 0 : 1;
            for (int side = 0; side < 2; ++side) {
                walks[side].add_pieces(row, y, left, side == before ? 1 : -1, side == before ? 0 : 1);
            }
        } else {
            // Stretch by stretch of grid rows over which neither side turns.
            const std::int64_t g_end = std::min(g1, grid_bottom);
            for (std::int64_t g = std::max(g0, grid_top); g < g_end;) {
                walks[0].reach(g), walks[1].reach(g);
                const std::int64_t stop = std::min({g_end, walks[0].next_edge_row(), walks[1].next_edge_row()});
                double x[2], y[2], slope[2];
                for (int side = 0; side < 2; ++side) {
                    const ChainWalk& walk = walks[side];
                    x[side] = walk.chain[walk.edge].x, y[side] = walk.chain[walk.edge].y;
                    slope[side] = walk.slope[walk.edge];
                }
                row.add_sampled_runs(g, stop, left, x, y, slope);
                g = stop;
            }
        }
        row.lay(placed, through, out);
    }
    mark_laid(placed, left, top, width, bottom - top);
}

bool usable_box(const Placement& placed, const BoundingBox& box, double margin) {
    const double width = placed.xx * box.width + 2 * margin, height = placed.yy * box.height + 2 * margin;
    const double left = placed.xx * box.x + placed.tx, top = placed.yy * box.y + placed.ty;
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(width) && std::isfinite(height) &&
           box.width > 0 && box.height > 0 && width <= kMaxSide && height <= kMaxSide && std::fabs(left) < 1e7 &&
           std::fabs(top) < 1e7;
}

}  // namespace

PaintingKeptPicture::PaintingKeptPicture() : painting_(drawing_context().painting_kept_picture) {}
bool PaintingKeptPicture::now() { return drawing_context().painting_kept_picture; }

bool fill_round_directly(const RecordConditions& is, const BoundingBox& box) {
    cairo_t* const cr = is.cr();
    Placement placed;
    if (!place(is, placed) || !usable_box(placed, box, 0)) return false;
    const double rx = placed.xx * box.width / 2, ry = placed.yy * box.height / 2;
    // A round is worked out as a circle stretched by the ratio of its radii: one a billion times
    // wider than high (a denormal's height) covers no part of a pixel the writer could lay, and
    // its ratio is beyond what the rows' numbers hold.
    if (!(std::fmin(rx, ry) > 1e-9 * std::fmax(rx, ry))) return false;
    lay_round(placed, placed.xx * (box.x + box.width / 2) + placed.tx, placed.yy * (box.y + box.height / 2) + placed.ty,
              rx, ry, 0, 0);
    cairo_new_path(cr);
    return true;
}

bool stroke_ring_directly(const RecordConditions& is, const BoundingBox& box, double line_width) {
    cairo_t* const cr = is.cr();
    // A circle's stroke is the ring between the circles half the line's width either side of it;
    // an ellipse's is not an ellipse's ring, and a dashed one is not whole.
    if (box.width != box.height || !(line_width > 0) || !std::isfinite(line_width) || cairo_get_dash_count(cr) != 0) {
        return false;
    }
    Placement placed;
    if (!place(is, placed)) return false;
    if (std::fabs(placed.xx - placed.yy) > 1e-9 * placed.xx || !usable_box(placed, box, placed.xx * line_width)) {
        return false;
    }
    const double radius = placed.xx * box.width / 2, half = placed.xx * line_width / 2;
    const double outer = radius + half, inner = radius - half;
    // A line wider than its circle folds over the centre, where cairo's stroker has its own winding.
    if (!(inner > 0)) return false;
    lay_round(placed, placed.xx * (box.x + box.width / 2) + placed.tx, placed.yy * (box.y + box.height / 2) + placed.ty,
              outer, outer, inner, inner);
    cairo_new_path(cr);
    return true;
}

namespace {

// The area of the quarter disc of radius `rho` about the origin (u, v ≥ 0) within
// [u0, u1] × [v0, v1]: full height up to where the circle falls below v1, then the circle's height
// above v0, integrated in closed form.
double quarter_disc_area(double rho, double u0, double u1, double v0, double v1) {
    u0 = std::max(u0, 0.0), v0 = std::max(v0, 0.0);
    u1 = std::min(u1, rho), v1 = std::min(v1, rho);
    if (!(u0 < u1) || !(v0 < v1)) return 0;
    const double rho_squared = rho * rho;
    // Where the circle's height is v1, and where it is v0.
    const double full_to = std::sqrt(std::max(rho_squared - v1 * v1, 0.0));
    const double part_to = std::sqrt(std::max(rho_squared - v0 * v0, 0.0));
    double area = std::max(std::min(u1, full_to) - u0, 0.0) * (v1 - v0);
    const double a = std::max(u0, full_to), b = std::min(u1, part_to);
    if (a < b) {
        // The integral of the circle's height from 0 to u.
        auto under = [&](double u) {
            return 0.5 * (u * std::sqrt(std::max(rho_squared - u * u, 0.0)) +
                          rho_squared * std::asin(std::clamp(u / rho, -1.0, 1.0)));
        };
        area += under(b) - under(a) - v0 * (b - a);
    }
    return area;
}

// A rounded rectangle in memory pixels: its box and the centres its corners' arcs turn about.
struct RoundedBox {
    double left, top, right, bottom;
    double rho;
    double centre_left, centre_top, centre_right, centre_bottom;

    // The area of the rounded rectangle within the pixel at (x, y), which meets the square of the
    // corner `corner` (the left ones even, the top ones below 2) and no other corner's: each
    // corner's square less its quarter disc is outside, and the others' would take nothing away.
    double area(int x, int y, int corner) const {
        const double x0 = x, y0 = y, x1 = x + 1.0, y1 = y + 1.0;
        const double across = std::min(x1, right) - std::max(x0, left), down = std::min(y1, bottom) - std::max(y0, top);
        if (!(across > 0) || !(down > 0)) return 0;
        const double area = across * down;
        const bool on_left = (corner & 1) == 0, on_top = corner < 2;
        const double cx = on_left ? centre_left : centre_right, cy = on_top ? centre_top : centre_bottom;
        // The square reaches the box's edges, where the straight edges lie on cairo's grid.
        const double sx0 = on_left ? left : cx, sx1 = on_left ? cx : right;
        const double sy0 = on_top ? top : cy, sy1 = on_top ? cy : bottom;
        const double ax0 = std::max(x0, sx0), ax1 = std::min(x1, sx1);
        const double ay0 = std::max(y0, sy0), ay1 = std::min(y1, sy1);
        if (!(ax0 < ax1) || !(ay0 < ay1)) return area;
        // The part within the square, in the frame about the centre running outwards.
        const double u0 = on_left ? cx - ax1 : ax0 - cx, u1 = on_left ? cx - ax0 : ax1 - cx;
        const double v0 = on_top ? cy - ay1 : ay0 - cy, v1 = on_top ? cy - ay0 : ay1 - cy;
        return area - ((ax1 - ax0) * (ay1 - ay0) - quarter_disc_area(rho, u0, u1, v0, v1));
    }
};

}  // namespace

bool stroke_rounded_rect_directly(const RecordConditions& is, const BoundingBox& box, double radius,
                                  double line_width) {
    cairo_t* const cr = is.cr();
    if (cairo_has_current_point(cr) || cairo_get_dash_count(cr) != 0 || !(line_width > 0) ||
        !std::isfinite(line_width) || !std::isfinite(radius) || !(box.width > 0) || !(box.height > 0)) {
        return false;
    }
    Placement placed;
    if (!place(is, placed)) return false;
    if (std::fabs(placed.xx - placed.yy) > 1e-9 * placed.xx || !usable_box(placed, box, placed.xx * line_width)) {
        return false;
    }
    // The radius as the outline's path takes it.
    const double scale = placed.xx;
    const double r = scale * std::fmax(std::fmin(std::fmin(radius, box.width / 2), box.height / 2), 0.0);
    const double half = scale * line_width / 2;
    // A corner tighter than half the line folds the inner outline, where cairo's stroker has its
    // own winding.
    if (!(r > half)) return false;
    const double left = scale * box.x + placed.tx, top = scale * box.y + placed.ty;
    const double right = left + scale * box.width, bottom = top + scale * box.height;
    // The straight edges where cairo's scan converter holds them, so that every pixel clear of the
    // corners takes cairo's own coverage: each is the path's point at 256ths of a pixel, pushed out
    // by half the line at 256ths (as cairo's stroker pushes it), and down on the scan converter's
    // fifteen rows a pixel. The corners take the exact area of the ring between their arcs.
    const auto fixed = [](double v) { return static_cast<std::int64_t>(std::nearbyint(v * 256)); };
    const std::int64_t push = fixed(half);
    const auto across = [&](double x, std::int64_t by) { return static_cast<double>(fixed(x) + by) / 256; };
    const auto down = [&](double y, std::int64_t by) {
        return static_cast<double>(floor_of(static_cast<double>((fixed(y) + by) * kGridRows + 128) / 256)) / kGridRows;
    };
    const RoundedBox outer{
        across(left, -push), down(top, -push), across(right, push), down(bottom, push), r + half, left + r, top + r,
        right - r,           bottom - r};
    const RoundedBox inner{
        across(left, push), down(top, push), across(right, -push), down(bottom, -push), r - half, left + r, top + r,
        right - r,          bottom - r};
    const int box_left = std::max(placed.x0, static_cast<int>(floor_of(outer.left)));
    const int box_right = std::min(placed.x1, static_cast<int>(ceil_of(outer.right)));
    const int box_top = std::max(placed.y0, static_cast<int>(floor_of(outer.top)));
    const int box_bottom = std::min(placed.y1, static_cast<int>(ceil_of(outer.bottom)));
    if (box_left >= box_right || box_top >= box_bottom) {
        cairo_new_path(cr);
        return true;
    }
    // The rows and columns the corners' squares reach; the pixels between them lie on the straight
    // edges or between them.
    const int corner_top_end = static_cast<int>(ceil_of(outer.centre_top));
    const int corner_bottom_from = static_cast<int>(floor_of(outer.centre_bottom));
    const int corner_left_end = static_cast<int>(ceil_of(outer.centre_left));
    const int corner_right_from = static_cast<int>(floor_of(outer.centre_right));
    // Corners whose squares share a column or a row (a box narrower than two radii and a pixel,
    // its arcs meeting) would each lay that pixel as though the other were not there.
    if (corner_left_end > corner_right_from || corner_top_end > corner_bottom_from) return false;
    auto coverage = [](double area) { return static_cast<std::uint32_t>(std::clamp(area * 255.0 + 0.5, 0.0, 255.0)); };
    // A pixel clear of the corners: the box's area less the hole's, both on cairo's grid.
    auto straight = [&](int x, int y) {
        auto part = [&](const RoundedBox& b) {
            const double w = std::min(x + 1.0, b.right) - std::max(static_cast<double>(x), b.left);
            const double h = std::min(y + 1.0, b.bottom) - std::max(static_cast<double>(y), b.top);
            return w > 0 && h > 0 ? w * h : 0.0;
        };
        return coverage(part(outer) - part(inner));
    };
    // Whether a pixel of a corner's square lies wholly beyond the outer arc or within the inner one,
    // a hair to spare for the straight edges' place on the grid: most of a corner's square is.
    auto clear_of_ring = [&](int x, int y) {
        const bool on_left = x < corner_left_end, on_top = y < corner_top_end;
        const double cx = on_left ? outer.centre_left : outer.centre_right;
        const double cy = on_top ? outer.centre_top : outer.centre_bottom;
        const double near_x = on_left ? cx - (x + 1.0) : x - cx, near_y = on_top ? cy - (y + 1.0) : y - cy;
        if (!(near_x >= 0 && near_y >= 0)) return false;
        const double far_x = near_x + 1, far_y = near_y + 1;
        constexpr double kSpare = 1.0 / 64;
        return near_x * near_x + near_y * near_y >= (outer.rho + kSpare) * (outer.rho + kSpare) ||
               far_x * far_x + far_y * far_y <= (inner.rho - kSpare) * (inner.rho - kSpare);
    };
    std::vector<std::pair<int, std::uint32_t>>& upright = rounds_room().rounded_uprights;
    upright.clear();
    for (int y = box_top; y < box_bottom; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(placed.pixels + static_cast<std::ptrdiff_t>(y) * placed.stride);
        const bool corner_row = y < corner_top_end || y >= corner_bottom_from;
        if (!corner_row) {
            // The two upright edges, a pixel or so each, the same in every such row: what lies
            // between them is the hole.
            if (upright.empty()) {
                for (const auto& [from, to] :
                     {std::pair{outer.left, inner.left}, std::pair{inner.right, outer.right}}) {
                    const int x0 = std::max(box_left, static_cast<int>(floor_of(from)));
                    const int x1 = std::min(box_right, static_cast<int>(ceil_of(to)));
                    for (int x = x0; x < x1; ++x) {
                        if (const std::uint32_t m = straight(x, y)) upright.emplace_back(x, m);
                    }
                }
            }
            for (const auto& [x, m] : upright) lay_pixel(placed, out + x, m);
            continue;
        }
        int x = box_left;
        while (x < box_right) {
            if (x >= corner_left_end && x < corner_right_from) {
                // Between the corners the row crosses the top or bottom edge alike at every column.
                const int end = std::min(box_right, corner_right_from);
                if (const std::uint32_t m = straight(x, y)) lay_constant(placed, out + x, end - x, m);
                x = end;
                continue;
            }
            if (!clear_of_ring(x, y)) {
                // Left of the middle columns, or right of them, and above the middle rows or
                // below: the corners' squares share no column and no row.
                const int corner = (x < corner_left_end ? 0 : 1) | (y < corner_top_end ? 0 : 2);
                const double area = outer.area(x, y, corner) - inner.area(x, y, corner);
                if (const std::uint32_t m = coverage(area)) lay_pixel(placed, out + x, m);
            }
            ++x;
        }
    }
    mark_laid(placed, box_left, box_top, box_right - box_left, box_bottom - box_top);
    cairo_new_path(cr);
    return true;
}

// Boxes of more pixels than this are filled by cairo.
constexpr std::int64_t kMostBoxPixels = 65536;

#if defined(__x86_64__) && defined(__GNUC__)
// Fills `height` rows of `width` pixels from `first` (rows `stride` bytes apart) with `argb`, eight
// pixels a store, the last few of a row through a mask: a board's squares and cells are hundreds of
// thousands of pixels a frame, and four a store were most of what filling them cost.
[[gnu::target("avx2")]] void fill_rows_wide(unsigned char* first, std::ptrdiff_t stride, int width, int height,
                                            std::uint32_t argb) {
    const __m256i eight = _mm256_set1_epi32(static_cast<int>(argb));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i last = _mm256_cmpgt_epi32(_mm256_set1_epi32(width % 8), lanes);
    const int whole = width - width % 8;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(first + y * stride);
        int x = 0;
        for (; x + 32 <= whole; x += 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), eight);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), eight);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 16), eight);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 24), eight);
        }
        for (; x < whole; x += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), eight);
        if (whole < width) _mm256_maskstore_epi32(reinterpret_cast<int*>(out + whole), last, eight);
    }
}
#endif

bool fill_box_directly(const RecordConditions& is, const BoundingBox& box) {
    // cairo fills such a box through a general set-up of its source, path, clip and composite of
    // some four thousand instructions, whatever its size: a floor's thousands of painted tiles are
    // most of a first frame's cost, for a few pixels each. The colour is taken as it is given,
    // never set on the context, which is what cairo would store of it once opaque.
    const std::uint32_t argb = is.argb();
    if (!is.plain() || (argb >> 24) != 0xFF || is.target() == nullptr) return false;
    cairo_t* const cr = is.cr();
    const PixelTarget& on = *is.target();
    const cairo_matrix_t& ctm = is.ctm();
    if (!is.upright()) return false;
    const double xx = ctm.xx * on.scale_x, yy = ctm.yy * on.scale_y;
    const double tx = ctm.x0 * on.scale_x + on.offset_x, ty = ctm.y0 * on.scale_y + on.offset_y;
    const double edges[4] = {xx * box.x + tx, yy * box.y + ty, xx * (box.x + box.width) + tx,
                             yy * (box.y + box.height) + ty};
    std::int64_t whole[4] = {};
    for (int i = 0; i < 4; ++i) {
        // cairo's fixed point takes an edge this close to a whole pixel as on it.
        if (!(std::fabs(edges[i]) <= 1e7)) return false;
        whole[i] = floor_of(edges[i] + 0.5);
        if (std::fabs(edges[i] - static_cast<double>(whole[i])) > 1e-6) return false;
    }
    Placement placed;
    if (!read_clip(cr, on, ctm, placed)) return false;
    const int left = static_cast<int>(std::clamp<std::int64_t>(std::min(whole[0], whole[2]), placed.x0, placed.x1));
    const int right = static_cast<int>(std::clamp<std::int64_t>(std::max(whole[0], whole[2]), placed.x0, placed.x1));
    const int top = static_cast<int>(std::clamp<std::int64_t>(std::min(whole[1], whole[3]), placed.y0, placed.y1));
    const int bottom = static_cast<int>(std::clamp<std::int64_t>(std::max(whole[1], whole[3]), placed.y0, placed.y1));
    if (left >= right || top >= bottom) return true;
    // A large box (a window's background) is cairo's: its own fill outruns these stores once its
    // set-up is paid.
    if (static_cast<std::int64_t>(right - left) * (bottom - top) > kMostBoxPixels) return false;
    WritingPixels writing(on.surface);
    unsigned char* const pixels = writing.data();
    if (pixels == nullptr) {
        writing.wrote_nothing();
        return false;
    }
    const int stride = writing.stride();
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide_rounds()) {
        fill_rows_wide(pixels + static_cast<std::ptrdiff_t>(top) * stride + std::ptrdiff_t{left} * 4, stride,
                       right - left, bottom - top, argb);
        writing.wrote(left, top, right - left, bottom - top);
        return true;
    }
#endif
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        int x = left;
#if defined(__SSE2__)
        // Four pixels a store.
        const __m128i four = _mm_set1_epi32(static_cast<int>(argb));
        for (; x + 4 <= right; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), four);
#endif
        std::fill(out + x, out + right, argb);
    }
    writing.wrote(left, top, right - left, bottom - top);
    return true;
}

bool fill_quad_directly(const RecordConditions& is, const std::array<double, 8>& corners) {
    Placement placed;
    if (!place(is, placed, kAnyTurn)) return false;
    const cairo_matrix_t& ctm = is.ctm();
    RoundsRoom& scratch = rounds_room();
    std::vector<Vertex>& points = scratch.quad_points;
    points.clear();
    for (std::size_t i = 0; i < corners.size(); i += 2) {
        // Each corner where cairo would hold it as a path's point: through the transformation and
        // the target's scale and offset, at 256ths of a pixel.
        double x = corners[i], y = corners[i + 1];
        cairo_matrix_transform_point(&ctm, &x, &y);
        x = x * placed.xx + placed.tx, y = y * placed.yy + placed.ty;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7) return false;
        const Vertex at{std::nearbyint(x * 256) / 256, std::nearbyint(y * 256) / 256};
        if (points.empty() || at.x != points.back().x || at.y != points.back().y) points.push_back(at);
    }
    while (points.size() > 1 && points.back().x == points.front().x && points.back().y == points.front().y) {
        points.pop_back();
    }
    Chains& chains = scratch.quad_chains;
    if (!chains_down(points, chains)) return false;
    lay_chains(placed, chains);
    return true;
}

bool cover_outline_rows(cairo_t* cr, const PixelTarget& on, int x0, int y0, int x1, int y1, unsigned alpha,
                        CoverageRowSink sink, void* context) {
    if (!(x0 < x1 && y0 < y1) || alpha > 255) return false;
    Placement placed;
    placed.xx = on.scale_x, placed.yy = on.scale_y, placed.tx = on.offset_x, placed.ty = on.offset_y;
    RoundsRoom& scratch = rounds_room();
    std::vector<Vertex>& corners = scratch.convex_corners;
    Chains& chains = scratch.convex_chains;
    const RecordConditions here(cr);
    if (!read_outline(here, placed, corners) || corners.size() > kMostConvexPoints || !is_convex(corners) ||
        !chains_down(corners, chains)) {
        return false;
    }
    if (chains.chain[0].empty()) return true;
    double min_x = HUGE_VAL, max_x = -HUGE_VAL;
    for (const Vertex& v : corners) min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
    const double min_y = chains.chain[0].front().y, max_y = chains.chain[0].back().y;
    if (!(max_x - min_x <= kMaxSide && max_y - min_y <= kMaxSide)) return false;
    // Each row is summed across the outline's whole width, so that an edge left of the clip still
    // covers what lies right of it; only the columns within the clip are handed on.
    const int box_left = static_cast<int>(std::floor(min_x));
    const int box_width = static_cast<int>(std::ceil(max_x)) - box_left;
    const int left = std::max(x0, box_left), right = std::min(x1, box_left + box_width);
    const int top = std::max(y0, static_cast<int>(std::floor(min_y)));
    const int bottom = std::min(y1, static_cast<int>(std::ceil(max_y)));
    if (left >= right || top >= bottom || box_width <= 0) return true;
    const auto stride = static_cast<std::size_t>(box_width) + 2;
    // Kept cleared between rows: each row is cleared where it was written as it is summed.
    std::vector<float>& line = scratch.convex_line;
    std::vector<unsigned char>& bytes = scratch.convex_bytes;
    if (line.size() < stride) line.assign(stride, 0.0f);
    if (bytes.size() < stride) bytes.resize(stride);
    float* const area = line.data();
    unsigned char* const out = bytes.data();
    // A coverage through the opacity as cairo fills a mask at it: x·a/255 rounded from 0x7f up.
    auto through = [alpha](float sum) {
        const std::uint32_t m = area_byte(sum);
        if (alpha == 255) return static_cast<unsigned char>(m);
        return static_cast<unsigned char>(times_channel_from_7f(m, alpha));
    };
    const auto lay_from = static_cast<std::size_t>(left - box_left),
               lay_to = static_cast<std::size_t>(right - box_left);
    // An unturned rectangle (every sprite placed between pixels) crosses each row wholly within it
    // by its two upright edges alone, at the same places: such rows sum to the same bytes, so the
    // first of them is summed and handed again for the others.
    bool upright = corners.size() == 4;
    for (std::size_t i = 0; upright && i < 4; ++i) {
        const Vertex& a = corners[i];
        const Vertex& b = corners[(i + 1) % 4];
        upright = a.x == b.x || a.y == b.y;
    }
    const double inner_top = std::ceil(min_y), inner_bottom = std::floor(max_y);
    std::optional<std::pair<int, int>> inner_row;
    std::size_t edge[2] = {0, 0};
    for (int y = top; y < bottom; ++y) {
        const bool inner = upright && y >= inner_top && y + 1.0 <= inner_bottom;
        if (inner && inner_row) {
            if (inner_row->first < inner_row->second) {
                sink(context, CoverageRow{y, box_left, inner_row->first, inner_row->second, out});
            }
            continue;
        }
        // Each side's pieces within the row, the columns they wrote: the left side's run from the
        // left with its edges running down, the right side's back up, so that their sum is the
        // coverage either side and the row's covered height between them.
        std::size_t first[2] = {stride, stride}, last[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            const std::vector<Vertex>& chain = chains.chain[side];
            const std::vector<double>& slope = chains.slope[side];
            std::size_t& k = edge[side];
            while (k + 2 < chain.size() && chain[k + 1].y <= y) ++k;
            for (std::size_t e = k; e + 1 < chain.size() && chain[e].y < y + 1.0; ++e) {
                const double from = std::max(static_cast<double>(y), chain[e].y);
                const double to = std::min(y + 1.0, chain[e + 1].y);
                if (!(to > from)) continue;
                const double x = chain[e].x - box_left;
                add_piece_area(area, x + (from - chain[e].y) * slope[e], x + (to - chain[e].y) * slope[e],
                               side == 0 ? to - from : from - to, box_width, first[side], last[side]);
            }
            last[side] = std::min(last[side], stride - 1);
        }
        if (first[0] > last[0] && first[1] > last[1]) continue;
        const int before = first[0] <= first[1] ? 0 : 1;
        const std::size_t run_from = first[before], run_to = std::max(last[0], last[1]) + 1;
        float sum = 0;
        auto sum_over = [&](std::size_t from, std::size_t to) {
            for (std::size_t column = from; column < to; ++column) {
                sum += area[column];
                area[column] = 0;
                if (column >= lay_from && column < lay_to) out[column] = through(sum);
            }
        };
        if (first[1 - before] > last[1 - before] || last[before] + 1 >= first[1 - before]) {
            sum_over(run_from, run_to);
        } else {
            // The inside between the two sides, at the one coverage the first leaves.
            sum_over(run_from, last[before] + 1);
            const std::size_t gap_from = std::max(last[before] + 1, lay_from);
            const std::size_t gap_to = std::min(first[1 - before], lay_to);
            if (gap_from < gap_to) std::memset(out + gap_from, through(sum), gap_to - gap_from);
            sum_over(first[1 - before], last[1 - before] + 1);
        }
        const std::size_t from = std::max(run_from, lay_from), to = std::min(run_to, lay_to);
        if (inner) inner_row.emplace(static_cast<int>(from), static_cast<int>(to));
        if (from < to) sink(context, CoverageRow{y, box_left, static_cast<int>(from), static_cast<int>(to), out});
    }
    return true;
}

namespace {

// A coordinate as cairo keeps a path's points: in 24.8 fixed point, rounded to the nearest 1/256
// (ties to even) by the same addition of a large number cairo makes.
std::int32_t cairo_fixed(double value) {
    const double moved = value + 1.5 * static_cast<double>(std::int64_t{1} << 44);
    std::int64_t bits = 0;
    std::memcpy(&bits, &moved, sizeof bits);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(bits)));
}

}  // namespace

namespace replay_rounds_types {

// How far a point list's points lie on the device, before the target's offset and after it, and how
// near, after it, one comes to where cairo's grid of 1/256 pixel rounds the other way, for x and y.
struct PointReach {
    std::array<double, 2> before_offset{0, 0}, on_target{0, 0};
    std::array<double, 2> margin{HUGE_VAL, HUGE_VAL};

    // Each point's place on the device, before the target's offset and after it. Comparisons and
    // floor_of, not fmax and floor, which are calls into libm here: a pebble's rim is read so
    // point by point.
    void add(double x, double y, double on_x, double on_y) {
        before_offset[0] = std::max(before_offset[0], std::fabs(x));
        before_offset[1] = std::max(before_offset[1], std::fabs(y));
        on_target[0] = std::max(on_target[0], std::fabs(on_x));
        on_target[1] = std::max(on_target[1], std::fabs(on_y));
        margin[0] = std::min(margin[0], to_rounding_edge(on_x));
        margin[1] = std::min(margin[1], to_rounding_edge(on_y));
    }
    // The distance from `value` (well within a million) to the nearest odd multiple of 1/512, where
    // rounding to the grid turns.
    static double to_rounding_edge(double value) {
        const double units = value * 256.0;
        return std::fabs(units - (static_cast<double>(floor_of(units)) + 0.5)) / 256.0;
    }
};

}  // namespace replay_rounds_types

using replay_rounds_types::PointReach;

namespace {

// The points of the list `point_list_corners` read last, in user units.
std::vector<ListPoint>& last_read_points() { return rounds_room().list_points_read; }

// How far the points `point_list_corners` read last reach, as `PointReach` says, in the same context:
// worked out only for a list whose coverage is kept, not for each spark drawn once.
PointReach reach_of_last_read(const RecordConditions& is) {
    cairo_surface_t* target = cairo_get_group_target(is.cr());
    double offset_x = 0, offset_y = 0;
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    const cairo_matrix_t& ctm = is.ctm();
    PointReach seen;
    for (ListPoint point : last_read_points()) {
        double x = point.x, y = point.y;
        cairo_matrix_transform_point(&ctm, &x, &y);
        seen.add(x, y, x + offset_x, y + offset_y);
    }
    return seen;
}

// The corners of the point list's closed outline as cairo's path holds them: each point carried to
// the device and rounded to its grid, a point on the last one left out, and a corner between two
// edges running on the same way taken out, as cairo's path takes such points out as it is built.
// False where that cannot be told without cairo: a target at a scale, a point far off. The points
// read stay in `last_read_points`, for `reach_of_last_read`.
bool point_list_corners(const RecordConditions& is, std::string_view text, std::vector<Vertex>& corners) {
    std::vector<FixedPoint>& points = rounds_room().list_fixed_points;
    points.clear(), corners.clear();
    cairo_surface_t* target = cairo_get_group_target(is.cr());
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    if (scale_x != 1 || scale_y != 1) return false;
    const cairo_matrix_t& ctm = is.ctm();
    // The path's ops after its first move: whether the last is a line (else only the move).
    bool last_is_line = false;
    FixedPoint current;
    auto line_to = [&](FixedPoint at) {
        if (last_is_line && at == current) return;
        if (last_is_line) {
            const FixedPoint before = points[points.size() - 2];
            const std::int64_t ax = current.x - before.x, ay = current.y - before.y;
            const std::int64_t bx = at.x - current.x, by = at.y - current.y;
            // A degenerate last line, or one the new line carries straight on: it is replaced.
            if (before == current || (ay * bx == by * ax && ax * bx + ay * by >= 0)) points.pop_back();
        }
        points.push_back(at);
        last_is_line = true;
        current = at;
    };
    std::vector<ListPoint>& read = last_read_points();
    read_point_list(text, read);
    for (ListPoint point : read) {
        double x = point.x, y = point.y;
        cairo_matrix_transform_point(&ctm, &x, &y);
        x += offset_x, y += offset_y;
        if (!(std::fabs(x) < 1e6 && std::fabs(y) < 1e6)) return false;
        const FixedPoint at{cairo_fixed(x), cairo_fixed(y)};
        if (points.empty()) {
            points.push_back(at);
            current = at;
        } else {
            line_to(at);
        }
    }
    if (points.empty()) return false;
    // Closing adds a line back to the start, which is then dropped.
    line_to(points.front());
    if (last_is_line) points.pop_back();
    for (const FixedPoint& point : points) {
        // Back from the grid as cairo reads it out for the current matrix, the identity.
        const Vertex at{(point.x / 256.0 - offset_x) + offset_x, (point.y / 256.0 - offset_y) + offset_y};
        if (corners.empty() || at.x != corners.back().x || at.y != corners.back().y) corners.push_back(at);
    }
    while (corners.size() > 1 && corners.back().x == corners.front().x && corners.back().y == corners.front().y) {
        corners.pop_back();
    }
    return true;
}

// Lays the outline of `corners` (memory pixels) as `fill_outline_directly` does; false where it
// does not.
bool lay_outline(const RecordConditions& is, const Placement& placed, const std::vector<Vertex>& corners, bool straight,
                 const KeptCoverage::Mask** again = nullptr) {
    // A small simple polygon the transformation does not turn takes its exact area, opaque or not.
    // Turned, it takes cairo's own coverage, as a turned card's edge does: the area would move its
    // edge pixels by up to a sixteenth from where cairo's fill of the same outline puts them.
    const bool unturned = is.upright();
    // A translucent one of more corners that goes once round its middle (a pebble's shadow) too:
    // that is told in a step a corner, and its area costs less than the scan converter's copy.
    bool drawn =
        straight && unturned && corners.size() >= 3 &&
        ((corners.size() <= kMostConvexPoints &&
          ((corners.size() <= kMostPolygonPoints && (goes_once_round_its_middle(corners) || is_simple(corners))) ||
           is_convex(corners))) ||
         (!placed.opaque && corners.size() > kMostPolygonPoints && goes_once_round_its_middle(corners))) &&
        lay_polygon(placed, corners, again);
    // Any other translucent outline each line across meets twice at most is covered as cairo covers it.
    Chains& chains = rounds_room().outline_chains;
    if (!drawn && !placed.opaque && chains_down(corners, chains)) {
        lay_chains(placed, chains);
        drawn = true;
    }
    return drawn;
}

}  // namespace

// The point lists laid again from their kept coverage, each found by its text and where it is
// laid: the context's matrix and the target's scale and offset, from which its corners follow. A
// jewel's facets are the same lists each time their picture is painted anew, and a list found
// here is laid without reading its numbers or its corners again. Only a list laid from its kept
// coverage once is held, so that a spark, drawn once at each place and size, passes by. One list
// a slot: one that lands on a slot taken puts the other out, to be read afresh next time.
//
// A list is found as well where its matrix moves it by whole pixels and its target's offset moves
// it back by as many (the facets of two jewels of one colour, drawn about the origin and moved to
// their cells, each painted into a picture of its own): each point's place on the target is then
// the same sum, rounded twice on its way (with the move, then with the offset) to within a few
// units of the last place of the numbers summed, and it lands on the same point of cairo's grid
// unless it lies that near to where the grid rounds the other way. So a list is found by its text,
// the matrix's scaling and turn and the sum of its move with the offset, and taken where its
// points lie far enough from those edges.
class KeptPointLists {
public:
    // The matrix's six entries, then the target's scale and offset.
    using Place = std::array<double, 10>;

    struct List {
        std::uint64_t hash = 0;
        std::string text;
        Place place{};
        PointReach reach;
        // The corners the text reads as there, and their hash, by which their coverage is found.
        std::vector<Vertex> corners;
        std::uint64_t corners_hash = 0;
        // When it was last found or kept, by the count of those.
        std::uint64_t used = 0;
    };

    static std::uint64_t hash_of(std::string_view text, const Place& place) {
        std::uint64_t hash = text_hash(text);
        auto mix = [&hash](double value) { mix_into(hash, value); };
        for (const std::size_t i : {0, 1, 2, 3, 6, 7}) mix(place[i]);
        // Plus 0 keeps a zero of either sign one value.
        mix(place[4] + place[8] + 0.0);
        mix(place[5] + place[9] + 0.0);
        return hash;
    }

    // Each list may lie in either of two slots: two places of one list whose points do not land
    // alike (one of them a hair from a rounding edge) are then both kept rather than each putting
    // the other out at every frame.
    const List* find(std::uint64_t hash, std::string_view text, const Place& place) {
        if (slots_.empty()) return nullptr;
        for (const std::size_t at : {hash % kSlots, (hash % kSlots) ^ 1}) {
            List& list = slots_[at];
            if (list.hash != hash || list.corners.empty() || list.text != text) continue;
            if (list.place != place && !moved_alike(list, place)) continue;
            ++found_;
            list.used = ++uses_;
            return &list;
        }
        return nullptr;
    }

    void keep(std::uint64_t hash, std::string_view text, const Place& place, const PointReach& reach,
              const KeptCoverage::Mask& mask) {
        if (slots_.empty()) slots_.resize(kSlots);
        // The slot of this very place if it has one, else an empty one, else the one used longer ago.
        List* first = &slots_[hash % kSlots];
        List* second = &slots_[(hash % kSlots) ^ 1];
        auto here = [&](const List* list) { return list->hash == hash && list->place == place && list->text == text; };
        List* slot = here(first)                   ? first
                     : here(second)                ? second
                     : first->corners.empty()      ? first
                     : second->corners.empty()     ? second
                     : first->used <= second->used ? first
                                                   : second;
        List& list = *slot;
        list.hash = hash;
        list.text.assign(text);
        list.place = place;
        list.reach = reach;
        list.corners = mask.corners;
        list.corners_hash = KeptCoverage::hash_of(mask.corners);
        list.used = ++uses_;
    }

    ShapeMemory count() const {
        const auto held =
            std::count_if(slots_.begin(), slots_.end(), [](const List& list) { return !list.corners.empty(); });
        return {static_cast<std::size_t>(held), found_};
    }
    void forget() {
        for (List& list : slots_) list.hash = 0, list.text.clear(), list.corners.clear();
    }

private:
    // Several times the facets of a full board of jewels.
    static constexpr std::size_t kSlots = 8192;

    // Whether the matrix's move `to` is the kept one's `from` moved by a whole number of pixels that
    // the target's offset, from `from_offset` to `to_offset`, takes back exactly, so that each point's
    // place on the target is the same sum; and whether the points, as far from the origin as
    // `reach` says, then round to the same point of the grid.
    static bool moved_alike_one_way(double from, double to, double from_offset, double to_offset,
                                    const PointReach& reach, std::size_t axis) {
        const double by = to - from;
        if (!(std::fabs(by) < 1e6) || by != std::floor(by) || from + by != to || from_offset - to_offset != by) {
            return false;
        }
        if (by == 0) return true;
        // Each rounding of a sum is within half a unit of its last place, at most its size times
        // 2^-53; the bound taken is four times the sum of those of both lists' two roundings.
        const double before = reach.before_offset[axis];
        const double bound = (2 * before + std::fabs(by) + 2 * reach.on_target[axis]) * 0x1p-51;
        return reach.margin[axis] > bound;
    }

    static bool moved_alike(const List& list, const Place& place) {
        const Place& kept = list.place;
        for (const std::size_t i : {0, 1, 2, 3, 6, 7}) {
            if (kept[i] != place[i]) return false;
        }
        return moved_alike_one_way(kept[4], place[4], kept[8], place[8], list.reach, 0) &&
               moved_alike_one_way(kept[5], place[5], kept[9], place[9], list.reach, 1);
    }

    std::vector<List> slots_;
    std::uint64_t found_ = 0, uses_ = 0;
};
void RoomDeleter::operator()(KeptPointLists* room) const { delete room; }

namespace {

KeptPointLists& kept_point_lists() { return room(drawing_context().kept_point_lists); }

// Where a point list is laid, as KeptPointLists finds it.
KeptPointLists::Place point_list_place(const RecordConditions& is, const Placement& placed) {
    const cairo_matrix_t& ctm = is.ctm();
    return {ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0, placed.xx, placed.yy, placed.tx, placed.ty};
}

}  // namespace

bool fill_outline_directly(const RecordConditions& is, bool straight) {
    Placement placed;
    if (!place(is, placed, kAnyTurn | (straight ? kOpaque : kTranslucent))) return false;
    std::vector<Vertex>& corners = rounds_room().filled_outline_corners;
    if (!read_outline(is, placed, corners)) return false;
    const bool drawn = lay_outline(is, placed, corners, straight);
    if (drawn) cairo_new_path(is.cr());
    return drawn;
}

bool fill_point_list_directly(const RecordConditions& is, std::string_view text) {
    // Only a path of its own: what else the path holds is cairo's to fill with it.
    if (cairo_has_current_point(is.cr())) return false;
    Placement placed;
    if (!place(is, placed, kAnyTurn | kOpaque)) return false;
    KeptPointLists& lists = kept_point_lists();
    const KeptPointLists::Place at = point_list_place(is, placed);
    const std::uint64_t hash = KeptPointLists::hash_of(text, at);
    KeptCoverage& kept = kept_coverage();
    if (const KeptPointLists::List* list = lists.find(hash, text, at)) {
        // Laid from its coverage as before, if that is still kept and the clip leaves it whole.
        const KeptCoverage::Mask* mask = kept.find(list->corners_hash, list->corners);
        if (mask != nullptr && mask->left >= placed.x0 && mask->top >= placed.y0 &&
            mask->left + mask->width <= placed.x1 && mask->top + mask->height <= placed.y1) {
            lay_kept_coverage(placed, *mask);
            return true;
        }
    }
    std::vector<Vertex>& corners = rounds_room().filled_list_corners;
    const KeptCoverage::Mask* again = nullptr;
    if (!point_list_corners(is, text, corners) || !lay_outline(is, placed, corners, true, &again)) return false;
    if (again != nullptr) lists.keep(hash, text, at, reach_of_last_read(is), *again);
    return true;
}

namespace {

// A linear gradient on the target's memory pixels: the place along it of the pixel (x, y)'s
// centre is a·x + b·y + c, its colour there the ramp's entry nearest to it, held at either end.
struct LinearOnPixels {
    const std::uint32_t* ramp = nullptr;
    int steps = 0;
    double a = 0, b = 0, c = 0;

    // The colours of `count` pixels of row y from column x on.
    void colours(int x, int y, int count, std::uint32_t* into) const {
        const double last = steps;
        double t = (a * x + b * y + c) * steps;
        const double step = a * steps;
        for (int i = 0; i < count; ++i, t += step) {
            const double at = std::clamp(t + 0.5, 0.0, last);
            into[i] = ramp[static_cast<int>(at)];
        }
    }
};

// The ramps of the linear gradients laid lately, each found by its stops: the shading of a jewel
// of each colour is painted anew with its layer, its stops the same every time. One a slot.
const std::vector<std::uint32_t>* linear_ramp(const std::vector<ColorStop>& stops, int steps) {
    KnownLinearRamp& slot = rounds_room().linear_ramps[stops_hash(stops) % kKnownLinearRamps];
    if (slot.ramp.empty() || slot.stops != stops) {
        slot.stops = stops;
        slot.ramp = gradient_ramp(stops, steps);
    }
    return &slot.ramp;
}

// The source of `cr` as a linear gradient on the target's memory pixels, where it is one padded
// past its ends whose stops are colours of 8 bits a channel (as the replay sets them): its pixels
// are then pixman's within a step of 8-bit colour, pixman placing each pixel along it in fixed
// point.
std::optional<LinearOnPixels> linear_on_pixels(cairo_t* cr, const Placement& placed, const cairo_matrix_t& ctm) {
    cairo_pattern_t* source = cairo_get_source(cr);
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_LINEAR ||
        cairo_pattern_get_extend(source) != CAIRO_EXTEND_PAD) {
        return std::nullopt;
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int count = 0;
    if (cairo_pattern_get_linear_points(source, &x0, &y0, &x1, &y1) != CAIRO_STATUS_SUCCESS ||
        cairo_pattern_get_color_stop_count(source, &count) != CAIRO_STATUS_SUCCESS || count < 2 || count > 64) {
        return std::nullopt;
    }
    std::vector<ColorStop>& stops = rounds_room().linear_stops;
    stops.clear();
    for (int i = 0; i < count; ++i) {
        double offset = 0, channels[4] = {0, 0, 0, 0};
        cairo_pattern_get_color_stop_rgba(source, i, &offset, &channels[1], &channels[2], &channels[3], &channels[0]);
        std::uint32_t color = 0;
        for (const double channel : channels) {
            const double byte = channel * 255;
            if (!(std::fabs(byte - std::nearbyint(byte)) < 1e-6)) return std::nullopt;
            color = color << 8 | static_cast<std::uint32_t>(std::nearbyint(byte));
        }
        stops.push_back({offset, color});
    }
    // A pixel reads the ramp's nearest step: a change steeper than the ramp follows within half a
    // step of colour (a sudden one at a stop's offset) is pixman's to work out where it lies.
    if (!(gradient_steepness(stops) <= kLinearRampSteps)) return std::nullopt;
    // Memory pixels → device → user → the gradient's space, at the pixels' centres.
    cairo_matrix_t to_pattern, to_user = ctm, pattern;
    cairo_pattern_get_matrix(source, &pattern);
    if (cairo_matrix_invert(&to_user) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_matrix_init(&to_pattern, 1 / placed.xx, 0, 0, 1 / placed.yy, (0.5 - placed.tx) / placed.xx,
                      (0.5 - placed.ty) / placed.yy);
    cairo_matrix_multiply(&to_pattern, &to_pattern, &to_user);
    cairo_matrix_multiply(&to_pattern, &to_pattern, &pattern);
    const double dx = x1 - x0, dy = y1 - y0, length = dx * dx + dy * dy;
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    LinearOnPixels on;
    on.a = (to_pattern.xx * dx + to_pattern.yx * dy) / length;
    on.b = (to_pattern.xy * dx + to_pattern.yy * dy) / length;
    on.c = ((to_pattern.x0 - x0) * dx + (to_pattern.y0 - y0) * dy) / length;
    if (!std::isfinite(on.a) || !std::isfinite(on.b) || !std::isfinite(on.c)) return std::nullopt;
    on.steps = kLinearRampSteps;
    on.ramp = linear_ramp(stops, on.steps)->data();
    return on;
}

}  // namespace

bool fill_straight_through_area(const RecordConditions& is) {
    // A gradient over a polygon of many corners (a pebble's body): cairo's scan converter costs
    // more than the pixels for the coverage its composite takes. The coverage is each pixel's exact
    // area of the polygon, as a plain polygon's is laid, for an outline of straight edges that goes
    // once round its middle, under a transformation that neither turns nor mirrors it.
    cairo_t* const cr = is.cr();
    const cairo_matrix_t& ctm = is.ctm();
    if (!is.upright()) return false;
    Placement placed;
    if (!place_on_target(is, placed, kAnyTurn) || placed.xx != 1 || placed.yy != 1) return false;
    RoundsRoom& scratch = rounds_room();
    std::vector<Vertex>& corners = scratch.area_corners;
    if (!read_outline(is, placed, corners) || corners.size() < 3 ||
        !(goes_once_round_its_middle(corners) || (corners.size() <= kMostPolygonPoints && is_simple(corners)))) {
        return false;
    }
    double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL, max_y = -HUGE_VAL;
    for (const Vertex& v : corners) {
        min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
        min_y = std::min(min_y, v.y), max_y = std::max(max_y, v.y);
    }
    if (!(max_x - min_x <= kMaxSide && max_y - min_y <= kMaxSide)) return false;
    // Each row is summed across the polygon's whole width, so that an edge left of the clip still
    // covers what lies right of it; only the pixels within the clip are kept in the mask.
    const int box_left = static_cast<int>(std::floor(min_x));
    const int box_width = static_cast<int>(std::ceil(max_x)) - box_left;
    const int box_top = static_cast<int>(std::floor(min_y));
    const int left = std::max(placed.x0, box_left), right = std::min(placed.x1, box_left + box_width);
    const int top = std::max(placed.y0, box_top);
    const int bottom = std::min(placed.y1, static_cast<int>(std::ceil(max_y)));
    if (left >= right || top >= bottom || box_width <= 0) {
        cairo_new_path(cr);
        return true;
    }
    const int height = bottom - top;
    // A linear gradient is laid through the coverage here, row by row, its colours from a ramp;
    // any other source goes through a mask of the coverage, composited by cairo.
    const std::optional<LinearOnPixels> linear = linear_on_pixels(cr, placed, ctm);
    std::vector<unsigned char>& row_cover = scratch.area_row_cover;
    std::vector<std::uint32_t>& row_colours = scratch.area_row_colours;
    qel::CairoSurface coverage;
    // Until the coverage is whole, then marked so before cairo reads it as a mask.
    std::optional<WritingPixels> writing_coverage;
    unsigned char* bytes = nullptr;
    int coverage_stride = 0;
    if (linear) {
        row_cover.resize(std::max(row_cover.size(), static_cast<std::size_t>(right - left)));
        row_colours.resize(std::max(row_colours.size(), static_cast<std::size_t>(right - left)));
    } else {
        coverage.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, height));
        if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) return false;
        writing_coverage.emplace(coverage.get(), WritingPixels::Fresh{});
        bytes = writing_coverage->data();
        coverage_stride = writing_coverage->stride();
    }
    const auto stride = static_cast<std::size_t>(box_width) + 2;
    std::vector<float>& area = scratch.area_sums;
    std::vector<std::pair<std::size_t, std::size_t>>& written = scratch.area_written;
    if (area.size() < stride * static_cast<std::size_t>(height)) {
        area.assign(stride * static_cast<std::size_t>(height), 0.0f);
    }
    written.assign(static_cast<std::size_t>(height), {stride, 0});
    add_outline_area(corners, area.data(), stride, box_left, top, height, box_width, written);
    const auto keep_from = static_cast<std::size_t>(left - box_left);
    const auto keep_to = static_cast<std::size_t>(right - box_left);
    for (int y = 0; y < height; ++y) {
        float* line = area.data() + static_cast<std::size_t>(y) * stride;
        unsigned char* out =
            (linear ? row_cover.data() : bytes + static_cast<std::ptrdiff_t>(y) * coverage_stride) - keep_from;
        const auto [first_written, last_written] = written[static_cast<std::size_t>(y)];
        const std::size_t last = std::min(last_written, stride - 1);
        float sum = 0;
        for (std::size_t column = first_written; column <= last; ++column) {
            sum += line[column];
            line[column] = 0;
            if (column >= keep_from && column < keep_to) out[column] = static_cast<unsigned char>(area_byte(sum));
        }
        // Past the last edge the row's sum is naught again: what lies beyond is not covered, and
        // what lies between the box's left and the first edge neither.
        if (linear) {
            const std::size_t from = std::max(first_written, keep_from), to = std::min(last + 1, keep_to);
            if (from < to) {
                const int x = box_left + static_cast<int>(from), count = static_cast<int>(to - from);
                auto* pixels = reinterpret_cast<std::uint32_t*>(placed.pixels +
                                                                static_cast<std::ptrdiff_t>(top + y) * placed.stride);
                linear->colours(x, top + y, count, row_colours.data());
                colours_through_coverage(pixels + x, row_colours.data(), out + from, count);
            }
        }
    }
    if (linear) {
        mark_laid(placed, left, top, right - left, height);
        cairo_new_path(cr);
        return true;
    }
    writing_coverage.reset();
    cairo_new_path(cr);
    // The mask lies on the device's pixels: its corner in device units, the target's offset taken off.
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, coverage.get(), left - placed.tx, top - placed.ty);
    cairo_set_matrix(cr, &ctm);
    return true;
}

bool stroke_point_list_directly(const RecordConditions& is, std::string_view text, double line_width) {
    cairo_t* const cr = is.cr();
    if (cairo_has_current_point(cr) || cairo_get_line_join(cr) != CAIRO_LINE_JOIN_MITER ||
        cairo_get_dash_count(cr) != 0 || !(line_width > 0) || !std::isfinite(line_width)) {
        return false;
    }
    // The pen stays round under a transformation that scales alike both ways, turned or not (no
    // skew, no mirror): the line is then as wide on the device as its width times that scale, in
    // every direction, and the corners are pushed out on the device as cairo's stroker pushes them
    // in the record's units. A board drawn turned strokes its outlines so.
    const cairo_matrix_t& ctm = is.ctm();
    const double pen_scale = std::hypot(ctm.xx, ctm.yx);
    if (ctm.xx != ctm.yy || ctm.xy != -ctm.yx || !(pen_scale > 0) || !std::isfinite(pen_scale)) return false;
    // An outline of more points than are taken here is told by its pairs' commas, before its
    // numbers are read. A pebble's smoothed rim, some hundred and thirty, is well within.
    constexpr std::size_t kMostRimPoints = 4096;
    if (text.size() > 4 * kMostRimPoints &&
        static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) > kMostRimPoints) {
        return false;
    }
    Placement placed;
    if (!place(is, placed, kAnyTurn | kOpaque)) return false;
    RoundsRoom& scratch = rounds_room();
    std::vector<Vertex>& corners = scratch.rim_corners;
    std::vector<Vertex>& outer = scratch.rim_outer;
    std::vector<Vertex>& inner = scratch.rim_inner;
    if (!point_list_corners(is, text, corners) || corners.size() < 3 || corners.size() > kMostRimPoints) {
        return false;
    }
    // A convex outline's pushed copies are convex; any other must be simple, and its copies are
    // asked so too below: going once round its middle (a pebble's wavy rim, of any count), or, of
    // few corners, with no two edges meeting. A corner between two edges on nearly one line (a
    // side's middle, which cairo's grid leaves turning a hair's breadth the other way) is such a one.
    const bool convex = is_convex(corners);
    auto simple = [](const std::vector<Vertex>& outline) {
        return goes_once_round_its_middle(outline) || (outline.size() <= kMostPolygonPoints && is_simple(outline));
    };
    if (!convex && !simple(corners)) return false;
    const std::size_t n = corners.size();
    double twice_area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex a = corners[i], b = corners[(i + 1) % n];
        twice_area += a.x * b.y - b.x * a.y;
    }
    if (!(std::fabs(twice_area) > 0)) return false;
    const double half = line_width * pen_scale / 2;
    const double side = twice_area > 0 ? 1 : -1;
    const double limit = cairo_get_miter_limit(cr);
    // Each edge's direction and its normal away from the inside.
    std::vector<std::array<double, 4>>& edges = scratch.rim_edges;
    edges.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex a = corners[i], b = corners[(i + 1) % n];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0)) return false;
        const double dx = (b.x - a.x) / length, dy = (b.y - a.y) / length;
        edges[i] = {dx, dy, side * dy, -side * dx};
    }
    outer.resize(n), inner.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto& in = edges[(j + n - 1) % n];
        const auto& out = edges[j];
        // cairo's stroker bevels a corner whose miter would reach past the limit: left to it, as is
        // one too near that limit to tell which it takes.
        if (!(limit * limit * (1 + in[0] * out[0] + in[1] * out[1]) > 2 + 1e-9)) return false;
        const double k = half / (1 + in[2] * out[2] + in[3] * out[3]);
        const double mx = k * (in[2] + out[2]), my = k * (in[3] + out[3]);
        outer[j] = {corners[j].x + mx, corners[j].y + my};
        inner[j] = {corners[j].x - mx, corners[j].y - my};
    }
    // Both pushed copies keep every edge, running the way it ran, and cross nowhere, or the line is
    // too wide for the outline to leave a hole of its shape (or a copy folds over a corner within
    // the outline): cairo's to stroke.
    for (std::size_t j = 0; j < n; ++j) {
        for (const std::vector<Vertex>* copy : {&outer, &inner}) {
            const Vertex a = (*copy)[j], b = (*copy)[(j + 1) % n];
            if (!((b.x - a.x) * edges[j][0] + (b.y - a.y) * edges[j][1] > 1e-6)) return false;
        }
    }
    if (!convex && !(simple(outer) && simple(inner))) return false;
    std::reverse(inner.begin(), inner.end());
    return lay_polygon(placed, outer, nullptr, &inner);
}

bool lay_picture_directly(cairo_t* cr, cairo_surface_t* picture, int x, int y) {
    if (picture == nullptr || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    Placement placed;
    if (!place_on_target(RecordConditions(cr), placed, kAnyTurn)) return false;
    cairo_surface_flush(picture);
    const unsigned char* const pixels = cairo_image_surface_get_data(picture);
    if (pixels == nullptr) return false;
    const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const int left = std::max(placed.x0, x), right = std::min(placed.x1, x + width);
    const int top = std::max(placed.y0, y), bottom = std::min(placed.y1, y + height);
    if (left >= right || top >= bottom) return true;
    const PictureRow* const rows = picture_rows_for_laying(picture);
    for (int row = top; row < bottom; ++row) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(placed.pixels + static_cast<std::ptrdiff_t>(row) * placed.stride) + left;
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(row - y) * stride) + (left - x);
        if (rows != nullptr) {
            lay_picture_row(out, in, left - x, right - x, rows[row - y]);
        } else {
            lay_row_over(out, in, right - left);
        }
    }
    mark_laid(placed, left, top, right - left, bottom - top);
    return true;
}

bool lay_rows_directly(cairo_t* cr, int x, int y, int width, int height, LaidRows lay, void* context) {
    Placement placed;
    if (!place_on_target(RecordConditions(cr), placed, kAnyTurn)) return false;
    const int left = std::max(placed.x0, x), right = std::min(placed.x1, x + width);
    const int top = std::max(placed.y0, y), bottom = std::min(placed.y1, y + height);
    if (left >= right || top >= bottom) return true;
    auto* out = reinterpret_cast<std::uint32_t*>(placed.pixels + static_cast<std::ptrdiff_t>(top) * placed.stride) + x;
    lay(context, top - y, bottom - y, left - x, right - x, out, placed.stride);
    mark_laid(placed, left, top, right - left, bottom - top);
    return true;
}

void count_outline_memories(DrawnShapeMemories& into) {
    into.polygons = kept_coverage().count();
    into.point_lists = kept_point_lists().count();
    into.rounds = kept_rounds().count();
}

void forget_outline_memories() {
    forget_read_point_lists();
    kept_coverage().forget();
    kept_point_lists().forget();
    kept_rounds().forget();
}

}  // namespace qel_raster::detail
