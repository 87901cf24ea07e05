#pragma once
// The navigation state of one UI thread and the copying helpers that let stack callbacks run with
// no borrow held (so they may register, unregister or navigate themselves).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/nav/nav.hpp"

namespace qel_core::nav::detail {

using StackHandle = std::shared_ptr<const StackSpec>;
using StackList = std::vector<std::pair<std::uint64_t, StackHandle>>;
using HandlerHandle = std::shared_ptr<const BackHandler>;
using HandlerList = std::vector<std::pair<std::uint64_t, HandlerHandle>>;

struct NavState {
    qel::BorrowCell<StackList> stacks{"qel: navigation stacks already borrowed"};
    qel::BorrowCell<StackList> fallbacks{"qel: navigation fallbacks already borrowed"};
    qel::BorrowCell<HandlerList> back_handlers{"qel: back handlers already borrowed"};
    qel::BorrowCell<std::optional<std::string>> pending_deep_link{"qel: pending deep link already borrowed"};
    qel::BorrowCell<std::vector<std::string>> pending_segments{"qel: pending route segments already borrowed"};
    qel::BorrowCell<std::string> last_route{"qel: last route already borrowed"};
    qel::BorrowCell<std::shared_ptr<const QueryPairs>> route_query{"qel: route query already borrowed",
                                                                   std::make_shared<const QueryPairs>()};
    std::uint64_t next_serial = 1;
    qel::BorrowCell<std::shared_ptr<NavStore>> nav_store{"qel: navigation store already borrowed"};
    qel::BorrowCell<std::shared_ptr<const RouteObserver>> route_observer{"qel: route observer already borrowed"};
    std::uint8_t back_capture = 0;
};

NavState& state();

inline StackList copy_list(qel::BorrowCell<StackList>& cell) { return *cell.borrow_mut(); }
inline HandlerList copy_handlers() { return *state().back_handlers.borrow_mut(); }

// Safe stand-ins for operations a stack left out.
inline bool call_select(const StackSpec& spec, const std::string& segment) {
    return spec.select && spec.select(segment);
}
inline bool call_active(const StackSpec& spec) { return spec.is_active && spec.is_active(); }
inline std::uint64_t call_rank(const StackSpec& spec) { return spec.rank ? spec.rank() : 0; }

// Latest registration first, then stably by rank and order, both descending: the order in which
// navigation without a deep path and back ask the stacks.
std::vector<StackHandle> by_recent_activity(const StackList& stacks);

}  // namespace qel_core::nav::detail
