#pragma once
// The helper that declares the game's element ids.

#include "gamekit/element_ids.hpp"

#define BS_ID(id) GAMEKIT_ELEMENT_ID("buttonsoccer", id)
