#include "chessboard/move_lists.hpp"

#include <algorithm>

#include "chessboard/movegen.hpp"

namespace chessboard {

void push_legal_moves(const Position& p, Bitboard origins, std::vector<Move>& list) {
    generate(p, origins, [&](Square from, Bitboard targets, bool promotes) {
        push_moves(list, from, targets, promotes);
        return true;
    });
}

std::vector<Move> legal_moves(const Position& p) {
    std::vector<Move> list;
    list.reserve(40);
    push_legal_moves(p, all_squares, list);
    return list;
}

bool has_legal_move(const Position& p, Bitboard origins) {
    return !generate(p, origins, [](Square, Bitboard, bool) { return false; });
}

std::vector<Move> claim_targets(const Position& p, Square selected, std::span<const Position> recorded,
                                std::uint16_t halfmoves, bool claiming) {
    std::vector<Move> list;
    if (selected > 63) return list;
    push_legal_moves(p, bit(selected), list);
    if (!claiming) return list;
    std::erase_if(list, [&](const Move& m) {
        if (p.kind_on(m.from) == Pawn || p.captured_kind(m) != no_kind) return true;
        if (halfmoves >= 99) return false;
        Position next = p.after(m);
        return std::count(recorded.begin(), recorded.end(), next) < 2;
    });
    return list;
}

std::uint64_t perft(const Position& p, int depth) {
    if (depth <= 0) return 1;
    if (depth == 1) return std::uint64_t(count_legal_moves(p));
    std::uint64_t leaves = 0;
    for (const Move& m : legal_move_list(p)) leaves += perft(p.after(m), depth - 1);
    return leaves;
}

}  // namespace chessboard
