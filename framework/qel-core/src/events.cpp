#include "qel_core/input/events.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "qel_core/input/gesture_kind.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::tree {

namespace {

bool is_focus_gain(const QueuedEvent& entry) { return entry.event.focus_gained() == std::optional<bool>(true); }

// Events that a disabled element must not receive. A press up and the end of a hover always pass,
// so that a gesture begun before the element was disabled can end.
bool filtered_when_disabled(const NativeEvent& event) {
    switch (event.kind) {
        case EventKind::ButtonPressed:
        case EventKind::Tap:
        case EventKind::LinkActivated:
        case EventKind::LongPress:
        case EventKind::DoubleTap:
        case EventKind::Touches:
        case EventKind::ContextMenuRequested:
        case EventKind::Drag:
        case EventKind::Pinch:
        case EventKind::Rotate:
        case EventKind::Pan:
        case EventKind::Key:
            return true;
        case EventKind::Press: {
            const auto* press = event.as<event::Press>();
            return press != nullptr && press->down;
        }
        case EventKind::Hover: {
            const auto* hover = event.as<event::Hover>();
            return hover == nullptr || hover->phase != event::HoverPhase::Left;
        }
        default:
            return false;
    }
}

std::optional<QueuedEvent> take_focus_gain_other_than(std::uint64_t target) {
    TreeState& state = TreeState::get();
    auto queue = state.event_queue.borrow_mut();
    auto found = std::find_if(queue->begin(), queue->end(),
                              [&](const QueuedEvent& entry) { return is_focus_gain(entry) && entry.target != target; });
    if (found == queue->end()) return std::nullopt;
    QueuedEvent entry = std::move(*found);
    queue->erase(found);
    return entry;
}

void apply_focus_flag(const QueuedEvent& entry) {
    if (entry.target == kAppTarget) return;
    std::optional<bool> gained = entry.event.focus_gained();
    if (!gained) return;
    set_focused(NodeId::from_u64(entry.target), *gained);
}

// The element that registered the gesture for a hit on `target`, else the target itself.
std::uint64_t gesture_element(std::uint64_t target, gesture::GestureKind kind) {
    if (target == kAppTarget) return target;
    std::optional<NodeId> found = gesture_target(NodeId::from_u64(target), kind);
    return found ? found->to_u64() : target;
}

void recognise_or_deliver(std::uint64_t target, gesture::GestureKind kind, const NativeEvent& event) {
    std::uint64_t element = gesture_element(target, kind);
    GestureHooks& hooks = TreeState::get().gesture_hooks;
    if (hooks.recognise && element != kAppTarget) {
        auto recognise = hooks.recognise;
        if (recognise(NodeId::from_u64(element), event)) return;
    }
    deliver_event(element, event);
}

}  // namespace

void dispatch_event(std::uint64_t target, NativeEvent event) {
    TreeState& state = TreeState::get();
    if (EventObserver observer = state.event_observer) (*observer)(target, event);
    state.event_queue.borrow_mut()->push_back(QueuedEvent{target, std::move(event)});
    if (!state.tree.borrowed) {
        settle();
    } else {
        state.dirty = true;
    }
}

void dispatch_event(NodeId target, NativeEvent event) { dispatch_event(target.to_u64(), std::move(event)); }

void set_event_observer(std::optional<std::function<void(std::uint64_t, const NativeEvent&)>> observer) {
    TreeState& state = TreeState::get();
    EventObserver previous = std::move(state.event_observer);
    if (observer && *observer) {
        state.event_observer =
            std::make_shared<const std::function<void(std::uint64_t, const NativeEvent&)>>(std::move(*observer));
    } else {
        state.event_observer.reset();
    }
}

void deliver_event(std::uint64_t target, const NativeEvent& event) {
    NodeId element;
    if (target == kAppTarget) {
        std::optional<NodeId> root = root_node();
        if (!root) return;
        element = *root;
    } else {
        element = NodeId::from_u64(target);
    }
    if (std::optional<gesture::GestureKind> kind = gesture::kind_for_event(event.kind)) {
        if (std::optional<NodeId> handler = gesture_target(element, *kind)) {
            element = *handler;
        }
    }
    std::vector<EventHandler> handlers = event_handlers(element);
    if (event.kind == EventKind::Focus || event.kind == EventKind::Key) {
        for (NodeId ancestor : wrapper_ancestors(element)) {
            std::vector<EventHandler> more = event_handlers(ancestor);
            handlers.insert(handlers.end(), more.begin(), more.end());
        }
    }
    if (handlers.empty()) return;
    qel_reactive::batch([&] {
        for (const EventHandler& handler : handlers) {
            if (handler) (*handler)(event);
        }
    });
}

void route_input(QueuedEvent entry) {
    if (entry.event.focus_gained() == std::optional<bool>(false)) {
        // The element that takes focus hears it before the old one hears of the loss.
        if (std::optional<QueuedEvent> gain = take_focus_gain_other_than(entry.target)) {
            apply_focus_flag(*gain);
            deliver_event(gain->target, gain->event);
        }
    }
    if (entry.event.kind == EventKind::Focus) apply_focus_flag(entry);

    if (entry.event.kind == EventKind::VelocityHint) {
        const auto* hint = entry.event.as<event::Velocity>();
        GestureHooks& hooks = TreeState::get().gesture_hooks;
        if (hint == nullptr || !hooks.velocity_hint) return;
        std::uint64_t element = gesture_element(entry.target, hint->gesture_kind);
        if (element == kAppTarget) return;
        auto store = hooks.velocity_hint;
        store(NodeId::from_u64(element), *hint);
        return;
    }

    if (entry.target != kAppTarget && filtered_when_disabled(entry.event) &&
        is_disabled(NodeId::from_u64(entry.target))) {
        return;
    }

    switch (entry.event.kind) {
        case EventKind::Tap:
            recognise_or_deliver(entry.target, gesture::GestureKind::Tap, entry.event);
            return;
        case EventKind::Press:
            recognise_or_deliver(entry.target, gesture::GestureKind::Press, entry.event);
            return;
        case EventKind::Drag:
            recognise_or_deliver(entry.target, gesture::GestureKind::Drag, entry.event);
            return;
        case EventKind::Pan:
            recognise_or_deliver(entry.target, gesture::GestureKind::Pan, entry.event);
            return;
        default:
            deliver_event(entry.target, entry.event);
            return;
    }
}

void set_node_enabled(NodeId element, bool enabled) {
    set_enabled(element, enabled);
    if (enabled) return;
    GestureHooks& hooks = TreeState::get().gesture_hooks;
    if (hooks.cancel_disabled) {
        auto cancel = hooks.cancel_disabled;
        cancel();
    }
}

namespace {

struct EnabledRegistry {
    std::mutex mutex;
    std::vector<EnabledUpdateKind> kinds;
};

EnabledRegistry& enabled_registry() {
    static EnabledRegistry* registry = new EnabledRegistry();
    return *registry;
}

}  // namespace

void register_enabled_update(EnabledUpdateKind entry) {
    EnabledRegistry& registry = enabled_registry();
    std::lock_guard lock(registry.mutex);
    for (EnabledUpdateKind& existing : registry.kinds) {
        if (existing.kind == entry.kind) {
            existing = std::move(entry);
            return;
        }
    }
    registry.kinds.push_back(std::move(entry));
}

std::optional<AnyValue> enabled_update_for_kind(std::string_view kind, bool enabled) {
    EnabledRegistry& registry = enabled_registry();
    std::function<AnyValue(bool)> make;
    {
        std::lock_guard lock(registry.mutex);
        for (const EnabledUpdateKind& entry : registry.kinds) {
            if (entry.kind == kind) make = entry.make;
        }
    }
    if (!make) return std::nullopt;
    return make(enabled);
}

bool update_enables(const AnyValue& update) {
    EnabledRegistry& registry = enabled_registry();
    std::vector<std::function<bool(const AnyValue&)>> checks;
    {
        std::lock_guard lock(registry.mutex);
        for (const EnabledUpdateKind& entry : registry.kinds) checks.push_back(entry.enables);
    }
    return std::any_of(checks.begin(), checks.end(), [&](const auto& check) { return check && check(update); });
}

}  // namespace qel_core::tree

namespace qel_core {

namespace {

struct SyntheticModifiersPart {
    std::optional<std::uint8_t> held;
};

}  // namespace

void set_synthetic_modifiers(bool active, std::uint8_t bits) {
    tree::TreeState::get().part<SyntheticModifiersPart>().held =
        active ? std::optional<std::uint8_t>(bits) : std::nullopt;
}

std::optional<std::uint8_t> synthetic_modifiers() {
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return std::nullopt;
    return state->part<SyntheticModifiersPart>().held;
}

}  // namespace qel_core
