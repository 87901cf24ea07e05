// The CSS text of surfaces, gradients, colours and tints. Pure: nothing here touches GTK.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "qel_spec/text.hpp"
#include "qel_toolkit_gtk/style.hpp"

namespace qel_toolkit_gtk {

namespace {

using qel_spec::GradientStop;
using qel_spec::ThemeRole;

struct RoleCss {
    const char* named;
    const char* variable;
};

// Indexed by the role number.
constexpr RoleCss kRoleCss[] = {
    {"@accent_bg_color", "var(--accent-bg-color)"},
    {"@window_fg_color", "var(--window-fg-color)"},
    {"alpha(@window_fg_color, 0.55)", "alpha(var(--window-fg-color), 0.55)"},
    {"@window_bg_color", "var(--window-bg-color)"},
    {"@view_bg_color", "var(--view-bg-color)"},
    {"alpha(@window_fg_color, 0.35)", "alpha(var(--window-fg-color), 0.35)"},
    {"alpha(@view_fg_color, 0.5)", "alpha(var(--view-fg-color), 0.5)"},
    {"@accent_color", "var(--accent-color)"},
    {"alpha(@window_fg_color, 0.15)", "alpha(var(--window-fg-color), 0.15)"},
    {"alpha(@window_fg_color, 0.1)", "alpha(var(--window-fg-color), 0.1)"},
    {"@window_bg_color", "var(--window-bg-color)"},
    {"@popover_bg_color", "var(--popover-bg-color)"},
    {"alpha(@accent_bg_color, 0.3)", "alpha(var(--accent-bg-color), 0.3)"},
    {"@destructive_color", "var(--destructive-color)"},
    {"@success_color", "var(--success-color)"},
    {"@warning_color", "var(--warning-color)"},
};

int css_byte(double component) {
    if (std::isnan(component) || component < 0) return 0;
    if (component > 1) return 255;
    return static_cast<int>(std::round(component * 255));
}

double css_alpha(double alpha) {
    if (std::isnan(alpha) || alpha < 0) return 0;
    return std::fmin(alpha, 1);
}

int hex_byte(double component) {
    if (std::isnan(component)) return 0;
    return static_cast<int>(std::clamp(component, 0.0, 1.0) * 255);
}

std::string px(double value) { return qel_spec::shortest_decimal(value) + "px"; }

std::string joined_stops(const std::vector<GradientStop>& stops, bool named, auto&& percent_of) {
    std::string out;
    for (const GradientStop& stop : stops) {
        if (!out.empty()) out += ", ";
        out += css_color(stop.color, named);
        out += ' ';
        out += css_fixed4(percent_of(stop.offset));
        out += '%';
    }
    return out;
}

std::string single_colour(const std::string& colour) { return "linear-gradient(" + colour + ", " + colour + ")"; }

std::string linear_css(const qel_draw::canvas::LinearGradient& gradient, double width, double height, bool named) {
    const double w = width > 0 && height > 0 ? width : 1;
    const double h = width > 0 && height > 0 ? height : 1;
    const double sx = gradient.start_x * w;
    const double sy = gradient.start_y * h;
    const double dx = gradient.end_x * w - sx;
    const double dy = gradient.end_y * h - sy;
    const double length = std::hypot(dx, dy);
    if (!(length > std::numeric_limits<double>::epsilon()) || gradient.stops.empty()) {
        if (gradient.stops.empty()) return single_colour(css_rgba(Rgba{}));
        return single_colour(css_color(gradient.stops.back().color, named));
    }
    const double ux = dx / length;
    const double uy = dy / length;
    const double angle = std::atan2(ux, -uy) * 180.0 / std::numbers::pi;
    const double line = std::fabs(w * ux) + std::fabs(h * uy);
    const double projection = (sx - w / 2) * ux + (sy - h / 2) * uy;
    return "linear-gradient(" + css_fixed4(angle) + "deg, " +
           css_linear_gradient_stops(gradient.stops, length, projection, line, named) + ")";
}

}  // namespace

bool uses_named_role_colors(unsigned major, unsigned minor) { return major == 0 || (major == 1 && minor < 6); }

std::string role_css(ThemeRole role, bool named) {
    const RoleCss& entry = kRoleCss[static_cast<std::size_t>(role) % std::size(kRoleCss)];
    return named ? entry.named : entry.variable;
}

std::string css_rgba(const Rgba& rgba) {
    return "rgba(" + std::to_string(css_byte(rgba.red)) + "," + std::to_string(css_byte(rgba.green)) + "," +
           std::to_string(css_byte(rgba.blue)) + "," + qel_spec::shortest_decimal(css_alpha(rgba.alpha)) + ")";
}

std::string css_color(const Color& color, bool named) {
    if (const auto* role = std::get_if<Color::RoleColor>(&color.payload);
        color.tag == Color::Tag::Role && role != nullptr && !role->alpha) {
        return role_css(role->role, named);
    }
    return css_rgba(color.resolve());
}

std::string css_fixed4(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}

std::string css_gradient_stops(const std::vector<GradientStop>& stops, bool named) {
    return joined_stops(stops, named, [](double offset) { return offset * 100; });
}

std::string css_linear_gradient_stops(const std::vector<GradientStop>& stops, double length, double projection,
                                      double line_length, bool named) {
    return joined_stops(stops, named,
                        [&](double offset) { return ((length * offset + projection) / line_length + 0.5) * 100; });
}

std::string css_gradient(const Paint& paint, double width, double height, bool named) {
    switch (paint.tag) {
        case Paint::Tag::Linear:
            return linear_css(std::get<qel_draw::canvas::LinearGradient>(paint.payload), width, height, named);
        case Paint::Tag::Radial: {
            const auto& radial = std::get<qel_draw::canvas::RadialGradient>(paint.payload);
            if (radial.stops.empty()) return "none";
            const std::string radius = css_fixed4(std::fmax(radial.radius * 100, 0.0));
            return "radial-gradient(ellipse " + radius + "% " + radius + "% at " + css_fixed4(radial.center_x * 100) +
                   "% " + css_fixed4(radial.center_y * 100) + "%, " + css_gradient_stops(radial.stops, named) + ")";
        }
        case Paint::Tag::Conic: {
            const auto& conic = std::get<qel_draw::canvas::ConicGradient>(paint.payload);
            if (conic.stops.empty()) return "none";
            return "conic-gradient(from " + css_fixed4(conic.angle + 90) + "deg at " +
                   css_fixed4(conic.center_x * 100) + "% " + css_fixed4(conic.center_y * 100) + "%, " +
                   css_gradient_stops(conic.stops, named) + ")";
        }
        case Paint::Tag::Color:
            break;
    }
    return css_color(std::get<Color>(paint.payload), named);
}

std::string surface_declarations(const ViewDecoration& decoration, double width, double height, bool inset_border,
                                 bool named) {
    std::string out;
    if (decoration.fill) {
        if (decoration.fill->tag == Paint::Tag::Color) {
            out += "background-color: " + css_color(std::get<Color>(decoration.fill->payload), named) + ";";
        } else {
            out += "background-image: " + css_gradient(*decoration.fill, width, height, named) + ";";
        }
    }
    const auto& r = decoration.radii;
    if (std::any_of(r.begin(), r.end(), [](double radius) { return radius > 0; })) {
        out += "border-radius: " + px(std::fmax(r[0], 0)) + " " + px(std::fmax(r[1], 0)) + " " +
               px(std::fmax(r[2], 0)) + " " + px(std::fmax(r[3], 0)) + ";";
    }
    std::vector<std::string> shadows;
    if (decoration.shadow) {
        const DecorationShadow& shadow = *decoration.shadow;
        shadows.push_back(px(shadow.dx) + " " + px(shadow.dy) + " " + px(std::fmax(shadow.blur, 0)) + " " +
                          css_color(shadow.color, named));
    }
    if (inset_border && decoration.border && decoration.border->width > 0) {
        shadows.push_back("inset 0 0 0 " + px(decoration.border->width) + " " +
                          css_color(decoration.border->color, named));
    }
    if (!shadows.empty()) {
        out += "box-shadow: ";
        for (std::size_t i = 0; i < shadows.size(); ++i) out += (i == 0 ? "" : ", ") + shadows[i];
        out += ";";
    }
    return out;
}

std::string surface_rule(std::uint64_t id, std::string_view declarations) {
    std::string out = ".qel-surface-" + std::to_string(id) + " { ";
    out.append(declarations);
    out += " }";
    return out;
}

std::string hex_key(const Rgba& rgba) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", hex_byte(rgba.red), hex_byte(rgba.green), hex_byte(rgba.blue));
    return buffer;
}

std::string tint_css(std::string_view css_class, std::string_view key, std::string_view text_key) {
    std::string out = "button.";
    out.append(css_class);
    out += " { background-image: image(#";
    out.append(key);
    out += "); color: #";
    out.append(text_key);
    out += "; }";
    return out;
}

std::string tint_class(const Color& tint) { return "qel-tint-" + hex_key(tint.resolve()); }

ViewDecoration derive_decoration(const qel_draw::decorators::ContainerProps& props) {
    ViewDecoration decoration;
    decoration.fill = props.background;
    if (props.border) decoration.border = DecorationBorder{props.border->color, props.border->width};
    if (props.shadow) {
        decoration.shadow =
            DecorationShadow{props.shadow->color, props.shadow->dx, props.shadow->dy, props.shadow->blur};
    }
    const double radius = std::fmax(props.corner_radius, 0.0);
    for (std::size_t corner = 0; corner < 4; ++corner) {
        decoration.radii[corner] = (props.corners & (1U << corner)) != 0 ? radius : 0.0;
    }
    decoration.clip = props.clip;
    return decoration;
}

bool decoration_is_empty(const ViewDecoration& decoration) {
    const auto& r = decoration.radii;
    return !decoration.fill && !decoration.border && !decoration.shadow && !decoration.clip &&
           std::none_of(r.begin(), r.end(), [](double radius) { return radius > 0; });
}

bool decoration_is_theme_dependent(const ViewDecoration& decoration) {
    if (decoration.fill && decoration.fill->is_theme_dependent()) return true;
    if (decoration.shadow && !decoration.shadow->color.is_literal()) return true;
    return decoration.border && !decoration.border->color.is_literal();
}

namespace {

bool same_exact(double a, double b) { return a == b; }

bool same_rgba(const Rgba& a, const Rgba& b) {
    return same_exact(a.red, b.red) && same_exact(a.green, b.green) && same_exact(a.blue, b.blue) &&
           same_exact(a.alpha, b.alpha);
}

bool same_color(const Color& a, const Color& b) {
    if (a.tag != b.tag || a.payload.index() != b.payload.index()) return false;
    if (const auto* rgba = std::get_if<Rgba>(&a.payload)) return same_rgba(*rgba, std::get<Rgba>(b.payload));
    if (const auto* pair = std::get_if<Color::LightDark>(&a.payload)) {
        const auto& other = std::get<Color::LightDark>(b.payload);
        return same_rgba(pair->light, other.light) && same_rgba(pair->dark, other.dark);
    }
    const auto& role = std::get<Color::RoleColor>(a.payload);
    const auto& other = std::get<Color::RoleColor>(b.payload);
    if (role.role != other.role || role.alpha.has_value() != other.alpha.has_value()) return false;
    return !role.alpha || same_exact(*role.alpha, *other.alpha);
}

bool same_stops(const std::vector<GradientStop>& a, const std::vector<GradientStop>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_exact(a[i].offset, b[i].offset) || !same_color(a[i].color, b[i].color)) return false;
    }
    return true;
}

}  // namespace

bool same_fill(const std::optional<Paint>& a, const std::optional<Paint>& b) {
    if (!a || !b) return !a && !b;
    if (a->tag != b->tag || a->payload.index() != b->payload.index()) return false;
    switch (a->tag) {
        case Paint::Tag::Color:
            return same_color(std::get<Color>(a->payload), std::get<Color>(b->payload));
        case Paint::Tag::Linear: {
            const auto& x = std::get<qel_draw::canvas::LinearGradient>(a->payload);
            const auto& y = std::get<qel_draw::canvas::LinearGradient>(b->payload);
            return same_exact(x.start_x, y.start_x) && same_exact(x.start_y, y.start_y) &&
                   same_exact(x.end_x, y.end_x) && same_exact(x.end_y, y.end_y) && same_stops(x.stops, y.stops);
        }
        case Paint::Tag::Radial: {
            const auto& x = std::get<qel_draw::canvas::RadialGradient>(a->payload);
            const auto& y = std::get<qel_draw::canvas::RadialGradient>(b->payload);
            return same_exact(x.center_x, y.center_x) && same_exact(x.center_y, y.center_y) &&
                   same_exact(x.radius, y.radius) && same_stops(x.stops, y.stops);
        }
        case Paint::Tag::Conic: {
            const auto& x = std::get<qel_draw::canvas::ConicGradient>(a->payload);
            const auto& y = std::get<qel_draw::canvas::ConicGradient>(b->payload);
            return same_exact(x.center_x, y.center_x) && same_exact(x.center_y, y.center_y) &&
                   same_exact(x.angle, y.angle) && same_stops(x.stops, y.stops);
        }
    }
    return false;
}

}  // namespace qel_toolkit_gtk
