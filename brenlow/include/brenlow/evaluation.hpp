#pragma once

// The engine's one static judge of a quiet position: a classical evaluation scored twice, for the
// middle game and for the end game, blended by a phase that counts the pieces left. It reads piece
// placement and the side to move only, keeps no state and allocates nothing. Scores are centipawns
// in 32-bit arithmetic; divisions truncate toward zero.

#include "chessboard/position.hpp"

#include <array>
#include <cstdint>

namespace brenlow {

// Pawn, knight, bishop, rook, queen; the king has no material value.
inline constexpr std::array<std::int32_t, 6> piece_values = {100, 320, 330, 500, 900, 0};
// All minor and major pieces on the board.
inline constexpr std::int32_t max_phase = 24;
// Added for the side to move after the taper.
inline constexpr std::int32_t tempo = 15;

// The blend of a middle-game and an end-game score at a phase: full middle game at 24, full end game
// at 0, truncated toward zero.
constexpr std::int32_t taper(std::int32_t middle, std::int32_t end, std::int32_t phase) {
    return (phase * middle + (max_phase - phase) * end) / max_phase;
}

// Knights + bishops + 2 × rooks + 4 × queens of both colours, at most 24.
std::int32_t game_phase(const chessboard::Position& position);

// The tapered score of one colour from its own point of view, at the given phase (0 to 24).
std::int32_t side_score(const chessboard::Position& position, chessboard::Color color, std::int32_t phase);

// The score of the position for the side to move (positive is good for it), tempo included.
std::int32_t evaluate_static(const chessboard::Position& position);

}  // namespace brenlow
