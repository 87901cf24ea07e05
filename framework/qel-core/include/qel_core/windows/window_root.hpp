#pragma once
// The window whose content is being built. While a window's content builder runs, services that
// belong to a window (its toolbar, its size classes) find that window here; outside a builder there
// is none and they fall back to the main window.

#include "qel_core/tree/node_id.hpp"

#include <optional>
#include <utility>

namespace qel_core::tree {

std::optional<NodeId> current_window_root();

namespace detail {
// Sets the current window root and answers the previous one.
std::optional<NodeId> exchange_window_root(std::optional<NodeId> root);
}  // namespace detail

// Runs the builder with `root` as the current window root and restores the previous value
// afterwards, also when the builder throws.
template <class Builder>
decltype(auto) with_window_root(NodeId root, Builder&& builder) {
    struct Restore {
        std::optional<NodeId> previous;
        ~Restore() { detail::exchange_window_root(previous); }
    } restore{detail::exchange_window_root(root)};
    return std::forward<Builder>(builder)();
}

}  // namespace qel_core::tree
