// Solitaire: the sounds of cards on felt. Paper on cloth for the shuffle, the deal, the draw and the
// drop; a soft snap for a pickup and a turn; bright mallet notes for cards going home, three of
// them taking turns for the automatic finish; a chord for a completed suit and a fanfare for the
// win; a dull knock for a bouncing card and a slide back for an undo.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace solitaire::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A card's edge across the felt: a short band of paper noise.
void swish(Take& take, double start, double length, double low, double high, double gain, std::uint32_t seed) {
    take.add(Noise{.start = start,
                   .length = length,
                   .attack = 0.004,
                   .decay = length / 3,
                   .low_cut = low,
                   .high_cut = high,
                   .gain = gain,
                   .seed = seed});
}

// A card laid down: a tap of paper and a muffled knock under it.
void tap(Take& take, double start, double pitch, double gain, std::uint32_t seed) {
    strike(take, Click{.low_cut = 1200.0, .high_cut = 6000.0, .gain = 0.6 * gain, .seed = seed},
           Tone{.start = start,
                .hold = 0.02,
                .frequency = pitch,
                .glide_to = 0.7 * pitch,
                .attack = 0.001,
                .decay = 0.025,
                .release = 0.02,
                .gain = 0.5 * gain});
}

// The riffle: a run of quick paper ticks with a swell of noise under them.
std::vector<std::int16_t> shuffle() {
    Take take(0.7);
    swish(take, 0.0, 0.55, 1500.0, 7000.0, 0.35, 3);
    for (int i = 0; i < 16; ++i)
        tap(take, 0.02 + 0.03 * i, 700.0 + 15 * (i % 4), 0.55, static_cast<std::uint32_t>(5 + i));
    return take.finish(0.5);
}

// One dealt card, in four slightly different voices so that a deal does not drone.
std::vector<std::int16_t> deal(int variant) {
    Take take(0.16);
    swish(take, 0.0, 0.07, 2000.0 + 300.0 * variant, 8000.0, 0.45, static_cast<std::uint32_t>(21 + variant));
    tap(take, 0.06, 520.0 + 40.0 * variant, 0.8, static_cast<std::uint32_t>(31 + variant));
    return take.finish(0.45);
}
std::vector<std::int16_t> deal_1() { return deal(0); }
std::vector<std::int16_t> deal_2() { return deal(1); }
std::vector<std::int16_t> deal_3() { return deal(2); }
std::vector<std::int16_t> deal_4() { return deal(3); }

// Cards turned from the stock: a flick and a light landing.
std::vector<std::int16_t> draw() {
    Take take(0.16);
    swish(take, 0.0, 0.06, 2500.0, 9000.0, 0.5, 41);
    tap(take, 0.05, 640.0, 0.6, 43);
    return take.finish(0.45);
}

// The waste turned back over: a long sweep of the whole pile.
std::vector<std::int16_t> recycle() {
    Take take(0.4);
    swish(take, 0.0, 0.3, 900.0, 6000.0, 0.8, 47);
    tap(take, 0.27, 420.0, 0.9, 49);
    return take.finish(0.5);
}

// Cards lifted: a small snap, rising.
std::vector<std::int16_t> pickup() {
    Take take(0.1);
    swish(take, 0.0, 0.025, 3000.0, 9000.0, 0.4, 53);
    take.add(Pluck{.frequency = note(E5), .length = 0.08, .damping = 0.99, .brightness = 0.5, .gain = 0.5, .seed = 55});
    return take.finish(0.4);
}

// Cards put down on a column.
std::vector<std::int16_t> drop() {
    Take take(0.12);
    tap(take, 0.0, 480.0, 1.0, 59);
    return take.finish(0.5);
}

// A card turned face up: a crisp flip.
std::vector<std::int16_t> flip() {
    Take take(0.1);
    swish(take, 0.0, 0.035, 3500.0, 10000.0, 0.6, 61);
    tap(take, 0.03, 760.0, 0.5, 67);
    return take.finish(0.42);
}

// A mallet note over a tap: one card home.
std::vector<std::int16_t> chime(int pitch, double peak, std::uint32_t seed) {
    Take take(0.35);
    tap(take, 0.0, 600.0, 0.6, seed);
    take.add(Tone{.hold = 0.05,
                  .frequency = note(pitch),
                  .timbre = mallet(),
                  .attack = 0.002,
                  .decay = 0.18,
                  .release = 0.12,
                  .gain = 0.7});
    return take.finish(peak);
}
std::vector<std::int16_t> home() { return chime(G5, 0.5, 71); }
std::vector<std::int16_t> finish_1() { return chime(C6, 0.42, 73); }
std::vector<std::int16_t> finish_2() { return chime(E6, 0.42, 79); }
std::vector<std::int16_t> finish_3() { return chime(G6, 0.42, 83); }

// A suit completed: a quick rising triad ringing out.
std::vector<std::int16_t> suit() {
    Take take(0.8);
    arpeggio(take, {C5, E5, G5, C6}, 0.06,
             Tone{.hold = 0.08, .timbre = bell(), .attack = 0.003, .decay = 0.35, .release = 0.2, .gain = 0.55});
    return take.finish(0.6);
}

// The win: an arpeggio climbing to a held major chord.
std::vector<std::int16_t> win() {
    Take take(1.5);
    arpeggio(take, {C5, E5, G5, C6, E6}, 0.09,
             Tone{.hold = 0.08, .timbre = mallet(), .attack = 0.003, .decay = 0.2, .release = 0.05, .gain = 0.7});
    chord(take, {C5, G5, C6, E6},
          Tone{.start = 0.5, .hold = 0.6, .timbre = bell(), .attack = 0.01, .decay = 0.7, .release = 0.3, .gain = 0.4});
    return take.finish(0.8);
}

// A bouncing card striking the floor: a dull, short knock.
std::vector<std::int16_t> bounce() {
    Take take(0.1);
    take.add(Tone{.hold = 0.02,
                  .frequency = 260.0,
                  .glide_to = 150.0,
                  .attack = 0.001,
                  .decay = 0.03,
                  .release = 0.03,
                  .gain = 0.8});
    swish(take, 0.0, 0.02, 800.0, 4000.0, 0.3, 89);
    return take.finish(0.45);
}

// A move taken back: a slide falling away.
std::vector<std::int16_t> undo() {
    Take take(0.25);
    swish(take, 0.0, 0.16, 1200.0, 5000.0, 0.5, 97);
    take.add(Tone{.start = 0.02,
                  .hold = 0.08,
                  .frequency = note(A5),
                  .glide_to = note(E5),
                  .timbre = triangle(),
                  .attack = 0.004,
                  .decay = 0.1,
                  .release = 0.06,
                  .gain = 0.5});
    return take.finish(0.45);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/solitaire/shuffle.wav", shuffle},
    {"sounds/solitaire/deal_1.wav", deal_1},
    {"sounds/solitaire/deal_2.wav", deal_2},
    {"sounds/solitaire/deal_3.wav", deal_3},
    {"sounds/solitaire/deal_4.wav", deal_4},
    {"sounds/solitaire/draw.wav", draw},
    {"sounds/solitaire/recycle.wav", recycle},
    {"sounds/solitaire/pickup.wav", pickup},
    {"sounds/solitaire/drop.wav", drop},
    {"sounds/solitaire/flip.wav", flip},
    {"sounds/solitaire/home.wav", home},
    {"sounds/solitaire/finish_1.wav", finish_1},
    {"sounds/solitaire/finish_2.wav", finish_2},
    {"sounds/solitaire/finish_3.wav", finish_3},
    {"sounds/solitaire/suit.wav", suit},
    {"sounds/solitaire/win.wav", win},
    {"sounds/solitaire/bounce.wav", bounce},
    {"sounds/solitaire/undo.wav", undo},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace solitaire::recipes
