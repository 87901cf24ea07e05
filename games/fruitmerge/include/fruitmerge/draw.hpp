#pragma once
// The board and the home tile: state and size in, draw commands out; nothing is written back. The
// board maps its units to the canvas with `mapping_of` (model.hpp), as the pointer does in reverse.

#include "fruitmerge/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <optional>

namespace fruitmerge {

using Sheet = std::optional<qel_core::image::Image>;

// The game's colour, behind the board and its tile.
inline constexpr qel_pieces::canvas::Rgba kAccent{196.0 / 255.0, 223.0 / 255.0, 195.0 / 255.0, 1.0};

// The jar with its walls and dotted line, the score boxes, the Sweep and Undo buttons, the coming
// fruits, the aim guide with the fruit in hand, the fruits, the bursts, the legend of all kinds and,
// while some fruit carries overflow credit, a pulsing red outline. Without the sheet, no fruit
// pictures.
void draw_board(const Game& game, qel_pieces::canvas::Painter& painter, const Sheet& sheet, double w, double h);

// The sheet's cell of `kind` in the square of radius `r` around (x, y), turned by `angle`; nothing
// without the sheet.
void draw_fruit(qel_pieces::canvas::Painter& painter, const Sheet& sheet, std::uint64_t kind, double x, double y,
                double r, double angle, double opacity);

// A capsule panel with a light inner rim.
void draw_tray(qel_pieces::canvas::Painter& painter, double x, double y, double width, double height);

// The home tile: the accent with four fruits of the sheet.
void draw_home_tile(qel_pieces::canvas::Painter& painter, const Sheet& sheet, double w, double h);

}  // namespace fruitmerge
