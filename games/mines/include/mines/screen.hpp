#pragma once
// The Mines page and the entry points the app shell calls. The page keeps one shared record
// (`Game`) that every handler, effect, card and hook of the page captures: the round itself is plain
// state (play.hpp); the triggers tell the board and the status texts to draw again.
//
// A move changes only the live round. The game in progress reaches the store through the kit's save
// hook (when the app resigns active or terminates, and when the page closes); the records are stored
// when a round ends, and the settings when a switch changes or a new game starts.
//
// UI thread only.

#include "mines/play.hpp"
#include "gamekit/game_screen.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace mines {

using qel_pieces::BoxedPiece;

struct Game {
    qel_reactive::Signal<bool> flag_mode{false};
    // The card over the board, and the one each card goes back to.
    gamekit::screen::CardStack<Overlay> overlay;
    qel_reactive::Trigger board_changed;
    qel_reactive::Trigger status_changed;
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    // Bound both ways to the board's keyboard focus: set when play resumes, so the keys reach it.
    qel_reactive::Signal<bool> board_focus{true};
    // Whether a new game lays the long side across: the board area at its last paint is wide. The
    // picker's sizes read it, so they follow the window while the picker shows.
    qel_reactive::Signal<bool> wide_area{false};
    qel::BorrowCell<Play> play{"mines: the round is already borrowed"};
};

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();

// --- what the page's handlers do (exposed for the tests) ------------------------------------------

// The board and the status texts draw again.
void repaint(Game& game);
// Plays the sounds of a reaction, stores what it asks for, opens its card and redraws.
void react(Game& game, Reaction reaction);
// A new game on `difficulty`, with the settings stored so the difficulty is kept.
void replay(Game& game, Difficulty difficulty);
void store_settings(const Game& game);
// The records of the open page forget everything (the reset hook).
void clear_records(Game& game);

std::optional<BoxedPiece> card_for(const std::shared_ptr<Game>& game, Overlay overlay);

}  // namespace mines
