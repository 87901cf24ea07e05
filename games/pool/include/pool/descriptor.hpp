#pragma once
// Everything the app shell knows of Pool.

#include "gamekit/descriptor.hpp"

namespace pool {

const gamekit::GameDescriptor& descriptor();

}  // namespace pool
