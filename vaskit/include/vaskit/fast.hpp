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

// Both answer false once the budget is spent; the forms without one have no bound but their own.
bool exhaustive_unwinnable(const SolverPosition& p, std::uint8_t depth, bool pawn_captured_before, MoveKinds& kinds,
                           WorkBudget& budget);
bool quick_analysis(const SolverPosition& p, WorkBudget& budget);

inline bool exhaustive_unwinnable(const SolverPosition& p, std::uint8_t depth, bool pawn_captured_before,
                                  MoveKinds& kinds) {
    WorkBudget unlimited;
    return exhaustive_unwinnable(p, depth, pawn_captured_before, kinds, unlimited);
}
inline bool quick_analysis(const SolverPosition& p) {
    WorkBudget unlimited;
    return quick_analysis(p, unlimited);
}

}  // namespace vaskit::winnability::fast
