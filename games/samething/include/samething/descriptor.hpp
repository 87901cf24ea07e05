#pragma once
// What Same Thing tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace samething {

const gamekit::GameDescriptor& descriptor();

}  // namespace samething
