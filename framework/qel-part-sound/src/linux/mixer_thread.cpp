#include <pthread.h>

#include <utility>

#include "engine_state.hpp"
#include "qel/log.hpp"

namespace qel_part_sound::imp {
namespace {

// More than 2 seconds of silent blocks close the stream.
constexpr unsigned idle_blocks_before_close = 200;

constexpr pa_sample_spec stream_format{PA_SAMPLE_S16LE, output_rate, 2};
// A 50 ms target keeps latency low; the rest is left to the server.
constexpr pa_buffer_attr buffer_attributes{pa_default_attr, 8820, pa_default_attr, pa_default_attr, pa_default_attr};

}  // namespace

void mixer_thread(std::shared_ptr<MixerState> mixer) {
    pthread_setname_np(pthread_self(), "qel-part-sound");
    const PulseApi& api = mixer->api;
    pa_simple* stream = nullptr;
    unsigned idle = 0;
    FloatBlock mixed;
    for (;;) {
        PcmBlock pcm;
        bool flush = false;
        {
            std::unique_lock lock(mixer->mutex);
            std::vector<Voice>& voices = mixer->voices.voices;
            if (!stream && voices.empty()) {
                mixer->wake.wait(lock, [&] { return !voices.empty(); });
                idle = 0;
            } else if (!voices.empty()) {
                idle = 0;
            } else {
                ++idle;
            }
            mix_block(voices, mixed);
            remove_finished(voices);
            pcm = to_pcm(mixed);
            flush = std::exchange(mixer->voices.flush, false);
        }
        if (!stream) {
            int error = 0;
            stream = api.simple_new(nullptr, mixer->client_name.c_str(), PA_STREAM_PLAYBACK, nullptr, "sound effects",
                                    &stream_format, nullptr, &buffer_attributes, &error);
            if (!stream) {
                QEL_LOG_DEBUG("qel_part_sound", "no sound server answered (libpulse error {})", error);
                std::lock_guard lock(mixer->mutex);
                mixer->voices.voices.clear();
                continue;
            }
        }
        if (flush) api.simple_flush(stream, nullptr);
        if (idle > idle_blocks_before_close) {
            api.simple_free(stream);
            stream = nullptr;
            continue;
        }
        if (api.simple_write(stream, pcm.data(), sizeof pcm, nullptr) < 0) {
            api.simple_free(stream);
            stream = nullptr;
        }
    }
}

}  // namespace qel_part_sound::imp
