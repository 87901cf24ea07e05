#include "soundgen/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Partials above this never get close enough to the Nyquist frequency to fold back as audible noise.
constexpr double kHighestPartial = 0.45 * kSampleRate;

std::size_t frames(double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate + 0.5); }

// A small fast generator with a fixed sequence per seed, so noise is the same on every build.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
    // Uniform in -1 to 1.
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

// First-order filters; `cutoff` in Hz.
class LowPass {
public:
    explicit LowPass(double cutoff) : factor_(1.0 - std::exp(-kTwoPi * cutoff / kSampleRate)) {}
    double step(double in) { return state_ += factor_ * (in - state_); }

private:
    double factor_;
    double state_ = 0.0;
};

class HighPass {
public:
    explicit HighPass(double cutoff) : low_(cutoff) {}
    double step(double in) { return in - low_.step(in); }

private:
    LowPass low_;
};

// A rise shaped like half a cosine: no corner at its start or end for the ear to hear as a click.
double rise(double t, double length) {
    if (length <= 0.0 || t >= length) return 1.0;
    if (t <= 0.0) return 0.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / length);
}

}  // namespace

double note(int semitones) { return 440.0 * std::exp2(semitones / 12.0); }

Timbre sine() { return {{1.0, 1.0, 1.0}}; }

Timbre soft_square() { return {{1, 1.0, 1.0}, {3, 1.0 / 3, 1.2}, {5, 1.0 / 5, 1.5}, {7, 1.0 / 7, 1.8}}; }

Timbre triangle() { return {{1, 1.0, 1.0}, {3, -1.0 / 9, 1.0}, {5, 1.0 / 25, 1.0}, {7, -1.0 / 49, 1.0}}; }

Timbre mallet() { return {{1, 1.0, 1.0}, {3.93, 0.25, 3.0}, {9.7, 0.06, 6.0}}; }

Timbre bell() { return {{1, 1.0, 1.0}, {2, 0.45, 1.4}, {3, 0.2, 2.0}, {4.07, 0.12, 2.8}}; }

Take::Take(double seconds) : samples_(frames(seconds), 0.0) {}

void Take::mix(std::size_t first, std::span<const double> samples) {
    for (std::size_t i = 0; i < samples.size() && first + i < samples_.size(); ++i) samples_[first + i] += samples[i];
}

void Take::add(const Tone& tone) {
    const std::size_t length = frames(tone.hold + tone.release);
    std::vector<double> out(length, 0.0);
    const double highest = std::max(tone.frequency, tone.glide_to) * std::exp2(tone.vibrato_semitones / 12.0);
    // One phase per partial, each kept within one turn: a shared phase wrapped at one turn would
    // jump for partials that are not whole multiples.
    std::vector<double> phases(tone.timbre.size(), 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double frequency = tone.frequency;
        if (tone.glide_to > 0.0) {
            frequency *= std::pow(tone.glide_to / tone.frequency, std::min(t / tone.hold, 1.0));
        }
        if (tone.vibrato_rate > 0.0) {
            frequency *= std::exp2(tone.vibrato_semitones / 12.0 * std::sin(kTwoPi * tone.vibrato_rate * t));
        }
        double release = 1.0;
        if (t > tone.hold) release = 1.0 - rise(t - tone.hold, tone.release);
        const double shape = rise(t, tone.attack) * release;
        double value = 0.0;
        for (std::size_t p = 0; p < tone.timbre.size(); ++p) {
            const Partial& partial = tone.timbre[p];
            if (partial.ratio * highest > kHighestPartial) continue;
            const double fall = std::exp(-t * partial.decay_speed / tone.decay);
            value += partial.amplitude * fall * std::sin(phases[p]);
            phases[p] = std::fmod(phases[p] + kTwoPi * partial.ratio * frequency / kSampleRate, kTwoPi);
        }
        out[i] = tone.gain * shape * value;
    }
    mix(frames(tone.start), out);
}

void Take::add(const Pluck& pluck) {
    const std::size_t length = frames(pluck.length);
    const auto period = std::max<std::size_t>(2, static_cast<std::size_t>(kSampleRate / pluck.frequency + 0.5));
    // The burst, with its high end rolled off by as much as the brightness asks.
    Random random(pluck.seed);
    LowPass soften(200.0 + 12000.0 * std::clamp(pluck.brightness, 0.0, 1.0));
    std::vector<double> line(period);
    for (double& value : line) value = soften.step(random.next());
    std::vector<double> out(length, 0.0);
    const double fade = 0.03;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t at = i % period;
        const double value = line[at];
        const double t = static_cast<double>(i) / kSampleRate;
        out[i] = pluck.gain * value * (1.0 - rise(t - (pluck.length - fade), fade)) * rise(t, 0.001);
        line[at] = pluck.damping * 0.5 * (value + line[(at + 1) % period]);
    }
    mix(frames(pluck.start), out);
}

void Take::add(const Noise& noise) {
    const std::size_t length = frames(noise.length);
    Random random(noise.seed);
    LowPass low(noise.high_cut);
    HighPass high(std::max(noise.low_cut, 1.0));
    std::vector<double> out(length, 0.0);
    const double fade = std::min(0.005, noise.length / 2);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double shape =
            rise(t, noise.attack) * std::exp(-t / noise.decay) * (1.0 - rise(t - (noise.length - fade), fade));
        out[i] = noise.gain * shape * high.step(low.step(random.next()));
    }
    mix(frames(noise.start), out);
}

std::vector<std::int16_t> Take::finish(double peak) const {
    std::vector<double> work = samples_;
    if (work.empty()) return {};
    double mean = 0.0;
    for (double value : work) mean += value;
    mean /= static_cast<double>(work.size());
    const std::size_t edge = std::min(frames(0.003), work.size() / 2);
    for (std::size_t i = 0; i < work.size(); ++i) {
        work[i] -= mean;
        const double from_end = static_cast<double>(work.size() - 1 - i);
        const double from_start = static_cast<double>(i);
        const double edge_length = static_cast<double>(edge);
        work[i] *= rise(from_start, edge_length) * rise(from_end, edge_length);
    }
    double loudest = 0.0;
    for (double value : work) loudest = std::max(loudest, std::abs(value));
    const double scale = loudest > 0.0 ? std::clamp(peak, 0.0, 1.0) / loudest : 0.0;
    std::vector<std::int16_t> out(work.size());
    for (std::size_t i = 0; i < work.size(); ++i) {
        const double value = std::clamp(std::round(work[i] * scale * 32767.0), -32767.0, 32767.0);
        out[i] = static_cast<std::int16_t>(value);
    }
    return out;
}

void arpeggio(Take& take, std::initializer_list<int> steps, double spacing, Tone shape) {
    const double first = shape.start;
    int i = 0;
    for (int step : steps) {
        shape.start = first + spacing * i++;
        shape.frequency = note(step);
        take.add(shape);
    }
}

void chord(Take& take, std::initializer_list<int> steps, Tone shape) {
    for (int step : steps) {
        shape.frequency = note(step);
        take.add(shape);
    }
}

void strike(Take& take, const Click& click, const Tone& body) {
    take.add(Noise{.start = body.start,
                   .length = 0.03,
                   .attack = 0.001,
                   .decay = 0.008,
                   .low_cut = click.low_cut,
                   .high_cut = click.high_cut,
                   .gain = click.gain,
                   .seed = click.seed});
    take.add(body);
}

}  // namespace soundgen
