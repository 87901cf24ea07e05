#pragma once
// Small boards for the rules' tests: a level whose background has no run and no legal swap, with
// the cells a case needs set on top.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "matchthree/model.hpp"

namespace matchthree::testing {

inline Candy plain(std::uint8_t color) { return {color, Special::Plain}; }
inline Candy special(Special kind, std::uint8_t color) { return {color, kind}; }

inline std::size_t at(std::size_t row, std::size_t column) { return row * kColumns + column; }

// Level `level` with its holes, no frost, full moves, and the background colour (column + 2·row)
// mod 5 everywhere else: no two equal colours lie one or two cells apart in a row or a column, so
// it holds no run and offers no legal swap. Colours 5 and up in the cases never match it.
inline Game board(std::uint64_t level, std::initializer_list<std::pair<std::size_t, Candy>> cells = {},
                  std::uint64_t rng = 0x2545f4914f6cdd1d) {
    Game game;
    game.level = level;
    game.moves = LEVELS[level].moves;
    game.rng = rng;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (is_hole(level, cell)) continue;
        game.grid[cell] = plain(static_cast<std::uint8_t>((cell % kColumns + 2 * (cell / kColumns)) % 5));
    }
    for (const auto& [cell, candy] : cells) game.grid[cell] = candy;
    return game;
}

}  // namespace matchthree::testing
