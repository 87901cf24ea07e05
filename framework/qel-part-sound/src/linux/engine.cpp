#include "qel_part_sound/imp/engine.hpp"

#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine_state.hpp"
#include "qel/borrow_cell.hpp"
#include "qel/log.hpp"

namespace qel_part_sound::imp {
namespace {

struct ThreadEngine {
    qel::BorrowCell<std::optional<Engine>> cell{"qel_part_sound: the sound engine is already in use on this thread"};
    // Set by the first attempt to start an engine; a thread without sound stays without it.
    bool tried = false;
};

thread_local ThreadEngine t_engine;

// Runs `body` with this thread's engine, starting it on first use; does nothing without one.
template <class Body>
void with_engine(Body&& body) {
    auto engine = t_engine.cell.borrow_mut();
    if (!engine->has_value() && !t_engine.tried) {
        t_engine.tried = true;
        *engine = start_engine();
        if (!engine->has_value()) QEL_LOG_INFO("qel_part_sound", "no libpulse; sound is off");
    }
    if (engine->has_value()) body(**engine);
}

}  // namespace

std::optional<Engine> start_engine() {
    std::optional<PulseApi> api = load_pulse();
    if (!api) return std::nullopt;
    auto mixer = std::make_shared<MixerState>();
    mixer->api = *api;
    mixer->client_name = client_name();
    try {
        std::thread(mixer_thread, mixer).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return Engine{std::move(mixer), {}};
}

std::shared_ptr<const SoundClip> clip_for(Engine& engine, std::string_view name) {
    const std::string key(name);
    if (auto found = engine.clips.find(key); found != engine.clips.end()) return found->second;
    std::optional<std::vector<float>> samples = load_clip(name);
    if (!samples) return nullptr;
    auto clip = std::make_shared<const SoundClip>(SoundClip{std::move(*samples)});
    engine.clips.emplace(key, clip);
    return clip;
}

void start_voice(Engine& engine, std::string_view name, float gain, float pan, std::int32_t priority) {
    // Decoding happens here, before the mixer lock is taken.
    std::shared_ptr<const SoundClip> clip = clip_for(engine, name);
    if (!clip) return;
    MixerState& mixer = *engine.mixer;
    {
        std::lock_guard lock(mixer.mutex);
        if (!add_voice(mixer.voices, std::move(clip), gain, pan, priority)) return;
    }
    mixer.wake.notify_one();
}

void play(std::string_view name, float gain, float pan, std::int32_t priority) {
    with_engine([&](Engine& engine) { start_voice(engine, name, gain, pan, priority); });
}

void preload(std::string_view name) {
    with_engine([&](Engine& engine) { clip_for(engine, name); });
}

void stop_all() {
    auto engine = t_engine.cell.borrow_mut();
    if (!engine->has_value()) return;
    {
        MixerState& mixer = *(*engine)->mixer;
        // The mixer is not woken: it sees the change at its next block.
        std::lock_guard lock(mixer.mutex);
        clear_voices(mixer.voices);
    }
    (*engine)->clips.clear();
}

EngineSnapshot engine_snapshot() {
    auto engine = t_engine.cell.borrow_mut();
    if (!engine->has_value()) return {};
    EngineSnapshot snapshot;
    snapshot.running = true;
    snapshot.cached_clips = (*engine)->clips.size();
    MixerState& mixer = *(*engine)->mixer;
    std::lock_guard lock(mixer.mutex);
    snapshot.voices = mixer.voices.voices;
    return snapshot;
}

}  // namespace qel_part_sound::imp
