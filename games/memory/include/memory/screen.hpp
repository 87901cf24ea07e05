#pragma once
// The Memory page, on the kit's board-game screen in its party layout. The kit keeps the card over
// the board, the switches, the redraw and the stored match; the game's part of the open page is
// `ScreenState` (the live board: the match, the selection, the cards' flips and flights), which the
// kit lends to the steps below one at a time. Each answers the sounds its reaction plays; the phase
// a reaction switches to is asked for through `phase_wanted`, which the kit takes after the step.
//
// Moves are never stored one by one: the kit's save hook writes the match when the page closes and
// when the app resigns active or terminates, after the pause hook has put the pause card up.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "memory/play.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace memory {

using qel_pieces::BoxedPiece;
using Cues = std::vector<gamekit::board_game::BoardCue>;

struct ScreenState {
    Play board;
    // The phase a step asked for, until the kit takes it.
    std::optional<Phase> phase_wanted;
};

// The board over `match` as the page opens on it, its finished result credited.
ScreenState make_state(Match match);

// A reaction's sounds, with its phase kept for the kit; the kit redraws after every step.
Cues react(ScreenState& state, const Reaction& reaction);

// The steps of play, each only while no card shows: a tap at canvas point (x, y) on a board of
// `width` by `height`, a key, and one display frame.
Cues handle_tap(ScreenState& state, double x, double y, double width, double height);
Cues handle_key(ScreenState& state, const qel_core::event::Key& key);
Cues on_frame(ScreenState& state, double dt);
// Play Again (the series goes on) and New Game (a new series): a new match on the open board.
Cues play_again(ScreenState& state, bool series_goes_on, std::uint64_t seed);
// New Game on the pause and result cards: a new match with the series at zero.
Cues restart(ScreenState& state, std::uint64_t seed);

// The pause button, and the app's pause hook: with no card showing the pause card opens, over a
// running board or a finished one alike (the kit checks that no card shows).
bool pause_game(const ScreenState& state);
bool pause_on_background(const ScreenState& state);

// Settings or Instructions over the card showing, and Done on them: back to the card they were
// opened from. The kit's cards do both; these name its calls.
void open_card(const gamekit::board_game::BoardScreen& screen, Phase phase);
void close_card(const gamekit::board_game::BoardScreen& screen);

// What the player cards show: the seats, their pairs, the turn and the leaders. The kit builds the
// row again exactly when this changes.
std::vector<std::uint64_t> scores_snapshot(const ScreenState& state);

// The board's accessible value and the selection label.
std::string selection_description(const ScreenState& state);
// The line under the board: the selection while the keys steer it, none otherwise.
std::optional<std::string> selection_label(const ScreenState& state);

// The board at `width` by `height` with the page's images (the faces, then the back): drawing
// only, the size handed in.
void redraw_board(const ScreenState& state, const gamekit::board_game::BoardImages& images, double width, double height,
                  qel_pieces::canvas::Painter& painter);

// The switches as they stand, the instructions counted as shown: stored once the page has opened
// and again whenever a switch changes (the kit runs it).
void persist_settings(const gamekit::GameSettings& switches);

// The match as it is stored: the kit's save hook writes it under the save key.
Match save_match(const ScreenState& state);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for the home screen's player count: 0 and 1 play one person against the computer, more
// than 4 as 4.
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

}  // namespace memory
