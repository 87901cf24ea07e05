#pragma once
// What the app shell knows of Impostor.

#include "gamekit/descriptor.hpp"

namespace impostor {

const gamekit::GameDescriptor& descriptor();

}  // namespace impostor
