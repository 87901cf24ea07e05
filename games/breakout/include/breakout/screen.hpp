#pragma once
// The Breakout page and the entry points the app shell calls. Every handler, effect, card and hook of
// the page captures one shared record (`ScreenState`): the live game, the three triggers that redraw
// the moving layer, the brick layer and the status row, the phase (which card shows; the game runs
// only while Playing), the two feedback switches and what the field's handlers remember.
//
// The game in progress reaches the store through the kit's save hook (the app resigning active or
// quitting, and the page closing); the best is stored when a step that ended the game or the level
// raised it. A new match or level leaves the stored game until the next save replaces it.
//
// UI thread only.

#include "breakout/model.hpp"
#include "breakout/play.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/sound.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace breakout {

using qel_pieces::BoxedPiece;

struct ScreenState {
    qel::BorrowCell<Game> game{"breakout: the game is already borrowed"};
    // Every frame and phase change: the moving layer redraws.
    qel_reactive::Trigger frame_trigger;
    // The bricks changed: the brick layer redraws.
    qel_reactive::Trigger bricks_trigger;
    // Score, lives or level changed: the status row refreshes.
    qel_reactive::Trigger hud_trigger;
    // Playing (0) shows no card, every other phase its card.
    gamekit::screen::CardStack<Phase> phase;
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    // The mouse is over the control zone: the cursor hides.
    qel_reactive::Signal<bool> pointer_in_zone{false};
    // Bound both ways to the field's keyboard focus: set when play resumes, so the keys reach it.
    qel_reactive::Signal<bool> board_focus{true};
    // What the status row and the brick layer last showed.
    Published published;
    InputState input;
};

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen: the fixed demonstration scene.
BoxedPiece home_tile();

// --- what the page's handlers do (exposed for the tests) ------------------------------------------

// Sets the phase (its card shows, or none for Playing), redraws the moving layer and refreshes the
// brick layer and the status row where they changed.
void set_phase(ScreenState& screen, Phase phase);
// The current phase, read without subscribing.
Phase phase_of(const ScreenState& screen);
bool is_playing(const ScreenState& screen);
// The sound of an event of the game, as the switches say.
void play_event(const ScreenState& screen, const Event& event);

// One frame while Playing: advances the game by the frame's time (at most 0.1 s), plays the events'
// sounds in order, opens the level or game-over card and stores a raised best; true when frames are
// to stop.
bool frame_tick(ScreenState& screen, const qel_core::frame::FrameTick& frame);
// Pointer motion over the field.
void on_pointer_move(ScreenState& screen, double x, double y, PointerPhase pointer);
// A drag over the field, at (x, y) in the canvas.
void on_pan(ScreenState& screen, double x, double y);
void on_tap(ScreenState& screen);
// Presses and repeats; a released key is ignored.
void on_key(ScreenState& screen, const qel_core::event::Key& key);
// The top bar's pause button.
void on_pause_tap(ScreenState& screen);
// New Game and Play Again: a new match, play resumed, the start sound.
void new_game(ScreenState& screen);
// The level card's Next Level: the next level, play resumed, the start sound.
void next_level(ScreenState& screen);

// The kit's hooks of an open page.
// The app resigns active or quits: a ball in flight pauses.
void pause_hook(ScreenState& screen);
// The records were reset: the open game's best goes to 0.
void reset_hook(ScreenState& screen);

// The card of a phase; none for Playing and unknown values.
std::optional<BoxedPiece> card_for_phase(const std::shared_ptr<ScreenState>& screen, Phase phase);
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> confirm_reset_best();
// A figure of a card: a dimmed caption over the value in `colour`, the id on the value's column.
BoxedPiece card_stat(qel_localization_ui::LocalizedText caption, std::int64_t value, gamekit::Rgba colour,
                     qel_pieces::ElementId id);
// The game-over card's "New High Score!" line shows for a score above 0 that reached the best.
bool new_high_score_line(std::int64_t score, std::int64_t best);

}  // namespace breakout
