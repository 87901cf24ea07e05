#pragma once
// What Charades tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace charades {

const gamekit::GameDescriptor& descriptor();

}  // namespace charades
