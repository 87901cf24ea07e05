#pragma once
// List item rows ("qel.list_item"): a leading icon slot, a title over a subtitle, a trailing value
// and a check mark. Each row keeps its content in a record so that updates and appearance changes
// rebuild it from one place.

#include "qel_pieces/list_item.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace qel_toolkit_gtk {

struct ListItemState {
    std::string title;
    std::string subtitle;
    std::string value;
    qel_pieces::leaves::Icon icon;
    std::optional<qel_spec::Color> icon_tint;
    bool selected = false;
    WeakRef row;
};

// The per-thread record of every live list item row, keyed by the row.
qel_spec::WidgetMap<ListItemState>& list_item_states();

// The row for the props, filled and registered.
GtkWidget* build_list_item_row(const qel_pieces::leaves::ListItemProps& props);
// Rebuilds the row's icon, texts, check mark and accessible label and state from the record.
void fill_list_item_row(GtkWidget* row, const ListItemState& state);
// Applies a `ListItemUpdate` to a registered row; anything else, or a row without a record, is
// ignored.
void update_list_item(GtkWidget* row, const qel_core::AnyValue& update);
// The title, subtitle and value that are not empty, joined with ", ".
std::string list_item_label(const ListItemState& state);
// Fills again every live row with an icon: icon colours follow the appearance.
void refresh_list_item_icons();

}  // namespace qel_toolkit_gtk
