#pragma once
// Reading objects back out of the per-thread image table (`ToolkitState::images`): the pixbuf a
// canvas image record draws, and the texture and pixbuf an encoder works from. Every object handed
// out is a new reference of the caller's; the table keeps its own.

#include "qel_raster/image_lookup.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/state.hpp"

#include <cstdint>
#include <optional>

namespace qel_toolkit_gtk {

// The pixbuf of an image id as draw lists carry it (a double): negative and NaN ids read as 0, ids
// beyond the 64-bit range as the largest. Null when the id has no entry or its entry no pixbuf.
qel_raster::PixbufRef image_pixbuf(double image_id);
qel_raster::PixbufRef image_pixbuf(std::uint64_t image_id);

struct ImageObjects {
    ObjectRef texture;
    ObjectRef pixbuf;  // may be empty
    PendingLoadState info;
};
// The entry's objects and fields, none for an unknown id.
std::optional<ImageObjects> image_objects(std::uint64_t image_id);

// Makes the image table the calling thread's source of pixbufs for canvas replay.
void install_image_table_lookup();

}  // namespace qel_toolkit_gtk
