// Drawing one record: outlines, stroke styles and gradient paints. Text and images continue in
// replay_text.cpp.

#include <algorithm>
#include <cmath>
#include <numbers>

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

// Sets the gradient source; false when its pattern is not usable and the source stays as it was.
bool set_gradient_source(cairo_t* cr, const BoundingBox& box, const PendingGradient& gradient, bool stroke,
                         double line_width) {
    double x = box.x, y = box.y, w = box.width, h = box.height;
    switch (gradient.kind) {
        case GradientKind::Radial: {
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
    } else if (gradient == nullptr || !detail::fill_through_coverage(cr, 1)) {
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
