#pragma once
// The board's picture as draw commands: tile faces by reach, the pipes (outlined, turquoise where
// connected to the source, grey blue elsewhere), hubs, the gold source, end-cap rings, the wave of
// light over a solved board, padlocks, the selection frame and the animated quarter turn; and the
// home tile, a fixed 5 × 5 board. Each function only appends to the painter it is given and reads
// nothing but its arguments.

#include "pipes/play.hpp"
#include "pipes/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>
#include <optional>

namespace pipes {

// What the board shows besides its tiles.
struct BoardView {
    bool show_selection = false;
    std::uint64_t selected = 0;
    // The quarter turn being animated, if any: its tile is drawn with its previous mask turned by
    // the fraction of `turn_elapsed` over `kTurnSeconds`.
    std::optional<TurnAnimation> turn;
    double turn_elapsed = 0.0;
    // Seconds since the board became solved (the light wave).
    double solved_elapsed = 0.0;
};

// Appends the board on a `width` by `height` canvas; nothing when a tile would come out at 4 pixels
// or less, or the board has no tiles.
void draw_board(qel_pieces::canvas::Painter& painter, const Board& board, const Flood& flood, const BoardView& view,
                double width, double height);

// The home tile's board: the seed-15 network of size 5 with its four corners turned once.
Board home_board();
// The home tile's picture: the background, then the home board, not solved, no selection.
void draw_home_tile(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace pipes
