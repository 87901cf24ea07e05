#include "qel_draw/theme.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

namespace qel_draw::canvas {

namespace {

struct Entry {
    unsigned char red, green, blue;
    double alpha;
};

// Indexed by ThemeRole.
constexpr Entry kLight[kThemeRoleCount] = {
    {10, 102, 255, 1},    {29, 29, 31, 1},      {110, 110, 115, 1}, {255, 255, 255, 1},
    {243, 242, 247, 1},   {60, 60, 67, 0.3},    {60, 60, 67, 0.3},  {0, 102, 204, 1},
    {60, 60, 67, 0.29},   {120, 120, 128, 0.2}, {242, 242, 247, 1}, {255, 255, 255, 1},
    {10, 102, 255, 0.25}, {255, 59, 48, 1},     {52, 199, 89, 1},   {255, 149, 0, 1},
};
constexpr Entry kDark[kThemeRoleCount] = {
    {63, 131, 255, 1},    {245, 245, 247, 1},    {152, 152, 157, 1},   {30, 30, 32, 1},
    {44, 44, 46, 1},      {235, 235, 245, 0.3},  {235, 235, 245, 0.3}, {77, 163, 255, 1},
    {84, 84, 88, 0.6},    {120, 120, 128, 0.36}, {22, 22, 24, 1},      {58, 58, 60, 1},
    {63, 131, 255, 0.35}, {255, 69, 58, 1},      {48, 209, 88, 1},     {255, 159, 10, 1},
};

thread_local std::optional<Theme> t_installed;

// The remainder of `value` by `modulus`, moved into 0..modulus.
double wrap(double value, double modulus) {
    double r = std::fmod(value, modulus);
    return r < 0 ? r + modulus : r;
}

double hsl_channel(double p, double q, double t) {
    t = wrap(t, 1);
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void append_shortest(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
        return;
    }
    // Fixed notation with the shortest round-trip digits; 1e308 needs 309 digits.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc{}) {
        out += '0';
        return;
    }
    out.append(buffer, end);
}

}  // namespace

Theme builtin_theme(bool dark) {
    const Entry* table = dark ? kDark : kLight;
    Theme theme;
    theme.dark = dark;
    for (std::size_t i = 0; i < kThemeRoleCount; ++i) {
        theme.roles[i] = Rgba{table[i].red / 255.0, table[i].green / 255.0, table[i].blue / 255.0, table[i].alpha};
    }
    return theme;
}

Theme current_theme() {
    if (t_installed) return *t_installed;
    const char* choice = std::getenv("QEL_THEME");
    return builtin_theme(choice != nullptr && std::strcmp(choice, "dark") == 0);
}

void set_theme_palette(const Theme& theme) { t_installed = theme; }

Rgba Color::resolve() const { return resolve_in(current_theme()); }

Rgba Rgba::hsla(double hue, double saturation, double lightness, double alpha) {
    double s = std::clamp(saturation, 0.0, 1.0);
    double l = std::clamp(lightness, 0.0, 1.0);
    if (s == 0) return Rgba{l, l, l, alpha};
    double h = wrap(hue, 360) / 360;
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    return Rgba{hsl_channel(p, q, h + 1.0 / 3), hsl_channel(p, q, h), hsl_channel(p, q, h - 1.0 / 3), alpha};
}

std::uint32_t Rgba::to_argb32() const {
    auto channel = [](double component) -> std::uint32_t {
        if (!(component > 0)) return 0;  // negative and NaN
        if (component > 1) return 255;
        return static_cast<std::uint32_t>(component * 255.0);
    };
    return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

std::string Rgba::fmt() const {
    std::string out;
    for (double component : {red, green, blue, alpha}) {
        if (!out.empty()) out += ' ';
        append_shortest(out, component);
    }
    return out;
}

}  // namespace qel_draw::canvas
