#include "chessboard/notation.hpp"

#include "chessboard/move_lists.hpp"
#include "chessboard/movegen.hpp"

namespace chessboard {

namespace {

constexpr std::string_view kind_letters = "PNBRQK";
constexpr std::string_view promotion_letters = "pnbrqk";

}  // namespace

Square landing_square(const Position& p, Move move) {
    if (!p.is_castling(move)) return move.to;
    return Square((move.from & 56) + (move.to > move.from ? 6 : 2));
}

std::string san(const Position& p, Move move) {
    std::string text;
    if (p.is_castling(move)) {
        text = move.to > move.from ? "O-O" : "O-O-O";
    } else {
        std::uint8_t kind = p.kind_on(move.from);
        bool captures = p.captured_kind(move) != no_kind;
        if (kind == Pawn) {
            if (captures) text += char('a' + file_of(move.from));
        } else {
            text += kind_letters[kind];
            // Other pieces of the same kind that may go to the same square.
            Bitboard rivals = 0;
            Bitboard others = p.pieces(p.side_to_move(), Kind(kind)) & ~bit(move.from);
            generate(p, others, [&](Square from, Bitboard targets, bool) {
                if (targets & bit(move.to)) rivals |= bit(from);
                return true;
            });
            if (rivals) {
                if (!(rivals & file_mask(file_of(move.from))))
                    text += char('a' + file_of(move.from));
                else if (!(rivals & rank_mask(rank_of(move.from))))
                    text += char('1' + rank_of(move.from));
                else
                    text += square_name(move.from);
            }
        }
        if (captures) text += 'x';
        text += square_name(move.to);
        if (move.promotion != no_kind) {
            text += '=';
            text += kind_letters[move.promotion];
        }
    }
    Position next = p.after(move);
    if (next.in_check()) text += has_legal_move(next) ? '+' : '#';
    return text;
}

std::string uci(const Position& p, Move move) {
    std::string text = square_name(move.from) + square_name(landing_square(p, move));
    if (move.promotion != no_kind) text += promotion_letters[move.promotion];
    return text;
}

std::optional<Move> parse_uci(const Position& p, std::string_view text) {
    if (text.size() != 4 && text.size() != 5) return std::nullopt;
    Move move{parse_square(text.substr(0, 2)), parse_square(text.substr(2, 2)), no_kind};
    if (move.from == no_square || move.to == no_square) return std::nullopt;
    if (text.size() == 5) {
        std::size_t kind = promotion_letters.find(text[4]);
        if (kind == std::string_view::npos || kind < Knight || kind > Queen) return std::nullopt;
        move.promotion = std::uint8_t(kind);
    }
    Color us = p.side_to_move();
    Square home = us == White ? 4 : 60;
    if (move.from == home && p.piece_on(home) == piece_code(us, King) && move.promotion == no_kind &&
        rank_of(move.to) == rank_of(home) && (file_of(move.to) == 6 || file_of(move.to) == 2)) {
        Square rook = Square(file_of(move.to) == 6 ? home + 3 : home - 4);
        if (p.castling_rooks() & bit(rook)) move.to = rook;
    }
    return move;
}

}  // namespace chessboard
