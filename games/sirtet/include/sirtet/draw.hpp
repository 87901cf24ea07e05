#pragma once
// The game's pictures as draw commands: the board (the well, the settled blocks, the falling piece
// with its landing shadow, the rows being cleared, the clear banner and the game-over veil), the
// next-piece preview and the home tile's icon. Each function only appends to the painter it is given
// and reads nothing but its arguments (and the language of its texts), so a picture is a pure
// function of the game and the canvas size. Everything is vector drawing: no images.

#include "sirtet/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>

namespace sirtet {

using Rgba = qel_pieces::canvas::Rgba;

// The colour of a kind: I cyan, O yellow, T purple, S green, Z red, J blue, L orange; any value
// from 6 up takes L's.
Rgba piece_color(std::uint64_t kind);

// Where the well lies on a board canvas of `width` by `height`: cells of
// max(min((w − 8) / 10, (h − 8) / 20), 6), centred across (overflowing both sides on a narrow
// canvas), centred down but never above the top edge.
struct BoardGeometry {
    double cell = 6;
    double x = 0;
    double y = 0;

    static BoardGeometry of(double width, double height);
    // The block at (row, column), inset by one on each side.
    qel_pieces::canvas::Shape block(std::int64_t row, std::int64_t column) const;
    friend bool operator==(const BoardGeometry&, const BoardGeometry&) = default;
};

// The row the falling piece would land on: from its row down while it still fits one lower.
std::int32_t landing_row(const Game& game);

// One frame of the board for a canvas of `width` by `height`, the well laid out by
// `BoardGeometry::of(width, height)`. The board size the game records for its drag plays no part.
// Requires kind 0-6 and rotation 0-3.
void draw_board(const Game& game, qel_pieces::canvas::Painter& painter, double width, double height);

// The next piece in rotation 0, centred in a box of 4 × 2 cells on a transparent canvas.
void draw_next_preview(qel_pieces::canvas::Painter& painter, std::uint64_t next, double width, double height);

// The home tile: a partly filled stack with a T piece falling above it; nothing under 4 by 4.
void draw_tile_art(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace sirtet
