#pragma once
// What Solitaire tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace solitaire {

const gamekit::GameDescriptor& descriptor();

}  // namespace solitaire
