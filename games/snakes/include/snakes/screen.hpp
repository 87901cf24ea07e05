#pragma once
// The Snakes page, on the kit's board-game screen in its party layout. The kit keeps the card over
// the arena, the switches, the redraw and the stored match; the game's part of the open page is
// `Play` (the match, the controls, the bursts and the clocks), which the kit lends to the hooks one
// at a time. The match is stored only by the kit's save hook: when the page closes and when the app
// resigns active or terminates, after the pause hook has put the pause card up.
//
// UI thread only.

#include "qel_pieces/piece.hpp"

#include <cstdint>

namespace snakes {

using qel_pieces::BoxedPiece;

// The page for the home screen's player count: 0 plays as 1 (one person against the computer),
// more than 4 as 4.
BoxedPiece open_screen(std::uint64_t players);
// The home tile's artwork: two snakes in the middle of the arena.
BoxedPiece home_tile();

}  // namespace snakes
