#pragma once
// What Mines tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace mines {

const gamekit::GameDescriptor& descriptor();

}  // namespace mines
