#pragma once
// Chess as the app sees it.

#include "gamekit/descriptor.hpp"

namespace chess {

const gamekit::GameDescriptor& descriptor();

}  // namespace chess
