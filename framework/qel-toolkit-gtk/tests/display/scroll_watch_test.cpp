// The user-scroll detector, offset reports, wheel steps and the settled answer on a real display.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_test::wait_for_frame;
using qel_test::wait_until;

// The capture-phase controller of `type` the backend added (GTK's own run in the bubble phase); a
// scroll controller also by its flags.
GtkEventController* controller_of(GtkWidget* widget, GType type, int scroll_flags = -1) {
    ObjectRef list = ObjectRef::adopt(gtk_widget_observe_controllers(widget));
    for (guint i = 0; i < g_list_model_get_n_items(list.as<GListModel>()); ++i) {
        ObjectRef item = ObjectRef::adopt(g_list_model_get_item(list.as<GListModel>(), i));
        if (!G_TYPE_CHECK_INSTANCE_TYPE(item.get(), type)) continue;
        auto* controller = item.as<GtkEventController>();
        if (gtk_event_controller_get_propagation_phase(controller) != GTK_PHASE_CAPTURE) continue;
        if (scroll_flags >= 0 &&
            gtk_event_controller_scroll_get_flags(GTK_EVENT_CONTROLLER_SCROLL(controller)) != scroll_flags) {
            continue;
        }
        return controller;
    }
    return nullptr;
}

class ScrollWatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events_.emplace_back(target, std::move(e)); });
        window_ = ObjectRef::retain(gtk_window_new());
        scrolled_ = gtk_scrolled_window_new();
        GtkWidget* tall = gtk_drawing_area_new();
        gtk_widget_set_size_request(tall, 100, 2000);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled_), tall);
        gtk_window_set_child(window_.as<GtkWindow>(), scrolled_);
        gtk_window_set_default_size(window_.as<GtkWindow>(), 200, 300);
        gtk_window_present(window_.as<GtkWindow>());
        ASSERT_TRUE(wait_until("the adjustment to span the content",
                               [&] { return gtk_adjustment_get_upper(vertical()) >= 2000; }));
    }
    void TearDown() override {
        replace_event_sink(nullptr);
        gtk_window_destroy(window_.as<GtkWindow>());
    }
    GtkAdjustment* vertical() const { return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled_)); }

    std::vector<std::pair<std::uint64_t, NativeEvent>> events_;
    ObjectRef window_;
    GtkWidget* scrolled_ = nullptr;
};

TEST_F(ScrollWatch, OffsetsAreReportedOncePerFrameWithTheLatestValues) {
    scroll::watch_offset(GTK_SCROLLED_WINDOW(scrolled_), 9);
    gtk_adjustment_set_value(vertical(), 40);
    gtk_adjustment_set_value(vertical(), 75);
    ASSERT_TRUE(wait_until("the offset reported", [&] { return !events_.empty(); }));
    // A second report of the same changes would come by the end of the next frame.
    ASSERT_TRUE(wait_for_frame(scrolled_));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].first, 9u);
    EXPECT_EQ(events_[0].second.kind, EventKind::ScrollOffset);
    EXPECT_EQ(*events_[0].second.as<qel_core::event::Pair>(), (qel_core::event::Pair{0, 75}));
    gtk_adjustment_set_value(vertical(), 100);
    ASSERT_TRUE(wait_until("the new offset reported", [&] { return events_.size() == 2; }));
    EXPECT_EQ(events_[1].second.as<qel_core::event::Pair>()->second, 100);
}

TEST_F(ScrollWatch, OnlyTheUsersMovesReachTheDetector) {
    int calls = 0;
    scroll::watch_user_scroll(GTK_SCROLLED_WINDOW(scrolled_),
                              std::make_shared<const std::function<void()>>([&] { ++calls; }));
    GtkEventController* wheel = controller_of(scrolled_, GTK_TYPE_EVENT_CONTROLLER_SCROLL);
    GtkEventController* keys = controller_of(scrolled_, GTK_TYPE_EVENT_CONTROLLER_KEY);
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(keys, nullptr);
    gboolean handled = TRUE;

    // Upwards at the top cannot move the view; downwards can. Neither is consumed.
    g_signal_emit_by_name(wheel, "scroll", 0.0, -1.0, &handled);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(handled);
    g_signal_emit_by_name(wheel, "scroll", 0.0, 1.0, &handled);
    EXPECT_EQ(calls, 1);

    // A program's change is not the user's, even right after a scrolling key; a change the key
    // causes is.
    scroll::set_value_by_program(vertical(), 50);
    EXPECT_EQ(calls, 1);
    g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_Page_Down, 0u, GdkModifierType(0), &handled);
    EXPECT_FALSE(handled);
    scroll::set_value_by_program(vertical(), 60);
    EXPECT_EQ(calls, 1);
    gtk_adjustment_set_value(vertical(), 300);
    EXPECT_EQ(calls, 2);
    // Another key does not move the view: its change outside the window is nobody's.
    g_signal_emit_by_name(keys, "key-pressed", GDK_KEY_a, 0u, GdkModifierType(0), &handled);
}

TEST_F(ScrollWatch, AScrollingKeyEndsTheProgrammaticScrollAndSettlesTheTree) {
    scroll::attach_scroll_controller(GTK_SCROLLED_WINDOW(scrolled_), 3);
    scroll::watch_user_scroll(GTK_SCROLLED_WINDOW(scrolled_), nullptr);
    EXPECT_TRUE(scrolling_settled());
    scroll::begin_scroll_request(scrolled_, 11);
    EXPECT_EQ(scroll::scroll_request_of(scrolled_), 11u);
    EXPECT_FALSE(scrolling_settled());
    gboolean handled = TRUE;
    g_signal_emit_by_name(controller_of(scrolled_, GTK_TYPE_EVENT_CONTROLLER_KEY), "key-pressed", GDK_KEY_Home, 0u,
                          GdkModifierType(0), &handled);
    EXPECT_FALSE(scroll::scroll_request_of(scrolled_).has_value());
    EXPECT_TRUE(scrolling_settled());

    // A wheel step makes the tracked view scroll until its settle timer runs out.
    gboolean consumed = TRUE;
    g_signal_emit_by_name(controller_of(scrolled_, GTK_TYPE_EVENT_CONTROLLER_SCROLL,
                                        GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_KINETIC),
                          "scroll", 0.0, 1.0, &consumed);
    EXPECT_FALSE(scrolling_settled());
    EXPECT_TRUE(wait_until("the wheel's settle timer to run out", [] { return scrolling_settled(); }));
}

TEST_F(ScrollWatch, WheelStepsMoveTheAdjustmentAndReportOnlyRealMoves) {
    int moves = 0;
    auto moved = [&] { ++moves; };
    EXPECT_TRUE(scroll::wheel_scroll(vertical(), 10, GDK_SCROLL_UNIT_SURFACE, moved));
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(vertical()), 10);
    EXPECT_EQ(moves, 1);
    // Wheel units move by page^(2/3) per step.
    const double page = gtk_adjustment_get_page_size(vertical());
    EXPECT_TRUE(scroll::wheel_scroll(vertical(), 1, GDK_SCROLL_UNIT_WHEEL, moved));
    EXPECT_NEAR(gtk_adjustment_get_value(vertical()), 10 + std::pow(page, 2.0 / 3.0), 1e-9);
    // At the top already: handled, but nothing moved.
    gtk_adjustment_set_value(vertical(), 0);
    EXPECT_TRUE(scroll::wheel_scroll(vertical(), -5, GDK_SCROLL_UNIT_SURFACE, moved));
    EXPECT_EQ(moves, 2);
}

}  // namespace
}  // namespace qel_toolkit_gtk
