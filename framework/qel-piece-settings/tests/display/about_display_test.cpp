// The native About window on a real display: what it shows of the app's About content.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/state.hpp"

namespace qel_piece_settings {
namespace {

void collect_row_titles(GtkWidget* widget, std::vector<std::string>& titles) {
    if (ADW_IS_PREFERENCES_ROW(widget)) titles.emplace_back(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(widget)));
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        collect_row_titles(child, titles);
    }
}

class AboutWindowDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
    void SetUp() override { qel_localization::set_locale("en"); }
};

TEST_F(AboutWindowDisplay, ShowsTheAppsNameVersionTaglineAndLinks) {
    qel::testing::ScopedEnv env;
    env.set("QEL_ICON_NAME", "org.example.Quindle");
    SettingsState state;
    About about;
    about.name = Text(std::string("Quindle Deluxe"));
    about.version = "3.0.3";
    about.build = "109";
    about.tagline = Text(std::string("Games behind one screen"));
    about.copyright = Text(std::string("© 2026 The Makers"));
    about.links = {{Text(std::string("Website")), "https://example.org"},
                   {Text(std::string("Source Code")), "https://example.org/source"}};
    about.privacy = "https://example.org/privacy";
    about.licences = Text(std::string("Licensed for play."));
    state.about = about;

    GtkWidget* window = gtk::build_about_window(state);
    ASSERT_TRUE(ADW_IS_ABOUT_WINDOW(window));
    auto* shown = ADW_ABOUT_WINDOW(window);
    EXPECT_STREQ(adw_about_window_get_application_name(shown), "Quindle Deluxe");
    EXPECT_STREQ(adw_about_window_get_version(shown), "3.0.3 (109)");
    EXPECT_STREQ(adw_about_window_get_comments(shown), "Games behind one screen");
    EXPECT_STREQ(adw_about_window_get_copyright(shown), "© 2026 The Makers");
    EXPECT_STREQ(adw_about_window_get_application_icon(shown), "org.example.Quindle");
    // The link titled like the website label is the website and is not listed again.
    EXPECT_STREQ(adw_about_window_get_website(shown), "https://example.org");
    std::vector<std::string> titles;
    collect_row_titles(window, titles);
    EXPECT_THAT(titles, ::testing::IsSupersetOf({"Source Code", "Privacy Policy"}));
    EXPECT_THAT(titles, ::testing::Not(::testing::Contains("Website")));
    gtk_window_destroy(GTK_WINDOW(window));
}

TEST_F(AboutWindowDisplay, FallsBackToTheDefaultNameAndLeavesOutAnEmptyBuild) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_ICON_NAME");
    SettingsState state;
    About about;
    about.version = "2.1";
    about.build = "";
    state.about = about;
    GtkWidget* window = gtk::build_about_window(state);
    EXPECT_STREQ(adw_about_window_get_application_name(ADW_ABOUT_WINDOW(window)), "Quindle");
    EXPECT_STREQ(adw_about_window_get_version(ADW_ABOUT_WINDOW(window)), "2.1");
    gtk_window_destroy(GTK_WINDOW(window));

    SettingsState without;
    EXPECT_EQ(gtk::build_about_window(without), nullptr);
    gtk::present_about_dialog(without);  // nothing to show: nothing happens
}

TEST(AboutAcknowledgements, LinesAreTrimmedAndBlankOnesLeftOut) {
    EXPECT_EQ(gtk::acknowledgement_lines("Ada\n\n  Grace Hopper \r\n"),
              (std::vector<std::string>{"Ada", "Grace Hopper"}));
    EXPECT_TRUE(gtk::acknowledgement_lines(" \n\t\r\n").empty());
    EXPECT_TRUE(gtk::acknowledgement_lines("").empty());
}

TEST_F(AboutWindowDisplay, OnlyVisibleWindowsCanCarryTheDialog) {
    GtkWidget* hidden = gtk_window_new();
    GtkWidget* shown = gtk_window_new();
    gtk_window_present(GTK_WINDOW(shown));
    std::vector<GtkWindow*> windows = gtk::visible_windows(gtk_window_get_toplevels());
    EXPECT_THAT(windows, ::testing::Contains(GTK_WINDOW(shown)));
    EXPECT_THAT(windows, ::testing::Not(::testing::Contains(GTK_WINDOW(hidden))));
    gtk_window_destroy(GTK_WINDOW(hidden));
    gtk_window_destroy(GTK_WINDOW(shown));
}

}  // namespace
}  // namespace qel_piece_settings
