// Random and damaged files for the decoder: each must give samples in range or an error message,
// never a crash or a read outside the input (the sanitizer build checks the latter).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "qel_part_sound/wav.hpp"
#include "wav_builder.hpp"

namespace {

using namespace sound_test;

const std::set<std::string> known_errors{"not a WAV file",
                                         "no fmt chunk",
                                         "fmt chunk too short",
                                         "no data chunk",
                                         "no channels or no sample rate",
                                         "not 8-, 16-, 24- or 32-bit PCM or 32-bit float"};

// Decodes `file` in a buffer of exactly its size and checks the outcome.
void check(const Bytes& file) {
    const std::vector<std::uint8_t> exact(file.begin(), file.end());
    const auto result = qel_part_sound::decode_wav(exact);
    if (!result) {
        ASSERT_TRUE(known_errors.contains(std::string(result.error()))) << result.error();
        return;
    }
    ASSERT_GT(result->sample_rate, 0u);
    ASSERT_LE(result->samples.size(), exact.size());
    for (float sample : result->samples) ASSERT_TRUE(std::isfinite(sample) && sample >= -1.0f && sample <= 1.0f);
    // Resampling is bounded by the output length, so only short results are taken through it.
    const std::uint64_t output_length = 44100ull * result->samples.size() / result->sample_rate;
    if (output_length > 200000) return;
    const std::vector<float> resampled = qel_part_sound::resample(*result, 44100);
    ASSERT_EQ(resampled.size(), result->samples.empty() ? 0 : std::max<std::uint64_t>(output_length, 1));
    for (float sample : resampled) ASSERT_TRUE(std::isfinite(sample) && sample >= -1.0f && sample <= 1.0f);
}

std::vector<Bytes> seeds() {
    Bytes pcm;
    for (int i = 0; i < 24; ++i) pcm.push_back(static_cast<std::uint8_t>(i * 37));
    return {
        riff({fmt_chunk(1, 1, 8000, 8), data(pcm)}),
        riff({fmt_chunk(1, 2, 44100, 16), data(pcm)}),
        riff({fmt_chunk(1, 2, 48000, 24), data(pcm)}),
        riff({fmt_chunk(3, 1, 22050, 32), Chunk{"LIST", {1, 2, 3}}, data(pcm)}),
        riff({Chunk{"fmt ", fmt_body(0xFFFE, 2, 96000, 32, 1)}, data(pcm)}),
    };
}

TEST(WavFuzz, RandomBytesNeverCrashTheDecoder) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (int round = 0; round < 20000; ++round) {
        Bytes file(static_cast<std::size_t>(length(random)));
        for (std::uint8_t& b : file) b = static_cast<std::uint8_t>(byte(random));
        // Half of them get a valid header, so the chunk walk is reached.
        if (round % 2 == 0 && file.size() >= 12) {
            const char header[] = "RIFF\0\0\0\0WAVE";
            std::copy(header, header + 12, file.begin());
        }
        check(file);
        if (HasFatalFailure()) return;
    }
}

TEST(WavFuzz, DamagedFilesNeverCrashTheDecoder) {
    std::mt19937 random(7);
    const std::vector<Bytes> originals = seeds();
    for (int round = 0; round < 20000; ++round) {
        Bytes file = originals[static_cast<std::size_t>(round) % originals.size()];
        const int damage = std::uniform_int_distribution<int>(1, 6)(random);
        for (int d = 0; d < damage; ++d) {
            const auto at = std::uniform_int_distribution<std::size_t>(0, file.size() - 1)(random);
            switch (std::uniform_int_distribution<int>(0, 3)(random)) {
                case 0:
                    file[at] = static_cast<std::uint8_t>(random());
                    break;
                case 1:
                    file[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    break;
                case 2:
                    file.resize(std::max<std::size_t>(at, 1));
                    break;
                default:
                    file[at] = (random() % 2) ? 0xFF : 0x00;
                    break;
            }
        }
        check(file);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
