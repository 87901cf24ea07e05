#include "qel_core/input/gesture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "task_loop.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
using namespace qel_core::gesture;
namespace tree = qel_core::tree;
namespace event = qel_core::event;
constexpr auto kDragBegan = event::GesturePhase::Began;
constexpr auto kDragChanged = event::GesturePhase::Changed;
constexpr auto kDragEnded = event::GesturePhase::Ended;

const NodeId kNode{1, 7};

// "tap 10,20", "double 10,20", "press down 1,2", "long 3,4", "drag 0 1,2 3,4", "timer 1#2", ...
std::string describe_output(const Output& output) {
    if (const TimerRequest* timer = output.timer()) {
        return "timer " + std::to_string(static_cast<int>(timer->kind)) + "#" + std::to_string(timer->serial);
    }
    const NativeEvent& e = *output.event();
    auto xy = [](double x, double y) {
        return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    };
    switch (e.kind) {
        case EventKind::Tap:
            return "tap " + xy(e.as<event::Point>()->x, e.as<event::Point>()->y);
        case EventKind::DoubleTap:
            return "double " + xy(e.as<event::Point>()->x, e.as<event::Point>()->y);
        case EventKind::LongPress:
            return "long " + xy(e.as<event::Point>()->x, e.as<event::Point>()->y);
        case EventKind::Press: {
            const auto* p = e.as<event::Press>();
            return std::string(p->down ? "press down " : "press up ") + xy(p->x, p->y);
        }
        case EventKind::Drag: {
            const auto* d = e.as<event::Drag>();
            return "drag " + std::to_string(static_cast<int>(d->phase)) + " " + xy(d->x, d->y) + " " + xy(d->dx, d->dy);
        }
        case EventKind::Touches:
            return "touch " + std::to_string(static_cast<int>(e.as<event::Touches>()->points.at(0).phase));
        default:
            return "event " + std::to_string(qel_core::wire_number(e.kind));
    }
}

std::vector<std::string> describe_output(const Outputs& outputs) {
    std::vector<std::string> out;
    for (const Output& output : outputs) out.push_back(describe_output(output));
    return out;
}

using Lines = std::vector<std::string>;

GestureRecord tap_and_double_tap(bool single_tap_handler) {
    GestureRecord record;
    record.node = kNode;
    record.recognize_double_tap = true;
    record.has_double_tap = true;
    record.has_tap = single_tap_handler;
    return record;
}

TEST(GestureRecogniser, TwoCloseTapsMakeOneDoubleTapAndTheHeldTapNeverFires) {
    GestureRecord record = tap_and_double_tap(true);
    EXPECT_EQ(describe_output(on_tap(record, {10, 10}, 1.0)), Lines{"timer 1#1"});
    EXPECT_EQ(describe_output(on_tap(record, {40, 10}, 1.25)), Lines{"double 40,10"});
    EXPECT_EQ(describe_output(on_timer(record, TimerKind::DeferredTap, 1)), Lines{});
}

TEST(GestureRecogniser, TapsTooFarApartInTimeOrSpaceStayTaps) {
    // Real time order: each deferred-tap timer fires 0.3 s after its tap, before a tap 0.35 s later.
    GestureRecord record = tap_and_double_tap(true);
    EXPECT_EQ(describe_output(on_tap(record, {10, 10}, 1.0)), Lines{"timer 1#1"});
    EXPECT_EQ(describe_output(on_timer(record, TimerKind::DeferredTap, 1)), Lines{"tap 10,10"});
    EXPECT_EQ(describe_output(on_tap(record, {10, 10}, 1.35)), Lines{"timer 1#2"});
    EXPECT_EQ(describe_output(on_timer(record, TimerKind::DeferredTap, 2)), Lines{"tap 10,10"});

    // Close in time but 41 units away: the held tap is released at once and the new one is held.
    EXPECT_EQ(describe_output(on_tap(record, {0, 0}, 5.0)), Lines{"timer 1#3"});
    EXPECT_EQ(describe_output(on_tap(record, {41, 0}, 5.1)), (Lines{"tap 0,0", "timer 1#4"}));
}

TEST(GestureRecogniser, WithoutSingleTapHandlerTheSecondTapIsDoubleThenTap) {
    GestureRecord record = tap_and_double_tap(false);
    EXPECT_EQ(describe_output(on_tap(record, {10, 10}, 1.0)), Lines{"tap 10,10"});
    EXPECT_EQ(describe_output(on_tap(record, {20, 10}, 1.2)), (Lines{"double 20,10", "tap 20,10"}));
    // The pair is used up: a third tap starts over.
    EXPECT_EQ(describe_output(on_tap(record, {20, 10}, 1.3)), Lines{"tap 20,10"});
}

TEST(GestureRecogniser, HeldPressFiresOneLongPressAndSwallowsTheReleaseTap) {
    GestureRecord record;
    record.node = kNode;
    record.recognize_long_press = true;
    EXPECT_EQ(describe_output(on_press(record, true, {5, 6}, 1.0)), (Lines{"timer 0#1", "press down 5,6"}));
    EXPECT_EQ(describe_output(on_timer(record, TimerKind::LongPress, 1)), Lines{"long 5,6"});
    EXPECT_EQ(describe_output(on_timer(record, TimerKind::LongPress, 1)), Lines{});  // stale serial
    EXPECT_EQ(describe_output(on_press(record, false, {5, 6}, 1.6)), Lines{"press up 5,6"});
    EXPECT_EQ(describe_output(on_tap(record, {5, 6}, 1.7)), Lines{});
    EXPECT_EQ(record.suppress_taps_until, 0);
    EXPECT_EQ(describe_output(on_tap(record, {5, 6}, 1.8)), Lines{"tap 5,6"});
}

TEST(GestureRecogniser, MovingOrReleasingBeforeTheTimerCancelsTheLongPress) {
    GestureRecord record;
    record.node = kNode;
    record.recognize_long_press = true;
    (void)on_drag(record, kDragBegan, {10, 10}, {0, 0}, 1.0);
    (void)on_drag(record, kDragChanged, {21, 10}, {11, 0}, 1.1);
    EXPECT_EQ(describe_output(on_timer(record, TimerKind::LongPress, 1)), Lines{});

    (void)on_press(record, true, {0, 0}, 2.0);
    (void)on_press(record, false, {0, 0}, 2.2);
    EXPECT_EQ(describe_output(on_timer(record, TimerKind::LongPress, 2)), Lines{});
}

TEST(GestureRecogniser, HorizontalDragThatGoesVerticalIsRejectedToItsEnd) {
    GestureRecord record;
    record.node = kNode;
    record.drag_axis = DragAxis::Horizontal;
    EXPECT_EQ(describe_output(on_drag(record, kDragBegan, {10, 10}, {0, 0}, 1.0)), Lines{});
    EXPECT_EQ(describe_output(on_drag(record, kDragChanged, {11, 14}, {1, 4}, 1.1)), Lines{});
    EXPECT_EQ(describe_output(on_drag(record, kDragChanged, {30, 14}, {20, 4}, 1.2)), Lines{});
    EXPECT_EQ(describe_output(on_drag(record, kDragEnded, {30, 14}, {20, 4}, 1.3)), Lines{});
}

TEST(GestureRecogniser, LockedDragDecidesItsAxisAtThreeUnits) {
    GestureRecord record;
    record.node = kNode;
    record.drag_axis = DragAxis::Vertical;
    EXPECT_EQ(describe_output(on_drag(record, kDragBegan, {10, 10}, {0, 1}, 1.0)), Lines{});
    EXPECT_EQ(describe_output(on_drag(record, kDragChanged, {10, 11}, {0, 2}, 1.1)), Lines{});
    EXPECT_EQ(describe_output(on_drag(record, kDragChanged, {11, 13}, {1, 3}, 1.2)),
              (Lines{"drag 0 10,10 0,1", "drag 1 11,13 1,3"}));
    EXPECT_EQ(describe_output(on_drag(record, kDragEnded, {11, 20}, {1, 10}, 1.3)), Lines{"drag 2 11,20 1,10"});

    // Reaching three units only on the last event gives the began drag and the end together.
    EXPECT_EQ(describe_output(on_drag(record, kDragBegan, {0, 0}, {0, 1}, 2.0)), Lines{});
    EXPECT_EQ(describe_output(on_drag(record, kDragEnded, {0, 5}, {0, 5}, 2.1)),
              (Lines{"drag 0 0,0 0,1", "drag 2 0,5 0,5"}));
    // A drag that starts at three units or more decides at once.
    EXPECT_EQ(describe_output(on_drag(record, kDragBegan, {0, 5}, {0, 5}, 3.0)), Lines{"drag 0 0,5 0,5"});
}

TEST(GestureRecogniser, PressRecognitionTurnsTapsAndDragsIntoPresses) {
    GestureRecord record;
    record.node = kNode;
    record.recognize_press = true;
    record.recognize_touches = true;
    record.last_release = -1;
    EXPECT_EQ(describe_output(on_tap(record, {1, 2}, 1.0)), (Lines{"press down 1,2", "press up 1,2", "tap 1,2"}));
    EXPECT_EQ(describe_output(on_drag(record, kDragBegan, {8, 9}, {2, 2}, 2.0)),
              (Lines{"press down 6,7", "touch 0", "drag 0 8,9 2,2"}));
    EXPECT_EQ(describe_output(on_cancel(record, 2.1)), Lines{"press up 6,7"});
    EXPECT_EQ(describe_output(on_cancel(record, 2.2)), Lines{});
}

TEST(GestureVelocity, MeasuredOverTheLastTenthOfASecond) {
    GestureRecord record;
    track_drag(record, kDragBegan, std::nullopt, 1.00, {0, 0});
    track_drag(record, kDragChanged, std::nullopt, 1.05, {50, 0});
    track_drag(record, kDragChanged, std::nullopt, 1.10, {100, 20});
    // The sample at 1.00 lies (just) more than 0.1 s back, so 1.05 to 1.10 counts.
    EXPECT_NEAR(record.drag_velocity.x, 1000, 1e-6);
    EXPECT_NEAR(record.drag_velocity.y, 400, 1e-6);
    track_drag(record, kDragChanged, std::nullopt, 1.15, {100, 20});
    EXPECT_NEAR(record.drag_velocity.x, 500, 1e-6);

    // Samples spanning less than a millisecond give no velocity, unless a hint came just before the end.
    track_drag(record, kDragBegan, std::nullopt, 5.0, {0, 0});
    track_drag(record, kDragEnded, std::nullopt, 5.0005, {10, 0});
    EXPECT_EQ(record.drag_velocity, (Vec{0, 0}));
    track_drag(record, kDragBegan, std::nullopt, 6.0, {0, 0});
    record.drag_velocity_hint = Vec{7, 8};
    track_drag(record, kDragEnded, std::nullopt, 6.0005, {10, 0});
    EXPECT_EQ(record.drag_velocity, (Vec{7, 8}));

    track_pan(record, kDragBegan, {5, 0}, 1.0);
    track_pan(record, kDragChanged, {5, 0}, 1.05);
    EXPECT_NEAR(record.pan_velocity.x, 100, 1e-6);
    EXPECT_EQ(record.pan_position, (Vec{10, 0}));
}

TEST(GestureState, QueriesWithoutRecordAnswerDefaults) {
    qel_test::on_fresh_thread([] {
        EXPECT_FALSE(has_record(kNode));
        EXPECT_EQ(velocity(kNode, GestureKind::Drag), (Vec{0, 0}));
        EXPECT_TRUE(keeps_class(kNode, GestureKind::Tap));
        enable_kind(kNode, GestureKind::Press, true);
        EXPECT_TRUE(has_record(kNode));
        EXPECT_FALSE(keeps_class(kNode, GestureKind::Tap));  // presses recognised but no tap handler: taps go up
        enable_kind(kNode, GestureKind::Tap, false);
        EXPECT_TRUE(keeps_class(kNode, GestureKind::Tap));
        forget(kNode);
        EXPECT_FALSE(has_record(kNode));
    });
}

TEST(GestureState, DoubleTapThroughTheSettlePassWithItsTimer) {
    qel_test::on_fresh_thread([] {
        qel_core_test::TaskLoop& loop = qel_core_test::TaskLoop::fresh();
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        connect();
        NodeId root = recording.make_root();
        NodeId tile = tree::mount_element(root, "qel.container", {}, {});
        for (GestureKind kind : {GestureKind::Tap, GestureKind::DoubleTap}) {
            tree::enable_gesture(tile, kind, false);
            enable_kind(tile, kind, true);
        }
        std::vector<std::string> heard;
        tree::add_event_handler(tile, tree::make_handler([&](const NativeEvent& e) {
                                    heard.push_back(std::to_string(qel_core::wire_number(e.kind)));
                                }));

        recording.dispatch(tile, NativeEvent::tap(5, 5));
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(loop.delays(), std::vector<std::uint32_t>{300});
        loop.fire_timers();
        EXPECT_EQ(heard, std::vector<std::string>{"12"});

        recording.dispatch(tile, NativeEvent::tap(5, 5));
        recording.dispatch(tile, NativeEvent::tap(6, 6));
        loop.fire_timers();  // the first tap's timer finds nothing pending
        EXPECT_EQ(heard, (std::vector<std::string>{"12", "16"}));
    });
}

TEST(GestureState, DisablingCancelsAHeldPress) {
    qel_test::on_fresh_thread([] {
        qel_core_test::TaskLoop::fresh();
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        connect();
        NodeId root = recording.make_root();
        NodeId button = tree::mount_element(root, "qel.container", {}, {});
        tree::enable_gesture(button, GestureKind::Press, true);
        enable_kind(button, GestureKind::Press, true);
        std::vector<std::string> heard;
        tree::add_event_handler(button, tree::make_handler([&](const NativeEvent& e) {
                                    if (const auto* press = e.as<event::Press>())
                                        heard.push_back(press->down ? "down" : "up");
                                }));
        recording.dispatch(button, NativeEvent::press(1, 1, true));
        tree::set_node_enabled(root, false);
        EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
    });
}

}  // namespace
