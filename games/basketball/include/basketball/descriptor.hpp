#pragma once
// Basketball as the app sees it.

#include "gamekit/descriptor.hpp"

namespace basketball {

const gamekit::GameDescriptor& descriptor();

}  // namespace basketball
