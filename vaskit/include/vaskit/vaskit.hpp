#pragma once

// The dead-position solver: can a colour still deliver checkmate by some sequence of legal moves,
// both sides cooperating? It takes the game's own positions, so a position of legal play always
// reaches it as it stands.

#include "chessboard/position.hpp"

#include <vector>

namespace vaskit {

using SolverPosition = chessboard::Position;
using chessboard::Move;

enum class Verdict { Found, Unwinnable, Undetermined };

struct HelpmateOutcome {
    Verdict verdict = Verdict::Undetermined;
    std::vector<Move> line;  // with Found: the moves from the given position to the mate (may be empty)

    static HelpmateOutcome found(std::vector<Move> line) { return {Verdict::Found, std::move(line)}; }
    static HelpmateOutcome unwinnable() { return {Verdict::Unwinnable, {}}; }
    static HelpmateOutcome undetermined() { return {Verdict::Undetermined, {}}; }
};

// The colour flag: false analyses White, true Black.
HelpmateOutcome find_helpmate(const SolverPosition& position, bool black);
// True only when a quick analysis proves that the colour cannot mate; false proves nothing.
bool quick_unwinnable(const SolverPosition& position, bool black);

namespace utils {
// Colours swapped and ranks flipped, so that every routine may take White as the side that mates.
SolverPosition mirror_board(const SolverPosition& position);
}  // namespace utils

}  // namespace vaskit
