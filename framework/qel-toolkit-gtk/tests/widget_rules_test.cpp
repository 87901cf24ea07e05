// The pure rules behind the widget classes: hit testing, cell heights and border widths.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "qel_spec/hooks.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk {
namespace {

TEST(HitTest, InsetsExtendTheAreaAlongTheTextDirectionEdgesIncluded) {
    HitRecord canvas;
    canvas.targetable = true;
    canvas.insets = {8, 4, 0, 0};
    struct Case {
        bool rtl;
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {false, -4, -8, true},   {false, 100, 40, true}, {false, -4.5, 0, false}, {false, 100.5, 0, false},
        {false, 0, -8.5, false}, {true, 104, 0, true},   {true, -1, 0, false},    {true, 104.5, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hit_test(canvas, 100, 40, c.rtl, c.x, c.y), c.inside) << c.rtl << " " << c.x << "," << c.y;
    }
}

TEST(HitTest, AViewThatIsNotTargetableTakesPointsOnlyWhenItsNodeHasHandlers) {
    qel_test::on_fresh_thread([] {
        HitRecord container;
        EXPECT_FALSE(hit_test(container, 100, 40, false, 10, 10));
        HitRecord canvas;
        canvas.node = 0x0000000300000002;
        EXPECT_FALSE(hit_test(canvas, 100, 40, false, 10, 10));
        qel_spec::mark_handler_node(*canvas.node);
        EXPECT_TRUE(hit_test(canvas, 100, 40, false, 10, 10));
        EXPECT_FALSE(hit_test(canvas, 100, 40, false, 101, 10));
    });
}

TEST(CellHeight, TheMeasureCallbackWinsWhenPositiveElseTheLowestFrame) {
    const std::vector<Frame> frames{{0, 10, 50, 20.2}, {0, 40, 50, 5}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(cell_frame_height(std::nullopt, {}), 0);
    EXPECT_EQ(cell_frame_height(std::nullopt, frames), 45);
    EXPECT_EQ(cell_frame_height(0.0, frames), 45);
    EXPECT_EQ(cell_frame_height(-3.0, frames), 45);
    EXPECT_EQ(cell_frame_height(nan, frames), 45);
    EXPECT_EQ(cell_frame_height(12.1, frames), 13);
    EXPECT_EQ(cell_frame_height(1e300, frames), std::numeric_limits<int>::max());
    EXPECT_EQ(cell_frame_height(std::nullopt, std::vector<Frame>{{0, nan, 10, 10}, {0, -50, 10, 10}}), 0);
}

TEST(Lengths, FrameLengthsRoundHalfAwayFromZeroAndSaturate) {
    EXPECT_EQ(round_length(10.5), 11);
    EXPECT_EQ(round_length(10.49), 10);
    EXPECT_EQ(round_length(-2.5), -3);
    EXPECT_EQ(round_length(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(round_length(1e20), std::numeric_limits<int>::max());
    EXPECT_EQ(border_draw_width(30, 40, 20), 10);
    EXPECT_EQ(border_draw_width(2, 40, 20), 2);
}

}  // namespace
}  // namespace qel_toolkit_gtk
