#pragma once
// Fruit Merge as the app sees it.

#include "gamekit/descriptor.hpp"

namespace fruitmerge {

const gamekit::GameDescriptor& descriptor();

}  // namespace fruitmerge
