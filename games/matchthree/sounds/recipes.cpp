// Match Three: two sound sets, one per candy theme. Jewels ring bright and glassy: a quick whoosh for
// a swap, a chime for a match, rising chimes for a cascade, a shimmering sweep for a special and a
// sparkling fanfare for a won level. Stones are soft and woody: a pebble slide, a clack, a pattering
// run, a deep knock with a ripple and a warm marimba phrase.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace matchthree::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// Two jewels trading places: a short airy sweep under a light upward blip.
std::vector<std::int16_t> jewel_swap() {
    Take take(0.16);
    take.add(Noise{
        .length = 0.1, .attack = 0.02, .decay = 0.04, .low_cut = 2500.0, .high_cut = 9000.0, .gain = 0.4, .seed = 101});
    take.add(Tone{.hold = 0.05,
                  .frequency = note(E5),
                  .glide_to = note(B5),
                  .timbre = triangle(),
                  .attack = 0.004,
                  .decay = 0.05,
                  .release = 0.04,
                  .gain = 0.6});
    return take.finish(0.45);
}

// A row of jewels bursting: a glassy chime with a higher echo.
std::vector<std::int16_t> jewel_bloom() {
    Take take(0.5);
    take.add(
        Tone{.hold = 0.08, .frequency = note(G5), .timbre = bell(), .attack = 0.002, .decay = 0.18, .release = 0.15});
    take.add(Tone{.start = 0.05,
                  .hold = 0.08,
                  .frequency = note(D6),
                  .timbre = bell(),
                  .attack = 0.002,
                  .decay = 0.16,
                  .release = 0.15,
                  .gain = 0.5});
    return take.finish(0.55);
}

// One wave following another: three chimes climbing.
std::vector<std::int16_t> jewel_cascade() {
    Take take(0.7);
    const int steps[] = {E5, G5, C6};
    for (int i = 0; i < 3; ++i) {
        take.add(Tone{.start = 0.08 * i,
                      .hold = 0.07,
                      .frequency = note(steps[i]),
                      .timbre = bell(),
                      .attack = 0.002,
                      .decay = 0.2,
                      .release = 0.15,
                      .gain = 0.6 + 0.15 * i});
    }
    return take.finish(0.6);
}

// A special going off: a bright sweep upwards with a trembling bell on top.
std::vector<std::int16_t> jewel_magic() {
    Take take(0.8);
    take.add(Noise{.length = 0.35,
                   .attack = 0.05,
                   .decay = 0.15,
                   .low_cut = 3000.0,
                   .high_cut = 11000.0,
                   .gain = 0.35,
                   .seed = 103});
    take.add(Tone{.hold = 0.3,
                  .frequency = note(C5),
                  .glide_to = note(C6),
                  .timbre = soft_square(),
                  .attack = 0.01,
                  .decay = 0.3,
                  .release = 0.1,
                  .gain = 0.45});
    take.add(Tone{.start = 0.25,
                  .hold = 0.3,
                  .frequency = note(G6),
                  .timbre = bell(),
                  .attack = 0.004,
                  .decay = 0.3,
                  .release = 0.2,
                  .gain = 0.5,
                  .vibrato_rate = 9.0,
                  .vibrato_semitones = 0.3});
    return take.finish(0.65);
}

// A won level: a sparkling arpeggio landing on a ringing chord.
std::vector<std::int16_t> jewel_victory() {
    Take take(1.4);
    arpeggio(take, {C5, E5, G5, C6, E6}, 0.09,
             Tone{.hold = 0.08, .timbre = bell(), .attack = 0.003, .decay = 0.2, .release = 0.08, .gain = 0.7});
    chord(
        take, {C6, E6, G6},
        Tone{
            .start = 0.5, .hold = 0.5, .timbre = bell(), .attack = 0.005, .decay = 0.55, .release = 0.3, .gain = 0.45});
    take.add(Noise{.start = 0.5,
                   .length = 0.4,
                   .attack = 0.01,
                   .decay = 0.2,
                   .low_cut = 5000.0,
                   .high_cut = 12000.0,
                   .gain = 0.2,
                   .seed = 107});
    return take.finish(0.8);
}

// A knock of stone on stone: a short low noise burst and a hollow woody tone.
void knock(Take& take, double start, int pitch, double gain, std::uint32_t seed) {
    strike(take, Click{.low_cut = 400.0, .high_cut = 3500.0, .gain = 0.7 * gain, .seed = seed},
           Tone{.start = start,
                .hold = 0.02,
                .frequency = note(pitch),
                .timbre = mallet(),
                .attack = 0.001,
                .decay = 0.05,
                .release = 0.04,
                .gain = gain});
}

// Two pebbles sliding past each other: a soft gritty scrape.
std::vector<std::int16_t> stone_swap() {
    Take take(0.2);
    take.add(Noise{.length = 0.14, .attack = 0.03, .decay = 0.05, .low_cut = 600.0, .high_cut = 2500.0, .seed = 211});
    knock(take, 0.1, C4, 0.4, 213);
    return take.finish(0.4);
}

// Pebbles knocking together as a run clears.
std::vector<std::int16_t> stone_bloom() {
    Take take(0.3);
    knock(take, 0.0, G4, 1.0, 217);
    knock(take, 0.05, C5, 0.6, 219);
    return take.finish(0.5);
}

// A cascade: a patter of knocks running down the scale.
std::vector<std::int16_t> stone_cascade() {
    Take take(0.45);
    const int steps[] = {E5, C5, A4, G4};
    for (int i = 0; i < 4; ++i) knock(take, 0.065 * i, steps[i], 0.9 - 0.1 * i, 223 + 2 * i);
    return take.finish(0.55);
}

// A special: one deep knock and the water ringing after it.
std::vector<std::int16_t> stone_magic() {
    Take take(0.8);
    knock(take, 0.0, C4, 1.0, 233);
    take.add(Tone{.start = 0.04,
                  .hold = 0.3,
                  .frequency = note(G4),
                  .glide_to = note(D5),
                  .timbre = sine(),
                  .attack = 0.02,
                  .decay = 0.3,
                  .release = 0.2,
                  .gain = 0.5,
                  .vibrato_rate = 5.0,
                  .vibrato_semitones = 0.4});
    return take.finish(0.6);
}

// A won level: a warm marimba phrase settling on a soft chord.
std::vector<std::int16_t> stone_victory() {
    Take take(1.3);
    arpeggio(take, {G4, C5, D5, E5, G5}, 0.1,
             Tone{.hold = 0.08, .timbre = mallet(), .attack = 0.002, .decay = 0.25, .release = 0.08, .gain = 0.75});
    chord(take, {C5, E5, G5},
          Tone{.start = 0.55,
               .hold = 0.45,
               .timbre = mallet(),
               .attack = 0.004,
               .decay = 0.5,
               .release = 0.3,
               .gain = 0.45});
    return take.finish(0.75);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/matchthree/swap.wav", jewel_swap},
    {"sounds/matchthree/bloom.wav", jewel_bloom},
    {"sounds/matchthree/cascade.wav", jewel_cascade},
    {"sounds/matchthree/magic.wav", jewel_magic},
    {"sounds/matchthree/victory.wav", jewel_victory},
    {"sounds/matchthree/stones/swap.wav", stone_swap},
    {"sounds/matchthree/stones/bloom.wav", stone_bloom},
    {"sounds/matchthree/stones/cascade.wav", stone_cascade},
    {"sounds/matchthree/stones/magic.wav", stone_magic},
    {"sounds/matchthree/stones/victory.wav", stone_victory},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace matchthree::recipes
