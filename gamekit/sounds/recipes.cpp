// The twelve sounds every game may use. They share one palette: soft attacks, mallet and bell tones
// for good news, hollow square tones for the arcade, nothing harsher than a short buzz for a refusal,
// and the loudest only for the ends of games. Notes are equal-tempered from A4 = 440 Hz.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace gamekit::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A light marimba blip: the sound of choosing something.
std::vector<std::int16_t> select() {
    Take take(0.14);
    take.add(
        Tone{.hold = 0.09, .frequency = note(A5), .timbre = mallet(), .attack = 0.002, .decay = 0.05, .release = 0.04});
    take.add(
        Tone{.hold = 0.05, .frequency = note(A5 + 12), .attack = 0.002, .decay = 0.02, .release = 0.02, .gain = 0.2});
    return take.finish(0.55);
}

// A wood-block tick, short enough to repeat as a clock.
std::vector<std::int16_t> tick() {
    Take take(0.05);
    take.add(Tone{
        .hold = 0.03, .frequency = 1760.0, .timbre = mallet(), .attack = 0.0005, .decay = 0.012, .release = 0.015});
    take.add(Noise{.length = 0.02, .decay = 0.004, .low_cut = 2000.0, .high_cut = 9000.0, .gain = 0.35, .seed = 7});
    return take.finish(0.45);
}

// A soft fingertip tap: a short falling knock with a breath of noise.
std::vector<std::int16_t> tap() {
    Take take(0.09);
    take.add(
        Tone{.hold = 0.05, .frequency = 520.0, .glide_to = 330.0, .attack = 0.001, .decay = 0.025, .release = 0.03});
    take.add(Noise{.length = 0.03, .decay = 0.006, .low_cut = 300.0, .high_cut = 3500.0, .gain = 0.5, .seed = 11});
    return take.finish(0.5);
}

// A plucked string on E5.
std::vector<std::int16_t> pluck() {
    Take take(0.36);
    take.add(Pluck{.frequency = note(E5), .length = 0.35, .damping = 0.995, .brightness = 0.65, .seed = 23});
    take.add(Tone{.hold = 0.02, .frequency = note(E5), .attack = 0.001, .decay = 0.05, .release = 0.05, .gain = 0.15});
    return take.finish(0.75);
}

// A rising C major arpeggio that lands an octave up: a new game begins.
std::vector<std::int16_t> start() {
    Take take(0.46);
    arpeggio(take, {C5, E5, G5}, 0.065,
             Tone{.hold = 0.07, .timbre = triangle(), .attack = 0.004, .decay = 0.15, .release = 0.04, .gain = 0.8});
    take.add(Tone{.start = 0.195,
                  .hold = 0.18,
                  .frequency = note(C6),
                  .timbre = triangle(),
                  .attack = 0.004,
                  .decay = 0.25,
                  .release = 0.08});
    return take.finish(0.7);
}

// Bells climbing G5, C6, E6 into a ringing C major chord.
std::vector<std::int16_t> success() {
    Take take(0.78);
    const int steps[] = {G5, C6, E6};
    for (int i = 0; i < 3; ++i) {
        take.add(Tone{.start = 0.08 * i,
                      .hold = 0.5 - 0.08 * i,
                      .frequency = note(steps[i]),
                      .timbre = bell(),
                      .attack = 0.003,
                      .decay = 0.3,
                      .release = 0.2,
                      .gain = 0.7});
    }
    take.add(Tone{.start = 0.24,
                  .hold = 0.3,
                  .frequency = note(G6),
                  .attack = 0.01,
                  .decay = 0.25,
                  .release = 0.2,
                  .gain = 0.25});
    return take.finish(0.75);
}

// Two short hollow notes, the second a semitone lower: "not like that".
std::vector<std::int16_t> warning() {
    Take take(0.32);
    take.add(Tone{
        .hold = 0.085, .frequency = note(B3), .timbre = soft_square(), .attack = 0.005, .decay = 0.3, .release = 0.03});
    take.add(Tone{.start = 0.15,
                  .hold = 0.11,
                  .frequency = note(Bb3),
                  .timbre = soft_square(),
                  .attack = 0.005,
                  .decay = 0.3,
                  .release = 0.05});
    return take.finish(0.45);
}

// A quiet sparkle rising a fifth, E6 to B6.
std::vector<std::int16_t> hint() {
    Take take(0.5);
    take.add(Tone{.hold = 0.25,
                  .frequency = note(E6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.12,
                  .release = 0.15,
                  .gain = 0.7});
    take.add(Tone{.start = 0.09,
                  .hold = 0.25,
                  .frequency = note(B6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.15,
                  .release = 0.15});
    return take.finish(0.6);
}

// Something heavy set down: a falling low sine under a dull knock.
std::vector<std::int16_t> thud() {
    Take take(0.26);
    take.add(Tone{.hold = 0.16, .frequency = 140.0, .glide_to = 55.0, .attack = 0.002, .decay = 0.08, .release = 0.08});
    take.add(Noise{.length = 0.06, .decay = 0.02, .low_cut = 40.0, .high_cut = 600.0, .gain = 1.2, .seed = 5});
    return take.finish(0.8);
}

// A sighing fall from G4 to E flat 4 that sags at the end; the second note starts with the second
// pulse of the effect's vibration.
std::vector<std::int16_t> letdown() {
    Take take(0.62);
    take.add(Tone{
        .hold = 0.13, .frequency = note(G4), .timbre = triangle(), .attack = 0.006, .decay = 0.4, .release = 0.04});
    take.add(Tone{.start = 0.16,
                  .hold = 0.3,
                  .frequency = note(Eb4),
                  .glide_to = note(Eb4) * 0.94,
                  .timbre = triangle(),
                  .attack = 0.006,
                  .decay = 0.5,
                  .release = 0.15,
                  .vibrato_rate = 5.5,
                  .vibrato_semitones = 0.25});
    return take.finish(0.55);
}

// The arcade's game over: three hollow notes down C5, G4, C4 with the vibration's three pulses, the
// last one wavering and sinking.
std::vector<std::int16_t> over_arcade() {
    Take take(1.0);
    take.add(Tone{
        .hold = 0.12, .frequency = note(C5), .timbre = soft_square(), .attack = 0.005, .decay = 0.4, .release = 0.03});
    take.add(Tone{.start = 0.15,
                  .hold = 0.14,
                  .frequency = note(G4),
                  .timbre = soft_square(),
                  .attack = 0.005,
                  .decay = 0.4,
                  .release = 0.03});
    take.add(Tone{.start = 0.32,
                  .hold = 0.45,
                  .frequency = note(C4),
                  .glide_to = note(C4) * 0.9,
                  .timbre = soft_square(),
                  .attack = 0.006,
                  .decay = 0.6,
                  .release = 0.2,
                  .vibrato_rate = 6.0,
                  .vibrato_semitones = 0.3});
    return take.finish(0.5);
}

// The puzzles' game over: mallet notes E5, C5, A4 with the vibration's three pulses, settling on a
// quiet A minor chord.
std::vector<std::int16_t> over_puzzle() {
    Take take(1.1);
    take.add(
        Tone{.hold = 0.14, .frequency = note(E5), .timbre = mallet(), .attack = 0.003, .decay = 0.25, .release = 0.05});
    take.add(Tone{.start = 0.15,
                  .hold = 0.16,
                  .frequency = note(C5),
                  .timbre = mallet(),
                  .attack = 0.003,
                  .decay = 0.25,
                  .release = 0.05});
    take.add(Tone{.start = 0.32,
                  .hold = 0.5,
                  .frequency = note(A4),
                  .timbre = mallet(),
                  .attack = 0.003,
                  .decay = 0.45,
                  .release = 0.25});
    for (int tone : {C5, E5}) {
        take.add(Tone{.start = 0.33,
                      .hold = 0.45,
                      .frequency = note(tone),
                      .timbre = bell(),
                      .attack = 0.02,
                      .decay = 0.4,
                      .release = 0.25,
                      .gain = 0.25});
    }
    return take.finish(0.7);
}

constexpr Recipe kRecipes[] = {
    {"sounds/shared/select.wav", select},
    {"sounds/shared/tick.wav", tick},
    {"sounds/shared/tap.wav", tap},
    {"sounds/shared/pluck.wav", pluck},
    {"sounds/shared/start.wav", start},
    {"sounds/shared/success.wav", success},
    {"sounds/shared/warning.wav", warning},
    {"sounds/shared/hint.wav", hint},
    {"sounds/shared/thud.wav", thud},
    {"sounds/shared/letdown.wav", letdown},
    {"sounds/shared/over_arcade.wav", over_arcade},
    {"sounds/shared/over_puzzle.wav", over_puzzle},
};

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace gamekit::recipes
