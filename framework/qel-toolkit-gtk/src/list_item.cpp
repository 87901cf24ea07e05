#include "qel_toolkit_gtk/list_item.hpp"

#include <type_traits>
#include <vector>
#include <utility>
#include <variant>

#include "qel_spec/symbols.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/images.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

namespace leaves = qel_pieces::leaves;

namespace {

struct ListItemTable {
    qel_spec::WidgetMap<ListItemState> map;
};

// The parts of a row in the order the builder appends them.
struct ListItemParts {
    GtkWidget* slot = nullptr;
    GtkWidget* title = nullptr;
    GtkWidget* subtitle = nullptr;
    GtkWidget* value = nullptr;
    GtkWidget* check = nullptr;
};

std::optional<ListItemParts> list_item_parts(GtkWidget* row) {
    ListItemParts parts;
    parts.slot = gtk_widget_get_first_child(row);
    GtkWidget* column = parts.slot ? gtk_widget_get_next_sibling(parts.slot) : nullptr;
    parts.value = column ? gtk_widget_get_next_sibling(column) : nullptr;
    parts.check = parts.value ? gtk_widget_get_next_sibling(parts.value) : nullptr;
    parts.title = column ? gtk_widget_get_first_child(column) : nullptr;
    parts.subtitle = parts.title ? gtk_widget_get_next_sibling(parts.title) : nullptr;
    if (parts.check == nullptr || parts.subtitle == nullptr || !GTK_IS_LABEL(parts.title) ||
        !GTK_IS_LABEL(parts.subtitle) || !GTK_IS_LABEL(parts.value)) {
        return std::nullopt;
    }
    return parts;
}

GtkWidget* list_item_icon(const ListItemState& state) {
    if (const auto* byte = std::get_if<std::uint8_t>(&state.icon.value)) {
        if (*byte >= qel_spec::kSymbolCount) return nullptr;
        const auto symbol = static_cast<qel_spec::Symbol>(*byte);
        if (std::optional<std::string> name = resolve_symbolic_icon(symbol))
            return gtk_image_new_from_icon_name(name->c_str());
        return symbol_image(symbol);
    }
    if (const auto* name = std::get_if<std::string>(&state.icon.value)) {
        std::optional<qel_spec::Rgba> tint;
        if (state.icon_tint) tint = state.icon_tint->resolve();
        return image_widget_for(*name, tint);
    }
    return nullptr;
}

GtkWidget* list_item_text_label() {
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    return label;
}

void set_list_item_text(GtkWidget* label, const std::string& text) {
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
    gtk_widget_set_visible(label, !text.empty());
}

}  // namespace

qel_spec::WidgetMap<ListItemState>& list_item_states() { return PerThread<ListItemTable>::get().map; }

std::string list_item_label(const ListItemState& state) {
    std::string label;
    for (const std::string* part : {&state.title, &state.subtitle, &state.value}) {
        if (part->empty()) continue;
        if (!label.empty()) label += ", ";
        label += *part;
    }
    return label;
}

GtkWidget* build_list_item_row(const leaves::ListItemProps& props) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_margin_top(row, 8);
    gtk_widget_set_margin_bottom(row, 8);

    GtkWidget* slot = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_valign(slot, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(row), slot);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_valign(column, GTK_ALIGN_CENTER);
    gtk_widget_set_hexpand(column, TRUE);
    gtk_box_append(GTK_BOX(column), list_item_text_label());
    GtkWidget* subtitle = list_item_text_label();
    gtk_widget_add_css_class(subtitle, "dim-label");
    gtk_widget_add_css_class(subtitle, "caption");
    gtk_box_append(GTK_BOX(column), subtitle);
    gtk_box_append(GTK_BOX(row), column);

    GtkWidget* value = gtk_label_new("");
    gtk_widget_add_css_class(value, "dim-label");
    gtk_widget_add_css_class(value, "numeric");
    gtk_box_append(GTK_BOX(row), value);

    GtkWidget* check = gtk_image_new_from_icon_name("object-select-symbolic");
    gtk_widget_add_css_class(check, "accent");
    gtk_box_append(GTK_BOX(row), check);

    ListItemState state{props.title, props.subtitle, props.value, props.icon, props.icon_tint, props.selected, {}};
    state.row.set(row);
    // A record this replaces is released as the statement ends, after the table's borrow.
    (void)list_item_states().insert(row, state);
    fill_list_item_row(row, state);
    return row;
}

void fill_list_item_row(GtkWidget* row, const ListItemState& state) {
    if (row == nullptr) return;
    std::optional<ListItemParts> parts = list_item_parts(row);
    if (!parts) return;
    while (GtkWidget* child = gtk_widget_get_first_child(parts->slot)) gtk_box_remove(GTK_BOX(parts->slot), child);
    if (GtkWidget* icon = list_item_icon(state)) {
        gtk_image_set_pixel_size(GTK_IMAGE(icon), 16);
        gtk_box_append(GTK_BOX(parts->slot), icon);
        gtk_widget_set_visible(parts->slot, TRUE);
    } else {
        gtk_widget_set_visible(parts->slot, FALSE);
    }
    gtk_label_set_text(GTK_LABEL(parts->title), state.title.c_str());
    set_list_item_text(parts->subtitle, state.subtitle);
    set_list_item_text(parts->value, state.value);
    gtk_widget_set_visible(parts->check, state.selected);

    const std::string label = list_item_label(state);
    gtk_accessible_update_property(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_STATE_SELECTED, state.selected ? TRUE : FALSE, -1);
}

void update_list_item(GtkWidget* row, const qel_core::AnyValue& update) {
    const auto* change = update.get_if<leaves::ListItemUpdate>();
    if (change == nullptr) return;
    std::optional<ListItemState> snapshot = list_item_states().with(row, [&](ListItemState& state) {
        std::visit(
            [&](const auto& variant) {
                using T = std::decay_t<decltype(variant)>;
                if constexpr (std::is_same_v<T, leaves::ListItemUpdate::Title>) state.title = variant.title;
                if constexpr (std::is_same_v<T, leaves::ListItemUpdate::Subtitle>) state.subtitle = variant.subtitle;
                if constexpr (std::is_same_v<T, leaves::ListItemUpdate::Value>) state.value = variant.value;
                if constexpr (std::is_same_v<T, leaves::ListItemUpdate::IconChange>) state.icon = variant.icon;
                if constexpr (std::is_same_v<T, leaves::ListItemUpdate::IconTint>) state.icon_tint = variant.tint;
                if constexpr (std::is_same_v<T, leaves::ListItemUpdate::Selected>) state.selected = variant.selected;
            },
            change->change);
        return state;
    });
    if (snapshot) fill_list_item_row(row, *snapshot);
}

void refresh_list_item_icons() {
    std::vector<std::pair<ObjectRef, ListItemState>> rows;
    list_item_states().for_each([&](std::uint64_t, const ListItemState& state) {
        if (!state.icon.present()) return;
        if (ObjectRef live = state.row.lock()) rows.emplace_back(std::move(live), state);
    });
    for (const auto& [row, state] : rows) fill_list_item_row(row.as<GtkWidget>(), state);
}

}  // namespace qel_toolkit_gtk
