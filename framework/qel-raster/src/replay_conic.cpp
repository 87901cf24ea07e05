// Conic gradients, which cairo has no pattern for: the colour circle is cut into pieces narrow enough
// that a linear blend across each looks like an angular one, painted as mesh patches where cairo
// renders meshes and as wedges elsewhere.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "cairo_safe.hpp"
#include "clip_watch.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/replay.hpp"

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

void set_conic_source_mesh(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                           double start_angle) {
    qel::CairoPattern mesh(cairo_pattern_create_mesh());
    for (const ConicPiece& piece : conic_pieces(stops, start_angle)) {
        double a0 = piece.start_angle * kRadians;
        double a1 = piece.end_angle * kRadians;
        Point p0 = on_circle(cx, cy, radius, a0);
        Point p1 = on_circle(cx, cy, radius, a1);
        // Control points of the cubic closest to the circular arc between p0 and p1.
        double h = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
        cairo_mesh_pattern_begin_patch(mesh.get());
        cairo_mesh_pattern_move_to(mesh.get(), cx, cy);
        cairo_mesh_pattern_line_to(mesh.get(), p0.x, p0.y);
        cairo_mesh_pattern_curve_to(mesh.get(), p0.x - h * radius * std::sin(a0), p0.y + h * radius * std::cos(a0),
                                    p1.x + h * radius * std::sin(a1), p1.y - h * radius * std::cos(a1), p1.x, p1.y);
        cairo_mesh_pattern_line_to(mesh.get(), cx, cy);
        cairo_mesh_pattern_line_to(mesh.get(), cx, cy);
        set_mesh_corner(mesh.get(), 0, piece.start_color);
        set_mesh_corner(mesh.get(), 1, piece.start_color);
        set_mesh_corner(mesh.get(), 2, piece.end_color);
        set_mesh_corner(mesh.get(), 3, piece.end_color);
        cairo_mesh_pattern_end_patch(mesh.get());
    }
    if (cairo_pattern_status(mesh.get()) == CAIRO_STATUS_SUCCESS) cairo_set_source(cr, mesh.get());
}

void set_conic_source_wedges(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                             double start_angle) {
    qel::CairoPath path(cairo_copy_path(cr));
    cairo_new_path(cr);
    const std::uint64_t saved = detail::save_watched(cr);
    cairo_rectangle(cr, cx - radius, cy - radius, 2 * radius, 2 * radius);
    detail::clip_watched(cr);
    detail::push_group_watched(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Antialiased wedge edges would leave faint seams between neighbours.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const ConicPiece& piece : conic_pieces(stops, start_angle)) {
        double a0 = piece.start_angle * kRadians;
        double a1 = piece.end_angle * kRadians;
        Point p0 = on_circle(cx, cy, radius, a0);
        Point p1 = on_circle(cx, cy, radius, a1);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, p0.x, p0.y);
        detail::add_arc(cr, cx, cy, radius, a0, a1);
        cairo_line_to(cr, p1.x, p1.y);
        cairo_close_path(cr);
        if (piece.start_color == piece.end_color) {
            detail::set_source_packed(cr, piece.start_color);
            cairo_fill(cr);
            continue;
        }
        qel::CairoPattern blend(cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y));
        detail::add_stop_packed(blend.get(), 0, piece.start_color);
        detail::add_stop_packed(blend.get(), 1, piece.end_color);
        cairo_set_source(cr, blend.get());
        cairo_fill(cr);
    }
    qel::CairoPattern group(detail::pop_group_watched(cr));
    detail::restore_watched(cr, saved);
    if (cairo_pattern_status(group.get()) == CAIRO_STATUS_SUCCESS) cairo_set_source(cr, group.get());
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path.get());
}

void set_conic_source(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                      double start_angle) {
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
