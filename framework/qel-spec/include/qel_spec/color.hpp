#pragma once
// Colours, paints and themes of the resource layer. The types and the per-thread palette are the
// canvas's own (so that the canvas resolves themed paints without this layer); this header names
// them here and adds the colour utilities. Only the small colour header is included: the paint
// types are declared, and the code that looks inside a paint includes qel_draw/draw.hpp.

#include "qel_draw/color.hpp"
#include "qel_draw/theme.hpp"

namespace qel_draw::canvas {
struct GradientStop;
struct Paint;
}  // namespace qel_draw::canvas

namespace qel_spec {

using Rgba = qel_draw::canvas::Rgba;
using ThemeRole = qel_draw::canvas::ThemeRole;
using Theme = qel_draw::canvas::Theme;
using Color = qel_draw::canvas::Color;
using GradientStop = qel_draw::canvas::GradientStop;
using Paint = qel_draw::canvas::Paint;

using qel_draw::canvas::builtin_theme;
using qel_draw::canvas::current_theme;
using qel_draw::canvas::set_theme_palette;

// Opaque black or white, whichever contrasts more with `background` by the WCAG relative
// luminance (ties give black). The background's alpha plays no part.
Rgba contrasting_text_color(const Rgba& background);

}  // namespace qel_spec
