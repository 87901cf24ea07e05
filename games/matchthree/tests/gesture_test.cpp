#include "matchthree/gesture.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace matchthree {
namespace {

using gesture::Swipe;

Swipe pressed(std::uint64_t origin) {
    Swipe drag;
    drag.state = 0;
    drag.origin = origin;
    drag.start_x = 300;
    drag.start_y = 300;
    return drag;
}

TEST(MatchThreeSwipe, ThresholdsDirectionsAndEdges) {
    const Game level = testing::board(1);
    struct Case {
        const char* name;
        std::uint64_t origin;
        double dx, dy;  // in cells
        std::uint64_t state;
        std::uint64_t target;
        bool moved;
    };
    const Case cases[] = {
        {"0.14 cell moves but cannot commit", 10, 0.14, 0, 0, 11, true},
        {"0.15 cell commits", 10, 0.15, 0, 1, 11, true},
        {"0.1 cell has not moved", 10, -0.1, 0.05, 0, 9, false},
        {"right from the top row's end is the next row", 6, 0.5, 0, 0, 7, true},
        {"up from the top row", 3, 0, -0.5, 0, std::uint64_t(3) - 7, true},
        {"left from cell 0", 0, -0.5, 0, 0, std::uint64_t(0) - 1, true},
        {"a tie is vertical", 10, 0.4, 0.4, 1, 17, true},
        {"a tie upwards", 10, -0.4, -0.4, 1, 3, true},
        {"three cells away is still the neighbour", 24, 3, 0.2, 1, 25, true},
        {"down off the board", 45, 0, 0.6, 0, 52, true},
        {"towards a hole", 1, -0.6, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        Swipe drag = pressed(c.origin);
        gesture::swipe(drag, level.grid, 300 + c.dx * 80, 300 + c.dy * 80, 80);
        EXPECT_EQ(drag.state, c.state) << c.name;
        EXPECT_EQ(drag.target, c.target) << c.name;
        EXPECT_EQ(drag.moved, c.moved) << c.name;
    }

    Swipe far = pressed(24);
    gesture::swipe(far, level.grid, 300 + 3 * 80, 300 - 2 * 80, 80);
    EXPECT_DOUBLE_EQ(far.offset_x, 1.15);
    EXPECT_DOUBLE_EQ(far.offset_y, -1.15);
    EXPECT_DOUBLE_EQ(far.progress, 1.0);

    gesture::swipe(far, level.grid, 300, 300, 80);
    EXPECT_TRUE(far.moved) << "never cleared during the drag";
    EXPECT_EQ(far.state, 0u);

    Swipe untouched = pressed(24);
    Swipe before = untouched;
    gesture::swipe(untouched, level.grid, 500, 300, 0);
    EXPECT_EQ(untouched, before);
}

}  // namespace
}  // namespace matchthree
