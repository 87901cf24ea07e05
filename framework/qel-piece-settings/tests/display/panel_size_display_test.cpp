// The embedded settings panel and a settings row element take exactly the box the element tree
// gives them: the backend sizes the element's widget by its size request, and the shell or the row
// inside follows that request, also when it changes; each page scrolls inside its height.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>

#include "qel/gobject_ref.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/row.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_test/main_loop.hpp"
#include "settings_display_support.hpp"

namespace qel_piece_settings {
namespace {

using qel_test::wait_until;

// No window of that root: the panel is embedded.
ShellProps sized_panel_props() { return display_support::two_page_shell("general", 54321); }

class SettingsPanelSize : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
};

TEST_F(SettingsPanelSize, TheEmbeddedShellFillsTheElementsBoxAndFollowsItsChanges) {
    qel_toolkit_gtk::GtkToolkit toolkit;
    qel::ObjectRef panel_widget =
        qel::ObjectRef::adopt(gtk::panel_create(toolkit, qel_core::AnyValue(sized_panel_props()), 17));
    GtkWidget* fixed = panel_widget.as<GtkWidget>();
    GtkWidget* stack = gtk::panel_shell(fixed);
    ASSERT_TRUE(ADW_IS_VIEW_STACK(stack));
    GtkWidget* column = gtk_widget_get_parent(stack);
    ASSERT_NE(column, nullptr);

    // As the backend does after a layout pass.
    gtk_widget_set_size_request(fixed, 420, 300);
    GtkWidget* window = gtk_window_new();
    // Roomier than the panel, so the window never has to grow with it.
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_child(GTK_WINDOW(window), fixed);
    gtk_window_present(GTK_WINDOW(window));
    EXPECT_TRUE(wait_until("the column given a width", [column] { return gtk_widget_get_width(column) > 0; }));
    EXPECT_EQ(gtk_widget_get_width(column), 420);
    EXPECT_EQ(gtk_widget_get_height(column), 300);
    EXPECT_EQ(gtk_widget_get_width(stack), 420);

    gtk_widget_set_size_request(fixed, 520, 360);
    EXPECT_TRUE(wait_until("the column resized", [column] { return gtk_widget_get_width(column) != 420; }));
    EXPECT_EQ(gtk_widget_get_width(column), 520);
    EXPECT_EQ(gtk_widget_get_height(column), 360);

    // Every page's scrolling area takes the height the stack gives it.
    for (const char* name : {"general", "sound"}) {
        SCOPED_TRACE(name);
        GtkWidget* page = adw_view_stack_get_child_by_name(ADW_VIEW_STACK(stack), name);
        ASSERT_NE(page, nullptr);
        GtkWidget* scrolled = display_support::find_widget_of_type(page, GTK_TYPE_SCROLLED_WINDOW);
        ASSERT_NE(scrolled, nullptr);
        EXPECT_TRUE(gtk_widget_get_vexpand(scrolled));
    }

    gtk_window_set_child(GTK_WINDOW(window), nullptr);
    gtk::panel_unmount(toolkit, fixed);
    gtk_window_destroy(GTK_WINDOW(window));
    panel_widget.reset();
    EXPECT_TRUE(qel_test::wait_for_idle());
}

TEST_F(SettingsPanelSize, ARowElementSpansTheElementsBox) {
    qel_toolkit_gtk::GtkToolkit toolkit;
    const std::uint64_t key = next_settings_id();
    RowProps props{"Volume", "", key, std::nullopt, 0, 0, 1};
    qel::ObjectRef row_widget = qel::ObjectRef::retain(gtk::row_create(toolkit, qel_core::AnyValue(props), 23));
    GtkWidget* fixed = row_widget.as<GtkWidget>();
    GtkWidget* list = gtk_widget_get_first_child(fixed);
    ASSERT_TRUE(GTK_IS_LIST_BOX(list));
    EXPECT_TRUE(gtk_widget_has_css_class(list, "qel-settings-list"));

    gtk_widget_set_size_request(fixed, 380, 56);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_child(GTK_WINDOW(window), fixed);
    gtk_window_present(GTK_WINDOW(window));
    EXPECT_TRUE(wait_until("the list given a width", [list] { return gtk_widget_get_width(list) > 0; }));
    EXPECT_EQ(gtk_widget_get_width(list), 380);
    EXPECT_EQ(gtk_widget_get_height(list), 56);

    gtk_window_set_child(GTK_WINDOW(window), nullptr);
    gtk::row_unmount(toolkit, fixed);
    gtk_window_destroy(GTK_WINDOW(window));
    row_widget.reset();
    EXPECT_TRUE(qel_test::wait_for_idle());
}

}  // namespace
}  // namespace qel_piece_settings
