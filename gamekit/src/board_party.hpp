#pragma once
// The party layout of the board-game screen (`BoardGameSpec::party`): the status line and the player
// cards over the board, the line under it, the party cards, and the cards the game asks for.
//
// UI thread only.

#include "gamekit/board_game.hpp"
#include "qel_pieces/piece.hpp"

#include <memory>

namespace gamekit::board_game::party_layout {

// The status line in the colour of the seat in turn, with the player cards under or beside it.
BoxedPiece status_area(const std::shared_ptr<BoardContext>& context);
// The game's line under the board, present while the game has one.
BoxedPiece bottom_line(const std::shared_ptr<BoardContext>& context);
// The party card for `card`: pause, instructions, settings, or the round's result with the series.
BoxedPiece body(const std::shared_ptr<BoardContext>& context, BoardCard card);
// The card a game opens on: the result card over a finished restored game, the pause card over
// another restored one; the instructions over that while they were never shown, their Done leading
// back to it.
void open_first_cards(BoardContext& context, bool restored, bool first_open);
// Opens (or closes) the card the game asked for in its last hook, if it asked for one.
void take_card(BoardContext& context);

}  // namespace gamekit::board_game::party_layout
