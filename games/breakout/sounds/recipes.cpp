// Breakout: the wall's own sounds. A bright knock for a broken brick, doubled and tripled (rising)
// as the combo climbs, a soft hollow bonk for the paddle, a rising sparkle for a caught power-up, a
// three-note chime for an extra life, a fiery whoosh for the smashing ball and a short fanfare for a
// cleared wall.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace breakout::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// One brick knock at `start`: a click of high noise over a short struck bar.
void knock(Take& take, double start, int pitch, double gain, std::uint32_t seed) {
    strike(take, Click{.low_cut = 2500.0, .high_cut = 9000.0, .gain = 0.45 * gain, .seed = seed},
           Tone{.start = start,
                .hold = 0.04,
                .frequency = note(pitch),
                .timbre = mallet(),
                .attack = 0.001,
                .decay = 0.06,
                .release = 0.05,
                .gain = gain});
}

// A brick broken with no combo running.
std::vector<std::int16_t> brick_1() {
    Take take(0.14);
    knock(take, 0.0, C6, 1.0, 71);
    return take.finish(0.5);
}

// A brick at ×2 or ×3: two knocks a third apart, 60 ms between them.
std::vector<std::int16_t> brick_2() {
    Take take(0.2);
    knock(take, 0.0, C6, 0.9, 73);
    knock(take, 0.06, E6, 1.0, 79);
    return take.finish(0.55);
}

// A brick at ×4: three knocks climbing the chord, the last one ringing.
std::vector<std::int16_t> brick_4() {
    Take take(0.5);
    const int steps[] = {C6, E6, G6};
    for (int i = 0; i < 3; ++i) knock(take, 0.12 * i, steps[i], 0.85 + 0.05 * i, static_cast<std::uint32_t>(83 + i));
    take.add(Tone{.start = 0.24,
                  .hold = 0.12,
                  .frequency = note(G6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.15,
                  .release = 0.1,
                  .gain = 0.35});
    return take.finish(0.6);
}

// The ball on the paddle: a short hollow bonk dipping slightly in pitch.
std::vector<std::int16_t> paddle() {
    Take take(0.14);
    take.add(Tone{.hold = 0.05,
                  .frequency = note(G4),
                  .glide_to = note(E4),
                  .timbre = soft_square(),
                  .attack = 0.002,
                  .decay = 0.05,
                  .release = 0.05});
    take.add(Noise{.length = 0.02, .attack = 0.001, .decay = 0.006, .low_cut = 300.0, .high_cut = 2500.0, .gain = 0.3});
    return take.finish(0.5);
}

// A capsule caught: a quick upward glide and a small bell on top.
std::vector<std::int16_t> power() {
    Take take(0.35);
    take.add(Tone{.hold = 0.12,
                  .frequency = note(C5),
                  .glide_to = note(C6),
                  .timbre = triangle(),
                  .attack = 0.004,
                  .decay = 0.2,
                  .release = 0.05,
                  .gain = 0.7});
    take.add(Tone{.start = 0.1,
                  .hold = 0.1,
                  .frequency = note(G6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.12,
                  .release = 0.1,
                  .gain = 0.45});
    return take.finish(0.55);
}

// An extra life: three rising bell notes, 120 ms apart.
std::vector<std::int16_t> life() {
    Take take(0.7);
    const int steps[] = {C5, E5, G5};
    for (int i = 0; i < 3; ++i) {
        take.add(Tone{.start = 0.12 * i,
                      .hold = 0.1,
                      .frequency = note(steps[i]),
                      .timbre = bell(),
                      .attack = 0.004,
                      .decay = 0.25,
                      .release = 0.15,
                      .gain = 0.7});
    }
    return take.finish(0.6);
}

// The smashing ball: a roaring sweep of noise with a low glide rising under it.
std::vector<std::int16_t> smash() {
    Take take(0.45);
    take.add(Noise{.length = 0.35, .attack = 0.02, .decay = 0.12, .low_cut = 400.0, .high_cut = 4000.0, .seed = 89});
    take.add(Tone{.hold = 0.2,
                  .frequency = note(C4),
                  .glide_to = note(C5),
                  .timbre = soft_square(),
                  .attack = 0.01,
                  .decay = 0.2,
                  .release = 0.1,
                  .gain = 0.6});
    take.add(Noise{.start = 0.06,
                   .length = 0.05,
                   .attack = 0.001,
                   .decay = 0.015,
                   .low_cut = 2000.0,
                   .high_cut = 8000.0,
                   .gain = 0.5,
                   .seed = 97});
    return take.finish(0.6);
}

// A cleared wall: four quick notes up the chord and a held top note.
std::vector<std::int16_t> level() {
    Take take(1.1);
    arpeggio(take, {C5, E5, G5, C6}, 0.1,
             Tone{.hold = 0.08, .timbre = soft_square(), .attack = 0.003, .decay = 0.15, .release = 0.04, .gain = 0.6});
    chord(take, {C6, E6, G6},
          Tone{.start = 0.46,
               .hold = 0.35,
               .timbre = bell(),
               .attack = 0.005,
               .decay = 0.45,
               .release = 0.25,
               .gain = 0.4});
    return take.finish(0.75);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/breakout/brick_1.wav", brick_1},
    {"sounds/breakout/brick_2.wav", brick_2},
    {"sounds/breakout/brick_4.wav", brick_4},
    {"sounds/breakout/paddle.wav", paddle},
    {"sounds/breakout/power.wav", power},
    {"sounds/breakout/life.wav", life},
    {"sounds/breakout/smash.wav", smash},
    {"sounds/breakout/level.wav", level},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace breakout::recipes
