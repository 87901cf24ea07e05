#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <set>
#include <limits>
#include <string>

#include "tictactoe/model.hpp"

namespace tictactoe {
namespace {

Match computer_to_move(const std::string& picture) {
    Match match = Match::create(1);
    for (std::size_t i = 0; i < 9; ++i) {
        if (picture[i] == 'x') match.cells[i] = kCross;
        if (picture[i] == 'o') match.cells[i] = kRing;
        match.moves += match.cells[i] != kEmpty;
    }
    match.turn = 1;
    return match;
}

TEST(TicTacToeComputer, NamedPositions) {
    struct Case {
        const char* name;
        const char* board;
        std::size_t answer;
    };
    const Case cases[] = {
        {"a corner opening is answered in the centre", "x........", 4},
        {"another corner, the same", "........x", 4},
        {"a centre opening is answered in corner 0", "....x....", 0},
        // x o x / _ o _ / x _ _ : 3 wins later, 7 at once; both +1 and 3 comes first.
        {"a certain win earlier in the order over the immediate one", "xox.o.x..", 3},
        // x x _ / _ o _ / _ _ _ : the rings own no line to complete; only 2 does not lose.
        {"a blocked threat", "xx..o....", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(computer_choice(computer_to_move(c.board).cells), c.answer) << c.name;
    }
}

TEST(TicTacToeComputer, WhenEveryCellLosesTheFirstCandidateIsTaken) {
    // x o _ / _ x _ / x _ o : crosses threaten 3 and 2 at once; every answer scores -1.
    Cells cells = computer_to_move("xo..x.x.o").cells;
    for (std::size_t cell : kCandidateOrder) {
        if (cells[cell] != kEmpty) continue;
        Cells copy = cells;
        copy[cell] = kRing;
        ASSERT_EQ(minimax(copy, kCross), -1) << cell;
    }
    EXPECT_EQ(computer_choice(cells), 2u) << "the centre and corner 0 are taken";
}

TEST(TicTacToeComputer, MinimaxValuesOfFinishedBoards) {
    EXPECT_EQ(minimax(computer_to_move("ooox.x.x.").cells, kCross), 1);
    EXPECT_EQ(minimax(computer_to_move("xxxoo....").cells, kRing), -1);
    EXPECT_EQ(minimax(computer_to_move("xoxxooxox").cells, kRing), -1);
    EXPECT_EQ(minimax(computer_to_move("xoxxoooxx").cells, kRing), 0);
    EXPECT_EQ(minimax(Cells{}, kCross), 0) << "the empty board is a draw";
}

TEST(TicTacToeComputer, TheWaitAddsFrameTimesAndTheMoveComesAtPointFourFive) {
    Match match = computer_to_move("x........");
    match.wait = 0.25;
    match.computer_step(0.125);
    EXPECT_EQ(match.wait, 0.375);
    EXPECT_EQ(match.moves, 1u);
    match.computer_step(0.125);
    EXPECT_EQ(match.moves, 2u);
    EXPECT_EQ(match.cells[4], kRing);
    EXPECT_EQ(match.wait, 0.0);
    EXPECT_EQ(match.turn, 0u);

    Match exact = computer_to_move("x........");
    exact.wait = 0.2;
    exact.computer_step(0.25);
    EXPECT_EQ(exact.moves, 2u) << "0.2 + 0.25 reaches the wait";
}

TEST(TicTacToeComputer, StepsThatChangeNothing) {
    const double bad[] = {-0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double elapsed : bad) {
        Match match = computer_to_move("x........");
        match.wait = 0.3;
        Match before = match;
        match.computer_step(elapsed);
        EXPECT_EQ(match, before) << elapsed;
    }
    Match two_players = computer_to_move("x........");
    two_players.players = 2;
    Match before = two_players;
    two_players.computer_step(1.0);
    EXPECT_EQ(two_players, before);

    Match persons_turn = Match::create(1);
    persons_turn.computer_step(1.0);
    EXPECT_EQ(persons_turn, Match::create(1));
}

TEST(TicTacToeComputer, AWinningRingFinishesTheRoundForPlayerTwo) {
    // o o _ / x x _ / x _ _ : the ring on 2 completes the top row.
    Match match = computer_to_move("oo.xx.x..");
    match.computer_step(0.5);
    EXPECT_TRUE(match.finished);
    EXPECT_EQ(match.scores, (std::array<std::uint32_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(match.turn, 1u);
    EXPECT_EQ(match.wait, 0.0);
}

// The search as the rules state it: the first complete line decides, else every empty cell in index
// order, the rings maximising and the crosses minimising, 0 for a full board.
std::int8_t reference_value(Cells cells, std::uint8_t side) {
    if (std::optional<std::size_t> line = first_line(cells)) return cells[kLines[*line][0]] == kRing ? 1 : -1;
    bool any = false;
    int best = side == kRing ? -2 : 2;
    for (std::size_t i = 0; i < 9; ++i) {
        if (cells[i] != kEmpty) continue;
        any = true;
        cells[i] = side;
        int value = reference_value(cells, static_cast<std::uint8_t>(3 - side));
        cells[i] = kEmpty;
        best = side == kRing ? std::max(best, value) : std::min(best, value);
    }
    return static_cast<std::int8_t>(any ? best : 0);
}

// Every board reachable by alternating marks, crosses first, and its value for either side to move.
TEST(TicTacToeComputer, MinimaxAgreesWithTheRulesOnEveryReachableBoard) {
    std::set<Cells> seen;
    std::function<void(Cells, std::uint8_t)> visit = [&](Cells cells, std::uint8_t side) {
        if (!seen.insert(cells).second) return;
        ASSERT_EQ(minimax(cells, side), reference_value(cells, side));
        ASSERT_EQ(minimax(cells, static_cast<std::uint8_t>(3 - side)),
                  reference_value(cells, static_cast<std::uint8_t>(3 - side)));
        if (first_line(cells)) return;
        for (std::size_t i = 0; i < 9; ++i) {
            if (cells[i] != kEmpty) continue;
            cells[i] = side;
            visit(cells, static_cast<std::uint8_t>(3 - side));
            cells[i] = kEmpty;
        }
    };
    visit(Cells{}, kCross);
    EXPECT_EQ(seen.size(), 5478u);
}

// Every sequence of the person's marks from the empty board, the computer answering each: the
// person never wins.
TEST(TicTacToeComputer, APerfectPlayerNeverLoses) {
    int rounds = 0;
    int computer_wins = 0;
    std::function<void(const Match&)> explore = [&](const Match& match) {
        if (match.finished) {
            ++rounds;
            ASSERT_NE(match.winner(), std::optional<std::size_t>(0)) << "the person won";
            computer_wins += match.winner().has_value();
            return;
        }
        for (std::size_t cell = 0; cell < 9; ++cell) {
            if (match.cells[cell] != kEmpty) continue;
            Match next = match;
            next.play(cell);
            if (!next.finished) next.computer_step(kComputerWait);
            ASSERT_TRUE(next.finished || next.turn == 0);
            explore(next);
        }
    };
    explore(Match::create(1));
    EXPECT_GT(rounds, 0);
    EXPECT_GT(computer_wins, 0);
}

}  // namespace
}  // namespace tictactoe
