#pragma once
// The cards as draw commands: the 52 faces, the back, the four suit marks, the squeeze of a card
// being turned over, a card drawn under a transform with its shadow, the compact face the win
// celebration's trail stamps, the Hint and Undo glyphs and the home tile. Every size is a proportion
// of the card's rectangle, so the same code draws the home tile's small cards and the table's at
// any size. Each call only appends a short fixed run of commands and reads nothing but its
// arguments: equal arguments give equal lists.

#include "solitaire/cards.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>
#include <string_view>

namespace solitaire {

using Rgba = qel_pieces::canvas::Rgba;

// An affine map (x, y) → (a x + c y + e, b x + d y + f), as the canvas takes it.
struct Affine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    // A turn by `radians` (positive turns clockwise on screen) about (px, py).
    static Affine rotation_about(double radians, double px, double py);
};

// "A", "2" … "10", "J", "Q", "K".
std::string_view rank_text(Card card);

// One suit mark centred on (cx, cy), `size` wide and high: 0 spades, 1 hearts, 2 clubs (two
// commands), 3 diamonds.
void draw_suit_mark(qel_pieces::canvas::Painter& painter, std::uint8_t suit, Rgba colour, double cx, double cy,
                    double size);

// The face of `card` in the rectangle, every colour's alpha multiplied by `opacity`: at most ten
// commands (a club court card).
void draw_card_face(qel_pieces::canvas::Painter& painter, Card card, double x, double y, double w, double h,
                    double opacity);
// The back: at most seven commands; cards narrower than 30 leave out the lattice.
void draw_card_back(qel_pieces::canvas::Painter& painter, double x, double y, double w, double h, double opacity);
// The face or the back squeezed horizontally about the card's centre line by `x_scale` (a card being
// turned over), never to less than 2 % of its width.
void draw_card_flipping(qel_pieces::canvas::Painter& painter, Card card, double x, double y, double w, double h,
                        bool face_up, double opacity, double x_scale);
// The face or the back under `matrix`, over a soft shadow.
void draw_card_tilted(qel_pieces::canvas::Painter& painter, const Affine& matrix, Card card, double x, double y,
                      double w, double h, bool face_up);
// The compact face of the celebration's trail: four commands (five for clubs).
void draw_trail_card(qel_pieces::canvas::Painter& painter, Card card, double x, double y, double w, double h);

// The Hint button's light bulb and the Undo button's arrow, `size` across, centred on (cx, cy).
void draw_hint_glyph(qel_pieces::canvas::Painter& painter, Rgba colour, double cx, double cy, double size);
void draw_undo_glyph(qel_pieces::canvas::Painter& painter, Rgba colour, double cx, double cy, double size);

// The home tile: a fan of a back and four faces on the felt; nothing on a tile under 4 across.
void draw_home_tile(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace solitaire
