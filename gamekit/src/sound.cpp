#include "gamekit/sound.hpp"

#include <string>
#include <utility>
#include <vector>

#include "qel/panic.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tasks/sleep.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit {
namespace detail {

void haptic_pattern_too_long() {
    qel::panic("gamekit: a haptic pattern holds at most " + std::to_string(HapticPattern::capacity) + " pulses");
}

}  // namespace detail

namespace {

void play_now(std::string_view name, float volume) {
    qel_part_sound::play(name, {.gain = volume, .pan = 0.0f, .priority = 0});
}

// The name is taken by value: the task outlives the caller's string. Waiting costs no thread; the
// delayed poster wakes the task on the UI thread.
qel_core::present::Future<> play_later(std::string name, std::uint32_t delay_ms, float volume) {
    co_await qel_core::present::sleep(delay_ms);
    play_now(name, volume);
}

// Nothing keeps the task's id: a delayed sound is never cancelled, not even by leaving the game. A
// stopped executor drops the task unpolled, so nothing plays then.
void start_delayed_play(std::string_view name, std::uint32_t delay_ms, float volume) {
    qel_core::present::spawn(play_later(std::string(name), delay_ms, volume));
}

void preload(std::span<const std::string_view> names) {
    const std::vector<std::string> owned(names.begin(), names.end());
    qel_part_sound::preload(owned);
}

}  // namespace

void play_sound(bool sounds, bool /*vibrations*/, const std::optional<SoundEffect>& effect) {
    if (!effect || !sounds) return;
    if (effect->delay_ms == 0) {
        play_now(effect->path.view(), effect->volume);
        return;
    }
    start_delayed_play(effect->path.view(), effect->delay_ms, effect->volume);
}

void play_sound_at_volume(bool enabled, std::string_view name, float volume) {
    if (enabled) play_now(name, volume);
}

void play_sound_after(bool enabled, std::string_view name, std::uint32_t delay_ms, float volume) {
    if (!enabled) return;
    if (delay_ms == 0) {
        play_now(name, volume);
        return;
    }
    start_delayed_play(name, delay_ms, volume);
}

void preload_sounds(std::span<const std::string_view> names) {
    preload(SHARED_SOUNDS);
    preload(names);
    // Leaving the game silences it at once and frees its clips; the next screen preloads again.
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [] { qel_part_sound::reset(); });
}

}  // namespace gamekit
