#pragma once
// What Fruit Duel tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace fruitduel {

const gamekit::GameDescriptor& descriptor();

}  // namespace fruitduel
