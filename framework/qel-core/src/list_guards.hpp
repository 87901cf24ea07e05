#pragma once
// The row-level guard callbacks of the native list view (internal): rows are turned into items
// through the model when there is one, and the spec's pairs are asked with item indices.

#include <cstdint>
#include <optional>
#include <vector>

#include "qel_core/list/list.hpp"

namespace qel_core::list {

// The item of a row; without a model the row is the item. None for headers, decorations and rows
// past the end.
std::optional<std::uint64_t> row_item(ListModel* model, std::uint64_t row);

bool has_reorder(const ListSpec& spec);
bool has_delete(const ListSpec& spec);
bool has_swipe(const ListSpec& spec);

std::int64_t row_reorder_target(const ListSpec& spec, ListModel* model, std::uint64_t from, std::uint64_t proposed);
void row_reorder_commit(const ListSpec& spec, ListModel* model, std::uint64_t from, std::uint64_t to);
bool row_can_delete(const ListSpec& spec, ListModel* model, std::uint64_t row);
void row_delete_item(const ListSpec& spec, ListModel* model, std::uint64_t row);
std::vector<SwipeAction> row_swipe_offer(const ListSpec& spec, ListModel* model, std::uint64_t row, SwipeEdge edge);
void row_swipe_perform(const ListSpec& spec, ListModel* model, std::uint64_t row, SwipeEdge edge, std::uint64_t action);

}  // namespace qel_core::list
