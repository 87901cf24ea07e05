#pragma once
// The jewels theme (the default): faceted gems in six colours with stripes, a wrapped frame and a
// rainbow wheel for the special pieces, on dusky violet tiles, with bright glassy sounds.

#include "matchthree/theme/theme.hpp"

#include <array>
#include <cstdint>

namespace matchthree::theme::jewels {

// The colours of the orbiting sparkles.
extern const std::array<std::uint32_t, 5> ORBIT_COLORS;

extern const BoardTheme THEME;

// Dark, main and light shade of candy colour `color` (taken mod 6).
std::array<Rgba, 3> shades(std::uint8_t color);
// The main shade, alpha 1.
Rgba candy_color(std::uint8_t color);
void draw_candy(Painter& list, std::uint8_t special, std::uint8_t color, const CandyLook& look, double x, double y,
                double r);

}  // namespace matchthree::theme::jewels
