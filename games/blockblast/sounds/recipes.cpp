// Block Blast: the game's own sounds. A light lift and a wooden set-down for the pieces (a heavier
// one for big pieces), a soft slide back for a piece put back, five clears rising in pitch and
// brightness with the praise, a shimmering sweep for an empty board, and a fanfare for a new best.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace blockblast::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A piece picked up: a quick upward pluck over a breath of air.
std::vector<std::int16_t> lift() {
    Take take(0.12);
    take.add(Noise{.length = 0.04,
                   .attack = 0.002,
                   .decay = 0.012,
                   .low_cut = 2500.0,
                   .high_cut = 8000.0,
                   .gain = 0.35,
                   .seed = 101});
    take.add(Tone{.hold = 0.04,
                  .frequency = note(C5),
                  .glide_to = note(G5),
                  .timbre = triangle(),
                  .attack = 0.003,
                  .decay = 0.05,
                  .release = 0.03,
                  .gain = 0.8});
    return take.finish(0.45);
}

// A block set down on the board: a short wooden knock.
std::vector<std::int16_t> knock(double frequency, double body, double peak, std::uint32_t seed) {
    Take take(0.2);
    take.add(Noise{.length = 0.03,
                   .attack = 0.001,
                   .decay = 0.01,
                   .low_cut = 600.0,
                   .high_cut = 4000.0,
                   .gain = 0.6,
                   .seed = seed});
    take.add(Tone{.hold = 0.03,
                  .frequency = frequency,
                  .glide_to = frequency * 0.8,
                  .timbre = mallet(),
                  .attack = 0.001,
                  .decay = body,
                  .release = 0.05});
    return take.finish(peak);
}

std::vector<std::int16_t> place() { return knock(note(G4), 0.05, 0.55, 103); }

// A big piece: a lower, fuller knock with a thump under it.
std::vector<std::int16_t> place_big() {
    Take take(0.3);
    take.add(Noise{.length = 0.05,
                   .attack = 0.001,
                   .decay = 0.018,
                   .low_cut = 300.0,
                   .high_cut = 3000.0,
                   .gain = 0.7,
                   .seed = 107});
    take.add(Tone{.hold = 0.05,
                  .frequency = note(C4),
                  .glide_to = note(C4) * 0.75,
                  .timbre = mallet(),
                  .attack = 0.001,
                  .decay = 0.09,
                  .release = 0.06});
    take.add(Tone{.hold = 0.06,
                  .frequency = 90.0,
                  .glide_to = 60.0,
                  .attack = 0.002,
                  .decay = 0.06,
                  .release = 0.05,
                  .gain = 0.6});
    return take.finish(0.62);
}

// A piece put back: a soft falling slide.
std::vector<std::int16_t> cancel() {
    Take take(0.2);
    take.add(Noise{.length = 0.12,
                   .attack = 0.01,
                   .decay = 0.05,
                   .low_cut = 800.0,
                   .high_cut = 3500.0,
                   .gain = 0.25,
                   .seed = 109});
    take.add(Tone{.hold = 0.1,
                  .frequency = note(G5),
                  .glide_to = note(C5),
                  .timbre = triangle(),
                  .attack = 0.005,
                  .decay = 0.08,
                  .release = 0.05,
                  .gain = 0.6});
    return take.finish(0.4);
}

// A clear: a bright swish and a quick arpeggio, longer and higher for each praise level.
std::vector<std::int16_t> clear(int level) {
    static const int kSteps[] = {C5, E5, G5, C6, E6, G6, C6};
    Take take(0.45 + 0.08 * level);
    take.add(Noise{.length = 0.18 + 0.03 * level,
                   .attack = 0.01,
                   .decay = 0.07 + 0.01 * level,
                   .low_cut = 2000.0,
                   .high_cut = 9000.0,
                   .gain = 0.3 + 0.04 * level,
                   .seed = static_cast<std::uint32_t>(113 + level)});
    const int notes = 2 + level;
    for (int i = 0; i < notes && i < 7; ++i) {
        take.add(Tone{.start = 0.045 * i,
                      .hold = 0.06,
                      .frequency = note(kSteps[i] + 2 * (level - 1)),
                      .timbre = level >= 4 ? bell() : mallet(),
                      .attack = 0.003,
                      .decay = 0.12 + 0.02 * level,
                      .release = 0.06,
                      .gain = 0.6});
    }
    return take.finish(0.55 + 0.05 * level);
}

std::vector<std::int16_t> clear_1() { return clear(1); }
std::vector<std::int16_t> clear_2() { return clear(2); }
std::vector<std::int16_t> clear_3() { return clear(3); }
std::vector<std::int16_t> clear_4() { return clear(4); }
std::vector<std::int16_t> clear_5() { return clear(5); }

// The board emptied: a long shimmering sweep up to a ringing chord.
std::vector<std::int16_t> perfect() {
    Take take(1.4);
    take.add(Noise{.length = 0.6,
                   .attack = 0.05,
                   .decay = 0.25,
                   .low_cut = 3000.0,
                   .high_cut = 12000.0,
                   .gain = 0.35,
                   .seed = 127});
    const int sweep[] = {C5, E5, G5, C6, E6, G6};
    for (int i = 0; i < 6; ++i) {
        take.add(Tone{.start = 0.05 * i,
                      .hold = 0.05,
                      .frequency = note(sweep[i]),
                      .timbre = bell(),
                      .attack = 0.002,
                      .decay = 0.15,
                      .release = 0.05,
                      .gain = 0.5});
    }
    for (int step : {C6, E6, G6, C5}) {
        take.add(Tone{.start = 0.34,
                      .hold = 0.6,
                      .frequency = note(step),
                      .timbre = bell(),
                      .attack = 0.006,
                      .decay = 0.6,
                      .release = 0.35,
                      .gain = 0.4,
                      .vibrato_rate = 5.5,
                      .vibrato_semitones = 0.08});
    }
    return take.finish(0.8);
}

// A new best: a short brass-like fanfare landing on a held major chord.
std::vector<std::int16_t> record() {
    Take take(1.4);
    arpeggio(take, {G4, C5, E5, G5}, 0.11,
             Tone{.hold = 0.09, .timbre = soft_square(), .attack = 0.008, .decay = 0.3, .release = 0.04, .gain = 0.55});
    chord(take, {C5, E5, G5, C6},
          Tone{.start = 0.46,
               .hold = 0.6,
               .timbre = soft_square(),
               .attack = 0.01,
               .decay = 0.8,
               .release = 0.3,
               .gain = 0.35,
               .vibrato_rate = 5.0,
               .vibrato_semitones = 0.06});
    return take.finish(0.8);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/blockblast/lift.wav", lift},
    {"sounds/blockblast/place.wav", place},
    {"sounds/blockblast/place_big.wav", place_big},
    {"sounds/blockblast/cancel.wav", cancel},
    {"sounds/blockblast/clear_1.wav", clear_1},
    {"sounds/blockblast/clear_2.wav", clear_2},
    {"sounds/blockblast/clear_3.wav", clear_3},
    {"sounds/blockblast/clear_4.wav", clear_4},
    {"sounds/blockblast/clear_5.wav", clear_5},
    {"sounds/blockblast/perfect.wav", perfect},
    {"sounds/blockblast/record.wav", record},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace blockblast::recipes
