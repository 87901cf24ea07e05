#pragma once
// Sound effects of the games: which WAV asset, after what delay, how loud, and the vibration that
// goes with it. Games play them through the functions below, which respect the game's sound switch
// and hand the rest to the sound output (`qel_part_sound`), which decodes, mixes and guards against
// repeats. Each game screen preloads the kit's shared sounds and its own once; all sound stops when
// the screen's owner scope ends.
//
// Everything here runs on the UI thread.

#include "gamekit/shipped_assets.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace gamekit {

namespace detail {
[[noreturn]] void haptic_pattern_too_long();
}  // namespace detail

// The name of a WAV asset under the assets directory ("sounds/shared/tap.wav"). Games keep their names
// as constants written into the program; a name computed at run time is owned by the value, so an
// effect holding it never points into a string that is gone.
class SoundName {
public:
    // Only a constant can be given here (a string literal, or a pointer into one), so the text lives
    // as long as the program.
    consteval SoundName(const char* constant) : constant_(constant) {}
    consteval SoundName(std::string_view constant) : constant_(constant) {}
    explicit SoundName(std::string computed) : owned_(std::move(computed)) {}

    constexpr std::string_view view() const { return owned_ ? std::string_view(*owned_) : constant_; }

    friend bool operator==(const SoundName& a, const SoundName& b) { return a.view() == b.view(); }

private:
    std::string_view constant_;
    // Left empty by constants: an engaged string cannot be part of a compile-time constant.
    std::optional<std::string> owned_;
};

// One pulse of vibration, counted from the call that plays the effect (an effect with a delay has its
// first pulse at that delay).
struct HapticPulse {
    std::uint32_t offset_ms = 0;
    // 0 to 6. Nothing on this platform vibrates, so the kinds are carried and never interpreted.
    std::uint8_t kind = 0;

    friend constexpr bool operator==(const HapticPulse&, const HapticPulse&) = default;
};

// The pulses of an effect, held in place so that effects can be compile-time constants.
class HapticPattern {
public:
    static constexpr std::size_t capacity = 8;

    constexpr HapticPattern() = default;
    // More pulses than `capacity` is a programming error: it does not compile in a constant and is
    // fatal at run time.
    constexpr HapticPattern(std::initializer_list<HapticPulse> pulses) {
        for (const HapticPulse& pulse : pulses) {
            if (size_ == capacity) detail::haptic_pattern_too_long();
            pulses_[size_++] = pulse;
        }
    }

    constexpr std::span<const HapticPulse> pulses() const { return {pulses_.data(), size_}; }

    friend constexpr bool operator==(const HapticPattern& a, const HapticPattern& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a.pulses_[i] == b.pulses_[i])) return false;
        }
        return true;
    }

private:
    std::array<HapticPulse, capacity> pulses_{};
    std::size_t size_ = 0;
};

struct SoundEffect {
    SoundName path;
    HapticPattern haptic_pattern = {};
    // 0 plays at once.
    std::uint32_t delay_ms = 0;
    // The gain handed to the sound output.
    float volume = 1.0f;

    friend bool operator==(const SoundEffect&, const SoundEffect&) = default;
};

// Preloaded by every game screen before its own sounds, in this order: the kit's recipe table.
inline constexpr std::array<std::string_view, 12> SHARED_SOUNDS = kRecipeSounds;

// The kit's ready-made effects on the shared sounds. "tap" and "thud" have none: games that use them
// build their own.
inline constexpr SoundEffect SOUND_SELECT{.path = "sounds/shared/select.wav", .haptic_pattern = {{0, 6}}};
inline constexpr SoundEffect SOUND_TICK{.path = "sounds/shared/tick.wav", .haptic_pattern = {{0, 6}}};
inline constexpr SoundEffect SOUND_PLUCK{.path = "sounds/shared/pluck.wav", .haptic_pattern = {{0, 0}}};
inline constexpr SoundEffect SOUND_START{.path = "sounds/shared/start.wav", .haptic_pattern = {{0, 1}}};
inline constexpr SoundEffect SOUND_SUCCESS{.path = "sounds/shared/success.wav", .haptic_pattern = {{0, 3}}};
inline constexpr SoundEffect SOUND_WARNING{.path = "sounds/shared/warning.wav", .haptic_pattern = {{0, 4}}};
inline constexpr SoundEffect SOUND_HINT{.path = "sounds/shared/hint.wav", .haptic_pattern = {{0, 6}}};
inline constexpr SoundEffect SOUND_LETDOWN{.path = "sounds/shared/letdown.wav", .haptic_pattern = {{0, 5}, {160, 2}}};
inline constexpr SoundEffect SOUND_OVER_ARCADE{.path = "sounds/shared/over_arcade.wav",
                                               .haptic_pattern = {{0, 2}, {150, 2}, {320, 5}}};
inline constexpr SoundEffect SOUND_OVER_PUZZLE{.path = "sounds/shared/over_puzzle.wav",
                                               .haptic_pattern = {{0, 2}, {150, 2}, {320, 5}}};

// Plays the effect at its own volume, at once or after its delay, when sounds are on; an absent effect
// plays nothing. This platform does not vibrate, so `vibrations` changes nothing.
void play_sound(bool sounds, bool vibrations, const std::optional<SoundEffect>& effect);

// Plays the sound at once at `volume` when enabled.
void play_sound_at_volume(bool enabled, std::string_view name, float volume);

// Plays the sound after `delay_ms` (at once for 0) at `volume` when enabled. A delayed sound is not
// tied to the game screen: leaving the game before it starts does not cancel it.
void play_sound_after(bool enabled, std::string_view name, std::uint32_t delay_ms, float volume);

// Preloads `SHARED_SOUNDS`, then `names`, and stops every sound (and frees the decoded clips) when the
// current owner scope ends. Called once while a game screen is built.
void preload_sounds(std::span<const std::string_view> names);

}  // namespace gamekit
