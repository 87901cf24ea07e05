#pragma once
// The board as draw commands: a pure function of the match, the images and the canvas size, which
// appends to the painter it is given and reads nothing else (but the language of its texts).
//
// Board to canvas: s = `board_scale(W, H)` pixels per unit, the board's origin at the canvas centre
// and board y upwards, so a board point (x, y) is drawn at (W / 2 + x s, H / 2 - y s).

#include "buttonsoccer/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <optional>
#include <span>

namespace buttonsoccer {

using Rgba = qel_pieces::canvas::Rgba;
using Images = std::span<const std::optional<qel_core::image::Image>>;

// By player: the canvas behind the pitch while they are to shoot, and their team's discs.
inline constexpr std::array<Rgba, 4> TURN_BACKGROUNDS = {
    qel_pieces::canvas::rgb(248, 152, 117), qel_pieces::canvas::rgb(165, 208, 223),
    qel_pieces::canvas::rgb(185, 221, 143), qel_pieces::canvas::rgb(255, 224, 150)};
inline constexpr std::array<Rgba, 4> DISC_COLORS = {
    qel_pieces::canvas::rgb(255, 95, 87), qel_pieces::canvas::rgb(0, 194, 240), qel_pieces::canvas::rgb(118, 202, 62),
    qel_pieces::canvas::rgb(255, 191, 47)};
// The screen's background, also the board's on player 0's turn.
inline constexpr Rgba ACCENT = TURN_BACKGROUNDS[0];

// The image slots of the screen's spec.
inline constexpr std::size_t kStarImage = 0;
inline constexpr std::size_t kRingImage = 1;

// The player whose colour team `team` wears: the player on turn when they play for it, else its
// lowest-numbered player.
std::uint64_t shown_player(const Game& game, std::uint32_t team);

// Where a body is drawn in board units: during a kick-off slide eased from where it was.
Vec2 drawn_position(const Game& game, std::size_t body);

// The background, pitch, goals, aim arrow, trail and bodies, without the players' labels and the
// status line: the home grid's tile draws this, since its labels would not fit at tile size.
void draw_pitch(qel_pieces::canvas::Painter& painter, const Game& game, Images images, double width, double height);

// The whole board: the pitch with its bodies, then the labels, status line, and
// the goal banner with confetti while a goal's countdown runs.
void draw_board(qel_pieces::canvas::Painter& painter, const Game& game, Images images, double width, double height);

// The box of one goal in pixels (its left, top, width, height).
struct GoalBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
// The net of one goal (side -1 the bottom one, +1 the top one), clipped to its box.
void draw_goal_net(qel_pieces::canvas::Painter& painter, const GoalBox& box, double side, double width, double height,
                   double scale);
// Six black pentagons on the ball's white face, turning with its spin.
void draw_ball_pattern(qel_pieces::canvas::Painter& painter, const Body& ball, double x, double y, double radius);
// One label per player in the corners of its team's half, the player on turn outlined.
void draw_player_labels(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);

// The home tile's match: two humans at kick-off on the default layout, seed 1.
Game tile_match();

}  // namespace buttonsoccer
