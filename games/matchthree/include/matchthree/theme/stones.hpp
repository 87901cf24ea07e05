#pragma once
// The stones theme: polished pebbles with veins and specks, engraved grooves for the special pieces
// and an agate for the rainbow, on cool slate tiles, with soft woody sounds. The effects run in their
// calm form while it is chosen.

#include "matchthree/theme/theme.hpp"

#include <array>
#include <cstdint>

namespace matchthree::theme::stones {

extern const BoardTheme THEME;

// Dark, main and light shade of candy colour `color` (taken mod 6).
std::array<Rgba, 3> shades(std::uint8_t color);
Rgba candy_color(std::uint8_t color);
// The candy outline at 0.96r smoothed by three corner-cutting passes: 8 points per corner.
Points pebble_outline(std::uint8_t color, double x, double y, double r);
void draw_candy(Painter& list, std::uint8_t special, std::uint8_t color, const CandyLook& look, double x, double y,
                double r);

}  // namespace matchthree::theme::stones
