#pragma once

// The dead-position solver: can a colour still deliver checkmate by some sequence of legal moves,
// both sides cooperating? It takes the game's own positions, so a position of legal play always
// reaches it as it stands.

#include "chessboard/position.hpp"

#include <cstdint>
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

// Work a caller allows the solver, shared by as many questions as it likes: about one unit for each
// position a search looks at, and for a static test as many as it costs. Once it is spent every
// search stops where it is and every answer is the one that proves nothing (Undetermined, or false),
// so an answer reached within the budget is the very answer the solver gives without one. Counted in
// work, not time, so that the same questions always get the same answers.
class WorkBudget {
public:
    WorkBudget() = default;  // as good as unlimited
    explicit WorkBudget(std::uint64_t units) : left_(units) {}

    // Takes the units; false, and the budget spent for good, when fewer are left.
    bool spend(std::uint64_t units = 1) {
        if (units > left_) {
            left_ = 0;
            spent_ = true;
            return false;
        }
        left_ -= units;
        return true;
    }
    bool spent() const { return spent_; }
    std::uint64_t left() const { return left_; }

private:
    std::uint64_t left_ = ~std::uint64_t{0};
    bool spent_ = false;
};

// The colour flag: false analyses White, true Black.
HelpmateOutcome find_helpmate(const SolverPosition& position, bool black);
HelpmateOutcome find_helpmate(const SolverPosition& position, bool black, WorkBudget& budget);
// True only when a quick analysis proves that the colour cannot mate; false proves nothing.
bool quick_unwinnable(const SolverPosition& position, bool black);
bool quick_unwinnable(const SolverPosition& position, bool black, WorkBudget& budget);

namespace utils {
// Colours swapped and ranks flipped, so that every routine may take White as the side that mates.
SolverPosition mirror_board(const SolverPosition& position);
}  // namespace utils

}  // namespace vaskit
