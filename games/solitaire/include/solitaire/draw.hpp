#pragma once
// The table's pictures as draw commands: card faces, backs, suit marks and the turning squeeze;
// the felt, the table layer of cards lying still and the motion layer of everything that moves;
// the Hint and Undo glyphs and the home tile. Each function only appends to the painter it is given
// and reads nothing but its arguments, so equal state gives equal lists.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "qel_pieces/canvas.hpp"
#include "solitaire/table.hpp"

namespace solitaire {

using Rgba = qel_pieces::canvas::Rgba;

// The texts the layers show, looked up by catalog key.
using Translate = std::function<std::string(std::string_view key)>;

// "A", "2" … "10", "J", "Q", "K".
std::string_view rank_text(Card card);

void draw_suit(qel_pieces::canvas::Painter& painter, std::uint8_t suit, double cx, double cy, double size, Rgba colour);
void draw_card_face(qel_pieces::canvas::Painter& painter, Card card, double x, double y, double w, double h,
                    double opacity);
void draw_card_back(qel_pieces::canvas::Painter& painter, double x, double y, double w, double h, double opacity);
// A card squeezed horizontally about its centre by `x_scale` (a card being turned over).
void draw_card_flipping(qel_pieces::canvas::Painter& painter, Card card, const CardPose& pose);
// The compact face the celebration's trail stamps.
void draw_trail_card(qel_pieces::canvas::Painter& painter, Card card, double x, double y, double w, double h);

void draw_felt(qel_pieces::canvas::Painter& painter, double width, double height);
// Slots and the cards lying still; moving cards are left to the motion layer.
void draw_table_layer(qel_pieces::canvas::Painter& painter, const TableState& state);
// Highlights, moving cards, the shuffle, glows, sparks, popups, the banner and confetti.
void draw_motion_layer(qel_pieces::canvas::Painter& painter, const TableState& state, const Translate& translate);

// The Hint and Undo buttons' glyphs, dimmed while the button is off.
void draw_hint_glyph(qel_pieces::canvas::Painter& painter, double width, double height, bool enabled);
void draw_undo_glyph(qel_pieces::canvas::Painter& painter, double width, double height, bool enabled);
// The home tile: a fan of cards on the felt.
void draw_home_tile(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace solitaire
