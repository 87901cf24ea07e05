#include "fruitduel/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fruitduel::effects {

namespace {

namespace canvas = qel_pieces::canvas;

constexpr gamekit::Rgba kSparkColour{1.0, 0.85, 0.58, 1};
constexpr gamekit::Rgba kFlashColour{1.0, 0.94, 0.79, 1};
constexpr std::array<gamekit::Rgba, 3> JUICE_COLORS = {
    gamekit::Rgba{1.0, 0.66, 0.26, 1},
    gamekit::Rgba{0.9, 0.31, 0.46, 1},
    gamekit::Rgba{0.99, 0.53, 0.44, 1},
};
// How long the sparks of a strike and the effects of a cut last, and the cut's flash.
constexpr double kSparkTime = 0.24;
constexpr double kCutEffectTime = 0.8;
constexpr double kFlashTime = 0.22;

void draw_sparks(canvas::Painter& painter, const Sword& sword) {
    double k = (sword.age - sword.hit_age) / kSparkTime;
    if (!(k >= 0 && k < 1)) return;
    double x = sword.contact.x;
    double y = sword.contact.y;
    double c = std::atan2(y, x);
    for (double direction : {c - 0.83, c, c + 0.83}) {
        double dx = std::cos(direction);
        double dy = std::sin(direction);
        double near = 0.06 + 0.55 * k;
        double far = 0.36 + 0.65 * k;
        gamekit::stroke_line(painter, canvas::with_alpha(kSparkColour, 1 - k), x + near * dx, y + near * dy,
                             x + far * dx, y + far * dy, 0.07);
    }
}

}  // namespace

void draw_glow(canvas::Painter& painter, gamekit::Rgba colour, double x, double y, double radius, double opacity) {
    gamekit::Rgba layer = canvas::with_alpha(colour, opacity / 6);
    for (int ring = 12; ring >= 1; --ring) gamekit::fill_circle(painter, layer, x, y, radius * ring / 12);
}

void draw_cut_effects(canvas::Painter& painter, const Game& game, const Images& images) {
    std::uint64_t players = std::min(game.count, kMaxPlayers);
    for (std::uint64_t i = 0; i < players; ++i) {
        const Sword& sword = game.swords[i];
        if (sword.failed && sword.hit) draw_sparks(painter, sword);
    }
    double age = game.split_age;
    if (!(age >= 0 && age < kCutEffectTime)) return;
    gamekit::Rgba juice = JUICE_COLORS[std::min<std::uint64_t>(game.item, 2)];
    double flash = std::max(0.0, 1 - age / kFlashTime);
    if (flash > 0) draw_glow(painter, kFlashColour, 0, 0, 1.75 - flash, 0.48 * flash);
    for (int j = 0; j < 9; ++j) {
        double v = ((5 * j) % 9) / 9.0;
        double g = std::min(age / (0.35 * v + 0.45), 1.0);
        double r = (v + 2.1) * g + 0.55;
        double b = game.item_angle * std::numbers::pi / 180 + 2 * std::numbers::pi * j / 9;
        double x = r * std::cos(b);
        double y = r * std::sin(b) - 0.9 * g * g;
        double m = std::min(16 * g, 1.0) * (1 - g);
        if (j % 3 == 0) {
            double size = 0.3 + 0.2 * v;
            draw_sprite(painter, images, kStarSlot, size, size, 0.5, 0.5, x, y, 1, b + g, m);
        } else {
            // A drop stretched along its flight.
            canvas::save(painter);
            canvas::transform(painter, 1.7 * std::cos(b), 1.7 * std::sin(b), -std::sin(b), std::cos(b), x, y);
            draw_glow(painter, juice, 0, 0, (1 - 0.5 * g) * (0.1 + 0.08 * v), m);
            canvas::restore(painter);
        }
    }
}

}  // namespace fruitduel::effects
