#include <mutex>
#include <span>
#include <utility>

#include "qel/log.hpp"
#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/wav.hpp"
#include "qel_spec/assets.hpp"
#include "sound_state.hpp"

namespace qel_part_sound {
namespace {

// A lying sample rate can turn a few kilobytes into billions of samples; no effect lasts this long.
constexpr std::uint64_t max_clip_seconds = 300;

std::mutex g_source_mutex;
imp::AssetSource g_source;

// The asset's bytes: from the installed source when there is one (tests), else from the app's
// resources through qel_spec's asset lookup (a read-only mapping, released after decoding).
struct AssetData {
    std::optional<std::vector<std::uint8_t>> owned;
    std::optional<qel_spec::AssetBytes> mapped;

    std::span<const std::uint8_t> bytes() const {
        if (owned) return *owned;
        return {mapped->data(), mapped->size()};
    }
};

std::optional<AssetData> read_asset(std::string_view name) {
    imp::AssetSource source;
    {
        std::lock_guard lock(g_source_mutex);
        source = g_source;
    }
    AssetData data;
    if (source) {
        data.owned = source(name);
        if (!data.owned) return std::nullopt;
    } else {
        data.mapped = qel_spec::read_asset(name);
        if (!data.mapped) return std::nullopt;
    }
    return data;
}

}  // namespace

void warn_once(std::string_view name, std::string_view message) {
    if (detail::mark_warned(name)) QEL_LOG_WARN("qel_part_sound", "{}: {}", name, message);
}

std::optional<std::vector<float>> load_clip(std::string_view name) {
    std::optional<AssetData> asset = read_asset(name);
    if (!asset) {
        warn_once(name, "no such bundled asset");
        return std::nullopt;
    }
    auto decoded = decode_wav(asset->bytes());
    asset.reset();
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
