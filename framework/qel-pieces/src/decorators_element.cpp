// The decorators that change the child's own element: accessibility, enabled state, keyboard focus
// and pointer cursor. None of them adds an element.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::decorators {

namespace tree = qel_core::tree;

NodeId accessible(AccessibleDecorator decorator, const NodeId& parent) {
    AccessibilityProps props = accessibility_props(std::move(decorator.spec));
    // The child's element takes the record as it is made: a role reaches its view only before the
    // view is in a window.
    NodeId taker;
    NodeId child = tree::mount_with_accessibility(
        parent, props.record, [&](const NodeId& at) { return decorator.child(at); }, &taker);
    // An element that was not the one mounted first (a child that mounts a sibling before itself)
    // still gets the record, as late as before.
    if (taker != child) tree::set_accessibility(child, props.record);
    if (props.state_function && props.state) {
        qel_reactive::create_render_effect([child, function = props.state_function, last = *props.state]() mutable {
            bool value = (*function)();
            if (value == last) return;
            qel_core::Accessibility override_record;
            override_record.selected = value;
            qel_reactive::untrack([&] { tree::set_accessibility(child, override_record); });
            last = value;
        });
    }
    for (AccessibilityBinding& binding : props.bindings) {
        std::string built = text_get_untracked(binding.text);
        qel_reactive::create_render_effect(
            [child, text = std::move(binding.text), make = std::move(binding.make_override), last = built]() mutable {
                std::string value = text_get(text);
                if (value == last) return;
                qel_reactive::untrack([&] { tree::set_accessibility(child, make(value)); });
                last = std::move(value);
            });
    }
    return child;
}

namespace {

// Disables the element and ends a hover state it may have had.
void apply_enabled(NodeId child, bool enabled) {
    qel_core::tree::set_node_enabled(child, enabled);
    if (!enabled) {
        qel_core::tree::dispatch_event(
            child, qel_core::NativeEvent{qel_core::EventKind::Hover,
                                         qel_core::event::Hover{0, 0, qel_core::event::HoverPhase::Left}});
    }
}

}  // namespace

NodeId enabled(EnabledDecorator decorator, const NodeId& parent) {
    NodeId child = decorator.child(parent);
    if (!decorator.enabled.get_untracked()) apply_enabled(child, false);
    if (const auto* function = decorator.enabled.function()) {
        // The first run always applies: nothing has been sent from the function yet.
        qel_reactive::create_render_effect([child, function = *function, last = std::optional<bool>()]() mutable {
            bool value = (*function)();
            if (last == value) return;
            qel_reactive::untrack([&] { apply_enabled(child, value); });
            last = value;
        });
    }
    return child;
}

NodeId focus(FocusDecorator decorator, const NodeId& parent) {
    NodeId child = decorator.child(parent);
    // The focus the element last reported, so a reported change is not sent back to it.
    auto reported = std::make_shared<bool>(false);
    auto setter = std::make_shared<std::function<void(bool)>>(std::move(decorator.focused.set));
    attach_handler(child, [reported, setter](const qel_core::NativeEvent& event) {
        std::optional<bool> gained = event.focus_gained();
        if (!gained) return;
        *reported = *gained;
        if (*setter) (*setter)(*gained);
    });
    if (decorator.focused.get) {
        qel_reactive::create_render_effect(
            [child, reported, getter = std::move(decorator.focused.get), last = std::optional<bool>()]() mutable {
                bool value = getter();
                if (last == value) return;
                bool first = !last.has_value();
                last = value;
                if (first && !value) return;
                if (value == *reported) return;
                qel_reactive::post_main([child, value] { tree::focus_element(child, value); });
            });
    }
    return child;
}

NodeId cursor(CursorDecorator decorator, const NodeId& parent) {
    NodeId child = decorator.child(parent);
    std::string built = decorator.cursor.get_untracked();
    tree::set_cursor(child, built);
    if (const auto* function = decorator.cursor.function()) {
        qel_reactive::create_render_effect([child, function = *function, last = std::move(built)]() mutable {
            std::string value = (*function)();
            if (value == last) return;
            qel_reactive::untrack([&] { tree::set_cursor(child, value); });
            last = std::move(value);
        });
    }
    return child;
}

}  // namespace qel_pieces::decorators
