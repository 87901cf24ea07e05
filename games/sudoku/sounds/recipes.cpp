// Sudoku: the board's own sounds. A pencil-light tap for a placed digit and its soft reverse for a
// cleared one, a paper flick for notes mode, a short slide down and up for undo and redo, a two-note
// chime for a checkpoint, and a calm rising cadence for a solved puzzle.

#include <cstdint>
#include <vector>

#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace sudoku::recipes {
namespace {

using namespace soundgen;
using namespace soundgen::notes;

// A digit set down: a short wooden tap with a bright click on top.
std::vector<std::int16_t> place() {
    Take take(0.12);
    take.add(Noise{.length = 0.02,
                   .attack = 0.001,
                   .decay = 0.006,
                   .low_cut = 2500.0,
                   .high_cut = 8000.0,
                   .gain = 0.4,
                   .seed = 71});
    take.add(Tone{
        .hold = 0.03, .frequency = note(A5), .timbre = mallet(), .attack = 0.002, .decay = 0.035, .release = 0.03});
    return take.finish(0.5);
}

// A digit taken back: the tap falling a fourth, softer.
std::vector<std::int16_t> clear() {
    Take take(0.14);
    take.add(Noise{.length = 0.03,
                   .attack = 0.002,
                   .decay = 0.01,
                   .low_cut = 1200.0,
                   .high_cut = 5000.0,
                   .gain = 0.35,
                   .seed = 73});
    take.add(Tone{.hold = 0.05,
                  .frequency = note(E5),
                  .glide_to = note(B4),
                  .timbre = triangle(),
                  .attack = 0.003,
                  .decay = 0.04,
                  .release = 0.03,
                  .gain = 0.8});
    return take.finish(0.42);
}

// Notes mode switched: a paper flick and a light pluck.
std::vector<std::int16_t> notes() {
    Take take(0.16);
    take.add(Noise{.length = 0.05,
                   .attack = 0.004,
                   .decay = 0.015,
                   .low_cut = 3000.0,
                   .high_cut = 10000.0,
                   .gain = 0.5,
                   .seed = 79});
    take.add(Pluck{.start = 0.01,
                   .frequency = note(D6),
                   .length = 0.12,
                   .damping = 0.99,
                   .brightness = 0.5,
                   .gain = 0.5,
                   .seed = 83});
    return take.finish(0.45);
}

// A step back or forward through the moves: a quick glide down or up.
std::vector<std::int16_t> slide(int from, int to) {
    Take take(0.16);
    take.add(Tone{.hold = 0.09,
                  .frequency = note(from),
                  .glide_to = note(to),
                  .timbre = soft_square(),
                  .attack = 0.004,
                  .decay = 0.08,
                  .release = 0.04,
                  .gain = 0.6});
    return take.finish(0.45);
}

std::vector<std::int16_t> undo() { return slide(G5, D5); }
std::vector<std::int16_t> redo() { return slide(D5, G5); }

// A checkpoint set: two bell notes a fifth apart.
std::vector<std::int16_t> checkpoint() {
    Take take(0.45);
    take.add(Tone{.hold = 0.08,
                  .frequency = note(C6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.18,
                  .release = 0.1,
                  .gain = 0.6});
    take.add(Tone{.start = 0.09,
                  .hold = 0.12,
                  .frequency = note(G6),
                  .timbre = bell(),
                  .attack = 0.003,
                  .decay = 0.22,
                  .release = 0.15,
                  .gain = 0.55});
    return take.finish(0.55);
}

// The puzzle solved: a rising arpeggio resolving on a warm major chord.
std::vector<std::int16_t> solved() {
    Take take(1.45);
    arpeggio(take, {C5, E5, G5, C6, E6}, 0.09,
             Tone{.hold = 0.08, .timbre = mallet(), .attack = 0.003, .decay = 0.18, .release = 0.06, .gain = 0.7});
    chord(take, {C5, E5, G5, C6},
          Tone{.start = 0.5,
               .hold = 0.55,
               .timbre = triangle(),
               .attack = 0.02,
               .decay = 0.7,
               .release = 0.35,
               .gain = 0.35,
               .vibrato_rate = 5.0,
               .vibrato_semitones = 0.05});
    return take.finish(0.8);
}

// clang-format off
constexpr Recipe kRecipes[] = {
    {"sounds/sudoku/place.wav", place},
    {"sounds/sudoku/clear.wav", clear},
    {"sounds/sudoku/notes.wav", notes},
    {"sounds/sudoku/undo.wav", undo},
    {"sounds/sudoku/redo.wav", redo},
    {"sounds/sudoku/checkpoint.wav", checkpoint},
    {"sounds/sudoku/solved.wav", solved},
};
// clang-format on

const RecipeTable kTable(kRecipes);

}  // namespace
}  // namespace sudoku::recipes
