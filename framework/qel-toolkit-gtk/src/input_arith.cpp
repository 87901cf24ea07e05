// The pure parts of the pointer recognisers: the pan's dead zone and axis decision, touch ids, the
// rotation's unwrapping, drag thresholds and scroll factors.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qel_toolkit_gtk/input.hpp"

namespace qel_toolkit_gtk::input {

bool moved_past(double dx, double dy, double threshold) { return std::hypot(dx, dy) > threshold; }

double rotation_step(double angle, double last) {
    constexpr double kTurn = 2 * std::numbers::pi;
    const double step = angle - last;
    // std::round takes halfway cases away from zero.
    return step - kTurn * std::round(step / kTurn);
}

double scroll_factor(GdkScrollUnit unit) { return unit == GDK_SCROLL_UNIT_WHEEL ? 40.0 : 1.0; }

qel_core::NativeEvent PanRecogniser::pan_event(double x, double y, double dx, double dy,
                                               qel_core::event::GesturePhase phase) {
    return {qel_core::EventKind::Drag, qel_core::event::Drag{x, y, dx, dy, phase}};
}

qel_core::NativeEvent PanRecogniser::swipe_event(double vx, double vy) {
    // The pan reports drag events, so its fling belongs to the drag gesture.
    return {qel_core::EventKind::VelocityHint, qel_core::event::Velocity{qel_core::gesture::GestureKind::Drag, vx, vy}};
}

PanStep PanRecogniser::begin(double x, double y, PanAxis axis) {
    start_x_ = x;
    start_y_ = y;
    swipe_.reset();
    cancelled_ = false;
    axis_ = axis;
    PanStep step;
    if (axis == PanAxis::Free) {
        state_ = State::Tracking;
        step.events.push_back(pan_event(x, y, 0, 0, qel_core::event::GesturePhase::Began));
    } else {
        state_ = State::Undecided;
    }
    return step;
}

PanStep PanRecogniser::update(double dx, double dy) {
    PanStep step;
    const double distance = std::hypot(dx, dy);
    switch (state_) {
        case State::Idle:
        case State::Denied:
            return step;
        case State::Undecided: {
            if (distance < kDeadZone) return step;
            const bool horizontal = axis_ == PanAxis::Horizontal;
            const double main = std::fabs(horizontal ? dx : dy);
            const double other = std::fabs(horizontal ? dy : dx);
            if (main < other) {
                state_ = State::Denied;
                swipe_.reset();
                step.claim = PanStep::Claim::Deny;
                return step;
            }
            state_ = State::Claimed;
            step.claim = PanStep::Claim::Claim;
            step.events.push_back(pan_event(start_x_, start_y_, 0, 0, qel_core::event::GesturePhase::Began));
            break;
        }
        case State::Tracking:
            if (distance >= kDeadZone) {
                state_ = State::Claimed;
                step.claim = PanStep::Claim::Claim;
            }
            break;
        case State::Claimed:
            break;
    }
    step.events.push_back(pan_event(start_x_ + dx, start_y_ + dy, dx, dy, qel_core::event::GesturePhase::Changed));
    return step;
}

void PanRecogniser::swipe(double vx, double vy) { swipe_ = std::pair{vx, vy}; }

std::optional<std::vector<qel_core::event::TouchPoint>> update_touch_points(std::vector<Contact>& live,
                                                                            Contact change) {
    using qel_core::event::TouchPhase;
    auto same = [&](const Contact& contact) {
        return contact.is_touch == change.is_touch && contact.sequence == change.sequence;
    };
    auto found = std::find_if(live.begin(), live.end(), same);
    if (found != live.end()) {
        change.id = found->id;
        *found = change;
    } else {
        if (change.phase != TouchPhase::Began) return std::nullopt;
        std::uint64_t id = 0;
        while (std::any_of(live.begin(), live.end(), [&](const Contact& contact) { return contact.id == id; })) ++id;
        change.id = id;
        live.push_back(change);
    }
    std::sort(live.begin(), live.end(), [](const Contact& a, const Contact& b) { return a.id < b.id; });

    std::vector<qel_core::event::TouchPoint> points;
    points.reserve(live.size());
    for (const Contact& contact : live) {
        const TouchPhase phase = same(contact) ? change.phase : TouchPhase::Unchanged;
        points.push_back(qel_core::event::TouchPoint{contact.id, contact.x, contact.y, phase});
    }
    std::erase_if(live, [](const Contact& contact) {
        return contact.phase == TouchPhase::Ended || contact.phase == TouchPhase::Cancelled;
    });
    return points;
}

}  // namespace qel_toolkit_gtk::input
