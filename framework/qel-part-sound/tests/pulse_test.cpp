// Sound through a real PulseAudio daemon that the test starts itself, recorded from the monitor of
// its null sink through the same simple API the engine uses.

#include "qel_part_sound/imp/pulse.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

#include "log_capture.hpp"
#include "pulse_server.hpp"
#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/sound.hpp"
#include "wav_builder.hpp"

namespace {

using namespace std::chrono_literals;
using namespace sound_test;
using namespace qel_part_sound::imp;

using PaSimpleRead = decltype(&pa_simple_read);

// Records the null sink's monitor.
class MonitorRecorder {
public:
    MonitorRecorder() {
        library_ = dlopen("libpulse-simple.so.0", RTLD_LAZY);
        if (!library_) return;
        auto simple_new = reinterpret_cast<PaSimpleNew>(dlsym(library_, "pa_simple_new"));
        read_ = reinterpret_cast<PaSimpleRead>(dlsym(library_, "pa_simple_read"));
        free_ = reinterpret_cast<PaSimpleFree>(dlsym(library_, "pa_simple_free"));
        if (!simple_new || !read_ || !free_) return;
        const pa_sample_spec format{PA_SAMPLE_S16LE, 44100, 2};
        // Small fragments, so that reads return every 10 ms of audio.
        const pa_buffer_attr attributes{pa_default_attr, pa_default_attr, pa_default_attr, pa_default_attr, 1764};
        stream_ = simple_new(nullptr, "qel-sound-test", PA_STREAM_RECORD, "qel_test.monitor", "monitor", &format,
                             nullptr, &attributes, &error_);
    }
    ~MonitorRecorder() {
        if (stream_) free_(stream_);
    }
    bool open() const { return stream_ != nullptr; }
    int error() const { return error_; }

    // Reads `frames` stereo frames; empty on failure.
    std::vector<std::int16_t> read(std::size_t frames) {
        std::vector<std::int16_t> samples(frames * 2);
        if (read_(stream_, samples.data(), samples.size() * sizeof(std::int16_t), &error_) < 0) return {};
        return samples;
    }

private:
    void* library_ = nullptr;
    PaSimpleRead read_ = nullptr;
    PaSimpleFree free_ = nullptr;
    pa_simple* stream_ = nullptr;
    int error_ = 0;
};

// 0.3 s of a 440 Hz sine at half scale, mono 16-bit at 22050 Hz (so the clip is also resampled).
Bytes sine_wav() {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 6615; ++i) {
        samples.push_back(static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * 440 * i / 22050.0)));
    }
    return mono16(22050, samples);
}

TEST(RealSoundServer, APlayedClipReachesTheNullSink) {
    PulseServer server;
    if (!server.running()) GTEST_SKIP() << "pulseaudio cannot start here, so no sound is checked: " << server.failure();
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (server.directory() + "/run").c_str(), 1);
    setenv("PULSE_COOKIE", (server.directory() + "/cookie").c_str(), 1);

    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.open()) << "cannot record the null sink's monitor (libpulse error " << recorder.error() << ")";

    const Bytes clip = sine_wav();
    qel_part_sound::imp::set_asset_source([&](std::string_view) -> std::optional<Bytes> { return clip; });
    // Engines belong to the playing thread; a thread of its own gives this test a fresh one.
    std::thread([] { qel_part_sound::play("sounds/test/sine.wav", {.gain = 1.0f}); }).join();

    // Up to 3 seconds of the monitor, until the tone has been heard for 100 ms.
    std::int16_t left_peak = 0, right_peak = 0;
    int loud_blocks = 0;
    for (int block = 0; block < 300 && loud_blocks < 10; ++block) {
        const std::vector<std::int16_t> samples = recorder.read(441);
        ASSERT_FALSE(samples.empty()) << "recording failed (libpulse error " << recorder.error() << ")";
        std::int16_t block_peak = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto magnitude = static_cast<std::int16_t>(std::min(32767, std::abs(int{samples[i]})));
            block_peak = std::max(block_peak, magnitude);
            std::int16_t& peak = i % 2 == 0 ? left_peak : right_peak;
            peak = std::max(peak, magnitude);
        }
        if (block_peak > 4000) ++loud_blocks;
    }
    qel_part_sound::imp::set_asset_source(nullptr);
    EXPECT_GE(loud_blocks, 10) << "the tone did not arrive at the sound server";
    // The clip is at half scale and centred: both channels near 16384, never clipped.
    EXPECT_GT(left_peak, 12000);
    EXPECT_GT(right_peak, 12000);
    EXPECT_LT(left_peak, 20000);
    EXPECT_LT(right_peak, 20000);
}

TEST(RealSoundServer, WithoutAServerPlaysAreSilentAndTriedAgain) {
    PulseServer server;  // only for a private directory whose socket nobody listens on
    const std::string directory = server.directory().empty() ? std::string("/tmp") : server.directory();
    setenv("PULSE_SERVER", ("unix:" + directory + "/nobody-here").c_str(), 1);
    setenv("PULSE_COOKIE", (directory + "/cookie").c_str(), 1);
    const Bytes clip = sine_wav();
    qel_part_sound::imp::set_asset_source([&](std::string_view) -> std::optional<Bytes> { return clip; });

    const auto server_refused = [] {
        int count = 0;
        for (const LoggedLine& line : logged()) {
            count += line.message.starts_with("no sound server answered (libpulse error ") &&
                     line.level == qel::log::Level::Debug && line.target == "qel_part_sound";
        }
        return count;
    };
    const auto wait_for_refusals = [&](int count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (server_refused() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return server_refused();
    };
    const int before = server_refused();
    const int sound_off_before = count_logged("no libpulse; sound is off");
    std::thread([&] {
        qel_part_sound::play("sounds/test/unheard.wav", {});
        EXPECT_EQ(wait_for_refusals(before + 1), before + 1);
        std::this_thread::sleep_for(45ms);
        qel_part_sound::play("sounds/test/unheard.wav", {});
        EXPECT_EQ(wait_for_refusals(before + 2), before + 2);
    }).join();
    EXPECT_EQ(count_logged("no libpulse; sound is off"), sound_off_before);
    qel_part_sound::imp::set_asset_source(nullptr);
}

}  // namespace
