// Basketball: the court's own sounds. Seven bounces of a rubber ball on asphalt and board, each a
// little different so a rally does not drum one clip; a ringing rim, the whoosh of a throw, the soft
// pop of the next ball, the swish and chime of a basket, the horn of a turn's end and a short
// fanfare for the end of the match.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace basketball::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A hollow thump: a low body falling in pitch under a slap of band-limited noise.
std::vector<std::int16_t> bounce(double pitch, double fall, double slap, std::uint32_t seed) {
    Take take(0.22);
    take.add(Tone{.hold = 0.05,
                  .frequency = pitch,
                  .glide_to = pitch * fall,
                  .timbre = sine(),
                  .attack = 0.001,
                  .decay = 0.05,
                  .release = 0.08});
    take.add(Tone{.hold = 0.03,
                  .frequency = pitch * 2.1,
                  .glide_to = pitch * 2.1 * fall,
                  .timbre = triangle(),
                  .attack = 0.001,
                  .decay = 0.025,
                  .release = 0.04,
                  .gain = 0.35});
    take.add(Noise{.length = 0.03,
                   .attack = 0.0005,
                   .decay = 0.008,
                   .low_cut = 400.0,
                   .high_cut = slap,
                   .gain = 0.45,
                   .seed = seed});
    return take.finish(0.7);
}

std::vector<std::int16_t> bounce_0() { return bounce(118, 0.62, 3200, 11); }
std::vector<std::int16_t> bounce_1() { return bounce(126, 0.6, 3600, 13); }
std::vector<std::int16_t> bounce_2() { return bounce(110, 0.66, 2900, 17); }
std::vector<std::int16_t> bounce_3() { return bounce(134, 0.58, 4000, 19); }
std::vector<std::int16_t> bounce_4() { return bounce(122, 0.64, 3400, 23); }
std::vector<std::int16_t> bounce_5() { return bounce(104, 0.68, 2700, 29); }
std::vector<std::int16_t> bounce_6() { return bounce(140, 0.57, 4200, 31); }

// The ball against the hoop: a bright metallic clang that rings out.
std::vector<std::int16_t> rim() {
    Take take(0.6);
    strike(take, Click{.low_cut = 1500.0, .high_cut = 9000.0, .gain = 0.5, .seed = 37},
           Tone{.hold = 0.05, .frequency = 910, .timbre = bell(), .attack = 0.001, .decay = 0.22, .release = 0.3});
    take.add(Tone{.hold = 0.05,
                  .frequency = 1370,
                  .timbre = sine(),
                  .attack = 0.001,
                  .decay = 0.12,
                  .release = 0.2,
                  .gain = 0.35});
    return take.finish(0.6);
}

// A throw: a short rising whoosh of air.
std::vector<std::int16_t> throw_whoosh() {
    Take take(0.25);
    take.add(Noise{.length = 0.2, .attack = 0.05, .decay = 0.07, .low_cut = 600.0, .high_cut = 3500.0, .seed = 41});
    take.add(Tone{.hold = 0.12,
                  .frequency = 220,
                  .glide_to = 440,
                  .timbre = sine(),
                  .attack = 0.03,
                  .decay = 0.08,
                  .release = 0.06,
                  .gain = 0.25});
    return take.finish(0.55);
}

// The next ball drops in: a soft, rounded pop.
std::vector<std::int16_t> spawn() {
    Take take(0.12);
    take.add(Tone{.hold = 0.03,
                  .frequency = note(E5),
                  .glide_to = note(A5),
                  .timbre = sine(),
                  .attack = 0.002,
                  .decay = 0.03,
                  .release = 0.04});
    return take.finish(0.5);
}

// A basket: the swish of the net, then two bright notes.
std::vector<std::int16_t> score() {
    Take take(0.6);
    take.add(Noise{
        .length = 0.18, .attack = 0.01, .decay = 0.07, .low_cut = 2500.0, .high_cut = 9000.0, .gain = 0.5, .seed = 43});
    arpeggio(take, {E6, B6}, 0.09,
             Tone{.start = 0.08,
                  .hold = 0.06,
                  .timbre = bell(),
                  .attack = 0.002,
                  .decay = 0.18,
                  .release = 0.15,
                  .gain = 0.7});
    return take.finish(0.65);
}

// A turn is over: a short two-tone horn.
std::vector<std::int16_t> turn() {
    Take take(0.55);
    take.add(Tone{.hold = 0.16,
                  .frequency = note(A4),
                  .timbre = soft_square(),
                  .attack = 0.01,
                  .decay = 0.6,
                  .release = 0.05,
                  .gain = 0.6});
    take.add(Tone{.start = 0.2,
                  .hold = 0.22,
                  .frequency = note(E4),
                  .timbre = soft_square(),
                  .attack = 0.01,
                  .decay = 0.8,
                  .release = 0.08,
                  .gain = 0.6});
    return take.finish(0.6);
}

// The match is over: the long horn, then a rising fanfare.
std::vector<std::int16_t> finish() {
    Take take(1.3);
    take.add(Tone{.hold = 0.35,
                  .frequency = note(E4),
                  .timbre = soft_square(),
                  .attack = 0.01,
                  .decay = 1.5,
                  .release = 0.1,
                  .gain = 0.5});
    arpeggio(take, {C5, E5, G5}, 0.11,
             Tone{.start = 0.5,
                  .hold = 0.08,
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.15,
                  .release = 0.05,
                  .gain = 0.55});
    chord(
        take, {C6, E6, G6},
        Tone{
            .start = 0.85, .hold = 0.2, .timbre = bell(), .attack = 0.005, .decay = 0.35, .release = 0.2, .gain = 0.4});
    return take.finish(0.75);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/basketball/bounce_0.wav", bounce_0},
    {"sounds/basketball/bounce_1.wav", bounce_1},
    {"sounds/basketball/bounce_2.wav", bounce_2},
    {"sounds/basketball/bounce_3.wav", bounce_3},
    {"sounds/basketball/bounce_4.wav", bounce_4},
    {"sounds/basketball/bounce_5.wav", bounce_5},
    {"sounds/basketball/bounce_6.wav", bounce_6},
    {"sounds/basketball/rim.wav", rim},
    {"sounds/basketball/throw.wav", throw_whoosh},
    {"sounds/basketball/spawn.wav", spawn},
    {"sounds/basketball/score.wav", score},
    {"sounds/basketball/turn.wav", turn},
    {"sounds/basketball/finish.wav", finish},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace basketball::recipes
