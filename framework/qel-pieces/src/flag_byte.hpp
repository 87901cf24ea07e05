#pragma once
// The tree's props carry flags as bytes.

#include <cstdint>

namespace qel_pieces {

inline std::uint8_t flag_byte(bool value) { return value ? 1 : 0; }

}  // namespace qel_pieces
