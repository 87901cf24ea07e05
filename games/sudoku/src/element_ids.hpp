#pragma once
// The helper that declares the game's element ids.

#include "gamekit/element_ids.hpp"

#define SU_ID(id) GAMEKIT_ELEMENT_ID("sudoku", id)
#define SU_KEYED_ID(id) GAMEKIT_KEYED_ELEMENT_ID("sudoku", id)
