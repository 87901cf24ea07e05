// The list view: construction, the factory handlers that bind row cells, the source installation,
// the queued row changes and their refresh, selection, activation and the reports of what is on
// screen.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "qel/log.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "list_private.hpp"

namespace qel_toolkit_gtk {

namespace detail {

void let_cells_go(SharedListState state);

struct ListRegistries {
    qel_spec::WidgetMap<SharedListState> by_outer =
        qel_spec::WidgetMap<SharedListState>::create(std::make_shared<const std::function<void(SharedListState)>>(
            [](SharedListState state) { let_cells_go(std::move(state)); }));
    qel_spec::WidgetMap<SharedListState> by_scrolled;
    std::optional<RowDrag> row_drag;
    bool list_css_installed = false;
    bool separator_css_installed = false;
};

ListRegistries& list_registries() { return PerThread<ListRegistries>::get(); }

// When the list goes, its source hears about every cell one last time: what it mounted is unbound
// and every cell released, so nothing the core made for the rows outlives the list.
void let_cells_go(SharedListState state) {
    if (!state) return;
    SharedListSource source = std::exchange(*state->source.borrow_mut(), nullptr);
    std::vector<GtkWidget*> mounted(state->mounted.begin(), state->mounted.end());
    state->mounted.clear();
    if (GtkWidget* header = take_mounted_header(state)) mounted.push_back(header);
    std::vector<GtkWidget*> cells;
    for (const auto& [item, cell] : state->cells) cells.push_back(cell);
    state->cells.clear();
    state->bound.clear();
    if (!source) return;
    for (GtkWidget* cell : mounted)
        if (source->unbind_row) source->unbind_row(cell);
    for (GtkWidget* cell : cells)
        if (source->release_cell) source->release_cell(cell);
}

SharedListState list_state_of(GtkWidget* view) {
    if (view == nullptr || !PerThread<ListRegistries>::alive()) return nullptr;
    ListRegistries& registries = list_registries();
    if (auto state = registries.by_outer.get(view)) return *state;
    if (auto state = registries.by_scrolled.get(view)) return *state;
    return nullptr;
}

std::optional<RowDrag>& active_row_drag() { return list_registries().row_drag; }

std::vector<BoundRow> bound_rows_in_order(const ListViewState& state) {
    std::vector<BoundRow> rows;
    for (const auto& [cell, weak_item] : state.bound) {
        ObjectRef item = weak_item.lock();
        if (!item) continue;
        const guint position = gtk_list_item_get_position(item.as<GtkListItem>());
        if (position == kNoRow) continue;
        rows.push_back({position, cell});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const BoundRow& a, const BoundRow& b) { return a.row < b.row; });
    return rows;
}

}  // namespace detail

using detail::kNoRow;
using detail::ListViewState;
using detail::SharedListState;

namespace {

constexpr const char* kListCss =
    "listview.qel-list > row { padding-top: 0; padding-bottom: 0; }"
    ".qel-list-pinned { background-color: @view_bg_color; box-shadow: 0 1px alpha(currentColor, 0.12); }";
constexpr const char* kSeparatorCss =
    "listview.qel-separators > row.activatable { border-bottom: 1px solid alpha(currentColor, 0.18); }";

void install_list_css_once(bool& installed, const char* css) {
    if (installed) return;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    installed = true;
    ObjectRef provider = ObjectRef::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.as<GtkCssProvider>(), css, -1);
    gtk_style_context_add_provider_for_display(display, provider.as<GtkStyleProvider>(),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

std::uint32_t list_item_count(const ListViewState& state) {
    return g_list_model_get_n_items(state.strings.as<GListModel>());
}

bool row_is_inert(const ListSource& source, std::uint64_t row) {
    if (source.section_start && source.section_start(row)) return true;
    return source.inert && source.inert(row);
}

void apply_row_flags(GtkListItem* item, const ListSource& source, std::uint64_t row) {
    if (!source.inert && !source.section_start) return;
    const bool usable = !row_is_inert(source, row);
    gtk_list_item_set_selectable(item, usable);
    gtk_list_item_set_activatable(item, usable);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(item), "focusable") != nullptr)
        g_object_set(item, "focusable", usable ? TRUE : FALSE, nullptr);
}

void bind_list_cell(ListViewState& state, const SharedListSource& source, GtkListItem* item, GtkWidget* cell,
                    std::uint32_t row) {
    apply_row_flags(item, *source, row);
    state.mounted.insert(cell);
    if (source->bind_row) source->bind_row(row, cell);
    if (is_qel_cell(cell)) set_cell_callbacks(cell, source->cell_width, source->cell_measure);
}

// Binds every bound cell again, in row order, below `limit`.
void rebind_cells(ListViewState& state, std::uint32_t limit) {
    SharedListSource source = state.current_source();
    if (!source) return;
    std::vector<std::pair<ObjectRef, GtkWidget*>> items;
    for (const BoundRow& row : detail::bound_rows_in_order(state)) {
        ObjectRef item = state.bound[row.cell].lock();
        if (item) items.emplace_back(std::move(item), row.cell);
    }
    for (auto& [item, cell] : items) {
        const guint position = gtk_list_item_get_position(item.as<GtkListItem>());
        if (position == kNoRow || position >= limit) continue;
        bind_list_cell(state, source, item.as<GtkListItem>(), cell, position);
        gtk_widget_queue_resize(cell);
    }
}

void resize_list_strings(ListViewState& state, std::uint32_t target) {
    const std::uint32_t shown = list_item_count(state);
    auto* strings = state.strings.as<GtkStringList>();
    if (target > shown) {
        std::vector<const char*> empty(static_cast<std::size_t>(target - shown), "");
        empty.push_back(nullptr);
        gtk_string_list_splice(strings, shown, 0, empty.data());
    } else if (target < shown) {
        gtk_string_list_splice(strings, target, shown - target, nullptr);
    }
}

std::uint32_t clamp_list_count(std::uint64_t count) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max() - 1));
}

void reload_list(ListViewState& state, std::uint32_t target) {
    resize_list_strings(state, target);
    rebind_cells(state, target);
}

void restore_list_selection(ListViewState& state) {
    if (!state.selection) return;
    const std::uint32_t index = state.selected_index < list_item_count(state) ? state.selected_index : kNoRow;
    gtk_single_selection_set_selected(state.selection.as<GtkSingleSelection>(), index);
}

void arm_range_report(ListViewState& state) {
    state.range_armed = true;
    state.range_retries = 0;
}

void refresh_list(const SharedListState& state) {
    std::vector<ListDelta> deltas = std::exchange(*state->pending.borrow_mut(), {});
    const bool reload = std::exchange(state->reload_requested, false);
    state->refresh_scheduled = false;
    SharedListSource source = state->current_source();
    const std::uint64_t count = source && source->row_count ? source->row_count() : 0;
    state->updating.while_raised([&] {
        bool reloaded = reload;
        if (!reload) {
            const std::uint32_t shown = list_item_count(*state);
            std::optional<std::vector<ListSplice>> splices = deltas_to_splices(shown, deltas, count);
            if (!splices) {
                QEL_LOG_WARN("qel_toolkit_gtk",
                             "list splice of {} deltas does not fit the {} rows shown (source has {}): reloading",
                             deltas.size(), shown, count);
                reloaded = true;
            } else {
                for (const ListSplice& splice : *splices) {
                    std::vector<const char*> empty(splice.added, "");
                    empty.push_back(nullptr);
                    gtk_string_list_splice(state->strings.as<GtkStringList>(), splice.position, splice.removed,
                                           empty.data());
                }
                if (splices->size() >= 2) rebind_cells(*state, list_item_count(*state));
                if (state->selection) {
                    state->selected_index =
                        gtk_single_selection_get_selected(state->selection.as<GtkSingleSelection>());
                }
            }
        }
        if (reloaded) {
            GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(state->scrolled.as<GtkScrolledWindow>());
            const double value = gtk_adjustment_get_value(adjustment);
            reload_list(*state, clamp_list_count(count));
            gtk_adjustment_set_value(adjustment, value);
            restore_list_selection(*state);
        }
    });
    ++state->refresh_generation;
    arm_range_report(*state);
}

void schedule_refresh(const SharedListState& state) {
    if (state->refresh_scheduled) return;
    state->refresh_scheduled = true;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<ListViewState>(state)] {
        if (SharedListState live = weak.lock()) refresh_list(live);
    });
}

void request_reload(const SharedListState& state) {
    state->pending.borrow_mut()->clear();
    state->reload_requested = true;
    schedule_refresh(state);
}

// Factory handlers -----------------------------------------------------------------------------

GtkWidget* list_item_cell(GtkListItem* item) { return gtk_list_item_get_child(item); }

GdkContentProvider* prepare_row_drag(const std::weak_ptr<ListViewState>& weak, GtkDragSource* drag_source,
                                     GtkWidget* cell, double x, double y) {
    SharedListState state = weak.lock();
    if (!state) return nullptr;
    std::optional<std::uint32_t> row;
    for (const BoundRow& bound : detail::bound_rows_in_order(*state))
        if (bound.cell == cell) row = bound.row;
    SharedListSource source = state->current_source();
    if (!row || !source || row_is_inert(*source, *row)) return nullptr;
    detail::active_row_drag() = detail::RowDrag{WeakRef(state->list_view.get()), *row};
    ObjectRef paintable = ObjectRef::adopt(gtk_widget_paintable_new(cell));
    gtk_drag_source_set_icon(drag_source, paintable.as<GdkPaintable>(), round_length(x), round_length(y));
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_UINT64);
    g_value_set_uint64(&value, *row);
    GdkContentProvider* provider = gdk_content_provider_new_for_value(&value);
    g_value_unset(&value);
    return provider;
}

void on_item_setup(const std::weak_ptr<ListViewState>& weak, GObject* object) {
    SharedListState state = weak.lock();
    if (!state || !GTK_IS_LIST_ITEM(object)) return;
    auto* item = GTK_LIST_ITEM(object);
    GtkWidget* cell = new_qel_cell();
    gtk_widget_set_overflow(cell, GTK_OVERFLOW_HIDDEN);
    if (state->reorderable) {
        GtkDragSource* drag = gtk_drag_source_new();
        gtk_drag_source_set_actions(drag, GDK_ACTION_MOVE);
        connect_guarded<GdkContentProvider*(GtkDragSource*, double, double)>(
            drag, "prepare",
            [weak, cell](GtkDragSource* source, double x, double y) {
                return prepare_row_drag(weak, source, cell, x, y);
            },
            nullptr);
        connect_guarded<void(GtkDragSource*, GdkDrag*, gboolean)>(
            drag, "drag-end", [](GtkDragSource*, GdkDrag*, gboolean) { detail::active_row_drag().reset(); });
        gtk_widget_add_controller(cell, GTK_EVENT_CONTROLLER(drag));
    }
    state->cells[item] = cell;
    gtk_list_item_set_child(item, cell);
}

void on_item_bind(const std::weak_ptr<ListViewState>& weak, GObject* object) {
    SharedListState state = weak.lock();
    if (!state || !GTK_IS_LIST_ITEM(object)) return;
    auto* item = GTK_LIST_ITEM(object);
    GtkWidget* cell = list_item_cell(item);
    SharedListSource source = state->current_source();
    if (cell == nullptr || !source) return;
    const guint position = gtk_list_item_get_position(item);
    if (position == kNoRow) return;
    state->bound.insert_or_assign(cell, WeakRef(item));
    bind_list_cell(*state, source, item, cell, position);
}

void on_item_unbind(const std::weak_ptr<ListViewState>& weak, GObject* object) {
    SharedListState state = weak.lock();
    if (!state || !GTK_IS_LIST_ITEM(object)) return;
    GtkWidget* cell = list_item_cell(GTK_LIST_ITEM(object));
    if (cell == nullptr) return;
    state->bound.erase(cell);
    if (state->mounted.erase(cell) == 0) return;
    SharedListSource source = state->current_source();
    if (source && source->unbind_row) source->unbind_row(cell);
}

void on_item_teardown(const std::weak_ptr<ListViewState>& weak, GObject* object) {
    SharedListState state = weak.lock();
    if (!state || !GTK_IS_LIST_ITEM(object)) return;
    auto* item = GTK_LIST_ITEM(object);
    GtkWidget* cell = list_item_cell(item);
    state->cells.erase(item);
    if (cell == nullptr) return;
    ObjectRef keep = ObjectRef::retain(cell);
    state->bound.erase(cell);
    const bool was_mounted = state->mounted.erase(cell) != 0;
    gtk_list_item_set_child(item, nullptr);
    SharedListSource source = state->current_source();
    if (!source) return;
    if (was_mounted && source->unbind_row) source->unbind_row(cell);
    if (source->release_cell) source->release_cell(cell);
}

// Selection, activation and scrolling reports -------------------------------------------------

void on_list_selected(const std::weak_ptr<ListViewState>& weak) {
    SharedListState state = weak.lock();
    if (!state || state->updating.raised() || !state->selection) return;
    const guint position = gtk_single_selection_get_selected(state->selection.as<GtkSingleSelection>());
    SharedListSource source = state->current_source();
    if (position != kNoRow && source && row_is_inert(*source, position)) {
        add_idle(G_PRIORITY_DEFAULT_IDLE, [weak] {
            SharedListState live = weak.lock();
            if (!live) return;
            live->updating.while_raised([&] { restore_list_selection(*live); });
        });
        return;
    }
    state->selected_index = position;
    emit_event(state->node, native_event::select(position == kNoRow ? std::numeric_limits<std::uint64_t>::max()
                                                                    : std::uint64_t{position}));
}

void on_top_row(const std::weak_ptr<ListViewState>& weak, GtkAdjustment* adjustment) {
    SharedListState state = weak.lock();
    if (!state) return;
    SharedListSource source = state->current_source();
    if (!source || !source->top_row || source->visible_range) return;
    const std::uint64_t count = source->row_count ? source->row_count() : 0;
    const double rows = std::floor(std::fmax(gtk_adjustment_get_value(adjustment), 0.0) / state->row_height);
    const std::uint64_t top =
        rows >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(rows);
    source->top_row(count == 0 ? 0 : std::min(top, count - 1));
}

struct ListRowGeometry {
    std::uint32_t row = 0;
    double y = 0;
    double height = 0;
};

std::vector<ListRowGeometry> list_row_geometry(const ListViewState& state) {
    std::vector<ListRowGeometry> rows;
    auto* scrolled = state.scrolled.as<GtkWidget>();
    for (const BoundRow& bound : detail::bound_rows_in_order(state)) {
        GtkWidget* row_widget = gtk_widget_get_parent(bound.cell);
        if (row_widget == nullptr || !gtk_widget_get_visible(row_widget) || !gtk_widget_get_child_visible(row_widget))
            continue;
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(row_widget, scrolled, &bounds)) continue;
        rows.push_back({bound.row, bounds.origin.y, bounds.size.height});
    }
    return rows;
}

void report_visible_range(const SharedListState& state) {
    if (state->refresh_scheduled) return;
    state->reported_generation = state->refresh_generation;
    if (!state->range_armed) return;
    SharedListSource source = state->current_source();
    const std::uint32_t count = list_item_count(*state);
    if (!source || !source->visible_range || count == 0) {
        state->range_armed = false;
        state->range_retries = 0;
        return;
    }
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(state->scrolled.as<GtkScrolledWindow>());
    const double value = gtk_adjustment_get_value(adjustment);
    const double page = gtk_adjustment_get_page_size(adjustment);
    const double upper = gtk_adjustment_get_upper(adjustment);
    if (page <= 0) {
        state->range_retries = state->range_retries == std::numeric_limits<std::uint32_t>::max()
                                   ? state->range_retries
                                   : state->range_retries + 1;
        return;
    }
    std::optional<std::uint64_t> first;
    std::optional<std::uint64_t> last;
    for (const ListRowGeometry& row : list_row_geometry(*state)) {
        if (row.y < page - 0.5 && row.height > 0 && row.y + row.height > 0.5) {
            first = std::min<std::uint64_t>(first.value_or(row.row), row.row);
            last = std::max<std::uint64_t>(last.value_or(row.row), row.row);
        }
    }
    if (!first) {
        const double height = upper / count;
        if (!state->uniform || source->inert || !(height > 0)) {
            if (state->range_retries != std::numeric_limits<std::uint32_t>::max()) ++state->range_retries;
            return;
        }
        const double top = std::fmax(value, 0.0);
        const auto start = static_cast<std::uint64_t>(std::floor(top / height));
        const auto end = static_cast<std::uint64_t>(std::ceil((top + page) / height));
        first = std::min<std::uint64_t>(start, count - 1);
        last = std::min<std::uint64_t>(std::max<std::uint64_t>(end == 0 ? 0 : end - 1, *first), count - 1);
    }
    state->range_armed = false;
    state->range_retries = 0;
    source->visible_range({*first, *last, std::fmax(upper - value - page, 0.0)});
}

void connect_after_paint(const std::weak_ptr<ListViewState>& weak, GtkWidget* list_view) {
    SharedListState state = weak.lock();
    if (!state) return;
    if (state->frame_clock && state->after_paint != 0)
        g_signal_handler_disconnect(state->frame_clock.get(), state->after_paint);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(list_view);
    state->frame_clock = clock != nullptr ? ObjectRef::retain(clock) : ObjectRef();
    state->after_paint = 0;
    if (clock == nullptr) return;
    state->after_paint = connect_guarded<void(GdkFrameClock*)>(clock, "after-paint", [weak](GdkFrameClock*) {
        if (SharedListState live = weak.lock()) report_visible_range(live);
    });
}

void disconnect_after_paint(const std::weak_ptr<ListViewState>& weak) {
    SharedListState state = weak.lock();
    if (!state) return;
    if (state->frame_clock && state->after_paint != 0)
        g_signal_handler_disconnect(state->frame_clock.get(), state->after_paint);
    state->frame_clock = ObjectRef();
    state->after_paint = 0;
}

}  // namespace

// Construction -----------------------------------------------------------------------------------

GtkWidget* build_list(const ListProps& props, std::uint64_t node) {
    auto state = std::make_shared<ListViewState>();
    std::weak_ptr<ListViewState> weak = state;
    state->node = node;
    state->reorderable = props.reorderable;
    state->automatic_height = props.row_height_mode == ListProps::RowHeight::Automatic;
    state->row_height = state->automatic_height ? 44.0 : std::fmax(props.row_height, 1.0);
    if (std::isnan(state->row_height)) state->row_height = 1.0;
    state->uniform = !state->automatic_height && !props.pinned_headers;
    state->strings = ObjectRef::adopt(gtk_string_list_new(nullptr));

    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "setup", [weak](GtkListItemFactory*, GObject* item) { on_item_setup(weak, item); });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "bind", [weak](GtkListItemFactory*, GObject* item) { on_item_bind(weak, item); });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "unbind", [weak](GtkListItemFactory*, GObject* item) { on_item_unbind(weak, item); });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "teardown", [weak](GtkListItemFactory*, GObject* item) { on_item_teardown(weak, item); });

    GtkSelectionModel* model = nullptr;
    auto* strings = static_cast<GListModel*>(g_object_ref(state->strings.get()));
    if (props.selectable) {
        GtkSingleSelection* single = gtk_single_selection_new(strings);
        gtk_single_selection_set_autoselect(single, FALSE);
        gtk_single_selection_set_can_unselect(single, TRUE);
        gtk_single_selection_set_selected(single, kNoRow);
        state->selection = ObjectRef::retain(single);
        connect_guarded<void(GObject*, GParamSpec*)>(single, "notify::selected",
                                                     [weak](GObject*, GParamSpec*) { on_list_selected(weak); });
        model = GTK_SELECTION_MODEL(single);
    } else {
        model = GTK_SELECTION_MODEL(gtk_no_selection_new(strings));
    }
    GtkWidget* list_view = gtk_list_view_new(model, factory);
    state->list_view = ObjectRef::retain(list_view);

    detail::ListRegistries& registries = detail::list_registries();
    install_list_css_once(registries.list_css_installed, kListCss);
    gtk_widget_add_css_class(list_view, "qel-list");
    gtk_list_view_set_single_click_activate(GTK_LIST_VIEW(list_view), FALSE);
    connect_guarded<void(GtkListView*, guint)>(list_view, "activate", [node](GtkListView*, guint position) {
        emit_event(node, native_event::item_activate(position));
    });
    if (props.separators) {
        install_list_css_once(registries.separator_css_installed, kSeparatorCss);
        gtk_widget_add_css_class(list_view, "qel-separators");
    }

    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), list_view);
    // A reference of the list's own that leaves the floating one to whoever takes the widget.
    state->scrolled = ObjectRef::adopt(g_object_ref(scrolled));
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    // The phase tracker makes the list one of the scroll views the settled answer waits for.
    scroll::attach_scroll_controller(GTK_SCROLLED_WINDOW(scrolled), node);
    scroll::watch_user_scroll(GTK_SCROLLED_WINDOW(scrolled), std::make_shared<const std::function<void()>>([weak] {
                                  SharedListState live = weak.lock();
                                  if (!live) return;
                                  SharedListSource source = live->current_source();
                                  if (source && source->user_scrolled) source->user_scrolled();
                              }));
    if (!props.pinned_headers) {
        connect_guarded<void(GtkAdjustment*)>(adjustment, "value-changed",
                                              [weak](GtkAdjustment* changed) { on_top_row(weak, changed); });
    }

    GtkWidget* outer = scrolled;
    if (props.pinned_headers) outer = detail::build_pinned_overlay(state);

    if (props.reorderable) detail::add_row_drop_target(state);

    for (const char* signal : {"value-changed", "changed"}) {
        connect_guarded<void(GtkAdjustment*)>(adjustment, signal, [weak](GtkAdjustment*) {
            if (SharedListState live = weak.lock()) arm_range_report(*live);
        });
    }
    connect_guarded<void(GtkWidget*)>(list_view, "realize",
                                      [weak](GtkWidget* widget) { connect_after_paint(weak, widget); });
    connect_guarded<void(GtkWidget*)>(list_view, "unrealize", [weak](GtkWidget*) { disconnect_after_paint(weak); });

    state->outer = WeakRef(outer);
    registries.by_outer.insert(outer, state);
    if (outer != scrolled) registries.by_scrolled.insert(scrolled, state);
    return outer;
}

// Installation and commands ----------------------------------------------------------------------

bool set_list_model(GtkWidget* view, SharedListSource source) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return false;
    SharedListSource old = std::exchange(*state->source.borrow_mut(), std::move(source));
    // The old source mounted rows into the bound cells; it lets them go before the new one binds
    // them again, or every model change would leave its cells' elements and effects behind.
    std::vector<GtkWidget*> mounted(state->mounted.begin(), state->mounted.end());
    state->mounted.clear();
    if (GtkWidget* header = detail::take_mounted_header(state)) mounted.push_back(header);
    if (old && old->unbind_row)
        for (GtkWidget* cell : mounted) old->unbind_row(cell);
    old.reset();
    request_reload(state);
    detail::schedule_header_placement(state);
    return true;
}

void list_reload(GtkWidget* view) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return;
    request_reload(state);
    detail::schedule_header_placement(state);
}

void list_apply_deltas(GtkWidget* view, std::vector<ListDelta> deltas) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return;
    if (!state->reload_requested) {
        auto pending = state->pending.borrow_mut();
        pending->insert(pending->end(), deltas.begin(), deltas.end());
    }
    schedule_refresh(state);
    detail::schedule_header_placement(state);
}

void list_select(GtkWidget* view, std::span<const std::uint64_t> positions) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return;
    const bool fits = !positions.empty() && positions.front() < kNoRow;
    state->selected_index = fits ? static_cast<std::uint32_t>(positions.front()) : kNoRow;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<ListViewState>(state)] {
        SharedListState live = weak.lock();
        if (!live) return;
        live->updating.while_raised([&] { restore_list_selection(*live); });
    });
}

void list_row_resized(GtkWidget* view, GtkWidget* cell) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<ListViewState>(state), cell] {
        SharedListState live = weak.lock();
        if (!live) return;
        auto found = live->bound.find(cell);
        if (found == live->bound.end()) return;
        ObjectRef item = found->second.lock();
        if (!item) return;
        if (GtkWidget* child = gtk_list_item_get_child(item.as<GtkListItem>())) gtk_widget_queue_resize(child);
    });
}

bool list_range_pending(GtkWidget* view) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return false;
    SharedListSource source = state->current_source();
    if (!source || !source->visible_range) return false;
    if (!gtk_widget_get_mapped(state->list_view.as<GtkWidget>())) return false;
    if (!state->range_armed || state->range_retries > 29 || list_item_count(*state) == 0) return false;
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(state->scrolled.as<GtkScrolledWindow>());
    if (gtk_adjustment_get_page_size(adjustment) <= 0) return false;
    if (state->refresh_scheduled) return true;
    gtk_widget_queue_draw(state->list_view.as<GtkWidget>());
    return true;
}

std::optional<std::uint32_t> list_row_count(GtkWidget* view) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return std::nullopt;
    return list_item_count(*state);
}

std::vector<BoundRow> list_bound_rows(GtkWidget* view) {
    SharedListState state = detail::list_state_of(view);
    if (!state) return {};
    return detail::bound_rows_in_order(*state);
}

GtkWidget* list_scrolled_window(GtkWidget* view) {
    SharedListState state = detail::list_state_of(view);
    return state ? state->scrolled.as<GtkWidget>() : nullptr;
}

GtkWidget* list_list_view(GtkWidget* view) {
    SharedListState state = detail::list_state_of(view);
    return state ? state->list_view.as<GtkWidget>() : nullptr;
}

bool list_refresh_pending(GtkWidget* view) {
    SharedListState state = detail::list_state_of(view);
    return state && state->refresh_scheduled;
}

namespace detail {

void reload_list_from_source(const SharedListState& state) {
    SharedListSource source = state->current_source();
    const std::uint64_t count = source && source->row_count ? source->row_count() : 0;
    state->updating.while_raised([&] {
        reload_list(*state, clamp_list_count(count));
        restore_list_selection(*state);
    });
}

}  // namespace detail

}  // namespace qel_toolkit_gtk
