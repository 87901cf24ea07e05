#pragma once
// The views that arrange other elements: tabs, view stacks with a switcher, the three-column
// sidebar layout, navigation pages, covers over the main window, split panes and the inspector.
//
// The core lays out what is inside each page or pane; these views only hold the pages, keep the
// dividers where the user put them (within limits), and tell the core what the user did: a tab or
// page chosen, a tab the user wants closed or moved, a divider moved, a pane resized. Changes the
// backend makes itself are never reported back.

#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_spec/color.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_toolkit_gtk {

struct NavProps;

// Whether a split's panes stand side by side or one above the other.
enum class SplitOrientation : std::uint8_t { Horizontal = 0, Vertical = 1 };

// "qel.split": two panes with a divider the user can move.
struct SplitProps {
    double fraction = 0.5;
    double min_pane = 80;
    SplitOrientation orientation = SplitOrientation::Horizontal;
};
// "qel.inspector": a side panel beside the content.
struct InspectorProps {
    double width = 280;
    bool shown = false;
    bool leading = false;
};
// "qel.split_pane" and "qel.inspector_pane": which side a pane goes to: the first (start, main)
// pane, the second, or the one its place among the children gives when it is attached.
enum class PaneSlot : std::uint8_t { First = 0, Second = 1, Automatic = 2 };
struct PaneProps {
    PaneSlot slot = PaneSlot::First;
};

struct SplitUpdate {
    enum class Field : std::uint8_t { Orientation = 0, Fraction = 1 };
    Field field = Field::Fraction;
    SplitOrientation orientation = SplitOrientation::Horizontal;
    double fraction = 0;
};
struct InspectorUpdate {
    bool shown = false;
};
// The sidebar of a sidebar-style navigation shown or hidden by the app.
struct NavSidebarUpdate {
    bool shown = true;
};
// The page a tab view or view stack shows, chosen by the app.
struct NavSelectUpdate {
    std::uint64_t index = 0;
};
// The tab pages brought into this order: indices into the current order of the pages (an index
// beyond them is skipped). The user hears nothing of it.
struct NavReorderUpdate {
    std::vector<std::size_t> order;
};
// The navigation view goes back one page as the app asks; the core is not told.
struct NavPopUpdate {};
// The navigation view's shown page retitled by the app (its title changed, or the language did).
struct NavTitleUpdate {
    std::string title;
};
// The navigation view's top page locked: no back button and no Escape while it is on top.
struct NavLockTopUpdate {
    bool locked = false;
};
// The dividers of a sidebar layout: the sidebar's and the middle column's.
enum class NavDivider : std::uint8_t { Sidebar = 0, Middle = 1 };

// A sidebar layout's divider placed by the app. The position is kept as the column's width, within
// the limits the user's dragging has.
struct NavDividerUpdate {
    NavDivider divider = NavDivider::Sidebar;
    double position = 0;
};

// One row of a navigation menu: its title, the optional icons and dim trailing text, the heading
// of the section it begins (none: no heading above it) and its key (the page it stands for); the
// icons' colours (none: the appearance's icon colour) and the menu a secondary click or long press
// on the row opens (empty: none).
struct NavMenuRow {
    std::string title;
    std::optional<std::string> leading_icon;
    std::optional<std::string> trailing_text;
    std::optional<std::string> trailing_icon;
    std::optional<std::string> heading;
    std::string key;
    std::optional<qel_spec::Color> leading_tint = std::nullopt;
    std::optional<qel_spec::Color> trailing_tint = std::nullopt;
    std::vector<qel_core::menu::MenuItem> menu = {};
    friend bool operator==(const NavMenuRow&, const NavMenuRow&) = default;
};
// "qel.nav_menu": a sidebar list of rows, one selected or none.
struct NavMenuProps {
    std::vector<NavMenuRow> rows;
    std::optional<std::uint32_t> selected;
};
struct NavMenuUpdate {
    enum class Variant : std::uint8_t { Rows = 1, Ignored = 2, Select = 3 };
    Variant variant = Variant::Rows;
    std::vector<NavMenuRow> rows;
    // Rows whose content changed in place; none (or a row that cannot be rewritten) rebuilds all.
    std::optional<std::vector<std::uint32_t>> changed;
    std::optional<std::uint32_t> selected;
};

// The update of a "qel.list": the rows reloaded or changed, a row's cell resized, a scroll to the
// end or to a row, or the selection (its first position; none when empty).
struct ListUpdate {
    enum class Variant : std::uint8_t {
        Reload = 0,
        Splice = 1,
        RowResized = 2,
        ScrollToEnd = 3,
        ScrollToRow = 4,
        Select = 5,
        None = 6
    };
    Variant variant = Variant::None;
    std::vector<ListDelta> deltas;
    GtkWidget* cell = nullptr;
    std::uint64_t row = 0;
    std::vector<std::uint64_t> positions;
};
// The update of a "qel.tree": rebuild, one node expanded or collapsed, the selected keys, or a
// scroll to a node's row.
struct TreeUpdate {
    enum class Variant : std::uint8_t { Refresh = 0, Expand = 1, SelectKeys = 2, ScrollToKey = 3 };
    Variant variant = Variant::Refresh;
    std::uint64_t key = 0;
    bool expanded = false;
    std::vector<std::uint64_t> keys;
};

// Constructions, entered from the view builder. New floating widgets.
GtkWidget* build_nav(const NavProps& props, std::uint64_t node);
GtkWidget* build_nav_page(const std::string& title, std::uint8_t pane, std::optional<bool> page_flag,
                          std::uint64_t node);
// `half_sheet`: the cover takes the lower half of the window; `escape`: Escape dismisses it.
GtkWidget* build_cover(bool half_sheet, bool escape, std::uint64_t node);
GtkWidget* build_split(const SplitProps& props, std::uint64_t node);
GtkWidget* build_inspector(const InspectorProps& props, std::uint64_t node);
GtkWidget* build_nav_menu(const NavMenuProps& props, std::uint64_t node);
// The list box inside a navigation menu's scrolled window.
GtkListBox* nav_menu_list_box(GtkWidget* view);
// The number of rows the navigation menu holds; 0 for a view that is not one.
std::size_t nav_menu_row_count(GtkWidget* view);
// Draws again the row icons of every navigation menu whose tint depends on the appearance (a theme
// role or a light and dark pair): their pixels were recoloured when the row was built.
void refresh_nav_menu_icons();
// A pane of a split (`inspector` false) or of an inspector.
GtkWidget* build_pane(const PaneProps& props, bool inspector, std::uint64_t node);

// Puts `child` where the structural `parent` keeps it (a tab page, a view-stack page "p1", "p2"...,
// the sidebar column a page names, the pane a pane names); false when `parent` is none of these.
bool attach_structure_child(GtkWidget* parent, GtkWidget* child, std::size_t index);
bool detach_structure_child(GtkWidget* parent, GtkWidget* child);

// The page index a view-stack page name stands for: "p" and a decimal N of at least 1 (an optional
// "+", digits only, within 64 bits) is page N - 1; any other name is none.
std::optional<std::uint64_t> view_stack_page_index(std::string_view name);

// Shows or hides the sidebar as the user's toggle does; false when the view has no sidebar.
bool toggle_sidebar(GtkWidget* view);
// Whether the sidebar column is shown now (none for a view without a sidebar).
std::optional<bool> sidebar_shown(GtkWidget* view);

// Tab views: the key of each page's child in page order, and their titles.
void update_tabs(GtkWidget* view, std::uint64_t node, std::vector<std::string> keys, std::vector<std::string> titles);
// Records the key of a tab page's child (the page keeps it while the child is in the view).
void set_tab_key(GtkWidget* view, GtkWidget* child, std::string key);

// Covers: `show` puts the cover over `root` (a GtkFixed; none: only styled and taken out of its
// parent) with a background of `background` (none: the window's own), sized to the root and told
// its size; hiding takes it away, unregisters it and tells the core it is dismissed.
void show_cover(GtkWidget* view, GtkWidget* root, std::optional<qel_spec::Rgba> background);
void hide_cover(GtkWidget* view);

// The update steps of the arranging kinds (these, lists, trees, list items and text areas): true
// when `kind` is one of them, whether or not the update applied. An update of another type, or a
// view without its record, changes nothing.
bool update_arranged_view(GtkToolkit& toolkit, GtkWidget* view, std::string_view kind,
                          const qel_core::AnyValue& update);
// Lists, trees, list items and text areas.
bool update_listing_view(GtkWidget* view, std::string_view kind, const qel_core::AnyValue& update);

}  // namespace qel_toolkit_gtk
