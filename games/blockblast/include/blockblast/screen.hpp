#pragma once
// The Block Blast page and the entry points the app shell calls. The page keeps one shared record
// (`Screen`) that every handler, effect, card and hook of the page captures: the board view (the game
// with everything the canvas shows beside it), the redraw trigger notified after every handled input
// and every frame that changed something, the labels trigger of the Score and Best counters, the card
// showing over the board and the two feedback switches.
//
// A move changes only the board view. The game in progress reaches the store through the kit's save
// hook: when the app resigns active or terminates, and when the page closes. The best score is
// stored when a game ends; a new game removes the stored one.
//
// Every handler borrows the board view only for its own change and lets it go before it plays a
// sound, stores a document or notifies a trigger. UI thread only.

#include "gamekit/game_screen.hpp"
#include "blockblast/model.hpp"
#include "blockblast/view.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace blockblast {

using qel_pieces::BoxedPiece;

// The card over the board; None means the board is in play.
enum class Overlay : std::uint8_t {
    None = 0,
    Pause = 1,
    GameOver = 2,
    DifficultyPicker = 3,
    Settings = 4,
    Instructions = 5,
};

struct Screen {
    qel::BorrowCell<BoardView> board{"blockblast: the board view is already borrowed"};
    qel_reactive::Trigger redraw;
    qel_reactive::Trigger labels;
    // The card showing. The difficulty picker is opened over the card it came from, so its Cancel
    // returns there; every other move replaces the card.
    gamekit::screen::CardStack<Overlay> overlay;
    gamekit::screen::Feedback feedback;
    // The best when the current game began: a game over plays the record sound only above it.
    std::int64_t start_best = 0;
    // A mouse moved over the board: a drag then holds the piece under the pointer instead of above
    // the finger. Never cleared while the page is open.
    bool mouse_seen = false;
    // The game-over finish has run for the game shown (or it was over when the page opened).
    bool game_over_handled = false;
    // Bound both ways to the board's keyboard focus: set when play resumes, so the keys reach it.
    qel_reactive::Signal<bool> board_focus{true};
};

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();

// --- what the page's handlers do (exposed for the tests) ------------------------------------------

// The card showing, read without subscribing.
Overlay overlay_of(const Screen& screen);
// Shows `overlay` in place of any card (None shows the board) and notifies the redraw trigger.
void show_overlay(Screen& screen, Overlay overlay);
// Plays a sound as the switches say.
void play(const Screen& screen, const gamekit::SoundEffect& sound);

// Frames are due: no card shows and something on the board moves, or a finished game still waits
// for its game-over card. Tracks the redraw trigger and the card.
bool needs_frames(const Screen& screen);
// One displayed frame: advances the board view by the frame's interval (at most 0.1 s), notifies the
// counters and the canvas as needed, and hands a settled game over to `finish_game_over` once. True
// when frames are to stop.
bool on_frame(Screen& screen, const qel_core::frame::FrameTick& frame);

// The board canvas reported its new size: presses, drops and effects are measured against the
// layout of that size, the one the canvas draws.
void on_board_resize(Screen& screen, double width, double height);
// A drag on the board canvas: began, changed or ended at (x, y) in the canvas.
void on_board_pan(Screen& screen, qel_core::event::GesturePhase phase, double x, double y);
// A key on the board canvas: 1, 2, 3, the arrows, Backspace, Delete and Escape; releases are ignored.
void on_board_key(Screen& screen, const qel_core::event::Key& key);
// The pointer moved over the board canvas.
void mark_mouse(Screen& screen);
// The top bar's pause button: pauses, and plays the select sound either way.
void on_pause_tap(Screen& screen);
// Shows the pause card, sending any held piece back: nothing while a card shows or the game is over.
// The pause button, Escape and the kit's pause hook run it.
void pause(Screen& screen);

// The sounds of a drop; a drop that ended the game stores the best first.
void play_drop_feedback(Screen& screen, const DropOutcome& outcome);
// A new game of `difficulty` in place of the one shown: the best kept, the stored game removed,
// every card closed, the start sound.
void new_game_action(Screen& screen, Difficulty difficulty);
// The end of a finished game's dimming: the best stored, the record sound when the game beat the
// best it began with, the game-over card.
void finish_game_over(Screen& screen);

// The card of an overlay; none for None and unknown values.
std::optional<BoxedPiece> card_for_overlay(const std::shared_ptr<Screen>& screen, Overlay overlay);
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> reset_best_dialog();

}  // namespace blockblast
