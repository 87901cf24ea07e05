// Vector documents rasterised for the icon cache: the size they come out at, and data that is not a
// document answered with nothing.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "qel_toolkit_gtk/images.hpp"

namespace qel_toolkit_gtk {
namespace {

TEST(SvgRaster, ADocumentIsRasterisedToTheRequestedSizeWithItsAspectKept) {
    struct Case {
        const char* name;
        std::string svg;
        int pixels;
        int width;
        int height;
    };
    const Case cases[] = {
        {"square",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>)", 32,
         32, 32},
        {"wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20"/></svg>)", 32,
         32, 16},
        {"view box only",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 30"><rect width="10" height="30"/></svg>)", 60, 20,
         60},
        {"no size asked",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ObjectRef> pixbuf = vector::render_svg_to_pixbuf(c.svg, c.pixels);
        ASSERT_TRUE(pixbuf.has_value());
        auto* image = pixbuf->as<GdkPixbuf>();
        EXPECT_EQ(gdk_pixbuf_get_width(image), c.width);
        EXPECT_EQ(gdk_pixbuf_get_height(image), c.height);
        // The filled rectangle covers the middle pixel opaquely.
        const guchar* pixel = gdk_pixbuf_read_pixels(image) + (c.height / 2) * gdk_pixbuf_get_rowstride(image) +
                              (c.width / 2) * gdk_pixbuf_get_n_channels(image);
        EXPECT_EQ(pixel[3], 255);
    }
}

TEST(SvgRaster, DataThatIsNotADocumentGivesNothing) {
    for (const std::string& data : {std::string(), std::string("<html></html>"), std::string("<svg xmlns=\"http"),
                                    std::string("\x89PNG\r\n\x1a\n", 8)}) {
        SCOPED_TRACE(data);
        EXPECT_FALSE(vector::render_svg_to_pixbuf(data, 16).has_value());
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
