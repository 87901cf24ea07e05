#pragma once
// Images a test's replay can draw: while one of these lives, each image id it was given is a
// raster of its own size and colour, so that a frame's pictures are painted rather than skipped.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <map>
#include <utility>

#include "qel_raster/image_lookup.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

namespace gamekit::test {

class StandInImages {
public:
    struct Raster {
        std::uint64_t id = 0;
        int width = 1, height = 1;
        std::uint32_t rgba = 0x6fbf4aff;
    };
    explicit StandInImages(std::initializer_list<Raster> rasters) {
        for (const Raster& raster : rasters) {
            qel::ObjectRef pixbuf =
                qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, raster.width, raster.height));
            GdkPixbuf* pixels = GDK_PIXBUF(pixbuf.get());
            gdk_pixbuf_fill(pixels, raster.rgba);
            // A diagonal of another colour, so that a picture turned or cut wrongly shows.
            guchar* data = gdk_pixbuf_get_pixels(pixels);
            const int stride = gdk_pixbuf_get_rowstride(pixels);
            for (int y = 0; y < raster.height; ++y) {
                const int x = y * raster.width / raster.height;
                guchar* at = data + y * stride + 4 * x;
                at[0] = 0x20, at[1] = 0x30, at[2] = 0xe0, at[3] = 0xff;
            }
            rasters_.emplace(raster.id, std::move(pixbuf));
        }
        previous_ = qel_raster::set_image_pixbuf_lookup([this](std::uint64_t id) {
            auto found = rasters_.find(id);
            return found == rasters_.end() ? qel::ObjectRef{} : qel::ObjectRef::retain(found->second.get());
        });
    }
    ~StandInImages() { qel_raster::set_image_pixbuf_lookup(std::move(previous_)); }
    StandInImages(const StandInImages&) = delete;
    StandInImages& operator=(const StandInImages&) = delete;

private:
    std::map<std::uint64_t, qel::ObjectRef> rasters_;
    qel_raster::ImagePixbufLookup previous_;
};

}  // namespace gamekit::test
