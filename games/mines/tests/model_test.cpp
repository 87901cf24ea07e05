#include "mines/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <cstdint>
#include <vector>

#include "mines/documents.hpp"

namespace mines {
namespace {

using Cells = std::vector<std::uint64_t>;

std::uint64_t count_mines(const Board& board) {
    return static_cast<std::uint64_t>(std::count(board.mine.begin(), board.mine.end(), 1));
}

// A laid board from a picture: '*' a mine, 'F' a flag on a safe cell, 'X' a flag on a mine, '.' covered.
Board fixture(std::uint64_t cols, std::vector<std::string_view> rows) {
    Board board = Board::create(cols, rows.size(), 0, 1);
    std::uint64_t mines = 0;
    for (std::uint64_t row = 0; row < rows.size(); ++row) {
        for (std::uint64_t col = 0; col < cols; ++col) {
            char c = rows[row][col];
            std::uint64_t cell = row * cols + col;
            if (c == '*' || c == 'X') {
                board.mine[cell] = 1;
                ++mines;
            }
            if (c == 'F' || c == 'X') {
                board.state[cell] = CellState::Flagged;
                ++board.flags;
            }
        }
    }
    board.mines = mines;
    board.laid = true;
    // Lay nothing more: the first reveal sees `laid` and keeps this field.
    auto restored = Board::from_save(board.to_save(Difficulty::Easy));
    if (!restored) throw std::logic_error("fixture does not restore");
    return restored->first;
}

Cells around(std::uint64_t cols, std::uint64_t rows, std::uint64_t cell) {
    Neighbours list = neighbours(cols, rows, cell);
    return Cells(list.begin(), list.end());
}

TEST(MinesNeighbours, CornerEdgeAndInsideInFixedOrder) {
    EXPECT_EQ(around(3, 3, 0), (Cells{1, 3, 4}));
    EXPECT_EQ(around(3, 3, 1), (Cells{0, 2, 3, 4, 5}));
    EXPECT_EQ(around(3, 3, 4), (Cells{0, 1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(around(3, 3, 8), (Cells{4, 5, 7}));
    EXPECT_EQ(around(1, 1, 0), (Cells{}));
}

TEST(MinesBoard, NewBoardClampsMinesAndMakesTheSeedOdd) {
    Board board = Board::create(4, 4, 50, 10);
    EXPECT_EQ(board.mines, 7u);
    EXPECT_EQ(board.seed, 11u);
    EXPECT_FALSE(board.laid);
    EXPECT_EQ(Board::create(3, 3, 5, 2).mines, 0u);
    for (Difficulty d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) {
        BoardSize size = board_size(d);
        EXPECT_EQ(Board::create(size.cols, size.rows, size.mines, 1).mines, size.mines);
    }
}

TEST(MinesBoard, DifficultySizesTurnOnAWideArea) {
    EXPECT_EQ(board_size(Difficulty::Medium, is_landscape(1000, 600)), (BoardSize{15, 10, 25}));
    EXPECT_EQ(board_size(Difficulty::Medium, is_landscape(600, 1000)), (BoardSize{10, 15, 25}));
    EXPECT_EQ(board_size(Difficulty::Medium, is_landscape(1050, 1000)), (BoardSize{10, 15, 25}));
    EXPECT_EQ(board_size(Difficulty::Hard, true), (BoardSize{20, 12, 55}));
    EXPECT_EQ(board_size(Difficulty::Easy, true), (BoardSize{9, 9, 10}));
    EXPECT_FALSE(is_landscape(0, 0));
}

// The first reveal never loses: corner, edge and inside taps across seeds and difficulties.
TEST(MinesFirstReveal, KeepsTheTapAndItsNeighboursClear) {
    struct Tap {
        Difficulty difficulty;
        std::uint64_t cell;
    };
    const Tap taps[] = {
        {Difficulty::Easy, 0},  {Difficulty::Easy, 4},   {Difficulty::Easy, 40},
        {Difficulty::Easy, 80}, {Difficulty::Hard, 0},   {Difficulty::Hard, 5},
        {Difficulty::Hard, 24}, {Difficulty::Hard, 130}, {Difficulty::Hard, 239},
    };
    for (const Tap& tap : taps) {
        for (std::uint64_t seed : {1ull, 2ull, 77ull, 0xdeadbeefull, 0xffffffffffffffffull}) {
            BoardSize size = board_size(tap.difficulty);
            Board board = Board::create(size.cols, size.rows, size.mines, seed);
            Board twin = *Board::from_save(board.to_save(tap.difficulty)).transform([](auto p) { return p.first; });
            Outcome outcome = board.reveal(tap.cell);
            SCOPED_TRACE(testing::Message() << "cell " << tap.cell << " seed " << seed);
            ASSERT_FALSE(outcome.exploded);
            EXPECT_EQ(count_mines(board), size.mines);
            EXPECT_EQ(board.mine[tap.cell], 0);
            for (std::uint64_t next : neighbours(board.cols, board.rows, tap.cell)) EXPECT_EQ(board.mine[next], 0);
            EXPECT_EQ(board.adjacent[tap.cell], 0);
            EXPECT_EQ(outcome.opened.front(), tap.cell);
            EXPECT_EQ(board.revealed, outcome.opened.size());
            // The same seed and tap give the same field, also after a save and restore before it.
            twin.reveal(tap.cell);
            EXPECT_EQ(twin.mine, board.mine);
        }
    }
}

TEST(MinesFirstReveal, ASmallBoardWinsAtOnce) {
    Board board = Board::create(3, 3, 4, 5);
    Outcome outcome = board.reveal(4);
    EXPECT_TRUE(outcome.won);
    EXPECT_TRUE(board.won);
    EXPECT_EQ(outcome.opened.size(), 9u);
    EXPECT_EQ(board.flags, 0u);
}

TEST(MinesFlood, OpensBreadthFirstAndStopsAtFlags) {
    Board board = fixture(4, {
                                 "...*",
                                 ".F..",
                                 "....",
                             });
    Outcome outcome = board.reveal(8);
    // From (0,2): its row, then outward; the flag at 5 stays covered and flagged.
    EXPECT_EQ(outcome.opened, (Cells{8, 4, 9, 0, 1, 6, 10, 2, 7, 11}));
    EXPECT_EQ(board.state[5], CellState::Flagged);
    EXPECT_FALSE(outcome.won);
    EXPECT_EQ(board.revealed, 10u);
    // A numbered cell opens alone; a tap on a flag or an open 0 changes nothing.
    Board again = fixture(4, {"...*", ".F..", "...."});
    EXPECT_EQ(again.reveal(2).opened, (Cells{2}));
    EXPECT_TRUE(again.reveal(5).ignored);
    Board open = board;
    EXPECT_TRUE(open.reveal(8).ignored);
    EXPECT_EQ(open, board);
}

TEST(MinesChord, OpensMatchesExplodesOrIgnores) {
    struct Case {
        const char* name;
        std::vector<std::string_view> rows;
        std::uint64_t number;  // opened first, then chorded
        std::vector<std::uint64_t> flag;
        bool ignored;
        std::optional<std::uint64_t> exploded;
        Cells opened;
        bool chord_first = false;
    };
    // A 4 by 3 field; the number is cell 5 (second row, second column).
    const Case cases[] = {
        {"flags match", {"*...", "....", "...."}, 5, {0}, false, std::nullopt, {1, 2, 3, 6, 7, 9, 10, 11, 4, 8}},
        {"a wrong flag", {"..*.", "....", "...."}, 5, {0}, false, 2, {1}},
        {"too few flags", {"*.*.", "....", "...."}, 5, {0}, true, std::nullopt, {}},
        {"too many flags", {"*...", "....", "...."}, 5, {0, 10}, true, std::nullopt, {}},
        {"nothing left to open", {"*...", "....", "...F"}, 5, {0}, true, std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = fixture(4, c.rows);
        board.reveal(c.number);
        for (std::uint64_t cell : c.flag) board.toggle_flag(cell);
        if (c.chord_first) {
            ASSERT_FALSE(board.reveal(c.number).ignored);
        }
        Board before = board;
        Outcome outcome = board.reveal(c.number);
        EXPECT_EQ(outcome.ignored, c.ignored);
        if (c.ignored) {
            EXPECT_EQ(board, before);
            continue;
        }
        EXPECT_TRUE(outcome.chorded);
        EXPECT_EQ(outcome.exploded, c.exploded);
        EXPECT_EQ(board.exploded, c.exploded);
        EXPECT_EQ(outcome.opened, c.opened);
        for (std::uint64_t cell : c.opened) EXPECT_EQ(board.state[cell], CellState::Revealed);
    }
}

TEST(MinesBoard, TheWinFlagsEveryMineAndFinishedBoardsIgnoreMoves) {
    Board board = fixture(4, {"*...", "....", "...*"});
    bool won = false;
    for (std::uint64_t cell = 1; cell < 11; ++cell) won = board.reveal(cell).won || won;
    EXPECT_TRUE(won);
    EXPECT_TRUE(board.won);
    EXPECT_EQ(board.flags, 2u);
    EXPECT_EQ(board.mines_left(), 0);
    EXPECT_EQ(board.state[0], CellState::Flagged);
    Board after = board;
    EXPECT_TRUE(board.reveal(0).ignored);
    EXPECT_TRUE(board.toggle_flag(0).ignored);
    EXPECT_EQ(board, after);

    Board lost = fixture(4, {"*...", "....", "...."});
    Outcome boom = lost.reveal(0);
    EXPECT_EQ(boom.exploded, 0u);
    EXPECT_EQ(lost.revealed, 0u);
    EXPECT_EQ(lost.state[0], CellState::Revealed);
    EXPECT_TRUE(lost.reveal(8).ignored);
}

TEST(MinesBoard, FlagsAreUnlimitedAndCountBelowZero) {
    Board board = Board::create(9, 9, 10, 3);
    for (std::uint64_t cell = 0; cell < 11; ++cell) EXPECT_EQ(board.toggle_flag(cell).flagged, cell);
    EXPECT_EQ(board.mines_left(), -1);
    EXPECT_EQ(board.toggle_flag(0).unflagged, 0u);
    EXPECT_EQ(board.mines_left(), 0);
    EXPECT_TRUE(board.toggle_flag(81).ignored);
    board.reveal(40);
    EXPECT_TRUE(board.toggle_flag(40).ignored);
}

TEST(MinesRestore, RoundTripsAPlayingBoard) {
    Board board = Board::create(12, 20, 55, 99);
    board.reveal(100);
    board.toggle_flag(0);
    board.elapsed = 12.5;
    auto restored = Board::from_save(board.to_save(Difficulty::Hard));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->first, board);
    EXPECT_EQ(restored->second, Difficulty::Hard);
}

TEST(MinesRestore, RejectsWhatCannotBePlayed) {
    Board laid = Board::create(9, 9, 10, 7);
    laid.reveal(40);
    const SaveState good = laid.to_save(Difficulty::Easy);
    struct Case {
        const char* name;
        void (*spoil)(SaveState&);
    };
    const Case cases[] = {
        {"no columns", [](SaveState& s) { s.cols = 0; }},
        {"no rows", [](SaveState& s) { s.rows = 0; }},
        {"overflowing size", [](SaveState& s) { s.cols = s.rows = 1ull << 32; }},
        {"short mine list", [](SaveState& s) { s.mine.pop_back(); }},
        {"long state list", [](SaveState& s) { s.state.push_back(0); }},
        {"an open mine",
         [](SaveState& s) {
             auto it = std::find(s.mine.begin(), s.mine.end(), true);
             s.state[static_cast<std::size_t>(it - s.mine.begin())] = 2;
         }},
        {"a swept board",
         [](SaveState& s) {
             for (std::size_t i = 0; i < s.state.size(); ++i) s.state[i] = s.mine[i] ? 0 : 2;
         }},
        {"one mine too many",
         [](SaveState& s) {
             auto it = std::find(s.mine.begin(), s.mine.end(), false);
             *it = true;
         }},
        {"one mine too few", [](SaveState& s) { *std::find(s.mine.begin(), s.mine.end(), true) = false; }},
        {"mines before the first reveal",
         [](SaveState& s) {
             s.laid = false;
             std::fill(s.state.begin(), s.state.end(), 0);
         }},
        {"open cells before the first reveal",
         [](SaveState& s) {
             s.laid = false;
             std::fill(s.mine.begin(), s.mine.end(), false);
         }},
        {"negative time", [](SaveState& s) { s.elapsed = -1; }},
    };
    ASSERT_TRUE(Board::from_save(good));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveState save = good;
        c.spoil(save);
        EXPECT_FALSE(Board::from_save(save));
    }
}

// A stored field no larger than the largest dealt board (Hard, 20 by 12 either way) is played on;
// a larger one is refused before anything is built for it, however well formed it is.
TEST(MinesRestore, RefusesFieldsLargerThanTheLargestDealtBoard) {
    auto stored = [](std::uint64_t cols, std::uint64_t rows) {
        SaveState save;
        save.difficulty = Difficulty::Hard;
        save.cols = cols;
        save.rows = rows;
        save.mines = 10;
        save.mine.assign(cols * rows, false);
        save.state.assign(cols * rows, 0);
        return save;
    };
    struct Case {
        const char* name;
        std::uint64_t cols, rows;
        bool admitted;
    };
    const Case cases[] = {
        {"Hard across", 20, 12, true},
        {"Hard down", 12, 20, true},
        {"Medium across", 15, 10, true},
        {"Easy", 9, 9, true},
        {"a small field", 4, 3, true},
        {"one column down the long side", 1, 20, true},
        {"one column too many across", 21, 12, false},
        {"one row too many across", 20, 13, false},
        {"one column too many down", 13, 20, false},
        {"one row too many down", 12, 21, false},
        {"square beyond the short side", 13, 13, false},
        {"one row as long as no board", 241, 1, false},
        {"300 by 300", 300, 300, false},
        {"1000 by 1000", 1000, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto restored = Board::from_save(stored(c.cols, c.rows));
        EXPECT_EQ(restored.has_value(), c.admitted);
        if (restored) {
            EXPECT_EQ(restored->first.cells(), c.cols * c.rows);
        }
    }
}

TEST(MinesRestore, UnknownStatesAreCoveredAndCountsRecomputed) {
    Board board = fixture(4, {"*...", "....", "...."});
    SaveState save = board.to_save(Difficulty::Medium);
    save.state[11] = 7;
    save.state[6] = 1;
    auto restored = Board::from_save(save);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->first.state[11], CellState::Hidden);
    EXPECT_EQ(restored->first.flags, 1u);
    EXPECT_EQ(restored->first.adjacent[5], 1);
    EXPECT_EQ(restored->second, Difficulty::Medium);
}

TEST(MinesRecords, CountEachRoundAndKeepTheStrictlyBestTime) {
    Records records;
    EXPECT_FALSE(records.record(Difficulty::Hard, false, 3));
    EXPECT_TRUE(records.record(Difficulty::Hard, true, 61));
    EXPECT_FALSE(records.record(Difficulty::Hard, true, 61));
    EXPECT_FALSE(records.record(Difficulty::Hard, true, 80));
    EXPECT_TRUE(records.record(Difficulty::Hard, true, 60.5));
    EXPECT_EQ(records.played[Difficulty::Hard], 5u);
    EXPECT_EQ(records.won[Difficulty::Hard], 4u);
    EXPECT_EQ(records.best[Difficulty::Hard], 60.5);
    EXPECT_EQ(records.played[Difficulty::Easy], 0u);
}

}  // namespace
}  // namespace mines
