#pragma once
// The gesture record of an element: a small recogniser that refines the input the backend reports
// (a single tap held back while a double tap is possible, a held press turned into a long press,
// drags locked to an axis, presses and touches synthesised from taps and drags), plus the velocity
// of the element's current drag and pan. The steps are pure functions of a record, the time and
// the input, so they can be driven with timed sequences; the per-thread map and the settle-pass
// hooks sit on top of them.

#include "qel_core/input/gesture_kind.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace qel_core::gesture {

struct Vec {
    double x = 0;
    double y = 0;
    friend bool operator==(const Vec&, const Vec&) = default;
};

struct PendingTap {
    event::Point point;
    double time = 0;
    std::uint64_t serial = 0;
};
struct LastTap {
    event::Point point;
    double time = 0;
};

struct DragIdle {};
struct DragUndecided {
    event::Point start;
    event::Point translation;
};
struct DragActive {};
struct DragRejected {};
using DragState = std::variant<DragIdle, DragUndecided, DragActive, DragRejected>;

struct Sample {
    double time = 0;
    double x = 0;
    double y = 0;
};

struct GestureRecord {
    NodeId node;
    std::optional<event::Point> press;
    std::optional<PendingTap> pending_tap;
    std::optional<LastTap> last_tap;
    DragState drag_state = DragIdle{};
    double last_release = 0;
    double suppress_taps_until = 0;
    std::uint64_t long_press_serial = 0;
    std::uint64_t serial_counter = 0;
    bool recognize_press = false;
    bool recognize_long_press = false;
    bool recognize_double_tap = false;
    bool recognize_touches = false;
    bool has_tap = false;
    bool has_double_tap = false;
    bool has_drag = false;
    bool moved = false;
    bool long_press_fired = false;
    DragAxis drag_axis = DragAxis::Free;
    std::optional<Vec> drag_velocity_hint;
    std::optional<Vec> pan_velocity_hint;
    std::deque<Sample> drag_samples;
    std::deque<Sample> pan_samples;
    Vec pan_position;
    Vec drag_velocity;
    Vec pan_velocity;

    std::uint64_t next_serial() { return ++serial_counter; }
};

enum class TimerKind : std::uint8_t { LongPress = 0, DeferredTap = 1 };

// How long a timer request waits before its step runs.
constexpr std::uint32_t timer_delay_ms(TimerKind kind) { return kind == TimerKind::LongPress ? 500 : 300; }

struct TimerRequest {
    TimerKind kind = TimerKind::LongPress;
    std::uint64_t serial = 0;
    friend bool operator==(const TimerRequest&, const TimerRequest&) = default;
};

// One item of a step's output: an event for `node`, or a timer request for `node`'s record.
struct Output {
    NodeId node;
    std::variant<NativeEvent, TimerRequest> item;

    const NativeEvent* event() const { return std::get_if<NativeEvent>(&item); }
    const TimerRequest* timer() const { return std::get_if<TimerRequest>(&item); }
};
using Outputs = std::vector<Output>;

// Recogniser steps (pure).
Outputs on_press(GestureRecord& record, bool down, event::Point point, double time);
Outputs on_tap(GestureRecord& record, event::Point point, double time);
Outputs on_drag(GestureRecord& record, event::GesturePhase phase, event::Point location, event::Point translation,
                double time);
Outputs on_cancel(GestureRecord& record, double time);
Outputs on_timer(GestureRecord& record, TimerKind kind, std::uint64_t serial);

// Velocity tracking (pure).
void track_drag(GestureRecord& record, event::GesturePhase phase, std::optional<Vec> hint, double time,
                Vec translation);
void track_pan(GestureRecord& record, event::GesturePhase phase, Vec delta, double time);

// Whether gesture events of a class (taps, or any other kind for drags) stay with a record's node.
bool keeps_class(const GestureRecord& record, GestureKind gesture_class);

// --- the per-thread records ---------------------------------------------------------------------

void enable_kind(NodeId node, GestureKind kind, bool flag);
void set_drag_axis(NodeId node, DragAxis axis);
void forget(NodeId node);
Vec velocity(NodeId node, GestureKind kind);
bool has_record(NodeId node);
std::vector<NodeId> nodes();
bool keeps_class(NodeId node, GestureKind gesture_class);
void set_velocity_hint(NodeId node, GestureKind kind, Vec hint);
void track_drag(NodeId node, event::GesturePhase phase, std::optional<Vec> hint, double time, Vec translation);
void track_pan(NodeId node, event::GesturePhase phase, Vec delta, double time);
// Runs one step on the node's record, creating it if needed.
Outputs with_record(NodeId node, const std::function<Outputs(GestureRecord&)>& step);
// Hands the events that the node does not keep to the nearest ancestor that handles the class.
Outputs bubble(NodeId node, GestureKind gesture_class, Outputs events, double time);

// Delivers the events in order and turns timer requests into delayed tasks.
void process(const Outputs& outputs, bool flush_after_each);

// Plugs the recogniser into this thread's settle pass.
void connect();

}  // namespace qel_core::gesture
