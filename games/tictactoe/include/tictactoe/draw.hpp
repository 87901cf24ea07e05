#pragma once
// The board's pictures and the arithmetic of its input, as pure functions: geometry from the
// canvas size, the cell under a point, the selection moved by the arrow keys, the marks grown by a
// frame, the board and the home tile as draw commands. Nothing here reads a signal; the screen
// hands in the match, its view state and the mark images it has.

#include "gamekit/cursor.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"
#include "tictactoe/model.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace tictactoe {

using Rgba = qel_pieces::canvas::Rgba;

// Background while crosses are to move (or made the last mark of a finished round), and while
// rings are.
inline constexpr Rgba kCrossTurnBackground{133.0 / 255.0, 81.0 / 255.0, 84.0 / 255.0, 1.0};
inline constexpr Rgba kRingTurnBackground{43.0 / 255.0, 116.0 / 255.0, 138.0 / 255.0, 1.0};
inline constexpr Rgba kHighlight{1.0, 0.84, 0.25, 1.0};
// The home tile's fill behind (and before) its banner.
inline constexpr Rgba kTileBackground{21.0 / 255.0, 28.0 / 255.0, 53.0 / 255.0, 1.0};

// Cells of at most this size, and boards smaller than 4 units a cell, are not painted.
inline constexpr double kMaxCell = 120.0;
inline constexpr double kMinPaintedCell = 4.0;
// Marks are drawn at this fraction of a cell, scaled by their growth.
inline constexpr double kMarkSize = 0.8;
// The selection highlight's stroke width.
inline constexpr double kHighlightWidth = 2.0;

struct BoardGeometry {
    double cell = 0;
    double x0 = 0;
    double y0 = 0;

    // The cell under (x, y): lower edges inside, upper edges outside, none off the board or when a
    // coordinate is not a number.
    std::optional<std::size_t> hit(double x, double y) const;
    // The centre of cell i.
    double centre_x(std::size_t i) const { return x0 + (static_cast<double>(i % 3) + 0.5) * cell; }
    double centre_y(std::size_t i) const { return y0 + (static_cast<double>(i / 3) + 0.5) * cell; }
};

// cell = min(0.66 × w ÷ 3, (h − 12) ÷ 3) (the first when the second is not a number), clamped to
// 0..120; the 3-cell board centred.
BoardGeometry board_geometry(double width, double height);

using Arrow = gamekit::cursor::Arrow;
// The selection after an arrow key: Left and Right step through the nine cells in reading order,
// Up and Down by a row within the column, all wrapping (modulo 9).
std::size_t moved_selection(std::size_t selection, Arrow arrow);

// Moves each mark's drawn size towards its target (1 for an occupied cell, 0 for an empty one) by
// at most 5 × min(dt, 0.1): a new mark grows to full size in 0.2 s of frame time. A delta that is
// negative or not a number moves nothing.
void grow_marks(std::array<double, 9>& mark_scale, const Cells& cells, double dt);
// Some mark is more than 0.001 away from its target.
bool marks_growing(const std::array<double, 9>& mark_scale, const Cells& cells);

// The image of mark `sprite` (0 the cross, 1 the ring) for a display width, or none while it has
// not been rendered.
using MarkImages = std::function<std::optional<qel_core::image::Image>(std::size_t sprite, double display_width)>;

// The path of the selection highlight on `cell`: its rounded square, inset from the cell's borders
// past the grid lines that cover them.
qel_pieces::canvas::Rect highlight_rect(const BoardGeometry& g, std::size_t cell);

// The board: background by turn, the marks, the selection highlight, the grid over them, and the
// white stroke through a winning line. Nothing when a cell would be below 4 units.
void draw_board(qel_pieces::canvas::Painter& painter, const Match& match, bool selection_visible, std::size_t selection,
                const std::array<double, 9>& mark_scale, const MarkImages& marks, double width, double height);

// The board canvas's whole picture: the board, then, once the round is over, the game kit's
// celebration at `end_clock` seconds after its end (the winner's glow and confetti; confetti alone
// after a draw).
void paint_board(qel_pieces::canvas::Painter& painter, const Match& match, bool selection_visible,
                 std::size_t selection, const std::array<double, 9>& mark_scale, const MarkImages& marks,
                 double end_clock, double width, double height);

// The home tile: the fill, and the banner stretched over it once it has loaded.
void draw_home_tile(qel_pieces::canvas::Painter& painter, const std::optional<qel_core::image::Image>& banner,
                    double width, double height);

}  // namespace tictactoe
