#pragma once
// Owning handles for the cairo objects the program makes. Header-only: the includer links cairo.

#include "qel/c_handle.hpp"

#include <cairo/cairo.h>

namespace qel {

using CairoContext = CHandle<cairo_t, &cairo_destroy>;
using CairoSurface = CHandle<cairo_surface_t, &cairo_surface_destroy>;
using CairoPattern = CHandle<cairo_pattern_t, &cairo_pattern_destroy>;
using CairoPath = CHandle<cairo_path_t, &cairo_path_destroy>;
using CairoFontOptions = CHandle<cairo_font_options_t, &cairo_font_options_destroy>;

}  // namespace qel
