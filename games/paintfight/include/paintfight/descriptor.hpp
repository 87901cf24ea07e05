#pragma once
// What the app shell knows of Paint Fight.

#include "gamekit/descriptor.hpp"

namespace paintfight {

const gamekit::GameDescriptor& descriptor();

}  // namespace paintfight
