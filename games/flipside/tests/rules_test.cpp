#include "flipside/rules.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace flipside {
namespace {

std::uint64_t bit(std::uint64_t square) { return std::uint64_t{1} << square; }

// The flips as the rules word them: walk square by square in each of the eight directions while on
// the board, keep the run when an own disc closes it.
std::uint64_t walked_flips(const Board& board, std::uint64_t square, bool side) {
    if (square >= 64 || ((board.black | board.white) & bit(square))) return 0;
    std::uint64_t own = board.own(side);
    std::uint64_t opp = board.opposing(side);
    std::uint64_t result = 0;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            int r = static_cast<int>(square / 8) + dr;
            int c = static_cast<int>(square % 8) + dc;
            std::uint64_t run = 0;
            while (r >= 0 && r < 8 && c >= 0 && c < 8 && (opp & bit(static_cast<std::uint64_t>(r * 8 + c)))) {
                run |= bit(static_cast<std::uint64_t>(r * 8 + c));
                r += dr;
                c += dc;
            }
            if (r >= 0 && r < 8 && c >= 0 && c < 8 && (own & bit(static_cast<std::uint64_t>(r * 8 + c)))) {
                result |= run;
            }
        }
    }
    return result;
}

std::uint64_t perft(const Board& board, int depth) {
    if (depth == 0) return 1;
    std::uint64_t leaves = 0;
    for (std::uint64_t move : board.legal_moves(board.turn)) {
        Board child = board;
        child.play(move);
        leaves += perft(child, depth - 1);
    }
    return leaves;
}

TEST(FlipsideRules, StartPosition) {
    Board board = Board::start();
    EXPECT_EQ(board.black, 34628173824u);
    EXPECT_EQ(board.white, 68853694464u);
    EXPECT_TRUE(board.turn);
    EXPECT_EQ(board.legal_moves(kBlack), (std::vector<std::uint64_t>{19, 26, 37, 44}));
    EXPECT_EQ(board.legal_moves(kWhite), (std::vector<std::uint64_t>{20, 29, 34, 43}));
    EXPECT_EQ(square_name(0), "A1");
    EXPECT_EQ(square_name(7), "H1");
    EXPECT_EQ(square_name(8), "A2");
    EXPECT_EQ(square_name(19), "D3");
    EXPECT_EQ(square_name(63), "H8");
}

TEST(FlipsideRules, PlayingD3FlipsD4) {
    Board board = Board::start();
    EXPECT_EQ(board.play(19), (PlayResult{true, bit(27)}));
    EXPECT_EQ(board.black, bit(19) | bit(27) | bit(28) | bit(35));
    EXPECT_EQ(board.white, bit(36));
    EXPECT_FALSE(board.turn);
}

TEST(FlipsideRules, MoveCountsFromTheStartToDepthEight) {
    const std::uint64_t expected[] = {4, 12, 56, 244, 1396, 8200, 55092, 390216};
    for (int depth = 1; depth <= 8; ++depth) EXPECT_EQ(perft(Board::start(), depth), expected[depth - 1]) << depth;
}

TEST(FlipsideRules, RefusedSquaresChangeNothing) {
    struct Case {
        const char* name;
        Board board;
        std::uint64_t square;
    };
    const Case cases[] = {
        {"occupied", Board::start(), 27},
        {"square 64", Board::start(), 64},
        {"square 2^63 + 19", Board::start(), (std::uint64_t{1} << 63) + 19},
        {"nothing to flip", Board::start(), 0},
        // White runs from B1 to the edge with nothing behind: A1 placed by Black flips nothing.
        {"a run into the edge", Board{bit(16), bit(1) | bit(2) | bit(3), kBlack}, 0},
        // White on H1, Black on A2: G1 must not reach A2 by wrapping along the row.
        {"no wrap to the next row", Board{bit(8), bit(7), kBlack}, 6},
        // White on A2, Black on H1: B2 must not reach H1 by wrapping back.
        {"no wrap to the row above", Board{bit(7), bit(8), kBlack}, 9},
        // Down-right from G1 over H2 must not wrap on to A4.
        {"no diagonal wrap", Board{bit(24), bit(15), kBlack}, 6},
        {"a run ending on an empty square", Board{bit(0), bit(2) | bit(3), kBlack}, 1},
    };
    for (const Case& c : cases) {
        Board board = c.board;
        EXPECT_EQ(board.flips(c.square, board.turn), 0u) << c.name;
        EXPECT_EQ(board.play(c.square), PlayResult{}) << c.name;
        EXPECT_EQ(board, c.board) << c.name;
    }
}

TEST(FlipsideRules, FlipsAtEdgesAndCorners) {
    // Black on A1, White along the whole diagonal after it: Black on H8 closes all six.
    Board diagonal{bit(0), bit(9) | bit(18) | bit(27) | bit(36) | bit(45) | bit(54), kBlack};
    EXPECT_EQ(diagonal.flips(63, kBlack), diagonal.white);
    // Along the top edge in both directions at once.
    Board edge{bit(0) | bit(7), bit(1) | bit(2) | bit(4) | bit(5) | bit(6), kBlack};
    EXPECT_EQ(edge.flips(3, kBlack), bit(1) | bit(2) | bit(4) | bit(5) | bit(6));
    // Down the H column into the corner.
    Board column{bit(7), bit(15) | bit(23), kBlack};
    EXPECT_EQ(column.flips(31, kBlack), bit(15) | bit(23));
}

// Random seeded games: the mask-based moves and flips agree with the square-by-square walk, a
// placement that keeps the turn leaves the opponent without a move, and an end leaves neither side
// one; some games end with empty squares.
TEST(FlipsideRules, RandomGamesAgreeWithTheWalkedRules) {
    std::mt19937_64 random(20261218);
    int passes = 0;
    int early_ends = 0;
    for (int game = 0; game < 300; ++game) {
        Board board = Board::start();
        while (!board.is_over()) {
            for (bool side : {kBlack, kWhite}) {
                std::uint64_t mask = 0;
                for (std::uint64_t square = 0; square < 64; ++square) {
                    std::uint64_t f = board.flips(square, side);
                    ASSERT_EQ(f, walked_flips(board, square, side));
                    if (f != 0) mask |= bit(square);
                }
                ASSERT_EQ(board.legal_mask(side), mask);
            }
            std::vector<std::uint64_t> moves = board.legal_moves(board.turn);
            ASSERT_FALSE(moves.empty()) << "the side to move can always move until the end";
            bool mover = board.turn;
            PlayResult result = board.play(moves[random() % moves.size()]);
            ASSERT_TRUE(result.played);
            ASSERT_EQ(board.black & board.white, 0u);
            if (board.turn == mover && !board.is_over()) {
                ++passes;
                ASSERT_EQ(board.legal_mask(!mover), 0u);
            }
        }
        EXPECT_EQ(board.legal_mask(kBlack) | board.legal_mask(kWhite), 0u);
        if (Board::count(board.black | board.white) < 64) ++early_ends;
    }
    EXPECT_GT(passes, 0);
    EXPECT_GT(early_ends, 0);
}

TEST(FlipsideRules, AFullBoardIsOver) {
    Board full{0xffffffff00000000ULL, 0x00000000ffffffffULL, kBlack};
    EXPECT_TRUE(full.is_over());
    Board one_colour{START_BLACK | START_WHITE, 0, kWhite};
    EXPECT_TRUE(one_colour.is_over()) << "with empty squares left";
}

TEST(FlipsideSanitize, RefusedAndRepairedMatches) {
    SaveState good = SaveState::create(kSolo, kHard, 6);
    EXPECT_EQ(good.rng, 7u);
    struct Case {
        const char* name;
        SaveState saved;
        std::optional<SaveState> result;
    };
    auto with = [&](auto change) {
        SaveState s = good;
        change(s);
        return s;
    };
    // White to move on A1 and B2 under a black top row: every line from White runs off the board,
    // while Black can close B2 from A3 or B3.
    SaveState white_stuck = good;
    white_stuck.board = Board{0xfe, bit(0) | bit(9), kWhite};
    SaveState white_stuck_fixed = white_stuck;
    white_stuck_fixed.board.turn = kBlack;
    const Case cases[] = {
        {"a good match", good, good},
        {"a shared square", with([](SaveState& s) { s.board.white |= bit(28); }), std::nullopt},
        {"mode 2", with([](SaveState& s) { s.mode = 2; }), std::nullopt},
        {"difficulty 3", with([](SaveState& s) { s.difficulty = 3; }), std::nullopt},
        {"three discs", with([](SaveState& s) { s.board.white = bit(27); }), std::nullopt},
        {"the side to move has no move", white_stuck, white_stuck_fixed},
        {"an even rng", with([](SaveState& s) { s.rng = 10; }), with([](SaveState& s) { s.rng = 11; })},
        {"rng 0", with([](SaveState& s) { s.rng = 0; }), with([](SaveState& s) { s.rng = 1; })},
    };
    ASSERT_EQ(white_stuck.board.legal_mask(kWhite), 0u);
    ASSERT_NE(white_stuck.board.legal_mask(kBlack), 0u);
    for (const Case& c : cases) EXPECT_EQ(SaveState::sanitize(c.saved), c.result) << c.name;

    // A finished match stays finished: the turn is flipped once, not searched for a mover.
    SaveState over = good;
    over.board = Board{START_BLACK | START_WHITE, 0, kWhite};
    std::optional<SaveState> kept = SaveState::sanitize(over);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->board.turn);
    EXPECT_TRUE(kept->board.is_over());
}

}  // namespace
}  // namespace flipside
