#include "sound_state.hpp"

#include "qel_part_sound/clip.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace qel_part_sound::detail {
namespace {

constexpr std::uint64_t repeat_window_ms = 40;

struct SoundState {
    std::mutex mutex;
    std::map<std::string, std::uint64_t, std::less<>> last_plays;
    std::set<std::string, std::less<>> warned;
    std::optional<std::chrono::steady_clock::time_point> time_base;
    imp::GuardClock clock;
};

// Never destroyed: mixer threads and late plays may outlive static destruction.
SoundState& state() {
    static SoundState* const instance = new SoundState();
    return *instance;
}

}  // namespace

bool pass_repeat_guard(std::string_view name) {
    SoundState& sound = state();
    std::lock_guard lock(sound.mutex);
    const auto now_point = sound.clock ? sound.clock() : std::chrono::steady_clock::now();
    if (!sound.time_base) sound.time_base = now_point;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now_point - *sound.time_base).count());
    auto found = sound.last_plays.find(name);
    if (found != sound.last_plays.end()) {
        const std::uint64_t since = now > found->second ? now - found->second : 0;
        if (since < repeat_window_ms) return false;
        found->second = now;
    } else {
        sound.last_plays.emplace(std::string(name), now);
    }
    return true;
}

void set_guard_clock(imp::GuardClock clock) {
    SoundState& sound = state();
    std::lock_guard lock(sound.mutex);
    sound.clock = std::move(clock);
    sound.time_base.reset();
    sound.last_plays.clear();
}

void forget_play_times() {
    SoundState& sound = state();
    std::lock_guard lock(sound.mutex);
    sound.last_plays.clear();
}

bool mark_warned(std::string_view name) {
    SoundState& sound = state();
    std::lock_guard lock(sound.mutex);
    return sound.warned.emplace(name).second;
}

}  // namespace qel_part_sound::detail

namespace qel_part_sound::imp {

void set_guard_clock(GuardClock clock) { detail::set_guard_clock(std::move(clock)); }

}  // namespace qel_part_sound::imp
