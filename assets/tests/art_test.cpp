// The sprite sheets the build renders from the games' SVG sources and the home tiles' still art,
// read as the program reads images.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "gamekit/still_tile.hpp"
#include "shipped.hpp"

namespace {

using namespace quindle::assets::testing;

struct PixbufRelease {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

// How many pixels of the image are not fully transparent.
int drawn_pixels(GdkPixbuf* pixbuf) {
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    int drawn = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
            if (pixels[y * stride + x * channels + 3] != 0) ++drawn;
        }
    }
    return drawn;
}

// A home tile's still art at a scale, of any form: "<id>/tile_art[-<form>][@2x].png".
bool is_still_tile(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash != std::string_view::npos && name.substr(slash + 1).starts_with("tile_art");
}

TEST(RenderedSheets, EachIsAPngOfItsStatedSizeWithTransparencyAndArtOnIt) {
    ASSERT_FALSE(quindle::assets::kSheets.empty()) << "the build renders no sheet";
    for (const quindle::assets::Sheet& sheet : quindle::assets::kSheets) {
        SCOPED_TRACE(std::string(sheet.name));
        const std::string path = (kAssets / sheet.name).string();
        GError* error = nullptr;
        std::unique_ptr<GdkPixbuf, PixbufRelease> image(gdk_pixbuf_new_from_file(path.c_str(), &error));
        ASSERT_TRUE(image) << (error != nullptr ? error->message : "unreadable");
        EXPECT_EQ(gdk_pixbuf_get_width(image.get()), sheet.width);
        EXPECT_EQ(gdk_pixbuf_get_height(image.get()), sheet.height);
        ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image.get())) << "a sheet is drawn over the board: it needs alpha";
        const int drawn = drawn_pixels(image.get());
        EXPECT_GT(drawn, sheet.width * sheet.height / 20) << "next to nothing drawn";
        // A home tile's still art may fill its square: the tile's rounded corners clip it.
        if (!is_still_tile(sheet.name)) {
            EXPECT_LT(drawn, sheet.width * sheet.height) << "no transparent pixel";
        }
    }
}

// Beside each home tile's still art, how the interface font measured its texts there, read as the
// home screen reads it.
TEST(RenderedSheets, EachStillTileHasItsFontProbesInTheirForm) {
    std::size_t tiles = 0;
    for (const quindle::assets::Sheet& sheet : quindle::assets::kSheets) {
        if (!is_still_tile(sheet.name) || sheet.name.ends_with("@2x.png")) continue;
        ++tiles;
        std::string probes(sheet.name);
        probes.replace(probes.size() - 4, 4, ".fonts");
        SCOPED_TRACE(probes);
        std::ifstream in(kAssets / probes, std::ios::binary);
        ASSERT_TRUE(in) << "no font probes";
        const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(gamekit::parse_font_probes(file).has_value()) << file;
    }
    EXPECT_GT(tiles, 0u);
}

}  // namespace
