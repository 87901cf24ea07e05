#pragma once
// Short sound effects named by asset path ("sounds/2048/merge_m.wav"), mixed into one playback
// stream of the sound server. Called on the thread that plays (the UI thread): each such thread gets
// its own engine, with a cache of decoded clips and a mixer thread. Without the sound library or a
// sound server everything here is silent and cheap.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qel_part_sound {

struct PlayOptions {
    // Loudness factor, 1 = as recorded; above 1 counts as 1, 0 or below plays nothing.
    float gain = 1.0f;
    // -1 left only, 0 centre, 1 right only.
    float pan = 0.0f;
    // Which sound gives way when every voice is busy; higher wins.
    std::int32_t priority = 0;
};

// Starts the sound unless the same name started less than 40 ms ago, or every voice is busy with
// sounds of higher priority.
void play(std::string_view name, PlayOptions options);

// Decodes the named sounds into this thread's clip cache, so that their first play does not.
void preload(std::span<const std::string> names);

// Stops every voice of this thread's engine at once, empties its clip cache and forgets when each
// name last played.
void reset();

}  // namespace qel_part_sound
