// Translucent discs, rings and outlines (a burst's sparks, its expanding rings, a tilted card's
// shadow) and small polygons (a jewel's facets) written straight into an image's pixels. cairo fills
// each through its general scan converter and a mask: a few tens of thousands of instructions for a
// spark of twenty pixels, and several hundred thousand for a ring's stroke, whose outline it offsets
// and tessellates. A round shape's coverage is worked out here
// from the circle itself, sixteen rows a pixel, each row's crossing exact along it, and the colour
// laid over each pixel with pixman's own rounding, so that a pixel differs from cairo's only where
// cairo's outline, flattened to a tenth of a pixel, leaves the true circle: on the edge pixels, by
// up to a twentieth of their coverage (a dozen steps of 8-bit colour at most, most by one or two).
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
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image_sampling.hpp"
#include "replay_internal.hpp"

namespace qel_toolkit_gtk::detail {

namespace {

constexpr int kRowSteps = 16;
constexpr int kUprightRowSteps = 4;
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
// Shapes larger than this many pixels a side are left to cairo.
constexpr double kMaxSide = 2048;

// One colour channel as cairo hands it to pixman: premultiplied in 16 bits, then its top byte.
std::uint32_t channel_byte(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    return static_cast<std::uint32_t>(clamped * 65535.0 + 0.5) >> 8;
}

// A row's coverage being gathered: the fractions of the pixels each crossing's ends lie in, and
// where runs of whole pixels start and stop, summed along the row when it is laid.
struct RowCoverage {
    std::vector<float> part, steps;
    // Each slot's run is empty while its first lies past its last.
    int first[2] = {INT_MAX, INT_MAX}, last[2] = {-1, -1};

    void reset(int width) {
        part.assign(static_cast<std::size_t>(width) + 1, 0.0f);
        steps.assign(static_cast<std::size_t>(width) + 1, 0.0f);
    }

    // The run [a, b) of one of the row's steps, in pixels from the box's left, into `slot` (0 the
    // left or only run, 1 a ring's right run).
    void add(double a, double b, int width, int slot) {
        a = std::clamp(a, 0.0, static_cast<double>(width));
        b = std::clamp(b, 0.0, static_cast<double>(width));
        if (!(b > a)) return;
        const int ia = static_cast<int>(a), ib = static_cast<int>(b);
        float* parts = part.data();
        if (ia == ib) {
            parts[ia] += static_cast<float>(b - a);
        } else {
            parts[ia] += static_cast<float>(ia + 1 - a);
            float* runs = steps.data();
            runs[ia + 1] += 1.0f;
            runs[ib] -= 1.0f;
            parts[ib] += static_cast<float>(b - ib);
        }
        first[slot] = std::min(first[slot], ia), last[slot] = std::max(last[slot], ib);
    }
};

struct Placement {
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
    cairo_surface_t* const target = on.surface;
    const double scale_x = on.scale_x, scale_y = on.scale_y;
    const double offset_x = on.offset_x, offset_y = on.offset_y;
    // The clip, read under the identity: the target's units before its own scale and offset.
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &ctm);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    double x0 = 0, y0 = 0, x1 = width, y1 = height;
    bool usable = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
    if (usable && clip->num_rectangles == 0) x1 = x0, y1 = y0;
    if (usable && clip->num_rectangles == 1) {
        const cairo_rectangle_t& rect = clip->rectangles[0];
        const double edges[4] = {rect.x * scale_x + offset_x, rect.y * scale_y + offset_y,
                                 (rect.x + rect.width) * scale_x + offset_x,
                                 (rect.y + rect.height) * scale_y + offset_y};
        for (const double edge : edges) {
            // A clip as wide as the target reads as a huge rectangle; its edges lie beyond the pixels.
            if (std::fabs(edge) < 1e7 && std::fabs(edge - std::round(edge)) > 1e-6) usable = false;
        }
        x0 = std::fmax(x0, std::round(edges[0])), y0 = std::fmax(y0, std::round(edges[1]));
        x1 = std::fmin(x1, std::round(edges[2])), y1 = std::fmin(y1, std::round(edges[3]));
    }
    cairo_rectangle_list_destroy(clip);
    if (!usable) return false;
    placed.x0 = static_cast<int>(x0), placed.y0 = static_cast<int>(y0);
    placed.x1 = static_cast<int>(std::fmax(x1, x0)), placed.y1 = static_cast<int>(std::fmax(y1, y0));
    return true;
}

// Where the shape would land and in what colour; false where cairo is to draw it: another target,
// operator, antialiasing or source, a colour or turn it does not take, a clip that is not one
// rectangle on whole pixels.
bool place(cairo_t* cr, Placement& placed, unsigned takes = kTranslucent) {
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (cairo_pattern_get_rgba(cairo_get_source(cr), &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // An opaque fill keeps cairo's edges unless it takes its exact area here: otherwise only what is
    // seen through is drawn here.
    if (!(alpha > 0 && (alpha < 1 || ((takes & kOpaque) != 0 && alpha == 1)))) return false;
    PixelTarget on;
    if (!plain_pixel_target(cr, on)) return false;
    cairo_surface_t* const target = on.surface;
    const double scale_x = on.scale_x, scale_y = on.scale_y;
    const double offset_x = on.offset_x, offset_y = on.offset_y;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if ((takes & kAnyTurn) != 0) {
        // Device units (before the target's scale) to memory pixels.
        placed.xx = scale_x, placed.yy = scale_y, placed.tx = offset_x, placed.ty = offset_y;
    } else {
        if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0)) return false;
        placed.xx = ctm.xx * scale_x, placed.yy = ctm.yy * scale_y;
        placed.tx = ctm.x0 * scale_x + offset_x, placed.ty = ctm.y0 * scale_y + offset_y;
    }

    if (!read_clip(cr, on, ctm, placed)) return false;
    placed.opaque = alpha == 1;
    placed.colour[0] = channel_byte(alpha);
    placed.colour[1] = channel_byte(red * alpha);
    placed.colour[2] = channel_byte(green * alpha);
    placed.colour[3] = channel_byte(blue * alpha);
    cairo_surface_flush(target);
    placed.pixels = cairo_image_surface_get_data(target);
    placed.stride = cairo_image_surface_get_stride(target);
    return placed.pixels != nullptr;
}

// Two channels at once, each of the pair's bytes times `m` with pixman's rounding.
std::uint32_t multiply_pair(std::uint32_t pair, std::uint32_t m) {
    std::uint32_t t = pair * m + 0x00800080u;
    t = ((t >> 8) & 0x00ff00ffu) + t;
    return (t >> 8) & 0x00ff00ffu;
}

// The sum of two pairs, each channel held at 255.
std::uint32_t add_pair(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a + b;
    t |= 0x01000100u - ((t >> 8) & 0x00ff00ffu);
    return t & 0x00ff00ffu;
}

// The premultiplied colour `source` through coverage `m` (1 to 255), as pixman lays a solid colour
// through an A8 mask: its alpha-green and red-blue pairs and what it keeps of the pixel under it.
struct Covered {
    std::uint32_t ag, rb, keep;
};
inline Covered covered(std::uint32_t source, std::uint32_t m) {
    std::uint32_t ag = (source >> 8) & 0x00ff00ffu, rb = source & 0x00ff00ffu;
    if (m != 255) ag = multiply_pair(ag, m), rb = multiply_pair(rb, m);
    return {ag, rb, 255 - (ag >> 16)};
}

// The covered colour over the pixel `d`.
inline std::uint32_t over(const Covered& colour, std::uint32_t d) {
    return add_pair(colour.ag, multiply_pair((d >> 8) & 0x00ff00ffu, colour.keep)) << 8 |
           add_pair(colour.rb, multiply_pair(d & 0x00ff00ffu, colour.keep));
}

// The colour through coverage `m` over one pixel.
inline void lay_pixel(const Placement& placed, std::uint32_t* out, std::uint32_t m) {
    *out = over(covered(placed.source(), m), *out);
}

// Tells cairo the pixels of [left, left + width) × [top, top + height), in memory pixels, were
// written behind its back.
void mark_laid(cairo_t* cr, int left, int top, int width, int height) {
    // The rectangle is read in the target's units before its offset, as cairo adds that itself.
    cairo_surface_t* target = cairo_get_group_target(cr);
    double offset_x = 0, offset_y = 0;
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    cairo_surface_mark_dirty_rectangle(target, left - static_cast<int>(offset_x), top - static_cast<int>(offset_y),
                                       width, height);
}

// The colour over the pixels of [from, to] of one row, each through its coverage, as pixman lays a
// solid colour through an A8 mask.
void lay_constant(const Placement& placed, std::uint32_t* out, int count, std::uint32_t m);

// A stretch of a row at one coverage shorter than this is laid pixel by pixel.
constexpr int kLeastConstantStretch = 4;

void lay_run(const Placement& placed, std::uint32_t* out, RowCoverage& row, int from, int to, int width, float& sum,
             float per_step) {
    const std::uint32_t source = placed.source();
    const int last = std::min(to, width - 1);
    for (int column = from; column <= to && column <= width; ++column) {
        const auto at = static_cast<std::size_t>(column);
        sum += row.steps[at];
        const float cover = (sum + row.part[at]) * per_step;
        row.steps[at] = 0, row.part[at] = 0;
        if (column == width) continue;
        const auto m = static_cast<std::uint32_t>(std::clamp(cover + 0.5f, 0.0f, 255.0f));
        if (m != 0) out[column] = over(covered(source, m), out[column]);
        // The pixels after it that no step starts or ends in (a round's inside, a wide ring's top)
        // all take the coverage the sum gives: laid at that one coverage, four at a time.
        int next = column + 1;
        while (next <= last && row.steps[static_cast<std::size_t>(next)] == 0 &&
               row.part[static_cast<std::size_t>(next)] == 0) {
            ++next;
        }
        if (next - column - 1 >= kLeastConstantStretch) {
            const auto inside = static_cast<std::uint32_t>(std::clamp(sum * per_step + 0.5f, 0.0f, 255.0f));
            if (inside != 0) lay_constant(placed, out + column + 1, next - column - 1, inside);
            column = next - 1;
        }
    }
}

// Lays the ellipse of centre (cx, cy) and radii (rx, ry) in memory pixels, less the ellipse of
// radii (inner_x, inner_y) within it when those are above zero.
void lay_round(cairo_t* cr, const Placement& placed, double cx, double cy, double rx, double ry, double inner_x,
               double inner_y) {
    const int left = std::max(placed.x0, static_cast<int>(std::floor(cx - rx)));
    const int right = std::min(placed.x1, static_cast<int>(std::ceil(cx + rx)));
    const int top = std::max(placed.y0, static_cast<int>(std::floor(cy - ry)));
    const int bottom = std::min(placed.y1, static_cast<int>(std::ceil(cy + ry)));
    if (left >= right || top >= bottom) return;
    const int width = right - left;
    thread_local RowCoverage row;
    row.reset(width);
    const bool ring = inner_x > 0 && inner_y > 0;
    // Each step's half width, x = rx / ry * sqrt(ry² - dy²), with no division in the loop.
    const double ry_squared = ry * ry, x_per_y = rx / ry;
    const double inner_squared = ring ? inner_y * inner_y : 0, inner_x_per_y = ring ? inner_x / inner_y : 0;
    for (int y = top; y < bottom; ++y) {
        row.first[0] = row.first[1] = INT_MAX;
        row.last[0] = row.last[1] = -1;
        // Where every edge crossing the row is steep (it moves a quarter of a pixel across the row
        // at most), four steps read its coverage within a fraction of a step of colour: between
        // them each edge is nearly straight and nearly upright. Elsewhere (the top and bottom of a
        // round, where its edge lies flat) sixteen.
        const double above = y - cy, below = y + 1 - cy;
        auto steep = [&](double radius_x, double radius_y) {
            const double squared = radius_y * radius_y;
            if (!(above * above < squared && below * below < squared)) return false;
            const double per_y = radius_x / radius_y;
            return std::fabs(per_y * (std::sqrt(squared - above * above) - std::sqrt(squared - below * below))) <= 0.25;
        };
        const bool upright =
            steep(rx, ry) &&
            (!ring || steep(inner_x, inner_y) ||
             (above * above >= inner_y * inner_y && below * below >= inner_y * inner_y && above * below > 0));
        const int steps = upright ? kUprightRowSteps : kRowSteps;
        for (int step = 0; step < steps; ++step) {
            const double dy = y + (step + 0.5) / steps - cy;
            const double outer = ry_squared - dy * dy;
            if (!(outer > 0)) continue;
            const double half = x_per_y * std::sqrt(outer);
            const double from = cx - half - left, to = cx + half - left;
            const double inner = ring ? inner_squared - dy * dy : 0;
            if (inner > 0) {
                const double hole = inner_x_per_y * std::sqrt(inner);
                row.add(from, cx - hole - left, width, 0);
                row.add(cx + hole - left, to, width, 1);
            } else {
                row.add(from, to, width, 0);
            }
        }
        auto* out =
            reinterpret_cast<std::uint32_t*>(placed.pixels + static_cast<std::ptrdiff_t>(y) * placed.stride) + left;
        float sum = 0;
        const float per_step = 255.0f / static_cast<float>(steps);
        if (row.last[1] < row.first[1]) {
            if (row.last[0] >= row.first[0]) lay_run(placed, out, row, row.first[0], row.last[0], width, sum, per_step);
        } else if (row.last[0] < row.first[0] || row.last[0] >= row.first[1]) {
            const int from = row.last[0] < row.first[0] ? row.first[1] : std::min(row.first[0], row.first[1]);
            lay_run(placed, out, row, from, std::max(row.last[0], row.last[1]), width, sum, per_step);
        } else {
            lay_run(placed, out, row, row.first[0], row.last[0], width, sum, per_step);
            sum = 0;
            lay_run(placed, out, row, row.first[1], row.last[1], width, sum, per_step);
        }
    }
    mark_laid(cr, left, top, width, bottom - top);
}

// The colour through coverage `m` over `count` pixels of a row that all take it: the inside of an
// outline, where the sums of a row's coverage change nothing. The arithmetic of `over`, four pixels
// at a time.
void lay_constant(const Placement& placed, std::uint32_t* out, int count, std::uint32_t m) {
    const Covered colour = covered(placed.source(), m);
    int column = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour.ag << 8 | colour.rb)), zero);
    const __m128i kept = _mm_set1_epi16(static_cast<short>(colour.keep));
    const __m128i half = _mm_set1_epi16(0x80), spread = _mm_set1_epi16(0x101);
    // x·keep/255 rounded as multiply_pair rounds it; the sum of two bytes is held at 255 by the pack.
    auto times_keep = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, kept), half), spread); };
    for (; column + 4 <= count; column += 4) {
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + column));
        const __m128i low = _mm_add_epi16(pairs, times_keep(_mm_unpacklo_epi8(under, zero)));
        const __m128i high = _mm_add_epi16(pairs, times_keep(_mm_unpackhi_epi8(under, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), _mm_packus_epi16(low, high));
    }
#endif
    for (; column < count; ++column) out[column] = over(colour, out[column]);
}

struct Vertex {
    double x = 0, y = 0;
};

// x rounded down, for values well within 64 bits: without SSE4.1 std::floor is a call into libm,
// and an outline's rows take several a step.
inline std::int64_t floor_of(double x) {
    const auto t = static_cast<std::int64_t>(x);
    return t - (static_cast<double>(t) > x ? 1 : 0);
}

// The current path as cairo flattens it for a fill, in memory pixels (`placed` takes any turn), as
// the corners of one outline. False
// for anything but one outline of finite points; one with fewer than three corners has no inside.
bool read_outline(cairo_t* cr, const Placement& placed, std::vector<Vertex>& corners) {
    thread_local std::vector<Vertex> points;
    points.clear(), corners.clear();
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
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

// Lays the simple polygon of `points` (memory pixels): each pixel takes the area of the polygon
// within it, worked out exactly from the edges crossing it. Each edge adds, along every row it
// crosses, the area it leaves to its right in the pixels it passes and the whole row's height to
// the pixel after them; the sum along a row is then each pixel's coverage. False, with nothing
// laid, for a polygon too large to sum here.
bool lay_polygon(cairo_t* cr, const Placement& placed, const std::vector<Vertex>& points) {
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
    const auto stride = static_cast<std::size_t>(box_width) + 2;
    // Kept cleared between polygons: each row is cleared where it was written as it is summed.
    thread_local std::vector<float> area;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> written;
    if (area.size() < stride * static_cast<std::size_t>(height))
        area.assign(stride * static_cast<std::size_t>(height), 0.0f);
    written.assign(static_cast<std::size_t>(height), {stride, 0});
    for (std::size_t i = 0; i < points.size(); ++i) {
        double x0 = points[i].x - box_left, y0 = points[i].y - top;
        double x1 = points[(i + 1) % points.size()].x - box_left;
        double y1 = points[(i + 1) % points.size()].y - top;
        if (y0 == y1) continue;
        double direction = 1;
        if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1), direction = -1;
        const double per_y = (x1 - x0) / (y1 - y0);
        double x = x0;
        if (y0 < 0) x -= y0 * per_y, y0 = 0;
        y1 = std::min(y1, static_cast<double>(height));
        for (int y = static_cast<int>(y0); y < height && y < y1; ++y) {
            float* line = area.data() + static_cast<std::size_t>(y) * stride;
            const double dy = std::min(y + 1.0, y1) - std::max(static_cast<double>(y), y0);
            const double x_next = x + per_y * dy;
            const double d = dy * direction;
            // The points are finite and both ends lie within the row's box, so no call into libm is
            // needed to order or round them.
            const double a = std::clamp(std::min(x, x_next), 0.0, static_cast<double>(box_width));
            const double b = std::clamp(std::max(x, x_next), 0.0, static_cast<double>(box_width));
            const auto ai = static_cast<std::size_t>(a);
            const double a_floor = static_cast<double>(ai);
            const auto b_whole = static_cast<std::size_t>(b);
            const std::size_t bi = b_whole + (static_cast<double>(b_whole) < b ? 1 : 0);
            auto& [first_written, last_written] = written[static_cast<std::size_t>(y)];
            first_written = std::min(first_written, ai);
            last_written = std::max(last_written, std::max(bi, ai + 1));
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
                    for (std::size_t column = ai + 2; column + 1 < bi; ++column) {
                        line[column] += static_cast<float>(d * per_x);
                    }
                    const double before_last = second + static_cast<double>(bi - ai - 3) * per_x;
                    line[bi - 1] += static_cast<float>(d * (1 - before_last - last));
                }
                line[bi] += static_cast<float>(d * last);
            }
            x = x_next;
        }
    }
    const std::uint32_t source = placed.source();
    const bool opaque = placed.colour[0] == 255;
    // The columns of the box the clip leaves, [lay_from, lay_to): those left of it are summed only,
    // those right of it cleared only.
    const auto lay_from = static_cast<std::size_t>(left - box_left);
    const auto lay_to = static_cast<std::size_t>(right - box_left);
    auto coverage = [](float sum) {
        return static_cast<std::uint32_t>(std::clamp(std::fabs(sum) * 255.0f + 0.5f, 0.0f, 255.0f));
    };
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
        if (opaque) {
            for (; column < laid_end; ++column) {
                sum += line[column];
                line[column] = 0;
                const std::uint32_t m = coverage(sum);
                std::uint32_t& pixel = out[box_left + static_cast<int>(column)];
                if (m == 255) {
                    pixel = source;
                } else if (m != 0) {
                    pixel = over(covered(source, m), pixel);
                }
            }
        } else {
            for (; column < laid_end; ++column) {
                sum += line[column];
                line[column] = 0;
                const std::uint32_t m = coverage(sum);
                std::uint32_t& pixel = out[box_left + static_cast<int>(column)];
                if (m != 0) pixel = over(covered(source, m), pixel);
            }
        }
        for (; column <= last; ++column) line[column] = 0;
    }
    mark_laid(cr, left, top, right - left, height);
    return true;
}

// An outline split at its top and its bottom into the two chains that run down from one to the
// other, with each edge's step across per row down.
struct Chains {
    std::vector<Vertex> chain[2];
    std::vector<double> slope[2];
    // Each corner's row of the grid cairo's scan converter steps down by, the nearest line between
    // two of them: an edge covers the rows whose middles lie between its ends.
    std::vector<std::int64_t> grid[2];
};

// The outline of `corners` as two chains running down, false unless both only run down (a
// rectangle, a rounded one, an ellipse, at any turn): each line across it then meets it twice at
// most, and its inside is the run between the two under either fill rule. An outline with no area
// leaves both empty.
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
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const double dy = chain[k + 1].y - chain[k].y;
            chains.slope[side].push_back(dy > 0 ? (chain[k + 1].x - chain[k].x) / dy : 0);
        }
        for (const Vertex& v : chain) {
            chains.grid[side].push_back(floor_of(v.y * kGridRows + 0.5));
        }
    }
    return true;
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

// One row's coverage as cairo's scan converter gathers it, in its units: positions across in
// 256ths of a pixel, heights in the grid's rows (each kGridRowUnits), areas doubled. Each cell holds the height the
// outline's inside starts (or, less than zero, stops) at its pixel, and the doubled area of that
// height that lies left of the edges within the pixel.
class CellRow {
public:
    void reset(int width) {
        covered_.assign(static_cast<std::size_t>(width) + 2, 0);
        uncovered_.assign(static_cast<std::size_t>(width) + 2, 0);
        width_ = width;
    }
    void begin() {
        reach_[0] = reach_[1] = {INT_MAX, -1};
        carried_ = 0;
    }

    // One grid row's run between the chains, [from, to) in 256ths, clamped to the row.
    void add_run(std::int64_t from, std::int64_t to) {
        from = std::clamp<std::int64_t>(from, 0, std::int64_t{width_} << 8);
        to = std::clamp<std::int64_t>(to, 0, std::int64_t{width_} << 8);
        if (from >= to) return;
        const int i1 = static_cast<int>(from >> 8), i2 = static_cast<int>(to >> 8);
        const int f1 = static_cast<int>(from & 255), f2 = static_cast<int>(to & 255);
        if (i1 == i2) {
            add_cell(0, i1, 0, 2 * (f1 - f2) * kGridRowUnits);
            return;
        }
        add_cell(0, i1, kGridRowUnits, 2 * f1 * kGridRowUnits);
        add_cell(1, i2, -kGridRowUnits, -2 * f2 * kGridRowUnits);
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

    // Lays the row and clears it: the pixels of the cells one by one, the stretch between the two
    // slots' cells at the one coverage they leave.
    void lay(const Placement& placed, std::uint32_t* out) {
        const auto [first_start, first_end] = reach_[0];
        const auto [second_start, second_end] = reach_[1];
        std::int64_t cover = carried_ * 2 * 256;
        if (first_end < first_start && second_end < second_start) {
            // The row is covered from its start to its end, or not at all.
            const std::uint32_t m = coverage_byte(cover);
            if (m != 0) lay_constant(placed, out, width_, m);
            return;
        }
        auto lay_cells = [&](int from, int to) {
            for (int i = std::max(from, 0); i <= to; ++i) {
                const auto at = static_cast<std::size_t>(i);
                cover += covered_[at] * 2 * 256;
                const std::int64_t area = cover - uncovered_[at];
                covered_[at] = 0, uncovered_[at] = 0;
                if (i >= width_) continue;
                const std::uint32_t m = coverage_byte(area);
                if (m != 0) lay_pixel(placed, out + i, m);
            }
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
    std::int64_t carried_ = 0;
    int width_ = 0;
    // The cells each slot touched: the left ends of the runs and the left edge's (0), the right ones
    // (1).
    std::pair<int, int> reach_[2];
};

// Lays the inside of the two chains as cairo's scan converter covers it: a row that each chain
// crosses on one edge from its top to its bottom by the areas of its edges, any other row by its
// fifteen rows of the grid, each edge's crossing of each read at its middle. A row within the
// outline whose edges all stand steeper than a pixel across a row (a round's sides) takes their
// areas too, piece by piece: those fifteen readings give the same within a step of coverage.
void lay_chains(cairo_t* cr, const Placement& placed, const Chains& chains) {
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
    thread_local CellRow row;
    row.reset(width);
    ChainWalk walks[2] = {{chains.chain[0], chains.slope[0], chains.grid[0]},
                          {chains.chain[1], chains.slope[1], chains.grid[1]}};
    auto fixed = [left](double x) { return floor_of((x - left) * 256); };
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
            for (std::int64_t g = std::max(g0, grid_top); g < std::min(g1, grid_bottom); ++g) {
                const double sample = (static_cast<double>(g) + 0.5) / kGridRows;
                walks[0].reach(g), walks[1].reach(g);
                const std::int64_t a = fixed(walks[0].x_at(sample)), b = fixed(walks[1].x_at(sample));
                row.add_run(std::min(a, b), std::max(a, b));
            }
        }
        row.lay(placed, out);
    }
    mark_laid(cr, left, top, width, bottom - top);
}

bool usable_box(const Placement& placed, const BoundingBox& box, double margin) {
    const double width = placed.xx * box.width + 2 * margin, height = placed.yy * box.height + 2 * margin;
    const double left = placed.xx * box.x + placed.tx, top = placed.yy * box.y + placed.ty;
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(width) && std::isfinite(height) &&
           box.width > 0 && box.height > 0 && width <= kMaxSide && height <= kMaxSide && std::fabs(left) < 1e7 &&
           std::fabs(top) < 1e7;
}

}  // namespace

bool fill_round_directly(cairo_t* cr, const BoundingBox& box) {
    Placement placed;
    if (!place(cr, placed) || !usable_box(placed, box, 0)) return false;
    const double rx = placed.xx * box.width / 2, ry = placed.yy * box.height / 2;
    lay_round(cr, placed, placed.xx * (box.x + box.width / 2) + placed.tx,
              placed.yy * (box.y + box.height / 2) + placed.ty, rx, ry, 0, 0);
    cairo_new_path(cr);
    return true;
}

bool stroke_ring_directly(cairo_t* cr, const BoundingBox& box, double line_width) {
    // A circle's stroke is the ring between the circles half the line's width either side of it;
    // an ellipse's is not an ellipse's ring, and a dashed one is not whole.
    if (box.width != box.height || !(line_width > 0) || !std::isfinite(line_width) || cairo_get_dash_count(cr) != 0) {
        return false;
    }
    Placement placed;
    if (!place(cr, placed)) return false;
    if (std::fabs(placed.xx - placed.yy) > 1e-9 * placed.xx || !usable_box(placed, box, placed.xx * line_width)) {
        return false;
    }
    const double radius = placed.xx * box.width / 2, half = placed.xx * line_width / 2;
    const double outer = radius + half, inner = radius - half;
    // A line wider than its circle folds over the centre, where cairo's stroker has its own winding.
    if (!(inner > 0)) return false;
    lay_round(cr, placed, placed.xx * (box.x + box.width / 2) + placed.tx,
              placed.yy * (box.y + box.height / 2) + placed.ty, outer, outer, inner, inner);
    cairo_new_path(cr);
    return true;
}

bool fill_box_directly(cairo_t* cr, const BoundingBox& box, std::uint32_t argb) {
    // cairo fills such a box through a general set-up of its source, path, clip and composite of
    // some four thousand instructions, whatever its size: a floor's thousands of painted tiles are
    // most of a first frame's cost, for a few pixels each. The colour is taken as it is given,
    // never set on the context, which is what cairo would store of it once opaque.
    if ((argb >> 24) != 0xFF) return false;
    PixelTarget on;
    if (!plain_pixel_target(cr, on)) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0)) return false;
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
    cairo_surface_flush(on.surface);
    unsigned char* const pixels = cairo_image_surface_get_data(on.surface);
    if (pixels == nullptr) return false;
    const int stride = cairo_image_surface_get_stride(on.surface);
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        std::fill(out + left, out + right, argb);
    }
    mark_laid(cr, left, top, right - left, bottom - top);
    return true;
}

bool fill_quad_directly(cairo_t* cr, const std::array<double, 8>& corners) {
    Placement placed;
    if (!place(cr, placed, kAnyTurn)) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    thread_local std::vector<Vertex> points;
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
    thread_local Chains chains;
    if (!chains_down(points, chains)) return false;
    lay_chains(cr, placed, chains);
    return true;
}

bool fill_outline_directly(cairo_t* cr, bool straight) {
    Placement placed;
    if (!place(cr, placed, kAnyTurn | (straight ? kOpaque : kTranslucent))) return false;
    thread_local std::vector<Vertex> corners;
    if (!read_outline(cr, placed, corners)) return false;
    // A small simple polygon the transformation does not turn takes its exact area, opaque or not.
    // Turned, it takes cairo's own coverage, as a turned card's edge does: the area would move its
    // edge pixels by up to a sixteenth from where cairo's fill of the same outline puts them.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const bool unturned = ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy > 0;
    bool drawn = straight && unturned && corners.size() >= 3 && corners.size() <= kMostConvexPoints &&
                 ((corners.size() <= kMostPolygonPoints && is_simple(corners)) || is_convex(corners)) &&
                 lay_polygon(cr, placed, corners);
    // Any other translucent outline each line across meets twice at most is covered as cairo covers it.
    thread_local Chains chains;
    if (!drawn && !placed.opaque && chains_down(corners, chains)) {
        lay_chains(cr, placed, chains);
        drawn = true;
    }
    if (drawn) cairo_new_path(cr);
    return drawn;
}

}  // namespace qel_toolkit_gtk::detail
