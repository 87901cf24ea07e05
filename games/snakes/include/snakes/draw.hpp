#pragma once
// The pictures: the arena (floor, snakes, corner joysticks with their seat labels, the start
// countdown), the crash bursts and the celebration over it, and the home tile's two snakes. State
// and size in, commands out; nothing is written back.
//
// The snakes are drawn from eight tinted sprites, a head and a body segment per seat; the drawing
// asks `SnakeImages` for each at the size it shows it, and leaves out what is not rendered yet.

#include "snakes/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace snakes {

// Lighter than the seat colours, so the art reads on the floor.
inline constexpr std::array<std::uint32_t, kMaxSeats> SNAKE_TINTS = {0xFF6C63, 0x35C5E3, 0x92CD52, 0xFFC54E};
inline constexpr qel_pieces::canvas::Rgba kFloorColour = qel_pieces::canvas::rgb(89, 66, 102);
inline constexpr qel_pieces::canvas::Rgba kOutColour = qel_pieces::canvas::rgb(112, 119, 128);
inline constexpr qel_pieces::canvas::Rgba kScreenBackground = qel_pieces::canvas::rgb(41, 33, 57);

enum class SpritePart : std::uint8_t { Head = 0, Body = 1 };
// The sprite of `part` for `seat` at `display_width` canvas pixels, or none while it renders.
using SnakeImages =
    std::function<std::optional<qel_core::image::Image>(SpritePart part, std::size_t seat, double display_width)>;

namespace art {

// Every living snake in arena units under the caller's transform, `scale` canvas pixels to a unit:
// trail points as body segments, tapering at the tip, then the head turned along its heading; each
// piece again at the copies one arena over in x, y or both, so a snake crossing an edge shows on
// both sides. Pieces off the arena are left out: a segment whose square lies wholly a pixel or more
// beyond its edges (a point beyond 15 units without a usable scale), a head beyond 20 units.
// A trail is cut into runs at points picked by their coordinates alone, and each run of a copy is a
// layer of the canvas: as the snake moves on, only the runs at its two ends change. The tip and the
// run at the tail draw every second point from the tip; every other run every second point from its
// own first toward the head, so that it stays as it is while it lasts; drawn points lie at most two
// apart, and one apart where two runs meet on points of one parity. The tip's tapered points and
// the head are no layer. With `runs_as_layers` false the runs are plain drawing, for a caller that
// makes all the snakes one layer (layers do not nest). `origin` is the canvas pixel the caller's
// transform puts the arena's origin at: the full segments lie on a grid of a quarter of a pixel
// from there, each moved by an eighth of a pixel at most.
void draw_snakes(qel_pieces::canvas::Painter& painter, const Game& game, const SnakeImages& images, double scale,
                 bool runs_as_layers = true, Vec2 origin = {});

}  // namespace art

// The arena on a `width` × `height` canvas, centred at the largest scale that shows it whole:
// nothing while there is no such scale. `sticks` are shown on the corner joysticks.
void draw_arena(qel_pieces::canvas::Painter& painter, const Game& game, const SnakeImages& images, const Sticks& sticks,
                double width, double height);

// Over the arena: the ten dots flying out of each crashed snake's head while its burst runs (`bursts`
// 0 to 1), then, once the round is over, the celebration `finish_time` seconds after the end.
void draw_effects(qel_pieces::canvas::Painter& painter, const Game& game, std::span<const double> bursts,
                  double finish_time, double width, double height);

struct Play;

// The arena canvas of the game screen: the arena with the sticks held, then the bursts and the
// celebration of the round in `play`.
void paint_arena_canvas(qel_pieces::canvas::Painter& painter, const Play& play, const SnakeImages& images, double width,
                        double height);

// The home tile's fixed picture: two curved snakes facing each other.
Game tile_snapshot();
// The tile: the middle of the arena drawn 1.8 times the tile's width, clipped to its rounded square.
void draw_tile_art(qel_pieces::canvas::Painter& painter, const Game& snapshot, const SnakeImages& images, double width,
                   double height);

}  // namespace snakes
