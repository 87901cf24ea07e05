// Scroll phases of a real scroll view: wheel steps, a touchpad fling and a gesture without speed.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_until;

constexpr std::uint64_t kScrollNode = 31;

class ScrollPhasesOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, qel_core::NativeEvent e) {
            if (target == kScrollNode && e.kind == qel_core::EventKind::ScrollPhase)
                phases_.push_back(static_cast<std::uint8_t>(*e.as<qel_core::event::ScrollPhase>()));
        });
        view_ = ObjectRef::retain(gtk_scrolled_window_new());
        // The tracker's controller is the one the view did not have before.
        std::vector<gpointer> before = scroll_controllers();
        scroll::attach_scroll_controller(view_.as<GtkScrolledWindow>(), kScrollNode);
        for (gpointer found : scroll_controllers()) {
            if (std::find(before.begin(), before.end(), found) == before.end()) controller_ = ObjectRef::retain(found);
        }
        ASSERT_TRUE(controller_);
    }
    std::vector<gpointer> scroll_controllers() const {
        std::vector<gpointer> out;
        ObjectRef list = ObjectRef::adopt(gtk_widget_observe_controllers(view_.as<GtkWidget>()));
        for (guint i = 0; i < g_list_model_get_n_items(list.as<GListModel>()); ++i) {
            ObjectRef item = ObjectRef::adopt(g_list_model_get_item(list.as<GListModel>(), i));
            if (GTK_IS_EVENT_CONTROLLER_SCROLL(item.get())) out.push_back(item.get());
        }
        return out;
    }
    void TearDown() override { replace_event_sink(nullptr); }
    void wheel() {
        gboolean handled = TRUE;
        g_signal_emit_by_name(controller_.get(), "scroll", 0.0, 1.0, &handled);
        EXPECT_FALSE(handled);  // the view scrolls itself
    }

    std::vector<std::uint8_t> phases_;
    ObjectRef view_;
    ObjectRef controller_;
};

TEST_F(ScrollPhasesOnDisplay, WheelStepsReportOneScrollThenRest) {
    wheel();
    wheel();
    wheel();
    EXPECT_EQ(phases_, std::vector<std::uint8_t>{1});
    ASSERT_TRUE(wait_until("the rest reported once the settle timer ran", [&] { return phases_.size() == 2; }));
    EXPECT_EQ(phases_, (std::vector<std::uint8_t>{1, 0}));
}

TEST_F(ScrollPhasesOnDisplay, AFlingDeceleratesThenRests) {
    g_signal_emit_by_name(controller_.get(), "scroll-begin");
    wheel();  // steps inside a gesture say nothing new
    g_signal_emit_by_name(controller_.get(), "scroll-end");
    g_signal_emit_by_name(controller_.get(), "decelerate", 300.0, 40.0);
    EXPECT_EQ(phases_, (std::vector<std::uint8_t>{1, 2}));
    ASSERT_TRUE(wait_until("the rest reported once the settle timer ran", [&] { return phases_.size() == 3; }));
    EXPECT_EQ(phases_.back(), 0);
}

TEST_F(ScrollPhasesOnDisplay, AGestureEndingWithoutSpeedRestsAtOnce) {
    g_signal_emit_by_name(controller_.get(), "scroll-begin");
    g_signal_emit_by_name(controller_.get(), "scroll-end");
    ASSERT_TRUE(wait_until("the rest reported once the settle timer ran", [&] { return phases_.size() == 2; }));
    EXPECT_EQ(phases_, (std::vector<std::uint8_t>{1, 0}));
}

}  // namespace
}  // namespace qel_toolkit_gtk
