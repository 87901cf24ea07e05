#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sudoku/model.hpp"
#include "sudoku/solver.hpp"

namespace sudoku {
namespace {

std::size_t clue_count(const Game& game) {
    return static_cast<std::size_t>(std::count(game.original.begin(), game.original.end(), true));
}

// A second opinion on the solver: backtracking with each cell's digits found afresh from its peers,
// on the cell with the fewest, and no propagation, so the two share nothing but the rules.
int brute_force_solutions(Board& board, int limit) {
    std::size_t branch = kCells;
    std::uint16_t branch_digits = 0;
    int fewest = 10;
    for (std::size_t cell = 0; cell < kCells && fewest > 1; ++cell) {
        if (board[cell] != 0) continue;
        std::uint16_t digits = 0x3fe;
        for (std::uint8_t peer : peers_of(cell)) digits = static_cast<std::uint16_t>(digits & ~(1u << board[peer]));
        const int options = std::popcount(digits);
        if (options < fewest) {
            fewest = options;
            branch = cell;
            branch_digits = digits;
        }
    }
    if (branch == kCells) return 1;
    int found = 0;
    for (std::uint8_t digit = 1; digit <= 9 && found < limit; ++digit) {
        if ((branch_digits >> digit & 1u) == 0) continue;
        board[branch] = digit;
        found += brute_force_solutions(board, limit - found);
    }
    board[branch] = 0;
    return found;
}

int count_by_brute_force(Board board, int limit) { return brute_force_solutions(board, limit); }

Board board_from(const char* digits) {
    Board board{};
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        board[cell] = digits[cell] == '.' ? 0 : static_cast<std::uint8_t>(digits[cell] - '0');
    }
    return board;
}

std::string digits_of(const Board& board) {
    std::string digits;
    for (std::uint8_t value : board) digits.push_back(value == 0 ? '.' : static_cast<char>('0' + value));
    return digits;
}

TEST(Generator, OneSeedAndDifficultyGiveOnePuzzle) {
    for (Difficulty difficulty : kDifficulties) {
        Game zero = Game::fresh(0, difficulty);
        Game one = Game::fresh(1, difficulty);
        EXPECT_EQ(zero.solution, one.solution) << "seed 0 counts as seed 1";
        EXPECT_EQ(zero.values, one.values);
        Game again = Game::fresh(0x5eed, difficulty);
        Game other = Game::fresh(0x5eed, difficulty);
        EXPECT_EQ(again.values, other.values);
        EXPECT_EQ(again.solution, other.solution);
        EXPECT_EQ(again.rng_state, other.rng_state);
    }
    EXPECT_NE(Game::fresh(3, Difficulty::Hard).solution, Game::fresh(5, Difficulty::Hard).solution)
        << "different seeds shuffle differently";
}

TEST(Generator, EveryPuzzleHasItsCluesOneSolutionAndHalfTurnPairs) {
    const std::size_t expected_clues[] = {46, 36, 30, 26};
    for (Difficulty difficulty : kDifficulties) {
        for (std::uint64_t seed = 1; seed < 400; seed += 2) {
            Game game = Game::fresh(seed * 0x9e3779b97f4a7c15ULL, difficulty);
            SCOPED_TRACE(testing::Message() << "difficulty " << int(index_of(difficulty)) << " seed " << seed);
            ASSERT_EQ(clue_count(game), expected_clues[index_of(difficulty)]);
            EXPECT_TRUE(is_valid_board(game.solution));
            EXPECT_TRUE(std::none_of(game.solution.begin(), game.solution.end(), [](auto v) { return v == 0; }));
            std::size_t unpaired = 0;
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                EXPECT_EQ(game.original[cell], game.values[cell] != 0);
                if (game.original[cell]) {
                    EXPECT_EQ(game.values[cell], game.solution[cell]) << "a clue disagrees with the solution";
                    if (!game.original[kCells - 1 - cell]) ++unpaired;
                }
            }
            EXPECT_LE(unpaired, 1u);
            // Hints and giving up tell the stored solution: no other may fit the clues.
            EXPECT_EQ(count_by_brute_force(game.values, 2), 1) << digits_of(game.values);
            EXPECT_EQ(game.hints_remaining, HINTS_BY_DIFFICULTY[index_of(difficulty)]);
        }
    }
}

// Pinned puzzles: a seed deals the same puzzle whatever the build, the run or what ran before.
TEST(Generator, ASeedDealsThePuzzleItAlwaysDealt) {
    struct Case {
        Difficulty difficulty;
        const char* puzzle;
    };
    const Case cases[] = {
        {Difficulty::Easy, ".76348529.94.25...5....9.8.75.436.91....8....48.512.6721.7....4...86.71.64725193."},
        {Difficulty::Medium, ".7.34.529.94..5...5....9....5.436.91....8....48.512.6....7....4...8..71.647.5193."},
        {Difficulty::Hard, ".7.3..529..4..5...5....9....5.43..91....8....48..12.6....7....4...8..71.647..1.3."},
        {Difficulty::Expert, "...3...29.94..5...5....9....5..3..91....8....48..1..6....7....4...8..71.64...1.3."},
    };
    for (const Case& c : cases) {
        Game game = Game::fresh(0x5eed, c.difficulty);
        EXPECT_EQ(digits_of(game.values), c.puzzle) << "difficulty " << int(index_of(c.difficulty));
    }
}

TEST(Generator, ANewPuzzleResetsEveryPlayFieldButTheRecords) {
    struct Case {
        const char* name;
        void (*finish)(Game&);
    };
    const Case cases[] = {
        {"complete", [](Game& game) { game.complete = true; }},
        {"given up", [](Game& game) { game.give_up(); }},
        {"paused in a checkpoint, notes on",
         [](Game& game) {
             game.set_checkpoint();
             game.notes_mode = true;
             game.paused = true;
         }},
    };
    for (const Case& c : cases) {
        Game game = Game::fresh(7, Difficulty::Medium);
        game.selected = 0;
        for (std::size_t cell = 0; cell < kCells && game.history.size() < 3; ++cell) {
            game.selected = cell;
            game.enter_digit(game.solution[cell] % 9 + 1);
        }
        game.elapsed_secs = 99;
        game.best = BestTimes{{1, 2, 3, 4}};
        game.solved = 5;
        game.new_best = true;
        game.selected = 4;
        c.finish(game);

        generate_puzzle(game, Difficulty::Expert, 11);
        SCOPED_TRACE(c.name);
        Game expected = Game::fresh(11, Difficulty::Expert);
        expected.best = BestTimes{{1, 2, 3, 4}};
        expected.solved = 5;
        EXPECT_EQ(game, expected);
    }
}

TEST(BoardCheck, TellsABoardFreeOfContradictions) {
    std::vector<std::uint8_t> zeros(81, 0);
    std::vector<std::uint8_t> short_board(80, 0);
    std::vector<std::uint8_t> ten = zeros;
    ten[40] = 10;
    std::vector<std::uint8_t> box_repeat = zeros;
    box_repeat[0] = 4;   // row 0, column 0
    box_repeat[20] = 4;  // row 2, column 2: same box, other row and column
    std::vector<std::uint8_t> row_repeat = zeros;
    row_repeat[9] = 7;
    row_repeat[17] = 7;
    std::vector<std::uint8_t> solved(BASE_GRID.begin(), BASE_GRID.end());
    std::vector<std::uint8_t> column_repeat = solved;
    std::swap(column_repeat[0], column_repeat[1]);

    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& board;
        bool valid;
    };
    const Case cases[] = {
        {"81 zeros", zeros, true},
        {"80 cells", short_board, false},
        {"a 10", ten, false},
        {"a repeat within a box only", box_repeat, false},
        {"a repeat within a row", row_repeat, false},
        {"the base grid", solved, true},
        {"two digits swapped in a row", column_repeat, false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_board(c.board), c.valid) << c.name;
}

TEST(Generator, RemovingCluesKeepsExactlyTheTargetWithOneSolution) {
    for (std::uint8_t target : {std::uint8_t{26}, std::uint8_t{30}, std::uint8_t{46}, std::uint8_t{80}}) {
        SCOPED_TRACE(testing::Message() << "target " << int(target));
        std::uint64_t state = 12345;
        std::optional<Board> puzzle;
        for (int attempt = 0; attempt < 40 && !puzzle; ++attempt) puzzle = remove_clues(BASE_GRID, target, state);
        ASSERT_TRUE(puzzle) << "forty removal orders in a row fell short";
        EXPECT_EQ(std::count_if(puzzle->begin(), puzzle->end(), [](auto v) { return v != 0; }), target);
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            if ((*puzzle)[cell] != 0) {
                EXPECT_EQ((*puzzle)[cell], BASE_GRID[cell]);
            }
        }
        EXPECT_EQ(count_by_brute_force(*puzzle, 2), 1);
    }
    // No puzzle of fewer than 17 clues has one solution: the order runs out, and says so.
    for (std::uint8_t target : {std::uint8_t{0}, std::uint8_t{16}}) {
        std::uint64_t state = 12345;
        EXPECT_FALSE(remove_clues(BASE_GRID, target, state)) << "target " << int(target);
    }
}

TEST(Solver, CountsSolutionsUpToTheLimit) {
    Board rectangle = BASE_GRID;
    // Rows 3 and 4 hold 1 and 3 in columns 5 and 8, crosswise: the two can trade places.
    for (std::size_t cell : {32, 35, 41, 44}) rectangle[cell] = 0;
    Board clash{};
    clash[9] = 7;
    clash[17] = 7;
    Board ten{};
    ten[40] = 10;
    // Row 0 lacks only a 9, and column 8 holds one already: no digit fits the corner.
    Board stuck = board_from("12345678.........9...............................................................");
    // A known puzzle of 17 clues with one solution.
    Board seventeen = board_from(".......1.4.........2...........5.4.7..8...3....1.9....3..4..2...5.1........8.6...");

    struct Case {
        const char* name;
        const Board& board;
        int limit;
        int solutions;
    };
    const Board empty{};
    const Case cases[] = {
        {"the base grid", BASE_GRID, 2, 1},
        {"the base grid, limit 0", BASE_GRID, 0, 0},
        {"an empty board, stopped at the limit", empty, 2, 2},
        {"an empty board, limit 5", empty, 5, 5},
        {"a rectangle of two digits open", rectangle, 10, 2},
        {"two 7s in a row", clash, 2, 0},
        {"a 10", ten, 2, 0},
        {"no digit fits a cell", stuck, 2, 0},
        {"17 clues", seventeen, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count_solutions(c.board, c.limit), c.solutions) << c.name;
        if (c.solutions > 0 && c.limit > 0 && c.limit <= 10) {
            EXPECT_EQ(count_by_brute_force(c.board, c.limit), c.solutions) << c.name << ", by brute force";
        }
    }
}

// Emptying one or two more clues of unique puzzles, with and without a second solution appearing.
TEST(Solver, FindsAnotherSolutionExactlyWhenThereIsOne) {
    std::uint64_t state = 99;
    int with_another = 0;
    int without = 0;
    for (int round = 0; round < 300; ++round) {
        Game game = Game::fresh(next_random(state), kDifficulties[round % 4]);
        std::vector<std::uint8_t> clues;
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            if (game.original[cell]) clues.push_back(static_cast<std::uint8_t>(cell));
        }
        std::array<std::uint8_t, 2> emptied = {clues[next_random(state) % clues.size()],
                                               clues[next_random(state) % clues.size()]};
        const std::size_t count = emptied[0] == emptied[1] || round % 3 == 0 ? 1 : 2;
        Board board = game.values;
        for (std::size_t k = 0; k < count; ++k) board[emptied[k]] = 0;
        const int expected = count_by_brute_force(board, 2);
        SCOPED_TRACE(digits_of(board));
        EXPECT_EQ(count_solutions(board, 2), expected);
        EXPECT_EQ(has_other_solution(board, game.solution, std::span(emptied).first(count)), expected == 2);
        (expected == 2 ? with_another : without) += 1;
    }
    EXPECT_GT(with_another, 30) << "too few boards with a second solution to tell anything";
    EXPECT_GT(without, 30);
}

}  // namespace
}  // namespace sudoku
