#pragma once
// Container pieces: stack, overlay, wrap and scrolling stack. Each mounts one element that draws
// nothing itself (default container props) and builds its children into it in the order given.
// The children are held by value, so a screen's containers build without boxing them.

#include "qel_core/layout/content.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/layout/flow.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qel_pieces::containers {

using qel_core::layout::Alignment;
using qel_core::layout::CrossAlignment;

enum class Axis : std::uint8_t { Horizontal = 0, Vertical = 1 };

// Builds one child of a container: a piece value with a `build`, a boxed piece or a child builder.
template <class Child>
NodeId build_child(Child&& child, const NodeId& parent) {
    if constexpr (std::is_invocable_r_v<NodeId, Child&, const NodeId&>) {
        return child(parent);
    } else if constexpr (std::is_same_v<std::remove_cvref_t<Child>, BoxedPiece>) {
        return qel_pieces::build(std::move(child), parent);
    } else {
        return std::move(child).build(parent);
    }
}

// Mounts a "qel.container" (or another kind) with default props and builds the children into it.
template <class... Children>
NodeId mount_container(const NodeId& parent, const char* kind, qel_core::layout::LayoutHandle layout,
                       bool layout_boundary, std::tuple<Children...>& children) {
    NodeId element = qel_core::tree::mount_element_with_layout(
        parent, kind, qel_core::AnyValue(decorators::ContainerProps{}), std::move(layout), {}, layout_boundary);
    std::apply([&](auto&... child) { (build_child(std::move(child), element), ...); }, children);
    return element;
}

// How a wrap container sizes its items: each its own size, or every one the size of the largest.
enum class WrapArrangement : std::uint8_t { Natural = 1, Uniform = 2 };

// A plain stack; a wrap container with the natural or uniform arrangement; or a stack inside a
// vertical scroll (as is any value past Scrolling).
enum class StackMode : std::uint8_t { Plain = 0, WrapNatural = 1, WrapUniform = 2, Scrolling = 3 };

struct StackOptions {
    double spacing = 0;
    CrossAlignment alignment = CrossAlignment::Start;
    Axis axis = Axis::Vertical;
    StackMode mode = StackMode::Plain;
    // Used when the mode makes it a wrap container.
    double line_spacing = 0;
};

struct WrapOptions {
    double spacing = 0;
    double line_spacing = 0;
    CrossAlignment alignment = CrossAlignment::Start;
    WrapArrangement arrangement = WrapArrangement::Natural;
};

struct OverlayOptions {
    Alignment alignment = Alignment::Center;
};

inline qel_core::layout::LayoutHandle stack_layout(const StackOptions& options) {
    return std::make_shared<qel_core::layout::StackLayout>(options.spacing, options.alignment,
                                                           options.axis == Axis::Horizontal);
}

inline qel_core::layout::LayoutHandle wrap_layout(const WrapOptions& options) {
    return std::make_shared<qel_core::layout::FlowLayout>(options.spacing, options.line_spacing, options.alignment,
                                                          options.arrangement == WrapArrangement::Uniform);
}

template <class... Children>
struct Wrap {
    WrapOptions options;
    std::tuple<Children...> children;

    NodeId build(const NodeId& parent) && {
        return mount_container(parent, "qel.container", wrap_layout(options), false, children);
    }
};

template <class... Children>
struct Overlay {
    OverlayOptions options;
    std::tuple<Children...> children;

    NodeId build(const NodeId& parent) && {
        return mount_container(parent, "qel.container",
                               std::make_shared<qel_core::layout::OverlayLayout>(false, options.alignment), false,
                               children);
    }
};

template <class... Children>
struct Stack {
    StackOptions options;
    std::tuple<Children...> children;

    NodeId build(const NodeId& parent) && {
        if (options.mode == StackMode::Plain) {
            return mount_container(parent, "qel.container", stack_layout(options), false, children);
        }
        if (options.mode <= StackMode::WrapUniform) {
            const auto arrangement =
                options.mode == StackMode::WrapUniform ? WrapArrangement::Uniform : WrapArrangement::Natural;
            WrapOptions wrap{options.spacing, options.line_spacing, options.alignment, arrangement};
            return mount_container(parent, "qel.container", wrap_layout(wrap), false, children);
        }
        auto scroll_layout =
            std::make_shared<qel_core::layout::ScrollContentLayout>(qel_core::layout::EdgeInsets{}, false);
        std::tuple<ChildBuilder> inner{ChildBuilder([this](const NodeId& scroll) {
            return mount_container(scroll, "qel.container", stack_layout(options), false, children);
        })};
        return mount_container(parent, "qel.scroll", scroll_layout, true, inner);
    }
};

template <class... Children>
Stack<std::decay_t<Children>...> stack(StackOptions options, Children&&... children) {
    return {options, {std::forward<Children>(children)...}};
}

template <class... Children>
Overlay<std::decay_t<Children>...> overlay(OverlayOptions options, Children&&... children) {
    return {options, {std::forward<Children>(children)...}};
}

template <class... Children>
Wrap<std::decay_t<Children>...> wrap(WrapOptions options, Children&&... children) {
    return {options, {std::forward<Children>(children)...}};
}

}  // namespace qel_pieces::containers
