#pragma once
// Pictures and icons from names: SVG documents drawn by `QelSvgPaintable` (librsvg, optionally
// recoloured with a tint so icons follow the appearance), raster files recoloured the same way, and
// icon names the display's icon theme serves from the per-executable icon cache.

#include "qel_spec/color.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel_toolkit_gtk {

namespace vector {

// A paintable of the SVG file (intrinsic size, or `size` pixels square when `sized`), drawn in the
// tint's colour (keeping the document's alpha) when one is given; none when the file does not load.
std::optional<ObjectRef> load_svg(const std::string& path, std::optional<qel_spec::Rgba> tint, bool sized, int size);
bool is_svg_paintable(gpointer object);
// Whether the paintable was loaded from exactly this path.
bool same_svg_source(GdkPaintable* paintable, const std::string& path);
// A new tint (none draws the document's own colours); the paintable redraws.
void set_svg_tint(GdkPaintable* paintable, std::optional<qel_spec::Rgba> tint);
// The SVG data rendered at `pixels` (the longer side) as a pixbuf; none when it does not parse.
std::optional<ObjectRef> render_svg_to_pixbuf(std::string_view data, int pixels);

}  // namespace vector

// The default icon tint: white in the dark appearance, grey 26/255 in the light one.
qel_spec::Rgba default_icon_tint();

// A 20-pixel icon for an image or vector icon name, tinted with `tint` or the default tint; null
// when the name finds nothing that loads.
GtkWidget* image_widget_for(std::string_view name, std::optional<qel_spec::Rgba> tint);
// The icon-theme name of a vector icon, rendered into the icon cache (again when its SVG changed).
std::optional<std::string> resolve_icon(std::string_view name);
// A transparent icon, for places that need an icon to keep their alignment.
std::optional<std::string> blank_icon_name();

}  // namespace qel_toolkit_gtk
