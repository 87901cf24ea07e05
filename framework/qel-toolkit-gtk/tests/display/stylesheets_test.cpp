// libadwaita's stylesheets as the backend loads them: a window is styled by them from the first
// frame, in the appearance asked for before the display opened, and again after every switch; the
// programs the application starts do not inherit the theme it named for itself.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

#include "qel_toolkit_gtk/capture.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/stylesheets.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using testing::iterate_until;

struct Rgb {
    int r, g, b, a;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// libadwaita's window background in each appearance.
constexpr Rgb kDarkWindow{0x24, 0x24, 0x24, 255};
constexpr Rgb kLightWindow{0xfa, 0xfa, 0xfa, 255};

class AdwaitaStylesheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_unsetenv("GTK_THEME");
        // As the program does: the appearance is chosen before the display opens.
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_FORCE_DARK);
        claim_theme_before_display();
        ASSERT_TRUE(gtk_init_check());
        adw_init();
        install_adwaita_stylesheets();
    }

    // The colour of a fresh undecorated window's background, once it has been painted.
    Rgb window_background() {
        ObjectRef window = ObjectRef::retain(gtk_window_new());
        GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_size_request(content, 40, 30);
        gtk_window_set_child(window.as<GtkWindow>(), content);
        gtk_window_set_decorated(window.as<GtkWindow>(), FALSE);
        gtk_window_present(window.as<GtkWindow>());
        const std::uint32_t request = ++request_;
        EXPECT_TRUE(iterate_until([&] {
            return gtk_widget_get_mapped(content) &&
                   std::holds_alternative<CapturePainted>(capture_after_paint(toolkit_, content, request));
        }));
        qel_core::tree::CaptureResult captured = capture_widget(window.as<GtkWidget>());
        gtk_window_destroy(window.as<GtkWindow>());
        if (!captured.has_value()) {
            ADD_FAILURE() << captured.error();
            return {};
        }
        const std::size_t at =
            (static_cast<std::size_t>(captured->height / 2) * captured->width + captured->width / 2) * 4;
        return {captured->pixels[at], captured->pixels[at + 1], captured->pixels[at + 2], captured->pixels[at + 3]};
    }

    GtkToolkit toolkit_;
    std::uint32_t request_ = 0;
};

TEST_F(AdwaitaStylesheets, WindowsTakeTheAppearanceChosenFirstAndEverySwitchAfter) {
    EXPECT_EQ(window_background(), kDarkWindow);
    for (auto [scheme, expected] :
         {std::pair{ADW_COLOR_SCHEME_FORCE_LIGHT, kLightWindow}, std::pair{ADW_COLOR_SCHEME_FORCE_DARK, kDarkWindow},
          std::pair{ADW_COLOR_SCHEME_FORCE_LIGHT, kLightWindow}}) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
        EXPECT_EQ(window_background(), expected) << "scheme " << scheme;
    }
}

TEST_F(AdwaitaStylesheets, ProgramsStartedByTheApplicationDoNotInheritItsTheme) {
    ASSERT_NE(g_getenv("GTK_THEME"), nullptr);
    ObjectRef context = ObjectRef::adopt(new_launch_context());
    char** environment = g_app_launch_context_get_environment(context.as<GAppLaunchContext>());
    EXPECT_EQ(g_environ_getenv(environment, "GTK_THEME"), nullptr);
    EXPECT_NE(g_environ_getenv(environment, "PATH"), nullptr);
    g_strfreev(environment);
}

}  // namespace
}  // namespace qel_toolkit_gtk
