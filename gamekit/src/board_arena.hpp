#pragma once
// The board-game screen's field and layers: where a game's field lies on the board canvas, the
// board's own events (its size, touches or mouse, keys), the layers under the top canvas, the mouse
// cursor and the drawn status cells.

#include "gamekit/board_game.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace gamekit::board_game {

// Where the game's field lies on a canvas of `width` × `height`: fitted whole and centred when the
// game has a field of its own, else the identity.
arena::Fit field_fit(const BoardContext& context, const detail::ModelSlot& model, double width, double height);

// An event on the board's top canvas: its new size (kept and handed to the game's `resize`), touch,
// click or mouse input and keys.
void board_event(BoardContext& context, const qel_core::NativeEvent& event);

// The top canvas under the game's cursor.
BoxedPiece with_cursor(const std::shared_ptr<BoardContext>& context, BoxedPiece top);

// The layers below the top canvas, each redrawn only when its version changes, with `top` over them.
BoxedPiece under_layers(const std::shared_ptr<BoardContext>& context, BoxedPiece top);

// Status cell `cell` drawn by the game, redrawn when `value` changes.
BoxedPiece drawn_status_cell(const std::shared_ptr<BoardContext>& context, std::size_t cell,
                             qel_reactive::Memo<std::string> value);

// Draws layer `layer` of the board at the canvas's size.
void draw_layer_of(BoardContext& context, std::size_t layer, qel_pieces::canvas::Painter& painter, double width,
                   double height);

}  // namespace gamekit::board_game
