#pragma once
// The model of a tree view ("qel.tree"): callbacks supplied by the piece that owns the view, and the
// flat table of fourteen callbacks the toolkit's tree view calls. Nine entries forward to the model;
// five are bound to the tree-view element and reach the element tree.

#include "qel_core/menu/item.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_core::tree_driver {

using RowId = std::uint64_t;

// What the cell builder made for a row: the content's root and how later values reach it.
struct BuiltCell {
    NodeId content;
    std::function<void(const AnyValue& extra)> update;
};

struct TreeDriver {
    // Slots 1 to 12, in order.
    std::function<void()> reload;
    std::function<std::uint64_t(std::optional<RowId> parent)> child_count;
    std::function<RowId(std::optional<RowId> parent, std::uint64_t index)> child_id;
    std::function<bool(RowId row)> is_expandable;
    std::function<bool(RowId row)> is_header;
    std::function<void(void* cell_widget)> cell_torn_down;
    std::function<BuiltCell(NodeId cell, RowId row)> build_cell;
    std::function<void(std::optional<RowId> row)> row_selected;
    std::function<void(RowId row)> row_activated;
    std::function<bool(RowId row)> refuse_selection;
    std::function<bool(RowId row)> refuse_selection_first;
    std::function<void(RowId row)> selection_refused;

    // How the tree lays rows out.
    bool measured_rows = true;
    double fixed_row_height = 0;

    // Guarded moves of a row: `move_guard` answers true to refuse, `move_row` performs the move.
    std::function<bool(RowId row, std::optional<RowId> parent, std::optional<std::uint64_t> index)> move_guard;
    std::function<void(RowId row, std::optional<RowId> parent, std::optional<std::uint64_t> index)> move_row;

    // Optional: a row's text, the row whose element id is `label`, and a row's context menu.
    std::function<std::string(RowId row)> row_text;
    std::function<std::optional<RowId>(const std::string& label)> find_row_by_label;
    std::function<std::vector<menu::MenuItem>(RowId row)> row_menu;
};
using TreeDriverHandle = std::shared_ptr<const TreeDriver>;

// Entries 0 to 13, in the order the toolkit relies on; 11 to 13 are empty when the model lacks the
// optional slots.
struct CallbackTable {
    std::function<std::uint64_t(std::optional<RowId> parent)> child_count;
    std::function<RowId(std::optional<RowId> parent, std::uint64_t index)> child_id;
    std::function<bool(RowId row)> is_expandable;
    std::function<bool(RowId row)> is_header;
    std::function<void(void* cell_widget)> cell_torn_down;
    std::function<void(RowId row, const AnyValue& extra)> cell;
    std::function<bool(RowId row)> invalidate_cell;
    std::function<bool(RowId row, double width)> set_cell_width;
    std::function<bool(RowId row, double width, double height)> set_cell_size;
    std::function<double(RowId row)> cell_height;
    std::function<void(std::optional<RowId> row)> row_selected;
    std::function<bool(RowId row)> refuse_selection;
    std::function<bool(RowId row)> refuse_selection_first;
    std::function<void(RowId row)> selection_refused;
};

CallbackTable build(NodeId node, TreeDriverHandle model);
// Installs the model on the tree view; the tree builds the table from it.
void install_model(NodeId node, TreeDriverHandle model);
std::optional<TreeDriverHandle> model_of(NodeId node);
void update(NodeId node, std::uint64_t value);

}  // namespace qel_core::tree_driver
