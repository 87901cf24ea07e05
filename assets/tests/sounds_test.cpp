// The generated sounds as the program will meet them: read from where the built program looks for its
// assets and decoded by the sound output's own decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/sound.hpp"
#include "qel_part_sound/wav.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t little(const Bytes& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

struct Format {
    std::uint32_t tag = 0;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t bits = 0;
    friend bool operator==(const Format&, const Format&) = default;
};

// The decoder averages channels and widens samples, so the stored format is read from the header.
std::optional<Format> stored_format(const Bytes& bytes) {
    if (bytes.size() < 12 || !std::equal(bytes.begin(), bytes.begin() + 4, "RIFF")) return std::nullopt;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = little(bytes, at + 4, 4);
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4, "fmt ") &&
            size >= 16 && at + 8 + 16 <= bytes.size()) {
            return Format{little(bytes, at + 8, 2), little(bytes, at + 10, 2), little(bytes, at + 12, 4),
                          little(bytes, at + 22, 2)};
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

const std::filesystem::path kAssets = QUINDLE_ASSETS_DIR;

TEST(GeneratedSounds, EachIsShortCleanMono16BitAudioThatTheProgramDecodes) {
    std::vector<std::string_view> names(gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end());
    for (std::string_view game_sound :
         {"sounds/2048/slide.wav", "sounds/2048/merge_m.wav", "sounds/2048/merge_l.wav", "sounds/2048/undo.wav",
          "sounds/2048/won.wav", "sounds/mines/reveal.wav", "sounds/mines/chord.wav", "sounds/mines/flag.wav",
          "sounds/mines/unflag.wav", "sounds/mines/boom.wav", "sounds/mines/win.wav"}) {
        names.push_back(game_sound);
    }
    std::set<Bytes> distinct;
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        const std::optional<Bytes> bytes = read_file(kAssets / name);
        ASSERT_TRUE(bytes) << "not generated where the program looks for it";
        distinct.insert(*bytes);
        EXPECT_EQ(stored_format(*bytes), (Format{.tag = 1, .channels = 1, .rate = 44100, .bits = 16}));

        const auto decoded = qel_part_sound::decode_wav(*bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->sample_rate, 44100u);
        const std::vector<float>& samples = decoded->samples;
        const double seconds = static_cast<double>(samples.size()) / 44100.0;
        EXPECT_GE(seconds, 0.03);
        EXPECT_LE(seconds, 1.5);
        ASSERT_FALSE(samples.empty());

        float peak = 0.0f;
        for (float sample : samples) peak = std::max(peak, std::abs(sample));
        EXPECT_LT(peak, 0.95f) << "clipped or without headroom";
        EXPECT_GT(peak, 0.3f) << "too quiet to hear beside the other sounds";
        // Starting or stopping away from rest is heard as a click.
        EXPECT_LT(std::abs(samples.front()), 0.01f);
        EXPECT_LT(std::abs(samples.back()), 0.01f);
    }
    EXPECT_EQ(distinct.size(), names.size()) << "two sounds are the same file";
}

TEST(SharedSounds, TheReadyMadeEffectsPlaySharedSoundsAtOnceAtFullVolume) {
    const gamekit::SoundEffect effects[] = {
        gamekit::SOUND_SELECT,      gamekit::SOUND_TICK,        gamekit::SOUND_PLUCK, gamekit::SOUND_START,
        gamekit::SOUND_SUCCESS,     gamekit::SOUND_WARNING,     gamekit::SOUND_HINT,  gamekit::SOUND_LETDOWN,
        gamekit::SOUND_OVER_ARCADE, gamekit::SOUND_OVER_PUZZLE,
    };
    for (const gamekit::SoundEffect& effect : effects) {
        SCOPED_TRACE(std::string(effect.path.view()));
        EXPECT_NE(std::find(gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end(), effect.path.view()),
                  gamekit::SHARED_SOUNDS.end());
        EXPECT_EQ(effect.delay_ms, 0u);
        EXPECT_EQ(effect.volume, 1.0f);
        EXPECT_FALSE(effect.haptic_pattern.pulses().empty());
    }
}

}  // namespace
