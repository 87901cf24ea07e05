#include "qel_part_sound/imp/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qel_part_sound::imp {

StereoGains gains_for(float gain, float pan) {
    return StereoGains{gain * std::min(1.0f - pan, 1.0f), gain * std::min(1.0f + pan, 1.0f)};
}

bool add_voice(VoiceSet& set, std::shared_ptr<const SoundClip> clip, float gain, float pan, std::int32_t priority) {
    if (!clip || clip->samples.empty()) return false;
    Voice* victim = nullptr;
    std::size_t active = 0;
    for (Voice& voice : set.voices) {
        if (voice.stopping) continue;
        ++active;
        if (!victim || voice.priority < victim->priority ||
            (voice.priority == victim->priority && voice.sequence < victim->sequence)) {
            victim = &voice;
        }
    }
    if (active >= max_voices) {
        if (victim->priority > priority) return false;
        victim->stopping = true;
    }
    const StereoGains gains = gains_for(gain, pan);
    set.voices.push_back(Voice{0, gains, gains, ++set.sequence, std::move(clip), priority, false});
    return true;
}

void mix_block(std::vector<Voice>& voices, FloatBlock& block) {
    block.fill(0.0f);
    for (Voice& voice : voices) {
        const StereoGains target = voice.stopping ? StereoGains{} : voice.target;
        const float delta_left = target.left - voice.current.left;
        const float delta_right = target.right - voice.current.right;
        const std::vector<float>& samples = voice.clip->samples;
        for (std::size_t m = 0; m < block_frames; ++m) {
            if (voice.position >= samples.size()) break;
            const float sample = samples[voice.position++];
            const float progress = static_cast<float>(m) / static_cast<float>(block_frames);
            block[2 * m] += sample * (voice.current.left + progress * delta_left);
            block[2 * m + 1] += sample * (voice.current.right + progress * delta_right);
        }
        voice.current = target;
    }
}

void remove_finished(std::vector<Voice>& voices) {
    std::erase_if(voices,
                  [](const Voice& voice) { return voice.stopping || voice.position >= voice.clip->samples.size(); });
}

PcmBlock to_pcm(const FloatBlock& block) {
    PcmBlock pcm;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const float value = block[i];
        pcm[i] = std::isnan(value) ? 0 : static_cast<std::int16_t>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    }
    return pcm;
}

void clear_voices(VoiceSet& set) {
    set.voices.clear();
    set.flush = true;
}

}  // namespace qel_part_sound::imp
