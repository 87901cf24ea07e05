#pragma once
// Application-level services the core asks for: quitting, opening a URI, the colour scheme, and
// the system's dark mode and text scale.

#include "qel_toolkit_gtk/toolkit.hpp"

#include <cstdint>
#include <string_view>

namespace qel_toolkit_gtk {

// Nothing before the application exists.
void quit(GtkToolkit& toolkit);
// In the default handler; a failure is dropped.
void open_uri(std::string_view uri);
// 2 follows the system, 0 forces light, any other value dark.
void set_color_scheme(std::uint8_t scheme);
bool is_dark();
// "gtk-xft-dpi" / 1024 / 96; 1 without settings or for a value of 0 or less.
double text_scale();
double text_scale_from_xft_dpi(int xft_dpi);

}  // namespace qel_toolkit_gtk
