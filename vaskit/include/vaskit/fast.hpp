#pragma once

// The quick analysis the rules fall back on when the helpmate search stays undetermined.

#include "vaskit/vaskit.hpp"

#include <cstdint>

namespace vaskit::winnability::fast {

struct MoveKinds {
    bool white_quiet = false;
    bool black_quiet = false;
    bool bishop_captured = false;
    bool heavy_captured = false;
    bool second_pawn_capture = false;
};

bool exhaustive_unwinnable(const SolverPosition& p, std::uint8_t depth, bool pawn_captured_before, MoveKinds& kinds);
bool quick_analysis(const SolverPosition& p);

}  // namespace vaskit::winnability::fast
