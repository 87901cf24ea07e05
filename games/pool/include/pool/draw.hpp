#pragma once
// The table as draw commands: the felt and wooden rails with their diamonds, the two group
// tallies, six pockets with swinging nets, the cue, guide and power bar while a drag aims, the
// balls as shaded spheres that roll (stripe caps and number spots turned by each ball's
// orientation, numbers printed foreshortened on the spots), the balls dropping into pockets, and
// the start countdown. The table's 360 × 560 units are fitted whole into the canvas and centred.
// State and size in, commands out: nothing here writes anything back.

#include "pool/play.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pool {

namespace canvas = qel_pieces::canvas;

// A direction in the ball's view space: x right, y down, z towards the viewer.
struct V3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Where the table lies on a canvas of `width` × `height`: scale and origin.
struct TableFit {
    double scale = 0;
    double x = 0;
    double y = 0;
};
TableFit table_fit(double width, double height);

// The texts printed on balls 1 to 15 (index 1 to 15), resolved once per drawing.
using BallNumbers = std::array<std::string, 16>;
BallNumbers ball_numbers();

struct TableLook {
    // Every ball shows its number to the viewer, nets hang still, a potted ball fades at its pocket.
    bool reduced_motion = false;
    // Resolved texts of the numbers (none: resolved for this drawing).
    const BallNumbers* numbers = nullptr;
    // The part of the table that shows, in table units (the tile's window); what lies wholly
    // outside it is left out. None: the whole table.
    std::optional<canvas::Rect> visible{};
};

void draw_table(canvas::Painter& painter, const Game& game, std::span<const FallingBall> falling,
                std::optional<Vec2> aim, double width, double height, const TableLook& look);

// One ball at (x, y) in table space, radius `r`; `darkness` above 0 darkens it (a ball sinking).
void draw_ball(canvas::Painter& painter, std::uint32_t number, const Quaternion& q, bool shadow, double x, double y,
               double r, double darkness, const BallNumbers& numbers);

// The outline of the visible part of the spherical cap around `axis` (cosine `c` to the axis),
// with `u` and `v` spanning its boundary, on a ball of radius `r` at (x, y); none when wholly
// behind the ball.
std::optional<canvas::Path> cap_outline(V3 axis, V3 u, V3 v, double x, double y, double r, double c);

// The strand from `a` to `b`, `width` wide and cut square at its ends, as much of it as lies within
// the circle of centre `c` and radius `r`: its outline, empty where none of it lies within.
std::vector<canvas::Point> strand_within(Vec2 a, Vec2 b, double width, Vec2 c, double r);

// A circular arc of 24 segments from angle `a0` to `a1` (radians, y downwards).
void stroke_arc(canvas::Painter& painter, canvas::Rgba colour, double cx, double cy, double r, double a0, double a1,
                double width);

// The board: the table, then the celebration over the whole canvas once the match is over.
void draw_board(canvas::Painter& painter, const ScreenState& state, double width, double height, bool reduced_motion);

// The home tile's match: a new two-player rack moved 70 units down, the cue ball at (145, 335).
Game tile_match(std::uint64_t seed);
// The tile: the middle of that table enlarged (scale width / 200), clipped to a rounded square.
void draw_tile_table(canvas::Painter& painter, const Game& match, double width, double height, bool reduced_motion);

}  // namespace pool
