#pragma once
// What Pipes tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace pipes {

const gamekit::GameDescriptor& descriptor();

}  // namespace pipes
