#include "tictactoe/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tictactoe {
namespace {

// A match from a picture of the board: 'x' cross, 'o' ring, anything else empty.
Match with_board(std::uint64_t players, const std::string& picture) {
    Match match = Match::create(players);
    std::uint32_t crosses = 0;
    std::uint32_t rings = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (picture[i] == 'x') {
            match.cells[i] = kCross;
            ++crosses;
        } else if (picture[i] == 'o') {
            match.cells[i] = kRing;
            ++rings;
        }
    }
    match.moves = crosses + rings;
    match.turn = crosses != rings ? 1 : 0;
    return match;
}

TEST(TicTacToeMatch, NewMatchPlaysZeroAsOneAndMoreThanTwoAsTwo) {
    struct Case {
        std::uint64_t count;
        std::uint64_t players;
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 2}}) {
        Match match = Match::create(c.count, {3, 4, 0, 0});
        EXPECT_EQ(match.players, c.players) << c.count;
        EXPECT_EQ(match.round_wins, (std::array<std::uint32_t, 4>{3, 4, 0, 0}));
        EXPECT_EQ(match.cells, Cells{});
        EXPECT_FALSE(match.finished);
        EXPECT_FALSE(match.recorded);
    }
}

TEST(TicTacToeMatch, RefusedMovesChangeNothingWaitIncluded) {
    Match occupied = with_board(2, "x........");
    Match finished = with_board(2, "xxxoo....");
    finished.finished = true;
    finished.scores[0] = 1;
    Match computers_turn = with_board(1, "x........");
    computers_turn.wait = 0.3;
    struct Case {
        const char* name;
        Match match;
        std::size_t cell;
    };
    const Case cases[] = {
        {"occupied", occupied, 0},
        {"cell 9", with_board(2, "........."), 9},
        {"finished", finished, 5},
        {"computer's turn", computers_turn, 4},
    };
    for (const Case& c : cases) {
        Match match = c.match;
        match.play(c.cell);
        EXPECT_EQ(match, c.match) << c.name;
    }
}

TEST(TicTacToeMatch, MarksAlternateAndAWinKeepsTheTurnOnTheWinner) {
    Match match = Match::create(2);
    for (std::size_t cell : {0, 3, 1, 4}) match.play(cell);
    EXPECT_EQ(match.turn, 0u);
    EXPECT_EQ(match.moves, 4u);
    match.play(2);
    EXPECT_TRUE(match.finished);
    EXPECT_EQ(match.turn, 0u);
    EXPECT_EQ(match.scores, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(match.winner(), 0u);
    EXPECT_EQ(match.winners(), std::vector<std::size_t>{0});
}

TEST(TicTacToeMatch, ANinthMarkThatCompletesALineWins) {
    // x o o / o x x / x o _ : the fifth cross on cell 8 closes the diagonal from the top left.
    Match match = with_board(2, "xoooxxxo.");
    ASSERT_EQ(match.turn, 0u);
    match.play(8);
    EXPECT_EQ(match.moves, 9u);
    EXPECT_TRUE(match.finished);
    EXPECT_EQ(match.scores[0], 1u);
    EXPECT_EQ(match.winner(), 0u);
}

TEST(TicTacToeMatch, ADrawIsRecordedWithoutARoundWin) {
    // x o x / x o o / o x _ : the ninth mark on cell 8 completes no line.
    Match match = with_board(2, "xoxxooox.");
    match.round_wins = {2, 1, 0, 0};
    match.play(8);
    ASSERT_TRUE(match.finished);
    EXPECT_EQ(match.turn, 0u);
    EXPECT_EQ(match.scores, (std::array<std::uint32_t, 4>{}));
    EXPECT_EQ(match.winners(), (std::vector<std::size_t>{0, 1}));
    match.record_round();
    EXPECT_TRUE(match.recorded);
    EXPECT_EQ(match.round_wins, (std::array<std::uint32_t, 4>{2, 1, 0, 0}));
}

TEST(TicTacToeMatch, RecordRoundCountsOnceAndSaturates) {
    Match match = with_board(2, "xx.oo....");
    match.play(2);
    match.record_round();
    match.record_round();
    EXPECT_EQ(match.round_wins[0], 1u);

    Match full = with_board(2, "xx.oo....");
    full.round_wins[0] = kMaxRoundWins;
    full.play(2);
    full.record_round();
    EXPECT_EQ(full.round_wins[0], kMaxRoundWins);
    EXPECT_TRUE(full.recorded);

    Match unfinished = with_board(2, "x........");
    unfinished.record_round();
    EXPECT_FALSE(unfinished.recorded);
}

TEST(TicTacToeMatch, TwoLinesAtOnceReportTheTopRow) {
    // _ x x / x o o / x o o : a cross on cell 0 closes the top row and the left column together.
    Match match = with_board(2, ".xxxooxoo");
    ASSERT_EQ(match.turn, 0u);
    match.play(0);
    EXPECT_TRUE(match.finished);
    EXPECT_EQ(match.winning_line(), (std::pair<std::size_t, std::size_t>{0, 2}));
}

}  // namespace
}  // namespace tictactoe
