#pragma once
// The records the sidebar's navigation menu and navigation element are built and updated with:
// the backend's own, so the native views read what the sidebar sends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// The sidebar's navigation element: the sidebar layout, the list in its leading column.
qel_toolkit_gtk::NavProps sidebar_nav_props();

}  // namespace qel_pieces::nav
