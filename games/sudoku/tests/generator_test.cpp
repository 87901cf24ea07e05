#include <gtest/gtest.h>

#include "sudoku/model.hpp"

namespace sudoku {
namespace {

TEST(Generator, Placeholder) { EXPECT_TRUE(is_valid_board(Game::fresh(1, Difficulty::Easy).solution)); }

}  // namespace
}  // namespace sudoku
