// The settings panel and its slots on GTK.

#include <adwaita.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qel/c_handle.hpp"
#include "qel/panic.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/model.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/row.hpp"
#include "qel_piece_settings/slots.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/images.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/windows.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/runtime.hpp"

namespace qel_piece_settings::gtk {

namespace {

// A page's icon as the icon theme serves it: a theme icon, else one of the program's vector
// icons; for a symbol, its themed or rasterised symbolic icon. A page switcher shows an icon on
// every page and draws a missing-image one for a page without, so a page that has none, or whose
// icon cannot be had, gets the transparent one.
std::optional<std::string> page_icon_name(const PanelPage& page) {
    if (page.icon && !page.icon->empty()) {
        GdkDisplay* display = gdk_display_get_default();
        GtkIconTheme* theme = display != nullptr ? gtk_icon_theme_get_for_display(display) : nullptr;
        if (theme != nullptr && gtk_icon_theme_has_icon(theme, page.icon->c_str())) return page.icon;
        if (std::optional<std::string> vector = qel_toolkit_gtk::resolve_icon(*page.icon)) return vector;
    }
    if (page.icon_symbol && *page.icon_symbol < qel_spec::kSymbolCount) {
        if (std::optional<std::string> symbol =
                qel_toolkit_gtk::resolve_symbolic_icon(static_cast<qel_spec::Symbol>(*page.icon_symbol)))
            return symbol;
    }
    return qel_toolkit_gtk::blank_icon_name();
}

using qel_toolkit_gtk::ObjectRef;

// A group's title and description are shown as markup, and the texts given for them are plain: a
// "&" or "<" in a translation would otherwise make GTK refuse the whole text.
void set_group_title(AdwPreferencesGroup* group, const std::string& title) {
    qel::CHandle<gchar, &g_free> escaped(g_markup_escape_text(title.c_str(), -1));
    adw_preferences_group_set_title(group, escaped.get());
}

void set_group_description(AdwPreferencesGroup* group, const std::string& description) {
    if (description.empty()) {
        adw_preferences_group_set_description(group, nullptr);
        return;
    }
    qel::CHandle<gchar, &g_free> escaped(g_markup_escape_text(description.c_str(), -1));
    adw_preferences_group_set_description(group, escaped.get());
}

struct PendingSlot {
    std::uint64_t slot_id = 0;
    // A row slot goes to the suffix of its action row, a page slot into its slot host.
    SlotMode target_kind = SlotMode::Row;
    ObjectRef target;
};

// What the last replacement of a page's groups brought, so the next one can take it out again.
struct PageWidgets {
    std::vector<std::uint64_t> groups;
    std::vector<std::uint64_t> rows;
    std::vector<std::uint64_t> slots;
};

struct PanelState {
    std::map<std::string, PageWidgets> page_contents;
    std::map<std::string, ObjectRef> slot_groups;
    bool dialog = false;
    ObjectRef shell;
    ObjectRef fixed;
    std::map<std::string, ObjectRef> pages;
    std::map<std::uint64_t, ObjectRef> groups;
    std::map<std::uint64_t, ObjectRef> rows;
    std::map<std::uint64_t, ObjectRef> slot_rows;
    std::map<std::uint64_t, ObjectRef> captions;
    std::vector<PendingSlot> pending;
    std::uint64_t panel_node = 0;
    bool suppress = false;
    // The reactive owner the panel was mounted under; a subpage's content lives under a child of it.
    qel_reactive::OwnerKey owner{};
};

struct SettingsWidgetRegistry {
    std::map<GtkWidget*, std::shared_ptr<PanelState>> panels_by_widget;
    std::map<std::uint64_t, std::shared_ptr<PanelState>> panels_by_node;
    std::map<std::uint64_t, ObjectRef> slot_hosts;
    std::map<GtkWidget*, std::uint64_t> slot_ids;
    // The panel shown last: the one subpages are pushed onto.
    std::weak_ptr<PanelState> current_panel;
    struct RowWidgets {
        ObjectRef row;
        ObjectRef suffix;
        std::uint64_t key = 0;
    };
    std::map<GtkWidget*, RowWidgets> rows;
    std::map<std::uint64_t, ObjectRef> row_suffixes;
    bool css_installed = false;
};

SettingsWidgetRegistry& registry() {
    thread_local SettingsWidgetRegistry value;
    return value;
}

std::shared_ptr<PanelState> state_of(GtkWidget* panel) {
    auto& panels = registry().panels_by_widget;
    auto found = panels.find(panel);
    return found == panels.end() ? nullptr : found->second;
}

void emit_custom(std::uint64_t node, std::string_view name, std::string payload) {
    qel_toolkit_gtk::emit_event(node, make_custom_event(name, std::move(payload)));
}

// The first scrolled window of the widget's subtree, the widget itself first, depth first.
GtkWidget* panel_first_scrolled_window(GtkWidget* widget) {
    if (GTK_IS_SCROLLED_WINDOW(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = panel_first_scrolled_window(child)) return found;
    }
    return nullptr;
}

void add_page_groups(PanelState& state, AdwPreferencesPage* page, const std::vector<PanelGroup>& groups,
                     PageWidgets* contents) {
    for (const PanelGroup& group : groups) {
        GtkWidget* box = adw_preferences_group_new();
        auto* preferences_group = ADW_PREFERENCES_GROUP(box);
        if (!group.title.empty()) set_group_title(preferences_group, group.title);
        if (!group.description.empty()) set_group_description(preferences_group, group.description);
        for (const PanelRow& row : group.rows) {
            if (contents != nullptr) contents->rows.push_back(row.row_id);
            switch (row.kind) {
                case PanelRowKind::Action:
                case PanelRowKind::ActionWithSlot: {
                    GtkWidget* widget = adw_action_row_new();
                    auto* action_row = ADW_ACTION_ROW(widget);
                    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(widget), FALSE);
                    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(widget), row.title.c_str());
                    adw_action_row_set_title_lines(action_row, 1);
                    adw_action_row_set_subtitle_lines(action_row, 2);
                    if (!row.subtitle.empty()) adw_action_row_set_subtitle(action_row, row.subtitle.c_str());
                    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(widget), row.activatable);
                    gtk_widget_set_sensitive(widget, row.sensitive);
                    if (row.error) gtk_widget_add_css_class(widget, "error");
                    if (row.suffix_icon) {
                        GtkWidget* icon = gtk_image_new_from_icon_name(std::string(*row.suffix_icon).c_str());
                        gtk_widget_add_css_class(icon, "dim-label");
                        adw_action_row_add_suffix(action_row, icon);
                    }
                    if (row.activatable) {
                        std::uint64_t node = state.panel_node;
                        std::uint64_t row_id = row.row_id;
                        qel_toolkit_gtk::connect_guarded<void(AdwActionRow*)>(
                            widget, "activated",
                            [node, row_id](AdwActionRow*) { emit_custom(node, kRowEvent, std::to_string(row_id)); });
                    }
                    if (row.kind == PanelRowKind::ActionWithSlot) {
                        state.pending.push_back({row.slot_id, SlotMode::Row, ObjectRef::retain(widget)});
                        if (contents != nullptr) contents->slots.push_back(row.slot_id);
                    }
                    adw_preferences_group_add(preferences_group, widget);
                    state.rows[row.row_id] = ObjectRef::retain(widget);
                    break;
                }
                case PanelRowKind::SlotRow: {
                    GtkWidget* widget = GTK_WIDGET(g_object_new(ADW_TYPE_PREFERENCES_ROW, nullptr));
                    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(widget), FALSE);
                    gtk_widget_set_sensitive(widget, row.sensitive);
                    GtkWidget* host = slot_host_new(true);
                    gtk_widget_set_margin_start(host, 12);
                    gtk_widget_set_margin_end(host, 12);
                    gtk_widget_set_margin_top(host, 6);
                    gtk_widget_set_margin_bottom(host, 6);
                    gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(widget), host);
                    state.pending.push_back({row.slot_id, SlotMode::Page, ObjectRef::retain(host)});
                    if (contents != nullptr) contents->slots.push_back(row.slot_id);
                    adw_preferences_group_add(preferences_group, widget);
                    state.slot_rows[row.row_id] = ObjectRef::retain(widget);
                    break;
                }
                case PanelRowKind::Caption: {
                    GtkWidget* label = gtk_label_new(row.title.c_str());
                    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
                    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
                    gtk_widget_add_css_class(label, "dim-label");
                    gtk_widget_add_css_class(label, "caption");
                    adw_preferences_group_add(preferences_group, label);
                    state.captions[row.row_id] = ObjectRef::retain(label);
                    break;
                }
            }
        }
        adw_preferences_page_add(page, preferences_group);
        state.groups[group.group_id] = ObjectRef::retain(box);
        if (contents != nullptr) contents->groups.push_back(group.group_id);
    }
}

void select_page(PanelState& state, const std::string& name) {
    if (state.pages.find(name) == state.pages.end()) return;
    std::optional<std::string> visible;
    if (state.dialog) {
        const char* current = adw_preferences_window_get_visible_page_name(ADW_PREFERENCES_WINDOW(state.shell.get()));
        if (current != nullptr) visible = current;
    } else {
        const char* current = adw_view_stack_get_visible_child_name(ADW_VIEW_STACK(state.shell.get()));
        if (current != nullptr) visible = current;
    }
    if (visible == name) return;
    state.suppress = true;
    if (state.dialog) {
        adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(state.shell.get()), name.c_str());
    } else {
        adw_view_stack_set_visible_child_name(ADW_VIEW_STACK(state.shell.get()), name.c_str());
    }
    state.suppress = false;
}

void on_visible_page_changed(const std::weak_ptr<PanelState>& weak) {
    std::shared_ptr<PanelState> state = weak.lock();
    if (!state || state->suppress) return;
    std::optional<std::string> name = visible_page_name(state->fixed.as<GtkWidget>());
    if (name) emit_custom(state->panel_node, kSelectEvent, *name);
}

void replace_groups(PanelState& state, GtkWidget* panel, const PanelMessage& message) {
    auto found = state.pages.find(message.page);
    if (found == state.pages.end()) return;
    auto* page = ADW_PREFERENCES_PAGE(found->second.as<GtkWidget>());
    auto previous = state.page_contents.find(message.page);
    if (previous != state.page_contents.end()) {
        PageWidgets old = std::move(previous->second);
        state.page_contents.erase(previous);
        std::erase_if(state.pending, [&old](const PendingSlot& pending) {
            return std::find(old.slots.begin(), old.slots.end(), pending.slot_id) != old.slots.end();
        });
        // A slot's widget outlives its old row: it goes back into the panel's own widget.
        for (std::uint64_t slot_id : old.slots) {
            auto host = registry().slot_hosts.find(slot_id);
            if (host == registry().slot_hosts.end()) continue;
            GtkWidget* slot = host->second.as<GtkWidget>();
            GtkWidget* parent = gtk_widget_get_parent(slot);
            if (parent == panel || !GTK_IS_FIXED(panel)) continue;
            if (parent != nullptr) gtk_widget_unparent(slot);
            gtk_fixed_put(GTK_FIXED(panel), slot, 0, 0);
        }
        for (std::uint64_t group_id : old.groups) {
            auto group = state.groups.find(group_id);
            if (group == state.groups.end()) continue;
            adw_preferences_page_remove(page, ADW_PREFERENCES_GROUP(group->second.as<GtkWidget>()));
            state.groups.erase(group);
        }
        for (std::uint64_t row_id : old.rows) {
            state.rows.erase(row_id);
            state.slot_rows.erase(row_id);
            state.captions.erase(row_id);
        }
    }
    // The page slot stays after every group.
    auto slot_group = state.slot_groups.find(message.page);
    if (slot_group != state.slot_groups.end()) {
        adw_preferences_page_remove(page, ADW_PREFERENCES_GROUP(slot_group->second.as<GtkWidget>()));
    }
    PageWidgets fresh;
    add_page_groups(state, page, message.groups, &fresh);
    if (slot_group != state.slot_groups.end()) {
        adw_preferences_page_add(page, ADW_PREFERENCES_GROUP(slot_group->second.as<GtkWidget>()));
    }
    state.page_contents[message.page] = std::move(fresh);
}

}  // namespace

GtkWidget* panel_create(qel_toolkit_gtk::GtkToolkit&, const qel_core::AnyValue& props, std::uint64_t node) {
    const ShellProps* shell = props.get_if<ShellProps>();
    if (shell == nullptr) throw qel::Panic("qel renderer: props are not ShellProps");
    auto state = std::make_shared<PanelState>();
    state->panel_node = node;
    for (const PanelPage& page : shell->pages) {
        GtkWidget* widget = adw_preferences_page_new();
        auto* preferences_page = ADW_PREFERENCES_PAGE(widget);
        adw_preferences_page_set_title(preferences_page, page.title.c_str());
        adw_preferences_page_set_name(preferences_page, page.name.c_str());
        if (std::optional<std::string> icon = page_icon_name(page)) {
            adw_preferences_page_set_icon_name(preferences_page, icon->c_str());
        }
        add_page_groups(*state, preferences_page, page.groups, nullptr);
        if (page.page_slot) {
            GtkWidget* group = adw_preferences_group_new();
            GtkWidget* host = slot_host_new(true);
            adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), host);
            state->pending.push_back({*page.page_slot, SlotMode::Page, ObjectRef::retain(host)});
            adw_preferences_page_add(preferences_page, ADW_PREFERENCES_GROUP(group));
            state->slot_groups[page.name] = ObjectRef::retain(group);
        }
        // The page's scrolling area takes all the height the shell has, so a short page does not
        // leave the shell's lower part empty and a long one scrolls inside it.
        if (GtkWidget* scrolled = panel_first_scrolled_window(widget)) gtk_widget_set_vexpand(scrolled, TRUE);
        state->pages[page.name] = ObjectRef::retain(widget);
    }
    // The reference the backend takes over; the panel's state holds one of its own.
    GtkWidget* fixed = GTK_WIDGET(g_object_ref_sink(gtk_fixed_new()));
    gtk_widget_set_overflow(fixed, GTK_OVERFLOW_HIDDEN);
    state->fixed = ObjectRef::retain(fixed);

    GtkWidget* dialog = qel_toolkit_gtk::shell::dialog_window_for(shell->parent);
    std::weak_ptr<PanelState> weak = state;
    if (dialog != nullptr && ADW_IS_PREFERENCES_WINDOW(dialog)) {
        state->dialog = true;
        state->shell = ObjectRef::retain(dialog);
        for (const PanelPage& page : shell->pages) {
            adw_preferences_window_add(ADW_PREFERENCES_WINDOW(dialog),
                                       ADW_PREFERENCES_PAGE(state->pages[page.name].as<GtkWidget>()));
        }
        adw_preferences_window_set_search_enabled(ADW_PREFERENCES_WINDOW(dialog), state->pages.size() >= 2);
        if (state->pages.count(shell->visible_page) != 0) {
            adw_preferences_window_set_visible_page_name(ADW_PREFERENCES_WINDOW(dialog), shell->visible_page.c_str());
        }
        qel_toolkit_gtk::connect_guarded<void(GObject*, GParamSpec*)>(
            dialog, "notify::visible-page", [weak](GObject*, GParamSpec*) { on_visible_page_changed(weak); });
    } else {
        GtkWidget* stack = adw_view_stack_new();
        state->shell = ObjectRef::retain(stack);
        for (const PanelPage& page : shell->pages) {
            AdwViewStackPage* stack_page = adw_view_stack_add_titled(
                ADW_VIEW_STACK(stack), state->pages[page.name].as<GtkWidget>(), page.name.c_str(), page.title.c_str());
            if (std::optional<std::string> icon = page_icon_name(page)) {
                adw_view_stack_page_set_icon_name(stack_page, icon->c_str());
            }
        }
        if (state->pages.count(shell->visible_page) != 0) {
            adw_view_stack_set_visible_child_name(ADW_VIEW_STACK(stack), shell->visible_page.c_str());
        }
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        if (state->pages.size() >= 2) {
            GtkWidget* switcher = adw_view_switcher_new();
            adw_view_switcher_set_policy(ADW_VIEW_SWITCHER(switcher), ADW_VIEW_SWITCHER_POLICY_WIDE);
            adw_view_switcher_set_stack(ADW_VIEW_SWITCHER(switcher), ADW_VIEW_STACK(stack));
            gtk_widget_set_margin_top(switcher, 6);
            gtk_widget_set_margin_bottom(switcher, 6);
            gtk_box_append(GTK_BOX(box), switcher);
        }
        gtk_widget_set_vexpand(stack, TRUE);
        gtk_box_append(GTK_BOX(box), stack);
        // The shell takes exactly the element's box: the backend sizes the element's widget by
        // its size request, which the host copies; the host asks nothing of its own.
        GtkWidget* host = slot_host_new(false);
        gtk_widget_set_parent(box, host);
        gtk_fixed_put(GTK_FIXED(fixed), host, 0, 0);
        g_object_bind_property(fixed, "width-request", host, "width-request", G_BINDING_SYNC_CREATE);
        g_object_bind_property(fixed, "height-request", host, "height-request", G_BINDING_SYNC_CREATE);
        qel_toolkit_gtk::connect_guarded<void(GObject*, GParamSpec*)>(
            stack, "notify::visible-child-name", [weak](GObject*, GParamSpec*) { on_visible_page_changed(weak); });
    }
    state->owner = qel_reactive::current_owner();
    registry().current_panel = state;
    registry().panels_by_widget[fixed] = state;
    registry().panels_by_node[node] = state;
    return fixed;
}

void panel_update(qel_toolkit_gtk::GtkToolkit&, GtkWidget* widget, const qel_core::AnyValue& message_value) {
    const PanelMessage* message = message_value.get_if<PanelMessage>();
    if (message == nullptr) return;
    std::shared_ptr<PanelState> state = state_of(widget);
    if (!state) return;
    adopt_pending_slots(widget);
    auto widget_in = [](std::map<std::uint64_t, ObjectRef>& map, std::uint64_t id) -> GtkWidget* {
        auto found = map.find(id);
        return found == map.end() ? nullptr : found->second.as<GtkWidget>();
    };
    switch (message->kind) {
        case PanelMessage::Kind::SelectPage:
            select_page(*state, message->page);
            break;
        case PanelMessage::Kind::PageTitle: {
            auto found = state->pages.find(message->page);
            if (found == state->pages.end()) break;
            GtkWidget* page = found->second.as<GtkWidget>();
            adw_preferences_page_set_title(ADW_PREFERENCES_PAGE(page), message->text.c_str());
            if (!state->dialog) {
                AdwViewStackPage* stack_page = adw_view_stack_get_page(ADW_VIEW_STACK(state->shell.get()), page);
                if (stack_page != nullptr) adw_view_stack_page_set_title(stack_page, message->text.c_str());
            }
            break;
        }
        case PanelMessage::Kind::GroupTitle:
            if (GtkWidget* group = widget_in(state->groups, message->id)) {
                set_group_title(ADW_PREFERENCES_GROUP(group), message->text);
            }
            break;
        case PanelMessage::Kind::GroupDescription:
            if (GtkWidget* group = widget_in(state->groups, message->id)) {
                set_group_description(ADW_PREFERENCES_GROUP(group), message->text);
            }
            break;
        case PanelMessage::Kind::RowTitle:
            if (GtkWidget* row = widget_in(state->rows, message->id)) {
                adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), message->text.c_str());
            }
            break;
        case PanelMessage::Kind::RowSubtitle:
            if (GtkWidget* row = widget_in(state->rows, message->id)) {
                adw_action_row_set_subtitle(ADW_ACTION_ROW(row), message->text.c_str());
            }
            break;
        case PanelMessage::Kind::RowSensitive:
            if (GtkWidget* row = widget_in(state->rows, message->id)) gtk_widget_set_sensitive(row, message->flag);
            if (GtkWidget* row = widget_in(state->slot_rows, message->id)) gtk_widget_set_sensitive(row, message->flag);
            break;
        case PanelMessage::Kind::CaptionText:
            if (GtkWidget* label = widget_in(state->captions, message->id)) {
                gtk_label_set_text(GTK_LABEL(label), message->text.c_str());
            }
            break;
        case PanelMessage::Kind::ReplaceGroups:
            replace_groups(*state, widget, *message);
            break;
    }
}

void panel_unmount(qel_toolkit_gtk::GtkToolkit&, GtkWidget* widget) {
    std::shared_ptr<PanelState> state;
    {
        auto& panels = registry().panels_by_widget;
        auto found = panels.find(widget);
        if (found == panels.end()) return;
        state = std::move(found->second);
        panels.erase(found);
    }
    registry().panels_by_node.erase(state->panel_node);
    if (registry().current_panel.lock() == state) registry().current_panel.reset();
    // Released here, outside every map, since releasing widgets runs GTK code.
    state.reset();
}

GtkWidget* slot_create(qel_toolkit_gtk::GtkToolkit&, const qel_core::AnyValue& props, std::uint64_t) {
    const SlotProps* slot = props.get_if<SlotProps>();
    if (slot == nullptr) throw qel::Panic("qel renderer: props are not SlotProps");
    // The reference the backend takes over; the registry holds one of its own.
    GtkWidget* fixed = GTK_WIDGET(g_object_ref_sink(gtk_fixed_new()));
    if (slot->mode == SlotMode::WithoutContent) {
        // Only an element id and a handler: in the tree, never seen, focused or hit.
        gtk_widget_set_visible(fixed, FALSE);
        gtk_widget_set_focusable(fixed, FALSE);
        gtk_widget_set_can_target(fixed, FALSE);
    }
    ObjectRef earlier = std::exchange(registry().slot_hosts[slot->slot_id], ObjectRef::retain(fixed));
    registry().slot_ids[fixed] = slot->slot_id;
    return fixed;
}

std::optional<std::pair<double, double>> slot_measure(qel_toolkit_gtk::GtkToolkit&, GtkWidget*,
                                                      qel_spec::SizeProposal proposal) {
    return std::pair<double, double>(proposal.width.value_or(0), proposal.height.value_or(0));
}

void slot_unmount(qel_toolkit_gtk::GtkToolkit&, GtkWidget* widget) {
    ObjectRef released;
    auto& ids = registry().slot_ids;
    auto found = ids.find(widget);
    if (found == ids.end()) return;
    std::uint64_t slot_id = found->second;
    ids.erase(found);
    auto host = registry().slot_hosts.find(slot_id);
    if (host != registry().slot_hosts.end()) {
        released = std::move(host->second);
        registry().slot_hosts.erase(host);
    }
    forget_slot_width(slot_id);
    // Moved into a row or a host, the widget is no child the backend knows how to take out.
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent == nullptr || GTK_IS_FIXED(parent)) return;
    ObjectRef held = ObjectRef::retain(widget);
    if (is_slot_host(parent)) {
        gtk_widget_unparent(widget);
    } else if (GtkWidget* row = gtk_widget_get_ancestor(widget, ADW_TYPE_ACTION_ROW)) {
        adw_action_row_remove(ADW_ACTION_ROW(row), widget);
    }
}

void adopt_pending_slots(GtkWidget* panel) {
    std::shared_ptr<PanelState> state = state_of(panel);
    if (!state) return;
    std::vector<PendingSlot> waiting;
    for (PendingSlot& pending : state->pending) {
        auto host = registry().slot_hosts.find(pending.slot_id);
        GtkWidget* slot = host == registry().slot_hosts.end() ? nullptr : host->second.as<GtkWidget>();
        GtkWidget* parent = slot == nullptr ? nullptr : gtk_widget_get_parent(slot);
        // A slot moves once, from where the backend put it (the panel's own widget) into its target;
        // a widget found anywhere else has been placed by someone else and is left alone.
        if (slot == nullptr || parent != panel || !GTK_IS_FIXED(panel)) {
            waiting.push_back(std::move(pending));
            continue;
        }
        qel_toolkit_gtk::ObjectRef held = qel_toolkit_gtk::ObjectRef::retain(slot);
        gtk_fixed_remove(GTK_FIXED(panel), slot);
        if (pending.target_kind == SlotMode::Page) {
            GtkWidget* host = pending.target.as<GtkWidget>();
            gtk_widget_set_parent(slot, host);
            set_slot_fill_callback(host, pending.slot_id, state->panel_node);
        } else {
            gtk_widget_set_valign(slot, GTK_ALIGN_CENTER);
            adw_action_row_add_suffix(ADW_ACTION_ROW(pending.target.as<GtkWidget>()), slot);
        }
    }
    state->pending = std::move(waiting);
}

GtkWidget* panel_shell(GtkWidget* panel) {
    std::shared_ptr<PanelState> state = state_of(panel);
    return state ? state->shell.as<GtkWidget>() : nullptr;
}

GtkWidget* panel_page(GtkWidget* panel, const std::string& name) {
    std::shared_ptr<PanelState> state = state_of(panel);
    if (!state) return nullptr;
    auto found = state->pages.find(name);
    return found == state->pages.end() ? nullptr : found->second.as<GtkWidget>();
}

GtkWidget* panel_row_widget(GtkWidget* panel, std::uint64_t row_id) {
    std::shared_ptr<PanelState> state = state_of(panel);
    if (!state) return nullptr;
    auto found = state->rows.find(row_id);
    if (found != state->rows.end()) return found->second.as<GtkWidget>();
    auto slot_row = state->slot_rows.find(row_id);
    return slot_row == state->slot_rows.end() ? nullptr : slot_row->second.as<GtkWidget>();
}

GtkWidget* panel_caption(GtkWidget* panel, std::uint64_t row_id) {
    std::shared_ptr<PanelState> state = state_of(panel);
    if (!state) return nullptr;
    auto found = state->captions.find(row_id);
    return found == state->captions.end() ? nullptr : found->second.as<GtkWidget>();
}

std::optional<std::string> visible_page_name(GtkWidget* panel) {
    std::shared_ptr<PanelState> state = state_of(panel);
    if (!state) return std::nullopt;
    const char* name = state->dialog
                           ? adw_preferences_window_get_visible_page_name(ADW_PREFERENCES_WINDOW(state->shell.get()))
                           : adw_view_stack_get_visible_child_name(ADW_VIEW_STACK(state->shell.get()));
    if (name == nullptr) return std::nullopt;
    return std::string(name);
}

void set_slot_fill_callback(GtkWidget* host, std::uint64_t slot_id, std::uint64_t panel_node) {
    slot_host_set_fill_callback(
        host, std::make_shared<const std::function<void(int)>>(
                  [slot_id, panel_node](int width) { report_slot_fill(slot_id, panel_node, width); }));
}

void report_slot_fill(std::uint64_t slot_id, std::uint64_t panel_node, int width) {
    if (!accept_slot_width(slot_id, width)) return;
    // After the allocation in progress: the core lays the slot out again for the new width.
    qel_toolkit_gtk::add_idle(G_PRIORITY_DEFAULT_IDLE,
                              [panel_node, slot_id] { emit_custom(panel_node, kFillEvent, std::to_string(slot_id)); });
}

std::optional<double> reported_slot_fill(std::uint64_t slot_id) { return reported_slot_width(slot_id); }

namespace {

// One pushed subpage: what closing it ends. Owned by the page widget.
struct SubpageRecord {
    bool closed = false;
    qel_reactive::OwnerKey owner{};
    std::uint64_t slot_id = 0;
    std::shared_ptr<SlotRecord> slot;
};

void close_subpage(SubpageRecord& record) {
    if (record.closed) return;
    record.closed = true;
    qel_reactive::dispose_owner(record.owner);
    forget_slot_width(record.slot_id);
    if (record.slot->node && qel_core::tree::contains(*record.slot->node)) {
        qel_core::tree::remove_from_parent(*record.slot->node);
    }
}

void on_subpage_parent_changed(GObject* page, GParamSpec*, gpointer) {
    qel_toolkit_gtk::ffi_guard([page] {
        // The preferences window takes a closed subpage out once its transition ended.
        if (gtk_widget_get_parent(GTK_WIDGET(page)) != nullptr) return;
        auto* record = static_cast<SubpageRecord*>(g_object_get_data(page, "qel-settings-subpage"));
        if (record != nullptr) close_subpage(*record);
    });
}

bool push_subpage_onto_panel(const std::string& title, const PieceBuilder& builder) {
    std::shared_ptr<PanelState> state = registry().current_panel.lock();
    if (!state || !state->dialog) return false;
    const qel_core::NodeId panel = qel_core::NodeId::from_u64(state->panel_node);
    if (!qel_core::tree::contains(panel)) return false;

    GtkWidget* host = slot_host_new(true);
    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), 600);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(clamp), 400);
    gtk_widget_set_margin_start(clamp, 12);
    gtk_widget_set_margin_end(clamp, 12);
    gtk_widget_set_margin_top(clamp, 24);
    gtk_widget_set_margin_bottom(clamp, 24);
    adw_clamp_set_child(ADW_CLAMP(clamp), host);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), clamp);

    // libadwaita 1.2 subpages bring no header of their own: a header bar with a back button.
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* header = adw_header_bar_new();
    GtkWidget* heading = adw_window_title_new(title.c_str(), nullptr);
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), heading);
    GtkWidget* back = gtk_button_new_from_icon_name("go-previous-symbolic");
    adw_header_bar_pack_start(ADW_HEADER_BAR(header), back);
    gtk_box_append(GTK_BOX(page), header);
    gtk_box_append(GTK_BOX(page), scrolled);
    auto* dialog = ADW_PREFERENCES_WINDOW(state->shell.get());
    qel_toolkit_gtk::connect_guarded<void(GtkButton*)>(
        back, "clicked", [dialog](GtkButton*) { adw_preferences_window_close_subpage(dialog); });

    const std::uint64_t slot_id = next_settings_id();
    auto slot = std::make_shared<SlotRecord>(SlotRecord{slot_id, std::nullopt, std::nullopt, SlotMode::Page});
    state->pending.push_back({slot_id, SlotMode::Page, ObjectRef::retain(host)});
    auto* record = new SubpageRecord{false, qel_reactive::create_child_owner_of(state->owner), slot_id, slot};
    qel_reactive::with_owner(record->owner, [&] {
        PanelBuildContext::SlotRequest request;
        request.slot_id = slot_id;
        request.mode = SlotMode::Page;
        request.content = std::make_shared<BoxedPiece>(builder ? (*builder)() : empty_piece());
        request.record = slot;
        mount_slot_piece(request, panel);
    });
    // The slot's widget exists once the tree has laid the new slot out; it moves into the host.
    qel_core::tree::relayout();
    adopt_pending_slots(state->fixed.as<GtkWidget>());

    g_object_set_data_full(G_OBJECT(page), "qel-settings-subpage", record,
                           &qel_toolkit_gtk::delete_boxed<SubpageRecord>);
    adw_preferences_window_present_subpage(dialog, page);
    g_signal_connect(page, "notify::parent", G_CALLBACK(on_subpage_parent_changed), nullptr);
    return true;
}

struct InstallSubpagePusher {
    InstallSubpagePusher() { set_subpage_pusher(&push_subpage_onto_panel); }
} g_install_subpage_pusher;

}  // namespace

bool push_subpage(const std::string& title, const PieceBuilder& builder) {
    return push_subpage_onto_panel(title, builder);
}

qel_spec::RendererEntry panel_renderer_entry() {
    return {kPanelKind, panel_create, panel_update, panel_measure, panel_unmount};
}

qel_spec::RendererEntry slot_renderer_entry() { return {kSlotKind, slot_create, nullptr, slot_measure, slot_unmount}; }

namespace {

constexpr const char* kSettingsCss =
    "list.qel-settings-list { background: none; }\n"
    "list.qel-settings-list > row { border-radius: 6px; }\n"
    "list.qel-settings-list > row.activatable:hover { background-color: alpha(currentColor, 0.07); "
    "}\n"
    "list.qel-settings-list > row.activatable:active { background-color: alpha(currentColor, "
    "0.16); }\n"
    "list.qel-settings-list > row.qel-settings-caption-only .title { font-size: smaller; opacity: "
    "0.55; }";

void install_settings_css() {
    SettingsWidgetRegistry& widgets = registry();
    if (widgets.css_installed) return;
    widgets.css_installed = true;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    ObjectRef provider = ObjectRef::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.as<GtkCssProvider>(), kSettingsCss, -1);
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

int rounded_width(double width) {
    if (std::isnan(width)) return 0;
    return static_cast<int>(std::clamp(std::round(width), -2147483648.0, 2147483647.0));
}

void set_suffix_reserve(std::uint64_t row_key, double width) {
    auto& suffixes = registry().row_suffixes;
    auto found = suffixes.find(row_key);
    if (found == suffixes.end()) return;
    GtkWidget* box = found->second.as<GtkWidget>();
    int request = rounded_width(width);
    int current = 0;
    gtk_widget_get_size_request(box, &current, nullptr);
    if (current != request) gtk_widget_set_size_request(box, request, -1);
}

struct InstallSuffixReserve {
    InstallSuffixReserve() { set_suffix_reserve_hook(&set_suffix_reserve); }
} g_install_suffix_reserve;

}  // namespace

GtkWidget* row_create(qel_toolkit_gtk::GtkToolkit&, const qel_core::AnyValue& props_value, std::uint64_t node) {
    const RowProps* props = props_value.get_if<RowProps>();
    if (props == nullptr) throw qel::Panic("qel renderer: props are not RowProps");
    install_settings_css();
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), props->title.c_str());
    adw_action_row_set_title_lines(ADW_ACTION_ROW(row), props->caption_only ? 2 : 1);
    adw_action_row_set_subtitle_lines(ADW_ACTION_ROW(row), 2);
    if (!props->subtitle.empty()) adw_action_row_set_subtitle(ADW_ACTION_ROW(row), props->subtitle.c_str());
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), props->activatable);
    gtk_widget_set_sensitive(row, props->sensitive);
    gtk_widget_add_css_class(row, "qel-settings-row");
    if (props->caption_only) gtk_widget_add_css_class(row, "qel-settings-caption-only");
    if (props->suffix_icon) {
        GtkWidget* icon = gtk_image_new_from_icon_name(std::string(*props->suffix_icon).c_str());
        gtk_widget_add_css_class(icon, "dim-label");
        adw_action_row_add_suffix(ADW_ACTION_ROW(row), icon);
    }
    GtkWidget* suffix = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), suffix);
    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
    gtk_widget_add_css_class(list, "qel-settings-list");
    gtk_list_box_append(GTK_LIST_BOX(list), row);
    if (props->activatable) {
        qel_toolkit_gtk::connect_guarded<void(GtkListBox*, GtkListBoxRow*)>(
            list, "row-activated", [node](GtkListBox*, GtkListBoxRow*) { emit_custom(node, kActivateEvent, {}); });
    }
    GtkWidget* fixed = gtk_fixed_new();
    gtk_fixed_put(GTK_FIXED(fixed), list, 0, 0);
    // The row spans the element's whole box, which the backend gives the GtkFixed as its size
    // request: the control laid over the row's end then sits inside the row.
    g_object_bind_property(fixed, "width-request", list, "width-request", G_BINDING_SYNC_CREATE);
    g_object_bind_property(fixed, "height-request", list, "height-request", G_BINDING_SYNC_CREATE);
    SettingsWidgetRegistry& widgets = registry();
    ObjectRef earlier = std::exchange(widgets.row_suffixes[props->row_key], ObjectRef::retain(suffix));
    widgets.rows[fixed] = {ObjectRef::retain(row), ObjectRef::retain(suffix), props->row_key};
    return fixed;
}

void row_update(qel_toolkit_gtk::GtkToolkit&, GtkWidget* widget, const qel_core::AnyValue& message_value) {
    const RowMessage* message = message_value.get_if<RowMessage>();
    if (message == nullptr) return;
    auto found = registry().rows.find(widget);
    if (found == registry().rows.end()) return;
    GtkWidget* row = found->second.row.as<GtkWidget>();
    switch (message->kind) {
        case RowMessage::Kind::Title:
            adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), message->text.c_str());
            break;
        case RowMessage::Kind::Subtitle:
            adw_action_row_set_subtitle(ADW_ACTION_ROW(row), message->text.c_str());
            break;
        case RowMessage::Kind::Sensitive:
            gtk_widget_set_sensitive(row, message->sensitive);
            break;
    }
}

std::optional<std::pair<double, double>> row_measure(qel_toolkit_gtk::GtkToolkit&, GtkWidget* widget,
                                                     qel_spec::SizeProposal proposal) {
    auto found = registry().rows.find(widget);
    if (found == registry().rows.end()) return std::pair<double, double>(proposal.width.value_or(0), 48);
    GtkWidget* row = found->second.row.as<GtkWidget>();
    int reserve = 0;
    gtk_widget_get_size_request(found->second.suffix.as<GtkWidget>(), &reserve, nullptr);
    reserve = std::max(reserve, 0);
    int minimum = 0;
    int natural = 0;
    gtk_widget_measure(row, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
    int for_width = -1;
    if (proposal.width) for_width = std::max(rounded_width(*proposal.width + reserve), minimum);
    int natural_height = 0;
    gtk_widget_measure(row, GTK_ORIENTATION_VERTICAL, for_width, nullptr, &natural_height, nullptr, nullptr);
    return std::pair<double, double>(std::max(natural - reserve, 0), std::max(natural_height, 48));
}

void row_unmount(qel_toolkit_gtk::GtkToolkit&, GtkWidget* widget) {
    SettingsWidgetRegistry::RowWidgets released;
    ObjectRef suffix;
    {
        auto& rows = registry().rows;
        auto found = rows.find(widget);
        if (found == rows.end()) return;
        released = std::move(found->second);
        rows.erase(found);
        auto box = registry().row_suffixes.find(released.key);
        if (box != registry().row_suffixes.end()) {
            suffix = std::move(box->second);
            registry().row_suffixes.erase(box);
        }
    }
}

std::optional<std::pair<double, double>> panel_measure(qel_toolkit_gtk::GtkToolkit&, GtkWidget* widget,
                                                       qel_spec::SizeProposal proposal) {
    std::shared_ptr<PanelState> state = state_of(widget);
    if (!state) return std::pair<double, double>(proposal.width.value_or(0), proposal.height.value_or(0));
    // The slots mounted since the last update have their widgets by now.
    if (GTK_IS_FIXED(widget)) adopt_pending_slots(widget);
    int widest = 0;
    int tallest = 0;
    const int for_width = proposal.width ? rounded_width(*proposal.width) : -1;
    for (const auto& [name, page] : state->pages) {
        int natural = 0;
        gtk_widget_measure(page.as<GtkWidget>(), GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr, nullptr);
        widest = std::max(widest, natural);
        GtkWidget* scrolled = panel_first_scrolled_window(page.as<GtkWidget>());
        GtkWidget* content =
            scrolled == nullptr ? nullptr : gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scrolled));
        if (content == nullptr) continue;
        int height = 0;
        gtk_widget_measure(content, GTK_ORIENTATION_VERTICAL, for_width, nullptr, &height, nullptr, nullptr);
        tallest = std::max(tallest, height);
    }
    return std::pair<double, double>(proposal.width.value_or(widest), tallest);
}

qel_spec::RendererEntry row_renderer_entry() { return {kRowKind, row_create, row_update, row_measure, row_unmount}; }

}  // namespace qel_piece_settings::gtk

QEL_RENDERER("qel-piece-settings", qel_piece_settings::gtk::panel_renderer_entry);
QEL_RENDERER("qel-piece-settings", qel_piece_settings::gtk::slot_renderer_entry);
QEL_RENDERER("qel-piece-settings", qel_piece_settings::gtk::row_renderer_entry);
