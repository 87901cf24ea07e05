// The parts of a list that act on its rows as the user sees them: the pinned section header over
// the rows and the drag that reorders rows.

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "list_private.hpp"

namespace qel_toolkit_gtk::detail {

struct HeaderRect {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
};

struct PinnedRow {
    std::uint32_t row = 0;
    graphene_rect_t row_bounds;
    graphene_rect_t cell_bounds;
};

static std::vector<PinnedRow> pinned_rows(const ListViewState& state) {
    std::vector<PinnedRow> rows;
    auto* list_view = state.list_view.as<GtkWidget>();
    for (const BoundRow& bound : bound_rows_in_order(state)) {
        GtkWidget* row_widget = gtk_widget_get_parent(bound.cell);
        if (row_widget == nullptr || !gtk_widget_get_visible(row_widget) || !gtk_widget_get_child_visible(row_widget))
            continue;
        PinnedRow row{bound.row, {}, {}};
        if (!gtk_widget_compute_bounds(row_widget, list_view, &row.row_bounds)) continue;
        if (!gtk_widget_compute_bounds(bound.cell, list_view, &row.cell_bounds)) continue;
        rows.push_back(row);
    }
    return rows;
}

struct PinnedHeader {
    WeakRef overlay;
    ObjectRef pinned_box;
    ObjectRef header_cell;
    std::weak_ptr<ListViewState> list;
    std::optional<std::uint32_t> shown_row;
    std::optional<std::uint32_t> pending_row;
    // The last answer: the top row and its section start.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> cache;
    std::optional<std::pair<HeaderRect, HeaderRect>> placed;
};

namespace {

void rebuild_header(const std::shared_ptr<PinnedHeader>& header) {
    std::optional<std::uint32_t> row = std::exchange(header->pending_row, std::nullopt);
    SharedListState state = header->list.lock();
    if (!row || !state) return;
    SharedListSource source = state->current_source();
    if (!source || !source->row_count || *row >= source->row_count()) return;
    GtkWidget* cell = header->header_cell.as<GtkWidget>();
    if (source->bind_row) source->bind_row(*row, cell);
    set_cell_callbacks(cell, source->cell_width, source->cell_measure);
    header->shown_row = row;
    gtk_widget_queue_resize(cell);
    if (ObjectRef overlay = header->overlay.lock()) gtk_widget_queue_allocate(overlay.as<GtkWidget>());
}

std::pair<HeaderRect, HeaderRect> compute_header(const std::shared_ptr<PinnedHeader>& header, int list_width) {
    const int width = std::max(list_width, 1);
    GtkWidget* cell = header->header_cell.as<GtkWidget>();
    const int shown_height = gtk_widget_get_height(cell);
    const HeaderRect hidden{0, -(shown_height + 1), width, std::max(shown_height, 1)};
    SharedListState state = header->list.lock();
    SharedListSource source = state ? state->current_source() : nullptr;
    if (!state || !source || !source->section_start) return {{0, -2, width, 1}, {0, -2, width, 1}};

    std::vector<PinnedRow> rows = pinned_rows(*state);
    const PinnedRow* top = nullptr;
    for (const PinnedRow& row : rows) {
        const double y = row.row_bounds.origin.y;
        if (y <= 0.5 && y + row.row_bounds.size.height > 0.5 && (top == nullptr || row.row < top->row)) top = &row;
    }
    if (top == nullptr) return {hidden, hidden};
    if (source->top_row && !source->visible_range) source->top_row(top->row);

    const std::uint32_t t = top->row;
    std::optional<std::uint32_t> start;
    if (header->cache && header->cache->second <= t && t <= header->cache->first) {
        start = header->cache->second;
    } else if (header->cache && t > header->cache->first) {
        start = header->cache->second;
        for (std::uint32_t row = t; row > header->cache->first; --row)
            if (source->section_start(row)) {
                start = row;
                break;
            }
    } else {
        for (std::uint32_t row = t + 1; row-- > 0;)
            if (source->section_start(row)) {
                start = row;
                break;
            }
        if (!start) {
            header->cache.reset();
            return {hidden, hidden};
        }
    }
    header->cache = {{t, *start}};
    if (*start == t && top->row_bounds.origin.y >= -0.5) return {hidden, hidden};
    if (header->shown_row != start) {
        const bool was_pending = header->pending_row.has_value();
        header->pending_row = start;
        if (!was_pending) {
            add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<PinnedHeader>(header)] {
                if (auto live = weak.lock()) rebuild_header(live);
            });
        }
        return {hidden, hidden};
    }

    int minimum = 0;
    gtk_widget_measure(cell, GTK_ORIENTATION_VERTICAL, round_length(top->cell_bounds.size.width), &minimum, nullptr,
                       nullptr, nullptr);
    int offset = 0;
    for (const PinnedRow& row : rows) {
        if (row.row > t && source->section_start(row.row)) {
            offset = std::min(round_length(row.row_bounds.origin.y) - minimum, 0);
            break;
        }
    }
    int list_x = 0;
    int list_w = width;
    graphene_rect_t bounds;
    ObjectRef overlay = header->overlay.lock();
    if (overlay && gtk_widget_compute_bounds(state->list_view.as<GtkWidget>(), overlay.as<GtkWidget>(), &bounds)) {
        list_x = round_length(bounds.origin.x);
        list_w = round_length(bounds.size.width);
    }
    const int height = std::max(minimum, 1);
    return {{list_x, offset, std::max(list_w, 1), height},
            {round_length(top->cell_bounds.origin.x), offset, std::max(round_length(top->cell_bounds.size.width), 1),
             height}};
}

gboolean place_header_child(const std::weak_ptr<PinnedHeader>& weak, GtkWidget* child, GdkRectangle* allocation) {
    std::shared_ptr<PinnedHeader> header = weak.lock();
    if (!header) return FALSE;
    const bool is_box = child == header->pinned_box.get();
    std::pair<HeaderRect, HeaderRect> rects;
    if (is_box || !header->placed) {
        SharedListState state = header->list.lock();
        const int width = state ? gtk_widget_get_width(state->list_view.as<GtkWidget>()) : 1;
        rects = compute_header(header, width);
        header->placed = is_box ? std::optional(rects) : std::nullopt;
    } else {
        rects = *std::exchange(header->placed, std::nullopt);
    }
    const HeaderRect& rect = is_box ? rects.first : rects.second;
    *allocation = GdkRectangle{rect.x, rect.y, rect.width, rect.height};
    return TRUE;
}

}  // namespace

GtkWidget* build_pinned_overlay(const SharedListState& state) {
    auto header = std::make_shared<PinnedHeader>();
    header->list = state;
    GtkWidget* overlay = gtk_overlay_new();
    gtk_widget_set_overflow(overlay, GTK_OVERFLOW_HIDDEN);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), state->scrolled.as<GtkWidget>());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(box, "qel-list-pinned");
    GtkWidget* cell = new_qel_cell();
    gtk_widget_set_overflow(cell, GTK_OVERFLOW_HIDDEN);
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(state->scrolled.as<GtkScrolledWindow>());
    for (GtkWidget* widget : {box, cell}) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        // Wheel scrolling over the pinned header scrolls the list beneath it.
        scroll::attach_wheel_scroll(widget, adjustment, nullptr);
    }
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), box);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), cell);
    header->overlay = WeakRef(overlay);
    header->pinned_box = ObjectRef::retain(box);
    header->header_cell = ObjectRef::retain(cell);
    std::weak_ptr<PinnedHeader> weak = header;
    connect_guarded<gboolean(GtkOverlay*, GtkWidget*, GdkRectangle*)>(
        overlay, "get-child-position",
        [weak](GtkOverlay*, GtkWidget* child, GdkRectangle* allocation) {
            return place_header_child(weak, child, allocation);
        },
        FALSE);
    for (const char* signal : {"value-changed", "changed"}) {
        connect_guarded<void(GtkAdjustment*)>(adjustment, signal, [weak](GtkAdjustment*) {
            if (auto live = weak.lock())
                if (ObjectRef overlay_ref = live->overlay.lock())
                    gtk_widget_queue_allocate(overlay_ref.as<GtkWidget>());
        });
    }
    state->pinned = header;
    return overlay;
}

void schedule_header_placement(const SharedListState& state) {
    if (!state->pinned) return;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = std::weak_ptr<PinnedHeader>(state->pinned)] {
        if (auto header = weak.lock())
            if (ObjectRef overlay = header->overlay.lock()) gtk_widget_queue_allocate(overlay.as<GtkWidget>());
    });
}

GtkWidget* take_mounted_header(const SharedListState& state) {
    if (!state->pinned || !state->pinned->shown_row) return nullptr;
    state->pinned->shown_row.reset();
    state->pinned->cache.reset();
    return state->pinned->header_cell.as<GtkWidget>();
}

// Row reordering ---------------------------------------------------------------------------------

namespace {

// The row a dragged row would go to at `y` of the list view, or none when the drop is refused.
std::optional<std::uint32_t> drop_row(const SharedListState& state, double y) {
    std::optional<RowDrag>& drag = active_row_drag();
    if (!drag) return std::nullopt;
    ObjectRef source_list = drag->list.lock();
    if (source_list.get() != state->list_view.get()) return std::nullopt;
    SharedListSource source = state->current_source();
    if (!source || !source->move_row) return std::nullopt;
    const std::uint64_t count = source->row_count ? source->row_count() : 0;
    if (count == 0) return std::nullopt;
    std::optional<std::uint64_t> candidate;
    if (state->automatic_height) {
        for (const PinnedRow& row : pinned_rows(*state)) {
            if (row.row_bounds.origin.y <= y && y < row.row_bounds.origin.y + row.row_bounds.size.height) {
                candidate = std::min<std::uint64_t>(row.row, count - 1);
                break;
            }
        }
    }
    if (!candidate) {
        GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(state->scrolled.as<GtkScrolledWindow>());
        const double rows = std::floor((y + gtk_adjustment_get_value(adjustment)) / state->row_height);
        const std::uint64_t row = !(rows > 0)      ? 0
                                  : rows >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                                                   : static_cast<std::uint64_t>(rows);
        candidate = std::min<std::uint64_t>(row, count - 1);
    }
    std::int64_t target = static_cast<std::int64_t>(*candidate);
    if (source->reorder_target) target = source->reorder_target(drag->row, *candidate);
    if (target < 0 || static_cast<std::uint64_t>(target) >= count) return std::nullopt;
    return static_cast<std::uint32_t>(target);
}

}  // namespace

void add_row_drop_target(const SharedListState& state) {
    std::weak_ptr<ListViewState> weak = state;
    GtkDropTarget* target = gtk_drop_target_new(G_TYPE_UINT64, GDK_ACTION_MOVE);
    connect_guarded<GdkDragAction(GtkDropTarget*, double, double)>(
        target, "motion",
        [weak](GtkDropTarget*, double, double y) -> GdkDragAction {
            SharedListState live = weak.lock();
            return live && drop_row(live, y) ? GDK_ACTION_MOVE : GdkDragAction(0);
        },
        GdkDragAction(0));
    connect_guarded<gboolean(GtkDropTarget*, const GValue*, double, double)>(
        target, "drop",
        [weak](GtkDropTarget*, const GValue*, double, double y) -> gboolean {
            SharedListState live = weak.lock();
            std::optional<RowDrag> drag = active_row_drag();
            if (!live || !drag) return FALSE;
            std::optional<std::uint32_t> row = drop_row(live, y);
            if (row && *row != drag->row) {
                SharedListSource source = live->current_source();
                source->move_row(drag->row, *row);
                add_idle(G_PRIORITY_DEFAULT_IDLE, [weak] {
                    if (SharedListState again = weak.lock()) reload_list_from_source(again);
                });
            }
            return TRUE;
        },
        FALSE);
    gtk_widget_add_controller(state->list_view.as<GtkWidget>(), GTK_EVENT_CONTROLLER(target));
}

}  // namespace qel_toolkit_gtk::detail

namespace qel_toolkit_gtk {

namespace {

// GTK's list scrolling API (4.12 on), looked up at run time so the backend still runs on older GTK.
struct NativeListScroll {
    using ScrollTo = void (*)(GtkListView*, guint, int, void*);
    using InfoNew = void* (*)();
    using InfoEnable = void (*)(void*, gboolean);
    ScrollTo scroll_to = nullptr;
    InfoNew info_new = nullptr;
    InfoEnable enable_vertical = nullptr;
    InfoEnable enable_horizontal = nullptr;
    bool available() const { return scroll_to && info_new && enable_vertical && enable_horizontal; }
};

const NativeListScroll& native_list_scroll() {
    static const NativeListScroll found = [] {
        NativeListScroll functions;
        functions.scroll_to =
            reinterpret_cast<NativeListScroll::ScrollTo>(dlsym(RTLD_DEFAULT, "gtk_list_view_scroll_to"));
        functions.info_new = reinterpret_cast<NativeListScroll::InfoNew>(dlsym(RTLD_DEFAULT, "gtk_scroll_info_new"));
        functions.enable_vertical =
            reinterpret_cast<NativeListScroll::InfoEnable>(dlsym(RTLD_DEFAULT, "gtk_scroll_info_set_enable_vertical"));
        functions.enable_horizontal = reinterpret_cast<NativeListScroll::InfoEnable>(
            dlsym(RTLD_DEFAULT, "gtk_scroll_info_set_enable_horizontal"));
        return functions;
    }();
    return found;
}

// Vertical only, no flags; the list view takes the scroll info over.
bool native_scroll_to(GtkWidget* list_view, std::uint64_t row) {
    const NativeListScroll& native = native_list_scroll();
    if (!native.available() || list_view == nullptr || !GTK_IS_LIST_VIEW(list_view) ||
        row > std::numeric_limits<guint>::max())
        return false;
    void* info = native.info_new();
    if (info == nullptr) return false;
    native.enable_vertical(info, TRUE);
    native.enable_horizontal(info, FALSE);
    native.scroll_to(GTK_LIST_VIEW(list_view), static_cast<guint>(row), 0, info);
    return true;
}

}  // namespace

bool list_scroll_to_row_native(GtkWidget* view, std::uint64_t row) {
    detail::SharedListState state = detail::list_state_of(view);
    return state && native_scroll_to(state->list_view.as<GtkWidget>(), row);
}

bool list_anchor_first_visible(GtkWidget* view) {
    detail::SharedListState state = detail::list_state_of(view);
    if (!state || !native_list_scroll().available()) return false;
    GtkWidget* scrolled = state->scrolled.as<GtkWidget>();
    std::optional<std::uint32_t> first;
    for (const BoundRow& bound : detail::bound_rows_in_order(*state)) {
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(bound.cell, scrolled, &bounds)) continue;
        if (bounds.size.height > 0 && bounds.origin.y >= -0.5 && (!first || bound.row < *first)) first = bound.row;
    }
    return first && native_scroll_to(state->list_view.as<GtkWidget>(), *first);
}

double pinned_offset_for_row(GtkWidget* view, std::uint64_t row) {
    detail::SharedListState state = detail::list_state_of(view);
    SharedListSource source = state ? state->current_source() : nullptr;
    if (!source || !source->section_start || source->section_start(row)) return 0;
    // A section start row on screen has the header's height. The header cell itself is measured
    // again only after it was bound to a new section, so just after a jump it still reads 1 pixel:
    // it counts when no section start row is on screen.
    for (const BoundRow& bound : detail::bound_rows_in_order(*state)) {
        GtkWidget* row_widget = gtk_widget_get_parent(bound.cell);
        if (row_widget == nullptr || !gtk_widget_get_child_visible(row_widget)) continue;
        graphene_rect_t bounds;
        if (!source->section_start(bound.row) || !gtk_widget_compute_bounds(bound.cell, row_widget, &bounds)) continue;
        if (bounds.size.height > 0) return bounds.size.height;
    }
    if (state->pinned && state->pinned->shown_row && state->pinned->header_cell) {
        const int height = gtk_widget_get_height(state->pinned->header_cell.as<GtkWidget>());
        if (height > 0) return height;
    }
    return 0;
}

}  // namespace qel_toolkit_gtk
