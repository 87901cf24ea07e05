// Pure rules of window frames: which border a press resizes from and the window-control layout.

#include <gtest/gtest.h>

#include "qel_toolkit_gtk/window_chrome.hpp"

namespace qel_toolkit_gtk::shell {
namespace {

TEST(WindowChromeRules, PressesInTheBandPickTheirEdge) {
    struct Case {
        double x, y;
        std::optional<GdkSurfaceEdge> edge;
    };
    // A 400 by 300 window.
    const Case cases[] = {
        {3, 100, GDK_SURFACE_EDGE_WEST},
        {397, 100, GDK_SURFACE_EDGE_EAST},
        {200, 2, GDK_SURFACE_EDGE_NORTH},
        {200, 298, GDK_SURFACE_EDGE_SOUTH},
        {1, 1, GDK_SURFACE_EDGE_NORTH_WEST},
        {399, 0, GDK_SURFACE_EDGE_NORTH_EAST},
        {5, 295, GDK_SURFACE_EDGE_SOUTH_WEST},
        {395, 295, GDK_SURFACE_EDGE_SOUTH_EAST},
        {200, 150, std::nullopt},
        {6, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resize_edge_at(c.x, c.y, 400, 300), c.edge) << c.x << "," << c.y;
    }
    EXPECT_STREQ(resize_cursor_name(GDK_SURFACE_EDGE_NORTH_WEST), "nw-resize");
    EXPECT_STREQ(resize_cursor_name(GDK_SURFACE_EDGE_SOUTH), "s-resize");
}

TEST(WindowChromeRules, TheDecorationLayoutDropsHiddenButtonsAndKeepsItsSides) {
    struct Case {
        const char* layout;
        bool deletable, minimize, maximize;
        const char* expected;
    };
    const Case cases[] = {
        {"menu:minimize,maximize,close", true, true, true, "menu:minimize,maximize,close"},
        {"menu:minimize,maximize,close", false, true, false, "menu:minimize"},
        {"close:minimize", true, false, true, "close:"},
        {"close:minimize", false, false, true, ":"},
        {"icon,menu:", false, false, false, "icon,menu:"},
        {"a::b", true, true, true, "a::b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoration_layout_for(c.layout, c.deletable, c.minimize, c.maximize), c.expected) << c.layout;
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk::shell
