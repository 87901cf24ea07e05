#pragma once
// Decoding RIFF/WAVE files into the sound part's one internal format (mono 32-bit float samples in
// -1 to 1) and bringing them to the output rate. Both are pure and keep no state.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

namespace qel_part_sound {

struct DecodedSound {
    // One value per frame: the average of the frame's channels.
    std::vector<float> samples;
    // Frames per second as the file states it.
    std::uint32_t sample_rate = 0;
};

// Accepts integer PCM of 8, 16, 24 and 32 bits and 32-bit IEEE float, plain or in the extensible
// format. Every malformed or unsupported file gives one of a fixed set of English messages.
std::expected<DecodedSound, std::string_view> decode_wav(std::span<const std::uint8_t> bytes);

// A canonical RIFF/WAVE file: integer PCM, one channel, 16 bits, at `sample_rate`. The program's own
// sounds are written in this form, which `decode_wav` reads without conversion of bit depth.
std::vector<std::uint8_t> encode_mono16_wav(std::span<const std::int16_t> samples, std::uint32_t sample_rate);

// Linear interpolation from the sound's rate to `target_rate`; the input is consumed. A sound
// already at the target rate, or without samples, is given back unchanged.
std::vector<float> resample(DecodedSound sound, std::uint32_t target_rate);

}  // namespace qel_part_sound
