// The contacts of one step of the jar, solved as rigid-body engines solve them: they are found once
// (between fruits, and with the walls and floor), before anything moves, including those a fruit
// will reach within the step; their impulses start from the last step's and are solved over the
// passes on velocities alone; the fruits then move with what the contacts left them; and what
// overlap is left past a small slop is pushed out on positions alone, which adds no speed. No step
// ends with more energy (motion and height) than it began with.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "contacts.hpp"
#include "fruitmerge/collision.hpp"
#include "fruitmerge/model.hpp"

namespace fruitmerge::contacts {

namespace {

constexpr double kWallCueSpeed = 220;
constexpr double kFruitCueSpeed = 360;
constexpr std::size_t kFruitCuesBelow = 10;
// The passes over the contacts' velocities, and over the overlap left once the fruits moved.
constexpr std::size_t kVelocityPasses = 6;
constexpr std::size_t kPositionPasses = 3;
// Restitution 0.06 for a hit; an approach slower than two steps of gravity is a fruit lying on
// another or on the floor, and gets no bounce (bounced, a resting fruit would leave its support at
// 6 % of what gravity adds every step, and a pile would never be still).
constexpr double kBounce = 0.06;
constexpr double kRestingSpeed = 2 * kGravityStep;
constexpr double kFruitFriction = 0.35;
// Outlines resting on each other touch along a stretch, not at a point: turning one against the
// other lifts an end, which takes a twist up to the normal push times about a tenth of the smaller
// fruit's radius. Without it a fruit pivots on a single point and rocks for ever.
constexpr double kRollingShare = 0.1;
// Overlap up to the slop is left alone; beyond it the position passes push out a fifth of the rest
// a pass, at most kMostCorrection, as a reference engine does.
constexpr double kOverlapSlop = 0.5;
constexpr double kCorrectionShare = 0.2;
constexpr double kMostCorrection = 20;
// Contacts are kept from this far apart on, beyond what the two may close within the step.
constexpr double kSpeculative = 1;
// How near the floor a fruit counts as lying on it, for the floor's drag.
constexpr double kOnFloor = 0.05;
// A fruit made by a merge is pushed out of its neighbours, and they out of theirs, in at most this
// many rounds of finding the overlaps and pushing.
constexpr int kSeparationRounds = 24;
// A stored jar is pulled apart in at most this many: a jar play left needs a few, one that cannot
// be pulled apart within the jar never gets there.
constexpr int kLoadSeparationRounds = 400;

double along(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double turning(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// The velocity of the fruit's point at `lever` from its centre.
template <typename Body>
Vec2 point_velocity(const Body& fruit, Vec2 lever) {
    return {fruit.v.x - fruit.spin * lever.y, fruit.v.y + fruit.spin * lever.x};
}

// The fruits' outlines placed for the step. A fruit's angle changes only in the motion part of a
// step, so its turned and scaled points are kept for the step and moved to its centre again only
// when the centre moved: the same sums `collision::world_points` makes, without the trigonometry.
class PlacedOutlines {
    struct Entry;

public:
    // The entries' room is kept from step to step (a step would otherwise allocate five lists per
    // fruit); what they hold is worked out again in every step.
    PlacedOutlines(const Shapes& shapes, std::size_t count) : shapes_(shapes), cache_(room()) {
        if (cache_.size() < count) cache_.resize(count);
        for (Entry& entry : cache_) entry.turned = false;
    }

    std::span<const Vec2> of(const Fruit& fruit, std::size_t index) {
        Entry* turned = turn(fruit, index);
        if (turned == nullptr) return {};
        Entry& entry = *turned;
        if (!entry.placed || entry.p != fruit.p) {
            entry.points.resize(entry.offsets.size());
            for (std::size_t k = 0; k < entry.offsets.size(); ++k) {
                entry.points[k] = {fruit.p.x + entry.offsets[k].x, fruit.p.y + entry.offsets[k].y};
            }
            entry.p = fruit.p;
            entry.placed = true;
        }
        return entry.points;
    }

    // The fruit's outline turned and scaled about its centre, not yet placed; none for a circle.
    Entry* turn(const Fruit& fruit, std::size_t index) {
        if (fruit.kind >= shapes_.size() || shapes_[fruit.kind].empty()) return nullptr;
        Entry& entry = cache_[index];
        if (!entry.turned || entry.angle != fruit.angle || entry.kind != fruit.kind) {
            const std::vector<Vec2>& polygon = shapes_[fruit.kind];
            const double size = SIZES[fruit.kind];
            const double c = std::cos(fruit.angle), s = std::sin(fruit.angle);
            entry.offsets.clear();
            entry.reach = 0;
            for (Vec2 q : polygon) {
                entry.offsets.push_back({size * (q.x * c - q.y * s), size * (q.x * s + q.y * c)});
                const Vec2 placed = entry.offsets.back();
                entry.reach = std::max(entry.reach, std::sqrt(placed.x * placed.x + placed.y * placed.y));
            }
            edge_normals(entry.offsets, entry.normals, entry.low, entry.high);
            // The nearest edge line from the centre, when the centre lies inside the outline: a
            // little short of it, for the rounding of the placed points.
            entry.inner = std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < entry.normals.size(); ++k) {
                entry.inner = std::min(entry.inner, std::min(entry.high[k], -entry.low[k]));
            }
            entry.inner = entry.inner > 0 && !entry.normals.empty() ? entry.inner * (1 - 1e-9) - 1e-9 : 0;
            entry.angle = fruit.angle;
            entry.kind = fruit.kind;
            entry.turned = true;
            entry.placed = false;
        }
        return &entry;
    }

    // The placed outline with its edge normals, for the contact test.
    Outline outline(const Fruit& fruit, std::size_t index) {
        std::span<const Vec2> points = of(fruit, index);
        if (points.empty()) return {};
        const Entry& entry = cache_[index];
        return {
            points,       entry.normals, entry.low, entry.high, fruit.p, entry.inner, entry.reach * (1 + 1e-9) + 1e-9,
            entry.offsets};
    }

    // How far the fruit's outline reaches from its centre (its radius for a circle), a little
    // generously: two fruits further apart than their reaches together cannot touch.
    double reach(const Fruit& fruit, std::size_t index) {
        const Entry* entry = turn(fruit, index);
        if (entry == nullptr || entry->offsets.empty()) return radius_of(fruit.kind);
        return entry->reach * (1 + 1e-9) + 1e-9;
    }

private:
    struct Entry {
        std::vector<Vec2> offsets;
        std::vector<Vec2> points;
        std::vector<Vec2> normals;
        std::vector<double> low;
        std::vector<double> high;
        Vec2 p{};
        double angle = 0;
        double reach = 0;
        double inner = 0;
        std::uint64_t kind = 0;
        bool turned = false;
        bool placed = false;
    };
    static std::vector<Entry>& room() {
        thread_local std::vector<Entry> entries;
        return entries;
    }
    const Shapes& shapes_;
    std::vector<Entry>& cache_;
};

bool mergeable(const Fruit& a, const Fruit& b) {
    return a.kind == b.kind && a.merge_age >= kMergeWait && b.merge_age >= kMergeWait;
}

struct Face {
    Vec2 n;
    double offset;
};
constexpr std::array<Face, 3> kWalls = {Face{{-1, 0}, 0}, Face{{1, 0}, kWidth}, Face{{0, 1}, kDepth}};

// What the velocity passes change of a fruit, kept together and apart from the rest of it.
struct Body {
    Vec2 v{};
    double spin = 0;
};

// A contact between fruits `i` < `j`, its normal from i to j, as found before the step's motion.
struct PairContact {
    std::size_t i = 0;
    std::size_t j = 0;
    Vec2 n{};
    Vec2 lever_a{};
    Vec2 lever_b{};
    // Apart (positive) or overlapping (negative) along the normal.
    double gap = 0;
    // The impulses that change the speeds along the normal, the tangent and the twist by one unit.
    double normal_mass = 0;
    double tangent_mass = 0;
    double rolling_mass = 0;
    // The levers crossed with the normal and the tangent, the masses and inertias inverted, and the
    // most twist per unit of normal impulse.
    double arm_an = 0, arm_bn = 0, arm_at = 0, arm_bt = 0;
    double ma = 0, mb = 0, ia = 0, ib = 0;
    double roll_share = 0;
    // The speed along the normal the pair is to part at, at least (negative: may close at).
    double target = 0;
    double normal = 0;
    double tangent = 0;
    double rolling = 0;
};

// A point by which fruit `i` bears on a wall: one of the two ends of its bearing points.
struct WallContact {
    std::size_t i = 0;
    std::uint8_t wall = 0;
    std::uint8_t end = 0;
    Vec2 lever{};
    double gap = 0;
    double arm = 0;
    double mass = 0;
    // The speed the point is to leave the wall at, at least (negative: may approach it at).
    double target = 0;
    double normal = 0;
};

// What a step works in, kept from step to step so that a step allocates nothing once warm.
struct Scratch {
    std::vector<std::size_t> order;
    std::vector<double> reach;
    std::vector<double> motion;
    std::vector<double> inverse_mass;
    std::vector<double> inverse_inertia;
    std::vector<Vec2> start;
    std::vector<PairContact> pairs;
    std::vector<WallContact> walls;
    std::vector<Vec2> points;
    std::vector<Vec2> bearing;
    std::vector<std::pair<std::size_t, std::size_t>> merges;
    std::vector<bool> merging;
    std::vector<bool> dragged;
    std::vector<Body> bodies;
    std::vector<double> energy;
    std::vector<Vec2> moved;
    std::vector<Vec2> pushed;
};
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// The speed the contact is to part at: 6 % of a hit's approach when the two meet within the step;
// otherwise they may close the gap between them, and no more.
double target_of(double approach, double gap) {
    if (approach > kRestingSpeed && approach * kStep >= gap) return kBounce * approach;
    return gap > 0 ? -gap / kStep : 0;
}

// Whether the approach at `approach` meets within the step across `gap`: a hit, for the cues.
bool hits(double approach, double gap) { return approach > 0 && approach * kStep >= gap; }

// Every fruit's reach, how far it may move in the step, and its mass and inertia inverted.
void measure(const std::vector<Fruit>& fruits, PlacedOutlines& outlines, Scratch& s) {
    const std::size_t count = fruits.size();
    s.reach.resize(count);
    s.motion.resize(count);
    s.inverse_mass.resize(count);
    s.inverse_inertia.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Fruit& fruit = fruits[i];
        s.reach[i] = outlines.reach(fruit, i);
        const double speed = std::sqrt(fruit.v.x * fruit.v.x + fruit.v.y * fruit.v.y);
        s.motion[i] = std::isfinite(speed) ? (speed + std::fabs(fruit.spin) * s.reach[i]) * kStep : 0;
        s.inverse_mass[i] = 1 / mass_of(fruit.kind);
        s.inverse_inertia[i] = 1 / inertia_of(fruit.kind);
    }
}

// Calls `visit(i, j, margin)` for every pair i < j near enough to meet within the step (plus
// `extra`), found by sweeping the centres along x; pairs come in no particular order.
template <typename Visit>
void sweep_pairs(const std::vector<Fruit>& fruits, Scratch& s, double extra, Visit&& visit) {
    const std::size_t count = fruits.size();
    s.order.resize(count);
    for (std::size_t i = 0; i < count; ++i) s.order[i] = i;
    // NaN centres sort last and meet nothing.
    auto x_of = [&](std::size_t i) {
        const double x = fruits[i].p.x;
        return std::isnan(x) ? std::numeric_limits<double>::infinity() : x;
    };
    std::sort(s.order.begin(), s.order.end(), [&](std::size_t a, std::size_t b) { return x_of(a) < x_of(b); });
    double widest = 0;
    for (std::size_t i = 0; i < count; ++i) widest = std::fmax(widest, s.reach[i] + s.motion[i]);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = s.order[k];
        const double extent_i = s.reach[i] + s.motion[i] + extra;
        const double xi = x_of(i);
        for (std::size_t l = k + 1; l < count; ++l) {
            const std::size_t j = s.order[l];
            if (!(x_of(j) - xi <= extent_i + widest)) break;
            const double within = extent_i + s.reach[j] + s.motion[j];
            const double dx = fruits[j].p.x - fruits[i].p.x, dy = fruits[j].p.y - fruits[i].p.y;
            if (!(std::fabs(dx) <= within && std::fabs(dy) <= within)) continue;
            if (dx * dx + dy * dy > within * within) continue;
            visit(std::min(i, j), std::max(i, j), s.motion[i] + s.motion[j] + extra);
        }
    }
}

// The pair's contact, ready for the passes; none when the two cannot meet within the step.
std::optional<PairContact> pair_contact_of(const std::vector<Fruit>& fruits, PlacedOutlines& outlines, const Scratch& s,
                                           std::size_t i, std::size_t j, double margin) {
    const Fruit& a = fruits[i];
    const Fruit& b = fruits[j];
    const std::optional<Contact> found = nearby_contact(a, b, outlines.outline(a, i), outlines.outline(b, j), margin);
    if (!found) return std::nullopt;
    PairContact c;
    c.i = i;
    c.j = j;
    c.n = found->normal;
    c.gap = -found->depth;
    c.lever_a = {found->point.x - a.p.x, found->point.y - a.p.y};
    c.lever_b = {found->point.x - b.p.x, found->point.y - b.p.y};
    const Vec2 t{-c.n.y, c.n.x};
    const double ma = s.inverse_mass[i], mb = s.inverse_mass[j];
    const double ia = s.inverse_inertia[i], ib = s.inverse_inertia[j];
    const double an = turning(c.lever_a, c.n), bn = turning(c.lever_b, c.n);
    const double at = turning(c.lever_a, t), bt = turning(c.lever_b, t);
    c.arm_an = an;
    c.arm_bn = bn;
    c.arm_at = at;
    c.arm_bt = bt;
    c.ma = ma;
    c.mb = mb;
    c.ia = ia;
    c.ib = ib;
    c.roll_share = kRollingShare * std::fmin(radius_of(a.kind), radius_of(b.kind));
    c.normal_mass = 1 / (ma + mb + an * an * ia + bn * bn * ib);
    c.tangent_mass = 1 / (ma + mb + at * at * ia + bt * bt * ib);
    c.rolling_mass = 1 / (ia + ib);
    return c;
}

// How fast pair contact `c` closes (positive) along its normal.
double approach_of(const std::vector<Fruit>& fruits, const PairContact& c) {
    const Vec2 va = point_velocity(fruits[c.i], c.lever_a), vb = point_velocity(fruits[c.j], c.lever_b);
    return -((vb.x - va.x) * c.n.x + (vb.y - va.y) * c.n.y);
}

void apply_pair(std::vector<Fruit>& fruits, const Scratch& s, const PairContact& c, Vec2 impulse, double twist) {
    Fruit& a = fruits[c.i];
    Fruit& b = fruits[c.j];
    const double ma = s.inverse_mass[c.i], mb = s.inverse_mass[c.j];
    const double ia = s.inverse_inertia[c.i], ib = s.inverse_inertia[c.j];
    a.v = {a.v.x - impulse.x * ma, a.v.y - impulse.y * ma};
    b.v = {b.v.x + impulse.x * mb, b.v.y + impulse.y * mb};
    a.spin -= (turning(c.lever_a, impulse) + twist) * ia;
    b.spin += (turning(c.lever_b, impulse) + twist) * ib;
}

// One pass over a pair: friction and the twist within what the normal impulse allows, then the
// normal impulse, never pulling.
void solve_pair(std::vector<Body>& bodies, PairContact& c) {
    Body& a = bodies[c.i];
    Body& b = bodies[c.j];
    Vec2 va = a.v, vb = b.v;
    double wa = a.spin, wb = b.spin;
    const Vec2 n = c.n, t{-n.y, n.x};
    const Vec2 la = c.lever_a, lb = c.lever_b;
    {
        const double rx = vb.x - wb * lb.y - va.x + wa * la.y, ry = vb.y + wb * lb.x - va.y - wa * la.x;
        const double limit = kFruitFriction * c.normal;
        double tangent = c.tangent - (rx * t.x + ry * t.y) * c.tangent_mass;
        tangent = tangent < -limit ? -limit : (tangent > limit ? limit : tangent);
        const double d = tangent - c.tangent;
        c.tangent = tangent;
        va = {va.x - t.x * d * c.ma, va.y - t.y * d * c.ma};
        vb = {vb.x + t.x * d * c.mb, vb.y + t.y * d * c.mb};
        wa -= c.arm_at * d * c.ia;
        wb += c.arm_bt * d * c.ib;
    }
    {
        const double limit = c.roll_share * c.normal;
        double rolling = c.rolling - (wb - wa) * c.rolling_mass;
        rolling = rolling < -limit ? -limit : (rolling > limit ? limit : rolling);
        const double d = rolling - c.rolling;
        c.rolling = rolling;
        wa -= d * c.ia;
        wb += d * c.ib;
    }
    {
        const double rx = vb.x - wb * lb.y - va.x + wa * la.y, ry = vb.y + wb * lb.x - va.y - wa * la.x;
        double normal = c.normal + (c.target - (rx * n.x + ry * n.y)) * c.normal_mass;
        normal = normal > 0 ? normal : 0;
        const double d = normal - c.normal;
        c.normal = normal;
        va = {va.x - n.x * d * c.ma, va.y - n.y * d * c.ma};
        vb = {vb.x + n.x * d * c.mb, vb.y + n.y * d * c.mb};
        wa -= c.arm_an * d * c.ia;
        wb += c.arm_bn * d * c.ib;
    }
    a.v = va;
    b.v = vb;
    a.spin = wa;
    b.spin = wb;
}

// How fast the wall contact's point moves into its wall.
template <typename Body>
double into_wall(const Body& fruit, const WallContact& c) {
    const Vec2 n = kWalls[c.wall].n;
    return along(n, point_velocity(fruit, c.lever));
}

template <typename Body>
void apply_wall(Body& fruit, const Scratch& s, const WallContact& c, double impulse) {
    const Vec2 n = kWalls[c.wall].n;
    fruit.v = {fruit.v.x - n.x * impulse * s.inverse_mass[c.i], fruit.v.y - n.y * impulse * s.inverse_mass[c.i]};
    fruit.spin -= c.arm * impulse * s.inverse_inertia[c.i];
}

void solve_wall(std::vector<Body>& fruits, const Scratch& s, WallContact& c) {
    Body& fruit = fruits[c.i];
    const double normal = std::fmax(c.normal + (into_wall(fruit, c) + c.target) * c.mass, 0.0);
    apply_wall(fruit, s, c, normal - c.normal);
    c.normal = normal;
}

// One pass over both ends by which a fruit bears on a wall, solved together and exactly: both
// pressing, then either alone, then neither. An outline lying on a face bears on both its ends; its
// impulses solved one end after the other would turn the fruit on every landing and keep it rocking.
void solve_wall_ends(std::vector<Body>& fruits, const Scratch& s, WallContact& one, WallContact& two) {
    Body& fruit = fruits[one.i];
    const double m = s.inverse_mass[one.i], ii = s.inverse_inertia[one.i];
    const double a11 = m + one.arm * one.arm * ii, a22 = m + two.arm * two.arm * ii;
    const double a12 = m + one.arm * two.arm * ii;
    // What the totals must make of each end's speed into the wall, with what they already gave.
    const double c1 = into_wall(fruit, one) + one.target + a11 * one.normal + a12 * two.normal;
    const double c2 = into_wall(fruit, two) + two.target + a12 * one.normal + a22 * two.normal;
    double j1 = 0, j2 = 0;
    const double det = a11 * a22 - a12 * a12;
    bool solved = false;
    if (det > 1e-12 * a11 * a22) {
        j1 = (c1 * a22 - c2 * a12) / det;
        j2 = (c2 * a11 - c1 * a12) / det;
        solved = j1 >= 0 && j2 >= 0;
    }
    if (!solved && c1 > 0 && a12 * (c1 / a11) >= c2) {
        j1 = c1 / a11;
        j2 = 0;
        solved = true;
    }
    if (!solved && c2 > 0 && a12 * (c2 / a22) >= c1) {
        j1 = 0;
        j2 = c2 / a22;
        solved = true;
    }
    if (!solved) {
        // Neither presses, or the rounding of a nearly single point: each end alone, in turn.
        j1 = std::fmax(c1 / a11, 0.0);
        j2 = std::fmax((c2 - a12 * j1) / a22, 0.0);
    }
    apply_wall(fruit, s, one, j1 - one.normal);
    apply_wall(fruit, s, two, j2 - two.normal);
    one.normal = j1;
    two.normal = j2;
}

void solve_walls(std::vector<Body>& fruits, const Scratch& s, std::vector<WallContact>& walls) {
    for (std::size_t k = 0; k < walls.size(); ++k) {
        WallContact& c = walls[k];
        if (k + 1 < walls.size() && walls[k + 1].i == c.i && walls[k + 1].wall == c.wall) {
            solve_wall_ends(fruits, s, c, walls[k + 1]);
            ++k;
        } else {
            solve_wall(fruits, s, c);
        }
    }
}

// The ends of what fruit `i`'s outline (or circle) bears on each wall it may reach within the step.
void find_wall_contacts(const std::vector<Fruit>& fruits, PlacedOutlines& outlines, Scratch& s, std::size_t i) {
    const Fruit& fruit = fruits[i];
    const double margin = s.motion[i] + kSpeculative;
    const double reach = s.reach[i] + margin;
    if (fruit.p.x > reach && fruit.p.x < kWidth - reach && fruit.p.y < kDepth - reach) return;
    const std::span<const Vec2> points = outlines.of(fruit, i);
    const double r = radius_of(fruit.kind);
    for (std::uint8_t w = 0; w < kWalls.size(); ++w) {
        const Face& wall = kWalls[w];
        const Vec2 t{-wall.n.y, wall.n.x};
        s.bearing.clear();
        if (points.empty()) {
            s.bearing.push_back({fruit.p.x + r * wall.n.x, fruit.p.y + r * wall.n.y});
        } else {
            // The edge the outline bears on the wall by: the point that will reach deepest within
            // the step and the deeper of its two neighbours. A fruit lying on a face bears on both
            // its ends; one rocking on a corner is held at the corner, and at the next corner
            // before it turns onto it.
            auto reaching = [&](Vec2 q) {
                return along(wall.n, q) +
                       kStep * along(wall.n, point_velocity(fruit, Vec2{q.x - fruit.p.x, q.y - fruit.p.y}));
            };
            std::size_t deepest = 0;
            for (std::size_t k = 1; k < points.size(); ++k) {
                if (reaching(points[k]) > reaching(points[deepest])) deepest = k;
            }
            if (!(wall.offset - along(wall.n, points[deepest]) < margin)) continue;
            const Vec2 q = points[deepest];
            const Vec2 before = points[(deepest + points.size() - 1) % points.size()];
            const Vec2 after = points[(deepest + 1) % points.size()];
            const Vec2 other = reaching(before) > reaching(after) ? before : after;
            if (points.size() == 1) {
                s.bearing.push_back(q);
            } else if (along(t, q) <= along(t, other)) {
                s.bearing.push_back(q);
                s.bearing.push_back(other);
            } else {
                s.bearing.push_back(other);
                s.bearing.push_back(q);
            }
        }
        for (std::uint8_t end = 0; end < s.bearing.size(); ++end) {
            const Vec2 q = s.bearing[end];
            WallContact c;
            c.i = i;
            c.wall = w;
            c.end = end;
            c.gap = wall.offset - along(wall.n, q);
            if (!(c.gap < margin)) continue;
            c.lever = {q.x - fruit.p.x, q.y - fruit.p.y};
            c.arm = turning(c.lever, wall.n);
            c.mass = 1 / (s.inverse_mass[i] + c.arm * c.arm * s.inverse_inertia[i]);
            s.walls.push_back(c);
        }
    }
}

// Pushes each fruit out of any wall or floor its outline reaches past, on its position alone: after
// it every outline lies inside, to the rounding of the sums.
void hold_inside(std::vector<Fruit>& fruits, const Shapes& shapes, Scratch& s) {
    for (Fruit& fruit : fruits) {
        const double r = radius_of(fruit.kind);
        // Every outline lies within 0.71 of its size of its centre (the contact test's own bound).
        const double reach = 2 * kBroadPhase * r;
        if (fruit.p.x > reach && fruit.p.x < kWidth - reach && fruit.p.y < kDepth - reach) continue;
        s.points.clear();
        if (fruit.kind < shapes.size()) collision::world_points(shapes[fruit.kind], fruit, s.points);
        for (const Face& wall : kWalls) {
            double deepest = along(wall.n, fruit.p) + r;
            if (!s.points.empty()) {
                deepest = -std::numeric_limits<double>::infinity();
                for (Vec2 q : s.points) deepest = std::fmax(deepest, along(wall.n, q));
            }
            const double depth = deepest - wall.offset;
            if (!(depth > 0)) continue;
            fruit.p = {fruit.p.x - wall.n.x * depth, fruit.p.y - wall.n.y * depth};
            for (Vec2& q : s.points) q = {q.x - wall.n.x * depth, q.y - wall.n.y * depth};
        }
    }
}

// Position passes over the contacts found at `start`: each pushes out a share of the overlap past
// the slop, as the two have moved since, on positions alone.
void correct_positions(std::vector<Fruit>& fruits, Scratch& s, std::size_t passes, double share) {
    for (std::size_t pass = 0; pass < passes; ++pass) {
        for (const PairContact& c : s.pairs) {
            Fruit& a = fruits[c.i];
            Fruit& b = fruits[c.j];
            const Vec2 da{a.p.x - s.start[c.i].x, a.p.y - s.start[c.i].y};
            const Vec2 db{b.p.x - s.start[c.j].x, b.p.y - s.start[c.j].y};
            const double gap = c.gap + c.n.x * (db.x - da.x) + c.n.y * (db.y - da.y);
            const double push = std::clamp(share * (gap + kOverlapSlop), -kMostCorrection, 0.0);
            if (!(push < 0)) continue;
            const double ma = s.inverse_mass[c.i], mb = s.inverse_mass[c.j];
            const double each = -push / (ma + mb);
            a.p = {a.p.x - c.n.x * each * ma, a.p.y - c.n.y * each * ma};
            b.p = {b.p.x + c.n.x * each * mb, b.p.y + c.n.y * each * mb};
        }
        for (const WallContact& c : s.walls) {
            Fruit& fruit = fruits[c.i];
            const Vec2 n = kWalls[c.wall].n;
            const double gap = c.gap - (n.x * (fruit.p.x - s.start[c.i].x) + n.y * (fruit.p.y - s.start[c.i].y));
            const double push = std::clamp(share * (gap + kOverlapSlop), -kMostCorrection, 0.0);
            if (!(push < 0)) continue;
            fruit.p = {fruit.p.x + n.x * push, fruit.p.y + n.y * push};
        }
    }
}

}  // namespace

namespace {

// A fruit's energy: its motion (moving and turning) and its height above the floor.
double motion_energy(const Fruit& fruit) {
    return 0.5 * mass_of(fruit.kind) * (fruit.v.x * fruit.v.x + fruit.v.y * fruit.v.y) +
           0.5 * inertia_of(fruit.kind) * fruit.spin * fruit.spin;
}
double energy_of(const Fruit& fruit) {
    return motion_energy(fruit) + mass_of(fruit.kind) * (kGravityStep / kStep) * (kDepth - fruit.p.y);
}

// What a step may not do: end with more energy than it began with. Contacts solved in a few passes
// leave a little of what each pass pushed unanswered, and a pile of many layers, started from the
// last step's impulses, can end a step a little livelier than it began; a rounding of the outline
// on the floor lifts a fruit by a hair. The excess is taken back out of the motion of the fruits
// that gained, in proportion to their gains: a hit that passes energy from one fruit to another
// loses nothing by it, only energy from nowhere goes.
// False when the motion of the gainers was not enough to pay for the excess; `sums`, when given,
// gets the jar's energy at the start and at the end.
bool give_back_excess(std::vector<Fruit>& fruits, const std::vector<double>& start,
                      std::array<double, 2>* sums = nullptr) {
    double total = 0, gains = 0, before = 0;
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        const double gain = energy_of(fruits[i]) - start[i];
        total += gain;
        before += start[i];
        if (gain > 0) gains += gain;
    }
    if (!(total > 0) || !(gains > 0)) {
        if (sums != nullptr) *sums = {before, before + total};
        return true;
    }
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        Fruit& fruit = fruits[i];
        const double gain = energy_of(fruit) - start[i];
        if (!(gain > 0)) continue;
        const double motion = motion_energy(fruit);
        if (!(motion > 0)) continue;
        const double keep = std::fmax(motion - total * (gain / gains), 0.0) / motion;
        const double scale = std::sqrt(keep);
        fruit.v = {fruit.v.x * scale, fruit.v.y * scale};
        fruit.spin *= scale;
    }
    double after = 0;
    for (const Fruit& fruit : fruits) after += energy_of(fruit);
    if (sums != nullptr) *sums = {before, after};
    // The sums' own rounding, a few parts in 10^14 of the jar's energy, is no excess.
    return after - before <= 1e-13 * std::fabs(before);
}

// The same before the fruits move, on the energy they will have once moved with their velocities:
// a gainer's velocity (and so its move) is scaled down until it gains only its share, which a
// scale of 0 always reaches, as a fruit that does not move loses its motion and keeps its height.
void hold_back_excess(std::vector<Fruit>& fruits, const std::vector<double>& start) {
    const double g = kGravityStep / kStep;
    auto parts = [&](const Fruit& fruit, std::size_t i) {
        const double m = mass_of(fruit.kind);
        // The energy once moved by a share a of the velocity: motion a² + lift a + height - start.
        return std::array<double, 3>{motion_energy(fruit), -m * g * fruit.v.y * kStep,
                                     m * g * (kDepth - fruit.p.y) - start[i]};
    };
    double total = 0, gains = 0;
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        const auto [k, b, c] = parts(fruits[i], i);
        total += k + b + c;
        if (k + b + c > 0) gains += k + b + c;
    }
    if (!(total > 0) || !(gains > 0)) return;
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        Fruit& fruit = fruits[i];
        const auto [k, b, c] = parts(fruit, i);
        const double gain = k + b + c;
        if (!(gain > 0)) continue;
        // The share a in [0, 1) at which k a² + b a + c comes down to what the fruit may keep.
        const double rest = c - (gain - total * (gain / gains));
        double share = 0;
        if (k > 0) {
            const double discriminant = b * b - 4 * k * rest;
            share = discriminant > 0 ? (-b + std::sqrt(discriminant)) / (2 * k) : 0;
        } else if (b > 0) {
            share = -rest / b;
        }
        share = std::clamp(share, 0.0, 1.0);
        fruit.v = {fruit.v.x * share, fruit.v.y * share};
        fruit.spin *= share;
    }
}

// Pushes apart, on positions alone, the fruits that overlap past the slop (a fruit just made by a
// merge, bigger than the two it replaced, and the neighbours it presses on), rounds of finding the
// overlaps and pushing until none is left or the rounds run out. Pairs about to merge are left.
void push_apart(std::vector<Fruit>& fruits, const Shapes& shapes, Scratch& s) {
    for (int round = 0; round < kSeparationRounds; ++round) {
        PlacedOutlines outlines(shapes, fruits.size());
        measure(fruits, outlines, s);
        std::fill(s.motion.begin(), s.motion.end(), 0.0);
        s.pairs.clear();
        s.walls.clear();
        sweep_pairs(fruits, s, 0, [&](std::size_t i, std::size_t j, double) {
            if (mergeable(fruits[i], fruits[j])) return;
            const std::optional<PairContact> c = pair_contact_of(fruits, outlines, s, i, j, 1e-9);
            if (c && c->gap < -kOverlapSlop) s.pairs.push_back(*c);
        });
        if (s.pairs.empty()) break;
        s.start.resize(fruits.size());
        for (std::size_t i = 0; i < fruits.size(); ++i) s.start[i] = fruits[i].p;
        correct_positions(fruits, s, 4, 0.8);
        hold_inside(fruits, shapes, s);
    }
    s.pairs.clear();
}

}  // namespace

void advance(std::vector<Fruit>& fruits, const Shapes& shapes, CarriedPairs& carried, std::vector<Cue>& cues,
             Merges& merges) {
    Scratch& s = scratch();
    const std::size_t count = fruits.size();
    s.energy.resize(count);
    for (std::size_t i = 0; i < count; ++i) s.energy[i] = energy_of(fruits[i]);
    for (Fruit& fruit : fruits) {
        fruit.v.y += kGravityStep;
        fruit.v.x *= kVelocityDamping;
        fruit.v.y *= kVelocityDamping;
    }

    // The contacts, once: every pair and wall that touches or may be reached within the step.
    PlacedOutlines outlines(shapes, count);
    measure(fruits, outlines, s);
    s.start.resize(count);
    for (std::size_t i = 0; i < count; ++i) s.start[i] = fruits[i].p;
    s.pairs.clear();
    s.walls.clear();
    sweep_pairs(fruits, s, kSpeculative, [&](std::size_t i, std::size_t j, double margin) {
        if (std::optional<PairContact> c = pair_contact_of(fruits, outlines, s, i, j, margin)) s.pairs.push_back(*c);
    });
    std::sort(s.pairs.begin(), s.pairs.end(),
              [](const PairContact& a, const PairContact& b) { return std::pair(a.i, a.j) < std::pair(b.i, b.j); });
    for (std::size_t i = 0; i < count; ++i) find_wall_contacts(fruits, outlines, s, i);

    // Two touching fruits of a kind that may merge do, the first pair found for each fruit; a pair
    // that may merge pushes neither on the other.
    s.merges.clear();
    s.merging.assign(count, false);
    std::erase_if(s.pairs, [&](const PairContact& c) {
        if (!mergeable(fruits[c.i], fruits[c.j])) return false;
        if (c.gap < 0 && !s.merging[c.i] && !s.merging[c.j]) {
            s.merging[c.i] = s.merging[c.j] = true;
            s.merges.emplace_back(c.i, c.j);
        }
        return true;
    });

    // What each contact is to do with the approach it starts with, and the hits loud enough to hear.
    {
        std::vector<double>& loudest = s.reach;
        std::fill(loudest.begin(), loudest.end(), 0.0);
        for (WallContact& c : s.walls) {
            const double approach = into_wall(fruits[c.i], c);
            c.target = target_of(approach, c.gap);
            if (hits(approach, c.gap)) loudest[c.i] = std::fmax(loudest[c.i], approach);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (loudest[i] > kWallCueSpeed) cues.push_back({kHitCue, loudest[i] / 900});
        }
    }
    for (PairContact& c : s.pairs) {
        const double approach = approach_of(fruits, c);
        c.target = target_of(approach, c.gap);
        if (hits(approach, c.gap) && approach > kFruitCueSpeed && cues.size() < kFruitCuesBelow) {
            cues.push_back({kHitCue, approach / 1200});
        }
    }

    // Each contact starts from what it pressed with at the end of the last step: a pile then holds
    // the weight above each fruit from the first pass on.
    {
        auto last = carried.pairs.begin();
        for (PairContact& c : s.pairs) {
            while (last != carried.pairs.end() && std::pair(last->i, last->j) < std::pair(c.i, c.j)) ++last;
            if (last == carried.pairs.end() || last->i != c.i || last->j != c.j) continue;
            const Vec2 t{-c.n.y, c.n.x};
            c.normal = last->normal;
            c.tangent = std::clamp(last->tangent, -kFruitFriction * c.normal, kFruitFriction * c.normal);
            const double roll =
                kRollingShare * std::fmin(radius_of(fruits[c.i].kind), radius_of(fruits[c.j].kind)) * c.normal;
            c.rolling = std::clamp(last->rolling, -roll, roll);
            apply_pair(fruits, s, c, {c.n.x * c.normal + t.x * c.tangent, c.n.y * c.normal + t.y * c.tangent},
                       c.rolling);
        }
        auto wall = carried.walls.begin();
        for (WallContact& c : s.walls) {
            auto key = [](std::size_t i, std::uint8_t w, std::uint8_t e) { return std::tuple(i, w, e); };
            while (wall != carried.walls.end() && key(wall->i, wall->wall, wall->end) < key(c.i, c.wall, c.end)) ++wall;
            if (wall == carried.walls.end() || key(wall->i, wall->wall, wall->end) != key(c.i, c.wall, c.end)) continue;
            c.normal = wall->normal;
            apply_wall(fruits[c.i], s, c, c.normal);
        }
    }
    // The floor's drag on a fruit it bears.
    s.dragged.assign(count, false);
    for (const WallContact& c : s.walls) {
        if (c.wall != 2 || s.dragged[c.i] || !(c.gap <= kOnFloor)) continue;
        if (!(c.normal > 0 || into_wall(fruits[c.i], c) > 0)) continue;
        s.dragged[c.i] = true;
        fruits[c.i].v.x *= 0.99;
        fruits[c.i].spin *= 0.995;
    }

    s.bodies.resize(count);
    for (std::size_t i = 0; i < count; ++i) s.bodies[i] = {fruits[i].v, fruits[i].spin};
    for (std::size_t pass = 0; pass < kVelocityPasses; ++pass) {
        for (PairContact& c : s.pairs) solve_pair(s.bodies, c);
        solve_walls(s.bodies, s, s.walls);
    }
    for (std::size_t i = 0; i < count; ++i) {
        fruits[i].v = s.bodies[i].v;
        fruits[i].spin = s.bodies[i].spin;
    }

    hold_back_excess(fruits, s.energy);
    // The motion, with what the contacts left; then what overlap is left, pushed out on positions.
    for (Fruit& fruit : fruits) {
        fruit.spin = std::clamp(fruit.spin, -kSpinLimit, kSpinLimit);
        fruit.p.x += fruit.v.x * kStep;
        fruit.p.y += fruit.v.y * kStep;
        // The turn is made with the spin from before this step's damping.
        fruit.angle += fruit.spin * kStep;
        fruit.spin *= kSpinDamping;
    }
    // What overlap is left past the slop is pushed out on positions, which adds no speed; but a push
    // out of an overlap in a pile resting on the floor lifts it, and a pile at rest has no motion
    // to pay for the lift with. Such a step keeps what of its overlap the energy it lost does not
    // pay for, rather than gain energy: the velocities, which let no overlap grow, hold it there.
    s.moved.resize(count);
    for (std::size_t i = 0; i < count; ++i) s.moved[i] = fruits[i].p;
    correct_positions(fruits, s, kPositionPasses, kCorrectionShare);
    hold_inside(fruits, shapes, s);
    std::array<double, 2> sums{};
    if (!give_back_excess(fruits, s.energy, &sums)) {
        // Such a step still pushes out as much of it as the energy the step lost pays for: the
        // height a pile sank in the step, what a hit into it gave up. The push changes heights
        // alone, which are linear in the positions, and a fruit placed between two places inside
        // the walls is inside them, so the share of the push that the energy allows is exact.
        s.pushed.resize(count);
        for (std::size_t i = 0; i < count; ++i) s.pushed[i] = fruits[i].p;
        for (std::size_t i = 0; i < count; ++i) fruits[i].p = s.moved[i];
        hold_inside(fruits, shapes, s);
        const double g = kGravityStep / kStep;
        double lift = 0;
        for (std::size_t i = 0; i < count; ++i) {
            s.moved[i] = fruits[i].p;
            lift += g * (s.moved[i].y - s.pushed[i].y) / s.inverse_mass[i];
        }
        // What the push may add, short of the rounding of the jar's sums.
        const auto [before, pushed] = sums;
        const double budget = before - (pushed - lift) - 1e-12 * std::fabs(before);
        const double share = lift > 0 && budget > 0 ? std::fmin(budget / lift, 1.0) : 0.0;
        if (share > 0) {
            for (std::size_t i = 0; i < count; ++i) {
                fruits[i].p = {s.moved[i].x + share * (s.pushed[i].x - s.moved[i].x),
                               s.moved[i].y + share * (s.pushed[i].y - s.moved[i].y)};
            }
        }
        give_back_excess(fruits, s.energy);
    }

    // What the next step starts from is what holds the pile up, never what stopped a hit: the
    // impulse that stopped a fast fruit, given again as the next step begins, would throw the two
    // apart. No contact of a pile at rest bears more than the whole jar's weight over a step.
    double weight = 0;
    for (const Fruit& fruit : fruits) weight += mass_of(fruit.kind) * kGravityStep;
    carried.clear();
    for (const PairContact& c : s.pairs) {
        if (!(c.normal > 0)) continue;
        const double start = std::fmin(c.normal, weight);
        const double share = start / c.normal;
        carried.pairs.push_back({c.i, c.j, start, c.tangent * share, c.rolling * share});
    }
    for (const WallContact& c : s.walls) {
        if (!(c.normal > 0)) continue;
        carried.walls.push_back({c.i, c.wall, c.end, std::fmin(c.normal, weight)});
    }
    merges = s.merges;
}

void push_apart(std::vector<Fruit>& fruits, const Shapes& shapes) {
    Scratch& s = scratch();
    hold_inside(fruits, shapes, s);
    push_apart(fruits, shapes, s);
}

std::optional<std::size_t> separate(std::vector<Fruit>& fruits, const Shapes& shapes, double tolerance) {
    Scratch& s = scratch();
    hold_inside(fruits, shapes, s);
    std::size_t meeting = 0;
    {
        PlacedOutlines outlines(shapes, fruits.size());
        measure(fruits, outlines, s);
        std::fill(s.motion.begin(), s.motion.end(), 0.0);
        sweep_pairs(fruits, s, 0, [&](std::size_t i, std::size_t j, double) {
            if (!mergeable(fruits[i], fruits[j])) return;
            const std::optional<PairContact> c = pair_contact_of(fruits, outlines, s, i, j, 1e-9);
            if (c && c->gap < 0) ++meeting;
        });
    }
    // A pair that may merge is pushed until a hair apart (its gap counted short by the slop and the
    // hair), any other until it overlaps by no more than the slop.
    constexpr double kClear = 0.01;
    for (int round = 0; round < kLoadSeparationRounds; ++round) {
        PlacedOutlines outlines(shapes, fruits.size());
        measure(fruits, outlines, s);
        std::fill(s.motion.begin(), s.motion.end(), 0.0);
        s.pairs.clear();
        s.walls.clear();
        sweep_pairs(fruits, s, 0, [&](std::size_t i, std::size_t j, double) {
            std::optional<PairContact> c = pair_contact_of(fruits, outlines, s, i, j, 1e-9);
            if (!c) return;
            if (mergeable(fruits[i], fruits[j])) {
                if (!(c->gap < 0)) return;
                c->gap -= kOverlapSlop + kClear;
            } else if (!(c->gap < -tolerance)) {
                return;
            }
            s.pairs.push_back(*c);
        });
        if (s.pairs.empty()) return meeting;
        s.start.resize(fruits.size());
        for (std::size_t i = 0; i < fruits.size(); ++i) s.start[i] = fruits[i].p;
        correct_positions(fruits, s, 4, 0.8);
        hold_inside(fruits, shapes, s);
    }
    s.pairs.clear();
    return std::nullopt;
}

}  // namespace fruitmerge::contacts
