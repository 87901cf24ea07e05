#include "qel_part_sound/imp/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qel_part_sound::imp;
using qel_part_sound::SoundClip;

std::shared_ptr<const SoundClip> clip_of(std::vector<float> samples) {
    return std::make_shared<const SoundClip>(SoundClip{std::move(samples)});
}

std::shared_ptr<const SoundClip> constant_clip(std::size_t length, float value) {
    return clip_of(std::vector<float>(length, value));
}

TEST(Mixer, GainsFollowPanAndGain) {
    struct Case {
        float gain, pan;
        StereoGains expected;
    } cases[] = {
        {1.0f, 0.0f, {1.0f, 1.0f}}, {0.8f, -1.0f, {0.8f, 0.0f}}, {0.8f, 1.0f, {0.0f, 0.8f}},
        {0.6f, 0.5f, {0.3f, 0.6f}}, {0.6f, -0.5f, {0.6f, 0.3f}},
    };
    for (const Case& c : cases) {
        const StereoGains gains = gains_for(c.gain, c.pan);
        EXPECT_FLOAT_EQ(gains.left, c.expected.left) << c.gain << " " << c.pan;
        EXPECT_FLOAT_EQ(gains.right, c.expected.right) << c.gain << " " << c.pan;
    }
}

TEST(Mixer, TwoVoicesAddUpSampleBySample) {
    VoiceSet set;
    std::vector<float> ramp(500);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.0f;
    ASSERT_TRUE(add_voice(set, clip_of(ramp), 1.0f, -1.0f, 0));             // left only
    ASSERT_TRUE(add_voice(set, constant_clip(100, 0.25f), 0.5f, 0.0f, 0));  // both sides, 100 samples
    FloatBlock block;
    mix_block(set.voices, block);
    for (std::size_t m = 0; m < block_frames; ++m) {
        const float second = m < 100 ? 0.125f : 0.0f;
        EXPECT_FLOAT_EQ(block[2 * m], ramp[m] + second) << m;
        EXPECT_FLOAT_EQ(block[2 * m + 1], second) << m;
    }
    remove_finished(set.voices);
    ASSERT_EQ(set.voices.size(), 1u);
    EXPECT_EQ(set.voices[0].position, block_frames);

    // The rest of the ramp plays in the next block, then silence, then the voice is gone.
    mix_block(set.voices, block);
    EXPECT_FLOAT_EQ(block[0], ramp[441]);
    EXPECT_FLOAT_EQ(block[2 * 58], ramp[499]);
    EXPECT_EQ(block[2 * 59], 0.0f);
    remove_finished(set.voices);
    EXPECT_TRUE(set.voices.empty());
}

TEST(Mixer, AStoppingVoiceFadesLinearlyOverOneBlockAndIsRemoved) {
    VoiceSet set;
    ASSERT_TRUE(add_voice(set, constant_clip(2000, 1.0f), 1.0f, 0.0f, 0));
    set.voices[0].stopping = true;
    FloatBlock block;
    mix_block(set.voices, block);
    EXPECT_FLOAT_EQ(block[0], 1.0f);
    EXPECT_NEAR(block[2 * 220], 1.0f - 220.0f / 441.0f, 1e-6);
    EXPECT_NEAR(block[2 * 440 + 1], 1.0f / 441.0f, 1e-6);
    remove_finished(set.voices);
    EXPECT_TRUE(set.voices.empty());
}

TEST(Mixer, ANinthVoiceStealsByPriorityThenAge) {
    struct Case {
        std::string name;
        std::int32_t ninth_priority;
        bool played;
    } cases[] = {{"equal priority takes the oldest", 0, true},
                 {"lower priority is dropped", -1, false},
                 {"higher priority takes the oldest", 1, true}};
    for (const Case& c : cases) {
        VoiceSet set;
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(add_voice(set, constant_clip(1000, 0.1f), 1.0f, 0.0f, 0));
        EXPECT_EQ(add_voice(set, constant_clip(1000, 0.1f), 1.0f, 0.0f, c.ninth_priority), c.played) << c.name;
        ASSERT_EQ(set.voices.size(), c.played ? 9u : 8u) << c.name;
        EXPECT_EQ(set.voices[0].stopping, c.played) << c.name;
        for (std::size_t i = 1; i < set.voices.size(); ++i) EXPECT_FALSE(set.voices[i].stopping) << c.name << i;
    }
}

TEST(Mixer, TheLowestPriorityGivesWayAndStoppingVoicesDoNotCount) {
    VoiceSet set;
    const std::int32_t priorities[] = {3, 1, 2, 1, 5, 4, 6, 7};
    for (std::int32_t p : priorities) ASSERT_TRUE(add_voice(set, constant_clip(1000, 0.1f), 1.0f, 0.0f, p));
    ASSERT_TRUE(add_voice(set, constant_clip(1000, 0.1f), 1.0f, 0.0f, 2));
    EXPECT_TRUE(set.voices[1].stopping);  // the older of the two priority-1 voices
    ASSERT_TRUE(add_voice(set, constant_clip(1000, 0.1f), 1.0f, 0.0f, 2));
    EXPECT_TRUE(set.voices[3].stopping);
    // A newer voice of equal priority is never chosen before an older one.
    ASSERT_TRUE(add_voice(set, constant_clip(1000, 0.1f), 1.0f, 0.0f, 2));
    EXPECT_TRUE(set.voices[2].stopping);
    EXPECT_EQ(set.voices.size(), 11u);
    EXPECT_EQ(set.voices.back().sequence, 11u);
}

TEST(Mixer, AnEmptyClipStartsNoVoice) {
    VoiceSet set;
    EXPECT_FALSE(add_voice(set, constant_clip(0, 0.0f), 1.0f, 0.0f, 0));
    EXPECT_TRUE(set.voices.empty());
    EXPECT_EQ(set.sequence, 0u);
}

TEST(Mixer, EightLoudVoicesSaturateWithoutWrapping) {
    for (const float loudness : {1.0f, -1.0f}) {
        VoiceSet set;
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(add_voice(set, constant_clip(441, loudness), 1.0f, 0.0f, 0));
        FloatBlock block;
        mix_block(set.voices, block);
        EXPECT_FLOAT_EQ(block[0], 8.0f * loudness);
        for (std::int16_t value : to_pcm(block)) EXPECT_EQ(value, loudness > 0 ? 32767 : -32767);
    }
}

TEST(Mixer, PcmConversionClampsCutsTowardZeroAndZeroesNan) {
    FloatBlock block{};
    block[0] = 0.5f;
    block[1] = -0.5f;
    block[2] = 2.0f;
    block[3] = -7.0f;
    block[4] = std::numeric_limits<float>::quiet_NaN();
    block[5] = 1.0f / 32767.0f * 1.9f;
    block[6] = std::numeric_limits<float>::infinity();
    const PcmBlock pcm = to_pcm(block);
    EXPECT_EQ(pcm[0], 16383);
    EXPECT_EQ(pcm[1], -16383);
    EXPECT_EQ(pcm[2], 32767);
    EXPECT_EQ(pcm[3], -32767);
    EXPECT_EQ(pcm[4], 0);
    EXPECT_EQ(pcm[5], 1);
    EXPECT_EQ(pcm[6], 32767);
}

TEST(Mixer, ClearingRemovesAtOnceAndAsksForAFlush) {
    VoiceSet set;
    ASSERT_TRUE(add_voice(set, constant_clip(1000, 0.5f), 1.0f, 0.0f, 0));
    clear_voices(set);
    EXPECT_TRUE(set.voices.empty());
    EXPECT_TRUE(set.flush);
}

}  // namespace
