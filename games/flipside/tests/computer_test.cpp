#include "flipside/computer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace flipside {
namespace {

std::uint64_t square_bit(std::uint64_t square) { return std::uint64_t{1} << square; }

TEST(FlipsideComputer, EasyDrawsFromTheMatchGenerator) {
    SaveState match{Board::start(), kSolo, kEasy, 15};
    std::uint64_t next = xorshift(15);
    ASSERT_EQ(next % 4, 3u);
    EXPECT_EQ(choose_move(match), 44u);
    EXPECT_EQ(match.rng, next);
    EXPECT_EQ(match.board, Board::start()) << "only the generator changes";

    // One legal move still takes a step.
    SaveState single{Board{square_bit(0), square_bit(1), kBlack}, kSolo, kEasy, 15};
    ASSERT_EQ(single.board.legal_moves(kBlack), std::vector<std::uint64_t>{2});
    EXPECT_EQ(choose_move(single), 2u);
    EXPECT_EQ(single.rng, next);

    // No legal move: none, and the generator stays.
    SaveState stuck{Board{0xfe, square_bit(0) | square_bit(9), kWhite}, kSolo, kEasy, 15};
    EXPECT_EQ(choose_move(stuck), std::nullopt);
    EXPECT_EQ(stuck.rng, 15u);
}

TEST(FlipsideComputer, MediumAndHardOpenOnD3) {
    for (std::uint64_t difficulty : {kMedium, kHard, std::uint64_t{7}}) {
        SaveState match{Board::start(), kSolo, difficulty, 15};
        EXPECT_EQ(choose_move(match), 19u) << difficulty;
        EXPECT_EQ(match.rng, 15u);
    }
}

TEST(FlipsideComputer, StaticScores) {
    Board start = Board::start();
    EXPECT_EQ(evaluate(start, kBlack), 0);
    EXPECT_EQ(evaluate(start, kWhite), 0);
    start.play(19);
    EXPECT_EQ(evaluate(start, kBlack), 3);
    EXPECT_EQ(evaluate(start, kWhite), -3);
    EXPECT_EQ(square_weight(0), 100);
    EXPECT_EQ(square_weight(9), -25);
    EXPECT_EQ(square_weight(62), -25);
    EXPECT_EQ(square_weight(2), 8);
    EXPECT_EQ(square_weight(27), 1);
}

TEST(FlipsideComputer, FinishedMatchesScoreTheDiscDifferenceWithTheBonus) {
    // 40 black, 24 white on a full board.
    Board ahead{0x000000ffffffffffULL, 0xffffff0000000000ULL, kBlack};
    ASSERT_EQ(Board::count(ahead.black), 40u);
    ASSERT_TRUE(ahead.is_over());
    std::uint32_t budget = NODE_BUDGET;
    EXPECT_EQ(search(ahead, kBlack, 3, -SCORE_BOUND, SCORE_BOUND, budget), 10016);
    EXPECT_EQ(search(ahead, kWhite, 3, -SCORE_BOUND, SCORE_BOUND, budget), -10016);
    Board level{0x00000000ffffffffULL, 0xffffffff00000000ULL, kBlack};
    EXPECT_EQ(search(level, kBlack, 3, -SCORE_BOUND, SCORE_BOUND, budget), 0);
    std::uint32_t none = 0;
    EXPECT_EQ(search(ahead, kBlack, 0, -SCORE_BOUND, SCORE_BOUND, none), 10016) << "the end comes before the budget";
    EXPECT_EQ(budget, NODE_BUDGET) << "no node was expanded";
}

TEST(FlipsideComputer, DepthZeroOrNoBudgetIsTheStaticScore) {
    Board board = Board::start();
    board.play(19);
    std::uint32_t budget = NODE_BUDGET;
    EXPECT_EQ(search(board, kBlack, 0, -SCORE_BOUND, SCORE_BOUND, budget), 3);
    EXPECT_EQ(budget, NODE_BUDGET);
    std::uint32_t empty = 0;
    EXPECT_EQ(search(board, kWhite, 3, -SCORE_BOUND, SCORE_BOUND, empty), -3);
    std::uint32_t some = 7;
    search(board, kWhite, 3, -SCORE_BOUND, SCORE_BOUND, some);
    EXPECT_EQ(some, 0u) << "a deep search spends the budget it is given";
}

TEST(FlipsideComputer, MoveOrderingIsStableByDescendingWeight) {
    std::vector<std::uint64_t> moves = {1, 2, 9, 10, 19, 26, 56, 63};
    order_moves(moves);
    EXPECT_EQ(moves, (std::vector<std::uint64_t>{56, 63, 2, 10, 19, 26, 1, 9}));

    // Long lists take the other sort and give the same order.
    std::vector<std::uint64_t> all;
    for (std::uint64_t square = 0; square < 30; ++square) all.push_back(square);
    order_moves(all);
    std::vector<std::uint64_t> expected;
    for (std::int32_t weight : {100, 8, 1, -25}) {
        for (std::uint64_t square = 0; square < 30; ++square) {
            if (square_weight(square) == weight) expected.push_back(square);
        }
    }
    EXPECT_EQ(all, expected);
}

// Seeded random games with the computer on every level playing White: every square it names is
// legal, and Medium and Hard leave the generator alone.
TEST(FlipsideComputer, EveryChoiceIsLegal) {
    std::mt19937_64 random(46);
    for (int game = 0; game < 40; ++game) {
        SaveState match{Board::start(), kSolo, static_cast<std::uint64_t>(game % 3), 2 * random() + 1};
        while (!match.board.is_over()) {
            std::uint64_t rng = match.rng;
            std::optional<std::uint64_t> move;
            if (match.board.turn == kWhite) {
                move = choose_move(match);
                if (match.difficulty != kEasy) {
                    ASSERT_EQ(match.rng, rng);
                }
            } else {
                std::vector<std::uint64_t> moves = match.board.legal_moves(kBlack);
                move = moves[random() % moves.size()];
            }
            ASSERT_TRUE(move);
            ASSERT_NE(match.board.flips(*move, match.board.turn), 0u) << "square " << *move;
            ASSERT_TRUE(match.board.play(*move).played);
        }
    }
}

TEST(FlipsideComputer, ACornerIsExaminedFirstAndAMoveBesideOneLast) {
    // Black to move may take A1 by closing B2 against C3, and A2 by closing A3 against A4.
    Board board{square_bit(18) | square_bit(24) | square_bit(27) | square_bit(28) | square_bit(35),
                square_bit(9) | square_bit(16) | square_bit(26) | square_bit(36), kBlack};
    std::vector<std::uint64_t> moves = board.legal_moves(kBlack);
    ASSERT_GT(moves.size(), 2u);
    order_moves(moves);
    EXPECT_EQ(moves.front(), 0u);
    EXPECT_EQ(square_weight(moves.back()), -25) << "the last is " << moves.back();
}

}  // namespace
}  // namespace flipside
