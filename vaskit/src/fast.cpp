#include "vaskit/fast.hpp"

#include <algorithm>

#include "chessboard/movegen.hpp"
#include "vaskit/deduction.hpp"
#include "vaskit/search.hpp"

namespace vaskit::winnability::fast {

using namespace chessboard;

bool exhaustive_unwinnable(const SolverPosition& p, std::uint8_t depth, bool pawn_captured_before, MoveKinds& kinds,
                           WorkBudget& budget) {
    if (search::trivially_dead(p)) return true;
    const MoveList moves = legal_move_list(p);
    if (moves.empty()) return !search::black_is_mated(p, false);
    if (depth == 0) return false;
    for (const Move& m : moves) {
        if (!budget.spend()) return false;
        bool child_pawn_captured = pawn_captured_before;
        // Castling lands on the king's own rook, but takes nothing.
        switch (p.is_castling(m) ? no_kind : p.kind_on(m.to)) {
            case Pawn:
                if (pawn_captured_before) kinds.second_pawn_capture = true;
                child_pawn_captured = true;
                break;
            case Knight:
            case Rook:
            case Queen:
                kinds.heavy_captured = true;
                break;
            case Bishop:
                kinds.bishop_captured = true;
                break;
            case no_kind:
                (p.side_to_move() == White ? kinds.white_quiet : kinds.black_quiet) = true;
                break;
            default:
                break;
        }
        if (!exhaustive_unwinnable(p.after(m), std::uint8_t(depth - 1), child_pawn_captured, kinds, budget))
            return false;
    }
    return true;
}

namespace {

bool has_heavy(const SolverPosition& p) { return p.pieces(Rook) | p.pieces(Knight) | p.pieces(Queen); }

}  // namespace

bool quick_analysis(const SolverPosition& position, WorkBudget& budget) {
    search::SearchContext context;
    const SolverPosition p = search::play_forced_moves(position, context);
    if (context.incomplete) return true;

    const MoveList moves = legal_move_list(p);
    if (moves.empty()) return !search::black_is_mated(p, false);

    MoveKinds kinds;
    if (exhaustive_unwinnable(p, has_heavy(p) ? 4 : 7, false, kinds, budget)) return true;
    // The kinds of moves seen are only those of the searched part of the tree, so a spent budget
    // stops here.
    if (kinds.heavy_captured || budget.spent()) return false;

    const int pawns = count(p.pieces(Pawn));
    const int needed = std::max(pawns / 2, 3) - 2;
    // White pawns that stand right behind a black pawn or the black king.
    const Bitboard blockers = p.pieces(Black, Pawn) | p.pieces(Black, King);
    const int blocked = count(p.pieces(White, Pawn) & (blockers >> 8));

    if (!(kinds.white_quiet && kinds.black_quiet) && !has_heavy(p) && blocked >= needed && moves.size() <= 8) {
        if (exhaustive_unwinnable(p, 15, false, kinds, budget)) return true;
        if (budget.spent()) return false;
    }
    if (blocked < needed) return false;

    auto files = [](Bitboard pawns_set) {
        std::uint8_t set = 0;
        while (pawns_set) set |= std::uint8_t(1u << file_of(pop_lsb(pawns_set)));
        return set;
    };
    if (files(p.pieces(White, Pawn) & ~rank_mask(6)) != files(p.pieces(Black, Pawn) & ~rank_mask(1))) return false;

    if (deduction::proves_unwinnable(p, budget)) return true;

    bool to_closure = false;
    if (pawns >= 6 && p.in_check()) {
        if (has_heavy(p)) return false;
        search::PositionSet seen;
        if (search::check_sequence_search(p, seen, 0, budget).verdict == Verdict::Unwinnable) return true;
        if (pawns < 10) return false;
        to_closure = true;
    } else {
        to_closure = !has_heavy(p) && pawns >= 10;
    }
    if (!to_closure) return false;
    if (p.pieces(Bishop) || kinds.second_pawn_capture) return false;
    return search::reachable_closure(p, budget);
}

}  // namespace vaskit::winnability::fast
