#pragma once
// An exact sudoku solver for the generator's uniqueness test: candidates as bitmasks, naked and
// hidden singles propagated after every placement, and a search that branches on the open cell with
// the fewest candidates. Pure and allocation-free.

#include <cstdint>
#include <span>

#include "sudoku/model.hpp"

namespace sudoku {

// How many solutions `board` (0 for an empty cell) has, counting no further than `limit`: a board
// whose clues contradict each other, or that has a value above 9, has none.
int count_solutions(const Board& board, int limit);

// Whether the board has a solution other than `solution` (a solution of it): the generator's test
// after emptying `cells`, which held `solution`'s digits in a puzzle whose only solution it was. Any
// other solution then differs from `solution` in one of those cells, so the search only looks there.
bool has_other_solution(const Board& board, const Board& solution, std::span<const std::uint8_t> cells);

}  // namespace sudoku
