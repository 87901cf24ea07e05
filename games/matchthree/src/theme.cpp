#include "matchthree/theme/theme.hpp"

#include <algorithm>
#include <cstring>
#include <numbers>

#include "paint.hpp"

namespace matchthree::theme {

using namespace matchthree::paint;

Rgba hex(std::uint32_t rgb, double alpha) {
    return {static_cast<double>((rgb >> 16) & 0xff) / 255.0, static_cast<double>((rgb >> 8) & 0xff) / 255.0,
            static_cast<double>(rgb & 0xff) / 255.0, alpha};
}

const SharedParts::Part* SharedParts::find(std::uint64_t key, double radius) const {
    for (const Part& part : parts) {
        // Bit for bit: a part is only the same records where it was drawn from the same numbers.
        if (part.key == key && std::memcmp(&part.radius, &radius, sizeof radius) == 0) return &part;
    }
    return nullptr;
}

void draw_cell_candy(Painter& list, const qel_pieces::canvas::Shape* clip, const BoardTheme& theme,
                     std::uint8_t special, std::uint8_t color, double x, double y, double cell_size, double scale,
                     const CandyLook& look) {
    if (clip != nullptr) {
        qel_pieces::canvas::save(list);
        qel_pieces::canvas::clip(list, *clip);
    }
    double r = cell_size * kCandyRadius * scale;
    if (r * look.motion.scale >= 0.5) theme.draw_candy(list, special, color, look, x, y, r);
    if (clip != nullptr) qel_pieces::canvas::restore(list);
}

Points candy_outline(std::uint8_t color, double x, double y, double r) {
    constexpr double kPi = std::numbers::pi;
    switch (color) {
        case 0:
            return ellipse_points(x, y, 0.9 * r, 0.9 * r, 16, -kPi / 2, 0, 16);
        case 1:
            return quad_midpoints({Point{x, y - r}, Point{x + 0.85 * r, y}, Point{x, y + r}, Point{x - 0.85 * r, y}}, 0,
                                  8);
        case 2:
            return five_star_points(x, y, r, 0, 10);
        case 3: {
            double a = 0.85 * r, b = r, c = 0.34 * r;
            return {{x - a + c, y - b}, {x + a - c, y - b}, {x + a, y - b + c}, {x + a, y + b - c},
                    {x + a - c, y + b}, {x - a + c, y + b}, {x - a, y + b - c}, {x - a, y - b + c}};
        }
        case 4:
            return ellipse_points(x, y, r, 0.72 * r, 16, -kPi / 2, 0, 16);
        default:
            return ellipse_points(x, y, r, r, 6, 0, 0, 6);
    }
}

}  // namespace matchthree::theme

namespace matchthree::fx {

using namespace matchthree::paint;

void sparkle(qel_pieces::canvas::Painter& list, double x, double y, double size, double rotation, double alpha) {
    if (size < 0.5 || alpha <= 0.01) return;
    fill(list, circle(x, y, 0.7 * size), radial(0.5, 0.5, 0.5, {stop(0, white(0.55 * alpha)), stop(1, white(0))}));
    fill(list, polygon(sparkle_points(x, y, size, rotation, 0, 8)), Paint(white(std::min(alpha, 1.0))));
}

}  // namespace matchthree::fx
