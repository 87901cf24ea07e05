#pragma once
// Breakout as the app sees it.

#include "gamekit/descriptor.hpp"

namespace breakout {

const gamekit::GameDescriptor& descriptor();

}  // namespace breakout
