#pragma once
// Colours, paints and themes of the resource layer. The types are the canvas's own (so that the
// canvas resolves themed paints without this layer); this header names them here and adds the
// per-thread theme.

#include "qel_pieces/draw.hpp"

namespace qel_spec {

using Rgba = qel_pieces::canvas::Rgba;
using ThemeRole = qel_pieces::canvas::ThemeRole;
using Theme = qel_pieces::canvas::Theme;
using Color = qel_pieces::canvas::Color;
using GradientStop = qel_pieces::canvas::GradientStop;
using Paint = qel_pieces::canvas::Paint;

// The calling thread's installed palette, else the built-in dark palette when QEL_THEME is exactly
// "dark", else the built-in light one. The environment is read at every call.
Theme current_theme();
// Installs the calling thread's palette, replacing any earlier one.
void set_theme_palette(const Theme& theme);
Theme builtin_theme(bool dark);

}  // namespace qel_spec
