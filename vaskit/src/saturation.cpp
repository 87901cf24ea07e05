#include "chessboard/bitboard.hpp"
#include "qel/panic.hpp"
#include "vaskit/deduction.hpp"

namespace vaskit::deduction {

using namespace chessboard;

namespace utils {

Bitboard piece_moves(Kind kind, Color color, Square s, Bitboard occupied) {
    // Every piece but a pawn goes where it attacks; a pawn steps ahead onto empty squares.
    if (kind != Pawn) return attacks_of(kind, color, s, occupied);
    // A pawn on its last rank has been promoted in the analysis: it has no pawn step left.
    if (rank_of(s) == (color == White ? 7u : 0u)) return 0;
    Square ahead = Square(color == White ? s + 8 : s - 8);
    if (occupied & bit(ahead)) return 0;
    Bitboard set = bit(ahead);
    if (rank_of(s) == (color == White ? 1u : 6u)) set |= bit(color == White ? ahead + 8 : ahead - 8);
    return set & ~occupied;
}

std::vector<std::uint8_t> squares_of(Bitboard set) {
    std::vector<std::uint8_t> squares;
    while (set) squares.push_back(pop_lsb(set));
    return squares;
}

}  // namespace utils

namespace saturation {

namespace {

Kind kind_at(const Analysis& a, Square s) { return Kind(a.position.kind_on(s)); }
Color color_at(const Analysis& a, Square s) { return Color(a.position.piece_on(s) / 6); }

// What a piece attacks from a square, the squares no piece ever reaches counted as empty.
Bitboard attack_from(const Analysis& a, Kind kind, Color color, Square x, Bitboard occupied) {
    if (kind == Pawn) return pawn_attacks[color][x];
    if (kind == King) return bit(x) | king_attacks[x];
    (void)a;
    return utils::piece_moves(kind, color, x, occupied);
}

struct Snapshot {
    std::array<Bitboard, 64> reach;
    Bitboard static_squares, untouched, capturable, moved;
    std::array<Bitboard, 2> nonbishop_reach, army_reach;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const Analysis& a) {
    return {a.reach, a.static_squares, a.untouched, a.capturable, a.moved, a.nonbishop_reach, a.army_reach};
}

void require_kings(const SolverPosition& p) {
    if (count(p.pieces(White, King)) != 1 || count(p.pieces(Black, King)) != 1)
        qel::panic("reachability analysis of a position without both kings");
}

}  // namespace

Analysis::Analysis(const SolverPosition& p) : position(p) {
    require_kings(p);
    const Bitboard occupied = p.occupied();
    for (Bitboard b = occupied; b;) {
        Square s = pop_lsb(b);
        reach[s] = bit(s);
    }
    static_squares = occupied;
    untouched = ~occupied;
    update_control(*this);
}

void update_control(Analysis& a) {
    a.control = {0, 0};
    const Bitboard seen = ~a.untouched;
    for (Bitboard b = a.position.occupied() & ~a.capturable; b;) {
        Square s = pop_lsb(b);
        Kind kind = kind_at(a, s);
        Color c = color_at(a, s);
        Bitboard blockers = seen;
        if (kind == Bishop) blockers &= ~(a.position.pieces(c, Bishop) & ~(a.nonbishop_reach[c] | a.capturable));
        Bitboard always = ~Bitboard{0};
        for (Bitboard r = a.reach[s]; r;) always &= attack_from(a, kind, c, pop_lsb(r), blockers);
        a.control[c] |= always;
    }
}

namespace {

// Squares that hold their piece in every position the reach allows, while the king on `mover`
// walks: the static squares but the king's own.
Bitboard standing(const Analysis& a, Square mover) { return a.static_squares & ~bit(mover); }

// Whether no man of the colour but its king can ever move while they all stand where they started:
// its pawns blocked by standing pieces with nothing of the other side ever coming where they take,
// its other pieces walled in by its own standing men.
bool only_king_moves(const Analysis& a, Square mover, Color o) {
    const SolverPosition& p = a.position;
    const Bitboard stay = standing(a, mover), own = stay & p.pieces(o);
    for (Bitboard b = p.pieces(o) & ~p.pieces(King); b;) {
        const Square u = pop_lsb(b);
        const Kind kind = kind_at(a, u);
        if (kind == Pawn) {
            const Square ahead = Square(o == White ? u + 8 : u - 8);
            if (!(stay & bit(ahead)) || (pawn_attacks[o][u] & a.army_reach[opposite(o)])) return false;
        } else if (utils::piece_moves(kind, o, u, stay) & ~own) {
            return false;
        }
    }
    return true;
}

// Squares that the colour's men other than its king attack in every position the reach allows,
// its king standing anywhere on `blockers` (the squares it may step to).
Bitboard sure_attacks(const Analysis& a, Color c, Bitboard blockers) {
    const SolverPosition& p = a.position;
    const Bitboard occupied = ~a.untouched | blockers;
    Bitboard attacked = 0;
    for (Bitboard b = p.pieces(c) & ~p.pieces(King) & ~a.capturable; b;) {
        const Square t = pop_lsb(b);
        const Kind kind = kind_at(a, t);
        Bitboard always = ~Bitboard{0};
        for (Bitboard r = a.reach[t]; r && always;) {
            const Square u = pop_lsb(r);
            always &= kind == Pawn ? pawn_attacks[c][u] : utils::piece_moves(kind, c, u, occupied);
        }
        attacked |= always;
    }
    return attacked;
}

// Whether White's king stepping from x to y may uncover a check of the black king standing
// anywhere on `targets`: a line piece of White (or a pawn that may promote) reaching the far side
// of x on a line through x and the king, y off that line.
bool may_uncover_check(const Analysis& a, Square x, Square y, Bitboard targets) {
    const SolverPosition& p = a.position;
    Bitboard promoting = 0;
    for (Bitboard b = p.pieces(White, Pawn); b;) {
        const Square t = pop_lsb(b);
        if (a.reach[t] & rank_mask(7)) promoting |= bit(t);
    }
    const Bitboard diagonal_pieces = p.pieces(White) & (p.pieces(Bishop) | p.pieces(Queen));
    const Bitboard straight_pieces = p.pieces(White) & (p.pieces(Rook) | p.pieces(Queen));
    for (Bitboard b = targets; b;) {
        const Square z = pop_lsb(b);
        const Bitboard through = line[x][z];
        if (!through || (through & bit(y))) continue;
        Bitboard far = 0;
        for (Bitboard l = through; l;) {
            const Square w = pop_lsb(l);
            if (between[w][z] & bit(x)) far |= bit(w);
        }
        const bool diagonal = bishop_attacks(x, 0) & bit(z);
        for (Bitboard d = promoting | (diagonal ? diagonal_pieces : straight_pieces); d;)
            if (a.reach[pop_lsb(d)] & far) return true;
    }
    return false;
}

// The steps of the king on s from x, among `steps`, after which the other side, whose men but its
// king all stand still, has no legal move: its king, wherever the reach lets it stand, finds no
// square that is free of its own standing men, away from the mover and not surely attacked.
// Stepping there gives stalemate, unless the step uncovers a check of Black; no mate lies beyond.
// Nothing is removed while castling is possible, as the reach does not follow it.
Bitboard stalemating_steps(const Analysis& a, Square s, Square x, Bitboard steps) {
    const SolverPosition& p = a.position;
    const Color c = color_at(a, s), o = opposite(c);
    if (p.castling_rooks() || !steps) return 0;
    const Square z = p.king(o);
    Bitboard king_room = 0;
    for (Bitboard b = a.reach[z]; b;) king_room |= king_attacks[pop_lsb(b)];
    const Bitboard own = standing(a, s) & p.pieces(o);
    std::optional<bool> still;
    std::optional<Bitboard> attacked;
    Bitboard removed = 0;
    for (Bitboard b = steps; b;) {
        const Square y = pop_lsb(b);
        const Bitboard around_y = bit(y) | king_attacks[y];
        if (!(around_y & king_room)) continue;
        const Bitboard stands = a.reach[z] & ~around_y;
        Bitboard room = 0;
        for (Bitboard r = stands; r;) room |= king_attacks[pop_lsb(r)];
        room &= ~around_y & ~own;
        if (room) {
            if (!attacked) attacked = sure_attacks(a, c, king_attacks[x]);
            room &= ~*attacked;
            if (room) continue;
        }
        if (!still) still = only_king_moves(a, s, o);
        if (!*still) return 0;
        if (c == White && may_uncover_check(a, x, y, stands)) continue;
        removed |= bit(y);
    }
    return removed;
}

// One piece's turn of a pass: widen its reach from every square it had when its turn began.
void widen(Analysis& a, Square s) {
    const SolverPosition& p = a.position;
    const Kind k = kind_at(a, s);
    const Color c = color_at(a, s), o = opposite(c);
    const Square white_king = p.king(White), black_king = p.king(Black);
    const int white_men = count(p.pieces(White));
    Bitboard q = a.reach[s];
    for (Bitboard start = a.reach[s]; start;) {
        const Square x = pop_lsb(start);
        Bitboard moves = utils::piece_moves(k, c, x, a.static_squares);
        if (k == Pawn && (c == White || white_men > 2)) moves |= pawn_attacks[c][x] & a.army_reach[o];
        moves &= ~q & ~(a.static_squares & p.pieces(c));
        if (k == King) moves &= ~a.control[o];
        const Bitboard seen = ~a.untouched;

        // A: a black piece may not stand where it would check a white king that never moves.
        if (c == Black && (a.static_squares & bit(white_king))) {
            for (Bitboard b = moves; b;) {
                Square y = pop_lsb(b);
                if (!(a.army_reach[White] & bit(y)) && (attack_from(a, k, c, y, seen) & bit(white_king)))
                    moves &= ~bit(y);
            }
            if (moves) {
                const Bitboard behind = line[white_king][x] & a.static_squares & p.pieces(Black) & ~bit(x);
                for (Bitboard b = moves; b;) {
                    Square y = pop_lsb(b);
                    const Bitboard occupied = ((bit(y) | seen) & ~bit(x));
                    for (Bitboard d = behind; d;) {
                        Square piece = pop_lsb(d);
                        if (attack_from(a, kind_at(a, piece), Black, piece, occupied) & bit(white_king)) {
                            moves &= ~bit(y);
                            break;
                        }
                    }
                }
            }
        }

        // B: with a lone white piece, no square from which it would stand next to a static black king
        // and check it, unless the white king can come to its aid.
        if (c == White && white_men == 2) {
            for (Bitboard b = moves; b;) {
                Square y = pop_lsb(b);
                bool attacked = false;
                for (Bitboard d = a.static_squares & p.pieces(Black) & ~p.pieces(King); d && !attacked;) {
                    Square piece = pop_lsb(d);
                    attacked = attack_from(a, kind_at(a, piece), Black, piece, seen) & bit(y);
                }
                const bool helped = (a.reach[white_king] & king_attacks[y]) && !attacked;
                if (!helped && (a.static_squares & bit(black_king)) && (king_attacks[y] & bit(black_king)) &&
                    (attack_from(a, k, c, y, seen) & bit(black_king)))
                    moves &= ~bit(y);
            }
        }

        // C: a king may not step where the other side would be left without a legal move (the
        // game ends there in stalemate) unless the step may uncover a check, that is a mate.
        if (k == King && !(a.moved & p.pieces(o) & ~p.pieces(King))) moves &= ~stalemating_steps(a, s, x, moves);

        // D: no way through or onto a piece that is never captured and never leaves the path.
        const Bitboard permanent = p.occupied() & ~bit(s) & ~a.capturable;
        for (Bitboard b = moves; b;) {
            Square y = pop_lsb(b);
            const Bitboard path = bit(x) | between[x][y] | bit(y);
            for (Bitboard d = permanent & path; d;) {
                Square piece = pop_lsb(d);
                const bool pawn_pair = k == Pawn && kind_at(a, piece) == Pawn;
                Bitboard test = path;
                if (color_at(a, piece) != c && !(pawn_pair && file_of(y) == file_of(x))) test &= ~bit(piece);
                if (pawn_pair && !(q & ~file_mask(file_of(y)))) test |= line[s][piece];
                if (!(a.reach[piece] & ~test)) {
                    moves &= ~bit(y);
                    break;
                }
            }
        }

        if (a.protected_squares) moves &= ~(*a.protected_squares & a.static_squares);
        if (a.frozen && (*a.frozen & bit(s))) moves = 0;
        q |= moves;
        a.reach[s] = q;
        if (k != Bishop) a.nonbishop_reach[c] |= moves;
        if (moves & ~bit(s)) a.moved |= bit(s);
    }

    const Bitboard d = a.reach[s];
    if (d & ~bit(s)) a.static_squares &= ~bit(s);
    if (c == White || white_men >= 3) {
        Bitboard contacts = 0;
        for (Bitboard b = p.pieces(o) & ~p.pieces(King); b;) {
            Square piece = pop_lsb(b);
            if (k == Pawn && file_of(piece) == file_of(s)) continue;
            if (a.reach[piece] & d) contacts |= bit(piece);
        }
        a.capturable |= contacts;
        const Bitboard fixed = contacts & a.static_squares;
        if (!a.capture_candidates || !*a.capture_candidates)
            a.capture_candidates = fixed;
        else if (!a.promotion_seen)
            *a.capture_candidates |= fixed;
    }
    a.static_squares &= ~(d & ~bit(s) & ~p.pieces(King));
    a.untouched &= ~d;
    if (k != King) a.army_reach[c] |= d;
    if (k == Pawn && (d & (rank_mask(0) | rank_mask(7)))) {
        a.promotion_seen = true;
        const Bitboard promoted = ~(a.static_squares & (p.pieces(King) | p.pieces(c)));
        a.reach[s] |= promoted;
        a.nonbishop_reach[c] |= promoted;
    }
}

}  // namespace

std::uint64_t saturate(Analysis& a) {
    std::uint64_t work = 0;
    for (;;) {
        const Snapshot before = snapshot(a);
        for (Bitboard b = a.position.occupied(); b;) {
            const Square s = pop_lsb(b);
            work += std::uint64_t(count(a.reach[s]));
            widen(a, s);
        }
        update_control(a);
        if (snapshot(a) == before) return work;
    }
}

}  // namespace saturation
}  // namespace vaskit::deduction
