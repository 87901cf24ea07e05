#pragma once
// Every sound the generator knows, by the asset path the program plays it under.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace soundgen {

struct Recipe {
    // Under the assets directory, as the program names it ("sounds/shared/tap.wav").
    std::string_view path;
    std::vector<std::int16_t> (*make)();
};

// The game kit's shared sounds.
std::span<const Recipe> shared_recipes();
// The sliding-tile game's sounds.
std::span<const Recipe> twentyfortyeight_recipes();

// Mines: the minefield's sounds.
std::span<const Recipe> mines_recipes();

}  // namespace soundgen
