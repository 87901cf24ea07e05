#pragma once
// The 2048 page and the three other entry points the app shell calls. The page is the game kit's
// board-game screen: the game lives in the screen's model (`Session`), and the hooks below are what
// the screen calls with it: drags and keys, frames, the undo button under the board, and the cards.
//
// A move changes only the live game. The game in progress reaches the store through the game kit's
// save hook: when the app resigns active or terminates, and when the page closes.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"
#include "twentyfortyeight/model.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace twentyfortyeight {

using gamekit::board_game::BoardCard;
using gamekit::board_game::BoardCue;
using gamekit::board_game::BoardScreen;
using qel_pieces::BoxedPiece;

// The game's documents: "twentyfortyeight.v1" (the game in progress, also the key of the screen's
// hooks), "twentyfortyeight.settings" and "twentyfortyeight.best".
const gamekit::Documents& documents();

// The screen's model: the game, and the card one of its events asks for (the won or game-over
// card), opened by the screen after the frame. Under any card the board only finishes the animation
// it is in; the game's events wait for the card to close.
struct Session {
    Game game;
    std::optional<BoardCard> asked;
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
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();
// Clears the best score: the stored one, and the open page's or else the saved game's.
bool reset_records();

// --- what the page's hooks do (exposed for the tests) ---------------------------------------------

// The sound a committed move makes, by the largest tile its merges produced.
const gamekit::SoundEffect& moved_sound(std::uint32_t largest_merge);
// A sound of the game as the screen plays it: with its vibration, as the two switches say.
BoardCue cue_of(const gamekit::SoundEffect& effect);

// A drag over the board: began, changed, or anything else ended; dx and dy are the translation from
// where it began. The warning when an ended swipe had nothing to move.
std::vector<BoardCue> on_pan(Game& game, qel_core::event::GesturePhase phase, double dx, double dy);
// Arrow keys move while the board is idle (a key during an animation is dropped, not queued).
void on_key(Game& game, const qel_core::event::Key& key);
// Undo on Easy; the warning sound when refused.
void undo(const BoardScreen& screen);
// A new game on `difficulty`; stored at once in place of the game it replaces.
void new_game(const BoardScreen& screen, Difficulty difficulty);

// The game animates or has events queued.
bool wants_frames(const Session& session);
// One frame with no card: advances the game and answers its events, the won and game-over ones by
// asking for their card (the events after it wait); the sounds to play.
std::vector<BoardCue> on_frame(Session& session, double dt);
// One frame under a card: the animation under way goes on, the events wait.
void finish_animation(Session& session, double dt);

// Clears the best score as `reset_records` does.
bool reset_best();
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> confirm_reset_high_score();

// The paragraphs of the instructions card.
std::vector<gamekit::chrome::Paragraph> help_paragraphs();
// The game's builder of every card over its board; none for the live board and unknown values.
std::optional<BoxedPiece> card_for(const BoardScreen& screen, BoardCard card);

}  // namespace twentyfortyeight
