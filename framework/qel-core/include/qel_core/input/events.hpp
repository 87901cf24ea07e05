#pragma once
// How events enter the core and reach element handlers: dispatch queues them (never handles them
// inside the backend's callback), the settle pass routes them through focus order, the disabled
// filter and the gesture state, and delivery runs the handlers of the resolved element.

#include "qel/type_id.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qel_core::tree {

struct QueuedEvent;

// The observer sees the event, it is queued, and it is handled now or by the epilogue of the
// running tree call.
void dispatch_event(std::uint64_t target, NativeEvent event);
void dispatch_event(NodeId target, NativeEvent event);
// Installs the observer (none removes it); the previous one is dropped.
void set_event_observer(std::optional<std::function<void(std::uint64_t, const NativeEvent&)>> observer);
// Runs the handlers of the resolved element inside one reactive batch.
void deliver_event(std::uint64_t target, const NativeEvent& event);

// Input routing of the settle pass for an event that is not application-level.
void route_input(QueuedEvent entry);

// The enabled state of whole subtrees.
void set_node_enabled(NodeId element, bool enabled);

// Update types that carry only an element's enabled state, registered per element kind by the
// pieces that define the kind's update type.
struct EnabledUpdateKind {
    std::string kind;
    std::function<AnyValue(bool enabled)> make;
    // True when the update sets the enabled state to true.
    std::function<bool(const AnyValue& update)> enables;
};
void register_enabled_update(EnabledUpdateKind entry);
std::optional<AnyValue> enabled_update_for_kind(std::string_view kind, bool enabled);
bool update_enables(const AnyValue& update);

}  // namespace qel_core::tree

namespace qel_core {

// Modifier keys held by automation while it plays a tap or a drag (bits: Shift 1, Control 2,
// Alt 4). While they are active, an input handler that asks which modifiers are held reads these
// instead of the keyboard's, which plays no part in a synthesised gesture.
void set_synthetic_modifiers(bool active, std::uint8_t bits);
// The held bits while synthetic modifiers are active; none otherwise.
std::optional<std::uint8_t> synthetic_modifiers();

}  // namespace qel_core
