#pragma once
// Finding the message dialog an alert presented, for display tests.

#include <adwaita.h>
#include <gtk/gtk.h>

#include "qel_toolkit_gtk/object_ref.hpp"

namespace qel_toolkit_gtk::testing {

// The last message dialog among the toplevel windows, or null.
inline GtkWidget* last_message_dialog() {
    GtkWidget* dialog = nullptr;
    ObjectRef toplevels = ObjectRef::retain(gtk_window_get_toplevels());
    for (guint i = 0; i < g_list_model_get_n_items(toplevels.as<GListModel>()); ++i) {
        ObjectRef item = ObjectRef::adopt(g_list_model_get_item(toplevels.as<GListModel>(), i));
        if (ADW_IS_MESSAGE_DIALOG(item.get())) dialog = item.as<GtkWidget>();
    }
    return dialog;
}

}  // namespace qel_toolkit_gtk::testing
