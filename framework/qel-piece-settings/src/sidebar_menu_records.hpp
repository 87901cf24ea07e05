#pragma once
// The records the sidebar's navigation menu and navigation element are built and updated with:
// the backend's own, so the native views read what the sidebar sends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qel_core/input/native_event.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/structure.hpp"

namespace qel_pieces::nav {

// The menu's rows from one snapshot: a row's badge is its trailing text, a section's title the
// heading above its first row, the destination id the row's key. The menu has no second line, so
// subtitles are not shown there.
std::vector<qel_toolkit_gtk::NavMenuRow> nav_menu_rows(const NavColumns& columns);
// The position of `selected` among the destinations; none when it is empty or not listed.
std::optional<std::uint32_t> nav_menu_index(const NavColumns& columns, const std::string& selected);
qel_toolkit_gtk::NavMenuProps nav_menu_props(const NavColumns& columns, const std::string& selected);
// All rows again; `changed` names the rows rewritten in place (none: rebuild them all).
qel_toolkit_gtk::NavMenuUpdate nav_menu_rows_update(const NavColumns& columns, const std::string& selected,
                                                    std::optional<std::vector<std::size_t>> changed);
qel_toolkit_gtk::NavMenuUpdate nav_menu_select_update(const NavColumns& columns, const std::string& selected);
// The sidebar's navigation element: the sidebar layout, the list in its leading column, with what
// the sidebar describes of itself.
qel_toolkit_gtk::NavProps sidebar_nav_props(qel_toolkit_gtk::NavSidebarRecord record);
// The sidebar layout's leading column brought to the sidebar's width (the layout keeps it within
// the limits it gives the user's dragging).
qel_toolkit_gtk::NavDividerUpdate sidebar_width_update(double width);
// A navigation stack's element (and the compact gate page's): pages pushed on a stack, with a back
// button and the top page's title.
qel_toolkit_gtk::NavProps nav_stack_props();
// The page stack's shown page retitled.
qel_toolkit_gtk::NavTitleUpdate nav_title_update(std::string title);
// The flag of a back gesture on a navigation element: 1 when the view already left the page (the
// GTK view says so with a bool), 0 when it asks first.
std::uint8_t nav_back_flag(const qel_core::NativeEvent& event);

}  // namespace qel_pieces::nav
