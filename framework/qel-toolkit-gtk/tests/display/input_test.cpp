// Pointer gestures and alerts on a real display: synthesised gesture signals reach the core as the
// right events, and an alert answers exactly once.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/presentations.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "message_dialogs.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
namespace event = qel_core::event;
using qel_test::wait_until;

constexpr std::uint64_t kTapNode = 11;
constexpr std::uint64_t kDoubleNode = 12;
constexpr std::uint64_t kLongNode = 13;
// A short double-click time keeps the held-back tap brief.
constexpr std::chrono::milliseconds kDoubleClickTime{5};

template <class T>
T* controller_of(GtkWidget* widget, GType type) {
    ObjectRef list = ObjectRef::adopt(gtk_widget_observe_controllers(widget));
    for (guint i = 0; i < g_list_model_get_n_items(list.as<GListModel>()); ++i) {
        ObjectRef item = ObjectRef::adopt(g_list_model_get_item(list.as<GListModel>(), i));
        if (G_TYPE_CHECK_INSTANCE_TYPE(item.get(), type)) return reinterpret_cast<T*>(item.get());
    }
    return nullptr;
}

class InputOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
        g_object_set(gtk_settings_get_default(), "gtk-double-click-time", static_cast<int>(kDoubleClickTime.count()),
                     nullptr);
    }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events_.emplace_back(target, std::move(e)); });
        view_ = ObjectRef::retain(new_qel_fixed());
    }
    void TearDown() override { replace_event_sink(nullptr); }

    std::vector<std::pair<std::uint64_t, EventKind>> kinds() const {
        std::vector<std::pair<std::uint64_t, EventKind>> out;
        for (const auto& [target, e] : events_) out.emplace_back(target, e.kind);
        return out;
    }
    void click(GtkGestureClick* gesture, int presses, double x, double y) {
        g_signal_emit_by_name(gesture, "pressed", presses, x, y);
        g_signal_emit_by_name(gesture, "released", presses, x, y);
    }

    std::vector<std::pair<std::uint64_t, NativeEvent>> events_;
    ObjectRef view_;
};

TEST_F(InputOnDisplay, TapsDoubleTapsAndLongPressesReachTheirElements) {
    auto* view = view_.as<GtkWidget>();
    input::attach_gestures(view, kTapNode, input::GestureKind::Tap);
    input::attach_gestures(view, kDoubleNode, input::GestureKind::DoubleTap);
    input::attach_gestures(view, 99, input::GestureKind::Tap);  // a kind is enabled once; the first element keeps it
    input::attach_gestures(view, kLongNode, input::GestureKind::LongPress);
    auto* clicks = controller_of<GtkGestureClick>(view, GTK_TYPE_GESTURE_CLICK);
    auto* long_press = controller_of<GtkGestureLongPress>(view, GTK_TYPE_GESTURE_LONG_PRESS);
    ASSERT_NE(clicks, nullptr);
    ASSERT_NE(long_press, nullptr);

    // Two quick clicks: one double tap and no tap.
    click(clicks, 1, 4, 5);
    click(clicks, 2, 4, 5);
    // A tap held back would be reported by then.
    ASSERT_TRUE(qel_test::wait_for_timer(kDoubleClickTime));
    EXPECT_EQ(kinds(), (std::vector<std::pair<std::uint64_t, EventKind>>{{kDoubleNode, EventKind::DoubleTap}}));

    // One click: the tap comes after the double-click time, at the click's point.
    events_.clear();
    click(clicks, 1, 7, 8);
    EXPECT_TRUE(events_.empty());
    ASSERT_TRUE(wait_until("the held-back tap reported", [&] { return !events_.empty(); }));
    EXPECT_EQ(events_[0].first, kTapNode);
    EXPECT_EQ(*events_[0].second.as<event::Point>(), (event::Point{7, 8}));

    // A long press, then the release: the long press only.
    events_.clear();
    g_signal_emit_by_name(clicks, "pressed", 1, 3.0, 3.0);
    g_signal_emit_by_name(long_press, "pressed", 3.0, 3.0);
    g_signal_emit_by_name(clicks, "released", 1, 3.0, 3.0);
    ASSERT_TRUE(qel_test::wait_for_timer(kDoubleClickTime));
    EXPECT_EQ(kinds(), (std::vector<std::pair<std::uint64_t, EventKind>>{{kLongNode, EventKind::LongPress}}));
}

TEST_F(InputOnDisplay, PanHoverAndScrollReportTheirPayloads) {
    auto* view = view_.as<GtkWidget>();
    input::set_pan_axis(view, input::PanAxis::Horizontal);
    input::attach_gestures(view, kTapNode, input::GestureKind::Pan);
    input::attach_gestures(view, kTapNode, input::GestureKind::Hover);
    input::attach_gestures(view, kTapNode, input::GestureKind::Scroll);
    auto* drag = controller_of<GtkGestureDrag>(view, GTK_TYPE_GESTURE_DRAG);
    auto* motion = controller_of<GtkEventControllerMotion>(view, GTK_TYPE_EVENT_CONTROLLER_MOTION);
    auto* scroll = controller_of<GtkEventControllerScroll>(view, GTK_TYPE_EVENT_CONTROLLER_SCROLL);
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(scroll, nullptr);

    g_signal_emit_by_name(drag, "drag-begin", 10.0, 20.0);
    g_signal_emit_by_name(drag, "drag-update", 6.0, 2.0);
    g_signal_emit_by_name(drag, "drag-end", 6.0, 2.0);
    g_signal_emit_by_name(motion, "enter", 1.0, 2.0);
    g_signal_emit_by_name(motion, "leave");
    gboolean handled = FALSE;
    g_signal_emit_by_name(scroll, "scroll", 0.0, 1.0, &handled);  // vertical: left to scroll views
    EXPECT_FALSE(handled);
    g_signal_emit_by_name(scroll, "scroll", 1.0, 0.0, &handled);
    EXPECT_TRUE(handled);

    std::vector<NativeEvent> seen;
    for (auto& [target, e] : events_) {
        if (e.kind != EventKind::VelocityHint) seen.push_back(e);
    }
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(*seen[0].as<event::Drag>(), (event::Drag{10, 20, 0, 0, event::GesturePhase::Began}));
    EXPECT_EQ(*seen[1].as<event::Drag>(), (event::Drag{16, 22, 6, 2, event::GesturePhase::Changed}));
    EXPECT_EQ(*seen[2].as<event::Drag>(), (event::Drag{16, 22, 6, 2, event::GesturePhase::Ended}));
    EXPECT_EQ(*seen[3].as<event::Hover>(), (event::Hover{1, 2, event::HoverPhase::Entered}));
    EXPECT_EQ(*seen[4].as<event::Hover>(), (event::Hover{1, 2, event::HoverPhase::Left}));
    EXPECT_EQ(seen[5].kind, EventKind::Pan);
    // A scroll to the right is reported as a negative dx, scaled by its unit.
    EXPECT_EQ(seen[5].as<event::Pan>()->phase, event::GesturePhase::Changed);
    EXPECT_LT(seen[5].as<event::Pan>()->dx, 0);
}

TEST_F(InputOnDisplay, AnAlertAnswersItsFirstResponseOnly) {
    GtkToolkit toolkit;
    qel_core::present::Alert alert{
        "Delete the save?",
        {{"Keep", qel_core::present::ButtonRole::Cancel}, {"Delete", qel_core::present::ButtonRole::Destructive}},
        std::nullopt};
    present_alert(toolkit, 42, qel_core::present::PresentationSpec{alert});
    GtkWidget* dialog = testing::last_message_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(adw_message_dialog_get_close_response(ADW_MESSAGE_DIALOG(dialog)), "0");
    ObjectRef held = ObjectRef::retain(dialog);
    adw_message_dialog_response(ADW_MESSAGE_DIALOG(dialog), "1");
    adw_message_dialog_response(ADW_MESSAGE_DIALOG(dialog), "0");
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].first, qel_core::kAppTarget);
    const auto* keyed = events_[0].second.as<event::Keyed>();
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->key, 42u);
    EXPECT_EQ(*keyed->result.get_if<qel_core::present::Response>(), qel_core::present::Response::button(1));
}

}  // namespace
}  // namespace qel_toolkit_gtk
