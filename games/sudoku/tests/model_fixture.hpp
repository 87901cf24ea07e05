#pragma once
// Games in known states for the model's tests.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sudoku/model.hpp"

namespace sudoku::testing_support {

inline Game game_on(Difficulty difficulty, std::uint64_t seed = 0x51d0c0) { return Game::fresh(seed, difficulty); }

inline std::vector<std::size_t> open_cells(const Game& game) {
    std::vector<std::size_t> cells;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (!game.original[cell]) cells.push_back(cell);
    }
    return cells;
}

inline std::size_t first_given(const Game& game) {
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (game.original[cell]) return cell;
    }
    return 0;
}

// A digit other than the cell's solution.
inline std::uint8_t wrong_digit(const Game& game, std::size_t cell) {
    return static_cast<std::uint8_t>(game.solution[cell] % 9 + 1);
}

// Selects `cell` and enters `digit`; answers what the model answered.
inline bool enter_at(Game& game, std::size_t cell, std::uint8_t digit) {
    game.selected = cell;
    return game.enter_digit(digit);
}

// Fills every open cell but `leave` with its solution digit.
inline void fill_all_but(Game& game, std::size_t leave) {
    for (std::size_t cell : open_cells(game)) {
        if (cell != leave) enter_at(game, cell, game.solution[cell]);
    }
}

}  // namespace sudoku::testing_support
