#pragma once
// The sudoku page and the entry points the app shell calls. The page keeps one shared record
// (`Screen`) that every control, card, handler and hook of the page captures. The game itself is not
// reactive: every action that changes it ends by notifying `board_changed`, which the cells, the
// keys, the buttons, the status row and the clock track; `clock_changed` tells the time field that
// the whole seconds moved on.
//
// A move changes only the live game. The game in progress reaches the store through the kit's save
// hook (when the app resigns active or terminates, and when the page closes) and when a new game
// starts; the records are stored when a puzzle is solved, the settings whenever one changes.
//
// UI thread only.

#include "gamekit/clock.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/still_tile.hpp"
#include "gamekit/sound.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"
#include "sudoku/model.hpp"
#include "sudoku/settings.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sudoku {

using qel_pieces::BoxedPiece;

// Which card shows over the board.
enum class Phase : std::uint8_t {
    Playing = 0,
    Paused = 1,
    Finished = 2,
    ChoosingDifficulty = 3,
    EditingSettings = 4,
    ReadingHelp = 5,
};

struct Screen {
    qel::BorrowCell<Game> game{"sudoku: the game is already borrowed"};
    qel_reactive::Trigger board_changed;
    qel_reactive::Trigger clock_changed;
    // The card showing, and for each card the one it was opened from (where Done and Cancel return).
    gamekit::screen::CardStack<Phase> phase;
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    // The difficulty of the next game started without asking; kept as the stored default.
    qel_reactive::Signal<Difficulty> difficulty{Difficulty::Medium};
    // Bound both ways to the keyboard focus of the page's key layer: set when play resumes.
    qel_reactive::Signal<bool> keyboard_focus{true};
};

// The digit font of this thread's screens, read from the stored settings on first use; reading it
// subscribes, so the board, the keys and the sample redraw when it changes.
qel_reactive::Signal<DigitFont> settings_signal();

// The game's own sounds, preloaded in this order.
inline constexpr gamekit::SoundEffect kPlaceSound{.path = "sounds/sudoku/place.wav", .haptic_pattern = {{0, 0}}};
inline constexpr gamekit::SoundEffect kClearSound{.path = "sounds/sudoku/clear.wav", .haptic_pattern = {{0, 0}}};
inline constexpr gamekit::SoundEffect kNotesSound{.path = "sounds/sudoku/notes.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect kUndoSound{.path = "sounds/sudoku/undo.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect kRedoSound{.path = "sounds/sudoku/redo.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect kCheckpointSound{.path = "sounds/sudoku/checkpoint.wav",
                                                       .haptic_pattern = {{0, 1}}};
inline constexpr gamekit::SoundEffect kSolvedSound{.path = "sounds/sudoku/solved.wav",
                                                   .haptic_pattern = {{0, 3}, {100, 0}, {200, 1}, {300, 3}}};

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();
// The tile's art in each digit font, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// --- what the page's controls do (exposed for the tests) ------------------------------------------

void on_digit(Screen& screen, std::uint8_t digit);
void on_erase(Screen& screen);
void on_toggle_notes(Screen& screen);
void on_hint(Screen& screen);
void on_undo(Screen& screen);
void on_redo(Screen& screen);
void on_set_checkpoint(Screen& screen);
void on_commit_checkpoint(Screen& screen);
void on_revert_checkpoint(Screen& screen);
// Gives up the game (after the alert was confirmed): the board shows the solution, no record.
void on_give_up(Screen& screen);
// A new puzzle of `difficulty`, stored at once; the cards close.
void on_new_game(Screen& screen, Difficulty difficulty);
// Selects `cell` by a tap while the game is in play.
void on_cell_tap(Screen& screen, std::size_t cell);
// The keys of the page. Digits and Escape act on the press only; arrows and the erase keys also on
// the repeats of a held key; a release does nothing.
void on_key(Screen& screen, const qel_core::event::Key& key);

// The pause of the top bar, Escape and the app's pause hook: the pause card over a game in play.
void pause(Screen& screen);
// Back to the board from the pause card.
void resume(Screen& screen);
// Opens a card over the one showing (the game stays paused under it).
void open_card(Screen& screen, Phase phase);
// Done and Cancel: back to the card this one was opened from, or to the board.
void close_card(Screen& screen);

// The clock runs: no card, and the game in play.
bool clock_runs(Screen& screen);
// One frame of `seconds`; true when the clock should stop.
bool on_clock_tick(Screen& screen, double seconds);

// Whole seconds as 07:05 below an hour and 1:02:09 from an hour on.
std::string time_text(std::uint64_t seconds);
// Elapsed seconds as whole seconds: truncated, 0 for a negative or non-number, saturating.
using gamekit::whole_seconds;

std::optional<BoxedPiece> card_for(const std::shared_ptr<Screen>& screen, Phase phase);
// The Give Up alert; on confirmation `on_give_up`.
void confirm_give_up(const std::shared_ptr<Screen>& screen);

}  // namespace sudoku
