#pragma once
// The helper that declares the kit's element ids.

#include "gamekit/element_ids.hpp"

#define GAMEKIT_ID(id) GAMEKIT_ELEMENT_ID("gamekit", id)
#define GAMEKIT_KEYED_ID(id) GAMEKIT_KEYED_ELEMENT_ID("gamekit", id)
