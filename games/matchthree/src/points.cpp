#include "matchthree/points.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace matchthree {

namespace {

constexpr double kPi = std::numbers::pi;

template <class At>
Points generate(std::size_t first, std::size_t end, At at) {
    Points points;
    if (end > first) points.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) points.push_back(at(i));
    return points;
}

Point polar(double cx, double cy, double radius, double angle) {
    return {cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
}

}  // namespace

Points ellipse_points(double cx, double cy, double rx, double ry, std::size_t n, double phase, std::size_t first,
                      std::size_t end) {
    return generate(first, end, [&](std::size_t i) {
        double a = static_cast<double>(i) * 2 * kPi / static_cast<double>(n) + phase;
        return Point{cx + rx * std::cos(a), cy + ry * std::sin(a)};
    });
}

Points star_points(double cx, double cy, double r, std::size_t n, std::size_t first, std::size_t end) {
    return generate(first, end, [&](std::size_t i) {
        double a = static_cast<double>(i) * kPi / static_cast<double>(n) - kPi / 2;
        return polar(cx, cy, i % 2 == 0 ? r : 0.48 * r, a);
    });
}

Points sparkle_points(double cx, double cy, double r, double phase, std::size_t first, std::size_t end) {
    return generate(first, end, [&](std::size_t i) {
        return polar(cx, cy, i % 2 == 0 ? r : 0.16 * r, static_cast<double>(i) * kPi / 4 + phase);
    });
}

Points five_star_points(double cx, double cy, double r, std::size_t first, std::size_t end) {
    return generate(first, end, [&](std::size_t i) {
        return polar(cx, cy, i % 2 == 0 ? 1.08 * r : 0.52 * r, static_cast<double>(i) * kPi / 5 - kPi / 2);
    });
}

Points glint_points(double cx, double cy, double r, long long k, std::size_t first, std::size_t end) {
    double turn = k % 2 != 0 ? kPi / 4 : 0.0;
    return generate(first, end, [&](std::size_t i) {
        return polar(cx, cy, i % 2 == 0 ? r : 0.12 * r, static_cast<double>(i) * kPi / 4 + turn);
    });
}

Points tilted_ellipse_points(double cx, double cy, double a, double b, double c, double s, std::size_t first,
                             std::size_t end) {
    // The turn's cosines and sines are the same at every call (every jewel draws two such
    // highlights a frame): they are worked out once, from the same angles.
    static const std::array<Point, 14> kTurn = [] {
        std::array<Point, 14> turn;
        for (std::size_t i = 0; i < turn.size(); ++i) {
            double theta = static_cast<double>(i) * 2 * kPi / 14.0;
            turn[i] = {std::cos(theta), std::sin(theta)};
        }
        return turn;
    }();
    return generate(first, end, [&](std::size_t i) {
        Point unit;
        if (i < kTurn.size()) {
            unit = kTurn[i];
        } else {
            double theta = static_cast<double>(i) * 2 * kPi / 14.0;
            unit = {std::cos(theta), std::sin(theta)};
        }
        double x = a * unit.x;
        double y = b * unit.y;
        return Point{cx + c * x - s * y, cy + s * x + c * y};
    });
}

Points quad_midpoints(const std::array<Point, 4>& corners, std::size_t first, std::size_t end) {
    return generate(first, end, [&](std::size_t i) {
        const Point& p = corners[(i / 2) % 4];
        if (i % 2 == 0) return p;
        const Point& q = corners[(i / 2 + 1) % 4];
        return Point{(p.x + q.x) / 2, (p.y + q.y) / 2};
    });
}

Points chaikin_step(const Points& polygon, std::size_t first, std::size_t end) {
    std::size_t n = polygon.size();
    if (n == 0) return {};
    return generate(first, end, [&](std::size_t i) {
        const Point& p = polygon[(i / 2) % n];
        const Point& q = polygon[(i / 2 + 1) % n];
        double w = i % 2 == 0 ? 0.75 : 0.25;
        return Point{w * p.x + (1 - w) * q.x, w * p.y + (1 - w) * q.y};
    });
}

}  // namespace matchthree
