#include "qel_toolkit_gtk/image_table.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include "qel/saturating.hpp"

namespace qel_toolkit_gtk {

qel_raster::PixbufRef image_pixbuf(double image_id) {
    return image_pixbuf(qel::saturating_cast<std::uint64_t>(image_id));
}

qel_raster::PixbufRef image_pixbuf(std::uint64_t image_id) {
    auto images = toolkit_state().images.borrow();
    auto found = images->find(image_id);
    if (found == images->end() || !found->second.pixbuf) return qel_raster::PixbufRef();
    return found->second.pixbuf;
}

std::optional<ImageObjects> image_objects(std::uint64_t image_id) {
    auto images = toolkit_state().images.borrow_mut();
    auto found = images->find(image_id);
    if (found == images->end()) return std::nullopt;
    ImageEntry& entry = found->second;
    // A decoded image keeps its pixels once, as the pixbuf canvases draw from; the texture a
    // picture shows is made from it when one first asks.
    if (!entry.texture && entry.pixbuf) {
        entry.texture = ObjectRef::adopt(gdk_texture_new_for_pixbuf(entry.pixbuf.as<GdkPixbuf>()));
    }
    return ImageObjects{entry.texture, entry.pixbuf,
                        PendingLoadState{entry.width, entry.height, entry.scale, entry.format, entry.has_alpha}};
}

void install_image_table_lookup() {
    (void)qel_raster::set_image_pixbuf_lookup([](std::uint64_t image_id) { return image_pixbuf(image_id); });
}

}  // namespace qel_toolkit_gtk
