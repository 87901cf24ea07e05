#pragma once
// The binding between a list node and its native list view: the callbacks through which the
// toolkit asks its questions in rows, answered from the list's spec and model; and the thin list
// operations that pieces call on a list node.

#include "qel_core/list/list.hpp"
#include "qel_core/list/records.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qel_core::list {

template <class Signature>
using ListCallback = std::shared_ptr<const std::function<Signature>>;

struct VisibleRows {
    std::uint64_t first_row = 0;
    std::uint64_t last_row = 0;
    double offset = 0;
};

// Each callback holds its own references to the spec and the model, so the binding keeps both
// alive while the toolkit holds it. Optional callbacks are null when their condition fails.
struct ListBinding {
    ListCallback<std::uint64_t()> row_count;
    ListCallback<std::uint64_t(std::uint64_t row)> row_key;
    ListCallback<void(std::uint64_t row, CellHandle cell)> mount_cell;
    ListCallback<void(std::uint64_t row, CellHandle cell)> mount_measured_cell;
    ListCallback<void(std::uint64_t row_key)> forward_touch_row;
    ListCallback<void(std::uint64_t row_key)> forward_forget_row;
    ListCallback<void(std::uint64_t row_key, double value)> forward_store_row_value;
    ListCallback<double(std::uint64_t row_key)> forward_row_value;
    // With `reports_viewport`.
    ListCallback<void(std::uint64_t row)> first_visible_row;
    ListCallback<void(VisibleRows rows)> visible_rows;
    // With `refreshable`.
    ListCallback<void()> refresh;
    // With a model and any decoration.
    ListCallback<bool(std::uint64_t row)> is_decoration_row;
    // With a model and a section key.
    ListCallback<bool(std::uint64_t row)> is_section_header_row;
    // With the reorder pair.
    ListCallback<std::int64_t(std::uint64_t from, std::uint64_t proposed)> reorder_target;
    ListCallback<void(std::uint64_t from, std::uint64_t to)> reorder_commit;
    // With the delete pair and no section key.
    ListCallback<bool(std::uint64_t row)> can_delete;
    ListCallback<void(std::uint64_t row)> delete_item;
    // With the swipe pair.
    ListCallback<std::vector<SwipeAction>(std::uint64_t row, SwipeEdge edge)> swipe_offer;
    ListCallback<void(std::uint64_t row, SwipeEdge edge, std::uint64_t action)> swipe_perform;
};

// Which report a viewport state holds; `Unreported` until the first (and again after a refresh, so
// the next report goes out whatever it says).
enum class ViewportSource : std::uint8_t { FirstVisibleRow = 0, VisibleRows = 1, Unreported = 2 };

// The last viewport report of one binding.
struct ViewportState {
    ViewportSource state = ViewportSource::Unreported;
    double offset = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::uint64_t count = 0;
};

// The payload of a viewport event (boxed): the item range a list shows, end exclusive.
struct ViewportReport {
    // 1 from `visible_rows` (the offset is meaningful), 0 from `first_visible_row`.
    std::uint64_t has_range = 0;
    double offset = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ViewportReport&, const ViewportReport&) = default;
};

// The row key the tree keeps for a row's cell.
std::uint64_t row_key(const ListSpec& spec, ListModel* model, std::uint64_t row);

ListBinding build_list(NodeId list, std::shared_ptr<const ListSpec> spec, ListModelHandle model);

void install_model(NodeId list, ListSpec spec);
// A full refresh; the model is rebuilt at its next query.
void refresh(NodeId list);
void scroll_to_top(NodeId list, bool animated);
void scroll_to_item(NodeId list, std::uint64_t item, ScrollAlignment alignment, bool animated);
void select_items(NodeId list, std::vector<std::uint64_t> items);
void set_option(NodeId list, bool on);

}  // namespace qel_core::list
