#pragma once
// The per-thread state of the list core (internal). Each map sits behind its own borrow flag and is
// borrowed for one short step, never across app code or a tree call.

#include <memory>
#include <unordered_map>

#include "qel/borrow_cell.hpp"
#include "qel_core/list/list.hpp"
#include "qel_core/list/actions.hpp"
#include "qel_core/tree/node_id.hpp"

namespace qel_core::list {

struct ListPart {
    // The tree's list entry holds each model; this registry never keeps one alive.
    qel::BorrowCell<std::unordered_map<NodeId, std::weak_ptr<ListModel>>> models{
        "qel: list model registry already borrowed"};
    qel::BorrowCell<std::unordered_map<NodeId, reorder_handler>> reorder_handlers{
        "qel: list reorder handlers already borrowed"};
};

ListPart& list_part();

}  // namespace qel_core::list
