#pragma once
// Where each player's sword is over its swing, and whether its blade touches the item. Board units:
// origin at the item's centre, x right, y up. Player 0 holds the sword right of and below the item;
// the others hold mirror images of it (player 1 in both axes, player 2 top to bottom, player 3 left
// to right), so every blade follows the same timing and reaches the item at the same moment.
// Pure.

#include "fruitduel/model.hpp"

#include <array>
#include <cstdint>

namespace fruitduel {

// A point of the sword sprite, in its pixels (y down).
struct SpritePixel {
    double x = 0;
    double y = 0;
};

// The sword turns about its hand; one sprite pixel is 0.016 board units.
inline constexpr SpritePixel kHand{39, 208};
inline constexpr double kSpritePixel = 0.016;
// Player 0's hand on the board.
inline constexpr Vec2 kPivot{2.11, -1.13};
// 241 degrees: the sprite's frame turned onto the board's.
inline constexpr double kSpriteTurn = 4.2062434973063345;

// The cutting edge from hilt to tip, and the back of the blade from tip to hilt.
inline constexpr std::array<SpritePixel, 9> BLADE_EDGE = {
    {{31, 180}, {29, 155}, {25, 126}, {26, 99}, {32, 78}, {42, 57}, {56, 37}, {73, 19}, {92, 5}}};
inline constexpr std::array<SpritePixel, 6> BLADE_BACK = {
    {{92, 5}, {73, 43}, {60, 78}, {51, 108}, {47, 143}, {47, 181}}};
// The edge point whose motion at the cut sends the cut-off piece flying.
inline constexpr SpritePixel kBladeReference{42, 57};

// q²(3 − 2q) with q limited to 0..1.
double smooth(double q);

// The sword's angle in radians at age `t` of its swing: wind-up to −90°, the swing to +68°, the
// recovery to the rest angle of −80° (slow after a tap on a decoy), and after striking a decoy a
// short shake at the strike's angle before it eases back.
double swing_angle(const Sword& sword, double t);

// Player 0's point (x, y) as player `player` sees it.
Vec2 mirrored(std::uint64_t player, Vec2 point);

// Where the point (u, v) of player 0's sword frame (units from the hand, v along the blade) lies on
// the board for player `player` at swing angle `angle`.
Vec2 sword_point(std::uint64_t player, double angle, Vec2 frame);

// Where sprite pixel `pixel` of player `player`'s sword lies at swing angle `angle`.
Vec2 blade_point(std::uint64_t player, double angle, SpritePixel pixel);

// The cutting edge passes within 0.18 units of the item's centre.
bool blade_touches_fruit(std::uint64_t player, double angle);

}  // namespace fruitduel
