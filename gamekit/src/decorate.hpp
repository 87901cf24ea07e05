#pragma once
// The kit's own sources name the decorations by this short path; games include "gamekit/decorate.hpp".

#include "gamekit/decorate.hpp"
