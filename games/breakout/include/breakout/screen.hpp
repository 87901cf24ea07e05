#pragma once
// The Breakout page and the entry points the app shell calls. The page is the kit's board-game
// screen (gamekit/board_game.hpp): the kit restores and stores the game, runs the frames while no
// card shows, keeps the cards and their way back, and hands the field its size and the mouse, drags,
// taps and keys. What is Breakout's own is here: the state the kit holds (the game and what the
// field's handlers remember), the hooks that drive it, and the cards of its phases.
//
// The field follows the board canvas: the kit hands each new canvas size to `Game::resize` outside
// drawing, and the drawing only reads the game.
//
// The game in progress reaches the store through the kit's save hook (the app resigning active or
// quitting, and the page closing); the best is stored when a step that ended the game or the level
// raised it. A new match or level leaves the stored game until the next save replaces it.
//
// UI thread only.

#include "breakout/documents.hpp"
#include "breakout/model.hpp"
#include "breakout/play.hpp"
#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace breakout {

using gamekit::board_game::BoardCard;
using gamekit::board_game::BoardScreen;
using qel_pieces::BoxedPiece;

// What the open page holds of its own: the live game, what the field's handlers remember, and
// whether the mouse is over the control zone (the cursor hides there). The phase, the switches and
// the redraw triggers the page once kept beside them are the kit's now.
struct ScreenState {
    Game game;
    InputState input;
    bool pointer_in_zone = false;
};

// The level-complete card, the game's own beside the kit's.
inline constexpr BoardCard kLevelCard = gamekit::board_game::game_card(0);

// The card that shows a phase (none for Playing), and the phase a card shows.
BoardCard card_of(Phase phase);
Phase phase_of(BoardCard card);
// The instructions' paragraphs.
std::vector<gamekit::chrome::Paragraph> help_paragraphs();

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen: the fixed demonstration scene.
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// --- the page's handlers, called by the kit's hooks -------------------------------------------------
//
// The kit keeps the phase (the card showing), the frames and the redraws; each handler gets the
// state lent for one step, with the phase the card showing stands for where it matters.

using gamekit::board_game::BoardCue;

// Whether no card shows: the game runs and takes the field's input.
bool is_playing(BoardCard shown);
// Shows the card of `phase` alone (none for Playing); the kit redraws the layers and the status row
// where they changed.
void set_phase(const BoardScreen& screen, Phase phase);

// One frame while no card shows, of `dt` seconds (the kit caps it at 0.1 s and stops the frames when
// a card shows, so nothing here answers whether to stop): advances the game, answers the events'
// sounds in order and stores a raised best. The kit opens the level or game-over card.
std::vector<BoardCue> frame_tick(ScreenState& screen, double dt);
// Pointer motion over the field, at (x, y) in the canvas.
void on_pointer_move(ScreenState& screen, double x, double y, PointerPhase pointer, Phase phase);
// A drag over the field, at (x, y) in the canvas.
void on_pan(ScreenState& screen, double x, double y, Phase phase);
void on_tap(ScreenState& screen, Phase phase);
// Presses and repeats, in every phase (the kit hands them under cards too); Escape is the kit's.
void on_key(ScreenState& screen, const qel_core::event::Key& key);
// The pause button and Escape with no card showing: whether the pause card opens (the kit opens it
// and plays the button's sound on every tap).
bool on_pause_tap(const ScreenState& screen);
// New Game and Play Again: the kit's restart, play resumed, the start sound.
void new_game(const BoardScreen& screen);
// The level card's Next Level: the next level, play resumed, the start sound.
void next_level(const BoardScreen& screen);

// The kit's hooks of an open page.
// The game as it is stored (the kit writes it under the save key).
SaveState save_hook(const ScreenState& screen);
// Whether frames are wanted while no card shows: always, the kit keeping the one subscription and
// stopping it whenever a card opens.
bool watch_frames(const ScreenState& screen);
// The app resigns active or quits with no card showing: whether a ball in flight pauses.
bool pause_hook(const ScreenState& screen);
// The records were reset: the open game's best goes to 0.
void reset_hook(ScreenState& screen);
// The switches as they stand, the instructions counted as shown: stored once the page has opened
// and again whenever a switch changes (the kit runs it).
void settings_effect(const gamekit::GameSettings& switches);

// --- the field's layers and the lives cell --------------------------------------------------------

// Behind the whole page, at its size.
void background_layer(qel_pieces::canvas::Painter& painter, double width, double height);
// The bricks, redrawn when they change; and the moving things over them, every frame.
void bricks_layer(const ScreenState& screen, qel_pieces::canvas::Painter& painter);
void moving_layer(const ScreenState& screen, qel_pieces::canvas::Painter& painter);
// The status row's lives cell: the caption over a drawn row of one square per life.
gamekit::board_game::StatusCell lives_cell();

// --- the cards ------------------------------------------------------------------------------------

// The game's builder of the settings, instructions, level and game-over cards; none for Playing and
// for Paused (the kit's pause card carries the game's ids).
std::optional<BoxedPiece> card_for_phase(const BoardScreen& screen, Phase phase);
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> confirm_reset_best();
// A figure of a card: a dimmed caption over the value in `colour`, the id on the value's column.
BoxedPiece card_stat(qel_localization_ui::LocalizedText caption, std::int64_t value, gamekit::Rgba colour,
                     qel_pieces::ElementId id);
// The game-over card's "New High Score!" line shows for a score above 0 that reached the best.
bool new_high_score_line(std::int64_t score, std::int64_t best);

}  // namespace breakout
