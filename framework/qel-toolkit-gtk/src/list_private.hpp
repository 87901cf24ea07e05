#pragma once
// The per-list record and the registries the list, its scrolling and its row drags share.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk::detail {

inline constexpr std::uint32_t kNoRow = GTK_INVALID_LIST_POSITION;

struct PinnedHeader;

struct ListViewState {
    std::uint64_t node = 0;
    // Selectable lists only.
    ObjectRef selection;
    std::uint32_t selected_index = kNoRow;
    UpdatingFlag updating;

    RefCell<std::vector<ListDelta>> pending;
    bool reload_requested = false;
    bool refresh_scheduled = false;

    ObjectRef frame_clock;
    gulong after_paint = 0;
    std::uint64_t refresh_generation = 0;
    std::uint64_t reported_generation = 0;

    ObjectRef strings;
    RefCell<SharedListSource> source;
    // Every cell set up for the list, by its list item (the item does not own our reference).
    std::unordered_map<GtkListItem*, GtkWidget*> cells;
    // The cells GTK currently binds, with their items.
    std::unordered_map<GtkWidget*, WeakRef> bound;
    // The cells the installed source bound and has not been told to let go of.
    std::unordered_set<GtkWidget*> mounted;
    ObjectRef scrolled;
    ObjectRef list_view;
    WeakRef outer;

    std::uint32_t range_retries = 0;
    bool range_armed = false;
    bool uniform = false;
    bool reorderable = false;
    double row_height = 44.0;
    bool automatic_height = true;

    std::shared_ptr<PinnedHeader> pinned;

    SharedListSource current_source() const { return *source.borrow(); }
};

using SharedListState = std::shared_ptr<ListViewState>;

// The list record of an outer widget, or of its scrolled window.
SharedListState list_state_of(GtkWidget* view);

// The row drag in progress: the list it started in and the row.
struct RowDrag {
    WeakRef list;
    std::uint32_t row = 0;
};
std::optional<RowDrag>& active_row_drag();

// Every bound cell's current row, in row order.
std::vector<BoundRow> bound_rows_in_order(const ListViewState& state);

// Reads the source's row count and reloads to it, keeping the stored selection (after a row move).
void reload_list_from_source(const SharedListState& state);

// Pinned section headers: the overlay around the scrolled window (the list's outer widget), and a
// new placement of the header on idle (nothing for a list without pinned headers).
GtkWidget* build_pinned_overlay(const SharedListState& state);
void schedule_header_placement(const SharedListState& state);
// The header cell when the installed source has a row mounted in it; the header then shows nothing
// until its next rebuild.
GtkWidget* take_mounted_header(const SharedListState& state);

// The drop target of a reorderable list.
void add_row_drop_target(const SharedListState& state);

}  // namespace qel_toolkit_gtk::detail
