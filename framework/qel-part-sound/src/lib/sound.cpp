#include "qel_part_sound/sound.hpp"

#include <algorithm>
#include <cmath>

#include "qel/log.hpp"
#include "qel_part_sound/imp/engine.hpp"
#include "sound_state.hpp"

namespace qel_part_sound {

void play(std::string_view name, PlayOptions options) {
    const float gain = std::min(options.gain, 1.0f);
    // Also turns away a gain that is not a number.
    if (!(gain > 0.0f)) return;
    if (!detail::pass_repeat_guard(name)) return;
    QEL_LOG_DEBUG("qel_part_sound", "play {}", name);
    const float pan = std::isfinite(options.pan) ? std::clamp(options.pan, -1.0f, 1.0f) : 0.0f;
    imp::play(name, gain, pan, options.priority);
}

void preload(std::span<const std::string> names) {
    for (const std::string& name : names) imp::preload(name);
}

void reset() {
    imp::stop_all();
    detail::forget_play_times();
}

}  // namespace qel_part_sound
