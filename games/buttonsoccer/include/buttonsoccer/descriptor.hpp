#pragma once
// What Button Soccer tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace buttonsoccer {

const gamekit::GameDescriptor& descriptor();

}  // namespace buttonsoccer
