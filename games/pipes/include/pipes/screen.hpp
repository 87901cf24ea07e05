#pragma once
// The Pipes page and the entry points the app shell calls. The page keeps one shared record
// (`ScreenState`) that every handler, effect, text, card and hook of the page captures: the puzzle
// and what moves on it are plain state (play.hpp); `redraw` tells the board and the texts derived
// from it to draw again.
//
// Turns and new boards change only the live puzzle. The puzzle reaches the store through the kit's
// save hook (when the app resigns active or terminates, and when the page closes); the records are
// stored on the turn that solves a board, the settings whenever a switch changes.
//
// UI thread only.

#include "gamekit/game_screen.hpp"
#include "gamekit/sound.hpp"
#include "pipes/documents.hpp"
#include "pipes/play.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_spec/kinds.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace pipes {

using qel_pieces::BoxedPiece;

// The screen's colours besides the kit's: its texts, and the connected count and best value.
inline constexpr qel_pieces::canvas::Rgba kSoftWhite{1, 1, 1, 0.85};
inline constexpr qel_pieces::canvas::Rgba kTurquoise{81.0 / 255.0, 218.0 / 255.0, 202.0 / 255.0, 1.0};

// The game's own sound: a tile's quarter turn.
inline constexpr gamekit::SoundEffect SOUND_TURN{.path = "sounds/pipes/turn.wav"};

struct ScreenState {
    // The card over the board, and the one each card goes back to.
    gamekit::screen::CardStack<Overlay> overlay;
    // The board picture and every text derived from the board are read again.
    qel_reactive::Trigger redraw;
    // A tap locks or unlocks the tile instead of turning it.
    qel_reactive::Signal<bool> lock_mode{false};
    // The size of the next new game (5, 7 or 9), the new-game card's picker selection; set to the
    // size of the starting board.
    qel_reactive::Signal<std::optional<std::uint64_t>> size_choice{std::optional<std::uint64_t>(SIZES[0])};
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    // Bound both ways to the board's keyboard focus: false while a card shows.
    qel_reactive::Signal<bool> board_focus{true};
    // The puzzle with its flood, selection, turn animation and solved time.
    qel::BorrowCell<Play> play{"pipes: the puzzle is already borrowed"};
    qel::BorrowCell<Records> records{"pipes: the records are already borrowed"};
    // The board canvas's size at its last draw, for the tap hit test.
    double canvas_width = 0;
    double canvas_height = 0;

    // Turns the tile, or flips its lock when `lock` is set, with the sounds of what happened; the
    // turn that solves the board stores the records at once.
    void act_on_tile(std::uint64_t tile, bool lock);
    // A tap at (x, y) on the board canvas: the tile under it is selected, then acted on as the lock
    // mode says.
    void tap(double x, double y);
    // A key pressed or repeated on the board.
    void on_key(const qel_spec::Key& key);
    // One frame of `dt` seconds.
    void step(double dt);
    // Frames are wanted: no card shows, and a turn animates or the board is solved.
    bool needs_frames() const;

    // The pause card, only from the board.
    void pause();
    // A new board of `size_choice` with a fresh seed.
    void new_game();
    // The current puzzle from its starting scramble: no locks, no moves.
    void restart();
    void begin_board(Board board);
    void refresh_flood();
    // The records of the open page forget everything (the reset hook).
    void clear_records();

    // The card actions: open a card over the current one, go back to the one it came from, leave
    // every card for the board.
    void open_overlay(Overlay card);
    void close_overlay();
    void resume();

    void play_sound(const gamekit::SoundEffect& sound) const;
    // Stores the settings with the instructions counted as shown.
    void store_settings() const;
};

using StatePtr = std::shared_ptr<ScreenState>;

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();

// The card for an overlay; none for `Overlay::None`.
std::optional<BoxedPiece> overlay_card(const StatePtr& state, Overlay overlay);

}  // namespace pipes
