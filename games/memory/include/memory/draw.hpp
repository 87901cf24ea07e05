#pragma once
// The board's pictures as draw commands: the seat's tint, the panel and the 30 cards in two passes
// (resting cards first, then every card that turns, lies face up or flies), each card tilted a few
// degrees by its index, narrowing as it flips, lifted with its shadow, and flying to the middle and
// off the board once collected; the keyboard highlight; the celebration over a finished match; and
// the home tile. Each function only appends to the painter it is given and reads nothing but its
// arguments, so a picture is a pure function of the board, the two images and the canvas size.

#include "memory/play.hpp"
#include "memory/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace memory {

using Rgba = qel_pieces::canvas::Rgba;
using Image = qel_core::image::Image;

using qel_pieces::canvas::rgb;

// Behind the board, by the seat in turn.
inline constexpr std::array<Rgba, kMaxSeats> BOARD_TINTS = {rgb(0xf7, 0x98, 0x77), rgb(0x63, 0xbb, 0xe2),
                                                            rgb(0x9e, 0xd5, 0x71), rgb(0xff, 0xcf, 0x70)};
inline constexpr Rgba kBoardPanel = rgb(0x52, 0x3f, 0x42);
inline constexpr Rgba kCardShadow{0, 0, 0, 0.28};
inline constexpr Rgba kSelectionHighlight{1.0, 0.84, 0.25, 1};
inline constexpr Rgba kScreenBackground = rgb(21, 28, 53);

// The face sheet: 16 tiles of 128 × 128, four to a row; face v at (128 (v mod 4), 128 (v div 4)).
inline constexpr double kFaceTile = 128;

// The images the board draws with; an image not loaded yet is skipped.
struct CardArt {
    std::optional<Image> faces;
    std::optional<Image> back;
};

// The board on a canvas of `width` by `height`: nothing at all when the cells would be under 4.
void draw_board(qel_pieces::canvas::Painter& painter, const Play& play, const CardArt& art, double width,
                double height);

// The board, then over a finished match the game kit's celebration of its leaders.
void paint_board(qel_pieces::canvas::Painter& painter, const Play& play, const CardArt& art, double width,
                 double height);

// Where and how one card is drawn this frame, for a cell side `side`.
struct CardPose {
    double centre_x = 0;
    double centre_y = 0;
    // The card's height and its width, narrowed by the flip.
    double height = 0;
    double width = 0;
    double lift = 0;
    // Degrees, −8 … 8, by the card's index only.
    double tilt = 0;
    bool face_up = false;
};
CardPose card_pose(const Play& play, const Layout& layout, double canvas_width, double canvas_height,
                   std::uint64_t card);

// One card in its pose: the shadow, then the face tile or the back.
void draw_card(qel_pieces::canvas::Painter& painter, const CardPose& pose, double side, std::uint8_t face,
               const CardArt& art);

// The title's and status line's colour: the seat in turn's, white once the match is finished.
Rgba status_color(const Match& match);

// The home tile: the screen's background and, once loaded, the banner stretched over it.
void draw_home_art(qel_pieces::canvas::Painter& painter, const std::optional<Image>& banner, double width,
                   double height);

}  // namespace memory
