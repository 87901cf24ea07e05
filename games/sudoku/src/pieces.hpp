#pragma once
// What the page's pieces and cards share inside the package: the key binding every focusable piece
// carries, the layout wrappers the kit has no decoration for, and the settings' storing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamekit/canvas.hpp"
#include "qel_pieces/piece.hpp"
#include "sudoku/screen.hpp"

namespace sudoku {

using ScreenPtr = std::shared_ptr<Screen>;

// The piece with the page's key handler on its own element.
BoxedPiece with_keys(BoxedPiece piece, const ScreenPtr& screen);
// The piece kept at width / height = `ratio` within the room it is given.
BoxedPiece aspect(BoxedPiece piece, double ratio);
// The pieces laid over each other, each filling the whole.
BoxedPiece overlay(std::vector<BoxedPiece> layers);
// A region showing `then_build()` while `condition` holds and `else_build()` while not, rebuilt
// when it changes.
BoxedPiece either(std::function<bool()> condition, std::function<BoxedPiece()> then_build,
                  std::function<BoxedPiece()> else_build);
// The piece with an accessible label read at each change of what `label` reads.
BoxedPiece labelled(BoxedPiece piece, std::function<std::string()> label);

// The colour of a difficulty on the status row and the difficulty card.
gamekit::Rgba difficulty_colour(Difficulty difficulty);

// Stores the screen's settings, with the instructions shown.
void store_settings(const Screen& screen);

}  // namespace sudoku
