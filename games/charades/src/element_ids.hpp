#pragma once
// The helpers that declare the game's element ids.

#include "gamekit/element_ids.hpp"

#define CH_ID(id) GAMEKIT_ELEMENT_ID("charades", id)
#define CH_KEYED_ID(id) GAMEKIT_KEYED_ELEMENT_ID("charades", id)
