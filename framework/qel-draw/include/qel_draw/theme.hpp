#pragma once
// The theme palette of the calling thread. The UI thread installs the palette that matches the
// system appearance; until then, and on every other thread, a built-in palette chosen by QEL_THEME
// stands in. It lives beside the colour types so that `Color::resolve` needs no other layer.

#include "qel_draw/color.hpp"

namespace qel_draw::canvas {

// The built-in dark (true) or light (false) palette, with the dark flag equal to the argument.
Theme builtin_theme(bool dark);
// The calling thread's installed palette, else the built-in dark palette when QEL_THEME is exactly
// "dark", else the built-in light one. The environment is read at every call.
Theme current_theme();
// Installs the calling thread's palette, replacing any earlier one; nothing removes it again.
void set_theme_palette(const Theme& theme);

}  // namespace qel_draw::canvas
