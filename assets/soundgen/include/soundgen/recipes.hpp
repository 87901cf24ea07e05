#pragma once
// Every sound the generator knows, by the asset path the program plays it under. Each game keeps its
// recipe table in its own folder (sounds/recipes.cpp) and registers it with a `RecipeTable` at
// namespace scope; the build compiles every table into the generator and lists the game's sounds from
// the table's lines, so a sound is named in one place only.
//
//   constexpr soundgen::Recipe kRecipes[] = {
//       {"sounds/mygame/ding.wav", ding},
//   };
//   const soundgen::RecipeTable kTable(kRecipes);
//
// The build reads the paths from lines of the form `{"sounds/....wav", function},`: keep one entry a
// line and write no other such line in the file.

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

// Registers a table for the life of the program; the table must outlive it (a constant).
class RecipeTable {
public:
    explicit RecipeTable(std::span<const Recipe> recipes);
};

// The registered tables, in registration order.
std::span<const std::span<const Recipe>> recipe_tables();

}  // namespace soundgen
