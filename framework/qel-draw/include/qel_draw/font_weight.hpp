#pragma once
// The weight of canvas text and styled text: a nine-step scale for CSS weights 100..900, or unset.

#include <cstdint>

namespace qel_draw::canvas {

// The numbers are what lists, cache keys and records carry: index i is CSS weight 100 × (i + 1).
enum class FontWeight : std::uint8_t {
    Thin = 0,        // 100
    ExtraLight = 1,  // 200
    Light = 2,       // 300
    Normal = 3,      // 400
    Medium = 4,      // 500
    SemiBold = 5,    // 600
    Bold = 6,        // 700
    ExtraBold = 7,   // 800
    Black = 8,       // 900
    Unset = 255,
};

// The weight's index 0..8 (255 for unset).
constexpr std::uint8_t weight_index(FontWeight weight) { return static_cast<std::uint8_t>(weight); }

}  // namespace qel_draw::canvas
