#include "cairo_safe.hpp"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "clip_watch.hpp"
#include "image_sampling.hpp"
#include "replay_internal.hpp"

namespace qel_raster::detail {

namespace {

// cairo keeps device coordinates in 24.8 fixed point; an arc far beyond that range cannot be drawn
// faithfully anyway, and the number of segments cairo splits it into grows with the radius.
constexpr double kMaxDeviceRadius = 8388608.0;

double channel(std::uint32_t color, int shift) { return static_cast<double>((color >> shift) & 0xFF) / 255.0; }

// Four 4K screens of pixels: more than any window's box, less than an unbounded target's.
constexpr double kMaxCoveragePixels = 4.0 * 3840 * 2160;

// Whether a path (in device units) is one rectangle on whole pixels, unturned: cairo fills that as
// one box of pixels, at once, with no coverage to work out.
bool is_pixel_box(const cairo_path_t* path) {
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& header = path->data[i];
        if (header.header.type == CAIRO_PATH_CLOSE_PATH) continue;
        if (header.header.type == CAIRO_PATH_CURVE_TO || corners.size() >= 5) return false;
        if (header.header.type == CAIRO_PATH_MOVE_TO && !corners.empty()) return false;
        corners.emplace_back(path->data[i + 1].point.x, path->data[i + 1].point.y);
    }
    if (corners.size() == 5 && corners.front() == corners.back()) corners.pop_back();
    if (corners.size() != 4) return false;
    auto whole = [](double v) { return v == std::round(v); };
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [x0, y0] = corners[i];
        const auto [x1, y1] = corners[(i + 1) % 4];
        if (!whole(x0) || !whole(y0) || (x0 != x1 && y0 != y1)) return false;
    }
    return true;
}

}  // namespace

// The types the thread's room of this file holds: outside the anonymous namespace, as the room is
// declared in drawing_context.hpp, and private to this file all the same.
namespace cairo_safe_types {

// The last coverage made on this thread, with all it was made from: a ball's body and the shading
// over it fill one disc, the same path on the same pixels, and the second takes the first's
// coverage rather than scan-converting the disc again.
struct KeptFillCoverage {
    std::vector<cairo_path_data_t> path;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, scale_x = 1, scale_y = 1, tolerance = 0, alpha = 0;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    cairo_fill_rule_t fill_rule = CAIRO_FILL_RULE_WINDING;
    cairo_surface_t* coverage = nullptr;

    KeptFillCoverage() = default;
    KeptFillCoverage(const KeptFillCoverage&) = delete;
    KeptFillCoverage& operator=(const KeptFillCoverage&) = delete;
    ~KeptFillCoverage() {
        if (coverage != nullptr) cairo_surface_destroy(coverage);
    }

    // Compared as stored: a path's numbers are the same or the coverage is made anew.
    bool holds(const cairo_path_t* other, const KeptFillCoverage& key) const {
        return coverage != nullptr && static_cast<std::size_t>(other->num_data) == path.size() &&
               same_path(other->data, path.data(), path.size()) && std::memcmp(&x0, &key.x0, sizeof(double) * 8) == 0 &&
               antialias == key.antialias && fill_rule == key.fill_rule;
    }

    // Element by element: a header fills only half of its entry, and the rest holds whatever the
    // allocator left there, which would make two equal paths differ at random.
    static bool same_path(const cairo_path_data_t* a, const cairo_path_data_t* b, std::size_t count) {
        for (std::size_t i = 0; i < count;) {
            const int length = a[i].header.length;
            if (a[i].header.type != b[i].header.type || length != b[i].header.length || length < 1 ||
                static_cast<std::size_t>(length) > count - i) {
                return false;
            }
            for (int k = 1; k < length; ++k) {
                if (std::memcmp(&a[i + k].point, &b[i + k].point, sizeof a[i + k].point) != 0) return false;
            }
            i += static_cast<std::size_t>(length);
        }
        return true;
    }
};

}  // namespace cairo_safe_types

using cairo_safe_types::KeptFillCoverage;

// What the fills through a coverage keep on a thread.
struct FillRoom {
    // The coverage the last fill made, for a fill of the same path on the same pixels after it.
    KeptFillCoverage kept;
};
void RoomDeleter::operator()(FillRoom* room) const { delete room; }

namespace {

KeptFillCoverage& kept_fill() { return room(drawing_context().fill).kept; }

}  // namespace

ShapeMemory fill_memory() {
    return {kept_fill().coverage != nullptr ? std::size_t{1} : 0, drawing_context().fills_found};
}

void forget_fill_memory() {
    KeptFillCoverage& kept = kept_fill();
    if (kept.coverage != nullptr) cairo_surface_destroy(kept.coverage);
    kept.coverage = nullptr;
    kept.path = {};
}

bool fill_through_coverage(cairo_t* cr, double alpha) {
    if (!pixel_writers_on()) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // With the identity the path and the clip read in device units.
    cairo_identity_matrix(cr);
    // The box of the path's points, not of its fill: cairo works the fill's out by tessellating
    // the path, a quarter of the cost of a small glow's fill, and the mask only needs to hold the
    // coverage. Where the two differ, the mask's extra pixels are uncovered and change nothing.
    double path_x0 = 0, path_y0 = 0, path_x1 = 0, path_y1 = 0;
    cairo_path_extents(cr, &path_x0, &path_y0, &path_x1, &path_y1);
    double clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    cairo_clip_extents(cr, &clip_x0, &clip_y0, &clip_x1, &clip_y1);
    // The identity still carries the target's device scale (a window on a high-density screen): the
    // mask is made on the target's own pixels, or its edges would be stretched over two of them.
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
    const double x0 = std::floor(std::fmax(path_x0, clip_x0) * scale_x);
    const double y0 = std::floor(std::fmax(path_y0, clip_y0) * scale_y);
    const double x1 = std::ceil(std::fmin(path_x1, clip_x1) * scale_x);
    const double y1 = std::ceil(std::fmin(path_y1, clip_y1) * scale_y);
    if (!(x0 < x1 && y0 < y1)) {
        // Nothing of the path shows.
        cairo_new_path(cr);
        cairo_set_matrix(cr, &ctm);
        return true;
    }
    if (!((x1 - x0) * (y1 - y0) <= kMaxCoveragePixels)) {
        cairo_set_matrix(cr, &ctm);
        return false;
    }
    cairo_path_t* path = cairo_copy_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS && is_pixel_box(path)) {
        cairo_path_destroy(path);
        cairo_set_matrix(cr, &ctm);
        return false;
    }
    KeptFillCoverage& kept = kept_fill();
    KeptFillCoverage key;
    key.x0 = x0, key.y0 = y0, key.x1 = x1, key.y1 = y1, key.scale_x = scale_x, key.scale_y = scale_y;
    key.tolerance = cairo_get_tolerance(cr), key.alpha = alpha;
    key.antialias = cairo_get_antialias(cr), key.fill_rule = cairo_get_fill_rule(cr);
    if (path->status == CAIRO_STATUS_SUCCESS && kept.holds(path, key)) {
        ++drawing_context().fills_found;
        cairo_path_destroy(path);
        cairo_new_path(cr);
        cairo_mask_surface(cr, kept.coverage, x0 / scale_x, y0 / scale_y);
        cairo_set_matrix(cr, &ctm);
        return true;
    }
    cairo_surface_t* coverage =
        cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    bool made = cairo_surface_status(coverage) == CAIRO_STATUS_SUCCESS && path->status == CAIRO_STATUS_SUCCESS;
    if (made) {
        cairo_t* shape = create_watched(coverage);
        cairo_translate(shape, -x0, -y0);
        cairo_scale(shape, scale_x, scale_y);
        cairo_set_antialias(shape, cairo_get_antialias(cr));
        cairo_set_fill_rule(shape, cairo_get_fill_rule(cr));
        cairo_set_tolerance(shape, cairo_get_tolerance(cr));
        cairo_append_path(shape, path);
        cairo_set_source_rgba(shape, 0, 0, 0, alpha);
        // On the fresh, clear mask a copy is a blend: cairo writes a copy's coverage straight into
        // the mask's bytes, where a blend goes through pixman row by row.
        cairo_set_operator(shape, CAIRO_OPERATOR_SOURCE);
        cairo_fill(shape);
        made = cairo_status(shape) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(shape);
        cairo_surface_flush(coverage);
    }
    if (made) {
        cairo_new_path(cr);
        // The source keeps the user space it was set in; the mask lies on the device's pixels.
        cairo_surface_set_device_scale(coverage, scale_x, scale_y);
        cairo_mask_surface(cr, coverage, x0 / scale_x, y0 / scale_y);
        kept.path.assign(path->data, path->data + path->num_data);
        std::memcpy(&kept.x0, &key.x0, sizeof(double) * 8);
        kept.antialias = key.antialias, kept.fill_rule = key.fill_rule;
        if (kept.coverage != nullptr) cairo_surface_destroy(kept.coverage);
        kept.coverage = cairo_surface_reference(coverage);
    }
    cairo_path_destroy(path);
    cairo_surface_destroy(coverage);
    cairo_set_matrix(cr, &ctm);
    return made;
}

bool matrix_is_usable(const cairo_matrix_t& m) {
    if (!std::isfinite(m.xx) || !std::isfinite(m.yx) || !std::isfinite(m.xy) || !std::isfinite(m.yy) ||
        !std::isfinite(m.x0) || !std::isfinite(m.y0)) {
        return false;
    }
    double determinant = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(determinant) && determinant != 0;
}

bool try_transform(cairo_t* cr, const cairo_matrix_t& matrix) {
    if (!matrix_is_usable(matrix)) return false;
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    cairo_matrix_t product;
    cairo_matrix_multiply(&product, &matrix, &current);
    if (!matrix_is_usable(product)) return false;
    cairo_transform(cr, &matrix);
    return true;
}

bool try_translate(cairo_t* cr, double tx, double ty) {
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, tx, ty);
    return try_transform(cr, matrix);
}

bool try_scale(cairo_t* cr, double sx, double sy) {
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, sx, sy);
    return try_transform(cr, matrix);
}

void add_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2) {
    if (!std::isfinite(angle1) || !std::isfinite(angle2)) return;
    constexpr double kTurn = 2 * std::numbers::pi;
    // cairo_arc would raise a decreasing end angle by whole turns and draw the other way round.
    bool negative = angle2 < angle1;
    if (std::fabs(angle2 - angle1) > kTurn) angle2 = negative ? angle1 - kTurn : angle1 + kTurn;

    double ux = 1, uy = 0, vx = 0, vy = 1;
    cairo_user_to_device_distance(cr, &ux, &uy);
    cairo_user_to_device_distance(cr, &vx, &vy);
    double stretch = std::fmax(std::hypot(ux, uy), std::hypot(vx, vy));
    if (stretch > 0 && radius > kMaxDeviceRadius / stretch) radius = kMaxDeviceRadius / stretch;
    if (negative) {
        cairo_arc_negative(cr, xc, yc, radius, angle1, angle2);
    } else {
        cairo_arc(cr, xc, yc, radius, angle1, angle2);
    }
}

void add_rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    constexpr double kPi = std::numbers::pi;
    double r = std::fmax(std::fmin(std::fmin(radius, width / 2), height / 2), 0.0);
    cairo_new_sub_path(cr);
    add_arc(cr, x + width - r, y + r, r, -kPi / 2, 0);
    add_arc(cr, x + width - r, y + height - r, r, 0, kPi / 2);
    add_arc(cr, x + r, y + height - r, r, kPi / 2, kPi);
    add_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void add_ellipse(cairo_t* cr, double x, double y, double width, double height) {
    const std::uint64_t saved = save_watched(cr);
    if (try_translate(cr, x + width / 2, y + height / 2) && try_scale(cr, width / 2, height / 2)) {
        add_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    }
    restore_watched(cr, saved);
}

void set_source_packed(cairo_t* cr, std::uint32_t color) {
    cairo_set_source_rgba(cr, channel(color, 16), channel(color, 8), channel(color, 0), channel(color, 24));
}

bool GivenColour::given(cairo_t* cr, double& red, double& green, double& blue, double& alpha) {
    const GivenColour* const at = drawing_context().given_colour;
    if (at == nullptr || at->cr_ != cr) return false;
    // cairo keeps the channels it is set as they are (each within 0 to 1) and hands the same back.
    red = channel(at->color_, 16), green = channel(at->color_, 8), blue = channel(at->color_, 0);
    alpha = channel(at->color_, 24);
    return true;
}

void add_stop_packed(cairo_pattern_t* pattern, double offset, std::uint32_t color) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, channel(color, 16), channel(color, 8), channel(color, 0),
                                      channel(color, 24));
}

}  // namespace qel_raster::detail
