#pragma once
// The per-thread state of the window toolbars (internal to the core). Every field sits behind its
// own borrow flag and is borrowed only for one short step, never across a handler or a tree call.
// The one exception: the rebuild calls the scopes' active predicates while the scopes are borrowed.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/toolbar/toolbar.hpp"

namespace qel_core::toolbar {

using WindowBars = std::vector<std::pair<NodeId, std::vector<ToolbarItem>>>;
// Ordered by window first, so that one window's handles form one range.
using StableHandles = std::map<std::pair<NodeId, std::string>, std::uint64_t>;

struct ToolbarPart {
    // The merged bar of each window as the last rebuild made it (stable handles), in the order in
    // which the windows first got a bar.
    qel::BorrowCell<WindowBars> window_bars{"qel: toolbar window bars already borrowed"};
    // Innermost frame last.
    qel::BorrowCell<std::vector<ScopeFrame>> scope_stack{"qel: toolbar scope stack already borrowed"};
    qel::BorrowCell<std::unordered_map<std::uint64_t, Handler>> handlers{"qel: toolbar handlers already borrowed"};
    qel::BorrowCell<std::map<ScopeId, ToolbarScope>> scopes{"qel: toolbar scopes already borrowed"};
    qel::BorrowCell<StableHandles> stable_handles{"qel: toolbar stable handles already borrowed"};
    // Stable handle -> the handle its item carries in its scope now.
    qel::BorrowCell<std::unordered_map<std::uint64_t, std::uint64_t>> routes{"qel: toolbar routes already borrowed"};
    // The bar each window's native side was last brought to.
    qel::BorrowCell<std::unordered_map<NodeId, std::vector<ToolbarItem>>> sent_bars{
        "qel: toolbar sent bars already borrowed"};
    ScopeId next_scope_id = 1;
    bool dirty = false;
    bool rebuilding = false;
    bool rebuild_again = false;
};

ToolbarPart& toolbar_part();

}  // namespace qel_core::toolbar
