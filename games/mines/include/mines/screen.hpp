#pragma once
// The Mines page on the kit's board-game screen, and the entry points the app shell calls. The
// round itself is plain state (play.hpp); the screen keeps it as its model and hears of every move
// through the game's hooks (screen.cpp), which also own the flag-mode switch the control under the
// board and the settings card share.
//
// A move changes only the live round. The game in progress reaches the store through the kit's save
// hook (when the app resigns active or terminates, and when the page closes); the records are stored
// when a round ends, and the settings when a switch changes or a new game starts.
//
// UI thread only.

#include "mines/play.hpp"
#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <optional>

namespace mines {

using qel_pieces::BoxedPiece;
using Card = gamekit::board_game::BoardCard;
using gamekit::board_game::BoardScreen;

// The board-size picker New Game opens; the other cards are the kit's places for them.
inline constexpr Card kPickerCard = gamekit::board_game::game_card(0);

// The screen's model: the round, the card it asks for next, and where the press under way began.
struct Round {
    Play play;
    std::optional<Card> card_wanted;
    double press_x = 0;
    double press_y = 0;
};

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// --- what the page's cards do ---------------------------------------------------------------------

// A new game on `difficulty`, with the settings stored so the difficulty is kept.
void replay(const BoardScreen& screen, Difficulty difficulty);

// The card `card` over the board; `flag_mode` is the switch the settings card shows.
std::optional<BoxedPiece> card_for(const BoardScreen& screen, qel_reactive::Signal<bool> flag_mode, Card card);

}  // namespace mines
