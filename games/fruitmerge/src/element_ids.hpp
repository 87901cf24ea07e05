#pragma once
// The helper that declares the game's element ids.

#include "gamekit/element_ids.hpp"

#define FM_ID(id) GAMEKIT_ELEMENT_ID("fruitmerge", id)
