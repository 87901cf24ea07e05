// The sliding-tile game's own sounds: a soft slide, two sizes of merge, a step back and the win.
// Notes on the beats of each effect's vibration, in the shared palette's key of C.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace twentyfortyeight::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// Tiles gliding over felt: a short breath of filtered noise over a low falling hum.
std::vector<std::int16_t> slide() {
    Take take(0.13);
    take.add(Noise{.length = 0.1, .attack = 0.012, .decay = 0.035, .low_cut = 400.0, .high_cut = 2600.0, .seed = 31});
    take.add(Tone{.hold = 0.06,
                  .frequency = 220.0,
                  .glide_to = 180.0,
                  .attack = 0.01,
                  .decay = 0.05,
                  .release = 0.04,
                  .gain = 0.35});
    return take.finish(0.45);
}

// A medium merge: two mallet notes a fifth apart, struck together.
std::vector<std::int16_t> merge_medium() {
    Take take(0.3);
    take.add(
        Tone{.hold = 0.12, .frequency = note(C5), .timbre = mallet(), .attack = 0.002, .decay = 0.12, .release = 0.08});
    take.add(Tone{.start = 0.01,
                  .hold = 0.12,
                  .frequency = note(G5),
                  .timbre = mallet(),
                  .attack = 0.002,
                  .decay = 0.1,
                  .release = 0.08,
                  .gain = 0.7});
    return take.finish(0.65);
}

// A large merge: a bell struck, then its chord blooming on the second beat.
std::vector<std::int16_t> merge_large() {
    Take take(0.6);
    take.add(
        Tone{.hold = 0.2, .frequency = note(C6), .timbre = bell(), .attack = 0.002, .decay = 0.25, .release = 0.15});
    for (int step : {C5, E5, G5}) {
        take.add(Tone{.start = 0.06,
                      .hold = 0.3,
                      .frequency = note(step),
                      .timbre = bell(),
                      .attack = 0.004,
                      .decay = 0.35,
                      .release = 0.15,
                      .gain = 0.45});
    }
    return take.finish(0.75);
}

// A step back: two soft notes falling, on the vibration's two pulses.
std::vector<std::int16_t> undo() {
    Take take(0.36);
    take.add(Tone{
        .hold = 0.1, .frequency = note(G5), .timbre = triangle(), .attack = 0.004, .decay = 0.15, .release = 0.04});
    take.add(Tone{.start = 0.16,
                  .hold = 0.12,
                  .frequency = note(D5),
                  .glide_to = note(D5) * 0.97,
                  .timbre = triangle(),
                  .attack = 0.004,
                  .decay = 0.2,
                  .release = 0.06});
    return take.finish(0.6);
}

// The 2048 tile: a rising arpeggio on the first four pulses, a ringing major chord on the fifth.
std::vector<std::int16_t> won() {
    Take take(1.3);
    arpeggio(take, {C5, E5, G5, C6}, 0.1,
             Tone{.hold = 0.09, .timbre = mallet(), .attack = 0.003, .decay = 0.2, .release = 0.05, .gain = 0.8});
    chord(
        take, {C6, E6, G6},
        Tone{.start = 0.46, .hold = 0.5, .timbre = bell(), .attack = 0.005, .decay = 0.6, .release = 0.3, .gain = 0.5});
    return take.finish(0.8);
}

constexpr Recipe kRecipes[] = {
    {"sounds/2048/slide.wav", slide},
    {"sounds/2048/merge_m.wav", merge_medium},
    {"sounds/2048/merge_l.wav", merge_large},
    {"sounds/2048/undo.wav", undo},
    {"sounds/2048/won.wav", won},
};

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace twentyfortyeight::recipes
