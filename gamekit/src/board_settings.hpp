#pragma once
// The board-game screen's settings document, kept stored through the game's `store_settings`.
//
// UI thread only.

#include "gamekit/board_game.hpp"

#include <memory>

namespace gamekit::board_game {

// Stores the settings at once and again whenever a switch changes, for as long as the current
// owner scope lives.
void keep_settings_stored(const std::shared_ptr<BoardContext>& context);

}  // namespace gamekit::board_game
