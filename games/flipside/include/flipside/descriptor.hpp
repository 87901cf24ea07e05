#pragma once
// What Flipside tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace flipside {

const gamekit::GameDescriptor& descriptor();

}  // namespace flipside
