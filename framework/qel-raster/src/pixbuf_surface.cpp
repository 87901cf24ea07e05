// Pixbuf rows to cairo rows. cairo keeps a pixel as one native-endian 32-bit word, alpha in the top
// byte and the colours premultiplied; a pixbuf keeps R, G, B (and A) bytes unpremultiplied.

#include "pixbuf_surface.hpp"

#include <cstdint>
#include <cstring>

#include "cairo_safe.hpp"

namespace qel_raster::detail {

namespace {

// c × a / 255 rounded to nearest, the way GDK computes it, for the same bytes.
constexpr std::uint32_t premultiplied(std::uint32_t colour, std::uint32_t alpha) {
    const std::uint32_t t = colour * alpha + 0x80;
    return ((t >> 8) + t) >> 8;
}

void store_word(unsigned char* to, std::uint32_t word) { std::memcpy(to, &word, sizeof word); }

}  // namespace

qel::CairoSurface surface_from_pixbuf(cairo_surface_t* target, const GdkPixbuf* pixbuf) {
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        channels != (alpha ? 4 : 3)) {
        return qel::CairoSurface();
    }
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    qel::CairoSurface surface(
        cairo_surface_create_similar_image(target, alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface.get()) != CAIRO_SURFACE_TYPE_IMAGE) {
        return qel::CairoSurface();
    }
    WritingPixels writing(surface.get());
    const guint8* from_row = gdk_pixbuf_read_pixels(pixbuf);
    const int from_stride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned char* to_row = writing.data();
    const int to_stride = writing.stride();
    for (int y = 0; y < height; ++y, from_row += from_stride, to_row += to_stride) {
        const guint8* from = from_row;
        unsigned char* to = to_row;
        if (alpha) {
            for (int x = 0; x < width; ++x, from += 4, to += 4) {
                const std::uint32_t a = from[3];
                store_word(to, a << 24 | premultiplied(from[0], a) << 16 | premultiplied(from[1], a) << 8 |
                                   premultiplied(from[2], a));
            }
        } else {
            // GDK sets the unused top byte of an RGB24 pixel to 0xff; so does this.
            for (int x = 0; x < width; ++x, from += 3, to += 4) {
                store_word(to, 0xff000000u | std::uint32_t{from[0]} << 16 | std::uint32_t{from[1]} << 8 | from[2]);
            }
        }
    }
    return surface;
}

}  // namespace qel_raster::detail
