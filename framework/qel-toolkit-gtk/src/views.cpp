#include "qel_toolkit_gtk/views.hpp"

#include <adwaita.h>

#include <algorithm>

#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk {

namespace {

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
    destroy_rooted_windows(toolkit, widget);
    // Every per-widget table answers the broadcast; what the broadcast misses goes when the widget
    // is finalised.
    qel_spec::notify_thread_listeners(widget);
    detach_from_parent(widget);
    view.reset();
}

}  // namespace qel_toolkit_gtk
