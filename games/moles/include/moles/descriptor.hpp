#pragma once
// What Whack-a-Mole tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace moles {

const gamekit::GameDescriptor& descriptor();

}  // namespace moles
