#pragma once
// The few instruments the program's sounds are made of: tones built from partials with an envelope,
// plucked strings and filtered noise, mixed into one mono take and finished as 16-bit WAV at the
// output rate of the sound engine. Everything is deterministic: the same recipe gives the same bytes.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace soundgen {

inline constexpr std::uint32_t kSampleRate = 44100;

// Equal-tempered notes, counted in semitones from A4 = 440 Hz, in the range the sounds use. Every
// game's recipes pick from this one scale so that the program's sounds share a key.
namespace notes {
inline constexpr int Bb3 = -11, B3 = -10;
inline constexpr int C4 = -9, D4 = -7, Eb4 = -6, E4 = -5, F4 = -4, G4 = -2, A4 = 0, B4 = 2;
inline constexpr int C5 = 3, D5 = 5, E5 = 7, F5 = 8, G5 = 10, A5 = 12, B5 = 14;
inline constexpr int C6 = 15, D6 = 17, E6 = 19, F6 = 20, G6 = 22, A6 = 24, B6 = 26;
}  // namespace notes

// The frequency in Hz of the note `semitones` away from A4.
double note(int semitones);

// One component of a tone: a multiple of the played frequency, its loudness, and how much faster
// than the tone's own decay it dies away (higher partials of struck things fade first).
struct Partial {
    double ratio = 1.0;
    double amplitude = 1.0;
    double decay_speed = 1.0;
};

using Timbre = std::vector<Partial>;

Timbre sine();
// Odd harmonics falling as 1/k: hollow and reedy, for retro game tones. Kept to a few partials so it
// never buzzes.
Timbre soft_square();
// Odd harmonics falling as 1/k²: mellow, between sine and square.
Timbre triangle();
// A struck bar: the fundamental with the fourth and tenth partials of a tuned bar, which die fast.
Timbre mallet();
// A small bell: harmonics with a slightly stretched upper partial, ringing.
Timbre bell();

struct Tone {
    double start = 0.0;  // seconds into the take
    double hold = 0.1;   // seconds from the start to the beginning of the release
    double frequency = 440.0;
    // The frequency reached at the end of the hold (glide on a logarithmic scale); 0 keeps it steady.
    double glide_to = 0.0;
    Timbre timbre = sine();
    double attack = 0.004;  // seconds of rise from silence
    double decay = 1e9;     // time constant of the exponential fall, in seconds
    double release = 0.02;  // seconds of fade to silence after the hold
    double gain = 1.0;
    double vibrato_rate = 0.0;       // Hz
    double vibrato_semitones = 0.0;  // peak deviation
};

// Karplus-Strong string: a burst of noise circulating in a delay line one period long, softened on
// every pass.
struct Pluck {
    double start = 0.0;
    double frequency = 440.0;
    double length = 0.3;      // seconds, the last 30 ms faded out
    double damping = 0.996;   // loss per pass; lower dies faster
    double brightness = 0.7;  // 0 to 1: how much of the burst's high end is kept
    double gain = 1.0;
    std::uint32_t seed = 1;
};

struct Noise {
    double start = 0.0;
    double length = 0.05;
    double attack = 0.001;
    double decay = 0.01;        // time constant of the fall
    double low_cut = 0.0;       // Hz; 0 keeps everything
    double high_cut = 20000.0;  // Hz
    double gain = 1.0;
    std::uint32_t seed = 1;
};

// A mono take being built; everything added is summed.
class Take {
public:
    explicit Take(double seconds);

    void add(const Tone& tone);
    void add(const Pluck& pluck);
    void add(const Noise& noise);

    // The take as 16-bit samples: its offset removed, faded in and out over a few milliseconds so it
    // starts and ends at rest, and scaled so that its loudest sample is `peak` of full scale.
    std::vector<std::int16_t> finish(double peak) const;

private:
    void mix(std::size_t first, std::span<const double> samples);

    std::vector<double> samples_;
};

// Notes played one after another, `spacing` seconds apart from `shape.start`: each is `shape` at its
// own pitch (`steps` counted as for `note`).
void arpeggio(Take& take, std::initializer_list<int> steps, double spacing, Tone shape);
// Notes struck together: each is `shape` at its own pitch.
void chord(Take& take, std::initializer_list<int> steps, Tone shape);

// The click of something struck: 30 ms of noise in the band from `low_cut` to `high_cut` Hz, rising
// in a millisecond and gone in about ten.
struct Click {
    double low_cut = 0.0;
    double high_cut = 20000.0;
    double gain = 1.0;
    std::uint32_t seed = 1;
};
// A knock, tap or bar struck at `body.start`: the click and, under it, the struck body's tone.
void strike(Take& take, const Click& click, const Tone& body);

}  // namespace soundgen
