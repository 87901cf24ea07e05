// Header-bar toolbars: item widgets, structural edits and in-place updates.

#include "qel_toolkit_gtk/header_toolbar.hpp"

#include <adwaita.h>

#include "qel_core/tree/node_id.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/images.hpp"
#include "qel_toolkit_gtk/menus.hpp"
#include "qel_toolkit_gtk/registries.hpp"

namespace qel_toolkit_gtk {

namespace {

using qel_core::menu::MenuIcon;
using qel_core::toolbar::ToolbarEvent;
using qel_core::toolbar::ToolbarItem;
using qel_core::toolbar::ToolbarItemUpdate;
using qel_core::toolbar::ToolbarPlacement;

void emit_toolbar_event(std::uint64_t action, ToolbarEvent event) {
    emit_event(qel_core::kAppTarget,
               qel_core::NativeEvent{qel_core::EventKind::ToolbarItem,
                                     qel_core::event::Keyed{action, qel_core::AnyValue(std::move(event))}});
}

std::optional<qel_spec::Symbol> symbol_of(const MenuIcon& icon) {
    if (icon.kind != MenuIcon::Kind::Symbol || static_cast<std::size_t>(icon.symbol) >= qel_spec::kSymbolCount)
        return std::nullopt;
    return icon.symbol;
}

// The image widget of a named icon, or none.
GtkWidget* named_icon_widget(const MenuIcon& icon) {
    if (icon.kind != MenuIcon::Kind::Named) return nullptr;
    return image_widget_for(icon.name, std::nullopt);
}

// A button's icon content: a themed icon, the rendered symbol, an image, else the title.
void set_button_icon_content(GtkButton* button, const ToolbarItem& item) {
    if (std::optional<qel_spec::Symbol> symbol = symbol_of(item.icon)) {
        if (std::optional<std::string> name = icon_theme_has(*symbol)) {
            gtk_button_set_icon_name(button, name->c_str());
            return;
        }
        if (GtkWidget* image = symbol_image(*symbol)) {
            gtk_button_set_child(button, image);
            return;
        }
    } else if (GtkWidget* image = named_icon_widget(item.icon)) {
        gtk_button_set_child(button, image);
        return;
    }
    gtk_button_set_label(button, item.label.c_str());
}

void set_common(GtkWidget* widget, const ToolbarItem& item) {
    gtk_widget_set_tooltip_text(widget, item.tooltip.value_or(item.label).c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
}

GtkWidget* build_segments(const ToolbarItem& item, const qel_core::toolbar::SegmentedKind& kind,
                          const std::shared_ptr<bool>& updating) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_add_css_class(box, "linked");
    GtkToggleButton* leader = nullptr;
    for (std::size_t index = 0; index < kind.segments.size(); ++index) {
        const qel_core::toolbar::ToolbarSegment& segment = kind.segments[index];
        GtkWidget* button = gtk_toggle_button_new();
        std::optional<std::string> themed;
        if (std::optional<qel_spec::Symbol> symbol = symbol_of(segment.icon)) themed = icon_theme_has(*symbol);
        if (themed) {
            gtk_button_set_icon_name(GTK_BUTTON(button), themed->c_str());
        } else if (GtkWidget* image = named_icon_widget(segment.icon)) {
            gtk_button_set_child(GTK_BUTTON(button), image);
        } else {
            gtk_button_set_label(GTK_BUTTON(button), segment.label.c_str());
        }
        gtk_widget_set_tooltip_text(button, segment.label.c_str());
        gtk_widget_set_sensitive(button, item.enabled);
        gtk_widget_add_css_class(button, "flat");
        if (leader == nullptr) {
            leader = GTK_TOGGLE_BUTTON(button);
        } else {
            gtk_toggle_button_set_group(GTK_TOGGLE_BUTTON(button), leader);
        }
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), index == kind.selected);
        if (item.action != 0) {
            connect_guarded<void(GtkToggleButton*)>(
                button, "toggled", [updating, action = item.action, index](GtkToggleButton* toggled) {
                    if (!gtk_toggle_button_get_active(toggled) || *updating) return;
                    emit_toolbar_event(action, ToolbarEvent{ToolbarEvent::Selected{index}});
                });
        }
        gtk_box_append(GTK_BOX(box), button);
    }
    return box;
}

GtkWidget* build_search(const ToolbarItem& item, const qel_core::toolbar::SearchKind& kind,
                        const std::shared_ptr<bool>& updating) {
    GtkWidget* entry = gtk_search_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(entry), kind.text.c_str());
    if (!kind.placeholder.empty()) g_object_set(entry, "placeholder-text", kind.placeholder.c_str(), nullptr);
    gtk_editable_set_max_width_chars(GTK_EDITABLE(entry), 24);
    gtk_widget_set_sensitive(entry, item.enabled);
    if (item.action != 0) {
        connect_guarded<void(GtkSearchEntry*)>(
            entry, "changed", [updating, action = item.action](GtkSearchEntry* changed) {
                if (*updating) return;
                emit_toolbar_event(
                    action, ToolbarEvent{ToolbarEvent::TextChanged{gtk_editable_get_text(GTK_EDITABLE(changed))}});
            });
        connect_guarded<void(GtkSearchEntry*)>(entry, "activate", [action = item.action](GtkSearchEntry* entered) {
            emit_toolbar_event(action,
                               ToolbarEvent{ToolbarEvent::Submitted{gtk_editable_get_text(GTK_EDITABLE(entered))}});
        });
    }
    return entry;
}

// Runs `change` with the window's updating flag raised.
template <class F>
void while_updating(const std::shared_ptr<bool>& updating, F&& change) {
    *updating = true;
    std::forward<F>(change)();
    *updating = false;
}

void apply_widget_update(GtkWidget* widget, const ToolbarItemUpdate& update, const std::shared_ptr<bool>& updating) {
    std::visit(
        [&](const auto& change) {
            using Change = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Change, ToolbarItemUpdate::Focus>) {
                gtk_widget_grab_focus(widget);
            } else if constexpr (std::is_same_v<Change, ToolbarItemUpdate::SetText>) {
                if (!GTK_IS_SEARCH_ENTRY(widget)) return;
                if (change.text == gtk_editable_get_text(GTK_EDITABLE(widget))) return;
                while_updating(updating, [&] { gtk_editable_set_text(GTK_EDITABLE(widget), change.text.c_str()); });
            } else if constexpr (std::is_same_v<Change, ToolbarItemUpdate::SetOn>) {
                if (!GTK_IS_TOGGLE_BUTTON(widget)) return;
                if ((gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) != FALSE) == change.on) return;
                while_updating(updating, [&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), change.on); });
            } else if constexpr (std::is_same_v<Change, ToolbarItemUpdate::SetSelected>) {
                if (!GTK_IS_BOX(widget)) return;
                while_updating(updating, [&] {
                    std::uint64_t position = 0;
                    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
                         child = gtk_widget_get_next_sibling(child), ++position) {
                        if (GTK_IS_TOGGLE_BUTTON(child)) {
                            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(child), position == change.index);
                        }
                    }
                });
            } else if constexpr (std::is_same_v<Change, ToolbarItemUpdate::SetEnabled>) {
                gtk_widget_set_sensitive(widget, change.enabled);
            } else if constexpr (std::is_same_v<Change, ToolbarItemUpdate::SetLabel>) {
                if (GTK_IS_BUTTON(widget) && GTK_IS_LABEL(gtk_button_get_child(GTK_BUTTON(widget)))) {
                    gtk_button_set_label(GTK_BUTTON(widget), change.label.c_str());
                }
                gtk_widget_set_tooltip_text(widget, change.tooltip.value_or(change.label).c_str());
                gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                               change.label.c_str(), -1);
            } else if constexpr (std::is_same_v<Change, ToolbarItemUpdate::SetPlaceholder>) {
                if (GTK_IS_SEARCH_ENTRY(widget))
                    g_object_set(widget, "placeholder-text", change.placeholder.c_str(), nullptr);
            }
            // Suggestions are kept with the item only.
        },
        update.change);
}

bool on_start_side(const ToolbarItem& item) {
    return item.placement == ToolbarPlacement::Leading || item.placement == ToolbarPlacement::LeadingSecond;
}

void insert_edit(HeaderItems& record, const ToolbarItem& item, std::uint64_t index) {
    GtkWidget* widget = build_toolbar_widget(item, record.updating);
    ObjectRef held = ObjectRef::retain(widget);
    const bool start = on_start_side(item);
    GtkWidget* box = (start ? record.start_box : record.end_box).as<GtkWidget>();
    // Only the nearest earlier item on the same side is tried as the sibling.
    GtkWidget* sibling = nullptr;
    const std::size_t before = std::min<std::uint64_t>(index, record.items.size());
    for (std::size_t i = before; i > 0; --i) {
        const ToolbarItem& earlier = record.items[i - 1];
        if (on_start_side(earlier) != start) continue;
        if (auto found = record.widgets.find(earlier.id); found != record.widgets.end())
            sibling = found->second.as<GtkWidget>();
        break;
    }
    gtk_box_insert_child_after(GTK_BOX(box), widget, sibling);
    qel_core::toolbar::insert_item(record.items, index, item);
    record.widgets[item.id] = std::move(held);
}

void remove_edit(HeaderItems& record, const std::string& id) {
    (void)qel_core::toolbar::remove_item(record.items, id);
    auto found = record.widgets.find(id);
    if (found == record.widgets.end()) return;
    ObjectRef widget = std::move(found->second);
    record.widgets.erase(found);
    GtkWidget* parent = gtk_widget_get_parent(widget.as<GtkWidget>());
    if (parent != nullptr && GTK_IS_BOX(parent)) gtk_box_remove(GTK_BOX(parent), widget.as<GtkWidget>());
    // A widget may be removed from inside its own handler: its last reference goes later.
    add_idle(G_PRIORITY_DEFAULT_IDLE, [held = std::move(widget)] {});
}

}  // namespace

std::optional<WindowHeader> window_of(GtkWidget* view) {
    GtkRoot* root = view != nullptr ? gtk_widget_get_root(view) : nullptr;
    if (root == nullptr || !GTK_IS_WINDOW(root)) return std::nullopt;
    std::optional<ObjectRef> header = window_toolbars().get(root);
    if (!header || !*header) return std::nullopt;
    return WindowHeader{GTK_WINDOW(root), header->as<GtkWidget>()};
}

GtkWidget* build_toolbar_widget(const ToolbarItem& item, const std::shared_ptr<bool>& updating) {
    using Tag = qel_core::toolbar::ToolbarItemKind::Tag;
    switch (item.kind.tag()) {
        case Tag::Button: {
            GtkWidget* button = gtk_button_new();
            set_button_icon_content(GTK_BUTTON(button), item);
            gtk_widget_add_css_class(button, "flat");
            set_common(button, item);
            if (item.action != 0) {
                connect_guarded<void(GtkButton*)>(button, "clicked",
                                                  [action = item.action](GtkButton*) { emit_event_44(action); });
            }
            return button;
        }
        case Tag::Toggle: {
            GtkWidget* toggle = gtk_toggle_button_new();
            set_button_icon_content(GTK_BUTTON(toggle), item);
            gtk_widget_add_css_class(toggle, "flat");
            set_common(toggle, item);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), item.kind.as<qel_core::toolbar::ToggleKind>()->on);
            if (item.action != 0) {
                connect_guarded<void(GtkToggleButton*)>(
                    toggle, "toggled", [updating, action = item.action](GtkToggleButton* t) {
                        if (*updating) return;
                        emit_toolbar_event(
                            action, ToolbarEvent{ToolbarEvent::Toggled{gtk_toggle_button_get_active(t) != FALSE}});
                    });
            }
            return toggle;
        }
        case Tag::Menu: {
            GtkWidget* button = gtk_menu_button_new();
            ObjectRef actions = ObjectRef::adopt(g_simple_action_group_new());
            ObjectRef model =
                build_menu_model(item.kind.as<qel_core::toolbar::MenuKind>()->items, actions.as<GActionMap>());
            gtk_widget_insert_action_group(button, kMenuActionPrefix, actions.as<GActionGroup>());
            gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), model.as<GMenuModel>());
            std::optional<std::string> themed;
            if (std::optional<qel_spec::Symbol> symbol = symbol_of(item.icon)) themed = icon_theme_has(*symbol);
            if (themed) {
                gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), themed->c_str());
            } else if (GtkWidget* image = named_icon_widget(item.icon)) {
                gtk_menu_button_set_child(GTK_MENU_BUTTON(button), image);
            } else {
                gtk_menu_button_set_label(GTK_MENU_BUTTON(button), item.label.c_str());
            }
            gtk_widget_add_css_class(button, "flat");
            set_common(button, item);
            return button;
        }
        case Tag::Search:
            return build_search(item, *item.kind.as<qel_core::toolbar::SearchKind>(), updating);
        case Tag::Segmented:
            return build_segments(item, *item.kind.as<qel_core::toolbar::SegmentedKind>(), updating);
        case Tag::Text: {
            GtkWidget* label = gtk_label_new(item.label.c_str());
            gtk_widget_add_css_class(label, "dim-label");
            return label;
        }
        case Tag::Separator:
            return gtk_separator_new(GTK_ORIENTATION_VERTICAL);
    }
    return gtk_separator_new(GTK_ORIENTATION_VERTICAL);
}

bool set_header_items(GtkWidget* view, const std::vector<qel_core::toolbar::ToolbarOp>& edits) {
    std::optional<WindowHeader> header = window_of(view);
    if (!header) return false;
    if (!header_items().contains(header->window)) {
        auto* bar = ADW_HEADER_BAR(header->header_bar);
        GtkWidget* start = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        GtkWidget* end = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_widget_set_valign(start, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(end, GTK_ALIGN_CENTER);
        HeaderItems record;
        record.header_bar = ObjectRef::retain(header->header_bar);
        record.start_box = ObjectRef::retain(start);
        record.end_box = ObjectRef::retain(end);
        adw_header_bar_pack_start(bar, start);
        adw_header_bar_pack_end(bar, end);
        header_items().insert(header->window, std::move(record));
    }
    bool empty = false;
    header_items().with(header->window, [&](HeaderItems& record) {
        for (const qel_core::toolbar::ToolbarOp& edit : edits) {
            if (const auto* insert = std::get_if<qel_core::toolbar::ToolbarOp::Insert>(&edit.op)) {
                insert_edit(record, insert->item, insert->index);
            } else if (const auto* remove = std::get_if<qel_core::toolbar::ToolbarOp::Remove>(&edit.op)) {
                remove_edit(record, remove->item.id);
            }
        }
        empty = record.items.empty();
    });
    if (empty) header_items().remove(header->window);
    return true;
}

void update_toolbar(GtkWidget* view, const ToolbarItemUpdate& update) {
    std::optional<WindowHeader> header = window_of(view);
    if (!header) return;
    header_items().with(header->window, [&](HeaderItems& record) {
        qel_core::toolbar::apply_update_to_items(record.items, update);
        auto found = record.widgets.find(update.id);
        if (found == record.widgets.end()) return;
        apply_widget_update(found->second.as<GtkWidget>(), update, record.updating);
    });
}

}  // namespace qel_toolkit_gtk
