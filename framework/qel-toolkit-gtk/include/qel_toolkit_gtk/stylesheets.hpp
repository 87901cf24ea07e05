#pragma once
// libadwaita's stylesheets, loaded once at start-up whatever the appearance.
//
// Left to itself, libadwaita 1.2 parses its quarter-megabyte widget stylesheet twice when the
// application starts dark (once as its style manager learns the appearance, once more as it
// finishes setting up), and GTK first parses its own default theme in full, which libadwaita
// replaces at once. The backend names GTK's empty theme before the display opens, so neither
// happens, and loads libadwaita's stylesheets itself, again when the appearance or the contrast
// changes.

#include <gio/gio.h>

namespace qel_toolkit_gtk {

// Before the display opens. Does nothing where the user chose a theme (GTK_THEME): GTK and
// libadwaita then load that one, as they would without the backend.
void claim_theme_before_display();

// Once libadwaita is initialised: adds its stylesheets for the default display and follows its
// style manager. Does nothing unless the theme was claimed.
void install_adwaita_stylesheets();

// A launch context for the programs the application starts: the theme the backend named for its
// own process is not passed on to them.
GAppLaunchContext* new_launch_context();

}  // namespace qel_toolkit_gtk
