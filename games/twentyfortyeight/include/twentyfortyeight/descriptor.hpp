#pragma once
// 2048 as the app sees it.

#include "gamekit/descriptor.hpp"

namespace twentyfortyeight {

const gamekit::GameDescriptor& descriptor();

}  // namespace twentyfortyeight
