#pragma once
// The game's entry points: the screen for the home screen's player count, and the home tile.

#include "basketball/play.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>

namespace basketball {

// The whole screen, living as long as the current owner scope. `players` 0 counts as 1, above 4 as 4.
qel_pieces::BoxedPiece open_screen(std::uint64_t players);

// The same with its state, for what aims at the court from outside (the program's own screen tests).
struct OpenedScreen {
    ScreenPtr state;
    qel_pieces::BoxedPiece piece;
};
OpenedScreen open_game(std::uint64_t players);

// The tile's artwork: a still court with the ball held up beside the hoop.
qel_pieces::BoxedPiece home_tile();

// The screen's background, also behind its tile.
inline constexpr qel_pieces::canvas::Rgba kBackground{52.0 / 255, 57.0 / 255, 63.0 / 255, 1};

}  // namespace basketball
