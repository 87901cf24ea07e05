#pragma once
// The Memory page. One shared record (`ScreenState`) is captured by every piece, handler, effect and
// hook of the page: the card over the board (the phase), the live board (`Play`: the match, the
// selection, the cards' flips and flights), the feedback switches, and the trigger every change of
// the board notifies, which the board's drawing and the page's texts track. Buttons, board input
// and frame ticks change it only through the operations below; each borrows the board for one step
// and lets it go before a sound plays, a signal is written or `redraw` is notified.
//
// Moves are never stored one by one: the kit's save hook writes the match when the page closes and
// when the app resigns active or terminates, after the pause hook has put the pause card up.
//
// UI thread only.

#include "gamekit/game_screen.hpp"
#include "memory/play.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace memory {

using qel_pieces::BoxedPiece;

struct ScreenState {
    // The card showing (Playing shows none); `back` returns to the card it was opened from, so the
    // instructions and settings lead back where they came from.
    gamekit::screen::CardStack<Phase> phase;
    qel_reactive::Trigger redraw;
    // True exactly while play runs; bound both ways to the board's keyboard focus.
    qel_reactive::Signal<bool> board_focus{true};
    // The human players of the match the page opened with; never changes while it lives.
    std::uint64_t player_count = 1;
    qel_reactive::Signal<bool> sounds{true};
    // Read with every sound; nothing vibrates on this platform.
    qel_reactive::Signal<bool> vibrations{true};
    qel::BorrowCell<Play> board{"memory: the match is already borrowed"};
};

// A state for `opening` with its signals under the current owner: the opening's phase showing, the
// instructions leading to where the page would have opened without them.
std::shared_ptr<ScreenState> make_state(const Opening& opening, bool sounds, bool vibrations);

// The phase, read without subscribing.
Phase phase_of(const ScreenState& state);
// Switches to `phase` with the board's focus following it: Playing closes every card; another
// phase opens its card over the one showing.
void set_phase(ScreenState& state, Phase phase);
// Plays a reaction's sounds, switches to its phase and redraws, in that order.
void react(ScreenState& state, const Reaction& reaction);

// The pause button and the app's pause hook: the pause card over a running board, nothing else.
void pause_game(ScreenState& state);
void resume(ScreenState& state);
// Settings or Instructions over the card showing.
void open_card(ScreenState& state, Phase phase);
// Done on the settings and instructions cards: back to the card they were opened from.
void close_card(ScreenState& state);
// New Game on the pause and result cards: play, then a new match with the series at zero.
void restart(ScreenState& state);
// Play Again on the result card: a new match keeping the series.
void play_again(ScreenState& state);

// Frames are wanted: play runs and something moves or waits. Tracks the phase and `redraw`.
bool wants_frames(const ScreenState& state);
// One display frame; true asks the frames to stop.
bool on_frame(ScreenState& state, const qel_core::frame::FrameTick& frame);
// A tap at (x, y) on the board canvas.
void on_tap(ScreenState& state, double x, double y);
// A key on the board; released keys are ignored.
void on_key(ScreenState& state, const qel_core::event::Key& key);

// The board's accessible value and the selection label. Tracks `redraw`.
std::string selection_description(const ScreenState& state);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for the home screen's player count: 0 and 1 play one person against the computer, more
// than 4 as 4.
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();

}  // namespace memory
