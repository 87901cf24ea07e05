#include "qel_core/input/gesture.hpp"

#include <cmath>
#include <utility>

namespace qel_core::gesture {

namespace {

// A second tap within this time and distance of the first makes a double tap.
constexpr double kDoubleTapSeconds = 0.3;
constexpr double kDoubleTapDistance = 40;
// A locked-axis drag decides its axis once its translation reaches this length.
constexpr double kAxisDecision = 3;

double distance(event::Point a, event::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

void emit(Outputs& out, const GestureRecord& record, NativeEvent event) {
    out.push_back(Output{record.node, std::move(event)});
}
void emit_timer(Outputs& out, const GestureRecord& record, TimerKind kind, std::uint64_t serial) {
    out.push_back(Output{record.node, TimerRequest{kind, serial}});
}

NativeEvent tap_event(event::Point point) { return NativeEvent::tap(point.x, point.y); }
NativeEvent point_event(EventKind kind, event::Point point) { return NativeEvent{kind, point}; }
NativeEvent drag_event(event::Point location, event::Point translation, event::GesturePhase phase) {
    return NativeEvent{EventKind::Drag, event::Drag{location.x, location.y, translation.x, translation.y, phase}};
}
NativeEvent touch_event(event::Point location, event::TouchPhase phase) {
    return NativeEvent{EventKind::Touches, event::Touches{{event::TouchPoint{0, location.x, location.y, phase}}}};
}

bool axis_passes(DragAxis axis, event::Point translation) {
    double ax = std::fabs(translation.x);
    double ay = std::fabs(translation.y);
    return axis == DragAxis::Horizontal ? ay <= ax : ay >= ax;
}

// Ends a held press: the long press can no longer fire, and a long press that did fire swallows
// the tap the platform reports for the same release.
void release_press(GestureRecord& record, double time) {
    record.press.reset();
    record.long_press_serial = 0;
    record.last_release = time;
    if (record.long_press_fired) record.suppress_taps_until = time + kDoubleTapSeconds;
}

}  // namespace

Outputs on_press(GestureRecord& record, bool down, event::Point point, double time) {
    Outputs out;
    if (down) {
        record.press = point;
        record.moved = false;
        record.long_press_fired = false;
        if (record.recognize_long_press) {
            record.long_press_serial = record.next_serial();
            emit_timer(out, record, TimerKind::LongPress, record.long_press_serial);
        }
    } else {
        if (!record.press) return out;
        release_press(record, time);
    }
    emit(out, record, NativeEvent::press(point.x, point.y, down));
    return out;
}

Outputs on_tap(GestureRecord& record, event::Point point, double time) {
    Outputs out;
    if (record.suppress_taps_until > time) {
        record.suppress_taps_until = 0;
        return out;
    }
    if (record.recognize_press && !record.press && time - record.last_release > kDoubleTapSeconds) {
        emit(out, record, NativeEvent::press(point.x, point.y, true));
        emit(out, record, NativeEvent::press(point.x, point.y, false));
        record.last_release = time;
    }
    if (record.recognize_double_tap && record.has_double_tap) {
        if (record.has_tap) {
            std::optional<PendingTap> pending = std::exchange(record.pending_tap, std::nullopt);
            if (pending && time - pending->time <= kDoubleTapSeconds &&
                distance(pending->point, point) <= kDoubleTapDistance) {
                emit(out, record, point_event(EventKind::DoubleTap, point));
                return out;
            }
            if (pending) emit(out, record, tap_event(pending->point));
            std::uint64_t serial = record.next_serial();
            record.pending_tap = PendingTap{point, time, serial};
            emit_timer(out, record, TimerKind::DeferredTap, serial);
            return out;
        }
        std::optional<LastTap> last = std::exchange(record.last_tap, std::nullopt);
        if (last && time - last->time <= kDoubleTapSeconds && distance(last->point, point) <= kDoubleTapDistance) {
            emit(out, record, point_event(EventKind::DoubleTap, point));
            emit(out, record, tap_event(point));
            return out;
        }
        record.last_tap = LastTap{point, time};
        emit(out, record, tap_event(point));
        return out;
    }
    emit(out, record, tap_event(point));
    return out;
}

Outputs on_drag(GestureRecord& record, event::GesturePhase phase, event::Point location, event::Point translation,
                double time) {
    Outputs out;
    const double length = std::hypot(translation.x, translation.y);
    const bool free = record.drag_axis == DragAxis::Free;
    const bool holds_press = record.recognize_press || record.recognize_long_press;

    if (phase == event::GesturePhase::Began) {
        if (holds_press) {
            event::Point start{location.x - translation.x, location.y - translation.y};
            record.press = start;
            record.moved = length > 5;
            record.long_press_fired = false;
            if (record.recognize_press) emit(out, record, NativeEvent::press(start.x, start.y, true));
            if (!(length > 5) && record.recognize_long_press) {
                record.long_press_serial = record.next_serial();
                emit_timer(out, record, TimerKind::LongPress, record.long_press_serial);
            }
        }
        if (record.recognize_touches) emit(out, record, touch_event(location, event::TouchPhase::Began));
        if (free) {
            emit(out, record, drag_event(location, translation, phase));
        } else if (length < kAxisDecision) {
            record.drag_state = DragUndecided{location, translation};
        } else if (!axis_passes(record.drag_axis, translation)) {
            record.drag_state = DragRejected{};
        } else {
            record.drag_state = DragActive{};
            emit(out, record, drag_event(location, translation, phase));
        }
        return out;
    }

    if (phase == event::GesturePhase::Changed) {
        if (length > 10 && !record.moved) {
            record.moved = true;
            record.long_press_serial = 0;
        }
        if (record.recognize_touches) emit(out, record, touch_event(location, event::TouchPhase::Moved));
        if (free || std::holds_alternative<DragActive>(record.drag_state)) {
            emit(out, record, drag_event(location, translation, phase));
        } else if (const auto* undecided = std::get_if<DragUndecided>(&record.drag_state);
                   undecided && length >= kAxisDecision) {
            if (axis_passes(record.drag_axis, translation)) {
                DragUndecided start = *undecided;
                record.drag_state = DragActive{};
                emit(out, record, drag_event(start.start, start.translation, event::GesturePhase::Began));
                emit(out, record, drag_event(location, translation, phase));
            } else {
                record.drag_state = DragRejected{};
            }
        }
        return out;
    }

    if (holds_press && record.press) {
        release_press(record, time);
        if (record.recognize_press) emit(out, record, NativeEvent::press(location.x, location.y, false));
    }
    if (record.recognize_touches) emit(out, record, touch_event(location, event::TouchPhase::Ended));
    if (free) {
        emit(out, record, drag_event(location, translation, phase));
        return out;
    }
    DragState state = std::exchange(record.drag_state, DragIdle{});
    if (std::holds_alternative<DragActive>(state)) {
        emit(out, record, drag_event(location, translation, phase));
    } else if (const auto* undecided = std::get_if<DragUndecided>(&state);
               undecided && length >= kAxisDecision && axis_passes(record.drag_axis, translation)) {
        emit(out, record, drag_event(undecided->start, undecided->translation, event::GesturePhase::Began));
        emit(out, record, drag_event(location, translation, phase));
    }
    return out;
}

Outputs on_cancel(GestureRecord& record, double time) {
    Outputs out;
    if (record.press) {
        event::Point point = *record.press;
        release_press(record, time);
        emit(out, record, NativeEvent::press(point.x, point.y, false));
    }
    record.pending_tap.reset();
    record.drag_state = DragIdle{};
    return out;
}

Outputs on_timer(GestureRecord& record, TimerKind kind, std::uint64_t serial) {
    Outputs out;
    if (kind == TimerKind::DeferredTap) {
        if (record.pending_tap && record.pending_tap->serial == serial) {
            event::Point point = record.pending_tap->point;
            record.pending_tap.reset();
            emit(out, record, tap_event(point));
        }
        return out;
    }
    if (serial != 0 && serial == record.long_press_serial && !record.moved && record.press) {
        record.long_press_serial = 0;
        record.long_press_fired = true;
        emit(out, record, point_event(EventKind::LongPress, *record.press));
    }
    return out;
}

namespace {

// Samples older than this are dropped; the velocity is measured over the newest part of them.
constexpr double kKeepSeconds = 0.2;
constexpr double kVelocityWindow = 0.1;

Vec velocity_from(std::deque<Sample>& samples, std::optional<Vec>& hint, event::GesturePhase phase, double time,
                  Vec value) {
    samples.push_back(Sample{time, value.x, value.y});
    while (!samples.empty() && time - samples.front().time > kKeepSeconds) samples.pop_front();
    std::optional<Vec> taken = std::exchange(hint, std::nullopt);
    if (phase == event::GesturePhase::Ended && taken) return *taken;
    const Sample* oldest = nullptr;
    const Sample* newest = nullptr;
    for (const Sample& sample : samples) {
        if (time - sample.time > kVelocityWindow) continue;
        if (oldest == nullptr) oldest = &sample;
        newest = &sample;
    }
    if (oldest == nullptr) return {};
    double dt = newest->time - oldest->time;
    if (dt < 0.001) return {};
    return Vec{(newest->x - oldest->x) / dt, (newest->y - oldest->y) / dt};
}

}  // namespace

void track_drag(GestureRecord& record, event::GesturePhase phase, std::optional<Vec> hint, double time,
                Vec translation) {
    if (phase == event::GesturePhase::Began) {
        record.drag_samples.clear();
        record.drag_velocity_hint.reset();
    }
    if (hint) record.drag_velocity_hint = hint;
    record.drag_velocity = velocity_from(record.drag_samples, record.drag_velocity_hint, phase, time, translation);
}

void track_pan(GestureRecord& record, event::GesturePhase phase, Vec delta, double time) {
    if (phase == event::GesturePhase::Began) {
        record.pan_samples.clear();
        record.pan_velocity_hint.reset();
        record.pan_position = {};
    }
    record.pan_position = Vec{record.pan_position.x + delta.x, record.pan_position.y + delta.y};
    record.pan_velocity = velocity_from(record.pan_samples, record.pan_velocity_hint, phase, time, record.pan_position);
}

bool keeps_class(const GestureRecord& record, GestureKind gesture_class) {
    if (gesture_class == GestureKind::Tap) {
        if (record.recognize_press || record.recognize_long_press) return record.has_tap || record.has_double_tap;
        return true;
    }
    if (record.recognize_press || record.recognize_long_press || record.recognize_touches) return record.has_drag;
    return true;
}

}  // namespace qel_core::gesture
