#pragma once
// A GdkPixbuf's pixels as a cairo image surface, with the same bytes GDK's own conversion
// (gdk_cairo_set_source_pixbuf) stores, so that the raster needs gdk-pixbuf but not GDK.

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "qel/cairo_handles.hpp"

namespace qel_raster::detail {

// An image surface like `target` (cairo_surface_create_similar_image) of the pixbuf's size: RGB24
// for a pixbuf without alpha, else ARGB32 with each colour multiplied by its alpha and rounded as
// GDK rounds. Null when cairo could not make it or the pixbuf is not 8-bit RGB or RGBA.
qel::CairoSurface surface_from_pixbuf(cairo_surface_t* target, const GdkPixbuf* pixbuf);

}  // namespace qel_raster::detail
