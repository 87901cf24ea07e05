#include <mutex>
#include <utility>

#include "qel/log.hpp"
#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/wav.hpp"
#include "sound_state.hpp"

namespace qel_part_sound {
namespace {

// A lying sample rate can turn a few kilobytes into billions of samples; no effect lasts this long.
constexpr std::uint64_t max_clip_seconds = 300;

std::mutex g_source_mutex;
imp::AssetSource g_source;

std::optional<std::vector<std::uint8_t>> read_asset(std::string_view name) {
    imp::AssetSource source;
    {
        std::lock_guard lock(g_source_mutex);
        source = g_source;
    }
    if (!source) return std::nullopt;
    return source(name);
}

}  // namespace

void warn_once(std::string_view name, std::string_view message) {
    if (detail::mark_warned(name)) QEL_LOG_WARN("qel_part_sound", "{}: {}", name, message);
}

std::optional<std::vector<float>> load_clip(std::string_view name) {
    std::optional<std::vector<std::uint8_t>> bytes = read_asset(name);
    if (!bytes) {
        warn_once(name, "no such bundled asset");
        return std::nullopt;
    }
    auto decoded = decode_wav(*bytes);
    bytes.reset();
    if (!decoded) {
        warn_once(name, decoded.error());
        return std::nullopt;
    }
    const std::uint64_t frames = decoded->samples.size();
    if (frames / decoded->sample_rate >= max_clip_seconds) {
        warn_once(name, "too long for a sound effect");
        return std::nullopt;
    }
    return resample(std::move(*decoded), output_rate);
}

namespace imp {

void set_asset_source(AssetSource source) {
    std::lock_guard lock(g_source_mutex);
    g_source = std::move(source);
}

}  // namespace imp
}  // namespace qel_part_sound
