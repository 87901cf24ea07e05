// The piece model shared by every leaf and container: builds, child builders, wrapped pieces,
// owner-checked handlers and the accessibility input.
#include <utility>

#include "qel/panic.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces {

NodeId build(BoxedPiece piece, const NodeId& parent) {
    if (!piece) qel::panic("qel-pieces: build of an empty piece");
    BoxedPiece owned = std::move(piece);
    return owned->build(parent);
}

ChildBuilder::ChildBuilder(BoxedPiece piece)
    : function_([piece = std::move(piece)](const NodeId& parent) mutable { return build(std::move(piece), parent); }) {}

NodeId ChildBuilder::operator()(const NodeId& parent) {
    if (!function_) qel::panic("qel-pieces: a child builder was called a second time");
    auto function = std::move(function_);
    function_ = nullptr;
    return function(parent);
}

NodeId build_with_modifiers(WrappedPiece piece, const NodeId& parent) {
    std::shared_ptr<NodeCell> cell = piece.cell ? piece.cell : std::make_shared<NodeCell>();
    BoxedPiece current = make_piece(
        [inner = std::move(piece.inner), hooks = std::move(piece.inner_hooks), cell](const NodeId& at) mutable {
            NodeId node = build(std::move(inner), at);
            for (auto& hook : hooks) std::exchange(hook, nullptr)(node);
            cell->node = node;
            return node;
        });
    bool wrapped = false;
    for (auto& wrapper : piece.wrappers) {
        current = std::exchange(wrapper, nullptr)(std::move(current));
        wrapped = true;
    }
    NodeId outer = build(std::move(current), parent);
    if (wrapped && cell->node) forward_inner_gestures(*cell->node, outer);
    for (auto& hook : piece.outer_hooks) std::exchange(hook, nullptr)(outer);
    return outer;
}

namespace {

qel_core::tree::EventHandler owned_handler(std::function<void(const qel_core::NativeEvent&)> reaction) {
    qel_reactive::OwnerKey owner = qel_reactive::current_owner();
    auto shared_reaction = std::make_shared<std::function<void(const qel_core::NativeEvent&)>>(std::move(reaction));
    return qel_core::tree::make_handler([owner, shared_reaction](const qel_core::NativeEvent& event) {
        if (!qel_reactive::owner_alive(owner)) return;
        qel_core::NativeEvent copy = event;
        qel_reactive::with_owner(owner, [&] { (*shared_reaction)(copy); });
    });
}

}  // namespace

void attach_handler(NodeId node, std::function<void(const qel_core::NativeEvent&)> reaction) {
    qel_core::tree::add_event_handler(node, owned_handler(std::move(reaction)));
}

void attach_activation_handler(NodeId node, std::function<void(const qel_core::NativeEvent&)> reaction) {
    qel_core::tree::add_event_handler(node, owned_handler(std::move(reaction)), qel_spec::KeyUse::Activation);
}

void enable_tap(NodeId node) { qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Tap, false); }

void set_selectable(NodeId node) { qel_core::tree::set_selectable(node, true); }

void forward_inner_gestures(NodeId inner, NodeId outer) { qel_core::tree::forward_gestures(inner, outer); }

namespace {

std::optional<std::string> qel_core::Accessibility::*field_of(int which) {
    switch (which) {
        case 0:
            return &qel_core::Accessibility::label;
        case 1:
            return &qel_core::Accessibility::value;
        default:
            return &qel_core::Accessibility::hint;
    }
}

}  // namespace

AccessibilityProps accessibility_props(AccessibilitySpec input) {
    AccessibilityProps props;
    props.record = std::move(input.base);
    if (input.state) {
        bool value = input.state->get_untracked();
        props.record.selected = value;
        props.state = value;
        if (const Source<bool>::Function* function = input.state->function()) props.state_function = *function;
    }
    std::optional<Text>* texts[] = {&input.label, &input.value, &input.hint};
    for (int which = 0; which < 3; ++which) {
        std::optional<Text>& text = *texts[which];
        if (!text) continue;
        auto field = field_of(which);
        props.record.*field = text_get_untracked(*text);
        if (text->is_dynamic()) {
            props.bindings.push_back(AccessibilityBinding{std::move(*text), [field](std::string value) {
                                                              qel_core::Accessibility override_record;
                                                              override_record.*field = std::move(value);
                                                              return override_record;
                                                          }});
        }
    }
    return props;
}

}  // namespace qel_pieces
