#include "fruitmerge/collision.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace fruitmerge {
namespace {

Fruit fruit_at(std::uint64_t kind, double x, double y, Vec2 v = {}, double spin = 0) {
    Fruit fruit;
    fruit.kind = kind;
    fruit.p = {x, y};
    fruit.v = v;
    fruit.spin = spin;
    return fruit;
}

// A square of half-side `half` around (x, y).
std::vector<Vec2> square(double x, double y, double half) {
    return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
}

struct ContactCase {
    std::string name;
    Fruit a;
    Fruit b;
    std::vector<Vec2> points_a;
    std::vector<Vec2> points_b;
    std::optional<Contact> expected;
};

TEST(FruitContact, TableOfContacts) {
    const double r0 = radius_of(0);  // 26
    const double bound = kBroadPhase * 2 * r0;
    std::vector<ContactCase> cases = {
        {"circles on one centre touch along +x",
         fruit_at(0, 100, 100),
         fruit_at(0, 100, 100),
         {},
         {},
         Contact{{1, 0}, 2 * r0, {100 + r0, 100}}},
        {"overlapping circles: normal from a to b",
         fruit_at(0, 100, 100),
         fruit_at(0, 100, 140),
         {},
         {},
         Contact{{0, 1}, 2 * r0 - 40, {100, 100 + r0}}},
        {"circles just touching do not", fruit_at(0, 100, 100), fruit_at(0, 152, 100), {}, {}, std::nullopt},
        // Squares reaching far past their circles: at exactly the bound the pair is still tested.
        {"at the broad-phase bound still tested", fruit_at(0, 0, 0), fruit_at(0, bound, 0), square(0, 0, 40),
         square(bound, 0, 40), Contact{{1, 0}, 80 - bound, {bound / 2, 0}}},
        {"just beyond the bound never", fruit_at(0, 0, 0), fruit_at(0, std::nextafter(bound, 1e9), 0), square(0, 0, 40),
         square(std::nextafter(bound, 1e9), 0, 40), std::nullopt},
        {"touching squares (overlap 0) do not", fruit_at(0, 0, 0), fruit_at(0, 50, 0), square(0, 0, 25),
         square(50, 0, 25), std::nullopt},
        {"a repeated vertex gives a zero axis, which separates",
         fruit_at(0, 0, 0),
         fruit_at(0, 10, 0),
         {{-20, -20}, {20, -20}, {20, -20}, {20, 20}, {-20, 20}},
         square(10, 0, 20),
         std::nullopt},
        {"circle against a square's face",
         fruit_at(0, 0, 0),
         fruit_at(0, 40, 0),
         {},
         square(40, 0, 20),
         Contact{{1, 0}, 6, {(26 + 20) / 2.0, 0}}},
        // The face reaches well past the circle on either side: they meet where the circle bears on
        // it, not halfway to the face's middle.
        {"circle off the middle of a square's face meets it where it bears",
         fruit_at(0, 0, -12),
         fruit_at(0, 40, 0),
         {},
         square(40, 0, 20),
         Contact{{1, 0}, 6, {(26 + 20) / 2.0, -12}}},
        {"a square's corner on a wider square's face meets it at the corner",
         fruit_at(0, 0, 0),
         fruit_at(0, 0, 45),
         {{0, 14}, {-10, 0}, {0, -14}, {10, 0}},
         square(15, 45, 32),
         Contact{{0, 1}, 1, {0, 13.5}}},
    };
    for (const ContactCase& c : cases) {
        std::optional<Contact> got = contact(c.a, c.b, c.points_a, c.points_b);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        EXPECT_NEAR(got->normal.x, c.expected->normal.x, 1e-12) << c.name;
        EXPECT_NEAR(got->normal.y, c.expected->normal.y, 1e-12) << c.name;
        EXPECT_NEAR(got->depth, c.expected->depth, 1e-9) << c.name;
        EXPECT_NEAR(got->point.x, c.expected->point.x, 1e-9) << c.name;
        EXPECT_NEAR(got->point.y, c.expected->point.y, 1e-9) << c.name;
    }
}

TEST(FruitContact, ACircleMeetsAPolygonOnTheAxisToItsNearestCorner) {
    // The circle sits off the square's corner: edge normals overlap, the corner axis decides.
    Fruit square_fruit = fruit_at(0, 0, 0);
    std::vector<Vec2> points = square(0, 0, 20);
    EXPECT_FALSE(contact(fruit_at(0, 40, 40), square_fruit, {}, points).has_value());
    std::optional<Contact> near = contact(fruit_at(0, 35, 35), square_fruit, {}, points);
    ASSERT_TRUE(near.has_value());
    EXPECT_NEAR(near->normal.x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(near->normal.y, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(near->depth, 26 - std::hypot(15, 15), 1e-9);
}

TEST(FruitWalls, PushOutBounceAndFloorDamping) {
    // Resting exactly on the floor: nothing happens.
    Fruit resting = fruit_at(0, 300, 903 - 26, {5, 0}, 1);
    EXPECT_EQ(collide_walls(resting, {}, 731, 903), 0.0);
    EXPECT_EQ(resting.v.x, 5);

    // Below the floor but moving up: pushed out, no impulse, no damping.
    Fruit rising = fruit_at(0, 300, 903 - 20, {5, -40});
    EXPECT_EQ(collide_walls(rising, {}, 731, 903), 0.0);
    EXPECT_EQ(rising.p.y, 903 - 26);
    EXPECT_EQ(rising.v, (Vec2{5, -40}));

    // Falling into the floor: the bounce keeps 6 % of the speed, the sideways motion loses 1 %.
    Fruit falling = fruit_at(0, 300, 903 - 20, {10, 500});
    EXPECT_EQ(collide_walls(falling, {}, 731, 903), 500);
    EXPECT_NEAR(falling.v.y, -30, 1e-9);
    EXPECT_NEAR(falling.v.x, 9.9, 1e-12);

    // In the corner: out of the left wall first, then the floor, the larger approach returned.
    Fruit corner = fruit_at(0, 20, 903 - 20, {-300, 400});
    EXPECT_EQ(collide_walls(corner, {}, 731, 903), 400);
    EXPECT_EQ(corner.p, (Vec2{26, 903 - 26}));
    EXPECT_GT(corner.v.x, 0);
    EXPECT_LT(corner.v.y, 0);
}

TEST(FruitWalls, ImpulsesKeepTheSpinWithinItsLimit) {
    // A square hitting the floor on one corner at speed, already spinning fast.
    Fruit fruit = fruit_at(4, 300, 860, {0, 2000}, 24);
    fruit.angle = 0.3;
    std::vector<Vec2> points =
        collision::world_points(std::vector<Vec2>{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}, fruit);
    EXPECT_GT(collide_walls(fruit, points, 731, 903), 0);
    EXPECT_LE(std::fabs(fruit.spin), kSpinLimit);

    Fruit a = fruit_at(0, 0, 0, {3000, 0}, 25), b = fruit_at(0, 40, 10, {-3000, 0}, -25);
    std::optional<Contact> touch = contact(a, b, square(0, 0, 26), square(40, 10, 26));
    ASSERT_TRUE(touch.has_value());
    EXPECT_GT(resolve_contact(a, b, *touch), 0);
    EXPECT_LE(std::fabs(a.spin), kSpinLimit);
    EXPECT_LE(std::fabs(b.spin), kSpinLimit);
}

TEST(FruitResponse, ShallowContactsStayPutAndSeparatingPairsGetNoImpulse) {
    Fruit a = fruit_at(0, 0, 0), b = fruit_at(0, 51.96, 0);
    std::optional<Contact> shallow = contact(a, b, {}, {});
    ASSERT_TRUE(shallow.has_value());
    EXPECT_EQ(resolve_contact(a, b, *shallow), 0.0);
    EXPECT_EQ(a.p, (Vec2{0, 0}));
    EXPECT_EQ(b.p, (Vec2{51.96, 0}));

    Fruit c = fruit_at(0, 0, 0, {-10, 0}), d = fruit_at(0, 40, 0, {10, 0});
    std::optional<Contact> deep = contact(c, d, {}, {});
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(resolve_contact(c, d, *deep), 0.0);
    EXPECT_LT(c.p.x, 0);  // pushed apart all the same
    EXPECT_GT(d.p.x, 40);
    EXPECT_EQ(c.v, (Vec2{-10, 0}));
}

TEST(FruitOutlines, WorldPointsTurnWithTheFruit) {
    Fruit fruit = fruit_at(0, 100, 200);
    fruit.angle = std::acos(-1.0) / 2;
    std::vector<Vec2> points = collision::world_points(std::vector<Vec2>{{0.5, 0}}, fruit);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 100, 1e-9);
    EXPECT_NEAR(points[0].y, 226, 1e-9);
}

}  // namespace
}  // namespace fruitmerge
