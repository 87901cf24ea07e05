#pragma once
// The piece model: a piece is a value that describes an element and does nothing until it is
// built, exactly once, under a parent. Children and wrapped pieces are held as one-shot builders;
// handlers run under the owner that was current when they were attached and go quiet once it is
// disposed.

#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_pieces/text.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel_pieces {

using qel_core::NodeId;

// A piece held behind an interface; building consumes it.
class Piece {
public:
    virtual ~Piece() = default;
    virtual NodeId build(const NodeId& parent) = 0;
};
using BoxedPiece = std::unique_ptr<Piece>;

// Builds and releases the piece.
NodeId build(BoxedPiece piece, const NodeId& parent);

// A piece made from a one-shot build function.
template <class F>
BoxedPiece make_piece(F&& build_function) {
    struct FunctionPiece final : Piece {
        explicit FunctionPiece(F function) : function(std::move(function)) {}
        NodeId build(const NodeId& parent) override { return function(parent); }
        F function;
    };
    return std::make_unique<FunctionPiece>(std::forward<F>(build_function));
}

// A one-shot child builder: called exactly once with the parent, it builds the child and is
// released. A second call is a programming error.
class ChildBuilder {
public:
    ChildBuilder() = default;
    template <class F>
    requires std::is_invocable_r_v<NodeId, F&, const NodeId&> ChildBuilder(
        F&& function)  // NOLINT(google-explicit-constructor)
        : function_(std::forward<F>(function)) {}
    explicit ChildBuilder(BoxedPiece piece);

    NodeId operator()(const NodeId& parent);
    explicit operator bool() const { return static_cast<bool>(function_); }

private:
    std::move_only_function<NodeId(const NodeId&)> function_;
};

// Holds the inner node of a wrapped piece once it is built.
struct NodeCell {
    std::optional<NodeId> node;
};

struct WrappedPiece {
    BoxedPiece inner;
    // Each takes the current boxed piece and answers the piece that builds around it.
    std::vector<std::move_only_function<BoxedPiece(BoxedPiece)>> wrappers;
    std::vector<std::move_only_function<void(NodeId)>> inner_hooks;
    std::vector<std::move_only_function<void(NodeId)>> outer_hooks;
    std::shared_ptr<NodeCell> cell = std::make_shared<NodeCell>();
};

// Builds the wrappers around the inner piece under `parent`; gestures that hit the inner node go
// to the outermost one when any wrapper was applied. Answers the outermost node.
NodeId build_with_modifiers(WrappedPiece piece, const NodeId& parent);

// Adds a handler that runs `reaction` with a copy of each event under the owner current now, and
// ignores events once that owner is disposed.
void attach_handler(NodeId node, std::function<void(const qel_core::NativeEvent&)> reaction);
// The same for a control that of the keys takes only Enter and Space: the other keys pressed while
// it holds the focus go on to the views around it (a card hears its Escape).
void attach_activation_handler(NodeId node, std::function<void(const qel_core::NativeEvent&)> reaction);

void enable_tap(NodeId node);
void set_selectable(NodeId node);
void forward_inner_gestures(NodeId inner, NodeId outer);

// Accessibility input of a piece.
struct AccessibilitySpec {
    std::optional<Source<bool>> state;
    qel_core::Accessibility base;
    std::optional<Text> label;
    std::optional<Text> value;
    std::optional<Text> hint;
};

// A dynamic accessibility string: the text and the override record for a new string.
struct AccessibilityBinding {
    Text text;
    std::function<qel_core::Accessibility(std::string)> make_override;
};

struct AccessibilityProps {
    qel_core::Accessibility record;
    std::optional<bool> state;
    Source<bool>::Function state_function;
    std::vector<AccessibilityBinding> bindings;
};

// Evaluates every given string now and keeps one binding per dynamic string.
AccessibilityProps accessibility_props(AccessibilitySpec input);

}  // namespace qel_pieces
