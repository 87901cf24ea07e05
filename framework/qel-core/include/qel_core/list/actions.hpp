#pragma once
// Acting on one item of a list: swiping it, deleting it, dragging it elsewhere. The app decides
// through the optional pairs of its `ListSpec`; the guard of a pair always answers before anything
// changes. These are the automation entries, in item indices; refusals come back as fixed texts.

#include "qel_core/list/records.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qel_core::list {

// A piece that keeps reorderable rows of its own answers reorders for its node itself, exactly as
// `reorder_row` would.
using reorder_handler = std::shared_ptr<
    const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t from, std::uint64_t to)>>;

// Registers the node's reorder handler, replacing an earlier one.
void set_reorder_handler(NodeId list, reorder_handler handler);
void remove_reorder_handler(NodeId list);

// Performs the action at `action` of the item's offer and answers its label. With an expected
// label, an action with another label is not performed.
std::expected<std::string, std::string> swipe_row(NodeId list, std::uint64_t item, SwipeEdge edge, std::uint64_t action,
                                                  const std::optional<std::string>& expected_label);
// Deletes the item when the guard allows it, then refreshes the list.
std::expected<void, std::string> delete_row(NodeId list, std::uint64_t item);
// Moves the item to the target the guard accepts (never out of its section), refreshes the list
// and answers the item's final index.
std::expected<std::uint64_t, std::string> reorder_row(NodeId list, std::uint64_t from, std::uint64_t to);

}  // namespace qel_core::list
