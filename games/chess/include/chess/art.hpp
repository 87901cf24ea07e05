#pragma once
// The chess board's pictures as pure drawing: the geometry the drawing and the pointer share, the
// board with its highlights, coordinates, target marks, cursor, pieces, the slide of the last move and
// the dragged piece, the player strips above and below it, and the home tile. State, time, size and
// the piece images in; draw commands out.

#include "chess/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace chess {

struct View;

// The board in canvas units: its top-left corner, one square's side, each strip's height, and
// whether Black sits at the bottom.
struct BoardGeometry {
    double x = 0;
    double y = 0;
    double square = 0;
    double band = 0;
    bool flipped = false;
    friend bool operator==(const BoardGeometry&, const BoardGeometry&) = default;
};

BoardGeometry board_geometry(double width, double height, bool flipped);
// The centre of a square.
std::array<double, 2> square_centre(const BoardGeometry& geometry, Square square);
// The square under a point, or none off the board.
std::optional<Square> hit_square(const BoardGeometry& geometry, double x, double y);

// Black at the bottom: the turn-board switch on in a two-player game, and Black to move unless the
// slide of White's move still runs (the board turns when it ends).
bool board_flipped(const View& view);
// Black's pieces drawn upside down: a two-player game with the board not turning.
bool rotate_black(const View& view);

// The piece sprites' images, [side][kind]; an entry is empty while its sprite renders.
using PieceImages = std::array<std::array<std::optional<qel_core::image::Image>, 6>, 2>;

// The tints of White's and Black's pieces, 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 2> kPieceTints{0xfff3d7, 0x273630};

// The whole board at monotonic time `now` on a canvas of `width` × `height`.
void draw_board(const View& view, const PieceImages& images, double now, qel_pieces::canvas::Painter& painter,
                double width, double height);
// Both player strips: names, turn marker, captured pieces and clocks.
void draw_player_bands(qel_pieces::canvas::Painter& painter, const BoardGeometry& geometry, const Game& game,
                       const PieceImages& images);
// A clock as minutes and two-digit seconds, the seconds rounded up: 65.2 s "1:06", 0.4 s "0:01".
std::string clock_text_of(double seconds);

// The home tile: a green checkered field with a cream knight (`knight` empty while it renders).
void draw_home_tile(qel_pieces::canvas::Painter& painter, double width, double height,
                    const std::optional<qel_core::image::Image>& knight);
// The knight's side on the home tile of that size.
double home_knight_side(double width, double height);

}  // namespace chess
