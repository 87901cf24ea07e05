#pragma once
// The records of the views that arrange pages and panes, shared by their constructions, their
// handlers, child attachment and updates. Each table is keyed by the widget the builder hands back.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk {
struct NavMenuUpdate;
}

namespace qel_toolkit_gtk::structure {

struct TabView {
    WeakRef bar;
    WeakRef view;
    WeakRef hidden;
    std::uint64_t node = 0;  // known from the first tab update; until then selections are not told
    UpdatingFlag updating;
    // Page child -> key.
    std::vector<std::pair<WeakRef, std::string>> page_keys;
    std::vector<std::string> keys;
    std::vector<std::string> titles;
};

struct ViewStack {
    WeakRef stack;
    std::uint64_t owner = 0;  // the element told of page changes, once a menu names it
    UpdatingFlag updating;
    std::uint64_t next_page = 1;
    std::vector<std::string> titles;
};

struct Sidebar {
    WeakRef outer;
    WeakRef inner;
    WeakRef sidebar_cell;
    WeakRef middle_cell;
    WeakRef content_cell;
    int sidebar_width = 240;
    int middle_position = 300;
    double props_width = 0;
    bool hidden = false;
    bool collapsed = false;
    bool middle_shown = false;
    // Elements attached to each column: (child widget, column).
    std::vector<std::pair<WeakRef, std::uint8_t>> children;
    std::uint64_t node = 0;
};

// A split or an inspector: two host cells and a divider.
struct Panes {
    bool inspector = false;
    WeakRef paned;
    WeakRef first_cell;   // split: start; inspector: content
    WeakRef second_cell;  // split: end; inspector: the inspector panel
    std::uint64_t node = 0;
    // Elements attached: (child widget, slot 0 or 1).
    std::vector<std::pair<WeakRef, std::uint8_t>> children;
    // Split.
    double fraction = 0.5;
    double min_pane = 80;
    bool positioned = false;
    bool programmatic = false;
    // Inspector.
    double width = 280;
    bool trailing = true;
    bool shown = false;
    bool first_allocation = true;
};

struct PageInfo {
    std::uint64_t node = 0;
    std::string title;
    std::uint8_t pane = 2;
    std::optional<bool> page_flag;
};

struct PaneInfo {
    std::uint64_t node = 0;
    PaneSlot slot = PaneSlot::First;
};

struct Registry {
    qel_spec::WidgetMap<std::shared_ptr<TabView>> tabs;
    qel_spec::WidgetMap<std::shared_ptr<ViewStack>> stacks;
    qel_spec::WidgetMap<std::shared_ptr<Sidebar>> sidebars;
    qel_spec::WidgetMap<std::shared_ptr<Panes>> panes;
    qel_spec::WidgetMap<PageInfo> pages;
    qel_spec::WidgetMap<PaneInfo> pane_views;
    qel_spec::WidgetMap<std::uint64_t> covers;
};

inline Registry& registry() { return PerThread<Registry>::get(); }

template <class T>
std::shared_ptr<T> lookup(const qel_spec::WidgetMap<std::shared_ptr<T>>& map, const void* view) {
    if (view == nullptr || !PerThread<Registry>::alive()) return nullptr;
    return map.get(view).value_or(nullptr);
}

// Halves away from zero, clamped to the i32 range, NaN 0.
int round_to_int(double value);

// Tells every page or pane attached to `slot` its new size.
void report_slot_size(const std::vector<std::pair<WeakRef, std::uint8_t>>& children, std::uint8_t slot, int width,
                      int height);

// Hands labels of a navigation menu to the nearest tab view or view stack at or above `start`.
void mirror_menu_labels(GtkWidget* start, std::uint64_t owner, const std::vector<std::string>& labels,
                        const std::vector<std::string>& keys);

// Tab views, view stacks and sidebar layouts (build_navigation.cpp); splits and inspectors
// (build_panes.cpp).
bool attach_navigation_child(GtkWidget* parent, GtkWidget* child, std::size_t index);
bool detach_navigation_child(GtkWidget* parent, GtkWidget* child);
bool attach_pane_child(GtkWidget* parent, GtkWidget* child, std::size_t index);
bool detach_pane_child(GtkWidget* parent, GtkWidget* child);

// The app's choice of page in a tab view or view stack; shown by the backend, not reported.
void select_nav_page(GtkWidget* view, std::uint64_t index);
void set_sidebar_shown(GtkWidget* view, bool shown);
void reorder_tab_pages(GtkWidget* view, const std::vector<std::size_t>& order);
void place_nav_divider(GtkWidget* view, NavDivider divider, double position);
// Navigation menus (nav_menu.cpp): an update of rows or selection (false for a view that is no
// menu), and the hand-over of a menu's rows to the tab view or view stack at or above `parent`.
bool update_nav_menu(GtkWidget* view, const NavMenuUpdate& update);
bool mirror_nav_menu(GtkWidget* view, GtkWidget* parent);

}  // namespace qel_toolkit_gtk::structure
