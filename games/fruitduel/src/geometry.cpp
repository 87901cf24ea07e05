#include "fruitduel/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fruitduel {

namespace {

constexpr double kRestDegrees = -80;
constexpr double kWoundDegrees = -90;
constexpr double kSwungDegrees = 68;
// The sword holds still at a decoy's strike this long before it eases back.
constexpr double kStrikeHold = 0.2;

double degrees_at(const Sword& sword, double t) {
    double recovery = sword.failed ? 1.78 : 0.34;
    if (t <= kSwingStart) return kRestDegrees - 10 * smooth(t / kSwingStart);
    if (t <= kSwingEnd) return kWoundDegrees + 158 * smooth((t - kSwingStart) / (kSwingEnd - kSwingStart));
    return kSwungDegrees - 148 * smooth((t - kSwingEnd) / recovery);
}

}  // namespace

double smooth(double q) {
    q = std::clamp(q, 0.0, 1.0);
    return q * q * (3 - 2 * q);
}

double swing_angle(const Sword& sword, double t) {
    if (sword.failed && sword.hit && t > sword.hit_age) {
        // Knocked back: a fading shake at the strike, then the way back along the swing's path,
        // reaching the rest angle as the slow recovery ends.
        double d = t - sword.hit_age;
        double shake = -0.025 * std::exp(-12 * d) * std::abs(std::sin(18 * std::numbers::pi * d));
        double q = (d - kStrikeHold) / (kWrongActive - sword.hit_age - kStrikeHold);
        t = (1 - smooth(q)) * std::max(sword.hit_age + shake, 0.0);
    }
    return degrees_at(sword, t) * std::numbers::pi / 180;
}

Vec2 mirrored(std::uint64_t player, Vec2 point) {
    switch (player) {
        case 1:
            return {-point.x, -point.y};
        case 2:
            return {point.x, -point.y};
        case 3:
            return {-point.x, point.y};
        default:
            return point;
    }
}

Vec2 sword_point(std::uint64_t player, double angle, Vec2 frame) {
    double theta = kSpriteTurn - angle;
    double c = std::cos(theta);
    double s = std::sin(theta);
    return mirrored(player, {kPivot.x + frame.x * c + frame.y * s, kPivot.y + frame.x * s - frame.y * c});
}

Vec2 blade_point(std::uint64_t player, double angle, SpritePixel pixel) {
    return sword_point(player, angle, {(pixel.x - kHand.x) * kSpritePixel, (kHand.y - pixel.y) * kSpritePixel});
}

bool blade_touches_fruit(std::uint64_t player, double angle) {
    constexpr double kCutDistance = 0.18;
    Vec2 from = blade_point(player, angle, BLADE_EDGE[0]);
    for (std::size_t i = 1; i < BLADE_EDGE.size(); ++i) {
        Vec2 to = blade_point(player, angle, BLADE_EDGE[i]);
        Vec2 d{to.x - from.x, to.y - from.y};
        double t = std::clamp(-(from.x * d.x + from.y * d.y) / std::max(d.x * d.x + d.y * d.y, 1e-10), 0.0, 1.0);
        if (std::hypot(from.x + t * d.x, from.y + t * d.y) < kCutDistance) return true;
        from = to;
    }
    return false;
}

}  // namespace fruitduel
