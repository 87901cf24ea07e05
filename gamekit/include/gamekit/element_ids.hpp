#pragma once
// Declaring the element ids of the app's packages. Each package names itself once in a helper of its
// own, so its ids are one short line each:
//
//   #define PZ_ID(id) GAMEKIT_ELEMENT_ID("puzzle", id)
//   PZ_ID("pz_pause");

#include "qel_core/tree/element_id.hpp"

// The version every package of the app declares its element ids with.
#define GAMEKIT_ELEMENT_ID_VERSION "3.0.3"
#define GAMEKIT_ELEMENT_ID(package, id) QEL_DECLARE_ELEMENT_ID(package, GAMEKIT_ELEMENT_ID_VERSION, id, false)
// An id that carries an instance key (one per row of a list, say).
#define GAMEKIT_KEYED_ELEMENT_ID(package, id) QEL_DECLARE_ELEMENT_ID(package, GAMEKIT_ELEMENT_ID_VERSION, id, true)
