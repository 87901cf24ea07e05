#pragma once
// The table's pictures as draw commands: the felt, the table layer of cards lying still and the
// motion layer of everything that moves; the cards themselves come from card_art.hpp. Each function
// only appends to the painter it is given and reads nothing but its arguments, so equal state gives
// equal lists.

#include "solitaire/card_art.hpp"
#include "qel_pieces/canvas.hpp"
#include "solitaire/table.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace solitaire {

// The texts the layers show, looked up by catalog key.
using Translate = std::function<std::string(std::string_view key)>;

// Each layer lays the table out for the canvas size it is given (`layout_table`), as the pointer
// does for the size the canvas reported.
void draw_felt(qel_pieces::canvas::Painter& painter, double width, double height);
// Slots and the cards lying still; moving cards are left to the motion layer.
void draw_table_layer(qel_pieces::canvas::Painter& painter, const TableState& state, double width, double height);
// Highlights, moving cards, the shuffle, glows, sparks, popups, the banner and confetti.
void draw_motion_layer(qel_pieces::canvas::Painter& painter, const TableState& state, double width, double height,
                       const Translate& translate);

}  // namespace solitaire
