// The sizing decorators: padding, frame and size limits, each a "qel.layout" node whose layout
// object follows function-valued parameters.
#include <memory>
#include <utility>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::decorators {

namespace layout = qel_core::layout;
namespace tree = qel_core::tree;

namespace {

// Keeps a layout parameter current: each run reads the parameter tracked and, when it changed,
// writes it into the layout object untracked and asks the node to be laid out again.
template <class T, class Read, class Write>
void follow_layout_value(NodeId node, T built, Read read, Write write) {
    auto last = std::make_shared<T>(std::move(built));
    qel_reactive::create_render_effect([node, last, read = std::move(read), write = std::move(write)] {
        T value = read();
        if (value == *last) return;
        qel_reactive::untrack([&] {
            write(value);
            tree::mark_needs_layout(node);
        });
        *last = std::move(value);
    });
}

}  // namespace

NodeId padding(PaddingDecorator decorator, const NodeId& parent) {
    auto object = std::make_shared<layout::PaddingLayout>(decorator.insets.get_untracked());
    NodeId node = tree::mount_layout_node(parent, object, {}, false);
    decorator.child(node);
    if (const auto* function = decorator.insets.function()) {
        follow_layout_value(
            node, object->insets, [function = *function] { return (*function)(); },
            [object](const layout::EdgeInsets& insets) { object->insets = insets; });
    }
    return node;
}

NodeId frame(FrameDecorator decorator, const NodeId& parent) {
    std::optional<double> width = decorator.width.get_untracked();
    std::optional<double> height = decorator.height.get_untracked();
    auto object = std::make_shared<layout::FrameLayout>(width, height);
    bool dynamic = decorator.width.is_dynamic() || decorator.height.is_dynamic();
    // With both sides fixed the node's size cannot depend on its content.
    bool boundary = !dynamic && width.has_value() && height.has_value();
    NodeId node = tree::mount_layout_node(parent, object, {}, boundary);
    decorator.child(node);
    if (dynamic) {
        using Pair = std::pair<std::optional<double>, std::optional<double>>;
        follow_layout_value(
            node, Pair{width, height},
            [width = std::move(decorator.width), height = std::move(decorator.height)] {
                return Pair{width.get(), height.get()};
            },
            [object](const Pair& sides) {
                object->width = sides.first;
                object->height = sides.second;
            });
    }
    return node;
}

namespace {

template <class L>
NodeId mount_limit(LimitDecorator& decorator, const NodeId& parent, double value) {
    auto object = std::make_shared<L>(value);
    NodeId node = tree::mount_layout_node(parent, object, {}, false);
    decorator.child(node);
    if (const auto* function = decorator.value.function()) {
        follow_layout_value(
            node, value, [function = *function] { return (*function)(); },
            [object](double limit) {
                if constexpr (requires { object->max; }) {
                    object->max = limit;
                } else {
                    object->min = limit;
                }
            });
    }
    return node;
}

}  // namespace

NodeId limit(LimitDecorator decorator, const NodeId& parent) {
    double value = decorator.value.get_untracked();
    switch (decorator.kind) {
        case LimitKind::MaxWidth:
            return mount_limit<layout::MaxWidthLayout>(decorator, parent, value);
        case LimitKind::MinWidth:
            return mount_limit<layout::MinWidthLayout>(decorator, parent, value);
        case LimitKind::MaxHeight:
            return mount_limit<layout::MaxHeightLayout>(decorator, parent, value);
        case LimitKind::MinHeight:
            return mount_limit<layout::MinHeightLayout>(decorator, parent, value);
    }
    return mount_limit<layout::MaxWidthLayout>(decorator, parent, value);
}

}  // namespace qel_pieces::decorators
