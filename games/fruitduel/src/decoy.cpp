#include "fruitduel/decoy.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fruitduel/geometry.hpp"

namespace fruitduel::decoy {

namespace {

// No decoy reaches farther than this from the item's centre, in board units.
constexpr double kDecoyReach = 0.94;

double squared(double v) { return v * v; }

bool inside_flower(double lx, double ly) {
    double r = std::hypot(lx, ly);
    if (r <= 19.5) return true;
    // Folded onto the petal that points straight up: five petals, one every 72 degrees.
    constexpr double kPetal = 2 * std::numbers::pi / 5;
    double phi = std::atan2(lx, -ly);
    double psi = std::fmod(phi + kPetal / 2, kPetal);
    if (psi < 0) psi += kPetal;
    psi -= kPetal / 2;
    return squared(r * std::sin(psi) / 14.5) + squared((r * std::cos(psi) - 23) / 23.5) <= 1;
}

bool inside_present(double lx, double ly) {
    double ax = std::abs(lx);
    bool box = squared(std::max(ax - 29.5, 0.0)) + squared(std::max(std::abs(ly - 11.5) - 21.5, 0.0)) <= 56.25;
    bool lid = squared(std::max(ax - 37, 0.0)) + squared(std::max(std::abs(ly + 12.5) - 5.5, 0.0)) <= 30.25;
    bool bow = squared((ax - 13) / 13) + squared((ly + 30) / 10.5) <= 1;
    return box || lid || bow;
}

template <std::size_t N>
std::optional<Vec2> first_inside(const std::array<SpritePixel, N>& outline, double sin_alpha, double cos_alpha,
                                 double angle, std::uint64_t kind, std::uint64_t player) {
    Vec2 from = blade_point(player, angle, outline[0]);
    for (std::size_t i = 1; i < N; ++i) {
        Vec2 to = blade_point(player, angle, outline[i]);
        Vec2 d{to.x - from.x, to.y - from.y};
        double length_squared = d.x * d.x + d.y * d.y;
        double t = length_squared > 0 ? std::clamp(-(from.x * d.x + from.y * d.y) / length_squared, 0.0, 1.0) : 0.0;
        if (std::hypot(from.x + t * d.x, from.y + t * d.y) <= kDecoyReach) {
            auto samples = static_cast<int>(std::ceil(std::sqrt(length_squared) / kSpritePixel));
            for (int j = 0; j <= samples; ++j) {
                double f = samples > 0 ? static_cast<double>(j) / samples : 0.0;
                Vec2 p{from.x + f * d.x, from.y + f * d.y};
                double lx = (p.x * cos_alpha + p.y * sin_alpha) / kSpritePixel;
                double ly = (p.x * sin_alpha - p.y * cos_alpha) / kSpritePixel;
                if (inside(kind, lx, ly)) return p;
            }
        }
        from = to;
    }
    return std::nullopt;
}

}  // namespace

bool inside(std::uint64_t kind, double lx, double ly) {
    switch (static_cast<ItemKind>(kind)) {
        case ItemKind::Ball:
            return lx * lx + ly * ly <= 2116;
        case ItemKind::Flower:
            return inside_flower(lx, ly);
        case ItemKind::Present:
            return inside_present(lx, ly);
        default:
            return false;
    }
}

std::optional<Vec2> blade_hits_decoy(double sin_alpha, double cos_alpha, double angle, std::uint64_t kind,
                                     std::uint64_t player) {
    if (!is_decoy(kind) || kind > static_cast<std::uint64_t>(ItemKind::Ball)) return std::nullopt;
    if (auto point = first_inside(BLADE_EDGE, sin_alpha, cos_alpha, angle, kind, player)) return point;
    return first_inside(BLADE_BACK, sin_alpha, cos_alpha, angle, kind, player);
}

}  // namespace fruitduel::decoy
