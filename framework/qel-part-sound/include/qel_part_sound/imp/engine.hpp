#pragma once
// The per-thread engine behind the public functions: the clip cache on the calling thread and the
// mixer thread that writes to the sound server.

#include "qel_part_sound/imp/mixer.hpp"
#include "qel_part_sound/clip.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace qel_part_sound::imp {

struct Engine;

// Start the calling thread's engine on first use; without one they do nothing at all.
void play(std::string_view name, float gain, float pan, std::int32_t priority);
void preload(std::string_view name);

// The engine of a thread that has none yet: none when the library is missing or the mixer thread
// cannot start.
std::optional<Engine> start_engine();

// The cached clip, or a freshly loaded one (then cached); failures are not cached.
std::shared_ptr<const SoundClip> clip_for(Engine& engine, std::string_view name);

void start_voice(Engine& engine, std::string_view name, float gain, float pan, std::int32_t priority);

// Removes every voice without a fade and empties the clip cache of the calling thread's engine,
// if it has one.
void stop_all();

// What the calling thread's engine holds right now, for checks from outside.
struct EngineSnapshot {
    bool running = false;
    std::vector<Voice> voices;
    std::size_t cached_clips = 0;
};
EngineSnapshot engine_snapshot();

}  // namespace qel_part_sound::imp
