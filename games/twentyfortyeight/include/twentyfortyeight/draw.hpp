#pragma once
// The game's pictures as draw commands: the board with its tiles in motion, one tile, the undo
// button and the home tile's miniature board. Each function only appends to the painter it is given
// and reads nothing but its arguments (and the language of its texts), so a picture is a pure
// function of the game and the canvas size.

#include "twentyfortyeight/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>

namespace twentyfortyeight {

using Rgba = qel_pieces::canvas::Rgba;

// The fill of a tile of `value`: the table's colour for the powers of two from 2 to 2048, a dark
// stone for every other value.
Rgba tile_colour(std::uint32_t value);

// One frame of the board for a canvas of `width` by `height`, laid out for that size alone.
void draw_board(const Game& game, qel_pieces::canvas::Painter& painter, double width, double height);

// One tile of `value` in the cell whose top-left corner is (x, y), `cell` across, its square scaled
// by `scale` about the cell's centre; the number keeps the cell's size.
void draw_tile(qel_pieces::canvas::Painter& painter, std::uint32_t value, double x, double y, double cell,
               double scale);

// The undo button, `width` by `height`: a translucent rounded bar and "Undo (n)", dimmed when no undo
// can be taken.
void draw_undo_button(qel_pieces::canvas::Painter& painter, double width, double height, bool enabled,
                      std::int32_t undos_left);

// The home tile: a miniature board with a fixed sample of tiles; nothing on a canvas under 4 by 4.
void draw_home_art(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace twentyfortyeight
