#pragma once
// The board's pictures as draw commands, and where a tap lands. Each function only appends to the
// painter it is given and reads nothing but its arguments (and the language of its texts), so a
// picture is a pure function of the match and the canvas size.

#include "dotsboxes/model.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dotsboxes {

using Rgba = qel_pieces::canvas::Rgba;

// By player: the background while they are to move, and their lines and boxes.
inline constexpr std::array<Rgba, kMaxPlayers> LINE_COLORS = {
    Rgba{255.0 / 255.0, 95.0 / 255.0, 87.0 / 255.0, 1.0},
    Rgba{0.0 / 255.0, 194.0 / 255.0, 240.0 / 255.0, 1.0},
    Rgba{118.0 / 255.0, 202.0 / 255.0, 62.0 / 255.0, 1.0},
    Rgba{255.0 / 255.0, 191.0 / 255.0, 47.0 / 255.0, 1.0},
};
// By player: the band behind the grid while they are to move.
inline constexpr std::array<Rgba, kMaxPlayers> BAND_TINTS = {
    Rgba{255.0 / 255.0, 231.0 / 255.0, 230.0 / 255.0, 1.0},
    Rgba{217.0 / 255.0, 246.0 / 255.0, 252.0 / 255.0, 1.0},
    Rgba{234.0 / 255.0, 247.0 / 255.0, 222.0 / 255.0, 1.0},
    Rgba{255.0 / 255.0, 245.0 / 255.0, 216.0 / 255.0, 1.0},
};
// The screen's background, also the colour of player 0.
inline constexpr Rgba ACCENT = LINE_COLORS[0];

// Where the grid sits on a canvas of w × h: the board side S = min(0.9 w, max(h - 120, 0) ÷ 1.064),
// five cells across, centred, so that the dots (a radius of 0.16 cell past the grid) leave 60 units
// above and below for the corner cards, the turn line and the pause button.
struct Layout {
    double side = 0;
    double cell = 0;
    double x0 = 0;
    double y0 = 0;

    static Layout of(double width, double height);
    // Dot (column, row), 0 to 5 each.
    double dot_x(double column) const { return x0 + column * cell; }
    double dot_y(double row) const { return y0 + row * cell; }
    friend bool operator==(const Layout&, const Layout&) = default;
};

// The whole board for a canvas of `width` × `height`: background and band in the colours of the
// player to move, the claimed boxes (those beside the last line growing over 0.22 s), every line
// (free ones white, the last growing over 0.18 s), the dots, the corner player cards and the turn
// line.
void draw_board(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);

// A card per player in the corners (player 0 bottom right, 1 top left, 2 top right, 3 bottom left),
// 7 units inside the canvas's edges, with the name and score; the player to move is outlined.
void draw_player_cards(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);

// The home tile's match: two humans, seed 1, and the lines 0, 5, 30, 31, 1, 6, 32, 10, 36, 37.
Game preview_match();
// The home tile: the preview drawn for 360 × 780, scaled to `width` and moved up by 190 of its
// units.
void draw_home_tile(qel_pieces::canvas::Painter& painter, double width, double height);

// The free edge nearest to (x, y) in canvas units, when one lies closer than 0.28 of a cell; the
// lower index on equal distances.
std::optional<std::uint32_t> edge_at(const Game& game, double x, double y, double width, double height);

// The board's pointer hook: a release (and nothing else) on a human's turn draws the free edge
// under it. `nx`, `ny` are the point as fractions of the canvas. The move's cue, or nothing when no
// line was drawn.
std::vector<Cue> handle_pointer(Game& game, qel_core::event::TouchPhase phase, double nx, double ny, double width,
                                double height);

}  // namespace dotsboxes
