// Drawing one record: outlines, stroke styles and gradient paints. Text and images continue in
// replay_text.cpp.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <numbers>
#include <vector>

#include "cairo_safe.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_toolkit_gtk/replay.hpp"
#include "replay_internal.hpp"

namespace qel_toolkit_gtk {

namespace {

bool is_stroke_code(std::int32_t code) {
    return code == 1 || code == 4 || code == 5 || code == 6 || code == 12 || code == 13 || code == 16;
}

// cairo rejects a dash list with a negative entry or nothing but zeros by failing the whole context;
// such a list draws solid instead.
bool dashes_are_valid(const std::vector<double>& dashes) {
    double total = 0;
    for (double dash : dashes) {
        if (dash < 0) return false;
        total += dash;
    }
    return total != 0;
}

void apply_stroke_style(cairo_t* cr, const std::optional<PendingStrokeStyle>& style) {
    if (!style) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, 10);
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    cairo_set_line_cap(cr, style->cap == 1   ? CAIRO_LINE_CAP_ROUND
                           : style->cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                             : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style->join == 1   ? CAIRO_LINE_JOIN_ROUND
                            : style->join == 2 ? CAIRO_LINE_JOIN_BEVEL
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
double farthest_corner(const BoundingBox& box, double cx, double cy) {
    double farthest = 0;
    for (double x : {box.x, box.x + box.width}) {
        for (double y : {box.y, box.y + box.height}) farthest = std::fmax(farthest, std::hypot(x - cx, y - cy));
    }
    return farthest;
}

// Radial gradients are worked out pixel by pixel, which for a disc of a few dozen pixels costs far
// more than the fill itself; a game drawing the same shaded ball or soft shadow sixteen times a
// frame spends most of its frame there. A fill's gradient is kept as a raster of its box in device
// pixels and laid on the pixel grid, so that the same gradient at the same size is worked out once.
// The box's place within a pixel is taken to an eighth of a pixel: the colour read at a pixel is
// then the gradient's within a sixteenth of a pixel of its centre, which no gradient of the size
// kept moves by a step of 8-bit colour.
class KeptRadials {
public:
    struct Key {
        std::vector<ColorStop> stops;
        double cx = 0, cy = 0, radius = 0, width = 0, height = 0;
        int phase_x = 0, phase_y = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // The raster for `key`, painted when it is not kept; null when cairo cannot make it.
    cairo_surface_t* raster(Key&& key) {
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->key == key) {
                kept_.splice(kept_.begin(), kept_, it);
                return kept_.front().raster.get();
            }
        }
        const int width = static_cast<int>(std::ceil(key.width)) + 2;
        const int height = static_cast<int>(std::ceil(key.height)) + 2;
        qel::CairoSurface raster(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(raster.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
        {
            qel::CairoContext cr(cairo_create(raster.get()));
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
        kept_.push_front({std::move(key), std::move(raster)});
        bytes_ += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        while (bytes_ > kMaxBytes && kept_.size() > 1) {
            cairo_surface_t* last = kept_.back().raster.get();
            bytes_ -= static_cast<std::size_t>(cairo_image_surface_get_width(last)) *
                      static_cast<std::size_t>(cairo_image_surface_get_height(last)) * 4;
            kept_.pop_back();
        }
        return kept_.front().raster.get();
    }

    static constexpr double kPhases = 8;
    // Boxes larger than this many pixels a side are painted directly: a raster of a full-screen glow
    // would cost more to keep than it saves.
    static constexpr double kMaxSide = 160;

private:
    static constexpr std::size_t kMaxBytes = 8u << 20;
    struct Kept {
        Key key;
        qel::CairoSurface raster;
    };
    std::list<Kept> kept_;
    std::size_t bytes_ = 0;
};

// Makes the kept raster of a radial gradient filling `box` the source; false (and the source left as
// it was) where the box does not lie square on an image's pixels or is too large to keep.
bool set_kept_radial_source(cairo_t* cr, const BoundingBox& box, const PendingGradient& gradient) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0)) return false;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    // user → pixel: the context's matrix, then the surface's own scale and offset.
    const double xx = ctm.xx * scale_x, yy = ctm.yy * scale_y;
    const double x0 = ctm.x0 * scale_x + offset_x, y0 = ctm.y0 * scale_y + offset_y;
    const double left = xx * box.x + x0, top = yy * box.y + y0;
    const double width = xx * box.width, height = yy * box.height;
    if (!std::isfinite(left) || !std::isfinite(top) || !(width > 0) || !(height > 0) || width > KeptRadials::kMaxSide ||
        height > KeptRadials::kMaxSide || std::fabs(left) > 1e7 || std::fabs(top) > 1e7 ||
        !std::isfinite(gradient.g1) || !std::isfinite(gradient.g2) || !std::isfinite(gradient.g3)) {
        return false;
    }
    double pixel_x = std::floor(left), pixel_y = std::floor(top);
    int phase_x = static_cast<int>(std::lround((left - pixel_x) * KeptRadials::kPhases));
    int phase_y = static_cast<int>(std::lround((top - pixel_y) * KeptRadials::kPhases));
    if (phase_x == static_cast<int>(KeptRadials::kPhases)) phase_x = 0, pixel_x += 1;
    if (phase_y == static_cast<int>(KeptRadials::kPhases)) phase_y = 0, pixel_y += 1;
    // Each thread that replays lists keeps its own.
    thread_local KeptRadials kept;
    cairo_surface_t* raster =
        kept.raster({gradient.stops, gradient.g1, gradient.g2, gradient.g3, width, height, phase_x, phase_y});
    if (raster == nullptr) return false;
    qel::CairoPattern pattern(cairo_pattern_create_for_surface(raster));
    // Pattern space is the raster's pixels: the target's pixels moved to the raster's corner.
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, xx, 0, 0, yy, x0 - pixel_x, y0 - pixel_y);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_set_source(cr, pattern.get());
    return true;
}

// Sets the gradient source; false when its pattern is not usable and the source stays as it was.
bool set_gradient_source(cairo_t* cr, const BoundingBox& box, const PendingGradient& gradient, bool stroke,
                         double line_width) {
    double x = box.x, y = box.y, w = box.width, h = box.height;
    switch (gradient.kind) {
        case GradientKind::Radial: {
            if (!stroke && set_kept_radial_source(cr, box, gradient)) return true;
            qel::CairoPattern pattern(
                cairo_pattern_create_radial(gradient.g1, gradient.g2, 0, gradient.g1, gradient.g2, gradient.g3));
            add_stops(pattern.get(), gradient.stops);
            // The gradient lives in the unit square of the box and stretches with it.
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, 1 / w, 0, 0, 1 / h, -x / w, -y / h);
            cairo_pattern_set_matrix(pattern.get(), &matrix);
            if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
            cairo_set_source(cr, pattern.get());
            return true;
        }
        case GradientKind::Conic: {
            double cx = x + gradient.g1 * w;
            double cy = y + gradient.g2 * h;
            double margin = stroke ? line_width / 2 * std::fmax(cairo_get_miter_limit(cr), 1.0) : 0.0;
            double radius = farthest_corner(box, cx, cy) + margin + 2;
            set_conic_source(cr, gradient.stops, cx, cy, radius, gradient.g3);
            return true;
        }
        case GradientKind::Linear: {
            qel::CairoPattern pattern(cairo_pattern_create_linear(x + gradient.g1 * w, y + gradient.g2 * h,
                                                                  x + gradient.g3 * w, y + gradient.g4 * h));
            add_stops(pattern.get(), gradient.stops);
            if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
            cairo_set_source(cr, pattern.get());
            return true;
        }
    }
    return false;
}

}  // namespace

void finish_shape(cairo_t* cr, const BoundingBox& box, const PendingGradient* gradient, bool stroke,
                  double line_width) {
    if (gradient != nullptr) set_gradient_source(cr, box, *gradient, stroke, line_width);
    if (stroke) {
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void draw_record_plain(cairo_t* cr, const DrawRecord& r, std::string_view string, const PendingModifiers& pending) {
    if (r.code == 7) {
        detail::draw_text(cr, r, string, pending);
        return;
    }
    if (r.code == 22) {
        detail::draw_image(cr, r, pending);
        return;
    }

    bool stroke = is_stroke_code(r.code);
    detail::set_source_packed(cr, decode_color(r.a8));
    if (stroke) apply_stroke_style(cr, pending.stroke_style);
    cairo_set_line_width(cr, r.a7);

    BoundingBox box{r.a1, r.a2, r.a3, r.a4};
    switch (r.code) {
        case 0:
        case 1:
            cairo_rectangle(cr, r.a1, r.a2, r.a3, r.a4);
            break;
        case 2:
        case 13:
            detail::add_rounded_rect(cr, r.a1, r.a2, r.a3, r.a4, r.a5);
            break;
        case 3:
        case 4:
            detail::add_ellipse(cr, r.a1, r.a2, r.a3, r.a4);
            break;
        case 5: {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            constexpr double kRadians = std::numbers::pi / 180;
            // The start taken modulo a turn is the same angle, and keeps a small sweep from being lost
            // in the rounding of a large start.
            double start = std::fmod(r.a5, 360.0);
            detail::add_arc(cr, r.a1 + r.a3 / 2, r.a2 + r.a4 / 2, std::fmin(r.a3, r.a4) / 2, start * kRadians,
                            (start + r.a6) * kRadians);
            break;
        }
        case 6:
            cairo_move_to(cr, r.a1, r.a2);
            cairo_line_to(cr, r.a3, r.a4);
            box = {std::fmin(r.a1, r.a3), std::fmin(r.a2, r.a4), std::fabs(r.a3 - r.a1), std::fabs(r.a4 - r.a2)};
            break;
        case 11:
        case 12: {
            std::optional<BoundingBox> outline = add_point_list(cr, string);
            if (!outline) return;
            box = *outline;
            break;
        }
        case 15:
        case 16:
            box = add_path_text(cr, string);
            if (r.code == 15 && decode_flag(r.a6)) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            break;
        default:
            return;
    }

    finish_shape(cr, box, pending.gradient ? &*pending.gradient : nullptr, stroke, r.a7);
    if (r.code == 15 || r.code == 16) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

}  // namespace qel_toolkit_gtk
