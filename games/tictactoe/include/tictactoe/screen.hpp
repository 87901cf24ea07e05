#pragma once
// The Tic-Tac-Toe page. One shared record (`ScreenState`) is captured by every piece, handler,
// effect and hook of the page: the card over the board, the live match, the keyboard selection and
// the drawn size of each mark. Buttons, board input and frame ticks change it only through the
// operations below, and every change of the match, the selection or the marks notifies `redraw`,
// which the board's drawing and the view's texts track.
//
// Moves are never stored one by one: the kit's save hook writes the match when the page closes and
// when the app resigns active or terminates.
//
// UI thread only.

#include "gamekit/game_screen.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"
#include "tictactoe/model.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tictactoe {

using qel_pieces::BoxedPiece;

inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";
inline constexpr std::string_view kSuccessSound = "sounds/shared/success.wav";
inline constexpr float kSoundVolume = 0.7F;
// Frame time after the end of a round before its result card opens.
inline constexpr double kResultDelay = 1.1;

// The card over the board; the values are fixed.
enum class Card : std::uint8_t { None = 0, Pause = 1, Help = 2, Settings = 3, Result = 4 };

struct ScreenState {
    // The card showing; `back` returns to the one it was opened from (the way back of Done).
    gamekit::screen::CardStack<Card> card;
    qel_reactive::Trigger redraw;
    // True while no card shows; bound both ways to the board's keyboard focus.
    qel_reactive::Signal<bool> board_active{true};
    qel_reactive::Signal<std::uint64_t> players{1};
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    qel::BorrowCell<Match> game{"tictactoe: the match is already borrowed"};
    std::size_t selection = 0;
    double canvas_width = 0;
    double canvas_height = 0;
    std::array<double, 9> mark_scale{};
    double end_clock = 0;
    // The keyboard selection is drawn (set by a key, cleared by a tap).
    qel_reactive::Signal<bool> selection_visible{false};
    // Bumped by every new round, so the player cards are built again even when nothing else shows it.
    std::uint8_t generation = 0;
};

// A state for `match` with its signals under the current owner, no card showing.
std::shared_ptr<ScreenState> make_state(Match match, bool sounds, bool vibrations);

// The card opened first: the instructions until they have been shown, else none for a new match, the
// pause card for a restored one and the result card for a restored finished one (where the
// instructions' Done goes back to).
void open_first_card(ScreenState& state, bool instructions_shown, bool restored);

Card card_of(const ScreenState& state);

void pause(ScreenState& state);
void resume(ScreenState& state);
void show_card(ScreenState& state, Card card);
// Done on the instructions and settings cards: back to the card they were opened from.
void close_card(ScreenState& state);
// Play Again on the result card keeps the round wins; from anywhere else they restart at zero.
void new_round(ScreenState& state);
// New Game: a new series.
void new_match(ScreenState& state);

// Frames are wanted: no card shows and the round's end is being counted, the computer is to move or
// a mark is still growing. Tracks `redraw` and the card.
bool wants_ticks(const ScreenState& state);
// One frame of `dt` seconds; true asks the frames to stop.
bool tick(ScreenState& state, double dt);

// A person's mark on the cell (a tap or Enter); refused moves change nothing and play nothing.
void play(ScreenState& state, std::size_t cell);
// A tap at (x, y) in the board canvas: the cell under it becomes the selection (hidden) and is played.
void tap(ScreenState& state, double x, double y);
// A key on the board: arrows move the selection, Enter and Space play it, P and Escape pause,
// Escape on the pause card resumes. Released keys are ignored.
void on_key(ScreenState& state, const qel_core::event::Key& key);

// The board's accessible value and the selection line: "Row 2, column 3: Ring".
std::string selection_description(const ScreenState& state);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for the home screen's player count: 0 and 1 play against the computer, more as two people.
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();

}  // namespace tictactoe
