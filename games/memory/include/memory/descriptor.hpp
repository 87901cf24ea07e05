#pragma once
// What Memory tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace memory {

const gamekit::GameDescriptor& descriptor();

}  // namespace memory
