// Translucent discs and rings (a burst's sparks, its expanding rings) written straight into an
// image's pixels. cairo fills each through its general scan converter and a mask: a few tens of
// thousands of instructions for a spark of twenty pixels, and several hundred thousand for a ring's
// stroke, whose outline it offsets and tessellates. A round shape's coverage is worked out here
// from the circle itself, sixteen rows a pixel, each row's crossing exact along it, and the colour
// laid over each pixel with pixman's own rounding, so that a pixel differs from cairo's only where
// cairo's outline, flattened to a tenth of a pixel, leaves the true circle: on the edge pixels, by
// up to a twentieth of their coverage (a dozen steps of 8-bit colour at most, most by one or two).
// Small simple polygons in a plain colour (a jewel's facets, a sparkle's star) are laid so too,
// opaque ones included, each pixel covered by the polygon's exact area within it: cairo's scan
// converter departs from that area on the edge pixels by up to a sixteenth of their coverage.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "image_sampling.hpp"
#include "replay_internal.hpp"

namespace qel_toolkit_gtk::detail {

namespace {

constexpr int kRowSteps = 16;
constexpr int kUprightRowSteps = 4;
// Polygons of more points than this are left to cairo.
constexpr std::size_t kMostPolygonPoints = 24;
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
bool place(cairo_t* cr, Placement& placed, bool opaque = false) {
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (cairo_pattern_get_rgba(cairo_get_source(cr), &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // Opaque rounds keep cairo's edges: only what is seen through is drawn here.
    if (!(alpha > 0 && (alpha < 1 || (opaque && alpha == 1)))) return false;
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

// The premultiplied colour `source` over the pixel `d` through coverage `m` (1 to 255), as pixman
// lays a solid colour through an A8 mask.
std::uint32_t over(std::uint32_t source, std::uint32_t d, std::uint32_t m) {
    std::uint32_t ag = (source >> 8) & 0x00ff00ffu, rb = source & 0x00ff00ffu;
    if (m != 255) ag = multiply_pair(ag, m), rb = multiply_pair(rb, m);
    const std::uint32_t keep = 255 - (ag >> 16);
    ag = add_pair(ag, multiply_pair((d >> 8) & 0x00ff00ffu, keep));
    rb = add_pair(rb, multiply_pair(d & 0x00ff00ffu, keep));
    return ag << 8 | rb;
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

// Whether two edges of a polygon cross or touch anywhere but at a corner they share.
bool edges_meet(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c,
                std::pair<double, double> d) {
    auto side = [](std::pair<double, double> p, std::pair<double, double> q, std::pair<double, double> r) {
        return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // Touching or lying along one another: counted as meeting, which leaves the polygon to cairo.
    return d1 == 0 || d2 == 0 || d3 == 0 || d4 == 0;
}

// Whether the closed outline of `points` is simple: no edge meets another but its neighbours at
// their shared corners. Inside such an outline the winding is the same everywhere, so a pixel's
// coverage is the area of the polygon within it, whichever way it runs.
bool is_simple(const std::vector<std::pair<double, double>>& points) {
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (edges_meet(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n])) return false;
        }
    }
    return true;
}

// Lays the simple polygon of `points` (memory pixels): each pixel takes the area of the polygon
// within it, worked out exactly from the edges crossing it. Each edge adds, along every row it
// crosses, the area it leaves to its right in the pixels it passes and the whole row's height to
// the pixel after them; the sum along a row is then each pixel's coverage.
void lay_polygon(cairo_t* cr, const Placement& placed, const std::vector<std::pair<double, double>>& points) {
    double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL, max_y = -HUGE_VAL;
    for (auto [x, y] : points) {
        min_x = std::fmin(min_x, x), max_x = std::fmax(max_x, x);
        min_y = std::fmin(min_y, y), max_y = std::fmax(max_y, y);
    }
    // The whole width of the polygon is summed, so that an edge left of the clip still covers what
    // lies right of it; only the rows within the clip are.
    const int box_left = static_cast<int>(std::floor(min_x));
    const int box_width = static_cast<int>(std::ceil(max_x)) - box_left;
    const int left = std::max(placed.x0, box_left);
    const int right = std::min(placed.x1, box_left + box_width);
    const int top = std::max(placed.y0, static_cast<int>(std::floor(min_y)));
    const int bottom = std::min(placed.y1, static_cast<int>(std::ceil(max_y)));
    if (left >= right || top >= bottom || box_width <= 0) return;
    const int height = bottom - top;
    const auto stride = static_cast<std::size_t>(box_width) + 2;
    // Kept cleared between polygons: each row is cleared where it was written as it is summed.
    thread_local std::vector<float> area;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> written;
    if (area.size() < stride * static_cast<std::size_t>(height))
        area.assign(stride * static_cast<std::size_t>(height), 0.0f);
    written.assign(static_cast<std::size_t>(height), {stride, 0});
    for (std::size_t i = 0; i < points.size(); ++i) {
        double x0 = points[i].first - box_left, y0 = points[i].second - top;
        double x1 = points[(i + 1) % points.size()].first - box_left;
        double y1 = points[(i + 1) % points.size()].second - top;
        if (y0 == y1) continue;
        double direction = 1;
        if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1), direction = -1;
        const double per_y = (x1 - x0) / (y1 - y0);
        double x = x0;
        if (y0 < 0) x -= y0 * per_y, y0 = 0;
        y1 = std::fmin(y1, static_cast<double>(height));
        for (int y = static_cast<int>(y0); y < height && y < y1; ++y) {
            float* line = area.data() + static_cast<std::size_t>(y) * stride;
            const double dy = std::fmin(y + 1.0, y1) - std::fmax(static_cast<double>(y), y0);
            const double x_next = x + per_y * dy;
            const double d = dy * direction;
            const double a = std::clamp(std::fmin(x, x_next), 0.0, static_cast<double>(box_width));
            const double b = std::clamp(std::fmax(x, x_next), 0.0, static_cast<double>(box_width));
            const double a_floor = std::floor(a);
            const auto ai = static_cast<std::size_t>(a_floor);
            const auto bi = static_cast<std::size_t>(std::ceil(b));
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
    const std::uint32_t source =
        placed.colour[0] << 24 | placed.colour[1] << 16 | placed.colour[2] << 8 | placed.colour[3];
    for (int y = 0; y < height; ++y) {
        float* line = area.data() + static_cast<std::size_t>(y) * stride;
        auto* out =
            reinterpret_cast<std::uint32_t*>(placed.pixels + static_cast<std::ptrdiff_t>(top + y) * placed.stride);
        const auto [first_written, last_written] = written[static_cast<std::size_t>(y)];
        float sum = 0;
        for (std::size_t column = first_written; column <= last_written && column < stride; ++column) {
            sum += line[column];
            line[column] = 0;
            const int at = box_left + static_cast<int>(column);
            if (at < left || at >= right) continue;
            const auto m = static_cast<std::uint32_t>(std::clamp(std::fabs(sum) * 255.0f + 0.5f, 0.0f, 255.0f));
            if (m == 255 && placed.colour[0] == 255) {
                out[at] = source;
            } else if (m != 0) {
                out[at] = over(source, out[at], m);
            }
        }
    }
    cairo_surface_t* target = cairo_get_group_target(cr);
    double offset_x = 0, offset_y = 0;
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    cairo_surface_mark_dirty_rectangle(target, left - static_cast<int>(offset_x), top - static_cast<int>(offset_y),
                                       right - left, height);
}

bool usable_box(const Placement& placed, const BoundingBox& box, double margin) {
    const double width = placed.xx * box.width + 2 * margin, height = placed.yy * box.height + 2 * margin;
    const double left = placed.xx * box.x + placed.tx, top = placed.yy * box.y + placed.ty;
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(width) && std::isfinite(height) &&
           box.width > 0 && box.height > 0 && width <= kMaxSide && height <= kMaxSide && std::fabs(left) < 1e7 &&
           std::fabs(top) < 1e7;
}

}  // namespace

bool fill_polygon_directly(cairo_t* cr, const BoundingBox& box) {
    Placement placed;
    if (!place(cr, placed, true) || !usable_box(placed, box, 0)) return false;
    cairo_path_t* path = cairo_copy_path(cr);
    bool drawn = false;
    if (path->status == CAIRO_STATUS_SUCCESS) {
        // A point list is one outline of straight edges: a move, lines and the close.
        thread_local std::vector<std::pair<double, double>> points;
        points.clear();
        bool plain = true, ended = false;
        for (int i = 0; i < path->num_data && plain; i += path->data[i].header.length) {
            switch (path->data[i].header.type) {
                case CAIRO_PATH_MOVE_TO:
                    // The move cairo adds after a close starts nothing unless lines follow it.
                    if (!points.empty()) {
                        ended = true;
                        continue;
                    }
                    break;
                case CAIRO_PATH_LINE_TO:
                    plain = !ended && !points.empty();
                    break;
                case CAIRO_PATH_CLOSE_PATH:
                    ended = true;
                    continue;
                default:
                    plain = false;
                    break;
            }
            if (plain) {
                const cairo_path_data_t& point = path->data[i + 1];
                points.emplace_back(placed.xx * point.point.x + placed.tx, placed.yy * point.point.y + placed.ty);
            }
        }
        // Small outlines only: whether one is simple is asked of every pair of its edges.
        if (plain && points.size() >= 3 && points.size() <= kMostPolygonPoints && is_simple(points)) {
            lay_polygon(cr, placed, points);
            drawn = true;
        }
    }
    cairo_path_destroy(path);
    if (drawn) cairo_new_path(cr);
    return drawn;
}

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
