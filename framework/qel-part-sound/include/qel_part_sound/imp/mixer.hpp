#pragma once
// The engine's voices and the pure steps of mixing one block of output. The mixer thread runs these
// under its lock; they touch nothing else, so they can be checked sample by sample.

#include "qel_part_sound/clip.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qel_part_sound::imp {

// 10 ms at the output rate.
inline constexpr std::size_t block_frames = 441;
inline constexpr std::size_t max_voices = 8;

struct StereoGains {
    float left = 0.0f;
    float right = 0.0f;

    friend bool operator==(const StereoGains&, const StereoGains&) = default;
};

struct Voice {
    std::uint64_t position = 0;
    // Gains at the start and at the end of the next block; a change becomes a linear ramp across it.
    StereoGains current;
    StereoGains target;
    // Start order: lower is older.
    std::uint64_t sequence = 0;
    std::shared_ptr<const SoundClip> clip;
    std::int32_t priority = 0;
    // The voice gives way: it fades to silence over one block and is then removed.
    bool stopping = false;
};

struct VoiceSet {
    std::vector<Voice> voices;
    std::uint64_t sequence = 0;
    // Drop what the server still buffers before the next write.
    bool flush = false;
};

// Interleaved stereo, left first.
using FloatBlock = std::array<float, 2 * block_frames>;
using PcmBlock = std::array<std::int16_t, 2 * block_frames>;

// The left and right gains of a sound at `gain` (at most 1) and `pan` (within -1 to 1).
StereoGains gains_for(float gain, float pan);

// Adds a voice for `clip` at full gain. When every voice is busy the lowest priority gives way
// (the oldest among equals), unless it outranks the new sound, which is then not played. Answers
// whether a voice was added; a clip without samples adds none.
bool add_voice(VoiceSet& set, std::shared_ptr<const SoundClip> clip, float gain, float pan, std::int32_t priority);

// Mixes one block of every voice into `block` (cleared first) and advances the voices.
void mix_block(std::vector<Voice>& voices, FloatBlock& block);

// Removes the voices that were stopping or have played their whole clip, keeping the others' order.
void remove_finished(std::vector<Voice>& voices);

// Clamps to -1 to 1 and scales to signed 16-bit, cutting toward zero; not-a-number gives 0.
PcmBlock to_pcm(const FloatBlock& block);

// Removes every voice at once, without a fade, and asks for the server's buffer to be dropped.
void clear_voices(VoiceSet& set);

}  // namespace qel_part_sound::imp
