// The reveal arithmetic of scroll views and the wheel's step size.

#include <gtest/gtest.h>

#include <cmath>

#include "qel_toolkit_gtk/scroll_input.hpp"

namespace qel_toolkit_gtk::scroll {
namespace {

TEST(ScrollReveal, AlignmentsClampToTheScrollRange) {
    struct Case {
        const char* name;
        RevealAlignment alignment;
        double value, start, size, inset;
        double expected;
    };
    // A page of 100 over content whose largest value is 400.
    const Case cases[] = {
        {"nearest, already visible", RevealAlignment::Nearest, 50, 60, 20, 0, 50},
        {"nearest, above the view", RevealAlignment::Nearest, 50, 30, 10, 5, 25},
        {"nearest, below the view", RevealAlignment::Nearest, 50, 160, 20, 0, 80},
        {"nearest, taller than the page keeps its start", RevealAlignment::Nearest, 0, 150, 300, 10, 140},
        {"start with inset", RevealAlignment::Start, 0, 200, 10, 8, 192},
        {"centre", RevealAlignment::Center, 0, 200, 20, 0, 160},
        {"end", RevealAlignment::End, 0, 200, 20, 0, 120},
        {"start past the end clamps", RevealAlignment::Start, 0, 900, 10, 0, 400},
        {"before the start clamps", RevealAlignment::Start, 50, 2, 10, 8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reveal_offset(c.alignment, c.value, 100, 400, c.start, c.size, c.inset), c.expected) << c.name;
    }
    // Content shorter than the page never scrolls.
    EXPECT_EQ(reveal_offset(RevealAlignment::Start, 0, 100, -20, 50, 10, 0), 0);
}

TEST(ScrollReveal, AlignmentsOverAThousandPixels) {
    struct Case {
        RevealAlignment alignment;
        double value, start, size, inset, expected;
    };
    // Page 100, content 1000 (largest value 900).
    const Case cases[] = {
        {RevealAlignment::Nearest, 0, 50, 20, 0, 0},        // visible already
        {RevealAlignment::Nearest, 0, 150, 20, 0, 70},      // below: its bottom edge at the bottom
        {RevealAlignment::Nearest, 300, 150, 20, 10, 140},  // above: its start, less the inset
        {RevealAlignment::Nearest, 0, 150, 300, 0, 150},    // taller than the page: its start
        {RevealAlignment::Start, 0, 400, 20, 30, 370},
        {RevealAlignment::Center, 0, 400, 20, 0, 360},
        {RevealAlignment::End, 0, 400, 20, 0, 320},
        {RevealAlignment::Start, 0, 990, 5, 0, 900},  // clamped to the largest value
        {RevealAlignment::End, 500, 10, 5, 0, 0},     // clamped to 0
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(reveal_offset(c.alignment, c.value, 100, 900, c.start, c.size, c.inset), c.expected)
            << static_cast<int>(c.alignment) << " " << c.start;
    }
}

TEST(ScrollReveal, ReachedWithinHalfAPixelOfTheClampedTarget) {
    EXPECT_TRUE(reveal_reached(10, 0, 500, 100, std::nullopt));
    EXPECT_TRUE(reveal_reached(399.7, 0, 500, 100, 1000));  // clamped to 400
    EXPECT_FALSE(reveal_reached(398, 0, 500, 100, 1000));
    EXPECT_TRUE(reveal_reached(400, NAN, 500, 100, 0));  // a NaN lower bound takes upper - page
}

TEST(ScrollReveal, WheelStepsScaleWithThePage) {
    EXPECT_DOUBLE_EQ(wheel_delta(1, 1000, GDK_SCROLL_UNIT_WHEEL), 100);
    EXPECT_DOUBLE_EQ(wheel_delta(-2, 8, GDK_SCROLL_UNIT_WHEEL), -8);
    EXPECT_DOUBLE_EQ(wheel_delta(7.5, 1000, GDK_SCROLL_UNIT_SURFACE), 7.5);
}

}  // namespace
}  // namespace qel_toolkit_gtk::scroll
