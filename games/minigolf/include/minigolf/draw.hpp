#pragma once
// The board as draw commands: a green table, the framed surface in the colour of the player in
// turn, the course (walls, posts, wind streaks), the hole, the trail, the aim arrow, the ball
// (shrinking as it sinks), the player panels and the turn line. Each function only appends to the
// painter it is given and reads nothing but its arguments (and the language of its texts).
//
// A course point (x, y) is drawn at (W/2 + x s, H/2 - y s), s = `board_scale`(W, H).

#include "minigolf/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>

namespace minigolf {

using Rgba = qel_pieces::canvas::Rgba;

// The table, also the screen's background.
inline constexpr Rgba ACCENT = qel_pieces::canvas::rgb(39, 153, 54);
// The surface while player i is to putt.
inline constexpr std::array<Rgba, 4> SURFACE_COLOURS = {
    qel_pieces::canvas::rgb(248, 153, 117),
    qel_pieces::canvas::rgb(165, 208, 223),
    qel_pieces::canvas::rgb(184, 223, 138),
    qel_pieces::canvas::rgb(255, 228, 153),
};

// The whole board for a canvas of `width` × `height`; the turn line on the frame's top band.
void draw_board(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);
// The course part, clipped to the course area (|x| ≤ 2.7, |y| ≤ 7.1).
void draw_course(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);
// A panel per player with name and score: player 0 bottom right, 1 top left, 2 top right, 3 bottom
// left, each reaching 5 pixels past the canvas's side; the player in turn is outlined.
void draw_party_status(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);

// The home tile's match: two players, seed 1, its first round on course 2 of `courses`.
Game preview_match(std::vector<Course> courses);
// The tile: the board of `game` at the tile's size, magnified 1.7 times about its middle.
void draw_home_tile(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);

}  // namespace minigolf
