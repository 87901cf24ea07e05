#pragma once
// The helper that declares the game's element ids.

#include "gamekit/element_ids.hpp"

#define POOL_ID(id) GAMEKIT_ELEMENT_ID("pool", id)
