#pragma once
// The Block Blast page on the kit's board-game screen, and the entry points the app shell calls. The
// kit keeps the page's one record (`Screen`: the board view with what the page knows beside it),
// restores and stores it, feeds it the frames, the drags, the pointer and the keys, and shows the
// cards the game builds (`card_for_overlay`). The kit owns the redraw, the card showing and the two
// feedback switches; the handlers below change the record and answer the sounds, which the kit
// plays once it has let the record go.
//
// A move changes only the board view. The game in progress reaches the store through the kit's save
// hook: when the app resigns active or terminates, and when the page closes. The best score is
// stored when a game ends; a new game removes the stored one.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "blockblast/model.hpp"
#include "blockblast/view.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace blockblast {

using gamekit::board_game::BoardCard;
using gamekit::board_game::BoardCue;
using gamekit::board_game::BoardPointer;
using gamekit::board_game::BoardScreen;
using qel_pieces::BoxedPiece;

// The card over the board; None means the board is in play. The values are fixed; the kit shows
// them as its cards (`board_card`).
enum class Overlay : std::uint8_t {
    None = 0,
    Pause = 1,
    GameOver = 2,
    DifficultyPicker = 3,
    Settings = 4,
    Instructions = 5,
};
// The kit's card for `overlay`, and the overlay of the kit's `card` (None for any other).
BoardCard board_card(Overlay overlay);
Overlay overlay_of(BoardCard card);

// The game the page shows, with what the page keeps beside its board view.
struct Screen {
    BoardView board;
    // The best when the current game began: a game over plays the record sound only above it.
    std::int64_t start_best = 0;
    // A mouse moved over the board: a drag then holds the piece under the pointer instead of above
    // the finger. Never cleared while the page is open.
    bool mouse_seen = false;
    // The game-over finish has run for the game shown (or it was over when the page opened).
    bool game_over_handled = false;
    // The card a frame asked for (the game-over card once the dimming has run), until the kit takes it.
    std::optional<Overlay> asked;
};

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// --- what the page's hooks do ---------------------------------------------------------------------

// A sound of the game with its vibration and delay, as the kit plays it.
BoardCue cue(const gamekit::SoundEffect& sound);

// The board canvas's drawing of the record at the canvas's size, which the kit hands in: the
// layout of that size, then the board painted into it.
void board_canvas_draw(const Screen& screen, double width, double height, qel_pieces::canvas::Painter& painter);

// Frames are due: something on the board moves, or a finished game still waits for its game-over
// card. The kit asks only while no card shows.
bool needs_frames(const Screen& screen);
// One frame of `dt` seconds (the kit has capped it at 0.1 s): advances the board view, and hands a
// settled game over to `finish_game_over` once. The kit stops the frames itself when `needs_frames`
// turns false or a card shows.
std::vector<BoardCue> on_frame(Screen& screen, double dt);
// The pointer over the board canvas, in canvas units, with the card showing: drags go to
// `on_board_pan` while no card shows, motion over the board to `mark_mouse`.
std::vector<BoardCue> on_board_pointer(Screen& screen, const BoardPointer& pointer, BoardCard shown);
// A drag on the board canvas: began, changed or ended (any other phase) at (x, y) in canvas units.
// The kit hands only drags made while no card shows.
std::vector<BoardCue> on_board_pan(Screen& screen, qel_core::event::GesturePhase phase, double x, double y);
// The pointer moved over the board canvas.
void mark_mouse(Screen& screen);
// A key on the board while no card shows: 1, 2, 3, the arrows, Backspace and Delete (Escape is the
// kit's: it pauses and resumes).
std::vector<BoardCue> on_board_key(Screen& screen, const qel_core::event::Key& key);
// Whether the pause card opens, for Escape and the kit's pause hook (the app going away): never over
// a finished game. The kit shows the card, after sending any held piece back (`release_press`);
// while a card shows it does not ask.
bool pause(const Screen& screen);
// The top bar's pause button: whether the pause card opens, as `pause`. The kit plays the select
// sound on every tap, whether or not the card opens.
bool on_pause_tap(const Screen& screen);

// The sounds of a drop, which the kit plays; a drop that ended the game stores the best first.
std::vector<BoardCue> play_drop_feedback(const Screen& screen, const DropOutcome& outcome);
// A new game of `difficulty` in place of the one shown: the best kept, the stored game removed,
// every card closed, the start sound.
void new_game_action(const BoardScreen& screen, Difficulty difficulty);
// The end of a finished game's dimming: the best stored, the record sound when the game beat the
// best it began with, and the game-over card asked for.
std::vector<BoardCue> finish_game_over(Screen& screen);

// --- the cards' actions, each bound to one button -------------------------------------------------
//
// The kit owns the card showing and the card the difficulty picker was opened over; each action is
// its call. The kit sounds select on every change of card and redraws the board.

// Resume on the pause card: back to the board.
void close_overlay(const BoardScreen& screen);
// Done on the settings card: the pause card.
void open_pause(const BoardScreen& screen);
// Settings and Instructions on the pause card.
void open_settings(const BoardScreen& screen);
void open_instructions(const BoardScreen& screen);
// New Game on the pause card and Play Again on the game-over card: the difficulty picker over the
// card it came from, which the kit remembers.
void open_difficulty(const BoardScreen& screen);
// Cancel on the difficulty picker: back to the card it was opened over.
void back_from_difficulty(const BoardScreen& screen);
// Done on the instructions card: the overlay fixed when the card was built.
void go_to_overlay(const BoardScreen& screen, Overlay overlay);
// An option of the difficulty picker: a new game of that difficulty.
void on_difficulty_tap(const BoardScreen& screen, Difficulty difficulty);

// The card of an overlay; none for None and unknown values. `screen` is the kit's handle of the page.
std::optional<BoxedPiece> card_for_overlay(const BoardScreen& screen, Overlay overlay);
// The paragraphs of the instructions card.
std::vector<gamekit::chrome::Paragraph> help_paragraphs();
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> reset_best_dialog();

}  // namespace blockblast
