#include "qel_draw/draw.hpp"

#include <algorithm>
#include <cmath>

namespace qel_draw::canvas {

namespace {

bool same_numbers(std::initializer_list<std::pair<double, double>> pairs) {
    return std::all_of(pairs.begin(), pairs.end(), [](const auto& p) { return same_number(p.first, p.second); });
}

bool same_optional(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same_number(*a, *b);
}

double clamp_alpha(double alpha) {
    if (std::isnan(alpha)) return alpha;
    return std::clamp(alpha, 0.0, 1.0);
}

Rgba replace_alpha(Rgba rgba, double alpha) {
    rgba.alpha = alpha;
    return rgba;
}

std::vector<GradientStop> resolve_stops(const std::vector<GradientStop>& stops, const Theme& theme) {
    std::vector<GradientStop> out;
    out.reserve(stops.size());
    for (const GradientStop& stop : stops) out.push_back({stop.offset, Color::literal(stop.color.resolve_in(theme))});
    return out;
}

PathEl element(PathEl::Kind kind, std::initializer_list<double> values) {
    PathEl el;
    el.kind = kind;
    std::copy(values.begin(), values.end(), el.values.begin());
    return el;
}

}  // namespace

bool operator==(const Color::RoleColor& a, const Color::RoleColor& b) {
    return a.role == b.role && same_optional(a.alpha, b.alpha);
}

Rgba Color::resolve_in(const Theme& theme) const {
    switch (tag) {
        case Tag::Literal:
            return std::get<Rgba>(payload);
        case Tag::LightDark: {
            const auto& pair = std::get<LightDark>(payload);
            return theme.dark ? pair.dark : pair.light;
        }
        case Tag::Role: {
            const auto& role = std::get<RoleColor>(payload);
            Rgba rgba = theme.role(role.role);
            if (role.alpha) rgba.alpha = *role.alpha;
            return rgba;
        }
    }
    return {};
}

Color Color::with_alpha(double alpha) const {
    double a = clamp_alpha(alpha);
    switch (tag) {
        case Tag::Literal:
            return literal(replace_alpha(std::get<Rgba>(payload), a));
        case Tag::LightDark: {
            const auto& pair = std::get<LightDark>(payload);
            return light_dark(replace_alpha(pair.light, a), replace_alpha(pair.dark, a));
        }
        case Tag::Role:
            return role(std::get<RoleColor>(payload).role, a);
    }
    return *this;
}

bool operator==(const GradientStop& a, const GradientStop& b) {
    return same_number(a.offset, b.offset) && a.color == b.color;
}
bool operator==(const LinearGradient& a, const LinearGradient& b) {
    return a.stops == b.stops &&
           same_numbers({{a.start_x, b.start_x}, {a.start_y, b.start_y}, {a.end_x, b.end_x}, {a.end_y, b.end_y}});
}
bool operator==(const RadialGradient& a, const RadialGradient& b) {
    return a.stops == b.stops &&
           same_numbers({{a.center_x, b.center_x}, {a.center_y, b.center_y}, {a.radius, b.radius}});
}
bool operator==(const ConicGradient& a, const ConicGradient& b) {
    return a.stops == b.stops && same_numbers({{a.center_x, b.center_x}, {a.center_y, b.center_y}, {a.angle, b.angle}});
}

const std::vector<GradientStop>* Paint::stops() const {
    switch (tag) {
        case Tag::Color:
            return nullptr;
        case Tag::Linear:
            return &std::get<LinearGradient>(payload).stops;
        case Tag::Radial:
            return &std::get<RadialGradient>(payload).stops;
        case Tag::Conic:
            return &std::get<ConicGradient>(payload).stops;
    }
    return nullptr;
}

bool Paint::is_theme_dependent() const {
    if (const auto* stops_list = stops()) {
        return std::any_of(stops_list->begin(), stops_list->end(),
                           [](const GradientStop& stop) { return !stop.color.is_literal(); });
    }
    return !std::get<canvas::Color>(payload).is_literal();
}

Paint Paint::resolve(const Theme& theme) const {
    switch (tag) {
        case Tag::Color:
            return Paint(canvas::Color::literal(std::get<canvas::Color>(payload).resolve_in(theme)));
        case Tag::Linear: {
            LinearGradient g = std::get<LinearGradient>(payload);
            g.stops = resolve_stops(g.stops, theme);
            return Paint(std::move(g));
        }
        case Tag::Radial: {
            RadialGradient g = std::get<RadialGradient>(payload);
            g.stops = resolve_stops(g.stops, theme);
            return Paint(std::move(g));
        }
        case Tag::Conic: {
            ConicGradient g = std::get<ConicGradient>(payload);
            g.stops = resolve_stops(g.stops, theme);
            return Paint(std::move(g));
        }
    }
    return *this;
}

std::size_t PathEl::value_count() const {
    switch (kind) {
        case Kind::MoveTo:
        case Kind::LineTo:
            return 2;
        case Kind::QuadTo:
            return 4;
        case Kind::CubicTo:
            return 6;
        case Kind::Close:
            return 0;
    }
    return 0;
}

bool operator==(const PathEl& a, const PathEl& b) {
    if (a.kind != b.kind) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (!same_number(a.values[i], b.values[i])) return false;
    }
    return true;
}

Path Path::move_to(double x, double y) && {
    elements.push_back(element(PathEl::Kind::MoveTo, {x, y}));
    return std::move(*this);
}
Path Path::line_to(double x, double y) && {
    elements.push_back(element(PathEl::Kind::LineTo, {x, y}));
    return std::move(*this);
}
Path Path::quad_to(double cx, double cy, double x, double y) && {
    elements.push_back(element(PathEl::Kind::QuadTo, {cx, cy, x, y}));
    return std::move(*this);
}
Path Path::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) && {
    elements.push_back(element(PathEl::Kind::CubicTo, {c1x, c1y, c2x, c2y, x, y}));
    return std::move(*this);
}
Path Path::close() && {
    elements.push_back(element(PathEl::Kind::Close, {}));
    return std::move(*this);
}
Path Path::circle(double cx, double cy, double r) && {
    constexpr double k = 0.5522847498;
    const double e = k * r;
    return std::move(*this)
        .move_to(cx + r, cy)
        .cubic_to(cx + r, cy + e, cx + e, cy + r, cx, cy + r)
        .cubic_to(cx - e, cy + r, cx - r, cy + e, cx - r, cy)
        .cubic_to(cx - r, cy - e, cx - e, cy - r, cx, cy - r)
        .cubic_to(cx + e, cy - r, cx + r, cy - e, cx + r, cy)
        .close();
}

bool operator==(const Shape::RoundedRect& a, const Shape::RoundedRect& b) {
    return same_number(a.radius, b.radius) && a.rect == b.rect;
}
bool operator==(const Shape::Arc& a, const Shape::Arc& b) {
    return same_numbers({{a.start_angle, b.start_angle}, {a.sweep, b.sweep}}) && a.rect == b.rect;
}
bool operator==(const Shape::Line& a, const Shape::Line& b) {
    return same_numbers({{a.x1, b.x1}, {a.y1, b.y1}, {a.x2, b.x2}, {a.y2, b.y2}});
}

Shape Shape::rect(double x, double y, double width, double height) {
    return Shape{Kind::Rect, canvas::Rect{x, y, width, height}};
}
Shape Shape::rounded_rect(double radius, double x, double y, double width, double height) {
    return Shape{Kind::RoundedRect, RoundedRect{radius, {x, y, width, height}}};
}
Shape Shape::ellipse(double x, double y, double width, double height) {
    return Shape{Kind::Ellipse, Ellipse{{x, y, width, height}}};
}
Shape Shape::arc(double start_angle, double sweep, double x, double y, double width, double height) {
    return Shape{Kind::Arc, Arc{start_angle, sweep, {x, y, width, height}}};
}
Shape Shape::line(double x1, double y1, double x2, double y2) { return Shape{Kind::Line, Line{x1, y1, x2, y2}}; }
Shape Shape::polygon(std::vector<Point> points) { return Shape{Kind::Polygon, Polygon{std::move(points)}}; }
Shape Shape::path(canvas::Path path) { return Shape{Kind::Path, std::move(path)}; }

bool StrokeStyle::is_neutral() const {
    return cap == LineCap::Butt && join == LineJoin::Miter && dashes.empty() && miter_limit == 10.0;
}

bool operator==(const StrokeStyle& a, const StrokeStyle& b) {
    if (a.dashes.size() != b.dashes.size()) return false;
    for (std::size_t i = 0; i < a.dashes.size(); ++i) {
        if (!same_number(a.dashes[i], b.dashes[i])) return false;
    }
    return same_numbers({{a.width, b.width}, {a.miter_limit, b.miter_limit}, {a.dash_offset, b.dash_offset}}) &&
           a.cap == b.cap && a.join == b.join;
}

bool operator==(const CanvasTextStyle& a, const CanvasTextStyle& b) {
    return a.family == b.family && a.italic == b.italic && a.weight == b.weight && a.color == b.color &&
           same_number(a.size, b.size) && a.horizontal_alignment == b.horizontal_alignment &&
           a.vertical_alignment == b.vertical_alignment;
}

bool operator==(const DrawText& a, const DrawText& b) {
    return a.text == b.text && a.family == b.family && a.italic == b.italic && a.weight == b.weight &&
           same_numbers({{a.x, b.x}, {a.y, b.y}, {a.size, b.size}}) && a.color == b.color &&
           a.horizontal_alignment == b.horizontal_alignment && a.vertical_alignment == b.vertical_alignment;
}

bool operator==(const Shadow& a, const Shadow& b) {
    return a.color == b.color && same_numbers({{a.blur, b.blur}, {a.dx, b.dx}, {a.dy, b.dy}});
}

bool operator==(const Transform& x, const Transform& y) {
    return same_numbers({{x.a, y.a}, {x.b, y.b}, {x.c, y.c}, {x.d, y.d}, {x.e, y.e}, {x.f, y.f}});
}

}  // namespace qel_draw::canvas
