// Attaching and detaching child views, text direction, size requests and baselines.

#include "qel_toolkit_gtk/children.hpp"

#include <cmath>
#include <optional>
#include <string_view>

#include "qel/saturating.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_spec/kinds.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr std::string_view kSelfLaidOut[] = {
    "qel.nav",      "qel.list",      "qel.tree",      "qel.cover",      "qel.split",          "qel.scroll",
    "qel.nav_page", "qel.list_cell", "qel.inspector", "qel.split_pane", "qel.inspector_pane",
};

// Kinds from "qel.list_item" on in the built-in order, and every registered kind, have baselines.
constexpr qel_spec::BuiltinKind kListItemIndex = qel_spec::BuiltinKind::ListItem;

void set_direction_below(GtkWidget* widget, GtkTextDirection direction) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        gtk_widget_set_direction(child, direction);
        if (!GTK_IS_FIXED(child)) set_direction_below(child, direction);
    }
}

}  // namespace

GtkWidget* content_container(GtkWidget* view) {
    if (view == nullptr || !GTK_IS_SCROLLED_WINDOW(view)) return view;
    GtkWidget* child = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(view));
    if (child == nullptr) return view;
    if (GTK_IS_VIEWPORT(child)) {
        if (GtkWidget* inner = gtk_viewport_get_child(GTK_VIEWPORT(child))) return inner;
    }
    return child;
}

void attach_child(GtkWidget* parent, GtkWidget* child, std::size_t index) {
    if (attach_nav_child(parent, child, index) || attach_structure_child(parent, child, index)) return;
    GtkWidget* holder = content_container(parent);
    if (holder == nullptr || child == nullptr) return;
    if (GTK_IS_FIXED(holder)) {
        gtk_fixed_put(GTK_FIXED(holder), child, 0, 0);
    } else if (is_qel_cell(holder)) {
        gtk_widget_set_parent(child, holder);
    }
}

void detach_child(GtkWidget* parent, GtkWidget* child) {
    if (detach_nav_child(parent, child) || detach_structure_child(parent, child)) return;
    GtkWidget* holder = content_container(parent);
    if (holder == nullptr || child == nullptr) return;
    if (GTK_IS_FIXED(holder)) {
        if (gtk_widget_get_parent(child) == holder) gtk_fixed_remove(GTK_FIXED(holder), child);
    } else if (is_qel_cell(holder)) {
        remove_cell_child(holder, child);
    }
}

bool lays_out_own_children(std::string_view kind) {
    for (std::string_view name : kSelfLaidOut) {
        if (name == kind) return true;
    }
    return false;
}

void apply_direction(GtkWidget* view, std::string_view kind, std::uint8_t direction) {
    if (view == nullptr || lays_out_own_children(kind)) return;
    const GtkTextDirection chosen = direction == 1 ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
    gtk_widget_set_direction(view, chosen);
    if (!GTK_IS_FIXED(view)) set_direction_below(view, chosen);
}

void follow_layout_direction() {
    thread_local std::optional<bool> followed;
    const bool rtl = qel_core::layout_is_rtl();
    if (followed == rtl) return;
    if (followed || rtl) gtk_widget_set_default_direction(rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    followed = rtl;
}

void set_size_request(GtkWidget* view, double width, double height) {
    auto up = [](double value) { return qel::saturating_cast<int>(std::ceil(value)); };
    gtk_widget_set_size_request(view, up(width), up(height));
}

void set_outer_size_request(GtkWidget* view, double width, double height) {
    GtkWidget* holder = content_container(view);
    if (holder == view || holder == nullptr) return;
    gtk_widget_set_size_request(holder, round_length(width), round_length(height));
}

double scrollbar_room(GtkWidget* view, bool vertical) {
    if (view == nullptr || !GTK_IS_SCROLLED_WINDOW(view)) return 0;
    GtkScrolledWindow* scroll = GTK_SCROLLED_WINDOW(view);
    // An overlaid bar takes no room: the view's own choice, unless the desktop turned it off.
    bool overlaid = gtk_scrolled_window_get_overlay_scrolling(scroll);
    if (overlaid) {
        GtkSettings* settings = gtk_widget_get_settings(view);
        if (settings != nullptr &&
            g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-overlay-scrolling") != nullptr) {
            gboolean desktop = TRUE;
            g_object_get(settings, "gtk-overlay-scrolling", &desktop, nullptr);
            overlaid = desktop != FALSE;
        }
    }
    if (overlaid) return 0;
    GtkWidget* bar = vertical ? gtk_scrolled_window_get_vscrollbar(scroll) : gtk_scrolled_window_get_hscrollbar(scroll);
    if (bar == nullptr) return 0;
    int natural = 0;
    gtk_widget_measure(bar, vertical ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural,
                       nullptr, nullptr);
    return natural > 0 ? static_cast<double>(natural) : 0;
}

bool kind_has_baseline(std::string_view kind) {
    if (kind == "qel.label" || kind == "qel.button" || kind == "qel.text_field" || kind == "qel.text_area" ||
        kind == "qel.picker" || kind == "qel.tree") {
        return true;
    }
    const qel_spec::BuiltinKind index = qel_spec::kind_index(kind);
    return index >= kListItemIndex;
}

std::optional<double> view_baseline(GtkWidget* view, std::string_view kind, double width) {
    if (view == nullptr || !kind_has_baseline(kind)) return std::nullopt;
    const int for_size = width > 0 ? round_length(width) : -1;
    int natural_baseline = -1;
    gtk_widget_measure(view, GTK_ORIENTATION_VERTICAL, for_size, nullptr, nullptr, nullptr, &natural_baseline);
    if (natural_baseline < 0) return std::nullopt;
    return static_cast<double>(natural_baseline);
}

}  // namespace qel_toolkit_gtk
