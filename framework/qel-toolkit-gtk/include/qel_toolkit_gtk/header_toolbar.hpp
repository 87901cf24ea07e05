#pragma once
// A window's toolbar in its header bar: items at the start or the end of the bar, changed by
// structural edits (insert at an index, remove by id) and by in-place updates that never echo
// back as input. Input on the item widgets reaches the core at app level with the item's id.

#include "qel_core/toolbar/items.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

namespace qel_toolkit_gtk {

// The view's window when it has a header bar (with that bar), else none.
struct WindowHeader {
    GtkWindow* window = nullptr;
    GtkWidget* header_bar = nullptr;
};
std::optional<WindowHeader> window_of(GtkWidget* view);

// Applies the edits to the view's window toolbar; false (nothing changed) when the window has no
// header bar. The boxes leave the bar when the last item goes.
bool set_header_items(GtkWidget* view, const std::vector<qel_core::toolbar::ToolbarOp>& edits);
// Applies one update to the stored item and its widget; nothing without a header bar.
void update_toolbar(GtkWidget* view, const qel_core::toolbar::ToolbarItemUpdate& update);

// The widget of one item; its handlers are silent while `updating` is raised.
GtkWidget* build_toolbar_widget(const qel_core::toolbar::ToolbarItem& item, const std::shared_ptr<bool>& updating);

}  // namespace qel_toolkit_gtk
