#include "gamekit/still_tile.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace gamekit {
namespace {

TEST(StillTile, ThePictureShowsOnceDecodedAndTheDrawingOnlyWhenThePictureIsMissing) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool decoded;
        bool missing;
        double width;
        double height;
        StillTileShows shows;
    };
    const Case cases[] = {
        {true, false, kStillTileSide, kStillTileSide, StillTileShows::Picture},
        // Under a window of another width the renderer scales the picture.
        {true, false, 131.5, 131.5, StillTileShows::Picture},
        {true, false, 180, 180, StillTileShows::Picture},
        {false, false, kStillTileSide, kStillTileSide, StillTileShows::Nothing},
        {false, true, kStillTileSide, kStillTileSide, StillTileShows::Drawing},
        {false, true, 90, 90, StillTileShows::Drawing},
        {true, false, 0, kStillTileSide, StillTileShows::Nothing},
        {false, true, kNaN, kStillTileSide, StillTileShows::Nothing},
        {true, false, kStillTileSide, -1, StillTileShows::Nothing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(still_tile_shows(c.decoded, c.missing, c.width, c.height), c.shows)
            << c.decoded << " " << c.missing << " " << c.width << "x" << c.height;
    }
}

TEST(StillTile, AScreenShowsThePictureOfTheLargestScaleNotAboveItsOwn) {
    struct Case {
        double display_scale;
        double picture_scale;
    };
    const Case cases[] = {{1, 1}, {1.5, 1}, {2, 2}, {3, 2}, {0.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(kStillTileScales[still_tile_scale_index(c.display_scale)], c.picture_scale) << c.display_scale;
    }
    EXPECT_EQ(still_tile_asset("mines", 1), "mines/tile_art.png");
    EXPECT_EQ(still_tile_asset("mines", 2), "mines/tile_art@2x.png");
}

}  // namespace
}  // namespace gamekit
