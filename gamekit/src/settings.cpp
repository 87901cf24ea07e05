#include "gamekit/settings.hpp"

#include <cmath>
#include <optional>

#include "qel_part_preferences/typed.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit {
namespace {

bool switched_on() { return true; }

// The same keys as the switches of the app's settings page: records with one key share one signal.
constexpr qel_part_preferences::TypedPreference<bool> kSounds{"games.sounds", switched_on, std::nullopt};
constexpr qel_part_preferences::TypedPreference<bool> kVibrations{"games.vibrations", switched_on, std::nullopt};

std::optional<std::uint64_t>& fixed_seed() {
    thread_local std::optional<std::uint64_t> value;
    return value;
}

}  // namespace

GameSettings default_feedback() {
    return GameSettings{
        .sounds = kSounds.signal().get_untracked(),
        .vibrations = kVibrations.signal().get_untracked(),
        .instructions_shown = false,
    };
}

void set_fixed_seed(std::uint64_t value) { fixed_seed() = value | 1u; }

std::optional<std::uint64_t> fixed_seed_now() { return fixed_seed(); }

void restore_fixed_seed(std::optional<std::uint64_t> value) { fixed_seed() = value; }

std::uint64_t seed() {
    if (std::optional<std::uint64_t> fixed = fixed_seed()) return *fixed;
    return clock_seed(std::chrono::system_clock::now());
}

std::uint64_t clock_seed(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    nanoseconds since_epoch = now.time_since_epoch();
    if (since_epoch < nanoseconds::zero()) return 0x9e3779b97f4a7c15u;
    auto whole = duration_cast<seconds>(since_epoch);
    auto seconds_part = static_cast<std::uint64_t>(whole.count());
    auto nanoseconds_part = static_cast<std::uint64_t>((since_epoch - whole).count());
    return (seconds_part * 1'000'000'000u + nanoseconds_part) | 1u;
}

double Vec2::length() const { return std::hypot(x, y); }

double Vec2::distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec2 Vec2::normalized() const {
    double length = std::hypot(x, y);
    // `>` is false for NaN, so a NaN vector also gives (0, 0).
    if (length > 1e-9) return {x / length, y / length};
    return {0, 0};
}

}  // namespace gamekit
