#pragma once
// Block Blast as the app sees it.

#include "gamekit/descriptor.hpp"

namespace blockblast {

const gamekit::GameDescriptor& descriptor();

}  // namespace blockblast
