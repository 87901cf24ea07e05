// Popovers, toasts and the closing of answered alerts on a real display.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/presentations.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/windows.hpp"
#include "qel_test/main_loop.hpp"
#include "message_dialogs.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_test::wait_until;

int count_named(GtkWidget* widget, const char* css_name) {
    int count = g_strcmp0(gtk_widget_get_css_name(widget), css_name) == 0 ? 1 : 0;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        count += count_named(child, css_name);
    }
    return count;
}

class Presentations : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events_.emplace_back(target, e.kind); });
        window_ = ObjectRef::retain(gtk_window_new());
        overlay_ = adw_toast_overlay_new();
        anchor_ = gtk_button_new_with_label("anchor");
        adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(overlay_), anchor_);
        gtk_window_set_child(window_.as<GtkWindow>(), overlay_);
        gtk_window_set_default_size(window_.as<GtkWindow>(), 300, 200);
        gtk_window_present(window_.as<GtkWindow>());
        ASSERT_TRUE(wait_until("the anchor mapped", [&] { return gtk_widget_get_mapped(anchor_); }));
    }
    void TearDown() override {
        replace_event_sink(nullptr);
        gtk_window_destroy(window_.as<GtkWindow>());
    }

    // Waits for a frame to end and for the idles queued until then to run: a close reported late
    // has been reported by then.
    void settle() {
        EXPECT_TRUE(qel_test::wait_for_frame(anchor_));
        EXPECT_TRUE(qel_test::wait_for_idle());
    }
    int popover_closed_count() const {
        int count = 0;
        for (const auto& [target, kind] : events_) count += target == kNode && kind == EventKind::PopoverClosed ? 1 : 0;
        return count;
    }

    static constexpr std::uint64_t kNode = 77;
    std::vector<std::pair<std::uint64_t, EventKind>> events_;
    ObjectRef window_;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* anchor_ = nullptr;
};

TEST_F(Presentations, APopoverClosedByTheUserReportsOnceAndADismissReportsNothing) {
    ObjectRef content = ObjectRef::retain(gtk_label_new("inside"));
    g_object_ref_sink(content.get());
    ASSERT_TRUE(present_popover(anchor_, content.as<GtkWidget>(), kNode, 99.2, 40));
    GtkWidget* popover = gtk_widget_get_ancestor(content.as<GtkWidget>(), GTK_TYPE_POPOVER);
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(gtk_widget_get_parent(popover), anchor_);
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(content.as<GtkWidget>(), &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 40);
    ASSERT_TRUE(wait_until("the popover mapped", [&] { return gtk_widget_get_mapped(popover); }));

    // The user closes it (autohide): reported, and it stays parented until the core dismisses it.
    gtk_popover_popdown(GTK_POPOVER(popover));
    ASSERT_TRUE(wait_until("the user's close reported", [&] { return popover_closed_count() == 1; }));
    EXPECT_EQ(gtk_widget_get_parent(popover), anchor_);
    dismiss_popover(content.as<GtkWidget>());
    EXPECT_EQ(gtk_widget_get_parent(content.as<GtkWidget>()), nullptr);
    EXPECT_EQ(count_named(anchor_, "popover"), 0);
    settle();
    EXPECT_EQ(popover_closed_count(), 1);

    // Shown again and dismissed by the core while open: no report at all.
    events_.clear();
    ASSERT_TRUE(present_popover(anchor_, content.as<GtkWidget>(), kNode, 10, 10));
    dismiss_popover(content.as<GtkWidget>());
    settle();
    EXPECT_EQ(popover_closed_count(), 0);
    // A view in no popover is left alone.
    dismiss_popover(anchor_);
    EXPECT_EQ(gtk_widget_get_parent(anchor_), overlay_);
}

TEST(PopoverLength, RoundsUpSaturatesAndTakesNanAsZero) {
    EXPECT_EQ(popover_length(99.2), 100);
    EXPECT_EQ(popover_length(40), 40);
    EXPECT_EQ(popover_length(-3.5), -3);
    EXPECT_EQ(popover_length(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(popover_length(1e12), std::numeric_limits<int>::max());
}

TEST_F(Presentations, ToastsGoToTheOverlayOrThePreferencesDialogElseNowhere) {
    show_toast(anchor_, "Saved");
    EXPECT_EQ(count_named(overlay_, "toast"), 1);

    // A view outside any overlay: dropped.
    ObjectRef loose = ObjectRef::retain(gtk_label_new("loose"));
    g_object_ref_sink(loose.get());
    show_toast(loose.as<GtkWidget>(), "Lost");
    EXPECT_EQ(count_named(overlay_, "toast"), 1);

    // The root view of a preferences dialog: the dialog's own toasts.
    auto record = std::make_shared<shell::ShellWindow>();
    record->root_view = loose;
    ObjectRef preferences = ObjectRef::retain(adw_preferences_window_new());
    *record->dialog.borrow_mut() = preferences;
    shell_windows().borrow_mut()->push_back(record);
    show_toast(loose.as<GtkWidget>(), "Applied");
    EXPECT_EQ(count_named(preferences.as<GtkWidget>(), "toast"), 1);
    std::erase(*shell_windows().borrow_mut(), record);
    gtk_window_destroy(preferences.as<GtkWindow>());
}

TEST_F(Presentations, AnAnsweredAlertThatRefusesToCloseIsClosedOnALaterFrame) {
    GtkToolkit toolkit;
    qel_core::present::Alert alert{"Quit?", {{"Quit", qel_core::present::ButtonRole::Primary}}, std::nullopt};
    present_alert(toolkit, 5, qel_core::present::PresentationSpec{alert});
    GtkWidget* dialog = testing::last_message_dialog();
    ASSERT_NE(dialog, nullptr);
    ObjectRef held = ObjectRef::retain(dialog);
    ASSERT_TRUE(wait_until("the dialog mapped", [&] { return gtk_widget_get_mapped(dialog); }));
    int requests = 0;
    g_signal_connect(dialog, "close-request",
                     G_CALLBACK(+[](GtkWindow*, int* seen) -> gboolean { return ++*seen <= 2 ? TRUE : FALSE; }),
                     &requests);
    adw_message_dialog_response(ADW_MESSAGE_DIALOG(dialog), "0");
    EXPECT_TRUE(gtk_widget_get_visible(dialog));
    ASSERT_TRUE(wait_until("the dialog hidden", [&] { return !gtk_widget_get_visible(dialog); }));
    EXPECT_GE(requests, 3);
    int answers = 0;
    for (const auto& [target, kind] : events_) answers += kind == EventKind::Presentation ? 1 : 0;
    EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace qel_toolkit_gtk
