// Sirtet: the falling blocks' own sounds. A short square-wave blip for a turn, a dull knock for a
// piece settling, and four clears that grow with the rows: one bright chime for a single, then
// rising runs that end higher and ring longer, up to a four-row fanfare.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace sirtet::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A turn: a quick retro blip sliding up a fourth.
std::vector<std::int16_t> rotate() {
    Take take(0.08);
    take.add(Tone{.hold = 0.035,
                  .frequency = note(E5),
                  .glide_to = note(A5),
                  .timbre = soft_square(),
                  .attack = 0.002,
                  .decay = 0.05,
                  .release = 0.02,
                  .gain = 0.7});
    return take.finish(0.4);
}

// A piece settling: a soft thump of low noise under a short, falling wooden knock.
std::vector<std::int16_t> lock() {
    Take take(0.14);
    take.add(Noise{
        .length = 0.06, .attack = 0.001, .decay = 0.02, .low_cut = 80.0, .high_cut = 900.0, .gain = 0.8, .seed = 71});
    take.add(Tone{.hold = 0.04,
                  .frequency = note(C4),
                  .glide_to = note(G4) / 2.0,
                  .timbre = mallet(),
                  .attack = 0.002,
                  .decay = 0.04,
                  .release = 0.04,
                  .gain = 0.8});
    return take.finish(0.5);
}

// A clear of `rows` rows: a swish of bright noise (the rows vanishing) and a run of `rows` + 1 mallet
// notes up the scale, its last note held on a bell; more rows climb higher and ring longer.
std::vector<std::int16_t> clear(int rows) {
    static constexpr int kRun[] = {C5, E5, G5, C6, E6};
    const double step = 0.07;
    const double ring = 0.25 + 0.12 * rows;
    Take take(step * rows + ring + 0.3);
    take.add(Noise{.length = 0.12 + 0.03 * rows,
                   .attack = 0.01,
                   .decay = 0.05,
                   .low_cut = 2500.0,
                   .high_cut = 10000.0,
                   .gain = 0.25,
                   .seed = static_cast<std::uint32_t>(73 + rows)});
    for (int i = 0; i <= rows; ++i) {
        const bool last = i == rows;
        take.add(Tone{.start = step * i,
                      .hold = last ? ring : 0.06,
                      .frequency = note(kRun[i]),
                      .timbre = last ? bell() : mallet(),
                      .attack = 0.003,
                      .decay = last ? ring : 0.12,
                      .release = last ? 0.2 : 0.04,
                      .gain = last ? 0.6 : 0.7});
    }
    if (rows == 4) {
        // The four-row clear lands on a full chord with a shimmer above it.
        for (int note_index : {G5, C6, G6}) {
            take.add(Tone{.start = step * rows,
                          .hold = ring,
                          .frequency = note(note_index),
                          .timbre = bell(),
                          .attack = 0.005,
                          .decay = ring,
                          .release = 0.25,
                          .gain = 0.35,
                          .vibrato_rate = 6.0,
                          .vibrato_semitones = 0.08});
        }
    }
    return take.finish(0.55 + 0.05 * rows);
}

std::vector<std::int16_t> clear_1() { return clear(1); }
std::vector<std::int16_t> clear_2() { return clear(2); }
std::vector<std::int16_t> clear_3() { return clear(3); }
std::vector<std::int16_t> clear_4() { return clear(4); }

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/sirtet/rotate.wav", rotate},
    {"sounds/sirtet/lock.wav", lock},
    {"sounds/sirtet/clear_1.wav", clear_1},
    {"sounds/sirtet/clear_2.wav", clear_2},
    {"sounds/sirtet/clear_3.wav", clear_3},
    {"sounds/sirtet/clear_4.wav", clear_4},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace sirtet::recipes
