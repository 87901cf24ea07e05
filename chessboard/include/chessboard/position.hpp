#pragma once

// A chess position on bitboards, with the move that changes it. Castling is the king moving onto
// its own rook's square; the castling rights are the rook squares that may still castle.

#include "chessboard/bitboard.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace chessboard {

struct Move {
    Square from = 0;
    Square to = 0;
    std::uint8_t promotion = no_kind;  // Knight..Queen, or no_kind

    friend constexpr bool operator==(const Move&, const Move&) = default;
};

// A piece code of a placement: colour × 6 + kind; no_piece for an empty square.
inline constexpr std::uint8_t no_piece = 255;
constexpr std::uint8_t piece_code(Color color, Kind kind) { return std::uint8_t(color * 6 + kind); }

// What the validating builder takes: everything a position holds apart from what follows from it.
struct Setup {
    std::array<std::uint8_t, 64> placement;  // piece codes
    Color side_to_move = White;
    Bitboard castling_rooks = 0;               // rook squares that keep their castling right
    std::uint8_t en_passant_file = no_square;  // 0..7 after a double step, else no_square
    std::uint16_t halfmove_clock = 0;
    std::uint16_t fullmove_number = 1;

    Setup() { placement.fill(no_piece); }
};

class Position {
public:
    // The standard initial position.
    static Position start();
    static std::expected<Position, std::string> from_fen(std::string_view text);
    // Checks the setup: one king a side, no pawn on the first or last rank, the side not to move not
    // in check, castling rights only with king and rook on their starting squares, an en-passant file
    // only behind a pawn that just made its double step.
    static std::expected<Position, std::string> build(const Setup& setup);

    std::string fen() const;
    Setup setup() const;

    Color side_to_move() const { return side_; }
    Bitboard pieces(Kind kind) const { return kinds_[kind]; }
    Bitboard pieces(Color color) const { return colors_[color]; }
    Bitboard pieces(Color color, Kind kind) const { return kinds_[kind] & colors_[color]; }
    Bitboard occupied() const { return colors_[White] | colors_[Black]; }
    // The piece code on a square (no_piece when empty).
    std::uint8_t piece_on(Square s) const { return board_[s]; }
    std::uint8_t kind_on(Square s) const { return board_[s] == no_piece ? no_kind : board_[s] % 6; }
    Square king(Color color) const { return lsb(pieces(color, King)); }
    Bitboard castling_rooks() const { return castling_; }
    // Kept only while an en-passant capture is legal.
    Square en_passant() const { return en_passant_; }
    std::uint16_t halfmove_clock() const { return halfmove_; }
    std::uint16_t fullmove_number() const { return fullmove_; }
    Bitboard checkers() const { return checkers_; }
    bool in_check() const { return checkers_ != 0; }
    std::uint64_t hash() const { return hash_; }

    // Pieces of a colour that attack a square under an occupancy.
    Bitboard attackers(Square s, Color by, Bitboard occupied) const;
    // Whether the side to move may capture en passant from a square onto the en-passant target
    // without leaving its king in check.
    bool en_passant_legal(Square from, Square target) const;

    // The position after a legal move of the side to move.
    Position after(Move move) const;
    // Passing the turn; not allowed while in check (false, the position unchanged).
    bool pass_turn(Position& out) const;
    bool is_legal(Move move) const;
    // Whether the move is castling (the king onto its own rook).
    bool is_castling(Move move) const {
        return board_[move.to] == piece_code(side_, Rook) && board_[move.from] == piece_code(side_, King);
    }
    // The kind of piece the move takes: the en-passant pawn too; castling takes nothing.
    std::uint8_t captured_kind(Move move) const;

    // The same position for repetitions: pieces, side to move, castling rights and en-passant
    // capture. The clocks do not count.
    friend bool operator==(const Position& a, const Position& b) {
        return a.hash_ == b.hash_ && a.kinds_ == b.kinds_ && a.colors_ == b.colors_ && a.side_ == b.side_ &&
               a.castling_ == b.castling_ && a.en_passant_ == b.en_passant_;
    }

private:
    Position() { board_.fill(no_piece); }
    void put(Square s, Color color, Kind kind);
    void remove(Square s);
    void finish_turn_state();

    std::array<Bitboard, 6> kinds_{};
    std::array<Bitboard, 2> colors_{};
    std::array<std::uint8_t, 64> board_;
    Bitboard castling_ = 0;
    Bitboard checkers_ = 0;
    std::uint64_t hash_ = 0;
    Color side_ = White;
    Square en_passant_ = no_square;
    std::uint16_t halfmove_ = 0;
    std::uint16_t fullmove_ = 1;
};

// Squares as text: "a1".."h8"; no_square otherwise.
std::string square_name(Square s);
Square parse_square(std::string_view text);

}  // namespace chessboard
