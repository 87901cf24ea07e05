#pragma once
// The Block Blast page on the kit's board-game screen, and the entry points the app shell calls. The
// kit keeps the page's one model (`Session`: the board view with what the page knows beside it),
// restores and stores it, feeds it the frames, the drags, the pointer and the keys, and shows the
// cards the game builds (`card_for`).
//
// A move changes only the board view. The game in progress reaches the store through the kit's save
// hook: when the app resigns active or terminates, and when the page closes. The best score is
// stored when a game ends; a new game removes the stored one.
//
// UI thread only.

#include "gamekit/board_game.hpp"
#include "blockblast/model.hpp"
#include "blockblast/view.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tasks/future.hpp"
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

// The game the page shows, with what the page keeps beside its board view.
struct Session {
    BoardView board;
    // The best when the current game began: a game over plays the record sound only above it.
    std::int64_t start_best = 0;
    // A mouse moved over the board: a drag then holds the piece under the pointer instead of above
    // the finger. Never cleared while the page is open.
    bool mouse_seen = false;
    // The game-over finish has run for the game shown (or it was over when the page opened).
    bool game_over_handled = false;
    // The card a frame asked for (the game-over card once the dimming has run), until the kit takes it.
    std::optional<BoardCard> asked;
};

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();

// --- what the page's hooks do ---------------------------------------------------------------------

// A sound of the game with its vibration and delay, as the kit plays it.
BoardCue cue(const gamekit::SoundEffect& sound);

// Frames are due: something on the board moves, or a finished game still waits for its game-over
// card.
bool needs_frames(const Session& session);
// One frame of `dt` seconds (at most 0.1): advances the board view, and hands a settled game over to
// `finish_game_over` once.
std::vector<BoardCue> on_frame(Session& session, double dt);
// The pointer over the board canvas, in canvas units, with the card showing: a drag carries a piece
// from the tray while no card shows; motion over the board tells a mouse.
std::vector<BoardCue> on_board_pointer(Session& session, const BoardPointer& pointer, BoardCard shown);
// A key on the board while no card shows: 1, 2, 3, the arrows, Backspace and Delete (Escape is the
// kit's: it pauses and resumes).
std::vector<BoardCue> on_board_key(Session& session, const qel_core::event::Key& key);
// Whether the pause card may open: never over a finished game.
bool pauses(const Session& session);

// The sounds of a drop; a drop that ended the game stores the best first.
std::vector<BoardCue> drop_feedback(const Session& session, const DropOutcome& outcome);
// A new game of `difficulty` in place of the one shown: the best kept, the stored game removed,
// every card closed, the start sound.
void new_game_action(const BoardScreen& screen, Difficulty difficulty);
// The end of a finished game's dimming: the best stored, the record sound when the game beat the
// best it began with, and the game-over card asked for.
std::vector<BoardCue> finish_game_over(Session& session);

// The game's card for `card` (pause, game over, difficulty picker, settings, instructions); none
// for None.
std::optional<BoxedPiece> card_for(const BoardScreen& screen, BoardCard card);
// The paragraphs of the instructions card.
std::vector<gamekit::chrome::Paragraph> help_paragraphs();
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> reset_best_dialog();

}  // namespace blockblast
