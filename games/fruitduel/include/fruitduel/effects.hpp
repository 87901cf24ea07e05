#pragma once
// What a cut or a strike adds to the board, in board units (y up): sparks where a blade struck a
// decoy, the flash of a cut, and stars and drops of juice flying from the fruit. Pure.

#include "fruitduel/draw.hpp"

namespace fruitduel::effects {

// A soft disc: twelve circles from radius R down to R / 12, each at a sixth of the opacity.
void draw_glow(qel_pieces::canvas::Painter& painter, gamekit::Rgba colour, double x, double y, double radius,
               double opacity);

void draw_cut_effects(qel_pieces::canvas::Painter& painter, const Game& game, const Images& images);

}  // namespace fruitduel::effects
