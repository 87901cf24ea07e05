#pragma once
// The outlines of the three decoys and the search for where a blade strikes one. Outlines are in
// item pixels around the item's centre (y down in the item image, 0.016 board units a pixel),
// turned with the item. Pure.

#include "fruitduel/model.hpp"

#include <cstdint>
#include <optional>

namespace fruitduel::decoy {

// Whether item pixel (lx, ly) lies inside the outline of `kind`; never for a fruit.
bool inside(std::uint64_t kind, double lx, double ly);

// The first board point of player `player`'s blade at swing angle `angle` that lies inside the
// decoy `kind` turned by the item's angle (given as its sine and cosine): the cutting edge from the
// hilt, then the back from the tip, sampled every sprite pixel. None when the blade misses.
std::optional<Vec2> blade_hits_decoy(double sin_alpha, double cos_alpha, double angle, std::uint64_t kind,
                                     std::uint64_t player);

}  // namespace fruitduel::decoy
