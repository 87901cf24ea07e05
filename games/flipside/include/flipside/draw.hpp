#pragma once
// The board's pictures and the arithmetic of its input, as pure functions: geometry from the
// canvas size, the square under a tap, the selection moved by the arrow keys, the board with its
// flip animation as draw commands, and the home tile's demonstration position. Nothing here reads a
// signal; the screen hands in the match and its animation state.

#include "gamekit/cursor.hpp"
#include "flipside/rules.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>
#include <optional>

namespace flipside {

using Rgba = qel_pieces::canvas::Rgba;

// The screen's and the tile's background.
inline constexpr Rgba kBackground{16.0 / 255.0, 40.0 / 255.0, 34.0 / 255.0, 1.0};
inline constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};

// The flip animation: discs squeeze to 6 % and back over 0.32 s, switching colour at 0.16 s; the
// screen counts 0.4 s before it moves on, and a person may place again from 0.32 s.
inline constexpr double kFlipTime = 0.32;
inline constexpr double kColourSwitchTime = 0.16;
inline constexpr double kAnimationTime = 0.4;

struct BoardGeometry {
    double side = 0;
    double cell = 0;
    double x0 = 0;
    double y0 = 0;

    // The square under (x, y); none off the board, when a cell has no size, or for a coordinate
    // that is not a number. The left and top edges are inside, the right and bottom ones outside.
    std::optional<std::uint64_t> hit(double x, double y) const;
};

// side = min(w, h) − 16 (w − 16 when h is not a number), clamped to 0..560; cell = side ÷ 8; the
// board centred.
BoardGeometry board_geometry(double width, double height);

using Arrow = gamekit::cursor::Arrow;
// Left and Right wrap within the row, Up and Down within the column.
std::uint64_t moved_selection(std::uint64_t selection, Arrow arrow);

// What the board shows beyond the discs.
struct BoardView {
    // Black's discs before the last placement: the colour a flipping disc shows first.
    std::uint64_t previous_black = 0;
    // The discs the last placement turned over (not the placed one).
    std::uint64_t flipped = 0;
    bool show_selection = false;
    std::uint64_t selection = 0;
    // Seconds since the last placement; 1.0 when nothing animates.
    double anim_time = 1.0;
    std::optional<std::uint64_t> last_move;
    // Dots on the legal moves of the side to move.
    bool show_hints = false;
};

// The frame, the 64 squares, the discs with shadow, outline and flip animation, the last-move and
// legal-move dots and the selection outline. Nothing when a cell would be 4 units or less.
void draw_board(qel_pieces::canvas::Painter& painter, const Board& board, const BoardView& view, double width,
                double height);

// The home tile's position: 20 Easy moves from the start with generator state 15, two players.
Board demo_board();
// The tile: the background, then the demonstration board without selection, dots or animation.
void draw_home_tile(qel_pieces::canvas::Painter& painter, const Board& board, double width, double height);

}  // namespace flipside
