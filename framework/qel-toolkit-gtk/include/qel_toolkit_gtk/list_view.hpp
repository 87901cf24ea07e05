#pragma once
// Virtualised lists ("qel.list"): a GtkListView over a string list of empty strings that only
// counts rows, whose row cells are QelCells into which the core mounts each row's elements when
// GTK binds them. The core owns the rows (how many, what each shows, which are inert or begin a
// section, how one moves); the list owns the cells and tells the core which cell shows which row.
//
// Row changes are queued and applied once per main-loop burst from an idle task: consecutive
// inserts and removes become GTK splices, and a change that does not fit the rows shown reloads
// the list from the source's row count instead of applying anything partially.

#include "qel_toolkit_gtk/widgets.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qel_toolkit_gtk {

// What a "qel.list" view is built from.
struct ListProps {
    enum class RowHeight : std::uint8_t { Fixed = 0, Automatic = 1 };
    RowHeight row_height_mode = RowHeight::Automatic;
    // Used as at least 1 for a fixed height; an automatic list estimates rows at 44.
    double row_height = 44.0;
    bool selectable = false;
    bool reorderable = false;
    bool pinned_headers = false;
    bool separators = false;
};

// Which rows are on screen, and how many pixels of content lie below the viewport.
struct VisibleRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    double remaining = 0;
    friend bool operator==(const VisibleRange&, const VisibleRange&) = default;
};

// One queued row change, in the order the core made it.
struct ListDelta {
    enum class Kind : std::uint8_t { Insert = 0, Remove = 1, Move = 2 };
    Kind kind = Kind::Insert;
    std::uint64_t index = 0;
    // Moves only: where the row goes.
    std::uint64_t index2 = 0;
    friend bool operator==(const ListDelta&, const ListDelta&) = default;
};

struct ListSplice {
    std::uint32_t position = 0;
    std::uint32_t removed = 0;
    std::uint32_t added = 0;
    friend bool operator==(const ListSplice&, const ListSplice&) = default;
};

// The row operations the core installs for a list; replaced whole on every installation. The
// optional ones may be empty.
struct ListSource {
    std::function<std::uint64_t()> row_count;
    // Mounts (or refreshes) row `row` in `cell`.
    std::function<void(std::uint32_t row, GtkWidget* cell)> bind_row;
    // The cell no longer shows what this source mounted in it.
    std::function<void(GtkWidget* cell)> unbind_row;
    // The cell is being destroyed.
    std::function<void(GtkWidget* cell)> release_cell;
    CellWidthCallback cell_width;
    CellMeasureCallback cell_measure;
    // Told the row at the top of the viewport, only when there is no visible-range observer.
    std::function<void(std::uint64_t row)> top_row;
    std::function<void(VisibleRange range)> visible_range;
    // Told when the user, not the program, scrolls the list.
    std::function<void()> user_scrolled;
    // Rows that are never selectable, activatable or focusable.
    std::function<bool(std::uint64_t row)> inert;
    // Rows that begin a section (also inert); the top row's section start is shown pinned.
    std::function<bool(std::uint64_t row)> section_start;
    // Reordering by drag: the accepted target for a candidate (negative refuses; absent accepts
    // the candidate), then the move itself (absent: nothing can be dropped).
    std::function<std::int64_t(std::uint64_t from, std::uint64_t candidate)> reorder_target;
    std::function<void(std::uint64_t from, std::uint64_t to)> move_row;
};
using SharedListSource = std::shared_ptr<const ListSource>;

// The GTK splices for `deltas` applied to `shown` rows; none when a delta does not fit the running
// count or the result is not `source_count` rows. Consecutive inserts and removes merge.
std::optional<std::vector<ListSplice>> deltas_to_splices(std::uint64_t shown, std::span<const ListDelta> deltas,
                                                         std::uint64_t source_count);

// The list view for `node`: the scrolled window (or, with pinned headers, the overlay around it),
// registered as the list's outer widget. A new floating widget. UI thread.
GtkWidget* build_list(const ListProps& props, std::uint64_t node);

// Installs the core's rows. Cells the previous source mounted are unbound through that source
// first, so whatever it made for them is released. False (and the source dropped) when `view` is
// not a list.
bool set_list_model(GtkWidget* view, SharedListSource source);

// The list commands of view updates; each does nothing for a view that is not a list.
void list_reload(GtkWidget* view);
void list_apply_deltas(GtkWidget* view, std::vector<ListDelta> deltas);
// Selects the first position (none when empty or beyond 32 bits) on idle.
void list_select(GtkWidget* view, std::span<const std::uint64_t> positions);
// Queues a new measurement of the row shown in `cell`, on idle.
void list_row_resized(GtkWidget* view, GtkWidget* cell);

// Whether the list still owes its visible-range report (the core waits for it before it calls
// the scroll settled).
bool list_range_pending(GtkWidget* view);

// What the list shows: its row count, and the bound cells with their rows in row order.
struct BoundRow {
    std::uint32_t row = 0;
    GtkWidget* cell = nullptr;
};
std::optional<std::uint32_t> list_row_count(GtkWidget* view);
std::vector<BoundRow> list_bound_rows(GtkWidget* view);
// The list's scrolled window and list view.
GtkWidget* list_scrolled_window(GtkWidget* view);
// How far below the top a row scrolled to must stay so the pinned section header does not cover
// it: 0 for a section start or a list without sections; else the header's height when it shows
// one, else the height of a section start row on screen, else 0.
double pinned_offset_for_row(GtkWidget* view, std::uint64_t row);
// GTK's own scrolling of the list view to a row, where this GTK has it (4.12 on); false otherwise.
bool list_scroll_to_row_native(GtkWidget* view, std::uint64_t row);
// Anchors the list view at its first row on screen so later changes above it keep it in place,
// where this GTK can; false otherwise.
bool list_anchor_first_visible(GtkWidget* view);
GtkWidget* list_list_view(GtkWidget* view);
// Whether a row change is queued and not yet applied.
bool list_refresh_pending(GtkWidget* view);

}  // namespace qel_toolkit_gtk
