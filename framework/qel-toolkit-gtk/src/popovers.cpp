// The lighter presentations: popovers with an element's content anchored on a view, and toasts.

#include <adwaita.h>

#include <cmath>

#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/presentations.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_toolkit_gtk {

namespace {

// The handler id of a shown popover's "closed" connection, kept on the popover so that a close by
// the core can take it off first.
GQuark popover_closed_quark() {
    static const GQuark quark = g_quark_from_static_string("qel-popover-closed");
    return quark;
}

void free_handler_id(gpointer data) { delete_boxed<gulong>(data); }

}  // namespace

int popover_length(double length) {
    if (std::isnan(length)) return 0;
    return qel::saturating_cast<int>(std::ceil(length));
}

bool present_popover(GtkWidget* anchor, GtkWidget* content, std::uint64_t node, double width, double height) {
    if (anchor == nullptr || content == nullptr) return false;
    GtkWidget* popover = gtk_popover_new();
    gtk_popover_set_autohide(GTK_POPOVER(popover), TRUE);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
    gtk_widget_set_size_request(content, popover_length(width), popover_length(height));
    gtk_popover_set_child(GTK_POPOVER(popover), content);
    gtk_widget_set_parent(popover, anchor);
    const gulong handler = connect_guarded<void(GtkPopover*)>(
        popover, "closed", [node](GtkPopover*) { emit_event(node, native_event::popover_closed()); });
    g_object_set_qdata_full(G_OBJECT(popover), popover_closed_quark(), new gulong(handler), &free_handler_id);
    gtk_popover_popup(GTK_POPOVER(popover));
    return true;
}

void dismiss_popover(GtkWidget* content) {
    if (content == nullptr) return;
    GtkWidget* popover = gtk_widget_get_ancestor(content, GTK_TYPE_POPOVER);
    if (popover == nullptr) return;
    // The popover goes away below; hold it until this is done.
    ObjectRef held = ObjectRef::retain(popover);
    if (auto* handler = static_cast<gulong*>(g_object_steal_qdata(G_OBJECT(popover), popover_closed_quark()))) {
        g_signal_handler_disconnect(popover, *handler);
        free_handler_id(handler);
    }
    gtk_popover_popdown(GTK_POPOVER(popover));
    gtk_popover_set_child(GTK_POPOVER(popover), nullptr);
    if (gtk_widget_get_parent(popover) != nullptr) gtk_widget_unparent(popover);
}

void show_toast(GtkWidget* view, const std::string& text) {
    if (view == nullptr) return;
    if (std::shared_ptr<shell::ShellWindow> record = shell::dialog_for_root(view)) {
        ObjectRef dialog = *record->dialog.borrow();
        if (dialog && ADW_IS_PREFERENCES_WINDOW(dialog.get())) {
            adw_preferences_window_add_toast(dialog.as<AdwPreferencesWindow>(), adw_toast_new(text.c_str()));
            return;
        }
    }
    GtkWidget* overlay = gtk_widget_get_ancestor(view, ADW_TYPE_TOAST_OVERLAY);
    if (overlay == nullptr) return;
    adw_toast_overlay_add_toast(ADW_TOAST_OVERLAY(overlay), adw_toast_new(text.c_str()));
}

}  // namespace qel_toolkit_gtk
