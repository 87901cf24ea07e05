#pragma once
// The Fruit Duel board: the background, the swords' shadows, the item whole or cut in two, the
// slash trails, the sparks, flash and juice of a cut, the swords, and each player's corner button
// with name and score. State, images and size in, draw commands out; nothing is written back.

#include "fruitduel/model.hpp"
#include "gamekit/canvas.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fruitduel {

using Images = std::vector<std::optional<qel_core::image::Image>>;

// The bitmaps of slots 0-14, in slot order; slots 15-18 are the players' swords and 19 their shadow.
inline constexpr std::array<std::string_view, 15> kBoardImages = {
    "fruitduel/orange.png",
    "fruitduel/pomegranate.png",
    "fruitduel/watermelon.png",
    "fruitduel/present.png",
    "fruitduel/flower.png",
    "fruitduel/ball.png",
    "fruitduel/orange_cut.png",
    "fruitduel/pomegranate_cut.png",
    "fruitduel/watermelon_cut.png",
    "fruitduel/fruit_shadow.png",
    "fruitduel/pomegranate_shadow.png",
    "fruitduel/orange_cut_shadow.png",
    "fruitduel/pomegranate_cut_shadow.png",
    "fruitduel/watermelon_cut_shadow.png",
    "fruitduel/star.png",
};
inline constexpr std::size_t kStarSlot = 14;
inline constexpr std::size_t kFirstSwordSlot = 15;
inline constexpr std::size_t kSwordShadowSlot = 19;
inline constexpr std::string_view kSwordImage = "fruitduel/scimitar.svg";

// The screen's colour and the board's background.
inline constexpr gamekit::Rgba ACCENT = qel_pieces::canvas::rgb(147, 91, 152);
// The sword tints of players 0-3, 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 4> SWORD_TINTS = {0xff6c63, 0x35c5e3, 0x92cd52, 0xffc54e};

// The board's scale in pixels per board unit: the region 5.8 by 11.9 units fitted in.
double board_scale(double width, double height);

// The size in pixels at which the swords are shown, for their sprites' rasters.
double sword_display_width(double width, double height);

// Draws `images[slot]` `size` x `size_y` times `scale`, its anchor (fractions from the left and
// from the bottom) at (x, y), turned by `angle` counter-clockwise in the y-up board; nothing when
// the slot is out of range or empty.
void draw_sprite(qel_pieces::canvas::Painter& painter, const Images& images, std::size_t slot, double size_x,
                 double size_y, double anchor_x, double anchor_y, double x, double y, double scale, double angle,
                 double opacity);

// One player's name and score beside their button, upright for the players at the bottom and
// turned half round for the two at the top.
void draw_player_texts(qel_pieces::canvas::Painter& painter, std::uint64_t player, std::string_view name,
                       std::string_view score, double width, double height);

// The whole board of `game` on a `width` x `height` canvas, with the players' names resolved now.
void draw_board(qel_pieces::canvas::Painter& painter, const Game& game, const Images& images, double width,
                double height);

}  // namespace fruitduel
