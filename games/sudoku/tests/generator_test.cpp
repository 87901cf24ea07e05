#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sudoku/model.hpp"

namespace sudoku {
namespace {

std::size_t clue_count(const Game& game) {
    return static_cast<std::size_t>(std::count(game.original.begin(), game.original.end(), true));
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

TEST(Generator, EveryPuzzleHasItsCluesASolutionAndHalfTurnPairs) {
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
            EXPECT_EQ(game.hints_remaining, HINTS_BY_DIFFICULTY[index_of(difficulty)]);
        }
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

TEST(BoardCheck, RemovingCluesKeepsExactlyTheTarget) {
    for (std::uint8_t target :
         {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{26}, std::uint8_t{45}, std::uint8_t{46}, std::uint8_t{80}}) {
        std::uint64_t state = 12345;
        Board puzzle = remove_clues(BASE_GRID, target, state);
        EXPECT_EQ(std::count_if(puzzle.begin(), puzzle.end(), [](auto v) { return v != 0; }), target);
    }
}

}  // namespace
}  // namespace sudoku
