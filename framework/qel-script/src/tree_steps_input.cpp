#include <algorithm>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/menu/commands.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/runtime.hpp"
#include "tree_steps.hpp"

namespace qel_script::tree_steps {

using qel_core::EventKind;

namespace {

// The step's modifier keys, held from the first event until the last one has been handled: input
// handlers read them from the core, as a person would hold Shift while clicking. The hold ends
// however the step leaves.
class HeldModifiers {
public:
    explicit HeldModifiers(const std::vector<std::string>& names) {
        if (!names.empty()) qel_core::set_synthetic_modifiers(true, static_cast<std::uint8_t>(modifier_bits(names)));
    }
    ~HeldModifiers() { qel_core::set_synthetic_modifiers(false, 0); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;
};

}  // namespace

// ---- pointer ----------------------------------------------------------------------------------

Response tap(const proto::Tap& step) {
    if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
    if (step.if_present && !qel_core::tree::find_by_id(step.id)) return Response::success();
    auto node = require_visible_frame(step.id);
    if (!node) return node.error();
    // Disabled inside a disabled subtree, or through the element's own props (a disabled button).
    std::optional<qel_core::tree::NativeSnapshot> shown = qel_core::tree::native_snapshot(*node);
    if (qel_core::tree::is_disabled(*node) || (shown && !shown->enabled)) {
        return retry(qel::quoted(step.id) + " is disabled");
    }
    const std::uint32_t repeat = step.repeat ? std::max<std::uint32_t>(*step.repeat, 1) : 1;
    if (repeat > kMaxTapRepeat) {
        return refuse(fmt::format("tap: repeat {} is over the limit of {} taps per step", repeat, kMaxTapRepeat));
    }
    const qel_core::event::Point point = point_or_centre(*node, step.at);
    const HeldModifiers held(step.modifiers);
    for (std::uint32_t i = 0; i < repeat; ++i) {
        qel_core::tree::dispatch_event(*node, NativeEvent::simple(EventKind::ButtonPressed));
        qel_core::tree::dispatch_event(*node, NativeEvent::tap(point.x, point.y));
    }
    qel_reactive::flush();
    return Response::success();
}

Response pointed(const std::string& id, const std::optional<proto::Point>& at, EventKind kind) {
    auto node = resolve_element(id);
    if (!node) return node.error();
    const qel_core::event::Point point = point_or_centre(*node, at);
    qel_core::tree::dispatch_event(*node, NativeEvent{kind, point});
    qel_reactive::flush();
    return Response::success();
}

Response press(const proto::Press& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    const qel_core::event::Point point = point_or_centre(*node, step.at);
    qel_core::tree::dispatch_event(*node, NativeEvent::press(point.x, point.y, !step.release));
    qel_reactive::flush();
    return Response::success();
}

Response hover(const proto::Hover& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    const qel_core::event::Point point = point_or_centre(*node, step.at);
    const auto phase = step.leave ? qel_core::event::HoverPhase::Left : qel_core::event::HoverPhase::Entered;
    qel_core::tree::dispatch_event(*node,
                                   NativeEvent{EventKind::Hover, qel_core::event::Hover{point.x, point.y, phase}});
    qel_reactive::flush();
    return Response::success();
}

Response touches(const proto::Touches& step) {
    using qel_core::event::TouchPhase;
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    TouchPhase phase = TouchPhase::Began;
    if (step.phase && *step.phase == "moved") {
        phase = TouchPhase::Moved;
    } else if (step.phase && *step.phase == "ended") {
        phase = TouchPhase::Ended;
    } else if (step.phase && *step.phase == "cancelled") {
        phase = TouchPhase::Cancelled;
    } else if (step.phase && *step.phase != "began") {
        return refuse("unknown touch phase " + qel::quoted(*step.phase) + " (began, moved, ended or cancelled)");
    }
    qel_core::event::Touches report;
    for (std::size_t i = 0; i < step.points.size(); ++i) {
        report.points.push_back({static_cast<std::uint64_t>(i), step.points[i].x, step.points[i].y, phase});
    }
    qel_core::tree::dispatch_event(*node, NativeEvent{EventKind::Touches, std::move(report)});
    qel_reactive::flush();
    return Response::success();
}

Response pointer(const proto::Pointer& step) {
    using qel_core::event::PointerKind;
    PointerKind kind = PointerKind::Touch;
    if (step.kind == "mouse") {
        kind = PointerKind::Mouse;
    } else if (step.kind == "stylus") {
        kind = PointerKind::Stylus;
    } else if (step.kind != "touch") {
        return refuse("unknown pointer kind " + qel::quoted(step.kind) + " (touch, mouse or stylus)");
    }
    // The same application-wide report the backend sends when the user changes device.
    qel_core::tree::dispatch_event(qel_core::kAppTarget,
                                   NativeEvent{EventKind::PointerKind, static_cast<std::uint32_t>(kind)});
    qel_reactive::flush();
    return Response::success();
}

// ---- gestures ---------------------------------------------------------------------------------

Response drag(const proto::Drag& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    auto count = gesture_steps("drag", step.steps);
    if (!count) return count.error();
    const std::uint32_t n = *count;
    const HeldModifiers held(step.modifiers);
    using qel_core::event::GesturePhase;
    auto send = [&](double x, double y, GesturePhase phase) {
        qel_core::tree::dispatch_event(
            *node, NativeEvent{EventKind::Drag, qel_core::event::Drag{x, y, x - step.from.x, y - step.from.y, phase}});
    };
    send(step.from.x, step.from.y, GesturePhase::Began);
    qel_reactive::flush();
    for (std::uint32_t i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        send(step.from.x + (step.to.x - step.from.x) * t, step.from.y + (step.to.y - step.from.y) * t,
             GesturePhase::Changed);
        qel_reactive::flush();
    }
    if (step.velocity) {
        qel_core::tree::dispatch_event(
            *node, NativeEvent{EventKind::VelocityHint, qel_core::event::Velocity{qel_core::gesture::GestureKind::Drag,
                                                                                  step.velocity->x, step.velocity->y}});
    }
    send(step.to.x, step.to.y, GesturePhase::Ended);
    qel_reactive::flush();
    return Response::success();
}

Response pan(const proto::Pan& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    auto count = gesture_steps("pan", step.steps);
    if (!count) return count.error();
    const std::uint32_t n = *count;
    using qel_core::event::GesturePhase;
    auto send = [&](double dx, double dy, GesturePhase phase) {
        qel_core::tree::dispatch_event(*node, NativeEvent{EventKind::Pan, qel_core::event::Pan{dx, dy, phase}});
        qel_reactive::flush();
    };
    send(0, 0, GesturePhase::Began);
    for (std::uint32_t i = 0; i < n; ++i) send(step.by.x / n, step.by.y / n, GesturePhase::Changed);
    send(0, 0, GesturePhase::Ended);
    return Response::success();
}

// Pinch and rotate travel as the backend reports two-finger gestures: the centre, the value, the
// phase.
Response two_finger(const std::string& id, EventKind kind, double start, double target,
                    const std::optional<std::uint32_t>& steps) {
    auto node = resolve_element(id);
    if (!node) return node.error();
    auto count = gesture_steps(kind == EventKind::Pinch ? "pinch" : "rotate", steps);
    if (!count) return count.error();
    const std::uint32_t n = *count;
    const qel_core::event::Point centre = point_or_centre(*node, std::nullopt);
    using qel_core::event::GesturePhase;
    auto send = [&](double value, GesturePhase phase) {
        qel_core::tree::dispatch_event(*node,
                                       NativeEvent{kind, qel_core::event::Drag{centre.x, centre.y, value, 0, phase}});
        qel_reactive::flush();
    };
    send(start, GesturePhase::Began);
    for (std::uint32_t i = 1; i <= n; ++i) {
        send(start + static_cast<double>(i) * (target - start) / n, GesturePhase::Changed);
    }
    send(target, GesturePhase::Ended);
    return Response::success();
}

Response pinch(const proto::Pinch& step) { return two_finger(step.id, EventKind::Pinch, 1.0, step.scale, step.steps); }

Response rotate(const proto::Rotate& step) {
    return two_finger(step.id, EventKind::Rotate, 0.0, step.rotation, step.steps);
}

// ---- scrolling --------------------------------------------------------------------------------

// Which scroll targets a kind takes: scroll views every edge and offset, lists their top and bottom.
bool takes_scroll_target(const std::optional<std::string>& kind, const qel_core::tree::ScrollTarget& target) {
    using Kind = qel_core::tree::ScrollTarget::Kind;
    if (kind == "qel.scroll") return target.kind == Kind::Edge || target.kind == Kind::Offset;
    if (kind == "qel.list") {
        using qel_core::tree::ScrollEdge;
        return target.kind == Kind::Edge && (target.edge == ScrollEdge::Top || target.edge == ScrollEdge::Bottom);
    }
    return false;
}

Response scroll_to(const proto::ScrollTo& step) {
    using qel_core::tree::ScrollTarget;
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<ScrollTarget> target;
    if (step.edge) {
        // In the order of the edges' numbers.
        static constexpr std::string_view kEdges[] = {"top", "bottom", "leading", "trailing"};
        const auto* found = std::find(std::begin(kEdges), std::end(kEdges), *step.edge);
        if (found == std::end(kEdges)) {
            return refuse("scroll_to: unknown edge " + qel::quoted(*step.edge) + " (top|bottom|leading|trailing)");
        }
        const auto edge = static_cast<qel_core::tree::ScrollEdge>(found - std::begin(kEdges));
        target = ScrollTarget::to_edge(edge);
    } else if (step.x || step.y) {
        target = ScrollTarget::to_offset(step.x.value_or(0.0), step.y.value_or(0.0));
    }
    if (target) {
        if (!takes_scroll_target(qel_core::tree::kind_of(*node), *target)) {
            return retry("scroll_to: " + qel::quoted(step.id) + " does not support this scroll target");
        }
        qel_core::tree::scroll_to(*node, *target);
        qel_reactive::flush();
        return Response::success();
    }
    // Bring the element into view: the tree reveals it in its nearest scroll view or list; a tree
    // that cannot has that scroll view scrolled to the element's place.
    if (qel_core::tree::scroll_reveal(*node, true)) {
        qel_reactive::flush();
        return Response::success();
    }
    for (std::optional<NodeId> up = qel_core::tree::parent_of(*node); up; up = qel_core::tree::parent_of(*up)) {
        if (qel_core::tree::kind_of(*up) != "qel.scroll") continue;
        const auto offset = qel_core::tree::offset_in_ancestor(*node, *up);
        qel_core::tree::scroll_to(*up, ScrollTarget::to_offset(offset.x, offset.y));
        qel_reactive::flush();
        return Response::success();
    }
    return retry("scroll_to: " + qel::quoted(step.id) + " has no enclosing scroll");
}

// ---- keys, text and values --------------------------------------------------------------------

Response key(const proto::Key& step) {
    NodeId target;
    if (step.id) {
        auto node = resolve_element(*step.id);
        if (!node) return node.error();
        target = *node;
    } else {
        target = qel_core::tree::focused_node();
        if (target.version == 0) return retry("nothing has focus — name an `id`, or `focus:` a piece first");
    }
    using qel_core::event::KeyPhase;
    KeyPhase phase = KeyPhase::Pressed;
    if (step.phase && *step.phase == "repeat") {
        phase = KeyPhase::Repeated;
    } else if (step.phase && *step.phase == "up") {
        phase = KeyPhase::Released;
    } else if (step.phase && *step.phase != "down") {
        return refuse("unknown key phase " + qel::quoted(*step.phase) + " (down, repeat or up)");
    }
    qel_core::tree::dispatch_event(target, NativeEvent::key(step.key, modifier_bits(step.modifiers, true), phase));
    qel_reactive::flush();
    return Response::success();
}

Response input(const proto::Input& step) {
    std::string text = step.key ? localized_text(*step.key, step.args) : step.text.value_or("");
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    qel_core::tree::set_element_text(*node, std::move(text));
    qel_reactive::flush();
    return Response::success();
}

Response set_value(const proto::SetValue& step) {
    if (std::optional<Response> failed = send_to_element(step.id, NativeEvent{EventKind::ValueChanged, step.value})) {
        return std::move(*failed);
    }
    return sent(step.id, NativeEvent{EventKind::ValueReported, step.value});
}

Response toggle(const proto::Toggle& step) {
    bool state = false;
    if (step.value) {
        state = *step.value;
    } else {
        auto probe = probe_element(step.id);
        if (!probe) return probe.error();
        state = !probe->flag;
    }
    return sent(step.id, NativeEvent{EventKind::SwitchFlipped, state});
}

Response select(const proto::Select& step) {
    if (step.if_present) {
        if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
        if (!qel_core::tree::find_by_id(step.id)) return Response::success();
    }
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    // The index travels as its two's-complement word, as the backend reports it.
    return sent(step.id, NativeEvent{EventKind::SelectionChanged, static_cast<std::uint64_t>(step.index)});
}

// Undo and redo are the two commands of the app's standard toggle callback.
Response undo_redo(bool redo) {
    if (!qel_core::invoke_standard_toggle(redo ? 1 : 0)) return refuse("no undo stack installed");
    qel_reactive::flush();
    return Response::success();
}

}  // namespace qel_script::tree_steps
