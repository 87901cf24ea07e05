// The files the build lays out for the game, read with the game's own readers.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "fruitmerge/documents.hpp"
#include "fruitmerge/model.hpp"

namespace fruitmerge {
namespace {

std::string shipped(const std::string& name) {
    std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

double cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

TEST(FruitShipped, TheCollidersAreElevenConvexOutlinesNearTheFruitsCircles) {
    std::optional<Shapes> shapes = read_colliders(shipped("fruitmerge/colliders.json"));
    ASSERT_TRUE(shapes.has_value());
    ASSERT_EQ(shapes->size(), kKinds);
    Game game = Game::create(1, *shapes);
    EXPECT_TRUE(game.is_valid());
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        const std::vector<Vec2>& outline = (*shapes)[kind];
        ASSERT_GE(outline.size(), 8u) << kind;
        ASSERT_LE(outline.size(), 24u) << kind;
        // Convex: every turn goes the same way.
        double sign = 0;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            double turn = cross(outline[i], outline[(i + 1) % outline.size()], outline[(i + 2) % outline.size()]);
            if (sign == 0) sign = turn;
            EXPECT_GT(turn * sign, 0) << "kind " << kind << " point " << i;
        }
        // Traced from drawings that fill their cells: every point lies within a fifth to a half of
        // the size from the centre, the farthest near half.
        double farthest = 0;
        for (Vec2 q : outline) {
            double d = std::hypot(q.x, q.y);
            EXPECT_GT(d, 0.2) << kind;
            EXPECT_LT(d, 0.55) << kind;
            farthest = std::fmax(farthest, d);
        }
        EXPECT_GT(farthest, 0.44) << kind;
    }
}

TEST(FruitShipped, TheSheetHoldsElevenCellsOf256) {
    std::string png = shipped("fruitmerge/fruits.png");
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    // The header's width and height: four cells a row, three rows for eleven kinds.
    EXPECT_EQ(be32(16), 1024u);
    EXPECT_EQ(be32(20), 768u);
    EXPECT_GE(4u * 3u, kKinds);
}

}  // namespace
}  // namespace fruitmerge
