#pragma once
// How canvas replay finds the pixels of a decoded image: image records carry only the id the
// backend's image table keeps the image under. The table installs a lookup on the UI thread; until
// then every id is unknown and image records draw nothing.

#include "qel/gobject_ref.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <functional>

namespace qel_raster {

// An owned reference to a pixbuf.
using PixbufRef = qel::ObjectRef;

// A new reference to the pixbuf of an image id, or null when no image has that id.
using ImagePixbufLookup = std::function<PixbufRef(std::uint64_t image_id)>;

// Installs the calling thread's lookup and returns the one it replaces (empty when none was set).
ImagePixbufLookup set_image_pixbuf_lookup(ImagePixbufLookup lookup);
// The installed lookup's answer; null when none is installed.
PixbufRef lookup_image_pixbuf(std::uint64_t image_id);

}  // namespace qel_raster
