#pragma once
// The contact geometry of the fruits: each is a rigid body whose outline is its kind's convex
// collider polygon placed on it (`collision::world_points`), or a circle of its radius when its kind
// has none. The container is three half-planes (the left wall at x = 0, the right wall, the floor);
// two fruits meet by a separating-axis test. Responses are impulses with restitution 0.06, friction
// 0.35 between fruits, spins kept within ±25 rad/s. Pure: only the fruits handed in change.

#include "fruitmerge/model.hpp"

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace fruitmerge {

struct Contact {
    // A unit vector from the first fruit to the second.
    Vec2 normal{};
    double depth = 0;
    Vec2 point{};
    friend bool operator==(const Contact&, const Contact&) = default;
};

inline constexpr double kSpinLimit = 25;
// Two fruits further apart than this times the sum of their radii never touch.
inline constexpr double kBroadPhase = 1.42;

// Moves the fruit out of every wall it reaches into and, where its contact point still moves into
// the wall, bounces it; returns the largest approach speed of those bounces, 0 for none. `points`
// empty: the fruit is a circle.
double collide_walls(Fruit& fruit, std::span<const Vec2> points, double width, double height);
// What each wall (left, right, floor) has pushed a fruit with so far in a step, at the two ends of
// the stretch the fruit bears on it by. Given to every call of a step, the walls' pushes add up
// like those between fruits and may be given back when a fruit above lets up.
struct WallImpulses {
    std::array<std::array<double, 2>, 3> at{};
    // The speed each end is to leave the wall at, fixed when the wall first answers the fruit.
    std::array<std::array<double, 2>, 3> bounce{};
    std::array<bool, 3> met{};
    // Whether a wall first meeting the fruit now may bounce it. Once the contacts between fruits
    // have begun pushing, a fruit pressed into a wall is pressed by the pile, not hitting it: the
    // speed of that press, bounced, would be energy from nowhere.
    bool bounces = true;
};
double collide_walls(Fruit& fruit, std::span<const Vec2> points, double width, double height, WallImpulses& held);

// Whether fruits `a` and `b` touch, and how; neither changes.
std::optional<Contact> contact(const Fruit& a, const Fruit& b, std::span<const Vec2> points_a,
                               std::span<const Vec2> points_b);

// A fruit's placed outline with what the separating-axis test asks of it again and again: the
// unit normal of each edge (from point i - 1 to point i, the last joined to the first) and the
// outline's own extent along it, relative to `origin` (its extent along u is origin · u plus
// [low, high]). Empty for a circle.
struct Outline {
    std::span<const Vec2> points;
    std::span<const Vec2> normals;
    std::span<const double> low;
    std::span<const double> high;
    Vec2 origin{};
    // A radius about `origin` the outline surely covers (0: none known); it lets the test pass over
    // an axis whose overlap cannot be the smallest without projecting the outline onto it.
    double inner = 0;
    // A radius about `origin` the outline surely stays within (infinite: none known).
    double outer = std::numeric_limits<double>::infinity();
    // The points about `origin`, unmoved: what `pair_extents` projects.
    std::span<const Vec2> offsets{};
};
std::optional<Contact> outline_contact(const Fruit& a, const Fruit& b, const Outline& outline_a,
                                       const Outline& outline_b);

// The contact of two fruits that touch or lie within `margin` of each other, for a step that solves
// its contacts before the fruits move: the axis of least overlap over the same axes as `contact`,
// with `depth` that overlap, negative for a gap (never `margin` or more). None when further apart.
std::optional<Contact> nearby_contact(const Fruit& a, const Fruit& b, const Outline& outline_a,
                                      const Outline& outline_b, double margin);

// The unit normals of a polygon's edges and its extent along each, about the origin; a zero edge
// has the normal (0, 0).
void edge_normals(std::span<const Vec2> points, std::vector<Vec2>& normals, std::vector<double>& low,
                  std::vector<double>& high);

// Pushes the two apart and, when they approach, applies the normal and friction impulses; returns
// the speed of approach along the normal, 0 when they separate.
double resolve_contact(Fruit& a, Fruit& b, const Contact& contact);

namespace collision {

// The kind's outline placed on the fruit, in board units; `out` is cleared first.
void world_points(std::span<const Vec2> polygon, const Fruit& fruit, std::vector<Vec2>& out);
std::vector<Vec2> world_points(std::span<const Vec2> polygon, const Fruit& fruit);

}  // namespace collision

}  // namespace fruitmerge
