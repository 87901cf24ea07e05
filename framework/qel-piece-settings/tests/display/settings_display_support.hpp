// What the settings display tests share: finding a widget in a window, the two-page shell they
// build panels from, and reading back the preference store.
#pragma once

#include <adwaita.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/state.hpp"

namespace qel_piece_settings::display_support {

// The first widget of the type in the subtree, depth first, or null.
inline GtkWidget* find_widget_of_type(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = find_widget_of_type(child, type)) return found;
    }
    return nullptr;
}

// Pages "general" and "sound", each with one untitled group of one row titled "Row of <page>".
inline ShellProps two_page_shell(std::string visible_page, std::uint64_t parent) {
    ShellProps props;
    for (const char* name : {"general", "sound"}) {
        PanelPage page;
        page.name = name;
        page.title = name;
        PanelGroup group;
        group.group_id = next_settings_id();
        PanelRow row;
        row.row_id = next_settings_id();
        row.title = std::string("Row of ") + name;
        group.rows.push_back(row);
        page.groups.push_back(group);
        props.pages.push_back(page);
    }
    props.visible_page = std::move(visible_page);
    props.parent = parent;
    return props;
}

inline std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qel_piece_settings::display_support
