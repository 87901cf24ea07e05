#include "fruitmerge/collision.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace fruitmerge {

namespace {

constexpr double kSupportTolerance = 0.8;
constexpr double kRestitution = 1.06;
// An approach slower than two steps of gravity is a fruit lying on another or on the floor, not a
// hit: it gets no bounce. Bounced, a resting fruit would leave its support at 6 % of what gravity
// adds every step, half of what the rest test allows, and a pile would never be still.
constexpr double kRestingApproach = 2 * kGravityStep;

// How much of an approach a contact gives back: 6 % of a hit, nothing of a resting touch.
double rebound(double approach) { return approach > kRestingApproach ? kRestitution : 1.0; }
constexpr double kFriction = 0.35;
constexpr double kSlop = 0.5;
constexpr double kCorrection = 0.65;

double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 minus(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 scaled(Vec2 a, double s) { return {a.x * s, a.y * s}; }
double clamp_spin(double spin) { return std::clamp(spin, -kSpinLimit, kSpinLimit); }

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

// The axis made unit length; (0, 0) for one of length 1e-9 or less (or NaN). The square root of the
// sum of squares: the hypotenuse function's care for overflow costs a third of a full jar's step,
// and no axis here comes near the range where it matters.
Vec2 unit(Vec2 axis) {
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    if (!(length > 1e-9)) return {0, 0};
    return {axis.x / length, axis.y / length};
}

// fmin and fmax, inline: the lesser and the greater, a NaN giving way to the other number.
double lesser(double a, double b) { return (b < a || a != a) ? b : a; }
double greater(double a, double b) { return (b > a || a != a) ? b : a; }

// The best axis of a separating-axis search: the smallest overlap and its unit axis.
struct AxisSearch {
    const Fruit& a;
    const Fruit& b;
    const Outline& outline_a;
    const Outline& outline_b;
    double overlap = std::numeric_limits<double>::infinity();
    Vec2 axis{1, 0};
    // The overlap found on some axis of the test beforehand: an axis whose overlap surely exceeds
    // it is not the first with the least overlap, whatever comes before it.
    double bound = std::numeric_limits<double>::infinity();
    // How far apart the shapes lie along the axis that separated them.
    double gap = 0;

    // False when the unit axis `u` separates the shapes, given their extents along it.
    bool test(Vec2 u, Interval ia, Interval ib) {
        const double overlap_here = lesser(ia.max, ib.max) - greater(ia.min, ib.min);
        if (overlap_here <= 0) {
            gap = -overlap_here;
            return false;
        }
        // The first of equal overlaps wins; a NaN neither separates nor wins.
        if (overlap_here < overlap) {
            overlap = overlap_here;
            axis = u;
        }
        return true;
    }

    bool test_axis(Vec2 raw) {
        const Vec2 u = unit(raw);
        // Each outline covers a disc about its centre (a circle is one): when even those overlap by
        // as much as the best so far, the axis neither separates nor wins.
        const double inner_a = outline_a.points.empty() ? radius_of(a.kind) : outline_a.inner;
        const double inner_b = outline_b.points.empty() ? radius_of(b.kind) : outline_b.inner;
        if (inner_a > 0 && inner_b > 0) {
            const double at_a = dot(u, a.p), at_b = dot(u, b.p);
            const double at_least = lesser(at_a + inner_a, at_b + inner_b) - greater(at_a - inner_a, at_b - inner_b);
            if (at_least > 0 && at_least >= overlap) return true;
        }
        return test(u, project(a, outline_a.points, u), project(b, outline_b.points, u));
    }

    // The edge normals of `own`, whose extents along them are known, against the other's points.
    // The overlap on the edge normal of `own` that lies closest to the line of the centres, where
    // two round fruits usually overlap least: its figure bounds the search.
    double likely_overlap(const Outline& own, const Fruit& other_fruit, const Outline& other, Vec2 delta) const {
        std::size_t best = own.normals.size();
        double along = -1;
        for (std::size_t i = 0; i < own.normals.size(); ++i) {
            const double d = std::fabs(dot(own.normals[i], delta));
            if (d > along) {
                along = d;
                best = i;
            }
        }
        if (best == own.normals.size()) return std::numeric_limits<double>::infinity();
        const Vec2 u = own.normals[best];
        const double at = dot(u, own.origin);
        const Interval theirs = project(other_fruit, other.points, u);
        return lesser(at + own.high[best], theirs.max) - greater(at + own.low[best], theirs.min);
    }

    bool test_edges(const Outline& own, const Fruit& other_fruit, const Outline& other, bool own_is_a) {
        for (std::size_t i = 0; i < own.normals.size(); ++i) {
            const Vec2 u = own.normals[i];
            const double at = dot(u, own.origin);
            const Interval mine{at + own.low[i], at + own.high[i]};
            if (other.outer < std::numeric_limits<double>::infinity()) {
                // Nothing of the other outline lies beyond this disc: when even the disc misses, the
                // axis separates.
                const double centre = dot(u, other.origin);
                const double at_most = lesser(mine.max, centre + other.outer) - greater(mine.min, centre - other.outer);
                if (at_most <= 0) return false;
            }
            if (other.inner > 0) {
                // The other outline covers this disc, so its overlap with this one is at least the
                // disc's: when that already reaches the best, the axis neither separates nor wins.
                const double centre = dot(u, other.origin);
                const Interval covered{centre - other.inner, centre + other.inner};
                const double at_least = lesser(mine.max, covered.max) - greater(mine.min, covered.min);
                if (at_least > 0 && (at_least >= overlap || at_least > bound)) continue;
            }
            const Interval theirs = project(other_fruit, other.points, u);
            if (!(own_is_a ? test(u, mine, theirs) : test(u, theirs, mine))) return false;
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

double squared_distance(Vec2 a, Vec2 b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The first of the nearest points; squared distances order the points as their distances do.
Vec2 nearest_point(std::span<const Vec2> points, Vec2 to) {
    Vec2 nearest = points.front();
    double best = squared_distance(nearest, to);
    for (std::size_t i = 1; i < points.size(); ++i) {
        double d = squared_distance(points[i], to);
        if (total_less(d, best)) {
            best = d;
            nearest = points[i];
        }
    }
    return nearest;
}

// Where two touching outlines meet, given the normal from `a` to `b`: along the normal, midway
// between the deepest points of the two; across it, the middle of the stretch where the points by
// which each bears on the other (those within the tolerance of its deepest) overlap. A small fruit's
// corner pressing on a large one's face meets it at the corner, not halfway to the face's middle: a
// point off to the side turns the fruit as it is pushed, and a fruit so held in a pocket spins and
// presses in for ever, at hundreds of units a second.
Vec2 contact_point(const Fruit& a, const Fruit& b, std::span<const Vec2> points_a, std::span<const Vec2> points_b,
                   Vec2 n) {
    const Vec2 t{-n.y, n.x};
    struct Bearing {
        double deepest;
        double low;
        double high;
    };
    auto bearing = [&](const Fruit& fruit, std::span<const Vec2> points, Vec2 towards) {
        if (points.empty()) {
            const double r = radius_of(fruit.kind);
            const Vec2 q{fruit.p.x + r * towards.x, fruit.p.y + r * towards.y};
            return Bearing{dot(towards, q), dot(t, q), dot(t, q)};
        }
        double deepest = -std::numeric_limits<double>::infinity();
        for (Vec2 q : points) deepest = greater(deepest, dot(towards, q));
        Bearing found{deepest, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (Vec2 q : points) {
            if (deepest - dot(towards, q) < kSupportTolerance) {
                found.low = lesser(found.low, dot(t, q));
                found.high = greater(found.high, dot(t, q));
            }
        }
        return found;
    };
    const Bearing from_a = bearing(a, points_a, n);
    const Bearing from_b = bearing(b, points_b, scaled(n, -1));
    // Along the normal: midway between A's deepest (along n) and B's (along -n, so negated).
    const double along = (from_a.deepest - from_b.deepest) / 2;
    // Across: the middle of the overlap of the two stretches, or of the gap between them when they
    // miss.
    const double low = greater(from_a.low, from_b.low), high = lesser(from_a.high, from_b.high);
    const double across = (low + high) / 2;
    return {n.x * along + t.x * across, n.y * along + t.y * across};
}

}  // namespace

namespace {

struct Wall {
    Vec2 n;
    double offset;
};

std::array<Wall, 3> walls_of(double width, double height) {
    return {Wall{{-1, 0}, 0}, Wall{{1, 0}, width}, Wall{{0, 1}, height}};
}

// The points by which an outline bears on a wall: those within the tolerance of the deepest, the
// circle's deepest point for a circle. At most the outline's own points; `out` is cleared first.
void bearing_points(const Fruit& fruit, std::span<const Vec2> points, Vec2 n, std::vector<Vec2>& out) {
    out.clear();
    if (points.empty()) {
        const double r = radius_of(fruit.kind);
        out.push_back({fruit.p.x + r * n.x, fruit.p.y + r * n.y});
        return;
    }
    double deepest = -std::numeric_limits<double>::infinity();
    for (Vec2 q : points) deepest = greater(deepest, dot(n, q));
    for (Vec2 q : points) {
        if (deepest - dot(n, q) < kSupportTolerance) out.push_back(q);
    }
}

// How far the outline reaches along `n`: the deepest of its points, or of the circle.
double deepest_along(const Fruit& fruit, std::span<const Vec2> points, Vec2 n) {
    if (points.empty()) {
        const double r = radius_of(fruit.kind);
        return dot(n, Vec2{fruit.p.x + r * n.x, fruit.p.y + r * n.y});
    }
    double deepest = -std::numeric_limits<double>::infinity();
    for (Vec2 q : points) deepest = greater(deepest, dot(n, q));
    return deepest;
}

// How fast the fruit's point at `lever` from its centre moves along `n`.
double normal_speed(const Fruit& fruit, Vec2 lever, Vec2 n) {
    return dot(n, Vec2{fruit.v.x - fruit.spin * lever.y, fruit.v.y + fruit.spin * lever.x});
}

// One wall's response to a fruit already moved out of it: impulses at the two outermost points it
// bears on (one for a circle or a single point), so that neither is left moving into the wall. An
// outline lying on a face bears on both ends of it; a single impulse at their middle, off the line
// through the centre, would turn the fruit on every step and keep it rocking. `target[k]` is how fast
// point k is to leave the wall (its bounce); neither impulse pulls. Solved exactly: both points
// pressing, then either alone.
void bear_on(Fruit& fruit, Vec2 n, std::span<const Vec2> bearing, std::span<const double> target, double m,
             double inertia, std::array<double, 2>& held, std::array<double, 2>& bounce, bool& met, bool bounces) {
    // The two ends of the bearing points along the wall.
    const Vec2 t{-n.y, n.x};
    std::size_t first = 0, last = 0;
    for (std::size_t k = 1; k < bearing.size(); ++k) {
        if (dot(t, bearing[k]) < dot(t, bearing[first])) first = k;
        if (dot(t, bearing[k]) > dot(t, bearing[last])) last = k;
    }
    const Vec2 lever1 = minus(bearing[first], fruit.p), lever2 = minus(bearing[last], fruit.p);
    const double arm1 = cross(lever1, n), arm2 = cross(lever2, n);
    // How fast each point must stop moving into the wall, and how an impulse at one moves both.
    const double a11 = 1 / m + arm1 * arm1 / inertia, a22 = 1 / m + arm2 * arm2 / inertia;
    const double a12 = 1 / m + arm1 * arm2 / inertia;
    // The speeds as they would be without what the wall has pushed with so far in this step: the
    // impulses solved are the totals, so a wall that pushed too hard (a fruit above has since let up)
    // gives some back rather than leaving the fruit leaving it.
    // A hit's bounce is fixed when the wall first meets the fruit in the step, as a pair's is: met
    // again, a fruit already leaving at its bounce keeps it.
    if (!met) {
        bounce = bounces ? std::array<double, 2>{target[first], target[last]} : std::array<double, 2>{};
        met = true;
    }
    const double b1 = normal_speed(fruit, lever1, n) + bounce[0] + a11 * held[0] + a12 * held[1];
    const double b2 = normal_speed(fruit, lever2, n) + bounce[1] + a12 * held[0] + a22 * held[1];
    double j1 = 0, j2 = 0;
    const double det = a11 * a22 - a12 * a12;
    bool solved = false;
    if (first != last && det > 1e-12 * a11 * a22) {
        j1 = (b1 * a22 - b2 * a12) / det;
        j2 = (b2 * a11 - b1 * a12) / det;
        solved = j1 >= 0 && j2 >= 0;
    }
    if (!solved) {
        // One point alone: the one whose impulse leaves the other clear, else the one pressing more.
        const double only1 = std::fmax(b1 / a11, 0.0), only2 = std::fmax(b2 / a22, 0.0);
        const bool one_clears = b2 - a12 * only1 <= 0;
        const bool two_clears = b1 - a12 * only2 <= 0;
        if (first == last || (one_clears && !(two_clears && only2 > only1))) {
            j1 = only1;
            j2 = 0;
        } else if (two_clears) {
            j1 = 0;
            j2 = only2;
        } else {
            j1 = only1 >= only2 ? only1 : 0;
            j2 = only1 >= only2 ? 0 : only2;
        }
    }
    const double d1 = j1 - held[0], d2 = j2 - held[1];
    held = {j1, j2};
    fruit.v = minus(fruit.v, scaled(n, (d1 + d2) / m));
    fruit.spin = clamp_spin(fruit.spin - (d1 * arm1 + d2 * arm2) / inertia);
}

// Moves the fruit out of each wall by its deepest point (the whole outline then lies inside, to the
// rounding of the sums) and answers the wall with impulses at the points bearing on it. Returns the
// largest approach of the fruit's contact point (the middle of the bearing points) into a wall.
double hold_in_walls(Fruit& fruit, std::span<const Vec2> points, double width, double height, bool floor_drag,
                     double touch, WallImpulses& held) {
    const double m = mass_of(fruit.kind);
    const double inertia = inertia_of(fruit.kind);
    double fastest = 0;
    // The points are placed at the centre the fruit had on entry; a push out of a wall moves them
    // with it.
    Vec2 shift{};
    thread_local std::vector<Vec2> moved;
    thread_local std::vector<Vec2> bearing;
    std::array<double, 256> targets{};
    // In a corner the floor's impulse turns the fruit, which may set it moving into the wall again:
    // the walls are answered again until none acts, a few rounds at most.
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        bool acted = false;
        const std::array<Wall, 3> walls = walls_of(width, height);
        for (std::size_t w = 0; w < walls.size(); ++w) {
            const Wall& wall = walls[w];
            if (shift.x != 0 || shift.y != 0) {
                moved.resize(points.size());
                for (std::size_t k = 0; k < points.size(); ++k) {
                    moved[k] = {points[k].x + shift.x, points[k].y + shift.y};
                }
                points = moved;
                shift = {};
            }
            // Most walls lie well away from most fruits near one: they are passed over before their
            // bearing points are gathered.
            if (!(deepest_along(fruit, points, wall.n) - wall.offset > -touch)) continue;
            bearing_points(fruit, points, wall.n, bearing);
            double deepest = -std::numeric_limits<double>::infinity();
            Vec2 middle{};
            for (Vec2 q : bearing) {
                deepest = greater(deepest, dot(wall.n, q));
                middle = {middle.x + q.x, middle.y + q.y};
            }
            middle = scaled(middle, 1 / static_cast<double>(bearing.size()));
            const double depth = deepest - wall.offset;
            if (!(depth > -touch)) continue;
            if (depth > 0) {
                fruit.p = minus(fruit.p, scaled(wall.n, depth));
                shift = {shift.x - wall.n.x * depth, shift.y - wall.n.y * depth};
                for (Vec2& q : bearing) q = minus(q, scaled(wall.n, depth));
                middle = minus(middle, scaled(wall.n, depth));
                acted = true;
            }
            const double approach = normal_speed(fruit, minus(middle, fruit.p), wall.n);
            const std::size_t count = std::min<std::size_t>(bearing.size(), targets.size());
            bool pressing = false;
            for (std::size_t k = 0; k < count; ++k) {
                const double into = normal_speed(fruit, minus(bearing[k], fruit.p), wall.n);
                targets[k] = (rebound(into) - 1) * std::fmax(into, 0.0);
                pressing = pressing || into > 0;
            }
            if (!pressing && held.at[w][0] == 0 && held.at[w][1] == 0) continue;
            bear_on(fruit, wall.n, std::span(bearing).first(count), std::span(targets).first(count), m, inertia,
                    held.at[w], held.bounce[w], held.met[w], held.bounces);
            if (!pressing) continue;
            acted = true;
            if (floor_drag && round == 0 && wall.n.y > 0) {
                fruit.v.x *= 0.99;
                fruit.spin *= 0.995;
            }
            if (round == 0) fastest = std::fmax(fastest, approach);
        }
        if (!acted) break;
    }
    return fastest;
}

}  // namespace

double collide_walls(Fruit& fruit, std::span<const Vec2> points, double width, double height) {
    WallImpulses held;
    return collide_walls(fruit, points, width, height, held);
}

double collide_walls(Fruit& fruit, std::span<const Vec2> points, double width, double height, WallImpulses& held) {
    return hold_in_walls(fruit, points, width, height, true, 0, held);
}

void edge_normals(std::span<const Vec2> points, std::vector<Vec2>& normals, std::vector<double>& low,
                  std::vector<double>& high) {
    normals.clear();
    low.clear();
    high.clear();
    for (std::size_t i = 1; i <= points.size(); ++i) {
        const Vec2 edge = minus(points[i % points.size()], points[i - 1]);
        const Vec2 u = unit({-edge.y, edge.x});
        const Interval extent = project(Fruit{}, points, u);
        normals.push_back(u);
        low.push_back(extent.min);
        high.push_back(extent.max);
    }
}

std::optional<Contact> contact(const Fruit& a, const Fruit& b, std::span<const Vec2> points_a,
                               std::span<const Vec2> points_b) {
    std::vector<Vec2> normals_a, normals_b;
    std::vector<double> low_a, high_a, low_b, high_b;
    edge_normals(points_a, normals_a, low_a, high_a);
    edge_normals(points_b, normals_b, low_b, high_b);
    Outline outline_a{points_a, normals_a, low_a, high_a};
    Outline outline_b{points_b, normals_b, low_b, high_b};
    return outline_contact(a, b, outline_a, outline_b);
}

namespace {

// Two fruits without outlines touch as circles, along the line between their centres.
std::optional<Contact> circles_contact(const Fruit& a, Vec2 delta, double distance, double ra, double rb) {
    double overlap = ra + rb - distance;
    if (!(overlap > 0)) return std::nullopt;
    Vec2 n = distance > 1e-6 ? scaled(delta, 1 / distance) : Vec2{1, 0};
    return Contact{n, overlap, {a.p.x + ra * n.x, a.p.y + ra * n.y}};
}

}  // namespace

std::optional<Contact> outline_contact(const Fruit& a, const Fruit& b, const Outline& outline_a,
                                       const Outline& outline_b) {
    const std::span<const Vec2> points_a = outline_a.points;
    const std::span<const Vec2> points_b = outline_b.points;
    const Vec2 delta = minus(b.p, a.p);
    const double distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const double ra = radius_of(a.kind);
    const double rb = radius_of(b.kind);
    if (distance > kBroadPhase * (ra + rb)) return std::nullopt;
    if (points_a.empty() && points_b.empty()) return circles_contact(a, delta, distance, ra, rb);
    AxisSearch search{a, b, outline_a, outline_b};
    search.bound = std::fmin(search.likely_overlap(outline_a, b, outline_b, delta),
                             search.likely_overlap(outline_b, a, outline_a, delta));
    // That edge normal is one the test visits: when it separates, so does the test.
    if (search.bound <= 0) return std::nullopt;
    if (!search.test_edges(outline_a, b, outline_b, true) || !search.test_edges(outline_b, a, outline_a, false)) {
        return std::nullopt;
    }
    if (!points_b.empty() && !search.test_axis(minus(nearest_point(points_b, a.p), a.p))) return std::nullopt;
    if (!points_a.empty() && !search.test_axis(minus(nearest_point(points_a, b.p), b.p))) return std::nullopt;
    Vec2 n = search.axis;
    if (dot(delta, n) < 0) n = scaled(n, -1);
    return Contact{n, search.overlap, contact_point(a, b, points_a, points_b, n)};
}

std::optional<Contact> nearby_contact(const Fruit& a, const Fruit& b, const Outline& outline_a,
                                      const Outline& outline_b, double margin) {
    const std::span<const Vec2> points_a = outline_a.points;
    const std::span<const Vec2> points_b = outline_b.points;
    const Vec2 delta = minus(b.p, a.p);
    const double distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const double ra = radius_of(a.kind);
    const double rb = radius_of(b.kind);
    if (points_a.empty() && points_b.empty()) {
        const double overlap = ra + rb - distance;
        if (!(overlap > -margin)) return std::nullopt;
        const Vec2 n = distance > 1e-6 ? scaled(delta, 1 / distance) : Vec2{1, 0};
        return Contact{n, overlap, {a.p.x + (ra - overlap / 2) * n.x, a.p.y + (ra - overlap / 2) * n.y}};
    }
    double best = std::numeric_limits<double>::infinity();
    Vec2 axis{1, 0};
    // False when the axis parts the two by `margin` or more; otherwise the least overlap so far.
    auto consider = [&](Vec2 u, Interval ia, Interval ib) {
        const double overlap = lesser(ia.max, ib.max) - greater(ia.min, ib.min);
        if (overlap <= -margin) return false;
        if (overlap < best) {
            best = overlap;
            axis = u;
        }
        return true;
    };
    auto edges = [&](const Outline& own, const Fruit& other_fruit, const Outline& other, bool own_is_a) {
        for (std::size_t i = 0; i < own.normals.size(); ++i) {
            const Vec2 u = own.normals[i];
            // A zero edge has no direction to part the two along.
            if (u.x == 0 && u.y == 0) continue;
            const double at = dot(u, own.origin);
            const Interval mine{at + own.low[i], at + own.high[i]};
            const double centre = dot(u, other_fruit.p);
            const double outer = other.points.empty() ? radius_of(other_fruit.kind) : other.outer;
            // Nothing of the other lies beyond its outer disc: when even that is parted by the margin,
            // so is the other.
            if (lesser(mine.max, centre + outer) - greater(mine.min, centre - outer) <= -margin) return false;
            const double inner = other.points.empty() ? radius_of(other_fruit.kind) : other.inner;
            if (inner > 0) {
                // The other covers its inner disc: an axis on which even that overlaps by the least so
                // far neither parts them nor is the least.
                const double at_least = lesser(mine.max, centre + inner) - greater(mine.min, centre - inner);
                if (at_least >= best) continue;
            }
            const Interval theirs = project(other_fruit, other.points, u);
            if (!(own_is_a ? consider(u, mine, theirs) : consider(u, theirs, mine))) return false;
        }
        return true;
    };
    auto corner = [&](std::span<const Vec2> points, Vec2 from) {
        const Vec2 u = unit(minus(nearest_point(points, from), from));
        if (u.x == 0 && u.y == 0) return true;
        return consider(u, project(a, points_a, u), project(b, points_b, u));
    };
    if (!edges(outline_a, b, outline_b, true) || !edges(outline_b, a, outline_a, false)) return std::nullopt;
    if (!points_b.empty() && !corner(points_b, a.p)) return std::nullopt;
    if (!points_a.empty() && !corner(points_a, b.p)) return std::nullopt;
    if (!(best < std::numeric_limits<double>::infinity())) return std::nullopt;
    Vec2 n = axis;
    if (dot(delta, n) < 0) n = scaled(n, -1);
    return Contact{n, best, contact_point(a, b, points_a, points_b, n)};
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
    const double jn = -rebound(-approach) * approach / (1 / ma + 1 / mb + an * an / ia + bn * bn / ib);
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
