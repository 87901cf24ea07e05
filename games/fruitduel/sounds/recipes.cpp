// Fruit Duel: the board's own sounds. A blade cutting the air, the wet slice of a fruit with a
// bright chime for the point, and the ring of a blade bouncing off a decoy.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace fruitduel::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// Air parted by a swinging blade: a band of noise that rises through the swing and falls away,
// under a faint falling whistle.
std::vector<std::int16_t> swoosh() {
    Take take(0.26);
    take.add(Noise{
        .length = 0.2, .attack = 0.07, .decay = 0.05, .low_cut = 900.0, .high_cut = 5200.0, .gain = 0.8, .seed = 331});
    take.add(Noise{.start = 0.03,
                   .length = 0.14,
                   .attack = 0.05,
                   .decay = 0.04,
                   .low_cut = 3500.0,
                   .high_cut = 9000.0,
                   .gain = 0.35,
                   .seed = 337});
    take.add(Tone{.start = 0.02,
                  .hold = 0.14,
                  .frequency = note(E6),
                  .glide_to = note(A5),
                  .attack = 0.06,
                  .decay = 0.08,
                  .release = 0.05,
                  .gain = 0.08});
    return take.finish(0.55);
}

// A fruit sliced: a short wet crunch, then a rising two-note chime for the point.
std::vector<std::int16_t> cut() {
    Take take(0.4);
    take.add(Noise{.length = 0.07,
                   .attack = 0.002,
                   .decay = 0.025,
                   .low_cut = 1800.0,
                   .high_cut = 10000.0,
                   .gain = 0.9,
                   .seed = 347});
    take.add(Noise{.start = 0.01,
                   .length = 0.09,
                   .attack = 0.004,
                   .decay = 0.04,
                   .low_cut = 200.0,
                   .high_cut = 1400.0,
                   .gain = 0.5,
                   .seed = 349});
    take.add(Tone{.start = 0.05,
                  .hold = 0.08,
                  .frequency = note(E6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.1,
                  .release = 0.05,
                  .gain = 0.45});
    take.add(Tone{.start = 0.12,
                  .hold = 0.16,
                  .frequency = note(A6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.16,
                  .release = 0.08,
                  .gain = 0.5});
    return take.finish(0.7);
}

// Steel on a hard toy: a sharp click over two inharmonic rings that die slowly.
std::vector<std::int16_t> clang() {
    Take take(0.5);
    strike(take, Click{.low_cut = 2500.0, .high_cut = 12000.0, .gain = 0.9, .seed = 353},
           Tone{.hold = 0.3,
                .frequency = note(D6),
                .timbre = {{1.0, 1.0, 1.0}, {2.76, 0.5, 1.6}, {5.4, 0.25, 2.5}},
                .attack = 0.001,
                .decay = 0.14,
                .release = 0.12,
                .gain = 0.6});
    take.add(Tone{.start = 0.004,
                  .hold = 0.25,
                  .frequency = note(G6) * 1.013,
                  .timbre = {{1.0, 1.0, 1.0}, {2.4, 0.4, 1.8}},
                  .attack = 0.001,
                  .decay = 0.1,
                  .release = 0.12,
                  .gain = 0.35});
    return take.finish(0.65);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/fruitduel/swoosh.wav", swoosh},
    {"sounds/fruitduel/cut.wav", cut},
    {"sounds/fruitduel/clang.wav", clang},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace fruitduel::recipes
