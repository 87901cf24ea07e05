#pragma once
// A home tile whose art is the same at every start. The build draws it once with the game's own
// drawing and keeps the picture (`quindle_tile_art`, run for every game whose `quindle_game` call
// says TILE_ART), and the home screen shows that picture at the tile's size, the renderer scaling
// it. The first home frame then hands the renderer one picture per tile instead of drawing every
// shape and text of every tile.

#include "gamekit/decorate.hpp"
#include "qel_pieces/piece.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gamekit {

struct StillTile {
    // The raster asset the drawing reads, empty when it draws shapes only.
    std::string_view picture;
    // Draws the art at a size; the picture is the decoded asset (none while it loads).
    decorate::PictureDraw draw;
};

// The side of the home grid's tile art at the program's window size (it changes little with the
// window's width before the grid takes another column, and the renderer scales the picture to it),
// and the screen scales the build draws a picture for: the home screen shows the largest not above
// the screen's.
inline constexpr double kStillTileSide = 134;
inline constexpr std::array<double, 2> kStillTileScales = {1, 2};

// What the tile shows at a size, by where its picture stands.
enum class StillTileShows : std::uint8_t { Nothing, Picture, Drawing };
StillTileShows still_tile_shows(bool picture_decoded, bool picture_missing, double width, double height);
// The index in `kStillTileScales` of the picture for a screen of that scale.
std::size_t still_tile_scale_index(double display_scale);

// The still art of a drawing of shapes only.
StillTile still_art(qel_pieces::canvas::DrawFunction draw);

// The asset the build writes for the game with that id at a scale ("<id>/tile_art.png" at 1,
// "<id>/tile_art@2x.png" at 2).
std::string still_tile_asset(std::string_view id, double scale);

// The tile art of game `id`: the build's picture for the screen's scale once it has decoded (nothing
// before), and the art drawn live when the picture is missing.
qel_pieces::BoxedPiece still_tile(std::string_view id, StillTile art);

}  // namespace gamekit
