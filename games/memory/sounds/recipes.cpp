// Memory: the board's own sounds. A papery flick for a card turned face up, a bright two-note chime
// for a pair found (and again when the result card opens), and a soft rising swish for a collected
// pair leaving the board.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace memory::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A card turned: the snap of card stock over a short, soft knock under it.
std::vector<std::int16_t> flip() {
    Take take(0.14);
    take.add(Noise{.length = 0.045,
                   .attack = 0.001,
                   .decay = 0.012,
                   .low_cut = 2500.0,
                   .high_cut = 9000.0,
                   .gain = 0.55,
                   .seed = 71});
    take.add(Noise{.start = 0.012,
                   .length = 0.05,
                   .attack = 0.002,
                   .decay = 0.018,
                   .low_cut = 500.0,
                   .high_cut = 2200.0,
                   .gain = 0.35,
                   .seed = 73});
    take.add(Tone{.start = 0.005,
                  .hold = 0.025,
                  .frequency = note(A5),
                  .glide_to = note(E5),
                  .timbre = triangle(),
                  .attack = 0.002,
                  .decay = 0.03,
                  .release = 0.03,
                  .gain = 0.3});
    return take.finish(0.5);
}

// A pair found: two bell notes a fifth apart, the second ringing on.
std::vector<std::int16_t> pair() {
    Take take(0.75);
    take.add(Tone{.hold = 0.09,
                  .frequency = note(C6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.18,
                  .release = 0.05,
                  .gain = 0.7});
    take.add(Tone{.start = 0.09,
                  .hold = 0.4,
                  .frequency = note(G6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.3,
                  .release = 0.2,
                  .gain = 0.75});
    take.add(Tone{.start = 0.09,
                  .hold = 0.3,
                  .frequency = note(E6),
                  .timbre = sine(),
                  .attack = 0.01,
                  .decay = 0.25,
                  .release = 0.15,
                  .gain = 0.25});
    return take.finish(0.7);
}

// A pair collected: a breath of noise sweeping upward with a faint rising whistle.
std::vector<std::int16_t> collect() {
    Take take(0.4);
    take.add(Noise{.length = 0.32,
                   .attack = 0.12,
                   .decay = 0.08,
                   .low_cut = 1200.0,
                   .high_cut = 6000.0,
                   .gain = 0.45,
                   .seed = 79});
    take.add(Tone{.start = 0.04,
                  .hold = 0.22,
                  .frequency = note(E5),
                  .glide_to = note(E6),
                  .timbre = sine(),
                  .attack = 0.08,
                  .decay = 0.2,
                  .release = 0.08,
                  .gain = 0.35});
    return take.finish(0.45);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/memory/flip.wav", flip},
    {"sounds/memory/pair.wav", pair},
    {"sounds/memory/collect.wav", collect},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace memory::recipes
