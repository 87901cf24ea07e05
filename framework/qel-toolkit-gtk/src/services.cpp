#include "qel_toolkit_gtk/services.hpp"

#include <adwaita.h>

#include <string>

#include "qel/gobject_ref.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/stylesheets.hpp"

namespace qel_toolkit_gtk {

void quit(GtkToolkit& toolkit) {
    if (toolkit.application) g_application_quit(toolkit.application.as<GApplication>());
}

void open_uri(std::string_view uri) {
    GError* error = nullptr;
    ObjectRef context = ObjectRef::adopt(new_launch_context());
    g_app_info_launch_default_for_uri(std::string(uri).c_str(), context.as<GAppLaunchContext>(), &error);
    qel::GErrorHandle failure(error);
}

void set_color_scheme(std::uint8_t scheme) {
    AdwColorScheme chosen = ADW_COLOR_SCHEME_FORCE_DARK;
    if (scheme == 2) chosen = ADW_COLOR_SCHEME_DEFAULT;
    if (scheme == 0) chosen = ADW_COLOR_SCHEME_FORCE_LIGHT;
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), chosen);
}

bool is_dark() { return adw_style_manager_get_dark(adw_style_manager_get_default()) != FALSE; }

double text_scale_from_xft_dpi(int xft_dpi) { return xft_dpi > 0 ? xft_dpi / 1024.0 / 96.0 : 1.0; }

double text_scale() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return 1.0;
    int xft_dpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &xft_dpi, nullptr);
    return text_scale_from_xft_dpi(xft_dpi);
}

}  // namespace qel_toolkit_gtk
