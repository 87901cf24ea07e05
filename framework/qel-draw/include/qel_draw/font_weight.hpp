#pragma once
// The weight byte of canvas text and styled text: 0..8 for CSS weights 100..900, or unset.

#include <cstdint>

namespace qel_draw::canvas {

inline constexpr std::uint8_t kWeightUnset = 255;

}  // namespace qel_draw::canvas
