#pragma once
// Boards made of given masks for the tests.

#include <cstdint>
#include <utility>
#include <vector>

#include "pipes/model.hpp"

namespace pipes::testing {

// A board of the given masks, nothing locked, no moves.
inline Board board_of(std::uint64_t size, std::vector<std::uint8_t> tiles) {
    Board board;
    board.size = size;
    board.locked.assign(tiles.size(), false);
    board.tiles = std::move(tiles);
    return board;
}

}  // namespace pipes::testing
