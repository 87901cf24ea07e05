// libadwaita's stylesheets, loaded by the backend: see stylesheets.hpp for why.

#include "qel_toolkit_gtk/stylesheets.hpp"

#include <adwaita.h>

#include <atomic>
#include <string>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/style.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kThemeVariable = "GTK_THEME";
// GTK's empty theme, the one libadwaita itself names.
constexpr const char* kEmptyTheme = "Adwaita-empty";

// The environment is the process's: so is the claim.
std::atomic<bool> claimed{false};

struct Stylesheets {
    ObjectRef widgets;
    ObjectRef colours;
    ObjectRef solid_frame;
    // What the widgets' and the colours' sheets hold, so a notification that changes neither parses
    // nothing.
    int widgets_contrast = -1;
    int colours_dark = -1;
};

// Where no compositor runs, GTK gives a window the frame class `solid-csd` in place of its shadow,
// and libadwaita draws that frame as three inset shadows over the window's padding. GTK's renderers
// work an inset shadow out over every pixel of the box it belongs to, and each frame of a window in
// motion is painted whole where the display keeps no earlier frame to draw over (an X server
// without a compositor, through software GL): the three cost more than the rest of the frame. The
// same rings, pixel for pixel, are a border of the header's colour, an outline laid over its
// outermost pixel and an outline around the window's contents, all plain rectangles to the
// renderer. The lines are the window's text colour at 15 % of its strength (50 % in high
// contrast), as in libadwaita's stylesheets; where a compositor runs nothing here applies.
std::string solid_frame_css(bool high_contrast) {
    const char* line = high_contrast ? "alpha(currentColor, 0.5)" : "alpha(currentColor, 0.15)";
    return std::string(
               "window.solid-csd { box-shadow: none; padding: 1px; border: 4px solid @headerbar_bg_color; "
               "outline: 1px solid ") +
           line +
           "; outline-offset: -1px; }\n"
           "window.solid-csd:backdrop { box-shadow: none; border-color: @headerbar_backdrop_color; }\n"
           "window.solid-csd > contents { outline: 1px solid " +
           line + "; outline-offset: 0; }\n";
}

Stylesheets& stylesheets() { return PerThread<Stylesheets>::get(); }

void load(AdwStyleManager* style) {
    Stylesheets& sheets = stylesheets();
    const int high_contrast = adw_style_manager_get_high_contrast(style) ? 1 : 0;
    const int dark = adw_style_manager_get_dark(style) ? 1 : 0;
    if (high_contrast != sheets.widgets_contrast) {
        gtk_css_provider_load_from_resource(
            sheets.widgets.as<GtkCssProvider>(),
            high_contrast ? "/org/gnome/Adwaita/styles/base-hc.css" : "/org/gnome/Adwaita/styles/base.css");
        const std::string frame = solid_frame_css(high_contrast != 0);
        gtk_css_provider_load_from_data(sheets.solid_frame.as<GtkCssProvider>(), frame.data(),
                                        static_cast<gssize>(frame.size()));
        sheets.widgets_contrast = high_contrast;
    }
    if (dark != sheets.colours_dark) {
        gtk_css_provider_load_from_resource(
            sheets.colours.as<GtkCssProvider>(),
            dark ? "/org/gnome/Adwaita/styles/defaults-dark.css" : "/org/gnome/Adwaita/styles/defaults-light.css");
        sheets.colours_dark = dark;
    }
    forget_role_colors();
}

}  // namespace

void claim_theme_before_display() {
    // Only ever added, never removed: other threads may read the environment meanwhile, and an
    // added variable leaves the list they read intact.
    if (g_getenv(kThemeVariable) != nullptr) return;
    g_setenv(kThemeVariable, kEmptyTheme, TRUE);
    claimed = true;
}

void install_adwaita_stylesheets() {
    Stylesheets& sheets = stylesheets();
    GdkDisplay* display = gdk_display_get_default();
    if (!claimed || display == nullptr || sheets.widgets) return;
    AdwStyleManager* style = adw_style_manager_get_for_display(display);
    // The order and priority libadwaita gives them: the colours are defined after the widgets.
    sheets.widgets = ObjectRef::adopt(gtk_css_provider_new());
    sheets.colours = ObjectRef::adopt(gtk_css_provider_new());
    sheets.solid_frame = ObjectRef::adopt(gtk_css_provider_new());
    for (const ObjectRef* provider : {&sheets.widgets, &sheets.colours, &sheets.solid_frame}) {
        gtk_style_context_add_provider_for_display(display, provider->as<GtkStyleProvider>(),
                                                   GTK_STYLE_PROVIDER_PRIORITY_THEME);
    }
    load(style);
    for (const char* property : {"notify::dark", "notify::high-contrast"}) {
        connect_guarded<void(AdwStyleManager*, GParamSpec*)>(
            style, property, [](AdwStyleManager* changed, GParamSpec*) { load(changed); });
    }
}

GAppLaunchContext* new_launch_context() {
    GAppLaunchContext* context = g_app_launch_context_new();
    if (claimed) g_app_launch_context_unsetenv(context, kThemeVariable);
    return context;
}

}  // namespace qel_toolkit_gtk
