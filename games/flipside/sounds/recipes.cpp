// Flipside: the one sound of its own, a disc set down on the felt board. The rest (select, start,
// the end of a game, an illegal square) are the game kit's shared sounds.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace flipside::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A disc placed: the click of its edge meeting the board, a low body knock under it, and a short
// bright tick of the disc settling flat.
std::vector<std::int16_t> place() {
    Take take(0.16);
    take.add(Noise{.length = 0.03,
                   .attack = 0.0008,
                   .decay = 0.006,
                   .low_cut = 2200.0,
                   .high_cut = 8000.0,
                   .gain = 0.55,
                   .seed = 71});
    take.add(Tone{.hold = 0.02,
                  .frequency = 196.0,
                  .glide_to = 147.0,
                  .timbre = mallet(),
                  .attack = 0.001,
                  .decay = 0.035,
                  .release = 0.04,
                  .gain = 0.9});
    take.add(Tone{.start = 0.018,
                  .hold = 0.015,
                  .frequency = note(B5),
                  .timbre = mallet(),
                  .attack = 0.001,
                  .decay = 0.02,
                  .release = 0.025,
                  .gain = 0.25});
    return take.finish(0.6);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/flipside/place.wav", place},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace flipside::recipes
