#include "gamekit/sound.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qel/panic.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/imp/engine.hpp"
#include "qel_part_sound/imp/mixer.hpp"
#include "qel_part_sound/imp/pulse.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/sound_output.hpp"
#include "ui_loop.hpp"

namespace gamekit {
namespace {

namespace sound = qel_part_sound;

using test::at;
using test::frames_of;
using test::mono_wav;
using test::parked_server;
using test::Played;

const std::vector<std::string> kGameSounds = {"sounds/2048/undo.wav", "sounds/2048/merge_m.wav"};

// Every known sound is a second of mono 16-bit audio at the output rate, one frame longer than the
// sound before it, so a voice tells by its clip's length which sound it plays.
std::vector<std::string> known_sounds() {
    std::vector<std::string> names(SHARED_SOUNDS.begin(), SHARED_SOUNDS.end());
    names.insert(names.end(), kGameSounds.begin(), kGameSounds.end());
    return names;
}

// What the calling thread's engine is playing, oldest first.
std::vector<Played> playing() { return test::playing_of(known_sounds()); }

class GameSound : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::string> names = known_sounds();
        for (std::size_t i = 0; i < names.size(); ++i) files_[names[i]] = mono_wav(frames_of(i));
        sound::imp::set_asset_source([this](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            std::lock_guard lock(mutex_);
            reads_.emplace_back(name);
            auto found = files_.find(std::string(name));
            if (found == files_.end()) return std::nullopt;
            return found->second;
        });
        // Each reading of the repeat guard's clock is a second after the one before, so the guard
        // never holds back a play of these tests however fast they run.
        sound::imp::set_guard_clock([ticks = std::make_shared<std::atomic<std::int64_t>>(0)] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(++*ticks));
        });
        sound::imp::set_pulse_loader(parked_server);
        sound::reset();
    }
    void TearDown() override {
        sound::imp::set_pulse_loader(nullptr);
        sound::imp::set_guard_clock(nullptr);
        sound::imp::set_asset_source(nullptr);
    }

    std::vector<std::string> take_reads() {
        std::lock_guard lock(mutex_);
        return std::exchange(reads_, {});
    }

    std::mutex mutex_;
    std::map<std::string, std::vector<std::uint8_t>> files_;
    std::vector<std::string> reads_;
};

TEST_F(GameSound, PlaysAtOnceOnlyWhenSwitchedOnAndAtTheVolumeAsked) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<Played> expected;
    };
    const std::vector<Case> cases = {
        {"a ready-made effect", [] { play_sound(true, true, SOUND_SELECT); }, {at("sounds/shared/select.wav", 1.0f)}},
        {"vibrations off plays the same",
         [] { play_sound(true, false, SOUND_SELECT); },
         {at("sounds/shared/select.wav", 1.0f)}},
        {"sounds off", [] { play_sound(false, true, SOUND_SUCCESS); }, {}},
        {"no effect", [] { play_sound(true, true, std::nullopt); }, {}},
        {"a delayed effect with sounds off schedules nothing",
         [] { play_sound(false, true, SoundEffect{.path = "sounds/shared/over_puzzle.wav", .delay_ms = 450}); },
         {}},
        {"an effect's own volume and a name built at run time",
         [] {
             play_sound(true, true,
                        SoundEffect{.path = SoundName(std::string("sounds/shared/") + "thud.wav"), .volume = 0.3f});
         },
         {at("sounds/shared/thud.wav", 0.3f)}},
        {"at a volume, never waiting for the delay of an effect on the same sound",
         [] { play_sound_at_volume(true, "sounds/shared/over_puzzle.wav", 0.8f); },
         {at("sounds/shared/over_puzzle.wav", 0.8f)}},
        {"at a volume, switched off", [] { play_sound_at_volume(false, "sounds/shared/tap.wav", 0.8f); }, {}},
        {"after no delay plays at once",
         [] { play_sound_after(true, "sounds/shared/tap.wav", 0, 0.18f); },
         {at("sounds/shared/tap.wav", 0.18f)}},
        {"after a delay, switched off", [] { play_sound_after(false, "sounds/shared/tap.wav", 90, 0.18f); }, {}},
    };
    qel_test::on_fresh_thread([&] {
        test::UiLoop& loop = test::UiLoop::fresh();
        ASSERT_TRUE(loop.owns_poster()) << "another test installed the posters first";
        const std::size_t pending = qel_reactive::delayed_task_count();
        for (const Case& c : cases) {
            sound::reset();
            c.call();
            EXPECT_EQ(playing(), c.expected) << c.name;
            EXPECT_TRUE(loop.delays().empty()) << c.name;
            EXPECT_EQ(qel_reactive::delayed_task_count(), pending) << c.name;
        }
    });
}

TEST_F(GameSound, ADelayedSoundStartsWhenItsTimerFiresWithItsOwnCopyOfTheName) {
    qel_test::on_fresh_thread([] {
        test::UiLoop& loop = test::UiLoop::fresh();
        ASSERT_TRUE(loop.owns_poster()) << "another test installed the posters first";
        const SoundEffect game_over{
            .path = "sounds/shared/over_puzzle.wav", .haptic_pattern = {{450, 2}, {620, 2}, {820, 5}}, .delay_ms = 450};
        play_sound(true, true, game_over);
        {
            // The caller's string is gone long before the sound starts.
            std::string name = "sounds/shared/tap.wav";
            play_sound_after(true, name, 90, 0.18f);
            name.assign(name.size(), 'x');
        }
        EXPECT_EQ(loop.delays(), (std::vector<std::uint32_t>{450, 90}));
        EXPECT_TRUE(playing().empty());

        loop.fire_timers();
        loop.run_posted();
        // The shorter wait ends first.
        EXPECT_EQ(playing(),
                  (std::vector<Played>{at("sounds/shared/tap.wav", 0.18f), at("sounds/shared/over_puzzle.wav", 1.0f)}));
    });
}

TEST_F(GameSound, LeavingTheScreenStopsItsSoundsButNotOneStillWaitingToStart) {
    qel_test::on_fresh_thread([this] {
        test::UiLoop& loop = test::UiLoop::fresh();
        ASSERT_TRUE(loop.owns_poster()) << "another test installed the posters first";
        const qel_reactive::OwnerKey screen = qel_reactive::create_root_owner();
        qel_reactive::with_owner(screen, [] {
            const std::vector<std::string_view> own(kGameSounds.begin(), kGameSounds.end());
            preload_sounds(own);
        });
        EXPECT_EQ(sound::imp::engine_snapshot().cached_clips, SHARED_SOUNDS.size() + kGameSounds.size());
        play_sound(true, true, SOUND_WARNING);
        play_sound_at_volume(true, "sounds/2048/undo.wav", 1.0f);
        play_sound_after(true, "sounds/shared/pluck.wav", 90, 0.5f);
        EXPECT_EQ(playing().size(), 2u);

        qel_reactive::dispose_owner(screen);
        EXPECT_TRUE(playing().empty());
        EXPECT_EQ(sound::imp::engine_snapshot().cached_clips, 0u);

        take_reads();
        loop.fire_timers();
        loop.run_posted();
        EXPECT_EQ(playing(), (std::vector<Played>{at("sounds/shared/pluck.wav", 0.5f)}));
        // Its clip was freed with the screen's and is read again.
        EXPECT_EQ(take_reads(), (std::vector<std::string>{"sounds/shared/pluck.wav"}));
    });
}

TEST_F(GameSound, PreloadingReadsTheSharedSoundsFirstThenTheGamesOwn) {
    struct Case {
        const char* name;
        std::vector<std::string_view> own;
    };
    const std::vector<Case> cases = {
        {"no sounds of its own", {}},
        {"two of its own", {"sounds/2048/undo.wav", "sounds/2048/merge_m.wav"}},
        // A missing sound is the sound output's to report; the others still load.
        {"one missing", {"sounds/2048/missing.wav"}},
    };
    qel_test::on_fresh_thread([&] {
        for (const Case& c : cases) {
            sound::reset();
            take_reads();
            preload_sounds(c.own);
            std::vector<std::string> expected(SHARED_SOUNDS.begin(), SHARED_SOUNDS.end());
            expected.insert(expected.end(), c.own.begin(), c.own.end());
            EXPECT_EQ(take_reads(), expected) << c.name;
            EXPECT_TRUE(playing().empty()) << c.name;
        }
    });
}

TEST_F(GameSound, AStoppedTaskExecutorDropsADelayedSound) {
    qel_test::on_fresh_thread([] {
        test::UiLoop& loop = test::UiLoop::fresh();
        ASSERT_TRUE(loop.owns_poster()) << "another test installed the posters first";
        qel_core::present::shutdown_tasks();
        play_sound_after(true, "sounds/shared/tap.wav", 90, 1.0f);
        play_sound(true, true, SoundEffect{.path = "sounds/shared/hint.wav", .delay_ms = 150});
        EXPECT_TRUE(loop.delays().empty());
        loop.fire_timers();
        loop.run_posted();
        EXPECT_TRUE(playing().empty());
    });
}

TEST(HapticPattern, HoldsUpToEightPulsesAndRefusesMore) {
    const HapticPattern full = {{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6}, {70, 0}};
    EXPECT_EQ(full.pulses().size(), 8u);
    EXPECT_EQ(full.pulses().back(), (HapticPulse{70, 0}));
    auto nine = [] {
        return HapticPattern{{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6}, {70, 0}, {80, 1}};
    };
    EXPECT_THROW(nine(), qel::Panic);
}

}  // namespace
}  // namespace gamekit
