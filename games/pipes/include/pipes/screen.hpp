#pragma once
// The Pipes page on the kit's board-game screen, and the entry points the app shell calls. The
// kit keeps the puzzle (`ScreenState`: the round with its records and the canvas size), the cards,
// the switches and the hooks through which the app saves, pauses and resets it; the page adds the
// lock mode and the size of the next board (`Controls`), the panels around the board and its own
// cards.
//
// Turns and new boards change only the live puzzle. The puzzle reaches the store through the kit's
// save hook (when the app resigns active or terminates, and when the page closes); the records are
// stored on the turn that solves a board, the settings whenever a switch changes.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/sound.hpp"
#include "pipes/documents.hpp"
#include "pipes/play.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pipes {

using qel_pieces::BoxedPiece;
using Cues = std::vector<gamekit::board_game::BoardCue>;

// The screen's colours besides the kit's: its texts, and the connected count and best value.
inline constexpr qel_pieces::canvas::Rgba kSoftWhite{1, 1, 1, 0.85};
inline constexpr qel_pieces::canvas::Rgba kTurquoise{81.0 / 255.0, 218.0 / 255.0, 202.0 / 255.0, 1.0};

// The game's own sound: a tile's quarter turn.
inline constexpr gamekit::SoundEffect SOUND_TURN{.path = "sounds/pipes/turn.wav"};

// The kit's card for each overlay, and back.
gamekit::board_game::BoardCard card_of(Overlay overlay);
Overlay overlay_of(gamekit::board_game::BoardCard card);

// The puzzle on the screen, the model the kit keeps: no reactive state; each operation answers the
// sounds of what happened, and a card it wants shown waits in `card_wanted` for the kit.
struct ScreenState {
    // The puzzle with its flood, selection, turn animation and solved time.
    Play play;
    Records records;
    // The board canvas's size as the kit last told it (never written by drawing), for the tap hit
    // test.
    double canvas_width = 0;
    double canvas_height = 0;
    std::optional<gamekit::board_game::BoardCard> card_wanted;

    // Turns the tile, or flips its lock when `lock` is set; the turn that solves the board stores
    // the records at once.
    Cues act_on_tile(std::uint64_t tile, bool lock);
    // A tap at (x, y) on the board canvas with `shown` over it: the tile under it is selected, then
    // acted on as the lock mode says.
    Cues tap(double x, double y, Overlay shown, bool lock_mode);
    // A key pressed or repeated on the board while no card shows.
    Cues on_key(const qel_core::event::Key& key);
    // One frame of `dt` seconds while no card shows.
    Cues step(double dt);
    // Frames are wanted (with no card): a turn animates or the board is solved.
    bool needs_frames() const;
    // Asks for the pause card (P on the board; the kit's Escape and pause button ask it themselves).
    void pause();
    void refresh_flood();
    // The records of the open page forget everything (the reset hook).
    void clear_records();
};

// What the page keeps beside the kit: shared by its hooks, panels and cards.
struct Controls {
    // A tap locks or unlocks the tile instead of turning it.
    qel_reactive::Signal<bool> lock_mode{false};
    // The size of the next new game (5, 7 or 9), the new-game card's picker selection; set to the
    // size of the starting board.
    qel_reactive::Signal<std::optional<std::uint64_t>> size_choice{std::optional<std::uint64_t>(SIZES[0])};
};
using ControlsPtr = std::shared_ptr<Controls>;

// The card operations on the open screen; every change of card sounds select (the kit's card cue).
// A new board of `size_choice` with a fresh seed.
void new_game(const gamekit::board_game::BoardScreen& screen, const Controls& controls);
// The current puzzle from its starting scramble: no locks, no moves.
void restart(const gamekit::board_game::BoardScreen& screen, const Controls& controls);
void begin_board(const gamekit::board_game::BoardScreen& screen, const Controls& controls, Board board);
// Open a card over the current one, go back to the one it came from, leave every card for the board.
void open_overlay(const gamekit::board_game::BoardScreen& screen, Overlay card);
void close_overlay(const gamekit::board_game::BoardScreen& screen);
void resume(const gamekit::board_game::BoardScreen& screen);

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// The page's own card for an overlay; none for the kit's (settings, instructions) and `None`.
std::optional<BoxedPiece> overlay_card(const gamekit::board_game::BoardScreen& screen, const ControlsPtr& controls,
                                       Overlay overlay);

}  // namespace pipes
