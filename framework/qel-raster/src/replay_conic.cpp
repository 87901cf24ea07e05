// Conic gradients, which cairo has no pattern for: the colour circle is cut into pieces narrow enough
// that a linear blend across each looks like an angular one, painted as mesh patches where cairo
// renders meshes and as wedges elsewhere, over no more than may show of it. cairo's mesh rasteriser
// works a patch out in steps of its whole size wherever the target lies, and halves it until the
// steps are few: a stroke whose gradient reached 1e29 units past a window did not end in minutes.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include <sys/mman.h>

#include "cairo_safe.hpp"
#include "clip_watch.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/replay.hpp"
#include "qel_raster/writing_pixels.hpp"
#include "replay_internal.hpp"

namespace qel_raster {

namespace {

constexpr double kRadians = std::numbers::pi / 180;

std::uint32_t mix_colors(std::uint32_t from, std::uint32_t to, double t) {
    std::uint32_t mixed = 0;
    for (int shift : {24, 16, 8, 0}) {
        double a = (from >> shift) & 0xFF;
        double b = (to >> shift) & 0xFF;
        double channel = std::clamp(std::round(a + (b - a) * t), 0.0, 255.0);
        mixed |= static_cast<std::uint32_t>(channel) << shift;
    }
    return mixed;
}

void add_segment(std::vector<ConicPiece>& pieces, double from, double to, std::uint32_t from_color,
                 std::uint32_t to_color, double start_angle) {
    double length = to - from;
    double step = from_color == to_color ? 30.0 : 2.0;
    int count = std::max(1, static_cast<int>(std::ceil(360.0 * length / step)));
    for (int k = 1; k <= count; ++k) {
        double begin = from + length * (k - 1) / count;
        double end = k == count ? to : from + length * k / count;
        pieces.push_back({begin * 360 + start_angle, end * 360 + start_angle,
                          mix_colors(from_color, to_color, static_cast<double>(k - 1) / count),
                          mix_colors(from_color, to_color, static_cast<double>(k) / count)});
    }
}

struct Point {
    double x, y;
};

Point on_circle(double cx, double cy, double radius, double angle) {
    return {cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
}

// Whether a double holds every entry of the inverse of the context's transformation. One whose
// determinant lies hundreds of orders below its entries (1e-301 of a scale of 1e9) collapses what it
// draws all but onto a line, and cairo inverts it none the less, into entries past a double's range:
// a pattern set under it is carried back through that inverse, and cairo asserts (ending the
// program) on a mesh whose place then holds no number. A conic gradient under it paints nothing.
bool inverse_holds(cairo_t* cr) {
    cairo_matrix_t inverse;
    cairo_get_matrix(cr, &inverse);
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    return std::isfinite(inverse.xx) && std::isfinite(inverse.yx) && std::isfinite(inverse.xy) &&
           std::isfinite(inverse.yy) && std::isfinite(inverse.x0) && std::isfinite(inverse.y0);
}

bool is_vector_target(cairo_t* cr) {
    cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(cr));
    return type == CAIRO_SURFACE_TYPE_PDF || type == CAIRO_SURFACE_TYPE_PS || type == CAIRO_SURFACE_TYPE_SVG;
}

void set_mesh_corner(cairo_pattern_t* mesh, unsigned corner, std::uint32_t color) {
    auto channel = [color](int shift) { return static_cast<double>((color >> shift) & 0xFF) / 255.0; };
    cairo_mesh_pattern_set_corner_color_rgba(mesh, corner, channel(16), channel(8), channel(0), channel(24));
}

}  // namespace

std::vector<ConicPiece> conic_pieces(std::span<const ColorStop> stops, double start_angle) {
    std::vector<ConicPiece> pieces;
    if (stops.empty() || !std::isfinite(start_angle)) return pieces;

    // Offsets never decrease; a NaN offset reads as the one before it (0 for the first).
    std::vector<double> offsets;
    offsets.reserve(stops.size());
    for (const ColorStop& stop : stops) {
        double floor = offsets.empty() ? 0.0 : offsets.back();
        offsets.push_back(std::fmin(std::fmax(stop.offset, floor), 1.0));
    }

    if (offsets.front() > 0)
        add_segment(pieces, 0, offsets.front(), stops.front().color, stops.front().color, start_angle);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (offsets[i] > offsets[i - 1]) {
            add_segment(pieces, offsets[i - 1], offsets[i], stops[i - 1].color, stops[i].color, start_angle);
        }
    }
    if (offsets.back() < 1) add_segment(pieces, offsets.back(), 1, stops.back().color, stops.back().color, start_angle);
    return pieces;
}

namespace {

// A box in user units or in pixels, from (x0, y0) to (x1, y1).
struct Box {
    double x0 = -HUGE_VAL, y0 = -HUGE_VAL, x1 = HUGE_VAL, y1 = HUGE_VAL;
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    void cut(const Box& by) {
        x0 = std::fmax(x0, by.x0), y0 = std::fmax(y0, by.y0);
        x1 = std::fmin(x1, by.x1), y1 = std::fmin(y1, by.y1);
    }
};

// The box of the four corners of `box` carried by `m`; a box that is not one carries to none.
Box carried(const cairo_matrix_t& m, const Box& box) {
    if (box.empty()) return {0, 0, 0, 0};
    Box out{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const double x : {box.x0, box.x1}) {
        for (const double y : {box.y0, box.y1}) {
            double px = x, py = y;
            cairo_matrix_transform_point(&m, &px, &py);
            out.x0 = std::fmin(out.x0, px), out.y0 = std::fmin(out.y0, py);
            out.x1 = std::fmax(out.x1, px), out.y1 = std::fmax(out.y1, py);
        }
    }
    return out;
}

// The user box of the shape the gradient is laid for, while `set_conic_source` lays it, where its
// caller gives one (see `shape_box`); the forms it chooses between are public alone.
thread_local const BoundingBox* t_shape_within = nullptr;
// Whether the path cairo holds is to be filled next (not stroked) while `set_conic_source` lays it.
thread_local bool t_shape_filled = false;

// Where the gradient may show, in user units: the disc it is asked to reach about its centre and,
// when a path is laid, the path's box widened by what its line reaches (the shape it paints),
// within the shape's own box where its caller gave it: the path cairo holds may reach beyond the
// box the shape was charged for, and each pixel of a raster over it is worked out one by one.
Box shape_box(cairo_t* cr, double cx, double cy, double radius) {
    const BoundingBox* const within = t_shape_within;
    Box box;
    if (radius >= 0) box = {cx - radius, cy - radius, cx + radius, cy + radius};
    if (within != nullptr) {
        // Given from either corner; a side that is not a number cuts nothing.
        const double right = within->x + within->width, bottom = within->y + within->height;
        box.cut({std::fmin(within->x, right), std::fmin(within->y, bottom), std::fmax(within->x, right),
                 std::fmax(within->y, bottom)});
    }
    if (cairo_has_current_point(cr)) {
        Box path;
        cairo_path_extents(cr, &path.x0, &path.y0, &path.x1, &path.y1);
        const double reach = cairo_get_line_width(cr) / 2 * std::fmax(cairo_get_miter_limit(cr), 1.5) + 1;
        path = {path.x0 - reach, path.y0 - reach, path.x1 + reach, path.y1 + reach};
        box.cut(path);
    }
    return box;
}

// The pixels of the target a conic gradient is worked out for, one by one, at most: four 4K
// screens. A larger image (none that the canvas draws on) is given the gradient as patches.
constexpr double kMostRasterPixels = 4.0 * 3840 * 2160;

// The angle of (dx, dy) from the x axis towards the y axis, in turns from -1/2 to 1/2, within
// 3e-7 of a turn (a two-hundredth of a step of the ramp a pixel's colour is read from): the
// arctangent of the smaller part over the larger by a polynomial, turned into its octant.
inline double turns_of(double dx, double dy) {
    // Plain comparisons, which the compiler keeps in registers, where fmin and fmax are calls.
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const double most = ax > ay ? ax : ay, least = ax > ay ? ay : ax;
    const double z = most > 0 ? least / most : 0;
    const double zz = z * z;
    double angle =
        z * (0.99997726 +
             zz * (-0.33262347 + zz * (0.19354346 + zz * (-0.11643287 + zz * (0.05265332 + zz * -0.01172120)))));
    if (ay > ax) angle = std::numbers::pi / 2 - angle;
    if (dx < 0) angle = std::numbers::pi - angle;
    if (dy < 0) angle = -angle;
    return angle * (0.5 / std::numbers::pi);
}

// The stops as the conic pieces read them: offsets never decreasing and within the turn, a NaN
// offset the one before it.
std::vector<ColorStop> conic_stops(std::span<const ColorStop> given) {
    std::vector<ColorStop> stops(given.begin(), given.end());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const double floor = i == 0 ? 0.0 : stops[i - 1].offset;
        stops[i].offset = std::fmin(std::fmax(stops[i].offset, floor), 1.0);
    }
    return stops;
}

// Steps of the ramp a pixel picks its colour from, over the whole turn: a step is 0.022 degrees,
// where a piece of the patches is 2.
constexpr int kConicRampSteps = 16384;

// Memory mapped afresh for a raster, cleared by the system page by page as it is first touched.
struct ClearedPages {
    explicit ClearedPages(std::size_t bytes) : size(bytes) {
        void* const mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
    }
    ~ClearedPages() {
        if (data != nullptr) munmap(data, size);
    }
    ClearedPages(const ClearedPages&) = delete;
    ClearedPages& operator=(const ClearedPages&) = delete;
    unsigned char* data = nullptr;
    std::size_t size;
};

// The rows of the raster's grid (`to_grid`, from `left`, `top`, `width` × `height`) the path cairo
// holds may touch when filled (`detail::TouchedRows`); none where its path cannot be read.
std::optional<detail::TouchedRows> filled_rows(cairo_t* cr, const cairo_matrix_t& to_grid, double left, double top,
                                               int width, int height) {
    cairo_path_t* const path = cairo_copy_path_flat(cr);
    std::optional<detail::TouchedRows> rows;
    if (path->status == CAIRO_STATUS_SUCCESS) {
        rows.emplace(0, 0, width, height);
        cairo_matrix_t matrix = to_grid;
        matrix.x0 -= left, matrix.y0 -= top;
        auto grid = [&](const cairo_path_data_t* point) {
            double x = point[1].point.x, y = point[1].point.y;
            cairo_matrix_transform_point(&matrix, &x, &y);
            return detail::ListPoint{x, y};
        };
        detail::ListPoint start, at;
        bool begun = false;
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* const data = &path->data[i];
            switch (data->header.type) {
                case CAIRO_PATH_MOVE_TO:
                    // The outline before, closed as a fill closes it.
                    if (begun) rows->edge(at, start);
                    start = at = grid(data);
                    begun = true;
                    break;
                case CAIRO_PATH_LINE_TO: {
                    const detail::ListPoint to = grid(data);
                    rows->edge(at, to);
                    at = to;
                    break;
                }
                case CAIRO_PATH_CLOSE_PATH:
                    rows->edge(at, start);
                    at = start;
                    break;
                case CAIRO_PATH_CURVE_TO:
                    // A flattened path holds none; were one there, it might reach anywhere.
                    rows->edge({NAN, NAN}, {NAN, NAN});
                    break;
            }
        }
        if (begun) rows->edge(at, start);
    }
    cairo_path_destroy(path);
    return rows;
}

// Makes the conic gradient the source as a raster of the target's pixels it may show on, each
// pixel's colour the gradient's at the angle of its centre from the gradient's centre, as user
// space measures it: no more work than the pixels the fill can touch, wherever the centre lies and
// however far the gradient is asked to reach. False (the source as it was) where the target is no
// image or the pixels are more than the raster takes.
bool set_conic_source_raster(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                             double start_angle) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // The raster's grid: the target's pixels before its device offset (user units through the
    // matrix and the device scale).
    cairo_matrix_t to_grid = ctm;
    to_grid.xx *= scale_x, to_grid.xy *= scale_x, to_grid.x0 *= scale_x;
    to_grid.yx *= scale_y, to_grid.yy *= scale_y, to_grid.y0 *= scale_y;
    cairo_matrix_t from_grid = to_grid;
    if (cairo_matrix_invert(&from_grid) != CAIRO_STATUS_SUCCESS) return false;

    Box grid = carried(to_grid, shape_box(cr, cx, cy, radius));
    Box clip;
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clip.x0, &clip.y0, &clip.x1, &clip.y1);
    cairo_set_matrix(cr, &ctm);
    grid.cut({clip.x0 * scale_x, clip.y0 * scale_y, clip.x1 * scale_x, clip.y1 * scale_y});
    grid.cut({-offset_x, -offset_y, cairo_image_surface_get_width(target) - offset_x,
              cairo_image_surface_get_height(target) - offset_y});
    const double left = std::floor(grid.x0), top = std::floor(grid.y0);
    const double right = std::ceil(grid.x1), bottom = std::ceil(grid.y1);
    if (!(left < right && top < bottom)) {
        // Nothing it paints shows.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return true;
    }
    if (!((right - left) * (bottom - top) <= kMostRasterPixels)) return false;
    const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);

    // A path to be filled is worked out at the pixels it may touch alone (a sliver crossing the
    // target at its own, not its box's), into pixels cleared as the system hands them over, which
    // costs nothing where none is written.
    std::optional<detail::TouchedRows> touched;
    if (t_shape_filled && cairo_has_current_point(cr)) {
        touched = filled_rows(cr, to_grid, left, top, width, height);
        if (!touched) return false;
    }
    const int raster_stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (raster_stride <= 0) return false;
    qel::CairoSurface raster;
    if (touched) {
        // Pages mapped afresh, which the system clears as they are first written (an allocator
        // clears them all: a 5K target's 59 MB took 40 ms).
        auto* const pixels =
            new ClearedPages(static_cast<std::size_t>(raster_stride) * static_cast<std::size_t>(height));
        if (pixels->data == nullptr) {
            delete pixels;
            return false;
        }
        raster.reset(
            cairo_image_surface_create_for_data(pixels->data, CAIRO_FORMAT_ARGB32, width, height, raster_stride));
        static cairo_user_data_key_t owned;
        if (cairo_surface_status(raster.get()) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_set_user_data(raster.get(), &owned, pixels, [](void* pages) {
                delete static_cast<ClearedPages*>(pages);
            }) != CAIRO_STATUS_SUCCESS) {
            raster.reset();
            delete pixels;
            return false;
        }
    } else {
        raster.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    }
    if (cairo_surface_status(raster.get()) != CAIRO_STATUS_SUCCESS) return false;

    const std::vector<std::uint32_t> ramp = detail::gradient_ramp(conic_stops(stops), kConicRampSteps);
    {
        WritingPixels writing(raster.get(), WritingPixels::Fresh{});
        unsigned char* const data = writing.data();
        const int stride = writing.stride();
        // The start as a part of a turn from 0 up to 1, so that a pixel's part of the turn from it
        // is its angle less the start, raised by a turn at most twice.
        const double start = start_angle / 360 - std::floor(start_angle / 360);
        // A step along a row, in user units.
        const double step_x = from_grid.xx, step_y = from_grid.yx;
        for (int row = 0; row < height; ++row) {
            // The row's first pixel's centre, from the gradient's centre.
            double ux = left + 0.5, uy = top + row + 0.5;
            cairo_matrix_transform_point(&from_grid, &ux, &uy);
            const double dx = ux - cx, dy = uy - cy;
            auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
            auto colour = [&](int from, int to) {
                for (int column = from; column < to; ++column) {
                    double t = turns_of(dx + column * step_x, dy + column * step_y) - start;
                    if (t < 0) t += 1;
                    if (t < 0) t += 1;
                    out[column] = ramp[static_cast<std::size_t>(t * kConicRampSteps + 0.5)];
                }
            };
            if (touched) {
                const auto [first, last] = touched->rows()[static_cast<std::size_t>(row)];
                colour(first, last);
            } else {
                colour(0, width);
            }
        }
    }
    cairo_surface_set_device_scale(raster.get(), scale_x, scale_y);
    // The raster lies on the target's pixels: it is made the source under the identity, which
    // keeps it there whatever the matrix the shape is drawn under, moved by its corner alone. Under
    // the matrix itself, one of many billion times scale made cairo's compositing of the shape
    // through it fail for want of memory, and the target with it.
    qel::CairoPattern pattern(cairo_pattern_create_for_surface(raster.get()));
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, -left / scale_x, -top / scale_y);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_identity_matrix(cr);
    cairo_set_source(cr, pattern.get());
    cairo_set_matrix(cr, &ctm);
    return true;
}

// The part of a conic gradient its patches or wedges are laid over, in user units: where it may
// show (`shape_box`) within the clip and the reach that outlines are cut to. Where the disc it is
// asked to reach lies within the reach and is not many times larger than that part, the pieces
// are laid over all of the disc about the centre, as they always were; otherwise over that part
// alone, so that no patch holds a number cairo cannot, nor reaches far past what can show (cairo's
// rasteriser steps over a patch's whole size wherever the target lies). From its centre, the pieces span `from` to
// `to` degrees (a whole turn from the start when the centre lies within the part), between `inner`
// and `outer` from the centre. None where nothing of it shows.
struct ConicSpan {
    double cx = 0, cy = 0;
    double inner = 0, outer = 0;
    double from = 0, to = 0;
    // Whether the pieces are laid over the whole disc asked for, as they always were.
    bool as_asked = false;
};

std::optional<ConicSpan> conic_span(cairo_t* cr, double cx, double cy, double radius, double start_angle) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(start_angle)) return std::nullopt;
    Box box = shape_box(cr, cx, cy, radius);
    Box clip;
    cairo_clip_extents(cr, &clip.x0, &clip.y0, &clip.x1, &clip.y1);
    box.cut(clip);
    // The reach about the target's origin, in its pixels, as user units.
    cairo_matrix_t from_device;
    cairo_get_matrix(cr, &from_device);
    if (cairo_matrix_invert(&from_device) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    const double half = detail::kReach / 2;
    box.cut(carried(from_device, {(-half - offset_x) / scale_x, (-half - offset_y) / scale_y,
                                  (half - offset_x) / scale_x, (half - offset_y) / scale_y}));
    if (box.empty()) return std::nullopt;

    ConicSpan span;
    cairo_matrix_t to_device = from_device;
    cairo_matrix_invert(&to_device);
    // What shows, on the device: the box carried there, within the clip's device box. Under a
    // turned matrix that squeezes one way the box carried is many times wider than the target (a
    // target's box taken back to the user's axes is a long parallelogram's box), and a disc many
    // times wider than the target passed for one of the size of what shows: cairo laid its patches
    // over all of it (a line 32,768 units wide took 1.3 s so, charged for the target's pixels).
    Box shown = carried(to_device, box);
    Box device_clip;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &device_clip.x0, &device_clip.y0, &device_clip.x1, &device_clip.y1);
    cairo_set_matrix(cr, &ctm);
    shown.cut(device_clip);
    // The disc as asked for, where it holds: within the reach, and at most sixteen times as wide as
    // what shows, in the target's pixels (and 64 more for a part of a few pixels), as a shape drawn
    // whole or in good part on the target is. cairo steps over each of its patches however little of
    // it shows, so it costs no more than sixteen times the pieces laid over what shows.
    const Box disc = carried(to_device, {cx - radius, cy - radius, cx + radius, cy + radius});
    const double most_scale = std::fmax(std::fabs(scale_x), std::fabs(scale_y));
    const double disc_side = std::fmax(disc.x1 - disc.x0, disc.y1 - disc.y0) * most_scale;
    const double shown_side = std::fmax(shown.x1 - shown.x0, shown.y1 - shown.y0) * most_scale;
    const bool disc_within =
        std::fmax(std::fmax(std::fabs(disc.x0 * scale_x + offset_x), std::fabs(disc.x1 * scale_x + offset_x)),
                  std::fmax(std::fabs(disc.y0 * scale_y + offset_y), std::fabs(disc.y1 * scale_y + offset_y))) <=
        detail::kReach;
    if (radius >= 0 && disc_within && disc_side <= 16 * shown_side + 64) {
        span.cx = cx, span.cy = cy, span.outer = radius;
        span.from = start_angle, span.to = start_angle + 360;
        span.as_asked = true;
        return span;
    }
    // A centre far beyond what shows is moved towards it along the same line, to a million times
    // the box's size: the angle any point of the box is seen at moves by a millionth of a radian,
    // and the patches keep numbers of the box's own size.
    const double mid_x = (box.x0 + box.x1) / 2, mid_y = (box.y0 + box.y1) / 2;
    const double size = std::hypot(box.x1 - box.x0, box.y1 - box.y0);
    const double away = std::hypot(cx - mid_x, cy - mid_y);
    const double farthest = size * 0x1p20;
    if (away > farthest) {
        cx = mid_x + (cx - mid_x) * (farthest / away);
        cy = mid_y + (cy - mid_y) * (farthest / away);
    }
    span.cx = cx, span.cy = cy;
    // A margin of a unit and a part of the size covers the rounding of the patches' own numbers.
    const double margin = 1 + size * 1e-9;
    for (const double x : {box.x0, box.x1}) {
        for (const double y : {box.y0, box.y1}) span.outer = std::fmax(span.outer, std::hypot(x - cx, y - cy));
    }
    span.outer += margin;
    const bool within = cx >= box.x0 && cx <= box.x1 && cy >= box.y0 && cy <= box.y1;
    if (within) {
        span.from = start_angle, span.to = start_angle + 360;
        return span;
    }
    const double near_x = std::clamp(cx, box.x0, box.x1), near_y = std::clamp(cy, box.y0, box.y1);
    span.inner = std::fmax(std::hypot(near_x - cx, near_y - cy) - margin, 0.0);
    // Seen from outside, the box spans less than half a turn about the line to its middle.
    const double towards = std::atan2(mid_y - cy, mid_x - cx);
    double least = 0, most = 0;
    for (const double x : {box.x0, box.x1}) {
        for (const double y : {box.y0, box.y1}) {
            const double off = std::remainder(std::atan2(y - cy, x - cx) - towards, 2 * std::numbers::pi);
            least = std::fmin(least, off), most = std::fmax(most, off);
        }
    }
    const double slack = margin / std::fmax(span.inner, margin);
    span.from = (towards + least - slack) / kRadians;
    span.to = (towards + most + slack) / kRadians;
    // As the pieces run: from the start on.
    const double turns = std::floor((span.from - start_angle) / 360);
    span.from -= turns * 360, span.to -= turns * 360;
    return span;
}

// Calls `f(piece)` for each piece of the gradient, or part of one, that lies within the span's
// angles, its colours those of the part.
template <class F>
void for_each_piece_within(std::span<const ColorStop> stops, double start_angle, const ConicSpan& span, F&& f) {
    const std::vector<ConicPiece> pieces = conic_pieces(stops, start_angle);
    // The span may run past the turn's end into its start again.
    for (const double shift : {0.0, 360.0}) {
        const double from = span.from - shift, to = span.to - shift;
        for (const ConicPiece& piece : pieces) {
            const double begin = std::fmax(piece.start_angle, from), end = std::fmin(piece.end_angle, to);
            if (!(begin < end)) continue;
            const double length = piece.end_angle - piece.start_angle;
            auto colour_at = [&](double angle) {
                return mix_colors(piece.start_color, piece.end_color, (angle - piece.start_angle) / length);
            };
            f(ConicPiece{begin, end, begin == piece.start_angle ? piece.start_color : colour_at(begin),
                         end == piece.end_angle ? piece.end_color : colour_at(end)});
        }
    }
}

}  // namespace

void set_conic_source_mesh(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                           double start_angle) {
    qel::CairoPattern mesh(cairo_pattern_create_mesh());
    if (const std::optional<ConicSpan> span = conic_span(cr, cx, cy, radius, start_angle)) {
        const double x = span->cx, y = span->cy, inner = span->inner, outer = span->outer;
        for_each_piece_within(stops, start_angle, *span, [&](const ConicPiece& piece) {
            const double a0 = piece.start_angle * kRadians;
            const double a1 = piece.end_angle * kRadians;
            // Control points of the cubic closest to a circular arc between its ends, a part h of
            // its radius from each along the tangent.
            const double h = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
            const Point in0 = on_circle(x, y, inner, a0), out0 = on_circle(x, y, outer, a0);
            const Point in1 = on_circle(x, y, inner, a1), out1 = on_circle(x, y, outer, a1);
            cairo_mesh_pattern_begin_patch(mesh.get());
            cairo_mesh_pattern_move_to(mesh.get(), in0.x, in0.y);
            cairo_mesh_pattern_line_to(mesh.get(), out0.x, out0.y);
            cairo_mesh_pattern_curve_to(mesh.get(), out0.x - h * outer * std::sin(a0),
                                        out0.y + h * outer * std::cos(a0), out1.x + h * outer * std::sin(a1),
                                        out1.y - h * outer * std::cos(a1), out1.x, out1.y);
            cairo_mesh_pattern_line_to(mesh.get(), in1.x, in1.y);
            if (inner > 0) {
                cairo_mesh_pattern_curve_to(mesh.get(), in1.x + h * inner * std::sin(a1),
                                            in1.y - h * inner * std::cos(a1), in0.x - h * inner * std::sin(a0),
                                            in0.y + h * inner * std::cos(a0), in0.x, in0.y);
            } else {
                cairo_mesh_pattern_line_to(mesh.get(), in0.x, in0.y);
            }
            set_mesh_corner(mesh.get(), 0, piece.start_color);
            set_mesh_corner(mesh.get(), 1, piece.start_color);
            set_mesh_corner(mesh.get(), 2, piece.end_color);
            set_mesh_corner(mesh.get(), 3, piece.end_color);
            cairo_mesh_pattern_end_patch(mesh.get());
        });
    }
    if (cairo_pattern_status(mesh.get()) == CAIRO_STATUS_SUCCESS) cairo_set_source(cr, mesh.get());
}

void set_conic_source_wedges(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                             double start_angle) {
    const std::optional<ConicSpan> span = conic_span(cr, cx, cy, radius, start_angle);
    if (!span) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    // The wedges reach what shows, from the centre as the patches' is placed, and begin where it
    // begins to show.
    cx = span->cx, cy = span->cy, radius = span->outer;
    const double inner = span->inner;
    qel::CairoPath path(cairo_copy_path(cr));
    cairo_new_path(cr);
    const std::uint64_t saved = detail::save_watched(cr);
    detail::add_rectangle(cr, cx - radius, cy - radius, 2 * radius, 2 * radius);
    detail::clip_watched(cr);
    detail::push_group_watched(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Antialiased wedge edges would leave faint seams between neighbours.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for_each_piece_within(stops, start_angle, *span, [&](const ConicPiece& piece) {
        double a0 = piece.start_angle * kRadians;
        double a1 = piece.end_angle * kRadians;
        Point p0 = on_circle(cx, cy, radius, a0);
        Point p1 = on_circle(cx, cy, radius, a1);
        const Point in0 = on_circle(cx, cy, inner, a0);
        cairo_move_to(cr, in0.x, in0.y);
        cairo_line_to(cr, p0.x, p0.y);
        detail::add_arc(cr, cx, cy, radius, a0, a1);
        cairo_line_to(cr, p1.x, p1.y);
        if (inner > 0) detail::add_arc(cr, cx, cy, inner, a1, a0);
        cairo_close_path(cr);
        if (piece.start_color == piece.end_color) {
            detail::set_source_packed(cr, piece.start_color);
            cairo_fill(cr);
            return;
        }
        qel::CairoPattern blend(cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y));
        detail::add_stop_packed(blend.get(), 0, piece.start_color);
        detail::add_stop_packed(blend.get(), 1, piece.end_color);
        cairo_set_source(cr, blend.get());
        cairo_fill(cr);
    });
    qel::CairoPattern group(detail::pop_group_watched(cr));
    detail::restore_watched(cr, saved);
    if (cairo_pattern_status(group.get()) == CAIRO_STATUS_SUCCESS) cairo_set_source(cr, group.get());
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path.get());
}

void set_conic_source(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                      double start_angle, const BoundingBox* within, bool filled) {
    struct Within {
        Within(const BoundingBox* box, bool fill) { t_shape_within = box, t_shape_filled = fill; }
        ~Within() { t_shape_within = nullptr, t_shape_filled = false; }
        Within(const Within&) = delete;
        Within& operator=(const Within&) = delete;
    } shape(within, filled);
    if (!std::isfinite(cx) || !std::isfinite(cy) || conic_pieces(stops, start_angle).empty() || !inverse_holds(cr)) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    // A gradient whose pieces cannot be laid as they always were is worked out over an image's
    // pixels one by one: cairo's rasteriser lays a patch over a window some twenty times over, and
    // patches far from their centre, each over all it shows, took a second there.
    const std::optional<ConicSpan> span = conic_span(cr, cx, cy, radius, start_angle);
    if (!span) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    // A path to be filled is worked out at the pixels it touches, however near its centre.
    if ((!span->as_asked || (t_shape_filled && cairo_has_current_point(cr))) &&
        set_conic_source_raster(cr, stops, cx, cy, radius, start_angle)) {
        return;
    }
    if (is_vector_target(cr) || mesh_rendering_works()) {
        set_conic_source_mesh(cr, stops, cx, cy, radius, start_angle);
    } else {
        set_conic_source_wedges(cr, stops, cx, cy, radius, start_angle);
    }
}

void paint_conic_background(cairo_t* cr, const qel_pieces::canvas::ConicGradient& paint, double width, double height) {
    std::vector<ColorStop> stops;
    stops.reserve(paint.stops.size());
    for (const auto& stop : paint.stops) stops.push_back({stop.offset, qel_spec::pack_color(stop.color.resolve())});
    double cx = paint.center_x * width;
    double cy = paint.center_y * height;
    double farthest = 0;
    for (double x : {0.0, width}) {
        for (double y : {0.0, height}) farthest = std::fmax(farthest, std::hypot(x - cx, y - cy));
    }
    cairo_new_path(cr);
    set_conic_source(cr, stops, cx, cy, farthest + 2, paint.angle);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
}

bool mesh_rendering_works() {
    static const bool works = [] {
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return true;
        qel::CairoContext cr(detail::create_watched(surface.get()));
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return true;
        qel::CairoPattern mesh(cairo_pattern_create_mesh());
        cairo_mesh_pattern_begin_patch(mesh.get());
        cairo_mesh_pattern_move_to(mesh.get(), 0, 0);
        cairo_mesh_pattern_line_to(mesh.get(), 16, 0);
        cairo_mesh_pattern_line_to(mesh.get(), 16, 16);
        cairo_mesh_pattern_line_to(mesh.get(), 0, 16);
        for (unsigned corner = 0; corner < 4; ++corner) set_mesh_corner(mesh.get(), corner, 0xFF000000u);
        cairo_mesh_pattern_end_patch(mesh.get());
        cairo_set_source(cr.get(), mesh.get());
        cairo_paint(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return true;
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        int stride = cairo_image_surface_get_stride(surface.get());
        if (data == nullptr) return true;
        // ARGB32 pixels are native-endian 32-bit words with alpha in the top byte.
        auto alpha = [&](int x, int y) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
            return pixel >> 24;
        };
        return alpha(12, 3) == 255 && alpha(3, 12) == 255;
    }();
    return works;
}

}  // namespace qel_raster
