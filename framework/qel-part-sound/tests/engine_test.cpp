#include "qel_part_sound/imp/engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_pulse.hpp"
#include "log_capture.hpp"
#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/sound.hpp"
#include "wav_builder.hpp"

namespace {

using namespace std::chrono_literals;
using namespace sound_test;
using qel_part_sound::PlayOptions;
using qel_part_sound::imp::engine_snapshot;
using qel_part_sound::imp::StereoGains;

// Serves WAV files by name and counts how often each is asked for.
class Assets {
public:
    explicit Assets(std::map<std::string, Bytes> files) : files_(std::move(files)) {
        qel_part_sound::imp::set_asset_source([this](std::string_view name) -> std::optional<Bytes> {
            std::lock_guard lock(mutex_);
            ++reads_[std::string(name)];
            auto found = files_.find(std::string(name));
            if (found == files_.end()) return std::nullopt;
            return found->second;
        });
    }
    ~Assets() { qel_part_sound::imp::set_asset_source(nullptr); }
    int reads(const std::string& name) {
        std::lock_guard lock(mutex_);
        return reads_[name];
    }
    int total_reads() {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [name, count] : reads_) total += count;
        return total;
    }

private:
    std::mutex mutex_;
    std::map<std::string, Bytes> files_;
    std::map<std::string, int> reads_;
};

// Engines belong to the thread that plays, so each test plays from a thread of its own.
template <class Body>
void on_fresh_thread(Body body) {
    std::thread(body).join();
}

Bytes constant_wav(std::size_t frames, std::int16_t value, std::uint32_t rate = 44100) {
    return mono16(rate, std::vector<std::int16_t>(frames, value));
}

std::size_t voice_count() { return engine_snapshot().voices.size(); }

class SoundEngine : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake_pulse::quiesce());
        // Forgets the play times of earlier tests (the test thread itself has no engine).
        qel_part_sound::reset();
        qel_part_sound::imp::set_pulse_loader(fake_pulse::loader);
        // The mixer stays inside its first open until released, so the voices can be looked at.
        fake_pulse::set_behaviour({.hold_open = true});
        clear_log();
    }
    void TearDown() override {
        EXPECT_TRUE(fake_pulse::quiesce());
        qel_part_sound::imp::set_pulse_loader(nullptr);
    }
};

TEST_F(SoundEngine, MixesAVoiceIntoTheServerStreamAndClosesItAfterTwoSecondsOfSilence) {
    fake_pulse::set_behaviour({});
    // 441 frames at 22050 Hz: 882 samples at the output rate, two blocks.
    Assets assets({{"sounds/test/tone.wav", constant_wav(441, 16384, 22050)}});
    on_fresh_thread([] { qel_part_sound::play("sounds/test/tone.wav", {.gain = 0.5f, .pan = -1.0f}); });
    ASSERT_TRUE(fake_pulse::wait_until([](const fake_pulse::Record& r) { return r.frees == 1; }));
    const fake_pulse::Record record = fake_pulse::record();
    EXPECT_EQ(record.opens, 1);
    EXPECT_EQ(record.client_name, "qel-part-sound_tests");
    EXPECT_EQ(record.stream_name, "sound effects");
    EXPECT_EQ(record.direction, 1);
    EXPECT_EQ(record.format.format, 3);
    EXPECT_EQ(record.format.rate, 44100u);
    EXPECT_EQ(record.format.channels, 2u);
    EXPECT_EQ(record.attributes.tlength, 8820u);
    for (std::uint32_t other : {record.attributes.maxlength, record.attributes.prebuf, record.attributes.minreq,
                                record.attributes.fragsize}) {
        EXPECT_EQ(other, 0xFFFFFFFFu);
    }
    // Two blocks of sound, then 200 silent ones, then the stream is closed without a further write.
    ASSERT_EQ(record.writes, 202);
    for (int b = 0; b < 2; ++b) {
        ASSERT_EQ(record.blocks[b].size(), 882u);
        for (std::size_t m = 0; m < 441; ++m) {
            ASSERT_EQ(record.blocks[b][2 * m], 8191) << b << " " << m;  // 0.5 x 0.5 x 32767, cut
            ASSERT_EQ(record.blocks[b][2 * m + 1], 0) << b << " " << m;
        }
    }
    for (int b = 2; b < 202; ++b) {
        for (std::int16_t value : record.blocks[b]) ASSERT_EQ(value, 0) << b;
    }
}

TEST_F(SoundEngine, TheSameNameWithin40MsStartsOneVoiceAndOtherNamesAreNotHeldBack) {
    Assets assets({{"sounds/shared/tap.wav", constant_wav(44100, 1000)},
                   {"sounds/shared/select.wav", constant_wav(44100, 1000)}});
    // The guard reads a clock the test moves, so a slow run (sanitizers, a loaded machine) cannot
    // stretch the gap between two plays.
    auto now = std::make_shared<std::atomic<std::int64_t>>(0);
    qel_part_sound::imp::set_guard_clock(
        [now] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now->load())); });
    on_fresh_thread([now] {
        const std::vector<std::string> names{"sounds/shared/tap.wav", "sounds/shared/select.wav"};
        qel_part_sound::preload(names);
        qel_part_sound::play("sounds/shared/tap.wav", {});
        now->store(39);
        qel_part_sound::play("sounds/shared/tap.wav", {});
        qel_part_sound::play("sounds/shared/select.wav", {});
        EXPECT_EQ(voice_count(), 2u);
        now->store(45);
        qel_part_sound::play("sounds/shared/tap.wav", {});
        EXPECT_EQ(voice_count(), 3u);
    });
    qel_part_sound::imp::set_guard_clock(nullptr);
    EXPECT_EQ(count_logged("play sounds/shared/tap.wav"), 2);
    EXPECT_EQ(assets.reads("sounds/shared/tap.wav"), 1);
}

TEST_F(SoundEngine, GainAndPanAreCheckedBeforeTheVoiceStarts) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        PlayOptions options;
        std::optional<StereoGains> expected;
    } cases[] = {
        {{.gain = 0.0f}, std::nullopt},
        {{.gain = -1.0f}, std::nullopt},
        {{.gain = nan}, std::nullopt},
        {{.gain = 3.0f}, StereoGains{1.0f, 1.0f}},
        {{.gain = 0.8f, .pan = -1.0f}, StereoGains{0.8f, 0.0f}},
        {{.gain = 0.8f, .pan = 1.0f}, StereoGains{0.0f, 0.8f}},
        {{.gain = 0.8f, .pan = 0.5f}, StereoGains{0.4f, 0.8f}},
        {{.gain = 0.8f, .pan = 7.0f}, StereoGains{0.0f, 0.8f}},
        {{.gain = 0.8f, .pan = inf}, StereoGains{0.8f, 0.8f}},
        {{.gain = 0.8f, .pan = nan}, StereoGains{0.8f, 0.8f}},
    };
    std::map<std::string, Bytes> files;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        files["sounds/test/" + std::to_string(i) + ".wav"] = constant_wav(44100, 1000);
    Assets assets(files);
    on_fresh_thread([&] {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::string name = "sounds/test/" + std::to_string(i) + ".wav";
            qel_part_sound::reset();
            qel_part_sound::play(name, cases[i].options);
            const auto voices = engine_snapshot().voices;
            if (!cases[i].expected) {
                EXPECT_TRUE(voices.empty()) << i;
                // A refused gain does not count as a play: the same name plays right after.
                qel_part_sound::play(name, {});
                EXPECT_EQ(voice_count(), 1u) << i;
                continue;
            }
            ASSERT_EQ(voices.size(), 1u) << i;
            EXPECT_FLOAT_EQ(voices[0].target.left, cases[i].expected->left) << i;
            EXPECT_FLOAT_EQ(voices[0].target.right, cases[i].expected->right) << i;
            EXPECT_EQ(voices[0].current, voices[0].target) << i;
        }
    });
}

TEST_F(SoundEngine, ResetStopsEverythingAndLetsTheSameNamePlayAtOnce) {
    fake_pulse::set_behaviour({.write_delay = 2ms});
    Assets assets({{"sounds/test/long.wav", constant_wav(441000, 1000)}});
    on_fresh_thread([&] {
        qel_part_sound::play("sounds/test/long.wav", {});
        ASSERT_TRUE(fake_pulse::wait_until([](const fake_pulse::Record& r) { return r.writes >= 1; }));
        qel_part_sound::reset();
        const auto after_reset = engine_snapshot();
        EXPECT_TRUE(after_reset.voices.empty());
        EXPECT_EQ(after_reset.cached_clips, 0u);
        ASSERT_TRUE(fake_pulse::wait_until([](const fake_pulse::Record& r) { return r.flushes == 1; }));
        qel_part_sound::play("sounds/test/long.wav", {});
        EXPECT_EQ(engine_snapshot().cached_clips, 1u);
    });
    EXPECT_EQ(count_logged("play sounds/test/long.wav"), 2);
    // The clip cache was emptied, so the second play read the asset again.
    EXPECT_EQ(assets.reads("sounds/test/long.wav"), 2);
}

TEST_F(SoundEngine, AMissingAssetIsReportedOnceAndTriedAgainAtEachPlay) {
    Assets assets({});
    const std::string name = "sounds/test/missing.wav";
    on_fresh_thread([&] {
        const std::vector<std::string> names{name};
        qel_part_sound::preload(names);
        qel_part_sound::play(name, {});
        qel_part_sound::reset();
        qel_part_sound::play(name, {});
        EXPECT_TRUE(engine_snapshot().voices.empty());
    });
    EXPECT_EQ(count_logged(name + ": no such bundled asset"), 1);
    EXPECT_EQ(assets.reads(name), 3);
    for (const LoggedLine& line : logged()) {
        if (line.message == name + ": no such bundled asset") {
            EXPECT_EQ(line.level, qel::log::Level::Warn);
            EXPECT_EQ(line.target, "qel_part_sound");
        }
    }
}

TEST_F(SoundEngine, BadFilesAreReportedOnceWithTheDecodersMessageAndPlayNothing) {
    Bytes lying_rate = riff({fmt_chunk(1, 1, 1, 16), data(Bytes(2 * 400, 0))});
    Assets assets({{"sounds/test/text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}},
                   {"sounds/test/float64.wav", riff({fmt_chunk(3, 1, 8000, 64), data(Bytes(16, 0))})},
                   {"sounds/test/lying_rate.wav", lying_rate},
                   {"sounds/test/empty.wav", riff({fmt_chunk(1, 1, 8000, 16), data({})})}});
    on_fresh_thread([] {
        for (int round = 0; round < 2; ++round) {
            for (const char* name : {"sounds/test/text.wav", "sounds/test/float64.wav", "sounds/test/lying_rate.wav",
                                     "sounds/test/empty.wav"}) {
                qel_part_sound::play(name, {});
            }
            qel_part_sound::reset();
        }
        EXPECT_TRUE(engine_snapshot().voices.empty());
    });
    EXPECT_EQ(count_logged("sounds/test/text.wav: not a WAV file"), 1);
    EXPECT_EQ(count_logged("sounds/test/float64.wav: not 8-, 16-, 24- or 32-bit PCM or 32-bit float"), 1);
    EXPECT_EQ(count_logged("sounds/test/lying_rate.wav: too long for a sound effect"), 1);
    // An empty clip is no error: it starts no voice and says nothing.
    int warnings = 0;
    for (const LoggedLine& line : logged()) warnings += line.level == qel::log::Level::Warn;
    EXPECT_EQ(warnings, 3);
}

TEST_F(SoundEngine, PreloadDecodesOnceForLaterPlays) {
    Assets assets({{"sounds/test/a.wav", constant_wav(100, 1)}, {"sounds/test/b.wav", constant_wav(100, 1)}});
    on_fresh_thread([] {
        const std::vector<std::string> names{"sounds/test/a.wav", "sounds/test/b.wav"};
        qel_part_sound::preload(names);
        EXPECT_EQ(engine_snapshot().cached_clips, 2u);
        qel_part_sound::play("sounds/test/a.wav", {});
        qel_part_sound::play("sounds/test/b.wav", {});
    });
    EXPECT_EQ(assets.reads("sounds/test/a.wav"), 1);
    EXPECT_EQ(assets.reads("sounds/test/b.wav"), 1);
}

TEST_F(SoundEngine, WithoutTheLibrarySoundIsOffOnceAndNothingIsDecoded) {
    qel_part_sound::imp::set_pulse_loader(fake_pulse::missing);
    Assets assets({{"sounds/test/a.wav", constant_wav(100, 1)}});
    on_fresh_thread([] {
        qel_part_sound::play("sounds/test/a.wav", {});
        const std::vector<std::string> names{"sounds/test/a.wav"};
        qel_part_sound::preload(names);
        qel_part_sound::reset();
        qel_part_sound::play("sounds/test/a.wav", {});
        EXPECT_FALSE(engine_snapshot().running);
    });
    EXPECT_EQ(count_logged("no libpulse; sound is off"), 1);
    EXPECT_EQ(assets.total_reads(), 0);
    // Another thread makes its own attempt.
    on_fresh_thread([] { qel_part_sound::play("sounds/test/b.wav", {}); });
    EXPECT_EQ(count_logged("no libpulse; sound is off"), 2);
}

TEST_F(SoundEngine, WithoutAServerTheVoicesAreDroppedAndTheNextPlayTriesAgain) {
    fake_pulse::set_behaviour({.refuse_open = true, .open_error = 6});
    Assets assets({{"sounds/test/a.wav", constant_wav(44100, 1000)}});
    // The second play comes past the repeat guard by the guard's clock, not by waiting.
    auto now = std::make_shared<std::atomic<std::int64_t>>(0);
    qel_part_sound::imp::set_guard_clock(
        [now] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now->load())); });
    on_fresh_thread([now] {
        qel_part_sound::play("sounds/test/a.wav", {});
        ASSERT_TRUE(fake_pulse::wait_until([](const fake_pulse::Record& r) { return r.opens == 1; }));
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (voice_count() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
        EXPECT_EQ(voice_count(), 0u);
        now->store(45);
        qel_part_sound::play("sounds/test/a.wav", {});
        EXPECT_TRUE(fake_pulse::wait_until([](const fake_pulse::Record& r) { return r.opens == 2; }));
    });
    qel_part_sound::imp::set_guard_clock(nullptr);
    EXPECT_GE(count_logged("no sound server answered (libpulse error 6)"), 1);
    EXPECT_EQ(fake_pulse::record().writes, 0);
}

TEST_F(SoundEngine, AFailedWriteClosesTheStreamAndTheNextBlockOpensANewOne) {
    fake_pulse::set_behaviour({.fail_writes = true});
    Assets assets({{"sounds/test/a.wav", constant_wav(4410, 1000)}});
    on_fresh_thread([] { qel_part_sound::play("sounds/test/a.wav", {}); });
    EXPECT_TRUE(fake_pulse::wait_until(
        [](const fake_pulse::Record& r) { return r.opens >= 3 && r.frees >= 2 && r.writes >= 2; }));
    fake_pulse::set_behaviour({});
}

}  // namespace
