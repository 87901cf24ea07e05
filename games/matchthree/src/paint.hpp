#pragma once
// Small drawing helpers shared by the themes and the effects: colours, circles, gradients in the
// unit box of the filled shape, strokes with butt caps and miter joins.

#include <cstdint>
#include <utility>
#include <vector>

#include "matchthree/points.hpp"
#include "qel_pieces/canvas.hpp"

namespace matchthree::paint {

using qel_pieces::canvas::GradientStop;
using qel_pieces::canvas::Paint;
using qel_pieces::canvas::Painter;
using qel_pieces::canvas::Rgba;
using qel_pieces::canvas::Shape;

// The goal panel's colours for a goal met and one still needed, shared by the panel and the status line.
constexpr Rgba kMint{135.0 / 255, 244.0 / 255, 209.0 / 255, 1};
constexpr Rgba kLavender{212.0 / 255, 200.0 / 255, 233.0 / 255, 1};

using qel_pieces::canvas::with_alpha;

// c + k·(d − c) per channel, alpha included.
inline Rgba mix(const Rgba& c, const Rgba& d, double k) {
    return {c.red + k * (d.red - c.red), c.green + k * (d.green - c.green), c.blue + k * (d.blue - c.blue),
            c.alpha + k * (d.alpha - c.alpha)};
}

// c + k·(1 − c) per channel, alpha included.
inline Rgba lighten(const Rgba& c, double k) { return mix(c, Rgba{1, 1, 1, 1}, k); }

inline Rgba white(double alpha) { return {1, 1, 1, alpha}; }

inline Shape circle(double x, double y, double r) { return Shape::ellipse(x - r, y - r, 2 * r, 2 * r); }
// An ellipse centred on (x, y) with half-width hw and half-height hh.
inline Shape oval(double x, double y, double hw, double hh) { return Shape::ellipse(x - hw, y - hh, 2 * hw, 2 * hh); }

inline GradientStop stop(double offset, const Rgba& c) { return {offset, qel_pieces::canvas::Color::literal(c)}; }

inline Paint radial(double cx, double cy, double radius, std::vector<GradientStop> stops) {
    qel_pieces::canvas::RadialGradient gradient;
    gradient.stops = std::move(stops);
    gradient.center_x = cx;
    gradient.center_y = cy;
    gradient.radius = radius;
    return Paint(std::move(gradient));
}

inline Paint linear(double x0, double y0, double x1, double y1, std::vector<GradientStop> stops) {
    qel_pieces::canvas::LinearGradient gradient;
    gradient.stops = std::move(stops);
    gradient.start_x = x0;
    gradient.start_y = y0;
    gradient.end_x = x1;
    gradient.end_y = y1;
    return Paint(std::move(gradient));
}

inline void fill(Painter& list, Shape shape, Paint paint) {
    qel_pieces::canvas::fill(list, std::move(shape), std::move(paint));
}

inline void stroke(Painter& list, Shape shape, Paint paint, double width) {
    qel_pieces::canvas::stroke(list, std::move(shape), std::move(paint), qel_pieces::canvas::stroke_style(width));
}

inline Shape polygon(Points points) { return Shape::polygon(std::move(points)); }

// The polygon scaled by `k` about (x, y) and moved by (dx, dy).
inline Points transformed(const Points& points, double x, double y, double k, double dx, double dy) {
    Points out;
    out.reserve(points.size());
    for (const Point& p : points) out.push_back({x + k * (p.x - x) + dx, y + k * (p.y - y) + dy});
    return out;
}

// The texture hash of the themes: 16 bits of a mixed 32-bit value as a fraction 0..1.
inline double hash_unit(std::uint32_t h) {
    std::uint32_t v = (h ^ (h >> 15)) * 0x85ebca77u;
    return static_cast<double>((v ^ (v >> 13)) & 0xffffu) / 65535.0;
}

// A real number as an unsigned integer by truncation: negative and not-a-number give 0, values past
// the largest give the largest.
inline std::uint64_t to_unsigned(double value, double largest) {
    if (!(value > 0)) return 0;
    if (value >= largest) return static_cast<std::uint64_t>(largest);
    return static_cast<std::uint64_t>(value);
}

}  // namespace matchthree::paint
