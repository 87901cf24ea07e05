// Fruit Merge: the jar's own sounds. A soft wooden plop for a dropped fruit, a juicy rising pop for
// a merge, a short falling whoosh for an undo, a dull thud for fruits knocking together or on the
// jar, and a broom's brisk swish with a little chime for the sweep.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace fruitmerge::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A fruit let go: a low round knock that glides down a little, like a fruit landing in a bowl.
std::vector<std::int16_t> drop() {
    Take take(0.22);
    strike(take, Click{.low_cut = 600.0, .high_cut = 3000.0, .gain = 0.3, .seed = 211},
           Tone{.hold = 0.05,
                .frequency = note(G4),
                .glide_to = note(D4),
                .timbre = triangle(),
                .attack = 0.002,
                .decay = 0.07,
                .release = 0.06,
                .gain = 0.9});
    return take.finish(0.5);
}

// Two fruits become one: a bubbly pop rising a fifth, with a bright sparkle on top.
std::vector<std::int16_t> merge() {
    Take take(0.35);
    take.add(Tone{.hold = 0.07,
                  .frequency = note(C5),
                  .glide_to = note(G5),
                  .timbre = sine(),
                  .attack = 0.002,
                  .decay = 0.09,
                  .release = 0.06,
                  .gain = 0.9});
    take.add(Tone{.start = 0.05,
                  .hold = 0.08,
                  .frequency = note(E6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.12,
                  .release = 0.1,
                  .gain = 0.35});
    take.add(Noise{.length = 0.03,
                   .attack = 0.001,
                   .decay = 0.008,
                   .low_cut = 1500.0,
                   .high_cut = 6000.0,
                   .gain = 0.25,
                   .seed = 223});
    return take.finish(0.6);
}

// The last drop taken back: a short whoosh of noise over a tone falling an octave.
std::vector<std::int16_t> undo() {
    Take take(0.3);
    take.add(Tone{.hold = 0.16,
                  .frequency = note(E5),
                  .glide_to = note(E4),
                  .timbre = soft_square(),
                  .attack = 0.005,
                  .decay = 0.12,
                  .release = 0.08,
                  .gain = 0.5});
    take.add(Noise{
        .length = 0.2, .attack = 0.02, .decay = 0.06, .low_cut = 800.0, .high_cut = 5000.0, .gain = 0.35, .seed = 227});
    return take.finish(0.5);
}

// A hard knock of fruit on fruit or on the jar: a dull, short thud.
std::vector<std::int16_t> collision() {
    Take take(0.12);
    strike(take, Click{.low_cut = 200.0, .high_cut = 1800.0, .gain = 0.5, .seed = 229},
           Tone{.hold = 0.02,
                .frequency = note(C4),
                .glide_to = note(Bb3),
                .timbre = mallet(),
                .attack = 0.001,
                .decay = 0.04,
                .release = 0.04,
                .gain = 0.8});
    return take.finish(0.55);
}

// The small fruits swept away: two brisk brush strokes and a bright three-note chime.
std::vector<std::int16_t> sweep() {
    Take take(0.75);
    take.add(Noise{.length = 0.14,
                   .attack = 0.03,
                   .decay = 0.05,
                   .low_cut = 2000.0,
                   .high_cut = 9000.0,
                   .gain = 0.5,
                   .seed = 233});
    take.add(Noise{.start = 0.15,
                   .length = 0.14,
                   .attack = 0.03,
                   .decay = 0.05,
                   .low_cut = 2500.0,
                   .high_cut = 10000.0,
                   .gain = 0.45,
                   .seed = 239});
    arpeggio(take, {G5, C6, E6}, 0.08,
             Tone{.start = 0.3,
                  .hold = 0.06,
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.2,
                  .release = 0.12,
                  .gain = 0.45});
    return take.finish(0.6);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/fruitmerge/drop.wav", drop},
    {"sounds/fruitmerge/merge.wav", merge},
    {"sounds/fruitmerge/undo.wav", undo},
    {"sounds/fruitmerge/collision.wav", collision},
    {"sounds/fruitmerge/sweep.wav", sweep},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace fruitmerge::recipes
