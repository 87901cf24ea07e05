// The navigation menu: a sidebar list box of rows with section headings. The user's choice of row
// is reported once (choosing the selected row again says nothing); the rows, their keys and titles
// are also handed to the nearest tab view or view stack above the menu, which names its pages
// after them and reports page changes to the menu's element.

#include <algorithm>
#include <cstring>
#include <memory>

#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/images.hpp"
#include "qel_toolkit_gtk/menus.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "structure_records.hpp"

namespace qel_toolkit_gtk {

namespace {

using namespace structure;

struct NavMenu {
    std::uint64_t node = 0;
    WeakRef list_box;
    std::vector<NavMenuRow> rows;
    UpdatingFlag updating;
    bool has_selection = false;
    int selected = 0;
};

struct NavMenuRegistry {
    qel_spec::WidgetMap<std::shared_ptr<NavMenu>> menus;       // by scrolled window
    qel_spec::WidgetMap<std::shared_ptr<NavMenu>> list_boxes;  // by list box
};

NavMenuRegistry& menus() { return PerThread<NavMenuRegistry>::get(); }

std::shared_ptr<NavMenu> menu_of(const qel_spec::WidgetMap<std::shared_ptr<NavMenu>>& map, const void* widget) {
    if (widget == nullptr || !PerThread<NavMenuRegistry>::alive()) return nullptr;
    return map.get(widget).value_or(nullptr);
}

// A tinted icon is drawn from its image or vector file in the tint; a name the files do not know
// is taken from the icon theme, which colours it as the row's text.
GtkWidget* icon_image(const std::string& name, const std::optional<qel_spec::Color>& tint) {
    if (tint) {
        if (GtkWidget* tinted = image_widget_for(name, tint->resolve())) return tinted;
    }
    return gtk_image_new_from_icon_name(name.c_str());
}

// A row with icons or trailing text holds a box; a plain row holds its label alone.
bool row_is_plain(const NavMenuRow& row) { return !row.leading_icon && !row.trailing_text && !row.trailing_icon; }

GtkWidget* row_content(const NavMenuRow& row) {
    GtkWidget* title = gtk_label_new(row.title.c_str());
    gtk_label_set_xalign(GTK_LABEL(title), 0);
    if (row_is_plain(row)) return title;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    if (row.leading_icon) gtk_box_append(GTK_BOX(box), icon_image(*row.leading_icon, row.leading_tint));
    gtk_widget_set_hexpand(title, TRUE);
    gtk_box_append(GTK_BOX(box), title);
    if (row.trailing_text) {
        GtkWidget* trailing = gtk_label_new(row.trailing_text->c_str());
        gtk_widget_add_css_class(trailing, "dim-label");
        gtk_widget_add_css_class(trailing, "numeric");
        gtk_box_append(GTK_BOX(box), trailing);
    }
    if (row.trailing_icon) gtk_box_append(GTK_BOX(box), icon_image(*row.trailing_icon, row.trailing_tint));
    return box;
}

bool row_icon_follows_appearance(const NavMenuRow& row) {
    auto themed = [](const std::optional<std::string>& icon, const std::optional<qel_spec::Color>& tint) {
        return icon.has_value() && tint.has_value() && !tint->is_literal();
    };
    return themed(row.leading_icon, row.leading_tint) || themed(row.trailing_icon, row.trailing_tint);
}

void fill_rows(GtkListBox* list, const std::vector<NavMenuRow>& rows) {
    for (const NavMenuRow& row : rows) {
        GtkWidget* content = row_content(row);
        gtk_list_box_append(list, content);
        // The list box wraps the content in a row of its own; the menu belongs to that row.
        if (!row.menu.empty()) attach_context_menu(gtk_widget_get_parent(content), row.menu);
    }
}

// Rewrites row `index` in place when its shape allows: a plain row stays a plain label, a row with
// icons or trailing text keeps its box. False when the row must be built again.
bool refill_row(GtkListBox* list, std::uint32_t index, const NavMenuRow& before, const NavMenuRow& after) {
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(list, static_cast<int>(index));
    if (row == nullptr || row_is_plain(before) != row_is_plain(after)) return false;
    if (before.menu != after.menu) attach_context_menu(GTK_WIDGET(row), after.menu);
    if (row_is_plain(after)) {
        GtkWidget* label = gtk_list_box_row_get_child(row);
        if (label == nullptr || !GTK_IS_LABEL(label)) return false;
        gtk_label_set_text(GTK_LABEL(label), after.title.c_str());
        return true;
    }
    gtk_list_box_row_set_child(row, row_content(after));
    return true;
}

void select_row(NavMenu& menu, GtkListBox* list, std::optional<std::uint32_t> index) {
    menu.updating.while_raised([&] {
        if (index) {
            gtk_list_box_select_row(list, gtk_list_box_get_row_at_index(list, static_cast<int>(*index)));
            menu.has_selection = true;
            menu.selected = static_cast<int>(std::min<std::uint32_t>(*index, INT32_MAX));
        } else {
            gtk_list_box_unselect_all(list);
            menu.has_selection = false;
        }
    });
}

void header_for_row(GtkListBoxRow* row, GtkListBoxRow* /*before*/, gpointer data) {
    ffi_guard([&] {
        auto menu = menu_of(menus().list_boxes, data);
        const int index = gtk_list_box_row_get_index(row);
        const NavMenuRow* entry =
            menu && index >= 0 && static_cast<std::size_t>(index) < menu->rows.size() ? &menu->rows[index] : nullptr;
        if (entry == nullptr || !entry->heading) {
            if (gtk_list_box_row_get_header(row) != nullptr) gtk_list_box_row_set_header(row, nullptr);
            return;
        }
        GtkWidget* header = gtk_list_box_row_get_header(row);
        if (header != nullptr && GTK_IS_LABEL(header)) {
            if (std::strcmp(gtk_label_get_text(GTK_LABEL(header)), entry->heading->c_str()) != 0)
                gtk_label_set_text(GTK_LABEL(header), entry->heading->c_str());
            return;
        }
        GtkWidget* label = gtk_label_new(entry->heading->c_str());
        gtk_widget_add_css_class(label, "heading");
        gtk_widget_add_css_class(label, "dim-label");
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_widget_set_margin_top(label, index == 0 ? 2 : 10);
        gtk_widget_set_margin_bottom(label, 2);
        gtk_widget_set_margin_start(label, 4);
        gtk_list_box_row_set_header(row, label);
    });
}

void mirror_rows(GtkWidget* start, const NavMenu& menu) {
    std::vector<std::string> labels;
    std::vector<std::string> keys;
    for (const NavMenuRow& row : menu.rows) {
        labels.push_back(row.title);
        keys.push_back(row.key);
    }
    mirror_menu_labels(start, menu.node, labels, keys);
}

}  // namespace

GtkWidget* build_nav_menu(const NavMenuProps& props, std::uint64_t node) {
    auto menu = std::make_shared<NavMenu>();
    menu->node = node;
    menu->rows = props.rows;
    GtkWidget* list = gtk_list_box_new();
    gtk_widget_add_css_class(list, "navigation-sidebar");
    gtk_widget_set_margin_top(list, 4);
    gtk_widget_set_margin_bottom(list, 4);
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
    // The list box itself is the key the header function looks its menu up by.
    gtk_list_box_set_header_func(GTK_LIST_BOX(list), &header_for_row, list, nullptr);
    menu->list_box = WeakRef(list);
    menus().list_boxes.insert(list, menu);
    fill_rows(GTK_LIST_BOX(list), menu->rows);

    std::weak_ptr<NavMenu> weak = menu;
    connect_guarded<void(GtkListBox*, GtkListBoxRow*)>(list, "row-selected", [weak](GtkListBox*, GtkListBoxRow* row) {
        auto live = weak.lock();
        if (!live || live->updating.raised() || row == nullptr) return;
        const int index = gtk_list_box_row_get_index(row);
        const bool same = live->has_selection && live->selected == index;
        live->has_selection = true;
        live->selected = index;
        if (!same && index >= 0) emit_event(live->node, native_event::select(static_cast<std::uint64_t>(index)));
    });
    if (props.selected) select_row(*menu, GTK_LIST_BOX(list), props.selected);

    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), list);
    menus().menus.insert(scrolled, menu);
    return scrolled;
}

GtkListBox* nav_menu_list_box(GtkWidget* view) {
    auto menu = menu_of(menus().menus, view);
    ObjectRef list = menu ? menu->list_box.lock() : ObjectRef();
    return list ? list.as<GtkListBox>() : nullptr;
}

std::size_t nav_menu_row_count(GtkWidget* view) {
    auto menu = menu_of(menus().menus, view);
    return menu ? menu->rows.size() : 0;
}

void refresh_nav_menu_icons() {
    if (!PerThread<NavMenuRegistry>::alive()) return;
    std::vector<std::shared_ptr<NavMenu>> live;
    menus().list_boxes.for_each([&](std::uint64_t, const std::shared_ptr<NavMenu>& menu) {
        if (menu && std::ranges::any_of(menu->rows, row_icon_follows_appearance)) live.push_back(menu);
    });
    for (const std::shared_ptr<NavMenu>& menu : live) {
        ObjectRef list = menu->list_box.lock();
        if (!list) continue;
        // The list box row stays (with its selection and its context menu); only its content is new.
        for (std::size_t index = 0; index < menu->rows.size(); ++index) {
            if (!row_icon_follows_appearance(menu->rows[index])) continue;
            GtkListBoxRow* row = gtk_list_box_get_row_at_index(list.as<GtkListBox>(), static_cast<int>(index));
            if (row != nullptr) gtk_list_box_row_set_child(row, row_content(menu->rows[index]));
        }
    }
}

namespace structure {

bool update_nav_menu(GtkWidget* view, const NavMenuUpdate& update) {
    auto menu = menu_of(menus().menus, view);
    ObjectRef list = menu ? menu->list_box.lock() : ObjectRef();
    if (!list) return false;
    auto* box = list.as<GtkListBox>();
    if (update.variant == NavMenuUpdate::Variant::Select) {
        select_row(*menu, box, update.selected);
        return true;
    }
    if (update.variant != NavMenuUpdate::Variant::Rows) return true;
    menu->updating.while_raised([&] {
        std::vector<NavMenuRow> before = std::exchange(menu->rows, update.rows);
        bool in_place = update.changed.has_value() && before.size() == update.rows.size();
        if (in_place) {
            for (std::uint32_t index : *update.changed) {
                if (index >= update.rows.size() || !refill_row(box, index, before[index], update.rows[index])) {
                    in_place = false;
                    break;
                }
            }
        }
        if (in_place) {
            // Headings may have moved with the rows' content.
            gtk_list_box_invalidate_headers(box);
            return;
        }
        while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(box))) gtk_list_box_remove(box, child);
        fill_rows(box, menu->rows);
        select_row(*menu, box, update.selected);
    });
    if (GtkWidget* parent = gtk_widget_get_parent(view)) mirror_rows(parent, *menu);
    return true;
}

bool mirror_nav_menu(GtkWidget* view, GtkWidget* parent) {
    auto menu = menu_of(menus().menus, view);
    if (!menu || menu->rows.empty()) return false;
    mirror_rows(parent, *menu);
    return true;
}

}  // namespace structure

}  // namespace qel_toolkit_gtk
