#pragma once
// The minefield's pictures as draw commands: the board canvas (background, shake, panel, cells,
// explosion ring, sparks), one cell in each of its looks, the flag and mine glyphs, the flag-mode
// icon and the home tile. Each function only appends to the painter it is given and reads nothing
// but its arguments, so a picture is a pure function of the board, its effects and the canvas size.

#include "mines/effects.hpp"
#include "mines/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>
#include <optional>

namespace mines {

// What the board shows of the player's hand: the cell pushed in by a pending press, the keyboard
// cursor.
struct BoardView {
    std::optional<std::uint64_t> pressed;
    std::optional<std::uint64_t> cursor;
};

// The colour of a neighbour count from 1 to 8 (larger counts take the colour of 8).
Rgba number_colour(std::uint32_t count);

// The board canvas of `width` by `height`: the background, then the board shaken by whole units
// for 0.45 s after an explosion. Returns the layout it drew with, which hit testing and the sparks use.
Layout paint_board(qel_pieces::canvas::Painter& painter, double width, double height, const Board& board,
                   const Effects& effects, const BoardView& view);
// The board under the translation (dx, dy): the panel, every cell, the explosion ring for 0.6 s and
// the sparks.
void draw_board(qel_pieces::canvas::Painter& painter, double dx, double dy, const Layout& layout, const Board& board,
                const Effects& effects, const BoardView& view);
// One cell in its state, moved as `motion` says (its entry of `Effects::motion_by_cell`).
void draw_cell(qel_pieces::canvas::Painter& painter, const Board& board, const CellMotion& motion, const Layout& layout,
               std::uint64_t cell, const BoardView& view);
// A flag on (cx, cy) for cell size `c`, popping in with `progress` from 0 to 1: it starts at 70 %
// tilted by half a radian. A wrong flag (shown after a loss) is grey with a cross.
void draw_flag(qel_pieces::canvas::Painter& painter, bool wrong, double cx, double cy, double c, double progress);
// The flag's pole, base and cloth at size `s` about (cx, cy), under the transform (a, b, c, d, e, f).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
void draw_flag_shape(qel_pieces::canvas::Painter& painter, const Transform& transform, double cx, double cy, double s,
                     bool wrong);
void draw_mine(qel_pieces::canvas::Painter& painter, double cx, double cy, double c);
// The 44 by 44 flag-mode button: lit while flag mode is on, veiled while it is off.
void paint_flag_icon(qel_pieces::canvas::Painter& painter, double width, double height, bool flag_mode);
// The home tile: a 5 by 5 board in play with a few numbers, two flags and a mine.
void draw_home_tile(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace mines
