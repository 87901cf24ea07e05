// Pipes: the game's one sound of its own, a tile's quarter turn. Every other sound of the game is
// the kit's shared set.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace pipes::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A metal fitting turned a notch: a short dry click of high noise over a low knock that slides up a
// little, as a pipe joint seats.
std::vector<std::int16_t> turn() {
    Take take(0.14);
    take.add(Noise{.length = 0.03,
                   .attack = 0.001,
                   .decay = 0.008,
                   .low_cut = 2500.0,
                   .high_cut = 9000.0,
                   .gain = 0.45,
                   .seed = 23});
    take.add(Tone{.start = 0.004,
                  .hold = 0.025,
                  .frequency = note(A4),
                  .glide_to = note(D5),
                  .timbre = mallet(),
                  .attack = 0.002,
                  .decay = 0.045,
                  .release = 0.03,
                  .gain = 0.8});
    return take.finish(0.5);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/pipes/turn.wav", turn},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace pipes::recipes
