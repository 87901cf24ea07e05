#pragma once
// The Solitaire page and the entry points the app shell calls. The page keeps one shared record
// (`Screen`) that every handler, effect, card and hook of the page captures: the table itself is
// plain state (play.hpp); the triggers tell the two table layers and the status texts to draw again.
//
// A move changes only the live game. The game in progress reaches the store through the kit's save
// hook (when the app resigns active or terminates, and when the page closes); the statistics are
// stored after each win and at each new game, the settings whenever a switch changes.
//
// UI thread only.

#include "solitaire/play.hpp"
#include "gamekit/game_screen.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <memory>
#include <optional>

namespace solitaire {

using qel_pieces::BoxedPiece;

struct Screen {
    qel_reactive::Trigger table_trigger;
    qel_reactive::Trigger motion_trigger;
    qel_reactive::Trigger status_trigger;
    gamekit::screen::CardStack<Overlay> overlay;
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    qel_reactive::Signal<bool> winnable{true};
    // Bound both ways to the table's keyboard focus: set when play resumes, so the keys reach it.
    qel_reactive::Signal<bool> table_focus{true};
    qel::BorrowCell<Play> play{"solitaire: the table is already borrowed"};
};

using ScreenPtr = std::shared_ptr<Screen>;

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();
// Clears the statistics, stored and open; false when the store could not be rewritten.
bool reset_records();

// --- what the page's handlers do (exposed for the tests) ------------------------------------------

// Plays the sounds of a reaction, stores what it asks for, opens its card and redraws.
void react(Screen& screen, Reaction reaction);
// Writes the overlay and notifies the three triggers.
void set_overlay(Screen& screen, Overlay overlay);
void store_settings(const Screen& screen);
// The pause menu, unless a card shows.
void pause(Screen& screen);
// Escape: the pause menu opens over the table and closes again.
void toggle_pause(Screen& screen);
void start_new_game(Screen& screen, DrawMode mode);

std::optional<BoxedPiece> card_for(const ScreenPtr& screen, Overlay overlay);

}  // namespace solitaire
