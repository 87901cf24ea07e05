#include "qel_toolkit_gtk/views.hpp"

#include <adwaita.h>

#include <algorithm>

#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk {

namespace {

// Takes the key's entry out under the map's borrow; what it held is released by the caller,
// outside the borrow.
template <class Cell>
auto take(Cell& cell, WidgetKey key) {
    auto map = cell.borrow_mut();
    using Value = typename std::remove_reference_t<decltype(*map)>::mapped_type;
    std::optional<Value> taken;
    if (auto node = map->extract(key)) taken.emplace(std::move(node.mapped()));
    return taken;
}

void destroy_rooted_windows(GtkToolkit& toolkit, GtkWidget* view) {
    std::vector<SecondaryWindow> rooted;
    auto split = std::stable_partition(toolkit.windows.begin(), toolkit.windows.end(),
                                       [&](const SecondaryWindow& entry) { return entry.root_view.get() != view; });
    std::move(split, toolkit.windows.end(), std::back_inserter(rooted));
    toolkit.windows.erase(split, toolkit.windows.end());
    for (SecondaryWindow& entry : rooted) {
        qel_spec::notify_thread_listeners(entry.window.get());
        gtk_window_destroy(entry.window.as<GtkWindow>());
    }
}

void detach_from_parent(GtkWidget* view) {
    GtkWidget* parent = gtk_widget_get_parent(view);
    if (parent == nullptr) return;
    if (ADW_IS_VIEW_STACK(parent)) {
        adw_view_stack_remove(ADW_VIEW_STACK(parent), view);
    } else if (GTK_IS_FIXED(parent)) {
        gtk_fixed_remove(GTK_FIXED(parent), view);
    } else if (is_qel_cell(parent)) {
        remove_cell_child(parent, view);
    }
}

}  // namespace

void destroy_view(GtkToolkit& toolkit, ObjectRef view) {
    if (!view) return;
    auto* widget = view.as<GtkWidget>();
    const WidgetKey key = widget_key(widget);
    ToolkitState& state = toolkit_state();

    (void)take(list_items(), key);
    (void)take(list_items_weak(), key);
    destroy_rooted_windows(toolkit, widget);
    (void)take(state.nav_menu_item_ids, key);
    qel_spec::notify_thread_listeners(widget);
    (void)take(state.child_positions, key);
    (void)take(state.label_styles, key);
    (void)take(state.list_views, key);
    (void)take(state.tree_views, key);
    (void)take(state.nav_menus, key);
    if (std::optional<ObjectRef> popover = take(state.context_menus, key)) {
        if (gtk_widget_get_parent(popover->as<GtkWidget>()) != nullptr) gtk_widget_unparent(popover->as<GtkWidget>());
    }
    (void)take(state.nav_containers, key);
    (void)take(state.nav_page_nodes, key);
    (void)take(state.nav_page_titles, key);
    detach_from_parent(widget);
    view.reset();
}

}  // namespace qel_toolkit_gtk
