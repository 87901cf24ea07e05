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

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_pieces/piece.hpp"
#include "sirtet/play.hpp"
#include "sirtet/save.hpp"

#include <optional>
#include <vector>

namespace sirtet {

using gamekit::board_game::BoardCard;
using gamekit::board_game::BoardScreen;
using qel_pieces::BoxedPiece;

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// --- the game's handlers, called by the kit's hooks ------------------------------------------------
//
// The kit owns the frame subscription, the phase and the pause card; each handler gets the game lent
// for one step and answers the sounds it makes, which the kit plays once the game is released.

using gamekit::board_game::BoardCue;
using gamekit::board_game::BoardPointer;

// One frame while no card shows: `dt` is the frame's time, the kit having capped it at 0.1 s (it
// stops the frames itself once a card shows, so nothing here answers whether to stop).
std::vector<BoardCue> on_frame(Game& game, double dt);
// A drag on the board canvas at (x, y) in its units; the kit hands only drags made while no card shows.
std::vector<BoardCue> on_board_drag(Game& game, const BoardPointer& pan);
// A tap on the board canvas while no card shows.
std::vector<BoardCue> on_board_tap(Game& game);
// An arrow pressed or repeated while no card shows; Escape is the kit's (`toggle_pause`).
std::vector<BoardCue> on_key(Game& game, const qel_core::event::Key& key);
// The pause button with no card showing: whether the pause card opens (the kit opens it and plays
// the button's sound on every tap).
bool on_pause_tap(const Game& game);
// Escape with no card showing: whether the pause card opens. Escape on the pause card resumes in
// the kit; on the other cards it does nothing.
bool toggle_pause(const Game& game);

// --- the cards -------------------------------------------------------------------------------------

// The card the screen shows in a phase: none while Playing.
BoardCard card_of(Phase phase);
// The card of a phase, built for the open screen; none for Playing.
std::optional<BoxedPiece> card_for_phase(const BoardScreen& screen, Phase phase);
// A new game in place of the one shown: the stored game removed, play resumed, the start sound.
void new_game(const BoardScreen& screen);

// The cards' buttons. One card shows at a time: a card's way back is the phase its button names.
void on_resume(const BoardScreen& screen);
// New Game and Play Again.
void on_new_game(const BoardScreen& screen);
void on_open_settings(const BoardScreen& screen);
void on_open_help(const BoardScreen& screen);
// Done of the settings card: back to the pause card.
void on_settings_done(const BoardScreen& screen);
// Done of the instructions card: to the phase fixed when the card was built.
void on_help_done(const BoardScreen& screen, Phase back_to);

// The kit's hooks of the open page, which it calls with the game lent: the game as it is stored
// (the kit writes it under the save key); the records reset (the live best goes to 0); and whether
// the app's pause (resigning active, the background, quitting) with no card showing opens the pause
// card.
SaveState save_hook(const Game& game);
void reset_hook(Game& game);
bool pause_hook(const Game& game);
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> reset_best_dialog();

}  // namespace sirtet
