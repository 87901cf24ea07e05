// Dots and Boxes: the board's own sounds. A light pen stroke with a soft knock for a line, and a
// bright two-note chime over the same stroke for a line that closes a box.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace dotsboxes::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A marker drawn across paper: a short band of noise, and a soft wooden knock as it lands.
std::vector<std::int16_t> line() {
    Take take(0.14);
    take.add(Noise{.length = 0.06,
                   .attack = 0.004,
                   .decay = 0.02,
                   .low_cut = 2200.0,
                   .high_cut = 8000.0,
                   .gain = 0.35,
                   .seed = 71});
    take.add(Tone{.start = 0.02,
                  .hold = 0.03,
                  .frequency = note(G5),
                  .glide_to = note(C6),
                  .timbre = mallet(),
                  .attack = 0.002,
                  .decay = 0.04,
                  .release = 0.03,
                  .gain = 0.8});
    return take.finish(0.5);
}

// A box closed: the stroke, then a rising fourth rung on a small bell.
std::vector<std::int16_t> box() {
    Take take(0.42);
    take.add(Noise{.length = 0.05,
                   .attack = 0.003,
                   .decay = 0.018,
                   .low_cut = 2200.0,
                   .high_cut = 8000.0,
                   .gain = 0.3,
                   .seed = 73});
    take.add(Tone{.start = 0.02,
                  .hold = 0.08,
                  .frequency = note(G5),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.12,
                  .release = 0.06,
                  .gain = 0.6});
    take.add(Tone{.start = 0.1,
                  .hold = 0.2,
                  .frequency = note(C6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.22,
                  .release = 0.1,
                  .gain = 0.7});
    return take.finish(0.7);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/dotsboxes/line.wav", line},
    {"sounds/dotsboxes/box.wav", box},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace dotsboxes::recipes
