#pragma once
// What Snakes tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace snakes {

const gamekit::GameDescriptor& descriptor();

}  // namespace snakes
