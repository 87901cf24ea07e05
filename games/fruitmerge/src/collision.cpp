#include "fruitmerge/collision.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fruitmerge {

namespace {

constexpr double kSupportTolerance = 0.8;
constexpr double kRestitution = 1.06;
constexpr double kFriction = 0.35;
constexpr double kSlop = 0.05;
constexpr double kCorrection = 0.65;

double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 minus(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 scaled(Vec2 a, double s) { return {a.x * s, a.y * s}; }
double clamp_spin(double spin) { return std::clamp(spin, -kSpinLimit, kSpinLimit); }

// The mean of the outline's points that lie within the tolerance of the deepest one along `n`.
Vec2 support(std::span<const Vec2> points, Vec2 n) {
    double deepest = -std::numeric_limits<double>::infinity();
    for (Vec2 q : points) deepest = std::fmax(deepest, dot(n, q));
    Vec2 sum{};
    double count = 0;
    for (Vec2 q : points) {
        if (deepest - dot(n, q) < kSupportTolerance) {
            sum.x += q.x;
            sum.y += q.y;
            count += 1;
        }
    }
    count = std::max(count, 1.0);
    return {sum.x / count, sum.y / count};
}

struct Interval {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
};

Interval project(const Fruit& fruit, std::span<const Vec2> points, Vec2 u) {
    Interval interval;
    if (points.empty()) {
        double centre = dot(u, fruit.p);
        double r = radius_of(fruit.kind);
        return {centre - r, centre + r};
    }
    // Comparisons that are false for NaN skip it.
    for (Vec2 q : points) {
        double d = dot(u, q);
        if (d < interval.min) interval.min = d;
        if (d > interval.max) interval.max = d;
    }
    return interval;
}

// The best axis of a separating-axis search: the smallest overlap and its unit axis.
struct AxisSearch {
    const Fruit& a;
    const Fruit& b;
    std::span<const Vec2> points_a;
    std::span<const Vec2> points_b;
    double overlap = std::numeric_limits<double>::infinity();
    Vec2 axis{1, 0};

    // False when the axis separates the shapes.
    bool test_axis(Vec2 raw) {
        Vec2 u = raw.normalized();
        Interval ia = project(a, points_a, u);
        Interval ib = project(b, points_b, u);
        double overlap_here = std::fmin(ia.max, ib.max) - std::fmax(ia.min, ib.min);
        if (overlap_here <= 0) return false;
        // The first of equal overlaps wins; a NaN neither separates nor wins.
        if (overlap_here < overlap) {
            overlap = overlap_here;
            axis = u;
        }
        return true;
    }

    bool test_edges(std::span<const Vec2> points) {
        for (std::size_t i = 1; i <= points.size(); ++i) {
            Vec2 from = points[i - 1];
            Vec2 to = points[i % points.size()];
            Vec2 edge = minus(to, from);
            if (!test_axis({-edge.y, edge.x})) return false;
        }
        return true;
    }
};

// `a` is less than `b` in IEEE total order, for distances (never negative): a NaN comes last.
bool total_less(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

Vec2 nearest_point(std::span<const Vec2> points, Vec2 to) {
    Vec2 nearest = points.front();
    double best = Vec2::distance(nearest, to);
    for (std::size_t i = 1; i < points.size(); ++i) {
        double d = Vec2::distance(points[i], to);
        if (total_less(d, best)) {
            best = d;
            nearest = points[i];
        }
    }
    return nearest;
}

}  // namespace

double collide_walls(Fruit& fruit, std::span<const Vec2> points, double width, double height) {
    struct Wall {
        Vec2 n;
        double offset;
    };
    const std::array<Wall, 3> walls = {Wall{{-1, 0}, 0}, Wall{{1, 0}, width}, Wall{{0, 1}, height}};
    const double r = radius_of(fruit.kind);
    const double m = mass_of(fruit.kind);
    const double inertia = inertia_of(fruit.kind);
    double fastest = 0;
    for (const Wall& wall : walls) {
        Vec2 c = points.empty() ? Vec2{fruit.p.x + r * wall.n.x, fruit.p.y + r * wall.n.y} : support(points, wall.n);
        double depth = dot(wall.n, c) - wall.offset;
        if (!(depth > 0)) continue;
        fruit.p = minus(fruit.p, scaled(wall.n, depth));
        Vec2 lever = minus(c, fruit.p);
        Vec2 u{fruit.v.x - fruit.spin * lever.y, fruit.v.y + fruit.spin * lever.x};
        double approach = dot(wall.n, u);
        if (!(approach > 0)) continue;
        double arm = cross(lever, wall.n);
        double j = kRestitution * approach / (1 / m + arm * arm / inertia);
        fruit.v = minus(fruit.v, scaled(wall.n, j / m));
        fruit.spin = clamp_spin(fruit.spin - j * arm / inertia);
        if (wall.n.y > 0) {
            fruit.v.x *= 0.99;
            fruit.spin *= 0.995;
        }
        fastest = std::fmax(fastest, approach);
    }
    return fastest;
}

std::optional<Contact> contact(const Fruit& a, const Fruit& b, std::span<const Vec2> points_a,
                               std::span<const Vec2> points_b) {
    const Vec2 delta = minus(b.p, a.p);
    const double distance = delta.length();
    const double ra = radius_of(a.kind);
    const double rb = radius_of(b.kind);
    if (distance > kBroadPhase * (ra + rb)) return std::nullopt;
    if (points_a.empty() && points_b.empty()) {
        double overlap = ra + rb - distance;
        if (!(overlap > 0)) return std::nullopt;
        Vec2 n = distance > 1e-6 ? scaled(delta, 1 / distance) : Vec2{1, 0};
        return Contact{n, overlap, {a.p.x + ra * n.x, a.p.y + ra * n.y}};
    }
    AxisSearch search{a, b, points_a, points_b};
    if (!search.test_edges(points_a) || !search.test_edges(points_b)) return std::nullopt;
    if (!points_b.empty() && !search.test_axis(minus(nearest_point(points_b, a.p), a.p))) return std::nullopt;
    if (!points_a.empty() && !search.test_axis(minus(nearest_point(points_a, b.p), b.p))) return std::nullopt;
    Vec2 n = search.axis;
    if (dot(delta, n) < 0) n = scaled(n, -1);
    Vec2 from_a = points_a.empty() ? Vec2{a.p.x + ra * n.x, a.p.y + ra * n.y} : support(points_a, n);
    Vec2 from_b = points_b.empty() ? Vec2{b.p.x - rb * n.x, b.p.y - rb * n.y} : support(points_b, scaled(n, -1));
    return Contact{n, search.overlap, {(from_a.x + from_b.x) / 2, (from_a.y + from_b.y) / 2}};
}

double resolve_contact(Fruit& a, Fruit& b, const Contact& contact) {
    const Vec2 n = contact.normal;
    const double ma = mass_of(a.kind), mb = mass_of(b.kind);
    const double ia = inertia_of(a.kind), ib = inertia_of(b.kind);
    const Vec2 lever_a = minus(contact.point, a.p);
    const Vec2 lever_b = minus(contact.point, b.p);
    const double push = std::fmax(contact.depth - kSlop, 0) * kCorrection / (1 / ma + 1 / mb);
    a.p = minus(a.p, scaled(n, push / ma));
    b.p = Vec2{b.p.x + n.x * push / mb, b.p.y + n.y * push / mb};
    const Vec2 wa{a.v.x - a.spin * lever_a.y, a.v.y + a.spin * lever_a.x};
    const Vec2 wb{b.v.x - b.spin * lever_b.y, b.v.y + b.spin * lever_b.x};
    const Vec2 w = minus(wb, wa);
    const double approach = dot(w, n);
    if (!(approach < 0)) return 0.0;
    const double an = cross(lever_a, n), bn = cross(lever_b, n);
    const double jn = -kRestitution * approach / (1 / ma + 1 / mb + an * an / ia + bn * bn / ib);
    const Vec2 t{-n.y, n.x};
    const double at = cross(lever_a, t), bt = cross(lever_b, t);
    double jt = -dot(w, t) / (1 / ma + 1 / mb + at * at / ia + bt * bt / ib);
    jt = std::clamp(jt, -kFriction * jn, kFriction * jn);
    const Vec2 impulse{jn * n.x + jt * t.x, jn * n.y + jt * t.y};
    a.v = minus(a.v, scaled(impulse, 1 / ma));
    b.v = Vec2{b.v.x + impulse.x / mb, b.v.y + impulse.y / mb};
    a.spin = clamp_spin(a.spin - cross(lever_a, impulse) / ia);
    b.spin = clamp_spin(b.spin + cross(lever_b, impulse) / ib);
    return std::fabs(approach);
}

namespace collision {

void world_points(std::span<const Vec2> polygon, const Fruit& fruit, std::vector<Vec2>& out) {
    out.clear();
    const double size = SIZES[fruit.kind];
    const double c = std::cos(fruit.angle), s = std::sin(fruit.angle);
    for (Vec2 q : polygon) {
        out.push_back({fruit.p.x + size * (q.x * c - q.y * s), fruit.p.y + size * (q.x * s + q.y * c)});
    }
}

std::vector<Vec2> world_points(std::span<const Vec2> polygon, const Fruit& fruit) {
    std::vector<Vec2> out;
    out.reserve(polygon.size());
    world_points(polygon, fruit, out);
    return out;
}

}  // namespace collision

}  // namespace fruitmerge
