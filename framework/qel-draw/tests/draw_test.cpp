#include "qel_draw/draw.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace qel_draw::canvas {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

DrawCommands sample_list(double x) {
    DrawCommands list;
    list.push_back(Fill{Shape::rect(x, 2, 3, 4), Rgba{1, 0, 0, 1}});
    list.push_back(Stroke{Shape::path(Path{}.move_to(0, 0).line_to(x, 1).close()), StrokeStyle{}, Rgba{0, 0, 1, 1}});
    list.push_back(DrawText{"Hi", std::string("Sans"), true, FontWeight::Bold, x, 5, 14, Rgba{0, 0, 0, 1},
                            HorizontalTextAlignment::Center, VerticalTextAlignment::Baseline});
    list.push_back(Repeat{Shape::ellipse(0, 0, 4, 4), {{1, 2}, {x, 3}}, std::nullopt, Rgba{0, 1, 0, 1}});
    list.push_back(DrawImage{Rect{0, 0, 8, 8}, 42, Rect{x, 0, 16, 16}, 0.5});
    list.push_back(Clip{Shape::polygon({{0, 0}, {x, 0}, {5, 8.5}})});
    list.push_back(Shadow{Color::role(ThemeRole::Text, 0.3), 4, 1, x});
    list.push_back(Blend{BlendMode::Screen});
    list.push_back(Save{});
    list.push_back(Restore{});
    list.push_back(Transform{1, 0, 0, 1, x, 0});
    return list;
}

TEST(DrawCommand, TagsKeepTheirWireNumbersWhateverTheVariantOrder) {
    DrawCommands list = sample_list(1);
    ASSERT_EQ(list.size(), 11u);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(list[i].tag), i);
    EXPECT_EQ(static_cast<int>(Shape::Kind::Path), 6);
    EXPECT_EQ(static_cast<int>(PathEl::Kind::Close), 4);
    EXPECT_EQ(static_cast<int>(Paint::Tag::Conic), 3);
    EXPECT_EQ(static_cast<int>(Color::Tag::Role), 2);
}

TEST(DrawCommand, ListEqualityComparesEveryField) {
    EXPECT_EQ(sample_list(1), sample_list(1));
    EXPECT_NE(sample_list(1), sample_list(2));

    DrawCommands text_changed = sample_list(1);
    std::get<DrawText>(text_changed[2].payload).color.green = 0.01;
    EXPECT_NE(sample_list(1), text_changed);

    DrawCommands shorter = sample_list(1);
    shorter.pop_back();
    EXPECT_NE(sample_list(1), shorter);

    DrawCommands family_absent = sample_list(1);
    std::get<DrawText>(family_absent[2].payload).family.reset();
    EXPECT_NE(sample_list(1), family_absent);
}

// A canvas compares the new list with the last one it sent; a NaN coordinate must not make a list
// differ from its own copy, or the canvas would be repainted on every pass.
TEST(DrawCommand, IdenticalListsWithNaNCompareEqual) {
    DrawCommands a = sample_list(kNaN);
    DrawCommands b = a;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, sample_list(0));
}

TEST(DrawCommand, RepeatCopiesAreDeep) {
    DrawCommand original = Repeat{Shape::rect(0, 0, 1, 1), {{1, 1}}, StrokeStyle{}, Rgba{1, 1, 1, 1}};
    DrawCommand copy = original;
    std::get<RepeatBox>(copy.payload)->offsets.push_back({2, 2});
    EXPECT_EQ(original.repeat()->offsets.size(), 1u);
    EXPECT_NE(original, copy);
}

TEST(Path, CircleAppendsFourClockwiseQuartersEvenWithZeroRadius) {
    Path circle = Path{}.circle(10, 20, 5);
    ASSERT_EQ(circle.elements.size(), 6u);
    EXPECT_EQ(circle.elements[0], (PathEl{PathEl::Kind::MoveTo, {15, 20}}));
    // The first quarter ends at the bottom of the circle: y grows downwards, so this is clockwise.
    EXPECT_DOUBLE_EQ(circle.elements[1].values[4], 10);
    EXPECT_DOUBLE_EQ(circle.elements[1].values[5], 25);
    EXPECT_DOUBLE_EQ(circle.elements[1].values[0], 15);
    EXPECT_NEAR(circle.elements[1].values[1], 20 + 0.5522847498 * 5, 1e-12);
    EXPECT_EQ(circle.elements[5].kind, PathEl::Kind::Close);

    Path dot = Path{}.circle(3, 4, 0);
    ASSERT_EQ(dot.elements.size(), 6u);
    for (const PathEl& el : dot.elements) {
        for (std::size_t i = 0; i < el.value_count(); i += 2) {
            EXPECT_EQ(el.values[i], 3);
            EXPECT_EQ(el.values[i + 1], 4);
        }
    }
}

TEST(Path, BuildersKeepTheFillRule) {
    Path path;
    path.fill_rule = FillRule::EvenOdd;
    Path built = std::move(path).move_to(0, 0).quad_to(1, 2, 3, 4).close();
    EXPECT_TRUE(built.even_odd());
    ASSERT_EQ(built.elements.size(), 3u);
    EXPECT_EQ(built.elements[1], (PathEl{PathEl::Kind::QuadTo, {1, 2, 3, 4, 0, 0}}));
}

TEST(StrokeStyle, NeutralOnlyWithTheReplayDefaults) {
    EXPECT_TRUE(StrokeStyle{}.is_neutral());
    StrokeStyle wide;
    wide.width = 7;  // the width is carried by the shape record, not by the style
    EXPECT_TRUE(wide.is_neutral());
    StrokeStyle miter;
    miter.miter_limit = 4;
    EXPECT_FALSE(miter.is_neutral());
    StrokeStyle dashed;
    dashed.dashes = {2, 1};
    EXPECT_FALSE(dashed.is_neutral());
    StrokeStyle round;
    round.cap = LineCap::Round;
    EXPECT_FALSE(round.is_neutral());
}

}  // namespace
}  // namespace qel_draw::canvas
