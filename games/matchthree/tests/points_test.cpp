#include "matchthree/points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace matchthree {
namespace {

void expect_near(const Point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(MatchThreePoints, StarsSparklesAndGlints) {
    Points star = star_points(0, 0, 10, 4, 0, 8);
    ASSERT_EQ(star.size(), 8u);
    expect_near(star[0], 0, -10);
    expect_near(star[1], 4.8 * std::cos(-std::numbers::pi / 4), -4.8 * std::sin(std::numbers::pi / 4));
    expect_near(star[2], 10, 0);

    Points five = five_star_points(0, 0, 1, 0, 10);
    ASSERT_EQ(five.size(), 10u);
    expect_near(five[0], 0, -1.08);
    for (std::size_t i = 0; i < five.size(); ++i) {
        EXPECT_NEAR(std::hypot(five[i].x, five[i].y), i % 2 == 0 ? 1.08 : 0.52, 1e-12) << i;
    }

    expect_near(glint_points(0, 0, 1, 3, 0, 1)[0], std::cos(std::numbers::pi / 4), std::sin(std::numbers::pi / 4));
    expect_near(glint_points(0, 0, 1, 2, 0, 1)[0], 1, 0);
    expect_near(sparkle_points(0, 0, 2, 0, 1, 2)[0], 0.32 * std::cos(std::numbers::pi / 4),
                0.32 * std::sin(std::numbers::pi / 4));
}

TEST(MatchThreePoints, EllipsesQuadsAndCornerCutting) {
    Points plain = tilted_ellipse_points(1, 2, 3, 1, 1, 0, 0, 14);
    ASSERT_EQ(plain.size(), 14u);
    expect_near(plain[0], 4, 2);
    expect_near(ellipse_points(0, 0, 2, 1, 4, 0, 1, 2)[0], 0, 1);

    Points quad = quad_midpoints({Point{0, 0}, Point{2, 0}, Point{2, 2}, Point{0, 2}}, 0, 8);
    ASSERT_EQ(quad.size(), 8u);
    expect_near(quad[1], 1, 0);
    expect_near(quad[7], 0, 1);

    Points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Points cut = chaikin_step(square, 0, 8);
    const Points expected = {{0.25, 0}, {0.75, 0}, {1, 0.25}, {1, 0.75}, {0.75, 1}, {0.25, 1}, {0, 0.75}, {0, 0.25}};
    ASSERT_EQ(cut.size(), expected.size());
    for (std::size_t i = 0; i < cut.size(); ++i) expect_near(cut[i], expected[i].x, expected[i].y);

    EXPECT_TRUE(star_points(0, 0, 1, 5, 3, 3).empty());
    EXPECT_TRUE(chaikin_step({}, 0, 4).empty());
}

}  // namespace
}  // namespace matchthree
