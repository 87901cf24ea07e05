#pragma once
// What Sudoku tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace sudoku {

const gamekit::GameDescriptor& descriptor();

}  // namespace sudoku
