#pragma once
// The Paint Fight pictures: size in, match in, commands out. `draw_arena` draws the whole arena
// fitted into a canvas (`gamekit::arena_input::fit`): the floor, the painted grid as one rectangle
// per run of equal cells in a row, the faint time left, the splash ring, the pickup, the riders from
// their sheet with speed streaks, the four corner joysticks with their labels and the countdown.
// Nothing here reads a signal or changes the match.

#include "gamekit/arena_input.hpp"
#include "gamekit/canvas.hpp"
#include "paintfight/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <optional>
#include <span>

namespace paintfight {

using gamekit::Rgba;
using qel_core::image::Image;

inline constexpr Rgba kFloorColour{1.0, 240.0 / 255.0, 208.0 / 255.0, 1.0};
inline constexpr Rgba kScreenBackground{41.0 / 255.0, 33.0 / 255.0, 57.0 / 255.0, 1.0};
inline constexpr Rgba kPickupSymbol{37.0 / 255.0, 35.0 / 255.0, 52.0 / 255.0, 1.0};
// The rider sheet: one row of four frames of 128 × 128, one per seat, each heading up.
inline constexpr double kRiderFrame = 128;

// The whole arena on a canvas of `width` × `height`; nothing while it has no size. The riders are
// left out while `sheet` has not loaded.
void draw_arena(qel_pieces::canvas::Painter& painter, const Game& game, const gamekit::arena_input::Sticks& sticks,
                const std::optional<Image>& sheet, double width, double height);

// `draw_arena` in two layers: the floor with its paint, and what lies over it (the time left, the
// splash, the pickup, the riders, the joysticks and the countdown).
void draw_floor(qel_pieces::canvas::Painter& painter, const Game& game, double width, double height);
void draw_over_floor(qel_pieces::canvas::Painter& painter, const Game& game, const gamekit::arena_input::Sticks& sticks,
                     const std::optional<Image>& sheet, double width, double height);

// The arena of the game screen: `draw_arena`, then the celebration of a finished round
// (`finish_time` seconds after its end).
void draw_board(qel_pieces::canvas::Painter& painter, const Game& game, const gamekit::arena_input::Sticks& sticks,
                const std::optional<Image>& sheet, double finish_time, double width, double height);

namespace art {

// A filled closed polygon; the list must not be empty.
void fill_polygon(qel_pieces::canvas::Painter& painter, std::span<const gamekit::Vec2> points, Rgba colour);
// The pickup at (x, y) at scale `s`: shadow, white disc and the star or the lightning bolt, the disc
// swelling with `bob` (−1 to 1).
void draw_pickup(qel_pieces::canvas::Painter& painter, bool star, double x, double y, double s, double bob);

}  // namespace art

// The home tile's fixed two-rider round: diagonal stripes of both colours, the riders mid-floor.
Game tile_snapshot();
// The home tile: the arena of `snapshot` at 1.8 times the tile's width, centred on the tile and
// clipped to its rounded corners (so the middle 200 arena units across show on a square tile).
void draw_tile_art(qel_pieces::canvas::Painter& painter, const Game& snapshot, const std::optional<Image>& sheet,
                   double width, double height);
// The same in the two layers of `draw_floor` and `draw_over_floor`: the floor is the same in every
// language, the time left over it is written in the reader's digits.
void draw_tile_floor(qel_pieces::canvas::Painter& painter, const Game& snapshot, double width, double height);
void draw_tile_over_floor(qel_pieces::canvas::Painter& painter, const Game& snapshot, const std::optional<Image>& sheet,
                          double width, double height);

}  // namespace paintfight
