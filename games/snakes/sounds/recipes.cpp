// Snakes: the arena's own sounds. A breathy hiss falling away for a crashed snake, and a short soft
// pop rising a fourth for a growth beat (heard often, so kept quiet and brief).

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace snakes::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A crash: bright hissing noise that swells for a moment and dies away, over a low thud.
std::vector<std::int16_t> hiss() {
    Take take(0.5);
    take.add(Noise{.length = 0.42,
                   .attack = 0.03,
                   .decay = 0.12,
                   .low_cut = 3500.0,
                   .high_cut = 11000.0,
                   .gain = 0.8,
                   .seed = 311});
    take.add(Noise{.start = 0.02,
                   .length = 0.3,
                   .attack = 0.02,
                   .decay = 0.08,
                   .low_cut = 1500.0,
                   .high_cut = 4000.0,
                   .gain = 0.35,
                   .seed = 313});
    take.add(Tone{.hold = 0.06,
                  .frequency = note(A4 - 24),
                  .glide_to = note(E4 - 24),
                  .timbre = sine(),
                  .attack = 0.003,
                  .decay = 0.07,
                  .release = 0.06,
                  .gain = 0.5});
    return take.finish(0.55);
}

// A growth beat: a quick rounded blip gliding up a fourth.
std::vector<std::int16_t> growth() {
    Take take(0.12);
    take.add(Tone{.hold = 0.035,
                  .frequency = note(E5),
                  .glide_to = note(A5),
                  .timbre = triangle(),
                  .attack = 0.002,
                  .decay = 0.04,
                  .release = 0.04,
                  .gain = 0.8});
    take.add(Noise{.length = 0.015,
                   .attack = 0.001,
                   .decay = 0.004,
                   .low_cut = 2000.0,
                   .high_cut = 7000.0,
                   .gain = 0.15,
                   .seed = 317});
    return take.finish(0.4);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/snakes/hiss.wav", hiss},
    {"sounds/snakes/growth.wav", growth},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace snakes::recipes
