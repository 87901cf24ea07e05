#pragma once
// The Sirtet page and the entry points the app shell calls. The page is the kit's board-game screen
// (gamekit/board_game.hpp) with the game's hooks: the kit keeps the live game, the card showing, the
// two feedback switches and the frames, which run exactly while no card shows.
//
// A move changes only the live game. The game in progress reaches the store through the kit's save
// hook: when the app resigns active or terminates, and when the page closes. The best score is
// stored when a game ends; a new game removes the stored one.
//
// UI thread only.

#include "gamekit/board_game.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_pieces/piece.hpp"
#include "sirtet/play.hpp"

#include <optional>

namespace sirtet {

using gamekit::board_game::BoardCard;
using gamekit::board_game::BoardScreen;
using qel_pieces::BoxedPiece;

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();

// --- the cards -------------------------------------------------------------------------------------

// The card the screen shows in a phase: none while Playing.
BoardCard card_of(Phase phase);
// The card of a phase, built for the open screen; none for Playing.
std::optional<BoxedPiece> card_for_phase(const BoardScreen& screen, Phase phase);
// A new game in place of the one shown: the stored game removed, play resumed, the start sound.
void new_game(const BoardScreen& screen);
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> reset_best_dialog();

}  // namespace sirtet
