#pragma once

// Legal move generation in one fixed order, which decides the engine's ties and the solver's lines:
//   not in check: unpinned pawns, pinned pawns (along their pin), en-passant captures, unpinned
//   knights, unpinned then pinned bishops, rooks and queens, and last the king with its castling
//   moves among its other destinations;
//   in check by one piece: the same groups without pinned pieces, each onto the checker or a square
//   between it and the king, then the king; in double check: the king alone.
// Within a group origins ascend, a piece's destinations ascend, and a promotion gives knight,
// bishop, rook and queen before the next destination.
//
// The generator hands each moving piece's destination set to a sink, which may stop it early:
//   bool sink(Square from, Bitboard targets, bool promotes)   // false stops
// so counting needs no list and the any-move test stops at the first piece that moves.

#include "chessboard/bitboard.hpp"
#include "chessboard/position.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace chessboard {

namespace detail {

inline Bitboard attacked_by(const Position& p, Color them, Bitboard occupied) {
    Bitboard pawns = p.pieces(them, Pawn);
    Bitboard set = them == White ? ((pawns & ~file_mask(0)) << 7) | ((pawns & ~file_mask(7)) << 9)
                                 : ((pawns & ~file_mask(0)) >> 9) | ((pawns & ~file_mask(7)) >> 7);
    for (Bitboard b = p.pieces(them, Knight); b;) set |= knight_attacks[pop_lsb(b)];
    for (Bitboard b = p.pieces(them, Bishop) | p.pieces(them, Queen); b;) set |= bishop_attacks(pop_lsb(b), occupied);
    for (Bitboard b = p.pieces(them, Rook) | p.pieces(them, Queen); b;) set |= rook_attacks(pop_lsb(b), occupied);
    return set | king_attacks[p.king(them)];
}

inline Bitboard pinned_pieces(const Position& p, Color us, Square king) {
    Color them = opposite(us);
    Bitboard occupied = p.occupied();
    Bitboard snipers = ((rook_attacks(king, 0) & (p.pieces(them, Rook) | p.pieces(them, Queen))) |
                        (bishop_attacks(king, 0) & (p.pieces(them, Bishop) | p.pieces(them, Queen))));
    Bitboard pinned = 0;
    while (snipers) {
        Bitboard blockers = between[king][pop_lsb(snipers)] & occupied;
        if (blockers && !more_than_one(blockers)) pinned |= blockers & p.pieces(us);
    }
    return pinned;
}

}  // namespace detail

// Runs the sink over the legal moves from the origin squares; false when the sink stopped it.
template <class Sink>
bool generate(const Position& p, Bitboard origins, Sink&& sink) {
    const Color us = p.side_to_move(), them = opposite(us);
    const Bitboard own = p.pieces(us), enemies = p.pieces(them), occupied = own | enemies;
    const Square king = p.king(us);
    const Bitboard checkers = p.checkers();

    if (!more_than_one(checkers)) {
        const Bitboard target = checkers ? checkers | between[king][lsb(checkers)] : ~own;
        const Bitboard pinned = detail::pinned_pieces(p, us, king);
        const int forward = us == White ? 8 : -8;
        const Bitboard start_rank = rank_mask(us == White ? 1 : 6), last_step = rank_mask(us == White ? 6 : 1);
        auto pawn_targets = [&](Square s) {
            Bitboard set = pawn_attacks[us][s] & enemies;
            Square one = Square(s + forward);
            if (!(occupied & bit(one))) {
                set |= bit(one);
                Square two = Square(one + forward);
                if ((start_rank & bit(s)) && !(occupied & bit(two))) set |= bit(two);
            }
            return set;
        };
        const Bitboard pawns = p.pieces(us, Pawn) & origins;
        for (Bitboard b = pawns & ~pinned; b;) {
            Square s = pop_lsb(b);
            Bitboard t = pawn_targets(s) & target;
            if (t && !sink(s, t, (last_step & bit(s)) != 0)) return false;
        }
        if (!checkers) {
            for (Bitboard b = pawns & pinned; b;) {
                Square s = pop_lsb(b);
                Bitboard t = pawn_targets(s) & line[king][s];
                if (t && !sink(s, t, (last_step & bit(s)) != 0)) return false;
            }
        }
        if (p.en_passant() != no_square) {
            Square ep = p.en_passant();
            for (Bitboard b = pawn_attacks[them][ep] & pawns; b;) {
                Square s = pop_lsb(b);
                if (p.en_passant_legal(s, ep) && !sink(s, bit(ep), false)) return false;
            }
        }
        for (Bitboard b = p.pieces(us, Knight) & origins & ~pinned; b;) {
            Square s = pop_lsb(b);
            Bitboard t = knight_attacks[s] & target;
            if (t && !sink(s, t, false)) return false;
        }
        for (Kind kind : {Bishop, Rook, Queen}) {
            const Bitboard group = p.pieces(us, kind) & origins;
            for (Bitboard b = group & ~pinned; b;) {
                Square s = pop_lsb(b);
                Bitboard t = attacks_of(kind, us, s, occupied) & target;
                if (t && !sink(s, t, false)) return false;
            }
            if (checkers) continue;
            for (Bitboard b = group & pinned; b;) {
                Square s = pop_lsb(b);
                Bitboard t = attacks_of(kind, us, s, occupied) & target & line[king][s];
                if (t && !sink(s, t, false)) return false;
            }
        }
    }

    if (!(origins & bit(king))) return true;
    // The king's own square is left out of the occupancy, so that it cannot hide behind itself.
    const Bitboard attacked = detail::attacked_by(p, them, occupied ^ bit(king));
    Bitboard t = king_attacks[king] & ~own & ~attacked;
    if (!checkers) {
        for (Bitboard rooks = p.castling_rooks() & p.pieces(us, Rook) & rank_mask(us == White ? 0 : 7); rooks;) {
            Square rook = pop_lsb(rooks);
            Square destination = Square((king & 56) + (rook > king ? 6 : 2));
            Bitboard path = between[king][destination] | bit(destination);
            if (!(between[king][rook] & occupied) && !(path & attacked)) t |= bit(rook);
        }
    }
    return !t || sink(king, t, false);
}

// A list of moves on the stack: no position has more than 218 legal moves. The storage is left
// unset until a move is pushed: searches make one list per node, and clearing 256 moves each time
// cost more than generating them.
class MoveList {
public:
    MoveList() {}
    MoveList(const MoveList& other) : size_(other.size_) { std::copy_n(other.begin(), size_, storage_.moves); }
    MoveList& operator=(const MoveList& other) {
        if (this == &other) return *this;
        size_ = other.size_;
        std::copy_n(other.begin(), size_, storage_.moves);
        return *this;
    }
    void push(Move m) { storage_.moves[size_++] = m; }
    // The destinations of one moving piece, in the order push_moves gives them.
    void push_destinations(Square from, Bitboard targets, bool promotes) {
        Move* out = storage_.moves + size_;
        while (targets) {
            const Square to = pop_lsb(targets);
            if (!promotes) {
                *out++ = Move{from, to, no_kind};
                continue;
            }
            for (Kind kind : {Knight, Bishop, Rook, Queen}) *out++ = Move{from, to, kind};
        }
        size_ = std::size_t(out - storage_.moves);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Move* begin() const { return storage_.moves; }
    const Move* end() const { return storage_.moves + size_; }
    const Move& operator[](std::size_t i) const { return storage_.moves[i]; }

private:
    union Storage {
        Storage() {}
        Move moves[256];
    };
    Storage storage_;
    std::size_t size_ = 0;
};

// Appends the destinations of one moving piece, in the order the generator lists them.
template <class List>
void push_moves(List& list, Square from, Bitboard targets, bool promotes) {
    while (targets) {
        Square to = pop_lsb(targets);
        if (!promotes) {
            list.push_back(Move{from, to, no_kind});
            continue;
        }
        for (Kind kind : {Knight, Bishop, Rook, Queen}) list.push_back(Move{from, to, kind});
    }
}

inline MoveList legal_move_list(const Position& p, Bitboard origins = ~Bitboard{0}) {
    MoveList list;
    generate(p, origins, [&](Square from, Bitboard targets, bool promotes) {
        list.push_destinations(from, targets, promotes);
        return true;
    });
    return list;
}

inline int count_legal_moves(const Position& p) {
    int n = 0;
    generate(p, ~Bitboard{0}, [&](Square, Bitboard targets, bool promotes) {
        n += count(targets) * (promotes ? 4 : 1);
        return true;
    });
    return n;
}

}  // namespace chessboard
