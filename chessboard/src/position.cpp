#include "chessboard/position.hpp"

#include "chessboard/movegen.hpp"
#include "zobrist.hpp"

namespace chessboard {

namespace {

using zobrist::keys;

std::uint64_t castling_key(Bitboard rooks) {
    std::uint64_t key = 0;
    while (rooks) key ^= keys.castling[pop_lsb(rooks)];
    return key;
}

constexpr Bitboard castling_corners = bit(0) | bit(7) | bit(56) | bit(63);

}  // namespace

std::string square_name(Square s) {
    if (s > 63) return "-";
    return {char('a' + file_of(s)), char('1' + rank_of(s))};
}

Square parse_square(std::string_view text) {
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return no_square;
    return Square((text[1] - '1') * 8 + (text[0] - 'a'));
}

void Position::put(Square s, Color color, Kind kind) {
    kinds_[kind] |= bit(s);
    colors_[color] |= bit(s);
    board_[s] = piece_code(color, kind);
    hash_ ^= keys.piece[board_[s]][s];
}

void Position::remove(Square s) {
    std::uint8_t code = board_[s];
    kinds_[code % 6] &= ~bit(s);
    colors_[code / 6] &= ~bit(s);
    hash_ ^= keys.piece[code][s];
    board_[s] = no_piece;
}

Bitboard Position::attackers(Square s, Color by, Bitboard occupied) const {
    Bitboard them = colors_[by];
    return ((pawn_attacks[opposite(by)][s] & kinds_[Pawn]) | (knight_attacks[s] & kinds_[Knight]) |
            (king_attacks[s] & kinds_[King]) | (bishop_attacks(s, occupied) & (kinds_[Bishop] | kinds_[Queen])) |
            (rook_attacks(s, occupied) & (kinds_[Rook] | kinds_[Queen]))) &
           them;
}

bool Position::en_passant_legal(Square from, Square target) const {
    Color us = side_, them = opposite(side_);
    Square taken = Square(us == White ? target - 8 : target + 8);
    Bitboard occupied_after = (occupied() ^ bit(from) ^ bit(taken)) | bit(target);
    Square k = king(us);
    Bitboard enemies = colors_[them] & ~bit(taken);
    Bitboard checks = ((bishop_attacks(k, occupied_after) & (kinds_[Bishop] | kinds_[Queen])) |
                       (rook_attacks(k, occupied_after) & (kinds_[Rook] | kinds_[Queen])) |
                       (knight_attacks[k] & kinds_[Knight]) | (pawn_attacks[us][k] & kinds_[Pawn])) &
                      enemies;
    return checks == 0;
}

// Checkers, and the en-passant square only while some capture onto it is legal, so that equal
// positions compare and hash alike whatever move led to them.
void Position::finish_turn_state() {
    checkers_ = attackers(king(side_), opposite(side_), occupied());
    if (en_passant_ == no_square) return;
    Bitboard capturers = pawn_attacks[opposite(side_)][en_passant_] & pieces(side_, Pawn);
    bool legal = false;
    while (capturers && !legal) legal = en_passant_legal(pop_lsb(capturers), en_passant_);
    if (legal)
        hash_ ^= keys.en_passant[file_of(en_passant_)];
    else
        en_passant_ = no_square;
}

std::expected<Position, std::string> Position::build(const Setup& setup) {
    ensure_tables();
    Position p;
    for (unsigned s = 0; s < 64; ++s) {
        std::uint8_t code = setup.placement[s];
        if (code == no_piece) continue;
        if (code >= 12) return std::unexpected("invalid piece code");
        p.put(Square(s), Color(code / 6), Kind(code % 6));
    }
    for (Color c : {White, Black}) {
        if (count(p.pieces(c, King)) != 1) return std::unexpected("each side needs exactly one king");
        if (count(p.pieces(c)) > 16 || count(p.pieces(c, Pawn)) > 8) return std::unexpected("too many pieces");
    }
    if (p.kinds_[Pawn] & (rank_mask(0) | rank_mask(7))) return std::unexpected("pawn on the first or last rank");
    p.side_ = setup.side_to_move;
    if (p.side_ == Black) p.hash_ ^= keys.side;
    if (p.attackers(p.king(opposite(p.side_)), p.side_, p.occupied()))
        return std::unexpected("the side not to move is in check");

    Bitboard rooks = setup.castling_rooks;
    if (rooks & ~castling_corners) return std::unexpected("castling right without a corner rook");
    for (Color c : {White, Black}) {
        Bitboard own = rooks & rank_mask(c == White ? 0 : 7);
        if (!own) continue;
        if (p.king(c) != (c == White ? 4 : 60)) return std::unexpected("castling right without the king at home");
        if ((own & p.pieces(c, Rook)) != own) return std::unexpected("castling right without its rook");
    }
    p.castling_ = rooks;
    p.hash_ ^= castling_key(rooks);

    if (setup.en_passant_file != no_square) {
        if (setup.en_passant_file > 7) return std::unexpected("invalid en-passant file");
        // The pawn that just moved stands in front of the target; the two squares it crossed are empty.
        Color mover = opposite(p.side_);
        unsigned target = (p.side_ == White ? 40 : 16) + setup.en_passant_file;
        unsigned pawn = mover == Black ? target - 8 : target + 8;
        unsigned origin = mover == Black ? target + 8 : target - 8;
        if (p.board_[pawn] != piece_code(mover, Pawn) || (p.occupied() & (bit(target) | bit(origin))))
            return std::unexpected("en-passant file without a pawn that just made its double step");
        p.en_passant_ = Square(target);
    }
    p.halfmove_ = setup.halfmove_clock;
    p.fullmove_ = setup.fullmove_number == 0 ? 1 : setup.fullmove_number;
    p.finish_turn_state();
    if (count(p.checkers_) > 2) return std::unexpected("more than two pieces give check");
    return p;
}

Setup Position::setup() const {
    Setup s;
    s.placement = board_;
    s.side_to_move = side_;
    s.castling_rooks = castling_;
    s.en_passant_file = en_passant_ == no_square ? no_square : std::uint8_t(file_of(en_passant_));
    s.halfmove_clock = halfmove_;
    s.fullmove_number = fullmove_;
    return s;
}

Position Position::start() {
    static const Position initial = *from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    return initial;
}

Position Position::after(Move move) const {
    Position p = *this;
    Color us = side_, them = opposite(side_);
    Kind kind = Kind(board_[move.from] % 6);
    if (p.en_passant_ != no_square) {
        p.hash_ ^= keys.en_passant[file_of(p.en_passant_)];
        p.en_passant_ = no_square;
    }
    ++p.halfmove_;
    if (is_castling(move)) {
        unsigned rank_base = move.from & 56;
        bool king_side = move.to > move.from;
        p.remove(move.from);
        p.remove(move.to);
        p.put(Square(rank_base + (king_side ? 6 : 2)), us, King);
        p.put(Square(rank_base + (king_side ? 5 : 3)), us, Rook);
    } else {
        if (board_[move.to] != no_piece) {
            p.remove(move.to);
            p.halfmove_ = 0;
        }
        p.remove(move.from);
        if (kind == Pawn) {
            p.halfmove_ = 0;
            if (move.to == en_passant_) p.remove(Square(us == White ? move.to - 8 : move.to + 8));
            if ((move.to ^ move.from) == 16) p.en_passant_ = Square((move.from + move.to) / 2);
        }
        p.put(move.to, us, move.promotion == no_kind ? kind : Kind(move.promotion));
    }
    Bitboard lost = castling_ & (bit(move.from) | bit(move.to) | (kind == King ? rank_mask(us == White ? 0 : 7) : 0));
    if (lost) {
        p.castling_ &= ~lost;
        p.hash_ ^= castling_key(lost);
    }
    if (us == Black) ++p.fullmove_;
    p.side_ = them;
    p.hash_ ^= keys.side;
    p.finish_turn_state();
    return p;
}

bool Position::pass_turn(Position& out) const {
    if (in_check()) return false;
    out = *this;
    if (out.en_passant_ != no_square) {
        out.hash_ ^= keys.en_passant[file_of(out.en_passant_)];
        out.en_passant_ = no_square;
    }
    ++out.halfmove_;
    if (side_ == Black) ++out.fullmove_;
    out.side_ = opposite(side_);
    out.hash_ ^= keys.side;
    out.finish_turn_state();
    return true;
}

bool Position::is_legal(Move move) const {
    if (move.from > 63 || move.to > 63) return false;
    bool found = false;
    generate(*this, bit(move.from), [&](Square, Bitboard targets, bool promotes) {
        // A pawn may be offered twice: its own moves, then its en-passant capture.
        found = (targets & bit(move.to)) &&
                (promotes ? move.promotion >= Knight && move.promotion <= Queen : move.promotion == no_kind);
        return !found;
    });
    return found;
}

std::uint8_t Position::captured_kind(Move move) const {
    if (board_[move.to] != no_piece && board_[move.to] / 6 != side_) return board_[move.to] % 6;
    if (board_[move.from] == piece_code(side_, Pawn) && file_of(move.from) != file_of(move.to)) return Pawn;
    return no_kind;
}

}  // namespace chessboard
