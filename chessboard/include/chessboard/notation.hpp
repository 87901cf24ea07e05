#pragma once

// Move texts: Standard Algebraic Notation for display, UCI coordinates for stored move lists.

#include "chessboard/position.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace chessboard {

// SAN of a legal move, written against the position before it (O-O, Nbd7, exd6, e8=Q+, Qh4#).
std::string san(const Position& p, Move move);
// UCI text of a move; castling as the king's two-file step (e1g1).
std::string uci(const Position& p, Move move);
// Reads a UCI text; a king's two-file step from its home square is castling when the right is held.
// Only the form is checked: whether the move is legal is the caller's question.
std::optional<Move> parse_uci(const Position& p, std::string_view text);

// Where the moving piece ends: the king's square for castling, else the target.
Square landing_square(const Position& p, Move move);

}  // namespace chessboard
