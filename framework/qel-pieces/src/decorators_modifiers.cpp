// The element-id, opacity and transform modifiers.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces {

namespace tree = qel_core::tree;

WrappedPiece with_element_id(WrappedPiece piece, ElementId id) {
    piece.inner_hooks.emplace_back([id = std::move(id)](NodeId node) {
        // A live partner is what the user sees, so it is the one automation must find.
        NodeId target = tree::paired_element(node);
        tree::set_element_id(target, std::string(id.text()));
    });
    return piece;
}

namespace decorators {

namespace {

struct OpacityState {
    NodeId container;
    Source<double> source;
    std::optional<double> last;
};

struct TransformState {
    NodeId container;
    Source<tree::ViewTransform> source;
    std::optional<tree::ViewTransform> last;
};

// An empty container that fills its parent's offer with the held piece.
NodeId mount_modifier_container(BoxedPiece held, const NodeId& parent) {
    NodeId container = tree::mount_element_with_layout(parent, "qel.container", qel_core::AnyValue(ContainerProps{}),
                                                       std::make_shared<qel_core::layout::FillLayout>(), {}, false);
    build(std::move(held), container);
    return container;
}

}  // namespace

WrappedPiece opacity(WrappedPiece piece, Source<double> value) {
    piece.wrappers.emplace_back([value = std::move(value)](BoxedPiece held) mutable -> BoxedPiece {
        return make_piece([held = std::move(held), value = std::move(value)](const NodeId& parent) mutable {
            NodeId container = mount_modifier_container(std::move(held), parent);
            auto state = std::make_shared<OpacityState>(OpacityState{container, std::move(value), std::nullopt});
            qel_reactive::create_render_effect([state] {
                double next = state->source.get();
                // A NaN never equals the last value, so it is sent on every run.
                if (state->last && *state->last == next) return;
                qel_reactive::untrack([&] { tree::animate_opacity(state->container, next); });
                state->last = next;
            });
            return container;
        });
    });
    return piece;
}

WrappedPiece transform(WrappedPiece piece, Source<tree::ViewTransform> value) {
    piece.wrappers.emplace_back([value = std::move(value)](BoxedPiece held) mutable -> BoxedPiece {
        return make_piece([held = std::move(held), value = std::move(value)](const NodeId& parent) mutable {
            NodeId container = mount_modifier_container(std::move(held), parent);
            auto state = std::make_shared<TransformState>(TransformState{container, std::move(value), std::nullopt});
            qel_reactive::create_render_effect([state] {
                tree::ViewTransform next = state->source.get();
                // A NaN component never compares equal, so such a value is sent on every run.
                if (state->last && *state->last == next) return;
                qel_reactive::untrack([&] { tree::animate_position(state->container, next); });
                state->last = next;
            });
            return container;
        });
    });
    return piece;
}

}  // namespace decorators

}  // namespace qel_pieces
