#pragma once
// The Flipside page. One shared record (`ScreenState`) is captured by every piece, handler, effect
// and hook of the page: the card over the board, the live match, the flip animation, the
// computer's wait and the keyboard selection. Every change of the match or the selection notifies
// `redraw`, which the board's drawing and the view's texts track.
//
// Moves are never stored one by one: the kit's save hook writes the match when the page closes and
// when the app resigns active or terminates.
//
// UI thread only.

#include "flipside/rules.hpp"
#include "gamekit/game_screen.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace flipside {

using qel_pieces::BoxedPiece;

inline constexpr std::string_view kPlaceSound = "sounds/flipside/place.wav";
// The computer's pause after the flip animation before it places its disc.
inline constexpr double kComputerWait = 0.45;

// The card over the board; the values are fixed.
enum class Card : std::uint8_t { None = 0, Pause = 1, NewGame = 2, Settings = 3, Help = 4, Result = 5 };

struct ScreenState {
    gamekit::screen::CardStack<Card> card;
    qel_reactive::Trigger redraw;
    // True while no card shows; bound both ways to the board's keyboard focus.
    qel_reactive::Signal<bool> board_active{true};
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    // The difficulty in force; stored with the settings whenever it changes.
    qel_reactive::Signal<std::uint64_t> difficulty{kMedium};
    qel::BorrowCell<SaveState> game{"flipside: the match is already borrowed"};
    // The square the gold outline marks on the board.
    std::uint64_t selection = 19;
    std::uint64_t previous_black = 0;
    std::uint64_t flipped = 0;
    std::optional<std::uint64_t> last_move;
    // The side that placed moves again: the other had no move.
    bool passed = false;
    double anim_time = 1.0;
    double computer_wait = 0;
    double canvas_width = 0;
    double canvas_height = 0;
    // The home screen's count fixed the opponent: New Game starts at once.
    bool count_given = false;
    // The choices of the new-game card while it shows.
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen_mode{std::optional<std::uint64_t>(kSolo)};
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen_difficulty{std::optional<std::uint64_t>(kMedium)};
};

std::shared_ptr<ScreenState> make_state(const SaveState& game, bool sounds, bool vibrations, std::uint64_t difficulty,
                                        bool count_given);

Card card_of(const ScreenState& state);

// A disc of the side to move on the square, with no gate; an illegal square plays the warning.
void place(ScreenState& state, std::uint64_t square);
// A person's disc: only while no card shows, a person is to move and the last flip is 0.32 s old.
void human_place(ScreenState& state, std::uint64_t square);
void pause(ScreenState& state);
void resume(ScreenState& state);
void show_card(ScreenState& state, Card card);
void close_card(ScreenState& state);
void new_game(ScreenState& state, std::uint64_t mode, std::uint64_t difficulty);

bool wants_ticks(const ScreenState& state);
// One frame of `dt` seconds (at most 0.1 counted); true asks the frames to stop.
bool tick(ScreenState& state, double dt);

void tap(ScreenState& state, double x, double y);
void on_key(ScreenState& state, const qel_core::event::Key& key);

// --- entry points of the app shell ----------------------------------------------------------------

// The page; with a player count the opponent is fixed by it (2 or more: two players).
BoxedPiece open_screen(std::optional<std::uint64_t> players);
BoxedPiece home_tile();

}  // namespace flipside
