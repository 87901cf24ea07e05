#pragma once
// The Paint Fight page, on the kit's board-game screen in its party layout with an arena of
// 360 × 560 units, several fingers at once and keys held down to steer. The kit keeps the card over
// the arena, the switches, the redraw and the stored match; the game's part of the open page is
// `ScreenState`, which the kit lends to the steps of play one at a time.
//
// The match is never stored move by move: the kit's save hook writes it when the page closes and
// when the app resigns active, goes to the background or terminates, after the pause hook has put
// the pause card over a round in play.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "paintfight/play.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <vector>

namespace paintfight {

using qel_pieces::BoxedPiece;

// What the player cards show: the seats, one playing flag each, the scores, whether the round is
// over and the leaders. The kit builds the row again exactly when this changes.
std::vector<std::uint64_t> scoreboard_key(const Game& game);

// The page for the home screen's player count: 0 and 1 play one person against the computer, more
// than 4 as 4.
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();
// The tile's art: its floor drawn once by the build (gamekit/still_tile.hpp), the time left and the
// riders drawn over it.
gamekit::StillTile tile_art();

}  // namespace paintfight
