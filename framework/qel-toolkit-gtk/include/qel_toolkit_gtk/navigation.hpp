#pragma once
// The navigation view: pages pushed on a stack that slides between them, with a back button and
// Escape that go back one page. Pages are the core's children: a push is a child attached, a pop
// the core removing it. When the user goes back the view shows the page below at once and tells
// the core (`Back` with true), which then removes the page it left.

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk {

// A tab-style navigation: a new-tab button on the tab bar when the label is given.
struct TabsSpec {
    std::optional<std::string> new_tab_label;
};

// How a "qel.nav" view shows its pages: beside a sidebar, as a navigation view (one page on top of
// the other), or as a view stack with a switcher.
enum class NavStyle : std::uint8_t { Sidebar = 0, NavigationView = 1, ViewStack = 2 };

// What a "qel.nav" view is built from: tabs whenever `tabs` is given. The middle width and flag
// are the sidebar layout's middle column.
// A sidebar's header: a title, a subtitle and a style byte, handed over as the app gave them.
struct NavHeader {
    std::string title;
    std::string subtitle;
    std::uint8_t style = 0;
    friend bool operator==(const NavHeader&, const NavHeader&) = default;
};

// A sidebar's toolbar as the view is told of it: the ids of its items, and which of the search's
// reports the sidebar listens to besides the text (46): a chosen number (47) and a submitted text
// (49).
struct NavToolbarProps {
    std::vector<std::string> item_ids;
    bool reports_number = false;
    bool reports_submit = false;
    friend bool operator==(const NavToolbarProps&, const NavToolbarProps&) = default;
};

// What the sidebar itself describes: its column's width and title, its header and toolbar, and
// four bytes: whether its layout follows the window (no fixed mode), its props flag, whether the
// destination shown first passes the gate, and the presentation its pages start in.
struct NavSidebarRecord {
    double sidebar_width = 0;
    std::string title;
    std::optional<NavHeader> header;
    std::optional<NavToolbarProps> toolbar;
    bool automatic = false;
    bool props_flag = false;
    bool passes = true;
    std::uint8_t secondary = 0;
    friend bool operator==(const NavSidebarRecord&, const NavSidebarRecord&) = default;
};

struct NavProps {
    NavStyle style = NavStyle::Sidebar;
    std::optional<TabsSpec> tabs;
    std::optional<double> middle_width;
    bool middle_shown = true;
    NavSidebarRecord sidebar = {};
};

// The navigation view of `node`. A new floating widget.
GtkWidget* build_navigation_view(std::uint64_t node);

// Pushes `child` as the new top page; false when `parent` is not a navigation view.
bool attach_nav_child(GtkWidget* parent, GtkWidget* child, std::size_t index);
// Takes `child` out of the view (the page below shows when it was on top); false when `parent` is
// not a navigation view or does not hold the child.
bool detach_nav_child(GtkWidget* parent, GtkWidget* child);

// Goes back one page as the user does (back button, Escape): true when there was a page to leave.
bool navigation_go_back(GtkWidget* view);
// Goes back one page as the app asks: like the user's back, but the core is not told.
bool navigation_pop(GtkWidget* view);
// Gives the page shown a new title, kept when pages above it come and go again.
void set_shown_page_title(GtkWidget* view, const std::string& title);
// Locks the page now on top (the user cannot go back from it) or releases it.
void set_top_page_locked(GtkWidget* view, bool locked);
// Whether the user can go back from the page shown: a page below it and not locked.
bool navigation_can_go_back(GtkWidget* view);
// The number of pages up to the one shown (0 for an empty view), and the page shown.
std::size_t navigation_depth(GtkWidget* view);
GtkWidget* navigation_visible_page(GtkWidget* view);
// The title shown above the pages: the shown page's (empty for a page without one).
std::string navigation_title(GtkWidget* view);

}  // namespace qel_toolkit_gtk
