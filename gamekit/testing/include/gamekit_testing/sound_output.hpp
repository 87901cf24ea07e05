#pragma once
// Sound output for tests that never reaches a server, and clips that name themselves by length:
// the sound with index i is mono 16-bit audio of (output rate + i) frames, so a voice's clip length
// tells which sound it plays.

#include "qel_part_sound/imp/engine.hpp"
#include "qel_part_sound/imp/mixer.hpp"
#include "qel_part_sound/imp/pulse.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_part_sound/wav.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace gamekit::test {

// The stand-in server never finishes opening a stream: the mixer thread of every engine stays parked
// in that call, so each voice a play starts stays in the engine where the test can see it.
inline pa_simple* never_opens(const char*, const char*, pa_stream_direction_t, const char*, const char*,
                              const pa_sample_spec*, const pa_channel_map*, const pa_buffer_attr*, int*) {
    static auto* const parked = new std::pair<std::mutex, std::condition_variable>();
    std::unique_lock lock(parked->first);
    parked->second.wait(lock, [] { return false; });
    return nullptr;
}
inline int no_write(pa_simple*, const void*, std::size_t, int*) { return -1; }
inline int no_flush(pa_simple*, int*) { return -1; }
inline void no_free(pa_simple*) {}
inline std::optional<qel_part_sound::imp::PulseApi> parked_server() {
    return qel_part_sound::imp::PulseApi{never_opens, no_write, no_flush, no_free};
}

inline std::size_t frames_of(std::size_t index) { return qel_part_sound::output_rate + index; }

// Settles the mixer of this thread's engine before anything plays on it. Woken by its engine's
// first voice, the mixer mixes one block of what is playing then, dropping the voices that gave way
// to newer ones, and only then reaches the stand-in server, where it stays. When that block is
// mixed depends on how soon the mixer thread runs, so whether a voice that gave way is still seen
// would follow the pace of the machine. Woken here by a silent voice of its own, taken away once
// the mixer has mixed it, the mixer has had its one block before the test plays anything: every
// voice started afterwards stays in the engine, those that gave way marked as stopping. A thread
// whose engine already runs is left as it is.
inline void park_mixer() {
    namespace imp = qel_part_sound::imp;
    if (imp::engine_snapshot().running) return;
    imp::play("the mixer's first block", 0.0f, 0.0f, 0);
    // A bound on the wait for the mixer thread, not a measure of anything: it only turns a mixer
    // that never runs into a clear failure rather than a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        const imp::EngineSnapshot engine = imp::engine_snapshot();
        // Mixed (its place moved on), or dropped by a mixer that found no server at all.
        if (engine.voices.empty() || engine.voices.front().position > 0) break;
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the sound mixer never mixed its first block");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    imp::stop_all();
}

inline std::vector<std::uint8_t> mono_wav(std::size_t frames) {
    return qel_part_sound::encode_mono16_wav(std::vector<std::int16_t>(frames, 8000), qel_part_sound::output_rate);
}

struct Played {
    std::string name;
    qel_part_sound::imp::StereoGains gains;

    friend bool operator==(const Played&, const Played&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Played& played) {
        return out << played.name << " at " << played.gains.left << "/" << played.gains.right;
    }
};

inline Played at(std::string_view name, float volume) {
    return {std::string(name), qel_part_sound::imp::gains_for(volume, 0.0f)};
}

// What the calling thread's engine plays, oldest first, named from `names` by clip length.
template <class Names>
std::vector<Played> playing_of(const Names& names) {
    std::vector<Played> result;
    for (const qel_part_sound::imp::Voice& voice : qel_part_sound::imp::engine_snapshot().voices) {
        std::string name = "?";
        std::size_t i = 0;
        for (const auto& candidate : names) {
            if (voice.clip->samples.size() == frames_of(i)) name = std::string(candidate);
            ++i;
        }
        result.push_back({name, voice.target});
    }
    return result;
}

}  // namespace gamekit::test
