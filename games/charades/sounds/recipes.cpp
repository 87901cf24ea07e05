// Charades: the round's own sounds. A bright two-note chime for a guessed card, a soft falling
// blip for a pass, a dry wooden tick for each of the last ten seconds, a buzzer when the round is
// over, and a short fanfare as the results come up.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace charades::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// Guessed: a quick rising fifth on a bell, the top note ringing.
std::vector<std::int16_t> correct() {
    Take take(0.45);
    take.add(Tone{.hold = 0.06,
                  .frequency = note(E5),
                  .timbre = bell(),
                  .attack = 0.002,
                  .decay = 0.12,
                  .release = 0.08,
                  .gain = 0.8});
    take.add(Tone{.start = 0.08,
                  .hold = 0.12,
                  .frequency = note(B5),
                  .timbre = bell(),
                  .attack = 0.002,
                  .decay = 0.25,
                  .release = 0.15,
                  .gain = 0.9});
    return take.finish(0.6);
}

// Passed: a soft square blip sliding down a fourth, with no ring.
std::vector<std::int16_t> pass() {
    Take take(0.25);
    take.add(Tone{.hold = 0.1,
                  .frequency = note(G4),
                  .glide_to = note(D4),
                  .timbre = soft_square(),
                  .attack = 0.004,
                  .decay = 0.1,
                  .release = 0.06,
                  .gain = 0.7});
    return take.finish(0.5);
}

// One of the last ten seconds: a short knock of filtered noise over a high wooden note.
std::vector<std::int16_t> clock() {
    Take take(0.09);
    strike(take, Click{.low_cut = 1800.0, .high_cut = 7000.0, .gain = 0.5, .seed = 211},
           Tone{.hold = 0.01,
                .frequency = note(A5),
                .timbre = mallet(),
                .attack = 0.001,
                .decay = 0.03,
                .release = 0.03,
                .gain = 0.8});
    return take.finish(0.5);
}

// Time's up: a low two-tone buzzer, held and then cut.
std::vector<std::int16_t> time_up() {
    Take take(0.75);
    chord(take, {A4 - 24, A4 - 23},
          Tone{.hold = 0.5, .timbre = soft_square(), .attack = 0.01, .decay = 0.3, .release = 0.12, .gain = 0.6});
    take.add(Noise{.length = 0.5, .attack = 0.01, .decay = 0.4, .low_cut = 120.0, .high_cut = 900.0, .gain = 0.15});
    return take.finish(0.6);
}

// The results: a climbing arpeggio into a bright held chord.
std::vector<std::int16_t> results() {
    Take take(1.1);
    arpeggio(take, {C5, E5, G5, C6}, 0.09,
             Tone{.hold = 0.07, .timbre = triangle(), .attack = 0.003, .decay = 0.14, .release = 0.05, .gain = 0.6});
    chord(
        take, {C6, E6, G6},
        Tone{.start = 0.4, .hold = 0.3, .timbre = bell(), .attack = 0.005, .decay = 0.4, .release = 0.25, .gain = 0.4});
    return take.finish(0.7);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/charades/correct.wav", correct},
    {"sounds/charades/pass.wav", pass},
    {"sounds/charades/clock.wav", clock},
    {"sounds/charades/time_up.wav", time_up},
    {"sounds/charades/results.wav", results},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace charades::recipes
