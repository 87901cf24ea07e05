// Mines: the minefield's own sounds. A soft tile lift for an uncovering (played up to three times,
// quieter, for a large opening), a quick double for a chord, a cloth snap for a flag and its reverse
// for lifting it, a low blast for a mine and a bright fanfare for a swept board.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace mines::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A covered tile lifted: a short wooden knock over a breath of high noise.
std::vector<std::int16_t> reveal() {
    Take take(0.12);
    take.add(Noise{.length = 0.05,
                   .attack = 0.002,
                   .decay = 0.015,
                   .low_cut = 1800.0,
                   .high_cut = 7000.0,
                   .gain = 0.5,
                   .seed = 41});
    take.add(Tone{.hold = 0.03,
                  .frequency = note(E5),
                  .glide_to = note(G5),
                  .timbre = mallet(),
                  .attack = 0.002,
                  .decay = 0.04,
                  .release = 0.03});
    return take.finish(0.5);
}

// A chord: two knocks a third apart in quick succession, the neighbours opening together.
std::vector<std::int16_t> chord() {
    Take take(0.2);
    for (int i = 0; i < 2; ++i) {
        take.add(Noise{.start = 0.06 * i,
                       .length = 0.04,
                       .attack = 0.002,
                       .decay = 0.012,
                       .low_cut = 1800.0,
                       .high_cut = 7000.0,
                       .gain = 0.4,
                       .seed = static_cast<std::uint32_t>(43 + i)});
        take.add(Tone{.start = 0.06 * i,
                      .hold = 0.03,
                      .frequency = note(i == 0 ? C5 : E5),
                      .timbre = mallet(),
                      .attack = 0.002,
                      .decay = 0.05,
                      .release = 0.04});
    }
    return take.finish(0.55);
}

// A cloth snap and a short pluck gliding from one note to the other.
std::vector<std::int16_t> snap(int from, int to, double snap_length, double gain, double peak, std::uint32_t seed) {
    Take take(0.18);
    take.add(Noise{.length = snap_length,
                   .attack = 0.001,
                   .decay = snap_length / 3.5,
                   .low_cut = 900.0,
                   .high_cut = 5000.0,
                   .seed = seed});
    take.add(Tone{.start = 0.01,
                  .hold = 0.06,
                  .frequency = note(from),
                  .glide_to = note(to),
                  .timbre = triangle(),
                  .attack = 0.003,
                  .decay = 0.06,
                  .release = 0.05,
                  .gain = gain});
    return take.finish(peak);
}

// A flag planted: the pluck rises.
std::vector<std::int16_t> flag() { return snap(G5, C6, 0.035, 0.7, 0.5, 47); }

// A flag lifted: the same snap, the pluck falling instead.
std::vector<std::int16_t> unflag() { return snap(C6, G5, 0.03, 0.6, 0.45, 53); }

// A mine going off: a crack of bright noise, a long dark rumble and a falling thump under it.
std::vector<std::int16_t> boom() {
    Take take(1.1);
    take.add(Noise{.length = 0.08,
                   .attack = 0.001,
                   .decay = 0.03,
                   .low_cut = 1500.0,
                   .high_cut = 9000.0,
                   .gain = 0.7,
                   .seed = 59});
    take.add(Noise{.length = 1.0, .attack = 0.004, .decay = 0.3, .low_cut = 40.0, .high_cut = 600.0, .seed = 61});
    take.add(Tone{.hold = 0.25,
                  .frequency = 110.0,
                  .glide_to = 38.0,
                  .attack = 0.002,
                  .decay = 0.2,
                  .release = 0.2,
                  .gain = 0.9});
    return take.finish(0.85);
}

// The board swept: a quick rising arpeggio landing on a ringing major chord.
std::vector<std::int16_t> win() {
    Take take(1.2);
    arpeggio(take, {A4, C5, E5, G5, C6}, 0.075,
             Tone{.hold = 0.07, .timbre = mallet(), .attack = 0.003, .decay = 0.15, .release = 0.05, .gain = 0.75});
    chord(
        take, {C6, E6, G6},
        Tone{
            .start = 0.4, .hold = 0.45, .timbre = bell(), .attack = 0.005, .decay = 0.5, .release = 0.3, .gain = 0.45});
    return take.finish(0.8);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/mines/reveal.wav", reveal},
    {"sounds/mines/chord.wav", chord},
    {"sounds/mines/flag.wav", flag},
    {"sounds/mines/unflag.wav", unflag},
    {"sounds/mines/boom.wav", boom},
    {"sounds/mines/win.wav", win},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace mines::recipes
