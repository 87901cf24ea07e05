// The navigation view on a real display: pushes show the new page, Escape and the back button go
// back one page and tell the core, and the core's removal of the page left behind keeps the view
// on the page below.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <vector>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_until;

gboolean press_key(GtkWidget* view, guint keyval, GdkModifierType state = GdkModifierType(0)) {
    gboolean handled = FALSE;
    ObjectRef observed = ObjectRef::adopt(gtk_widget_observe_controllers(view));
    auto* controllers = observed.as<GListModel>();
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !handled; ++i) {
        ObjectRef controller = ObjectRef::adopt(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller.get()))
            g_signal_emit_by_name(controller.get(), "key-pressed", keyval, 0u, state, &handled);
    }
    return handled;
}

// The view's back button: the first button in it, depth first.
GtkWidget* navigation_back_button(GtkWidget* view) {
    for (GtkWidget* child = gtk_widget_get_first_child(view); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_BUTTON(child)) return child;
        if (GtkWidget* found = navigation_back_button(child)) return found;
    }
    return nullptr;
}

class NavigationOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, qel_core::NativeEvent event) {
            if (event.kind == qel_core::EventKind::BackRequested && event.as<bool>() != nullptr)
                backs_.push_back({target, *event.as<bool>()});
        });
        nav_ = ObjectRef::retain(build_navigation_view(5));
        window_ = gtk_window_new();
        gtk_window_set_child(GTK_WINDOW(window_), nav_.as<GtkWidget>());
        gtk_window_present(GTK_WINDOW(window_));
        ASSERT_TRUE(
            wait_until("the navigation view mapped", [&] { return gtk_widget_get_mapped(nav_.as<GtkWidget>()); }));
    }
    void TearDown() override {
        gtk_window_destroy(GTK_WINDOW(window_));
        nav_ = ObjectRef();
        set_event_sink(nullptr);
    }
    GtkWidget* view() const { return nav_.as<GtkWidget>(); }

    std::vector<std::pair<std::uint64_t, bool>> backs_;
    ObjectRef nav_;
    GtkWidget* window_ = nullptr;
};

TEST_F(NavigationOnDisplay, PushesAndPopsWithEscapeAndTheBackButton) {
    GtkWidget* first = gtk_label_new("first");
    GtkWidget* second = gtk_label_new("second");
    GtkWidget* third = gtk_label_new("third");
    ASSERT_TRUE(attach_nav_child(view(), first, 0));
    EXPECT_FALSE(press_key(view(), GDK_KEY_Escape)) << "Escape on the first page belongs to the window";
    ASSERT_TRUE(attach_nav_child(view(), second, 1));
    EXPECT_EQ(navigation_visible_page(view()), second);
    EXPECT_EQ(navigation_depth(view()), 2u);

    // Escape with a modifier is someone else's shortcut.
    EXPECT_FALSE(press_key(view(), GDK_KEY_Escape, GDK_CONTROL_MASK));
    EXPECT_TRUE(press_key(view(), GDK_KEY_Escape));
    EXPECT_EQ(navigation_visible_page(view()), first);
    EXPECT_EQ(backs_, (std::vector<std::pair<std::uint64_t, bool>>{{5, true}}));
    // The core removes the page the user left; the view stays where it is.
    EXPECT_TRUE(detach_nav_child(view(), second));
    EXPECT_EQ(navigation_visible_page(view()), first);
    EXPECT_EQ(navigation_depth(view()), 1u);

    // Pushed again, and left through the back button this time.
    ASSERT_TRUE(attach_nav_child(view(), third, 1));
    EXPECT_EQ(navigation_visible_page(view()), third);
    EXPECT_TRUE(navigation_go_back(view()));
    EXPECT_EQ(navigation_visible_page(view()), first);
    EXPECT_EQ(backs_.size(), 2u);
    EXPECT_FALSE(navigation_go_back(view())) << "the first page has nothing to go back to";

    ObjectRef label = ObjectRef::retain(gtk_label_new("not a navigation view"));
    ObjectRef page = ObjectRef::retain(gtk_label_new("x"));
    EXPECT_FALSE(attach_nav_child(label.as<GtkWidget>(), page.as<GtkWidget>(), 0));
}

TEST_F(NavigationOnDisplay, ALockedTopPageOffersNoWayBackAndTheAppsPopIsNotReported) {
    GtkWidget* first = gtk_label_new("first");
    GtkWidget* second = gtk_label_new("second");
    GtkWidget* third = gtk_label_new("third");
    ASSERT_TRUE(attach_nav_child(view(), first, 0));
    ASSERT_TRUE(attach_nav_child(view(), second, 1));
    GtkWidget* back = navigation_back_button(view());
    ASSERT_TRUE(back != nullptr && GTK_IS_BUTTON(back));
    EXPECT_TRUE(gtk_widget_get_visible(back));

    GtkToolkit toolkit;
    update_view(toolkit, view(), "qel.nav", qel_core::AnyValue(NavLockTopUpdate{true}));
    EXPECT_FALSE(navigation_can_go_back(view()));
    EXPECT_FALSE(gtk_widget_get_visible(back));
    EXPECT_FALSE(press_key(view(), GDK_KEY_Escape));
    EXPECT_FALSE(navigation_go_back(view()));
    EXPECT_EQ(navigation_visible_page(view()), second);

    // The lock belongs to its page: a page pushed over it can be left, back to the locked one.
    ASSERT_TRUE(attach_nav_child(view(), third, 2));
    EXPECT_TRUE(navigation_can_go_back(view()));
    EXPECT_TRUE(press_key(view(), GDK_KEY_Escape));
    EXPECT_EQ(navigation_visible_page(view()), second);
    EXPECT_FALSE(navigation_can_go_back(view()));
    update_view(toolkit, view(), "qel.nav", qel_core::AnyValue(NavLockTopUpdate{false}));
    EXPECT_TRUE(navigation_can_go_back(view()));
    EXPECT_TRUE(gtk_widget_get_visible(back));
    backs_.clear();

    // The app's own pop goes back without telling the core.
    update_view(toolkit, view(), "qel.nav", qel_core::AnyValue(NavPopUpdate{}));
    EXPECT_EQ(navigation_visible_page(view()), first);
    EXPECT_TRUE(backs_.empty());
    update_view(toolkit, view(), "qel.nav", qel_core::AnyValue(NavPopUpdate{}));
    EXPECT_EQ(navigation_visible_page(view()), first);
}

}  // namespace
}  // namespace qel_toolkit_gtk
