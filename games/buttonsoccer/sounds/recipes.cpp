// Button Soccer: the table's own sounds. A soft leathery thump for a disc meeting the ball, a cheer
// and a fanfare for a goal, a dull wooden knock for the board's rim (Mini Golf's rails knock with it
// too), a bright plastic clack of two discs, a falling groan for an own goal and the snap of a
// finger's flick.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace buttonsoccer::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A disc on the ball: a low, round thump dipping in pitch under a muffled click.
std::vector<std::int16_t> kick() {
    Take take(0.16);
    strike(take, Click{.low_cut = 400.0, .high_cut = 2500.0, .gain = 0.5, .seed = 211},
           Tone{.hold = 0.03,
                .frequency = note(A4) / 2,
                .glide_to = note(E4) / 2,
                .timbre = triangle(),
                .attack = 0.001,
                .decay = 0.04,
                .release = 0.05,
                .gain = 1.0});
    return take.finish(0.55);
}

// A goal: a swelling cheer of filtered noise under three rising notes and a held chord.
std::vector<std::int16_t> goal() {
    Take take(1.2);
    take.add(Noise{
        .length = 1.0, .attack = 0.15, .decay = 0.45, .low_cut = 500.0, .high_cut = 3500.0, .gain = 0.35, .seed = 223});
    arpeggio(take, {G4, C5, E5}, 0.09,
             Tone{.hold = 0.07, .timbre = soft_square(), .attack = 0.003, .decay = 0.2, .release = 0.04, .gain = 0.6});
    chord(take, {C5, E5, G5, C6},
          Tone{.start = 0.27,
               .hold = 0.45,
               .timbre = soft_square(),
               .attack = 0.006,
               .decay = 0.6,
               .release = 0.3,
               .gain = 0.35});
    return take.finish(0.75);
}

// Something hitting the wooden rim: a dull, short knock low in the register.
std::vector<std::int16_t> wall() {
    Take take(0.14);
    strike(take, Click{.low_cut = 800.0, .high_cut = 4000.0, .gain = 0.6, .seed = 227},
           Tone{.hold = 0.02,
                .frequency = note(D4),
                .timbre = mallet(),
                .attack = 0.001,
                .decay = 0.035,
                .release = 0.04,
                .gain = 0.9});
    return take.finish(0.5);
}

// Two discs clacking: a hard bright click over a short high tick.
std::vector<std::int16_t> disc() {
    Take take(0.09);
    strike(take, Click{.low_cut = 2500.0, .high_cut = 10000.0, .gain = 0.8, .seed = 229},
           Tone{.hold = 0.01,
                .frequency = note(E6),
                .timbre = mallet(),
                .attack = 0.0005,
                .decay = 0.02,
                .release = 0.03,
                .gain = 0.6});
    return take.finish(0.5);
}

// An own goal: two notes sliding down, the second longer, over a murmur.
std::vector<std::int16_t> own_goal() {
    Take take(0.9);
    take.add(Noise{
        .length = 0.6, .attack = 0.05, .decay = 0.25, .low_cut = 300.0, .high_cut = 1500.0, .gain = 0.25, .seed = 233});
    take.add(Tone{.hold = 0.16,
                  .frequency = note(E5),
                  .glide_to = note(D5),
                  .timbre = soft_square(),
                  .attack = 0.004,
                  .decay = 0.3,
                  .release = 0.05,
                  .gain = 0.6});
    take.add(Tone{.start = 0.22,
                  .hold = 0.4,
                  .frequency = note(C5),
                  .glide_to = note(Bb3) * 2 * 0.94,
                  .timbre = soft_square(),
                  .attack = 0.004,
                  .decay = 0.5,
                  .release = 0.15,
                  .gain = 0.6,
                  .vibrato_rate = 5.5,
                  .vibrato_semitones = 0.2});
    return take.finish(0.65);
}

// A flick: a snap of bright noise and a short whistle upwards.
std::vector<std::int16_t> flick() {
    Take take(0.12);
    take.add(Noise{.length = 0.025,
                   .attack = 0.0005,
                   .decay = 0.006,
                   .low_cut = 3000.0,
                   .high_cut = 12000.0,
                   .gain = 0.8,
                   .seed = 239});
    take.add(Tone{.start = 0.004,
                  .hold = 0.05,
                  .frequency = note(A5),
                  .glide_to = note(E6),
                  .timbre = sine(),
                  .attack = 0.002,
                  .decay = 0.04,
                  .release = 0.03,
                  .gain = 0.35});
    return take.finish(0.5);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/buttonsoccer/kick.wav", kick},
    {"sounds/buttonsoccer/goal.wav", goal},
    {"sounds/buttonsoccer/wall.wav", wall},
    {"sounds/buttonsoccer/disc.wav", disc},
    {"sounds/buttonsoccer/own_goal.wav", own_goal},
    {"sounds/buttonsoccer/flick.wav", flick},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace buttonsoccer::recipes
