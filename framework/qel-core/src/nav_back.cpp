// Back navigation: the app's own back (stacks, then fallbacks, then back handlers), the platform's
// back request (back handlers only), the back capture sent to the tree, and guarded row moves.

#include <algorithm>

#include "nav_state.hpp"
#include "qel/log.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::nav {

using namespace detail;

namespace {

bool enabled(const BackHandler& handler) {
    return qel_reactive::untrack([&] {
        if (!handler.enabled_value) return false;
        std::optional<AnyValue> value = handler.enabled_value();
        return value.has_value() && handler.enabled_test && handler.enabled_test(*value);
    });
}

std::uint64_t depth_of(NodeId node) {
    std::optional<std::uint64_t> counted = tree::tentative([&](tree::NativeTree& installed) {
        std::uint64_t depth = 0;
        for (std::optional<NodeId> at = installed.parent_of(node); at; at = installed.parent_of(*at)) ++depth;
        return depth;
    });
    return counted.value_or(0);
}

bool ask_back(const StackSpec& stack) { return call_active(stack) && stack.back && stack.back(false); }

}  // namespace

bool go_back() {
    for (const StackHandle& stack : by_recent_activity(copy_list(state().stacks))) {
        if (ask_back(*stack)) {
            publish_route();
            return true;
        }
    }
    for (const auto& [serial, fallback] : copy_list(state().fallbacks)) {
        if (ask_back(*fallback)) {
            publish_route();
            return true;
        }
    }
    bool handled = dispatch_back_handlers();
    publish_route();
    return handled;
}

bool dispatch_back_handlers() {
    HandlerList handlers = copy_handlers();
    if (handlers.empty()) return false;
    struct Candidate {
        std::uint64_t priority;
        std::uint64_t depth;
        HandlerHandle handler;
    };
    std::vector<Candidate> candidates;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        const BackHandler& handler = *it->second;
        candidates.push_back({handler.priority ? handler.priority() : 0, depth_of(handler.node), it->second});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.depth > b.depth;
    });
    for (const Candidate& candidate : candidates) {
        if (!enabled(*candidate.handler)) continue;
        if (candidate.handler->action) candidate.handler->action();
        return true;
    }
    return false;
}

void refresh_back_capture() {
    HandlerList handlers = copy_handlers();
    std::uint8_t wanted =
        std::any_of(handlers.begin(), handlers.end(), [](const auto& entry) { return enabled(*entry.second); }) ? 1 : 0;
    NavState& nav = state();
    if (wanted == nav.back_capture) return;
    tree::TreeState& tree_state = tree::TreeState::get();
    if (!tree_state.tree.tree && !tree_state.tree.borrowed) return;
    if (tree_state.tree.borrowed) {
        tree::defer([] { refresh_back_capture(); });
        return;
    }
    tree::call([&](tree::NativeTree& installed) { installed.set_back_available(wanted == 1); });
    state().back_capture = wanted;
}

void system_back() {
    if (!dispatch_back_handlers()) {
        QEL_LOG_DEBUG("qel_core::nav", "qel: system back with no enabled handler; releasing it");
        state().back_capture = 1;
    }
    refresh_back_capture();
}

std::optional<std::string> move_node(NodeId tree_element, std::uint64_t row, std::optional<std::uint64_t> parent,
                                     std::optional<std::uint64_t> index) {
    std::optional<tree_driver::TreeDriverHandle> model = tree_driver::model_of(tree_element);
    if (!model || !*model) return std::string("no tree at this node");
    if (!(*model)->move_guard) return std::string("tree is not movable");
    if ((*model)->move_guard(row, parent, index)) return std::string("move denied by the guard");
    if ((*model)->move_row) (*model)->move_row(row, parent, index);
    return std::nullopt;
}

}  // namespace qel_core::nav
