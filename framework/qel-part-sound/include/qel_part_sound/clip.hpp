#pragma once
// Decoded clips and where their bytes come from.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace qel_part_sound {

// Output rate of every engine; clips are resampled to it once, when loaded.
inline constexpr std::uint32_t output_rate = 44100;

// A decoded sound, shared read-only by the clip cache and every voice playing it.
struct SoundClip {
    std::vector<float> samples;
};

// Reads, decodes and resamples the named asset. A missing or undecodable asset is reported once
// per name for the life of the process and gives none.
std::optional<std::vector<float>> load_clip(std::string_view name);

// Logs "<name>: <message>" at warning level the first time `name` is reported in this process.
void warn_once(std::string_view name, std::string_view message);

namespace imp {

// The bytes of one asset, or none when it does not exist.
using AssetSource = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view name)>;

// Replaces where `load_clip` takes asset bytes from, for the whole process (tests); without one, assets
// come from the app's resources through `qel_spec::read_asset`. Null restores that.
void set_asset_source(AssetSource source);

// Replaces the clock of the 40 ms repeat guard, for the whole process (tests, which must not depend
// on how fast they run); null restores the steady clock.
using GuardClock = std::function<std::chrono::steady_clock::time_point()>;
void set_guard_clock(GuardClock clock);

}  // namespace imp
}  // namespace qel_part_sound
