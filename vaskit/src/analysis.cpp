#include <algorithm>

#include "chessboard/bitboard.hpp"
#include "vaskit/deduction.hpp"

namespace vaskit::deduction {

using namespace chessboard;
using saturation::Analysis;

namespace analysis {

bool mate_possible(const Analysis& a) {
    const SolverPosition& p = a.position;
    const Bitboard king_reach = a.reach[p.king(Black)];
    const Bitboard white_king_reach = a.reach[p.king(White)];
    const Bitboard seen = ~a.untouched;

    // Squares of the black king's reach that some white piece may ever attack.
    Bitboard attackable = 0;
    bool contributes = false;
    for (Bitboard b = p.pieces(White) & ~p.pieces(King); b;) {
        Square w = pop_lsb(b);
        if (a.reach[w] == bit(w)) continue;
        contributes = true;
        Kind kind = Kind(p.kind_on(w));
        for (Bitboard r = a.reach[w]; r;) {
            Square x = pop_lsb(r);
            attackable |= kind == Pawn ? pawn_attacks[White][x] : utils::piece_moves(kind, White, x, seen);
        }
    }
    attackable &= king_reach;
    if (!contributes || !attackable) return false;
    const Bitboard safe = king_reach & ~attackable;

    for (Bitboard t = attackable; t;) {
        const Square m = pop_lsb(t);
        const Bitboard flights = safe & king_attacks[m];
        int blockers = 0;
        Bitboard blockable = 0;
        for (Bitboard b = p.pieces(Black) & ~p.pieces(King); b;) {
            Square q = pop_lsb(b);
            if (!(a.reach[q] & flights)) continue;
            ++blockers;
            blockable |= a.reach[q] & flights;
        }
        blockable &= flights;
        const std::vector<std::uint8_t> squares = utils::squares_of(blockable);
        const int n = int(squares.size());
        const int chosen = std::min(blockers, n);
        // Every choice of `chosen` of the blockable squares, lowest squares first.
        for (std::uint32_t pick = (1u << chosen) - 1; pick < (1u << n);) {
            Bitboard choice = 0;
            for (int i = 0; i < n; ++i)
                if (pick & (1u << i)) choice |= bit(squares[i]);
            const Bitboard open = flights & ~choice;
            if (!open) return true;
            Bitboard around = 0;
            for (Bitboard h = open; h;) around |= king_attacks[pop_lsb(h)];
            for (Bitboard k = around & white_king_reach & ~bit(m) & ~king_attacks[m]; k;)
                if (!(open & ~king_attacks[pop_lsb(k)])) return true;
            if (pick == 0) break;
            // The next combination with the same number of bits.
            std::uint32_t low = pick & -pick, ripple = pick + low;
            pick = (((ripple ^ pick) >> 2) / low) | ripple;
        }
    }
    return false;
}

}  // namespace analysis

namespace {

// A spent budget leaves a mate possible, which proves nothing.
bool mate_possible_under(const SolverPosition& p, std::optional<Bitboard> protected_squares,
                         std::optional<Bitboard> frozen, WorkBudget& budget) {
    if (budget.spent()) return true;
    Analysis a(p);
    a.protected_squares = protected_squares;
    a.frozen = frozen;
    if (!budget.spend(saturation_units(saturation::saturate(a)))) return true;
    return analysis::mate_possible(a);
}

}  // namespace

bool proves_unwinnable(const SolverPosition& p) {
    WorkBudget unlimited;
    return proves_unwinnable(p, unlimited);
}

bool proves_unwinnable(const SolverPosition& p, WorkBudget& budget) {
    if (p.en_passant() != no_square || budget.spent()) return false;
    Analysis first(p);
    if (count(p.pieces(White)) == 2) first.protected_squares = p.pieces(White) & ~p.pieces(King);
    if (!budget.spend(saturation_units(saturation::saturate(first)))) return false;
    if (!analysis::mate_possible(first)) return true;
    const Bitboard candidates = first.capture_candidates.value_or(0);
    if (!candidates) return false;
    for (Bitboard b = candidates; b;) {
        Bitboard r = bit(pop_lsb(b));
        if (mate_possible_under(p, r, std::nullopt, budget)) continue;
        if (!mate_possible_under(p, std::nullopt, r, budget)) return true;
    }
    if (count(candidates) != 2) return false;
    const Bitboard t = bit(lsb(candidates)), u = candidates & ~t;
    if (mate_possible_under(p, t | u, std::nullopt, budget)) return false;
    if (mate_possible_under(p, t, u, budget)) return false;
    if (mate_possible_under(p, u, t, budget)) return false;
    return !mate_possible_under(p, std::nullopt, t | u, budget);
}

}  // namespace vaskit::deduction
