#pragma once

// The move lists the chess game asks for: every legal move, the any-move test, the moves of the
// selected square (with the draw-claim filter), and the perft count.

#include "chessboard/position.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace chessboard {

inline constexpr Bitboard all_squares = ~Bitboard{0};

// Appends the legal moves from the origin squares, in the generator's order.
void push_legal_moves(const Position& p, Bitboard origins, std::vector<Move>& list);
// Every legal move, in a list made with room for 40.
std::vector<Move> legal_moves(const Position& p);
// True as soon as one legal move from the origin squares is found.
bool has_legal_move(const Position& p, Bitboard origins = all_squares);

// The selected square's moves (no_square: none). While the player intends to claim a draw, only the
// moves after which a claim stands: no pawn move, no capture, and either the half-move counter
// reaches 100 or the position after the move stands twice among the recorded ones already.
std::vector<Move> claim_targets(const Position& p, Square selected, std::span<const Position> recorded,
                                std::uint16_t halfmoves, bool claiming);

// Leaf count of the legal-move tree; the last level is counted, not made.
std::uint64_t perft(const Position& p, int depth);

}  // namespace chessboard
