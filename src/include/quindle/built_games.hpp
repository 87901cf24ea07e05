#pragma once
// The games that are part of the program: the descriptors of the game packages the program links,
// in a table the build generates from their `quindle_game` declarations.

#include "gamekit/descriptor.hpp"
#include "quindle/games.hpp"

#include <span>

namespace quindle {

std::span<const gamekit::GameDescriptor* const> built_games();

// The game's descriptor when it is part of the program; null for a stand-in.
const gamekit::GameDescriptor* descriptor_of(GameKind kind);

}  // namespace quindle
