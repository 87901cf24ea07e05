#pragma once
// Sirtet as the app sees it.

#include "gamekit/descriptor.hpp"

namespace sirtet {

const gamekit::GameDescriptor& descriptor();

}  // namespace sirtet
