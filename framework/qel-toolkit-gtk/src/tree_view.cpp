// The tree view: its construction, the rebuild of the tree list model from the installed source,
// the row binding with its expansion watch, and the expansion and selection kept in step with the
// core's key sets.

#include "qel_toolkit_gtk/tree_view.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/gtk_handles.hpp"
#include "qel_toolkit_gtk/menus.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk {

namespace {

struct RowWatch {
    ObjectRef row;
    gulong handler = 0;
};

struct TreeViewState {
    std::uint64_t node = 0;
    bool multiple_selection = false;
    ObjectRef list_view;
    ObjectRef scrolled;
    RefCell<SharedTreeSource> source;
    std::unordered_set<std::uint64_t> expanded;
    std::vector<std::uint64_t> selected;
    UpdatingFlag updating;
    bool rebuild_scheduled = false;
    // Cells the installed source bound, with the key each shows.
    std::unordered_map<GtkWidget*, std::uint64_t> mounted;
    std::unordered_map<GtkListItem*, RowWatch> watches;

    SharedTreeSource current_source() const { return *source.borrow(); }
};
using SharedTreeState = std::shared_ptr<TreeViewState>;

void let_tree_cells_go(SharedTreeState state) {
    if (!state) return;
    SharedTreeSource source = std::exchange(*state->source.borrow_mut(), nullptr);
    std::vector<GtkWidget*> cells;
    for (const auto& [cell, key] : state->mounted) cells.push_back(cell);
    state->mounted.clear();
    for (auto& [item, watch] : state->watches)
        if (watch.row && watch.handler != 0) g_signal_handler_disconnect(watch.row.get(), watch.handler);
    state->watches.clear();
    if (source && source->unbind)
        for (GtkWidget* cell : cells) source->unbind(cell);
}

struct TreeRegistries {
    qel_spec::WidgetMap<SharedTreeState> trees =
        qel_spec::WidgetMap<SharedTreeState>::create(std::make_shared<const std::function<void(SharedTreeState)>>(
            [](SharedTreeState state) { let_tree_cells_go(std::move(state)); }));
};

SharedTreeState tree_state_of(GtkWidget* view) {
    if (view == nullptr || !PerThread<TreeRegistries>::alive()) return nullptr;
    return PerThread<TreeRegistries>::get().trees.get(view).value_or(nullptr);
}

std::string tree_key_text(std::uint64_t key) { return std::to_string(key); }

std::optional<std::uint64_t> tree_item_key(gpointer item) {
    if (item == nullptr || !GTK_IS_STRING_OBJECT(item)) return std::nullopt;
    return parse_tree_key(gtk_string_object_get_string(GTK_STRING_OBJECT(item)));
}

std::optional<std::uint64_t> tree_row_key(GtkTreeListRow* row) {
    ObjectRef item = ObjectRef::adopt(gtk_tree_list_row_get_item(row));
    return tree_item_key(item.get());
}

GListModel* tree_key_list(const TreeSource& source, bool has_parent, std::uint64_t parent) {
    GtkStringList* list = gtk_string_list_new(nullptr);
    const std::uint64_t count = source.child_count ? source.child_count(has_parent, parent) : 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t key = source.child_key ? source.child_key(has_parent, parent, i) : 0;
        gtk_string_list_append(list, tree_key_text(key).c_str());
    }
    return G_LIST_MODEL(list);
}

GtkSelectionModel* tree_selection_of(const TreeViewState& state) {
    return gtk_list_view_get_model(state.list_view.as<GtkListView>());
}

void sync_expansion(TreeViewState& state) {
    GtkSelectionModel* model = tree_selection_of(state);
    if (model == nullptr) return;
    state.updating.while_raised([&] {
        // Rows an expansion reveals come later in the same walk, so nested expansions open at once.
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); ++i) {
            ObjectRef row = ObjectRef::adopt(g_list_model_get_item(G_LIST_MODEL(model), i));
            if (!row || !GTK_IS_TREE_LIST_ROW(row.get())) continue;
            auto* tree_row = row.as<GtkTreeListRow>();
            std::optional<std::uint64_t> key = tree_row_key(tree_row);
            if (!key) continue;
            const bool want = state.expanded.contains(*key);
            if (gtk_tree_list_row_is_expandable(tree_row) && gtk_tree_list_row_get_expanded(tree_row) != want)
                gtk_tree_list_row_set_expanded(tree_row, want);
        }
    });
}

void sync_selection(TreeViewState& state) {
    GtkSelectionModel* model = tree_selection_of(state);
    if (model == nullptr) return;
    state.updating.while_raised([&] {
        gtk_selection_model_unselect_all(model);
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); ++i) {
            ObjectRef row = ObjectRef::adopt(g_list_model_get_item(G_LIST_MODEL(model), i));
            if (!row || !GTK_IS_TREE_LIST_ROW(row.get())) continue;
            std::optional<std::uint64_t> key = tree_row_key(row.as<GtkTreeListRow>());
            if (key && std::find(state.selected.begin(), state.selected.end(), *key) != state.selected.end())
                gtk_selection_model_select_item(model, i, FALSE);
        }
    });
}

void report_selection(const std::weak_ptr<TreeViewState>& weak, GtkSelectionModel* model) {
    SharedTreeState state = weak.lock();
    if (!state || state->updating.raised()) return;
    std::vector<std::uint64_t> keys;
    BitsetHandle owned_selected(gtk_selection_model_get_selection(model));
    GtkBitset* selected = owned_selected.get();
    if (!gtk_bitset_is_empty(selected)) {
        for (guint i = gtk_bitset_get_minimum(selected); i <= gtk_bitset_get_maximum(selected); ++i) {
            if (!gtk_bitset_contains(selected, i)) continue;
            ObjectRef row = ObjectRef::adopt(g_list_model_get_item(G_LIST_MODEL(model), i));
            if (!row || !GTK_IS_TREE_LIST_ROW(row.get())) continue;
            if (std::optional<std::uint64_t> key = tree_row_key(row.as<GtkTreeListRow>())) keys.push_back(*key);
        }
    }
    emit_event(state->node, {kTreeSelectionEvent, qel_core::AnyValue(std::move(keys))});
}

void rebuild_tree(const SharedTreeState& state) {
    state->rebuild_scheduled = false;
    SharedTreeSource source = state->current_source();
    if (!source) return;
    GListModel* roots = tree_key_list(*source, false, 0);
    std::weak_ptr<TreeViewState> weak = state;
    // The create function holds the tree, not the source: a later installation is what it asks.
    auto* holder = new std::weak_ptr<TreeViewState>(weak);
    GtkTreeListModel* tree_model = gtk_tree_list_model_new(
        roots, FALSE, FALSE,
        [](gpointer item, gpointer data) -> GListModel* {
            return ffi_guard<GListModel*>(nullptr, [&]() -> GListModel* {
                SharedTreeState live = static_cast<std::weak_ptr<TreeViewState>*>(data)->lock();
                std::optional<std::uint64_t> key = tree_item_key(item);
                if (!live || !key) return nullptr;
                SharedTreeSource current = live->current_source();
                if (!current || !current->has_children || !current->has_children(*key)) return nullptr;
                return tree_key_list(*current, true, *key);
            });
        },
        holder, &delete_boxed<std::weak_ptr<TreeViewState>>);
    ObjectRef owned_selection;
    if (state->multiple_selection) {
        owned_selection = ObjectRef::adopt(gtk_multi_selection_new(G_LIST_MODEL(tree_model)));
    } else {
        GtkSingleSelection* single = gtk_single_selection_new(G_LIST_MODEL(tree_model));
        owned_selection = ObjectRef::adopt(single);
        gtk_single_selection_set_autoselect(single, FALSE);
        gtk_single_selection_set_can_unselect(single, TRUE);
    }
    auto* selection = owned_selection.as<GtkSelectionModel>();
    connect_guarded<void(GtkSelectionModel*, guint, guint)>(
        selection, "selection-changed",
        [weak](GtkSelectionModel* model, guint, guint) { report_selection(weak, model); });
    state->updating.while_raised([&] { gtk_list_view_set_model(state->list_view.as<GtkListView>(), selection); });
    sync_expansion(*state);
    sync_selection(*state);
}

void schedule_rebuild(const SharedTreeState& state) {
    if (state->rebuild_scheduled) return;
    state->rebuild_scheduled = true;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<TreeViewState>(state)] {
        if (SharedTreeState live = weak.lock()) rebuild_tree(live);
    });
}

void on_row_expanded(const std::weak_ptr<TreeViewState>& weak, GtkTreeListRow* row) {
    SharedTreeState state = weak.lock();
    if (!state || state->updating.raised()) return;
    std::optional<std::uint64_t> key = tree_row_key(row);
    if (!key) return;
    const bool expanded = gtk_tree_list_row_get_expanded(row);
    if (expanded) {
        state->expanded.insert(*key);
    } else {
        state->expanded.erase(*key);
    }
    emit_event(state->node, {kTreeExpandEvent, qel_core::AnyValue(TreeExpansion{*key, expanded})});
}

GtkWidget* expander_cell(GtkListItem* item) {
    GtkWidget* expander = gtk_list_item_get_child(item);
    if (expander == nullptr || !GTK_IS_TREE_EXPANDER(expander)) return nullptr;
    return gtk_tree_expander_get_child(GTK_TREE_EXPANDER(expander));
}

void forget_watch(TreeViewState& state, GtkListItem* item) {
    auto found = state.watches.find(item);
    if (found == state.watches.end()) return;
    if (found->second.row && found->second.handler != 0)
        g_signal_handler_disconnect(found->second.row.get(), found->second.handler);
    state.watches.erase(found);
}

void on_tree_bind(const std::weak_ptr<TreeViewState>& weak, GObject* object) {
    SharedTreeState state = weak.lock();
    if (!state || !GTK_IS_LIST_ITEM(object)) return;
    auto* item = GTK_LIST_ITEM(object);
    gpointer row = gtk_list_item_get_item(item);
    GtkWidget* expander = gtk_list_item_get_child(item);
    if (row == nullptr || !GTK_IS_TREE_LIST_ROW(row) || expander == nullptr || !GTK_IS_TREE_EXPANDER(expander)) return;
    gtk_tree_expander_set_list_row(GTK_TREE_EXPANDER(expander), GTK_TREE_LIST_ROW(row));
    std::optional<std::uint64_t> key = tree_row_key(GTK_TREE_LIST_ROW(row));
    if (!key) return;
    SharedTreeSource source = state->current_source();
    const bool usable = !(source && source->inert && source->inert(*key));
    gtk_list_item_set_selectable(item, usable);
    gtk_list_item_set_activatable(item, usable);
    forget_watch(*state, item);
    const gulong handler = connect_guarded<void(GtkTreeListRow*, GParamSpec*)>(
        row, "notify::expanded", [weak](GtkTreeListRow* changed, GParamSpec*) { on_row_expanded(weak, changed); });
    state->watches[item] = RowWatch{ObjectRef::retain(row), handler};
    GtkWidget* cell = gtk_tree_expander_get_child(GTK_TREE_EXPANDER(expander));
    if (cell == nullptr || !source) return;
    state->mounted[cell] = *key;
    if (source->bind) source->bind(*key, cell);
    if (is_qel_cell(cell)) set_cell_callbacks(cell, source->cell_width, source->cell_measure);
}

void on_tree_unbind(const std::weak_ptr<TreeViewState>& weak, GObject* object) {
    SharedTreeState state = weak.lock();
    if (!state || !GTK_IS_LIST_ITEM(object)) return;
    auto* item = GTK_LIST_ITEM(object);
    forget_watch(*state, item);
    GtkWidget* cell = expander_cell(item);
    if (GtkWidget* expander = gtk_list_item_get_child(item); expander != nullptr && GTK_IS_TREE_EXPANDER(expander))
        gtk_tree_expander_set_list_row(GTK_TREE_EXPANDER(expander), nullptr);
    if (cell == nullptr || state->mounted.erase(cell) == 0) return;
    SharedTreeSource source = state->current_source();
    if (source && source->unbind) source->unbind(cell);
}

// The key of the row under (x, y) of the list view: the mounted cell at or above the picked
// widget, or the cell of the expander picked.
std::optional<std::uint64_t> tree_key_at(const TreeViewState& state, double x, double y) {
    for (GtkWidget* at = gtk_widget_pick(state.list_view.as<GtkWidget>(), x, y, GTK_PICK_DEFAULT); at != nullptr;
         at = gtk_widget_get_parent(at)) {
        if (auto found = state.mounted.find(at); found != state.mounted.end()) return found->second;
        if (GTK_IS_TREE_EXPANDER(at)) {
            GtkWidget* cell = gtk_tree_expander_get_child(GTK_TREE_EXPANDER(at));
            if (auto found = state.mounted.find(cell); found != state.mounted.end()) return found->second;
        }
        if (at == state.list_view.get()) break;
    }
    return std::nullopt;
}

void add_tree_menu_gestures(GtkWidget* list_view, WeakRef tree) {
    GtkGesture* secondary = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        secondary, "pressed", [tree](GtkGestureClick*, int, double x, double y) {
            if (ObjectRef live = tree.lock()) tree_open_context_menu(live.as<GtkWidget>(), x, y);
        });
    gtk_widget_add_controller(list_view, GTK_EVENT_CONTROLLER(secondary));
    GtkGesture* long_press = gtk_gesture_long_press_new();
    connect_guarded<void(GtkGestureLongPress*, double, double)>(
        long_press, "pressed", [tree](GtkGestureLongPress*, double x, double y) {
            if (ObjectRef live = tree.lock()) tree_open_context_menu(live.as<GtkWidget>(), x, y);
        });
    gtk_widget_add_controller(list_view, GTK_EVENT_CONTROLLER(long_press));
}

}  // namespace

bool tree_open_context_menu(GtkWidget* view, double x, double y) {
    SharedTreeState state = tree_state_of(view);
    if (!state) return false;
    SharedTreeSource source = state->current_source();
    if (!source || !source->context_menu) return false;
    std::optional<std::uint64_t> key = tree_key_at(*state, x, y);
    if (!key) return false;
    std::vector<qel_core::menu::MenuItem> items = source->context_menu(*key);
    if (items.empty()) return false;
    GtkWidget* popover = new_menu_popover(state->list_view.as<GtkWidget>(), items);
    popup_at_point(GTK_POPOVER(popover), x, y);
    return true;
}

GtkWidget* tree_list_view(GtkWidget* view) {
    SharedTreeState state = tree_state_of(view);
    return state ? state->list_view.as<GtkWidget>() : nullptr;
}

std::optional<std::uint64_t> parse_tree_key(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end) return std::nullopt;
    return value;
}

GtkWidget* build_tree(const TreeProps& props, std::uint64_t node) {
    auto state = std::make_shared<TreeViewState>();
    std::weak_ptr<TreeViewState> weak = state;
    state->node = node;
    state->multiple_selection = props.multiple_selection;

    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    connect_guarded<void(GtkListItemFactory*, GObject*)>(factory, "setup", [](GtkListItemFactory*, GObject* object) {
        if (!GTK_IS_LIST_ITEM(object)) return;
        GtkWidget* expander = gtk_tree_expander_new();
        g_object_set(expander, "indent-for-icon", TRUE, nullptr);
        GtkWidget* cell = new_qel_cell();
        gtk_widget_set_hexpand(cell, TRUE);
        gtk_widget_set_overflow(cell, GTK_OVERFLOW_HIDDEN);
        gtk_tree_expander_set_child(GTK_TREE_EXPANDER(expander), cell);
        gtk_list_item_set_child(GTK_LIST_ITEM(object), expander);
    });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "bind", [weak](GtkListItemFactory*, GObject* item) { on_tree_bind(weak, item); });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "unbind", [weak](GtkListItemFactory*, GObject* item) { on_tree_unbind(weak, item); });

    GtkWidget* list_view = gtk_list_view_new(nullptr, factory);
    state->list_view = ObjectRef::retain(list_view);
    gtk_list_view_set_single_click_activate(GTK_LIST_VIEW(list_view), FALSE);
    gtk_widget_add_css_class(list_view, "qel-list");
    connect_guarded<void(GtkListView*, guint)>(list_view, "activate", [node](GtkListView*, guint position) {
        emit_event(node, native_event::item_activate(position));
    });

    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), list_view);
    // A reference of the list's own that leaves the floating one to whoever takes the widget.
    state->scrolled = ObjectRef::adopt(g_object_ref(scrolled));
    scroll::attach_scroll_controller(GTK_SCROLLED_WINDOW(scrolled), node);
    PerThread<TreeRegistries>::get().trees.insert(scrolled, state);
    add_tree_menu_gestures(list_view, WeakRef(scrolled));
    return scrolled;
}

bool set_tree_model(GtkWidget* view, SharedTreeSource source) {
    SharedTreeState state = tree_state_of(view);
    if (!state) return false;
    SharedTreeSource old = std::exchange(*state->source.borrow_mut(), std::move(source));
    // What the old source mounted is let go now: the rebuild binds the rows anew through the new one.
    std::vector<GtkWidget*> cells;
    for (const auto& [cell, key] : state->mounted) cells.push_back(cell);
    state->mounted.clear();
    if (old && old->unbind)
        for (GtkWidget* cell : cells) old->unbind(cell);
    old.reset();
    schedule_rebuild(state);
    return true;
}

void tree_refresh(GtkWidget* view) {
    if (SharedTreeState state = tree_state_of(view)) schedule_rebuild(state);
}

void tree_expand(GtkWidget* view, std::uint64_t key, bool expanded) {
    SharedTreeState state = tree_state_of(view);
    if (!state) return;
    if (expanded) {
        state->expanded.insert(key);
    } else {
        state->expanded.erase(key);
    }
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<TreeViewState>(state)] {
        if (SharedTreeState live = weak.lock()) sync_expansion(*live);
    });
}

void tree_select(GtkWidget* view, std::vector<std::uint64_t> keys) {
    SharedTreeState state = tree_state_of(view);
    if (!state) return;
    state->selected = std::move(keys);
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<TreeViewState>(state)] {
        if (SharedTreeState live = weak.lock()) sync_selection(*live);
    });
}

void tree_scroll_to_key(GtkWidget* view, std::uint64_t key) {
    SharedTreeState state = tree_state_of(view);
    if (!state || view != state->scrolled.get()) return;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<TreeViewState>(state), key] {
        SharedTreeState live = weak.lock();
        if (!live) return;
        std::vector<std::uint64_t> keys = tree_row_keys(live->scrolled.as<GtkWidget>());
        auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) return;
        GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(live->scrolled.as<GtkScrolledWindow>());
        const double upper = gtk_adjustment_get_upper(adjustment);
        const double index = static_cast<double>(found - keys.begin());
        const double target = std::min(upper / static_cast<double>(keys.size()) * index,
                                       std::max(upper - gtk_adjustment_get_page_size(adjustment), 0.0));
        gtk_adjustment_set_value(adjustment, target);
    });
}

std::vector<std::uint64_t> tree_row_keys(GtkWidget* view) {
    SharedTreeState state = tree_state_of(view);
    std::vector<std::uint64_t> keys;
    if (!state) return keys;
    GtkSelectionModel* model = tree_selection_of(*state);
    if (model == nullptr) return keys;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); ++i) {
        ObjectRef row = ObjectRef::adopt(g_list_model_get_item(G_LIST_MODEL(model), i));
        if (!row || !GTK_IS_TREE_LIST_ROW(row.get())) continue;
        if (std::optional<std::uint64_t> key = tree_row_key(row.as<GtkTreeListRow>())) keys.push_back(*key);
    }
    return keys;
}

bool tree_rebuild_pending(GtkWidget* view) {
    SharedTreeState state = tree_state_of(view);
    return state && state->rebuild_scheduled;
}

}  // namespace qel_toolkit_gtk
