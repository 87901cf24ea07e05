#include "soundgen/recipes.hpp"

namespace soundgen {

namespace {

// Filled during static initialisation, before main reads it; a function-local static is built on
// first use, whichever table registers first.
std::vector<std::span<const Recipe>>& tables() {
    static std::vector<std::span<const Recipe>> registered;
    return registered;
}

}  // namespace

RecipeTable::RecipeTable(std::span<const Recipe> recipes) { tables().push_back(recipes); }

std::span<const std::span<const Recipe>> recipe_tables() { return tables(); }

}  // namespace soundgen
