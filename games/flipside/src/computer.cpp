#include "flipside/computer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "gamekit/random.hpp"

namespace flipside {

namespace {

constexpr std::array<std::int32_t, 64> kWeights = {
    100, -25, 8, 8, 8, 8, -25, 100,  //
    -25, -25, 1, 1, 1, 1, -25, -25,  //
    8,   1,   1, 1, 1, 1, 1,   8,    //
    8,   1,   1, 1, 1, 1, 1,   8,    //
    8,   1,   1, 1, 1, 1, 1,   8,    //
    8,   1,   1, 1, 1, 1, 1,   8,    //
    -25, -25, 1, 1, 1, 1, -25, -25,  //
    100, -25, 8, 8, 8, 8, -25, 100,
};

std::int32_t weight_sum(std::uint64_t mask) {
    std::int32_t sum = 0;
    while (mask != 0) {
        sum += kWeights[static_cast<std::size_t>(std::countr_zero(mask))];
        mask &= mask - 1;
    }
    return sum;
}

bool heavier(std::uint64_t a, std::uint64_t b) { return square_weight(a) > square_weight(b); }

}  // namespace

std::uint64_t xorshift(std::uint64_t x) { return gamekit::random::xorshift64(x); }

std::int32_t square_weight(std::uint64_t square) { return square < 64 ? kWeights[square] : 0; }

void order_moves(std::vector<std::uint64_t>& moves) {
    if (moves.size() <= 20) {
        // Insertion: a move passes only strictly lighter ones, so equal weights keep their order.
        for (std::size_t i = 1; i < moves.size(); ++i) {
            std::uint64_t move = moves[i];
            std::size_t j = i;
            while (j > 0 && heavier(move, moves[j - 1])) {
                moves[j] = moves[j - 1];
                --j;
            }
            moves[j] = move;
        }
    } else {
        std::stable_sort(moves.begin(), moves.end(), heavier);
    }
}

std::int32_t evaluate(const Board& board, bool side) {
    std::int32_t positional = weight_sum(board.own(side)) - weight_sum(board.opposing(side));
    std::int32_t mobility = std::popcount(board.legal_mask(side)) - std::popcount(board.legal_mask(!side));
    return positional + MOBILITY_WEIGHT * mobility;
}

std::int32_t search(const Board& board, bool side, std::uint32_t depth, std::int32_t alpha, std::int32_t beta,
                    std::uint32_t& budget) {
    if (board.is_over()) {
        std::int32_t d = static_cast<std::int32_t>(Board::count(board.own(side))) -
                         static_cast<std::int32_t>(Board::count(board.opposing(side)));
        if (d > 0) return d + WIN_BONUS;
        if (d < 0) return d - WIN_BONUS;
        return 0;
    }
    if (depth == 0 || budget == 0) return evaluate(board, side);
    --budget;
    std::vector<std::uint64_t> moves = board.legal_moves(board.turn);
    if (moves.empty()) return board.turn == side ? -SCORE_BOUND : SCORE_BOUND;
    order_moves(moves);
    bool maximising = board.turn == side;
    std::int32_t best = maximising ? -SCORE_BOUND : SCORE_BOUND;
    for (std::uint64_t move : moves) {
        Board child = board;
        child.play(move);
        std::int32_t t = search(child, side, depth - 1, alpha, beta, budget);
        if (maximising) {
            best = std::max(best, t);
            alpha = std::max(alpha, best);
        } else {
            best = std::min(best, t);
            beta = std::min(beta, best);
        }
        if (beta <= alpha) break;
    }
    return best;
}

std::optional<std::uint64_t> choose_move(SaveState& match) {
    std::vector<std::uint64_t> moves = match.board.legal_moves(match.board.turn);
    if (moves.empty()) return std::nullopt;
    if (match.difficulty == kEasy) {
        match.rng = xorshift(match.rng);
        return moves[match.rng % moves.size()];
    }
    if (moves.size() >= 2) order_moves(moves);
    std::uint32_t depth = match.difficulty == kMedium ? 1 : 3;
    std::int32_t best_score = std::numeric_limits<std::int32_t>::min();
    std::uint64_t best_move = moves.front();
    for (std::uint64_t move : moves) {
        Board child = match.board;
        child.play(move);
        std::uint32_t budget = NODE_BUDGET;
        std::int32_t score = search(child, match.board.turn, depth, -SCORE_BOUND, SCORE_BOUND, budget);
        if (score > best_score) {
            best_score = score;
            best_move = move;
        }
    }
    return best_move;
}

}  // namespace flipside
