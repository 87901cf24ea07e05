// Translucent discs and rings (a burst's sparks, its expanding rings) written straight into an
// image's pixels. cairo fills each through its general scan converter and a mask: a few tens of
// thousands of instructions for a spark of twenty pixels, and several hundred thousand for a ring's
// stroke, whose outline it offsets and tessellates. A round shape's coverage is worked out here
// from the circle itself, sixteen rows a pixel, each row's crossing exact along it, and the colour
// laid over each pixel with pixman's own rounding, so that a pixel differs from cairo's only where
// cairo's outline, flattened to a tenth of a pixel, leaves the true circle: on the edge pixels, by
// up to a twentieth of their coverage (a dozen steps of 8-bit colour at most, most by one or two).

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image_sampling.hpp"
#include "replay_internal.hpp"

namespace qel_toolkit_gtk::detail {

namespace {

constexpr int kRowSteps = 16;
constexpr int kUprightRowSteps = 4;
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
    // user → memory pixels
    double xx = 1, yy = 1, tx = 0, ty = 0;
    std::uint32_t colour[4] = {0, 0, 0, 0};  // premultiplied alpha, red, green, blue
};

// Where the shape would land and in what colour; false where cairo is to draw it: another target,
// operator, antialiasing or source, a turn, a clip that is not one rectangle on whole pixels.
bool place(cairo_t* cr, Placement& placed) {
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (cairo_pattern_get_rgba(cairo_get_source(cr), &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // Opaque shapes keep cairo's edges: only what is seen through is drawn here.
    if (!(alpha > 0 && alpha < 1)) return false;
    PixelTarget on;
    if (!plain_pixel_target(cr, on)) return false;
    cairo_surface_t* const target = on.surface;
    const double scale_x = on.scale_x, scale_y = on.scale_y;
    const double offset_x = on.offset_x, offset_y = on.offset_y;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0)) return false;
    placed.xx = ctm.xx * scale_x, placed.yy = ctm.yy * scale_y;
    placed.tx = ctm.x0 * scale_x + offset_x, placed.ty = ctm.y0 * scale_y + offset_y;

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

// The colour over the pixels of [from, to] of one row, each through its coverage, as pixman lays a
// solid colour through an A8 mask.
void lay_run(const Placement& placed, std::uint32_t* out, RowCoverage& row, int from, int to, int width, float& sum,
             float per_step) {
    const std::uint32_t source =
        placed.colour[0] << 24 | placed.colour[1] << 16 | placed.colour[2] << 8 | placed.colour[3];
    const std::uint32_t source_ag = (source >> 8) & 0x00ff00ffu, source_rb = source & 0x00ff00ffu;
    const std::uint32_t whole_keep = 255 - placed.colour[0];
    for (int column = from; column <= to && column <= width; ++column) {
        const auto at = static_cast<std::size_t>(column);
        sum += row.steps[at];
        const float cover = (sum + row.part[at]) * per_step;
        row.steps[at] = 0, row.part[at] = 0;
        if (column == width) continue;
        const auto m = static_cast<std::uint32_t>(std::clamp(cover + 0.5f, 0.0f, 255.0f));
        if (m == 0) continue;
        std::uint32_t ag = source_ag, rb = source_rb, keep = whole_keep;
        if (m != 255) {
            ag = multiply_pair(source_ag, m), rb = multiply_pair(source_rb, m);
            keep = 255 - (ag >> 16);
        }
        const std::uint32_t d = out[column];
        ag = add_pair(ag, multiply_pair((d >> 8) & 0x00ff00ffu, keep));
        rb = add_pair(rb, multiply_pair(d & 0x00ff00ffu, keep));
        out[column] = ag << 8 | rb;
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
    // The rectangle is read in the target's units before its offset, as cairo adds that itself.
    cairo_surface_t* target = cairo_get_group_target(cr);
    double offset_x = 0, offset_y = 0;
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    cairo_surface_mark_dirty_rectangle(target, left - static_cast<int>(offset_x), top - static_cast<int>(offset_y),
                                       width, bottom - top);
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

}  // namespace qel_toolkit_gtk::detail
