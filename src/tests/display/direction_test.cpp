// Choosing Arabic mirrors the widgets no element places, as it mirrors the home grid and the game
// pages: the window's header bar with its buttons and the preferences window, and choosing another
// language turns them back.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include "qel/gobject_ref.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "quindle/app.hpp"

namespace quindle {
namespace {

TEST(LayoutDirection, TheHeaderBarAndThePreferencesWindowMirrorUnderArabicAndTurnBack) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_LOCALE");
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    // The program as it starts in English: the language is chosen later, in the settings.
    qel_core::set_layout_rtl(false);
    qel::ObjectRef root = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
    qel_core::tree::BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, root, 720, 780);
    qel_localization_ui::install_app(app_catalog_entries(), "en");
    qel_localization::set_locale("en");
    qel_reactive::flush();

    GtkWidget* window = gtk_window_new();
    GtkWidget* header = adw_header_bar_new();
    GtkWidget* menu = gtk_menu_button_new();
    adw_header_bar_pack_end(ADW_HEADER_BAR(header), menu);
    gtk_window_set_titlebar(GTK_WINDOW(window), header);
    GtkWidget* preferences = adw_preferences_window_new();
    GtkWidget* page = adw_preferences_page_new();
    adw_preferences_window_add(ADW_PREFERENCES_WINDOW(preferences), ADW_PREFERENCES_PAGE(page));

    struct Case {
        const char* locale;
        GtkTextDirection direction;
    };
    for (const Case& each : {Case{"en", GTK_TEXT_DIR_LTR}, Case{"ar", GTK_TEXT_DIR_RTL}, Case{"de", GTK_TEXT_DIR_LTR},
                             Case{"ar", GTK_TEXT_DIR_RTL}}) {
        qel_localization::set_locale(each.locale);
        qel_reactive::flush();
        EXPECT_EQ(qel_core::layout_is_rtl(), each.direction == GTK_TEXT_DIR_RTL) << each.locale;
        for (GtkWidget* widget : {window, header, menu, preferences, page})
            EXPECT_EQ(gtk_widget_get_direction(widget), each.direction)
                << each.locale << " " << G_OBJECT_TYPE_NAME(widget);
    }
    // A window built while Arabic is in force opens mirrored.
    GtkWidget* later = adw_preferences_window_new();
    EXPECT_EQ(gtk_widget_get_direction(later), GTK_TEXT_DIR_RTL);

    qel_localization::set_locale("en");
    qel_reactive::flush();
    gtk_window_destroy(GTK_WINDOW(later));
    gtk_window_destroy(GTK_WINDOW(preferences));
    gtk_window_destroy(GTK_WINDOW(window));
    qel_core::tree::install(nullptr);
}

}  // namespace
}  // namespace quindle
