#pragma once
// What Mini Golf tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace minigolf {

const gamekit::GameDescriptor& descriptor();

}  // namespace minigolf
