#pragma once
// The game's pictures as draw commands: the screen's background, the brick layer (control zone and
// bricks), the moving layer (wall hint, capsules, sparks, popups, trail, balls, paddle, timer pills,
// combo badge, launch hints), one ball, the lives display and the home tile's fixed scene. Each
// function only appends to the painter it is given and reads nothing but its arguments, so a picture
// is a pure function of the game and the canvas size.

#include "breakout/texts.hpp"
#include "breakout/model.hpp"
#include "qel_pieces/canvas.hpp"

namespace breakout {

// A vertical gradient over the whole canvas and a faint glow a little below its middle.
void paint_background(qel_pieces::canvas::Painter& painter, double width, double height);

// The control zone (when the field is large enough for it) and every standing brick, shaded by the
// hits it has taken, with its carried power-up's mark.
void paint_bricks(const Game& game, qel_pieces::canvas::Painter& painter);

// Everything that moves: drawn after every frame. `hints` are the two lines shown while the ball
// waits on the paddle.
void paint_moving(const Game& game, qel_pieces::canvas::Painter& painter, const LaunchHints& hints);

// One ball centred at (x, y): on fire while the fire timer runs, else slowed while the slow timer
// runs, else plain.
void paint_ball(qel_pieces::canvas::Painter& painter, double slow_timer, double fire_timer, double x, double y);

// The status row's lives display of `width` × `height`: one dot per life, centred.
void paint_lives(qel_pieces::canvas::Painter& painter, double width, double height, std::int32_t lives);

// The home tile's fixed demonstration game: a 280 × 320 field on level 2 with a few bricks knocked
// out, two carriers, a ball in flight with its trail and a combo running. The same on every start.
Game demo_game();

// The home tile: the demonstration game's background, bricks and moving layer scaled to
// `width` × `height` (nothing under 4 × 4).
void tile_scene(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace breakout
