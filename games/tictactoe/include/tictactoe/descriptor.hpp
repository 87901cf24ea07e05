#pragma once
// What Tic-Tac-Toe tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace tictactoe {

const gamekit::GameDescriptor& descriptor();

}  // namespace tictactoe
