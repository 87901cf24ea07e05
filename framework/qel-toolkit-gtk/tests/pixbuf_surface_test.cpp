// The raster's own conversion of a pixbuf to a cairo surface against GDK's, which it stands in for:
// the same format and the same bytes, premultiplication rounding included.

#include <gdk/gdk.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "pixbuf_surface.hpp"
#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"

namespace qel_raster::detail {
namespace {

struct Shape {
    bool alpha;
    int width, height, padding;  // padding: bytes past a row's pixels, so odd rowstrides too
};

// A pixbuf of `shape` over `bytes`, whose rows are filled by `byte_at`; the last row is as short as
// gdk-pixbuf allows (no padding after it), so a reader past the pixels would be caught by ASan.
qel::ObjectRef pixbuf_over(std::vector<guint8>& bytes, const Shape& shape, const auto& byte_at) {
    const int channels = shape.alpha ? 4 : 3;
    const int rowstride = shape.width * channels + shape.padding;
    bytes.assign(static_cast<std::size_t>(rowstride) * (shape.height - 1) + shape.width * channels, 0xa5);
    for (int y = 0; y < shape.height; ++y) {
        for (int i = 0; i < shape.width * channels; ++i) bytes[y * rowstride + i] = byte_at(y, i);
    }
    return qel::ObjectRef::adopt(gdk_pixbuf_new_from_data(bytes.data(), GDK_COLORSPACE_RGB, shape.alpha ? TRUE : FALSE,
                                                          8, shape.width, shape.height, rowstride, nullptr, nullptr));
}

// The surface GDK makes of `pixbuf` on an ARGB32 target, and ours; equal in format, size and bytes.
void expect_same_as_gdk(GdkPixbuf* pixbuf) {
    qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
    qel::CairoContext cr(cairo_create(target.get()));
    gdk_cairo_set_source_pixbuf(cr.get(), pixbuf, 0, 0);
    cairo_surface_t* gdk_surface = nullptr;
    ASSERT_EQ(cairo_pattern_get_surface(cairo_get_source(cr.get()), &gdk_surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(gdk_surface);

    qel::CairoSurface ours = surface_from_pixbuf(target.get(), pixbuf);
    ASSERT_TRUE(ours);
    ASSERT_EQ(cairo_image_surface_get_format(ours.get()), cairo_image_surface_get_format(gdk_surface));
    const int width = cairo_image_surface_get_width(gdk_surface), height = cairo_image_surface_get_height(gdk_surface);
    ASSERT_EQ(cairo_image_surface_get_width(ours.get()), width);
    ASSERT_EQ(cairo_image_surface_get_height(ours.get()), height);
    const int gdk_stride = cairo_image_surface_get_stride(gdk_surface);
    const int our_stride = cairo_image_surface_get_stride(ours.get());
    for (int y = 0; y < height; ++y) {
        const unsigned char* theirs = cairo_image_surface_get_data(gdk_surface) + y * gdk_stride;
        const unsigned char* mine = cairo_image_surface_get_data(ours.get()) + y * our_stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t a = 0, b = 0;
            std::memcpy(&a, theirs + 4 * x, 4);
            std::memcpy(&b, mine + 4 * x, 4);
            ASSERT_EQ(b, a) << "pixel " << x << "," << y;
        }
    }
}

TEST(PixbufSurface, EveryColourAndAlphaPremultipliesAsGdk) {
    // 256 × 256 pixels: column c, row a carries colour c (in R, G and B, turned about) at alpha a.
    std::vector<guint8> bytes;
    qel::ObjectRef pixbuf = pixbuf_over(bytes, {true, 256, 256, 0}, [](int y, int i) {
        const int x = i / 4, channel = i % 4;
        return static_cast<guint8>(channel == 3 ? y : (x + 85 * channel) & 0xff);
    });
    expect_same_as_gdk(pixbuf.as<GdkPixbuf>());
}

TEST(PixbufSurface, RandomPixbufsMatchGdkByteForByte) {
    const Shape shapes[] = {
        {true, 1, 1, 0},   {false, 1, 1, 0},  {true, 3, 5, 1},   {false, 3, 5, 1},   {false, 7, 3, 0},
        {false, 5, 4, 3},  {true, 17, 9, 7},  {false, 33, 6, 2}, {true, 64, 2, 0},   {false, 101, 13, 5},
        {true, 255, 3, 9}, {false, 2, 40, 1}, {true, 9, 31, 13}, {false, 1, 17, 11},
    };
    std::mt19937 random(20261230);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(::testing::Message() << (shape.alpha ? "RGBA " : "RGB ") << shape.width << "x" << shape.height
                                          << " padding " << shape.padding);
        std::vector<guint8> bytes;
        // Alpha is drawn from the ends as often as from between them: 0 and 255 are where rounding
        // and the top byte of an opaque pixel show.
        qel::ObjectRef pixbuf = pixbuf_over(bytes, shape, [&](int, int i) {
            const unsigned value = random() & 0x3ff;
            if (shape.alpha && i % 4 == 3 && value >= 0x300) return static_cast<guint8>(value & 1 ? 255 : 0);
            return static_cast<guint8>(value);
        });
        expect_same_as_gdk(pixbuf.as<GdkPixbuf>());
    }
}

TEST(PixbufSurface, TargetInErrorGivesNone) {
    // cairo makes no image like a target in error: none, which the raster reads as an image it
    // cannot draw, where GDK's source would have put the context itself into an error for good.
    std::vector<guint8> bytes;
    qel::ObjectRef pixbuf = pixbuf_over(bytes, {false, 2, 2, 0}, [](int, int) { return guint8{9}; });
    qel::CairoSurface broken(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1));
    ASSERT_NE(cairo_surface_status(broken.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_FALSE(surface_from_pixbuf(broken.get(), pixbuf.as<GdkPixbuf>()));
}

}  // namespace
}  // namespace qel_raster::detail
