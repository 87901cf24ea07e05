// The per-thread gesture records and the recogniser's place in the settle pass.

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/input/gesture.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_spec/platform.hpp"

namespace qel_core::gesture {

namespace {

struct GesturePart {
    qel::BorrowCell<std::unordered_map<std::uint64_t, GestureRecord>> records{"qel: gesture records already borrowed"};
};

qel::BorrowCell<std::unordered_map<std::uint64_t, GestureRecord>>& record_map() {
    return tree::TreeState::get().part<GesturePart>().records;
}

GestureRecord& entry(std::unordered_map<std::uint64_t, GestureRecord>& map, NodeId node) {
    auto [found, inserted] = map.try_emplace(node.to_u64());
    if (inserted) found->second.node = node;
    return found->second;
}

template <class F>
auto edit(NodeId node, F&& change) {
    auto map = record_map().borrow_mut();
    return std::forward<F>(change)(entry(*map, node));
}

template <class F, class R>
R read(NodeId node, F&& query, R fallback) {
    auto map = record_map().borrow_mut();
    auto found = map->find(node.to_u64());
    if (found == map->end()) return fallback;
    return std::forward<F>(query)(found->second);
}

}  // namespace

void enable_kind(NodeId node, GestureKind kind, bool flag) {
    edit(node, [&](GestureRecord& record) {
        switch (kind) {
            case GestureKind::Tap:
                record.has_tap = true;
                break;
            case GestureKind::LongPress:
                record.recognize_long_press = flag;
                break;
            case GestureKind::DoubleTap:
                record.has_double_tap = true;
                record.recognize_double_tap = flag;
                break;
            case GestureKind::Press:
                record.recognize_press = flag;
                break;
            case GestureKind::Touches:
                record.recognize_touches = flag;
                break;
            case GestureKind::Drag:
                record.has_drag = true;
                break;
            default:
                break;
        }
    });
}

void set_drag_axis(NodeId node, DragAxis axis) {
    // A value past the named axes, from a cast byte, drags freely.
    DragAxis stored = axis <= DragAxis::Free ? axis : DragAxis::Free;
    edit(node, [&](GestureRecord& record) { record.drag_axis = stored; });
}

void forget(NodeId node) { record_map().borrow_mut()->erase(node.to_u64()); }

Vec velocity(NodeId node, GestureKind kind) {
    return read(
        node,
        [&](const GestureRecord& record) {
            return kind == GestureKind::Pan ? record.pan_velocity : record.drag_velocity;
        },
        Vec{});
}

bool has_record(NodeId node) {
    return read(
        node, [](const GestureRecord&) { return true; }, false);
}

std::vector<NodeId> nodes() {
    auto map = record_map().borrow_mut();
    std::vector<NodeId> keys;
    keys.reserve(map->size());
    for (const auto& [key, record] : *map) keys.push_back(record.node);
    return keys;
}

bool keeps_class(NodeId node, GestureKind gesture_class) {
    return read(
        node, [&](const GestureRecord& record) { return keeps_class(record, gesture_class); }, true);
}

void set_velocity_hint(NodeId node, GestureKind kind, Vec hint) {
    edit(node, [&](GestureRecord& record) {
        if (kind == GestureKind::Pan) {
            record.pan_velocity_hint = hint;
        } else {
            record.drag_velocity_hint = hint;
        }
    });
}

void track_drag(NodeId node, event::GesturePhase phase, std::optional<Vec> hint, double time, Vec translation) {
    edit(node, [&](GestureRecord& record) { track_drag(record, phase, hint, time, translation); });
}

void track_pan(NodeId node, event::GesturePhase phase, Vec delta, double time) {
    edit(node, [&](GestureRecord& record) { track_pan(record, phase, delta, time); });
}

Outputs with_record(NodeId node, const std::function<Outputs(GestureRecord&)>& step) {
    return edit(node, [&](GestureRecord& record) { return step(record); });
}

Outputs bubble(NodeId node, GestureKind gesture_class, Outputs events, double time) {
    if (keeps_class(node, gesture_class)) return events;
    std::optional<std::optional<NodeId>> asked =
        tree::try_call([&](tree::NativeTree& installed) { return installed.handler_ancestor(node, gesture_class); });
    if (!asked || !*asked) return events;
    const NodeId ancestor = **asked;
    const tree::Point offset = tree::try_call([&](tree::NativeTree& installed) {
                                   return installed.offset_in_ancestor(node, ancestor);
                               }).value_or(tree::Point{});

    Outputs result;
    for (Output& output : events) {
        const NativeEvent* event = output.event();
        if (event != nullptr && gesture_class != GestureKind::Tap && event->kind == EventKind::Drag) {
            event::Drag drag = *event->as<event::Drag>();
            drag.x += offset.x;
            drag.y += offset.y;
            std::optional<Vec> hint;
            if (drag.phase == event::GesturePhase::Ended) hint = velocity(node, GestureKind::Drag);
            track_drag(ancestor, drag.phase, hint, time, Vec{drag.dx, drag.dy});
            Outputs handed = with_record(ancestor, [&](GestureRecord& record) {
                return on_drag(record, drag.phase, {drag.x, drag.y}, {drag.dx, drag.dy}, time);
            });
            handed = bubble(ancestor, gesture_class, std::move(handed), time);
            std::move(handed.begin(), handed.end(), std::back_inserter(result));
        } else if (event != nullptr && gesture_class == GestureKind::Tap && event->kind == EventKind::Tap) {
            event::Point point = *event->as<event::Point>();
            point.x += offset.x;
            point.y += offset.y;
            if (has_record(ancestor)) {
                Outputs handed =
                    with_record(ancestor, [&](GestureRecord& record) { return on_tap(record, point, time); });
                handed = bubble(ancestor, gesture_class, std::move(handed), time);
                std::move(handed.begin(), handed.end(), std::back_inserter(result));
            } else {
                result.push_back(Output{ancestor, NativeEvent::tap(point.x, point.y)});
            }
        } else {
            result.push_back(std::move(output));
        }
    }
    return result;
}

namespace {

void run_timer(NodeId node, TimerRequest request) {
    if (!has_record(node)) return;
    Outputs outputs =
        with_record(node, [&](GestureRecord& record) { return on_timer(record, request.kind, request.serial); });
    process(outputs, true);
}

void start_timer(NodeId node, TimerRequest request) {
    // Without a delayed poster (no backend yet) the timer cannot run; the held-back tap or long
    // press then simply never fires.
    if (!qel_reactive::delayed_poster_installed()) return;
    qel_reactive::post_delayed(timer_delay_ms(request.kind), [node, request] {
        tree::run_task_contained([node, request] { run_timer(node, request); });
    });
}

bool recognise(NodeId element, const NativeEvent& event) {
    const double now = qel_spec::monotonic_seconds();
    Outputs outputs;
    switch (event.kind) {
        case EventKind::Tap: {
            const auto* point = event.as<event::Point>();
            if (point == nullptr || !has_record(element)) return false;
            outputs = with_record(element, [&](GestureRecord& record) { return on_tap(record, *point, now); });
            outputs = bubble(element, GestureKind::Tap, std::move(outputs), now);
            break;
        }
        case EventKind::Press: {
            const auto* press = event.as<event::Press>();
            if (press == nullptr) return false;
            outputs = with_record(element, [&](GestureRecord& record) {
                return on_press(record, press->down, {press->x, press->y}, now);
            });
            break;
        }
        case EventKind::Drag: {
            const auto* drag = event.as<event::Drag>();
            if (drag == nullptr) return false;
            track_drag(element, drag->phase, std::nullopt, now, Vec{drag->dx, drag->dy});
            outputs = with_record(element, [&](GestureRecord& record) {
                return on_drag(record, drag->phase, {drag->x, drag->y}, {drag->dx, drag->dy}, now);
            });
            outputs = bubble(element, GestureKind::Drag, std::move(outputs), now);
            break;
        }
        case EventKind::Pan: {
            // The pan itself is delivered unchanged; only its velocity is tracked.
            if (const auto* pan = event.as<event::Pan>()) track_pan(element, pan->phase, Vec{pan->dx, pan->dy}, now);
            return false;
        }
        default:
            return false;
    }
    process(outputs, false);
    return true;
}

void cancel_disabled() {
    const double now = qel_spec::monotonic_seconds();
    for (NodeId node : nodes()) {
        std::optional<bool> disabled =
            tree::try_call([&](tree::NativeTree& installed) { return installed.is_disabled(node); });
        if (!disabled || !*disabled) continue;
        Outputs outputs = with_record(node, [&](GestureRecord& record) { return on_cancel(record, now); });
        process(outputs, true);
    }
}

}  // namespace

void process(const Outputs& outputs, bool flush_after_each) {
    for (const Output& output : outputs) {
        if (const TimerRequest* request = output.timer()) {
            start_timer(output.node, *request);
            continue;
        }
        tree::deliver_event(output.node.to_u64(), *output.event());
        if (flush_after_each) qel_reactive::flush();
    }
}

void connect() {
    tree::GestureHooks& hooks = tree::gesture_hooks();
    hooks.recognise = recognise;
    hooks.velocity_hint = [](NodeId element, const event::Velocity& hint) {
        set_velocity_hint(element, hint.gesture_kind, Vec{hint.vx, hint.vy});
    };
    hooks.cancel_disabled = cancel_disabled;
}

}  // namespace qel_core::gesture
