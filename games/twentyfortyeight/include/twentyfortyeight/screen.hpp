#pragma once
// The 2048 page and the three other entry points the app shell calls. The page keeps the live game
// in one shared record (`Screen`) that every handler, effect, card and hook of the page captures.
// The game itself is not reactive: every action that changes it ends by notifying the redraw
// trigger, which the board, the counters, the undo button and the frame subscription track.
//
// A move changes only the live game. The game in progress reaches the store through the game kit's
// save hook: when the app resigns active or terminates, and when the page closes.
//
// UI thread only.

#include "gamekit/documents.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/sound.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"
#include "twentyfortyeight/model.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace twentyfortyeight {

using qel_pieces::BoxedPiece;

// The game's documents: "twentyfortyeight.v1" (the game in progress, also the key of the screen's
// hooks), "twentyfortyeight.settings" and "twentyfortyeight.best".
const gamekit::Documents& documents();

// The card over the board; any value but `None` keeps input away from the board. Under a card the
// board only finishes the animation it is in; the game's events wait for the card to close.
enum class Dialog : std::uint8_t {
    None = 0,
    Pause = 1,
    Won = 2,
    GameOver = 3,
    DifficultyPicker = 4,
    Settings = 5,
    Help = 6
};

struct Screen {
    qel::BorrowCell<Game> game{"twentyfortyeight: the game is already borrowed"};
    qel_reactive::Trigger redraw;
    // The card over the board, and where each card goes back to.
    gamekit::screen::CardStack<Dialog> cards;
    // The board's keyboard focus: the arrows play whenever no card shows.
    qel_reactive::Signal<bool> board_focus{true};
    gamekit::screen::Feedback feedback;
};

// The sounds of the game, preloaded in this order.
inline constexpr gamekit::SoundEffect kSlideSound{.path = "sounds/2048/slide.wav", .haptic_pattern = {{0, 0}}};
inline constexpr gamekit::SoundEffect kMergeMediumSound{.path = "sounds/2048/merge_m.wav", .haptic_pattern = {{0, 2}}};
inline constexpr gamekit::SoundEffect kMergeLargeSound{.path = "sounds/2048/merge_l.wav",
                                                       .haptic_pattern = {{0, 2}, {60, 1}}};
inline constexpr gamekit::SoundEffect kUndoSound{.path = "sounds/2048/undo.wav", .haptic_pattern = {{0, 5}, {160, 2}}};
inline constexpr gamekit::SoundEffect kWonSound{.path = "sounds/2048/won.wav",
                                                .haptic_pattern = {{0, 3}, {100, 0}, {200, 1}, {300, 2}, {460, 3}}};
// A small merge borrows the kit's pluck.
inline constexpr gamekit::SoundEffect kSmallMergeSound{.path = "sounds/shared/pluck.wav", .haptic_pattern = {{0, 1}}};

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();
// Clears the best score: the stored one, and the open page's or else the saved game's.
bool reset_records();

// --- what the page's handlers do (exposed for the tests and the shell's automation) ----------------

// The sound a committed move makes, by the largest tile its merges produced.
const gamekit::SoundEffect& moved_sound(std::uint32_t largest_merge);

// A drag over the board (gesture kind Drag): began, changed, or anything else ended; dx and dy
// are the translation from where it began.
void on_pan(Screen& screen, qel_core::event::GesturePhase phase, double dx, double dy);
// Arrow keys move, Escape toggles the pause card; a released key is ignored.
void on_key(Screen& screen, const qel_core::event::Key& key);
void on_pause_tap(Screen& screen);
void toggle_pause(Screen& screen);
// Undo on Easy; the warning sound when refused.
void undo(Screen& screen);
// A new game on `difficulty`; stored at once in place of the game it replaces.
void new_game(Screen& screen, Difficulty difficulty);

// Opens the card over the one showing (or the board) and redraws.
void show_dialog(Screen& screen, Dialog dialog);
// Closes the card showing, back to the one it was opened from, and redraws.
void dialog_back(Screen& screen);
// Closes every card and redraws.
void close_dialogs(Screen& screen);

// No card and the game animates or has events queued. Reads without subscribing.
bool wants_frames(Screen& screen);
// One frame: advances the game, answers its events, redraws; true when no further frames are wanted.
bool on_frame(Screen& screen, const qel_core::frame::FrameTick& frame);

// Clears the best score as `reset_records` does.
bool reset_best();
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> confirm_reset_high_score();

// The card for a dialog value; none for `Dialog::None` and unknown values.
std::optional<BoxedPiece> card_for(const std::shared_ptr<Screen>& screen, Dialog dialog);

}  // namespace twentyfortyeight
