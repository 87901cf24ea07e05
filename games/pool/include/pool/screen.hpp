#pragma once
// The pool page: the kit's board-game screen in its party layout (the title and status line in the
// colour of the player to shoot, the player cards with their groups, the pause, help, settings and
// result cards, the stored match) with the game's hooks: the table fitted into the board, the drag
// that shoots, the frames that roll the balls and let the computer play. The match is written only
// by the kit's save hook, when the page closes and when the app resigns active or terminates.
//
// UI thread only.

#include "qel_pieces/piece.hpp"

#include <cstdint>

namespace pool {

using qel_pieces::BoxedPiece;

// The page for the home screen's player count: 0 and 1 play against the computer, more as two people.
BoxedPiece open_screen(std::uint64_t players);
// The tile: the front of a fresh rack and the cue ball, enlarged.
BoxedPiece home_tile();

}  // namespace pool
