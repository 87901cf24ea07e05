#pragma once
// The Sirtet page and the entry points the app shell calls. The page keeps one shared record
// (`Screen`) that every handler, effect, card and hook of the page captures: the live game, the
// version trigger bumped after every change of the game or the phase, the phase (which card shows;
// the game runs only while Playing) and the two feedback switches.
//
// A move changes only the live game. The game in progress reaches the store through the kit's save
// hook: when the app resigns active or terminates, and when the page closes. The best score is
// stored when a game ends; a new game removes the stored one.
//
// UI thread only.

#include "sirtet/play.hpp"
#include "gamekit/game_screen.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"
#include "sirtet/model.hpp"

#include <memory>
#include <optional>

namespace sirtet {

using qel_pieces::BoxedPiece;

struct Screen {
    qel::BorrowCell<Game> game{"sirtet: the game is already borrowed"};
    qel_reactive::Trigger version;
    // The phase: Playing (0) shows no card, every other value its card.
    gamekit::screen::CardStack<Phase> phase;
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    // Bound both ways to the board's keyboard focus: set when play resumes, so the keys reach it.
    qel_reactive::Signal<bool> board_focus{true};
};

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();

// --- what the page's handlers do (exposed for the tests) ------------------------------------------

// Sets the phase (its card shows, or none for Playing) and bumps the version.
void set_phase(Screen& screen, Phase phase);
// The current phase, read without subscribing.
Phase phase_of(const Screen& screen);
// Plays a cue as the switches say.
void play(const Screen& screen, Cue cue);

// One frame while Playing: ticks the game, answers its events, bumps the version; true when frames
// are to stop (the phase is no longer Playing).
bool on_frame(Screen& screen, const qel_core::frame::FrameTick& frame);
// The board canvas reported its new size: the drag measures its cells on a board of that size,
// the size the canvas draws the well at.
void on_board_resize(Screen& screen, double width, double height);
// A drag over the board: began, changed or ended, at (x, y) in the canvas.
void on_board_drag(Screen& screen, qel_core::event::GesturePhase phase, double x, double y);
// A tap on the board turns the piece.
void on_board_tap(Screen& screen);
// Arrow keys play, Escape toggles the pause card; a released key is ignored.
void on_key(Screen& screen, const qel_core::event::Key& key);
// The top bar's pause button.
void on_pause_tap(Screen& screen);
void toggle_pause(Screen& screen);
// A new game in place of the one shown: the stored game removed, play resumed, the start sound.
void new_game(Screen& screen);

// The card of a phase; none for Playing and unknown values.
std::optional<BoxedPiece> card_for_phase(const std::shared_ptr<Screen>& screen, Phase phase);
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> reset_best_dialog();

}  // namespace sirtet
