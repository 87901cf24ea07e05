#pragma once
// The computer opponent: Easy draws a legal move from the match's own xorshift generator (stored
// back, so it travels with the saved match); Medium and Hard run a fail-soft alpha-beta search, one
// and three levels below each root move, over square weights and mobility, with a budget of node
// expansions per root move so every decision fits in a frame.

#include "flipside/rules.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace flipside {

// Added to the disc difference of a finished match won by the scored side, taken off when lost.
inline constexpr std::int32_t WIN_BONUS = 10000;
// The search window is (-SCORE_BOUND, SCORE_BOUND).
inline constexpr std::int32_t SCORE_BOUND = 100000;
// Node expansions allowed below one root move.
inline constexpr std::uint32_t NODE_BUDGET = 500;
// The weight of one legal move in the static score.
inline constexpr std::int32_t MOBILITY_WEIGHT = 5;

// One step of the generator: shifts 13 left, 7 right, 17 left, each XORed in.
std::uint64_t xorshift(std::uint64_t x);

// The square the side to move plays, or none when it has no legal move. Only `rng` changes, and
// only at Easy (one step per call that finds a move). Any difficulty above 1 searches as Hard.
std::optional<std::uint64_t> choose_move(SaveState& match);

// The fail-soft alpha-beta value of `board` for `side`; `budget` counts the node expansions left
// and is shared by the whole subtree.
std::int32_t search(const Board& board, bool side, std::uint32_t depth, std::int32_t alpha, std::int32_t beta,
                    std::uint32_t& budget);

// Square weights of the side's discs minus the other's, plus 5 × the difference in legal moves.
std::int32_t evaluate(const Board& board, bool side);

// Corners 100, the three squares touching a corner -25, other edges 8, inner squares 1.
std::int32_t square_weight(std::uint64_t square);

// A stable sort by descending square weight: equal weights keep their ascending order.
void order_moves(std::vector<std::uint64_t>& moves);

}  // namespace flipside
