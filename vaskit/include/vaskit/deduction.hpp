#pragma once

// Static deduction: where every piece may ever go, and whether any mating pattern fits that.

#include "vaskit/vaskit.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vaskit::deduction {

using chessboard::Bitboard;

namespace utils {
// Quiet moves of a piece under an occupancy (pawn captures are not included).
Bitboard piece_moves(chessboard::Kind kind, chessboard::Color color, chessboard::Square s, Bitboard occupied);
std::vector<std::uint8_t> squares_of(Bitboard set);
}  // namespace utils

namespace saturation {

// Pieces are known by the square they start on; every set only grows or only shrinks, so
// saturation ends.
struct Analysis {
    std::optional<Bitboard> protected_squares;  // not captured where they stand while static
    std::optional<Bitboard> frozen;             // never move
    std::optional<Bitboard> capture_candidates;
    SolverPosition position;
    std::array<Bitboard, 64> reach{};
    Bitboard static_squares = 0;
    Bitboard untouched = 0;
    std::array<Bitboard, 2> control{};
    Bitboard capturable = 0;
    Bitboard moved = 0;
    std::array<Bitboard, 2> nonbishop_reach{};
    std::array<Bitboard, 2> army_reach{};
    bool promotion_seen = false;

    explicit Analysis(const SolverPosition& p);
};

void update_control(Analysis& a);
// Widens the record to its fixpoint; returns the work it took, the squares its passes widened from.
std::uint64_t saturate(Analysis& a);

}  // namespace saturation

namespace analysis {
bool mate_possible(const saturation::Analysis& a);
}  // namespace analysis

bool proves_unwinnable(const SolverPosition& p);
// The same, its saturations charged to the budget; false once the budget is spent.
bool proves_unwinnable(const SolverPosition& p, WorkBudget& budget);

// Budget units for the work a saturation took.
constexpr std::uint64_t saturation_units(std::uint64_t work) { return work / 8 + 1; }

}  // namespace vaskit::deduction
