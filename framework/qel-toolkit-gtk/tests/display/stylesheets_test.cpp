// libadwaita's stylesheets as the backend loads them: a window is styled by them from the first
// frame, in the appearance asked for before the display opened, and again after every switch; the
// programs the application starts do not inherit the theme it named for itself; a window framed
// where no compositor runs shows libadwaita's frame to the pixel.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qel_toolkit_gtk/capture.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/stylesheets.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_until;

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
        EXPECT_TRUE(wait_until("the window mapped and painted", [&] {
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

    // The pixels of a libadwaita application window with an empty content, framed as the display
    // frames it, once it has been painted.
    std::vector<std::uint8_t> framed_window(bool& solid, std::size_t& middle) {
        ObjectRef window = ObjectRef::retain(adw_window_new());
        GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_size_request(content, 60, 40);
        adw_window_set_content(ADW_WINDOW(window.as<GtkWidget>()), content);
        gtk_window_present(window.as<GtkWindow>());
        const std::uint32_t request = ++request_;
        EXPECT_TRUE(wait_until("the window mapped and painted", [&] {
            return gtk_widget_get_mapped(content) &&
                   std::holds_alternative<CapturePainted>(capture_after_paint(toolkit_, content, request));
        }));
        solid = gtk_widget_has_css_class(window.as<GtkWidget>(), "solid-csd");
        qel_core::tree::CaptureResult captured = capture_widget(window.as<GtkWidget>());
        gtk_window_destroy(window.as<GtkWindow>());
        if (!captured.has_value()) {
            ADD_FAILURE() << captured.error();
            return {};
        }
        middle = (static_cast<std::size_t>(captured->height / 2) * captured->width + captured->width / 2) * 4;
        return std::move(captured->pixels);
    }

    GtkToolkit toolkit_;
    std::uint32_t request_ = 0;
};

// libadwaita's own rule for a window's frame, as its stylesheet in use gives it: `selector {...}`.
std::string adwaita_rule(std::string_view selector) {
    GBytes* sheet =
        g_resources_lookup_data("/org/gnome/Adwaita/styles/base.css", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (sheet == nullptr) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(sheet, &size));
    const std::string_view text(data, size);
    std::string rule;
    const std::string opening = std::string(selector) + " {";
    if (const std::size_t at = text.find(opening); at != std::string_view::npos) {
        const std::size_t end = text.find('}', at);
        if (end != std::string_view::npos) rule = std::string(text.substr(at, end - at + 1));
    }
    g_bytes_unref(sheet);
    return rule;
}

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

namespace qel_toolkit_gtk {
namespace {

TEST_F(AdwaitaStylesheets, AWindowFramedWithoutACompositorShowsLibadwaitasFrameToThePixel) {
    // libadwaita draws this frame as inset shadows; the backend draws the same rings as a border
    // and outlines. Its own rules, put back over the backend's, are what the frame must look like.
    const std::string frame = adwaita_rule("window.solid-csd");
    const std::string backdrop = adwaita_rule("window.solid-csd:backdrop");
    ASSERT_NE(frame.find("inset"), std::string::npos) << frame;
    ASSERT_NE(backdrop.find("inset"), std::string::npos) << backdrop;
    ObjectRef adwaita = ObjectRef::adopt(gtk_css_provider_new());
    const std::string css = frame + "\n" + backdrop +
                            "\nwindow.solid-csd { border: none; outline: none; }"
                            "\nwindow.solid-csd > contents { outline: none; }";
    gtk_css_provider_load_from_data(adwaita.as<GtkCssProvider>(), css.data(), static_cast<gssize>(css.size()));
    GdkDisplay* display = gdk_display_get_default();
    for (AdwColorScheme scheme : {ADW_COLOR_SCHEME_FORCE_LIGHT, ADW_COLOR_SCHEME_FORCE_DARK}) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
        bool solid = false;
        std::size_t middle = 0;
        const std::vector<std::uint8_t> drawn = framed_window(solid, middle);
        if (!solid) GTEST_SKIP() << "this display composites windows: they are framed by their shadow";
        gtk_style_context_add_provider_for_display(display, adwaita.as<GtkStyleProvider>(),
                                                   GTK_STYLE_PROVIDER_PRIORITY_USER);
        const std::vector<std::uint8_t> expected = framed_window(solid, middle);
        gtk_style_context_remove_provider_for_display(display, adwaita.as<GtkStyleProvider>());
        ASSERT_EQ(drawn.size(), expected.size()) << "scheme " << scheme;
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(drawn == expected) << "scheme " << scheme;
        // The frame is there: the window's corner is not its background.
        EXPECT_FALSE(std::equal(drawn.begin(), drawn.begin() + 4, drawn.begin() + static_cast<long>(middle)));
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
