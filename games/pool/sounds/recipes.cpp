// Pool: the table's own sounds. Ball on ball is a hard, bright clack (a short high mallet with a
// click of noise), the cue a duller wooden tock, the cushion a low rubbery thump; each in a soft,
// medium and firm strength that grows in attack and ring. The pocket is a hollow drop that rolls a
// little down the return.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace pool::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// Notes beyond the shared names, in semitones from A4.
constexpr int kE7 = 31;
constexpr int kA3 = -12;
constexpr int kG3 = -14;
constexpr int kD3 = -19;
constexpr int kC3 = -21;
constexpr int kA2 = -24;

// Two phenolic balls meeting: a sharp click over a very short, high, inharmonic ring.
std::vector<std::int16_t> clack(double strength, std::uint32_t seed) {
    Take take(0.12);
    strike(take, Click{.low_cut = 3000.0, .high_cut = 12000.0, .gain = 0.35 + 0.4 * strength, .seed = seed},
           Tone{.hold = 0.01,
                .frequency = note(kE7),
                .timbre = mallet(),
                .attack = 0.0005,
                .decay = 0.012 + 0.012 * strength,
                .release = 0.02,
                .gain = 0.7 + 0.3 * strength});
    take.add(Tone{.hold = 0.005,
                  .frequency = note(B6) * 1.07,
                  .timbre = sine(),
                  .attack = 0.0005,
                  .decay = 0.01,
                  .release = 0.015,
                  .gain = 0.3 * strength});
    return take.finish(0.35 + 0.35 * strength);
}

// The leather tip on the cue ball: a rounder knock with some wood in it.
std::vector<std::int16_t> tock(double strength, std::uint32_t seed) {
    Take take(0.14);
    strike(take, Click{.low_cut = 800.0, .high_cut = 5000.0, .gain = 0.25 + 0.35 * strength, .seed = seed},
           Tone{.hold = 0.015,
                .frequency = note(A5),
                .glide_to = note(F5),
                .timbre = mallet(),
                .attack = 0.001,
                .decay = 0.02 + 0.015 * strength,
                .release = 0.03,
                .gain = 0.8});
    take.add(Tone{.hold = 0.01,
                  .frequency = note(kA3),
                  .timbre = triangle(),
                  .attack = 0.001,
                  .decay = 0.025,
                  .release = 0.03,
                  .gain = 0.25 + 0.2 * strength});
    return take.finish(0.32 + 0.35 * strength);
}

// A ball into the rubber: a soft low thump, muffled noise on top.
std::vector<std::int16_t> thump(double strength, std::uint32_t seed) {
    Take take(0.16);
    take.add(Tone{.hold = 0.02,
                  .frequency = note(kD3),
                  .glide_to = note(kA2),
                  .timbre = triangle(),
                  .attack = 0.002,
                  .decay = 0.035 + 0.02 * strength,
                  .release = 0.04});
    take.add(Noise{.length = 0.05,
                   .attack = 0.001,
                   .decay = 0.012 + 0.008 * strength,
                   .low_cut = 150.0,
                   .high_cut = 1400.0 + 1200.0 * strength,
                   .gain = 0.35 + 0.3 * strength,
                   .seed = seed});
    return take.finish(0.32 + 0.35 * strength);
}

std::vector<std::int16_t> ball_soft() { return clack(0.0, 11); }
std::vector<std::int16_t> ball_medium() { return clack(0.5, 13); }
std::vector<std::int16_t> ball_firm() { return clack(1.0, 17); }
std::vector<std::int16_t> cue_soft() { return tock(0.0, 19); }
std::vector<std::int16_t> cue_medium() { return tock(0.5, 23); }
std::vector<std::int16_t> cue_firm() { return tock(1.0, 29); }
std::vector<std::int16_t> cushion_soft() { return thump(0.0, 31); }
std::vector<std::int16_t> cushion_medium() { return thump(0.5, 37); }
std::vector<std::int16_t> cushion_firm() { return thump(1.0, 41); }

// A ball dropping into the pocket: a hollow knock in the cup, then two small bumps as it rolls
// down the return.
std::vector<std::int16_t> pocket() {
    Take take(0.45);
    take.add(Tone{.hold = 0.03,
                  .frequency = note(kG3),
                  .glide_to = note(kD3),
                  .timbre = mallet(),
                  .attack = 0.001,
                  .decay = 0.06,
                  .release = 0.05});
    take.add(Noise{
        .length = 0.04, .attack = 0.001, .decay = 0.01, .low_cut = 200.0, .high_cut = 2500.0, .gain = 0.4, .seed = 43});
    for (int i = 0; i < 2; ++i) {
        take.add(Tone{.start = 0.14 + 0.11 * i,
                      .hold = 0.015,
                      .frequency = note(kC3),
                      .timbre = triangle(),
                      .attack = 0.002,
                      .decay = 0.03,
                      .release = 0.03,
                      .gain = 0.45 - 0.15 * i});
    }
    return take.finish(0.6);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/pool/ball_soft.wav", ball_soft},
    {"sounds/pool/ball_medium.wav", ball_medium},
    {"sounds/pool/ball_firm.wav", ball_firm},
    {"sounds/pool/cue_soft.wav", cue_soft},
    {"sounds/pool/cue_medium.wav", cue_medium},
    {"sounds/pool/cue_firm.wav", cue_firm},
    {"sounds/pool/cushion_soft.wav", cushion_soft},
    {"sounds/pool/cushion_medium.wav", cushion_medium},
    {"sounds/pool/cushion_firm.wav", cushion_firm},
    {"sounds/pool/pocket.wav", pocket},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace pool::recipes
