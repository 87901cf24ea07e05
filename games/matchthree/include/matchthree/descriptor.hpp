#pragma once
// Match Three as the app sees it.

#include "gamekit/descriptor.hpp"

namespace matchthree {

const gamekit::GameDescriptor& descriptor();

}  // namespace matchthree
