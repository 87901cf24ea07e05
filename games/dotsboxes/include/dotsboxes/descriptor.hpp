#pragma once
// What Dots and Boxes tells the app about itself.

#include "gamekit/descriptor.hpp"

namespace dotsboxes {

const gamekit::GameDescriptor& descriptor();

}  // namespace dotsboxes
