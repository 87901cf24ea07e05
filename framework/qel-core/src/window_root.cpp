#include "qel_core/windows/window_root.hpp"

#include "qel_core/tree/tree.hpp"

namespace qel_core::tree {

namespace {
struct WindowRootPart {
    std::optional<NodeId> current;
};
}  // namespace

std::optional<NodeId> current_window_root() {
    TreeState* state = TreeState::try_get();
    if (state == nullptr) return std::nullopt;
    return state->part<WindowRootPart>().current;
}

namespace detail {
std::optional<NodeId> exchange_window_root(std::optional<NodeId> root) {
    return std::exchange(TreeState::get().part<WindowRootPart>().current, root);
}
}  // namespace detail

}  // namespace qel_core::tree
