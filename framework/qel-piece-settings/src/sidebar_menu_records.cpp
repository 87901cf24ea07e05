#include "sidebar_menu_records.hpp"

#include <algorithm>
#include <utility>

namespace qel_pieces::nav {

std::vector<qel_toolkit_gtk::NavMenuRow> nav_menu_rows(const NavColumns& columns) {
    std::vector<qel_toolkit_gtk::NavMenuRow> rows;
    rows.reserve(columns.ids.size());
    for (std::size_t i = 0; i < columns.ids.size(); ++i) {
        qel_toolkit_gtk::NavMenuRow row;
        row.title = columns.titles.at(i);
        row.leading_icon = columns.icons.at(i);
        row.trailing_text = columns.badges.at(i);
        row.heading = columns.section_titles.at(i);
        row.key = columns.ids[i];
        if (const auto& tint = columns.icon_tints.at(i)) row.leading_tint = qel_spec::Color::literal(*tint);
        row.menu = columns.menus.at(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::uint32_t> nav_menu_index(const NavColumns& columns, const std::string& selected) {
    if (selected.empty()) return std::nullopt;
    const auto found = std::ranges::find(columns.ids, selected);
    if (found == columns.ids.end()) return std::nullopt;
    return static_cast<std::uint32_t>(found - columns.ids.begin());
}

qel_toolkit_gtk::NavMenuProps nav_menu_props(const NavColumns& columns, const std::string& selected) {
    return {nav_menu_rows(columns), nav_menu_index(columns, selected)};
}

qel_toolkit_gtk::NavMenuUpdate nav_menu_rows_update(const NavColumns& columns, const std::string& selected,
                                                    std::optional<std::vector<std::size_t>> changed) {
    qel_toolkit_gtk::NavMenuUpdate update;
    update.variant = qel_toolkit_gtk::NavMenuUpdate::Variant::Rows;
    update.rows = nav_menu_rows(columns);
    if (changed) {
        std::vector<std::uint32_t> indices;
        indices.reserve(changed->size());
        for (std::size_t index : *changed) indices.push_back(static_cast<std::uint32_t>(index));
        update.changed = std::move(indices);
    }
    update.selected = nav_menu_index(columns, selected);
    return update;
}

qel_toolkit_gtk::NavMenuUpdate nav_menu_select_update(const NavColumns& columns, const std::string& selected) {
    qel_toolkit_gtk::NavMenuUpdate update;
    update.variant = qel_toolkit_gtk::NavMenuUpdate::Variant::Select;
    update.selected = nav_menu_index(columns, selected);
    return update;
}

qel_toolkit_gtk::NavProps sidebar_nav_props(qel_toolkit_gtk::NavSidebarRecord record) {
    qel_toolkit_gtk::NavProps props;
    props.sidebar = std::move(record);
    return props;
}

qel_toolkit_gtk::NavDividerUpdate sidebar_width_update(double width) {
    return {qel_toolkit_gtk::NavDivider::Sidebar, width};
}

qel_toolkit_gtk::NavProps nav_stack_props() {
    qel_toolkit_gtk::NavProps props;
    props.style = qel_toolkit_gtk::NavStyle::NavigationView;
    // A stack has no sidebar column: its pages are stacked from the start.
    props.sidebar.secondary = 1;
    return props;
}

qel_toolkit_gtk::NavTitleUpdate nav_title_update(std::string title) { return {std::move(title)}; }

std::uint8_t nav_back_flag(const qel_core::NativeEvent& event) {
    if (const bool* popped = event.as<bool>()) return *popped ? 1 : 0;
    if (const auto* flag = event.as<std::uint8_t>()) return *flag;
    return 0;
}

}  // namespace qel_pieces::nav
