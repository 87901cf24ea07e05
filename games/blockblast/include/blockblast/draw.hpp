#pragma once
// Block Blast's pictures as draw commands: the board canvas (board, preview, tray, the piece in hand
// and every effect), the blocks and texts it is made of, the screen's backdrop and the home tile.
// Each function only appends to the painter it is given and reads nothing but its arguments, so a
// picture is a pure function of the board view and the canvas size.

#include "blockblast/view.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace blockblast {

using Rgba = qel_pieces::canvas::Rgba;
using Painter = qel_pieces::canvas::Painter;

// The three shades of a block colour (index AND 7): the dark body, the light top, the base between.
struct BlockShades {
    Rgba dark;
    Rgba light;
    Rgba base;
};
BlockShades block_shades(std::uint8_t colour);

// The colour of the praise and pop-up of a level 0 to 6, and their sizes before the layout's scale.
Rgba level_colour(std::uint32_t level);
double popup_size(std::uint32_t level);
double praise_size(std::uint32_t level);

// The colour of a difficulty on the picker and the game-over card: green, blue, red.
Rgba difficulty_colour(Difficulty difficulty);

// The 2D transform (a, b, c, d, e, f): x' = a x + c y + e, y' = b x + d y + f.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // Scales by k about (cx, cy).
    static Transform scaled_about(double k, double cx, double cy);
    friend bool operator==(const Transform&, const Transform&) = default;
};

// One block in the size × size square at (x, y): its inner side is scale × (size − 2 gaps); nothing
// when opacity ≤ 0 or the side is 0.5 or less.
void draw_block(Painter& painter, std::uint8_t colour, double x, double y, double size, double opacity, double scale);
// A text centred on (x, y), weight 900: with a glow, four copies around it in its colour; a soft
// shadow; then the text. Nothing when opacity ≤ 0.
void draw_outlined_text(Painter& painter, std::string_view text, Rgba colour, bool glow, double x, double y,
                        double size, double opacity);
// A piece of the tray with its corner on (x0, y0) and cells of side s, under the transform. A shape
// index outside the table is fatal.
void draw_tray_piece(Painter& painter, const Transform& transform, const Piece& piece, double x0, double s, double y0,
                     double opacity);
// The praise text at (0, 0) and its subtitle below it in amber, under the transform.
void draw_praise_label(Painter& painter, const Transform& transform, const Praise& praise, double size, Rgba colour,
                       double opacity);

// The board canvas for `layout`: the board (shaken and pulsing after a clear) with its cells,
// preview, clearing cells and game-over dimming; the tray; pieces flying back; the piece in hand;
// shards, pop-ups, the praise and confetti. The screen passes the layout of the size it draws at;
// the view's own layout serves when none is given.
void paint_board(Painter& painter, const BoardView& view, const Layout& layout);
void paint_board(Painter& painter, const BoardView& view);
// The screen's backdrop behind the game: a vertical gradient from (0.12, 0.13, 0.25) to
// (0.08, 0.08, 0.18).
void paint_background(Painter& painter, double width, double height);
// The home tile: a small board one block short of clearing its row 5. Nothing below 4 × 4.
void tile_icon_draw(Painter& painter, double width, double height);

}  // namespace blockblast
