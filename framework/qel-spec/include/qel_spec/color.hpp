#pragma once
// Colours, paints and themes of the resource layer. The types and the per-thread palette are the
// canvas's own (so that the canvas resolves themed paints without this layer); this header names
// them here and adds the colour utilities.

#include "qel_pieces/draw.hpp"
#include "qel_pieces/theme.hpp"

namespace qel_spec {

using Rgba = qel_pieces::canvas::Rgba;
using ThemeRole = qel_pieces::canvas::ThemeRole;
using Theme = qel_pieces::canvas::Theme;
using Color = qel_pieces::canvas::Color;
using GradientStop = qel_pieces::canvas::GradientStop;
using Paint = qel_pieces::canvas::Paint;

using qel_pieces::canvas::builtin_theme;
using qel_pieces::canvas::current_theme;
using qel_pieces::canvas::set_theme_palette;

// Opaque black or white, whichever contrasts more with `background` by the WCAG relative
// luminance (ties give black). The background's alpha plays no part.
Rgba contrasting_text_color(const Rgba& background);

}  // namespace qel_spec
