#pragma once
// The engine's records, shared by the engine code on the playing thread and the mixer thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "qel_part_sound/clip.hpp"
#include "qel_part_sound/imp/mixer.hpp"
#include "qel_part_sound/imp/pulse.hpp"

namespace qel_part_sound::imp {

struct MixerState {
    PulseApi api;
    // The application name the sound server shows.
    std::string client_name;
    std::mutex mutex;
    VoiceSet voices;  // under the mutex
    std::condition_variable wake;
};

struct Engine {
    std::shared_ptr<MixerState> mixer;
    std::unordered_map<std::string, std::shared_ptr<const SoundClip>> clips;
};

// Runs for the life of the process; holds no lock while it talks to the server.
[[noreturn]] void mixer_thread(std::shared_ptr<MixerState> mixer);

// The running executable's file name as UTF-8 (invalid bytes replaced), else "qel".
std::string client_name();

}  // namespace qel_part_sound::imp
