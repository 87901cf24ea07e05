// Mini Golf: the drop into the hole. The ball rattles on the cup's rim twice, falls with a hollow
// plastic thunk, and a small bell rings over it.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace minigolf::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

std::vector<std::int16_t> hole() {
    Take take(0.6);
    // Two quick ticks on the rim, the second softer.
    for (int i = 0; i < 2; ++i) {
        strike(take, Click{.low_cut = 3000.0, .high_cut = 9000.0, .gain = 0.35 - 0.12 * i, .seed = 61u + i},
               Tone{.start = 0.045 * i,
                    .hold = 0.015,
                    .frequency = note(E6),
                    .timbre = mallet(),
                    .attack = 0.001,
                    .decay = 0.03,
                    .release = 0.02,
                    .gain = 0.45 - 0.15 * i});
    }
    // The ball landing in the cup: a low, hollow knock falling in pitch.
    take.add(Tone{.start = 0.1,
                  .hold = 0.05,
                  .frequency = note(G4),
                  .glide_to = note(C4),
                  .timbre = soft_square(),
                  .attack = 0.002,
                  .decay = 0.09,
                  .release = 0.06,
                  .gain = 0.9});
    take.add(Noise{.start = 0.1,
                   .length = 0.04,
                   .attack = 0.001,
                   .decay = 0.015,
                   .low_cut = 250.0,
                   .high_cut = 1800.0,
                   .gain = 0.4,
                   .seed = 67});
    // Holed: a bell a fifth up.
    take.add(Tone{.start = 0.2,
                  .hold = 0.12,
                  .frequency = note(G5),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.25,
                  .release = 0.12,
                  .gain = 0.4});
    return take.finish(0.6);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/minigolf/hole.wav", hole},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace minigolf::recipes
