// Whack-a-Mole: the field's own sounds. A hit is a hollow wooden bonk with a squeak rising out of the
// hole; a miss a dull thud on empty ground; a tap on the dirt between holes a short, gritty scuff.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace moles::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A mole hit: the knock of a mallet, its body falling in pitch, and the mole's short squeak.
std::vector<std::int16_t> hit() {
    Take take(0.32);
    take.add(Noise{.length = 0.03,
                   .attack = 0.001,
                   .decay = 0.008,
                   .low_cut = 1200.0,
                   .high_cut = 6000.0,
                   .gain = 0.6,
                   .seed = 31});
    take.add(Tone{.hold = 0.05,
                  .frequency = note(E4),
                  .glide_to = note(B3),
                  .timbre = triangle(),
                  .attack = 0.001,
                  .decay = 0.05,
                  .release = 0.04,
                  .gain = 0.8});
    take.add(Tone{.start = 0.06,
                  .hold = 0.08,
                  .frequency = note(E6),
                  .glide_to = note(A6),
                  .timbre = sine(),
                  .attack = 0.005,
                  .decay = 0.06,
                  .release = 0.05,
                  .gain = 0.3});
    return take.finish(0.55);
}

// A miss: the mallet on bare ground, low and short.
std::vector<std::int16_t> miss() {
    Take take(0.18);
    take.add(Noise{
        .length = 0.06, .attack = 0.001, .decay = 0.02, .low_cut = 80.0, .high_cut = 900.0, .gain = 0.7, .seed = 37});
    take.add(Tone{.hold = 0.03,
                  .frequency = note(Bb3),
                  .glide_to = 0.0,
                  .timbre = sine(),
                  .attack = 0.002,
                  .decay = 0.04,
                  .release = 0.04,
                  .gain = 0.6});
    return take.finish(0.45);
}

// The dirt between the holes: a scuff of grit.
std::vector<std::int16_t> dirt() {
    Take take(0.16);
    take.add(Noise{.length = 0.09,
                   .attack = 0.004,
                   .decay = 0.03,
                   .low_cut = 400.0,
                   .high_cut = 3500.0,
                   .gain = 0.55,
                   .seed = 41});
    take.add(Noise{.start = 0.03,
                   .length = 0.06,
                   .attack = 0.002,
                   .decay = 0.02,
                   .low_cut = 1500.0,
                   .high_cut = 7000.0,
                   .gain = 0.25,
                   .seed = 43});
    return take.finish(0.4);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/moles/hit.wav", hit},
    {"sounds/moles/miss.wav", miss},
    {"sounds/moles/dirt.wav", dirt},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace moles::recipes
