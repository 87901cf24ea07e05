#pragma once
// A stand-in for the sound server's simple API: records every call the mixer makes and can refuse
// streams, fail writes or hold the mixer inside the opening call.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qel_part_sound/imp/pulse.hpp"

namespace sound_test::fake_pulse {

using namespace qel_part_sound::imp;

struct Record {
    int opens = 0;
    int writes = 0;
    int flushes = 0;
    int frees = 0;
    // Streams handed out and not freed yet, and mixers inside the opening call.
    int open_streams = 0;
    int opening = 0;
    std::string client_name;
    std::string stream_name;
    int direction = 0;
    pa_sample_spec format{};
    pa_buffer_attr attributes{};
    std::vector<std::vector<std::int16_t>> blocks;
};

struct Behaviour {
    bool refuse_open = false;
    int open_error = 0;
    bool fail_writes = false;
    // The opening call waits until `hold_open` is cleared.
    bool hold_open = false;
    // Each write takes this long, as a server with a full buffer would make it.
    std::chrono::milliseconds write_delay{0};
};

struct Fake {
    std::mutex mutex;
    std::chrono::steady_clock::time_point last_call;
    std::condition_variable changed;
    Record record;
    Behaviour behaviour;
    int handle = 0;
};

inline Fake& fake() {
    static Fake* const instance = new Fake();
    return *instance;
}

inline pa_simple* simple_new(const char*, const char* name, pa_stream_direction_t direction, const char*,
                             const char* stream_name, const pa_sample_spec* format, const pa_channel_map*,
                             const pa_buffer_attr* attributes, int* error) {
    Fake& f = fake();
    std::unique_lock lock(f.mutex);
    f.last_call = std::chrono::steady_clock::now();
    ++f.record.opens;
    f.record.client_name = name;
    f.record.stream_name = stream_name;
    f.record.direction = static_cast<int>(direction);
    f.record.format = *format;
    f.record.attributes = *attributes;
    ++f.record.opening;
    f.changed.notify_all();
    f.changed.wait(lock, [&] { return !f.behaviour.hold_open; });
    --f.record.opening;
    f.changed.notify_all();
    if (f.behaviour.refuse_open) {
        *error = f.behaviour.open_error;
        return nullptr;
    }
    ++f.record.open_streams;
    return reinterpret_cast<pa_simple*>(&f.handle);
}

inline int simple_write(pa_simple*, const void* data, std::size_t bytes, int*) {
    Fake& f = fake();
    std::unique_lock lock(f.mutex);
    if (f.behaviour.write_delay.count() > 0) {
        const auto delay = f.behaviour.write_delay;
        lock.unlock();
        std::this_thread::sleep_for(delay);
        lock.lock();
    }
    f.last_call = std::chrono::steady_clock::now();
    ++f.record.writes;
    std::vector<std::int16_t> block(bytes / 2);
    std::memcpy(block.data(), data, bytes);
    f.record.blocks.push_back(std::move(block));
    f.changed.notify_all();
    return f.behaviour.fail_writes ? -1 : 0;
}

inline int simple_flush(pa_simple*, int*) {
    Fake& f = fake();
    std::lock_guard lock(f.mutex);
    f.last_call = std::chrono::steady_clock::now();
    ++f.record.flushes;
    f.changed.notify_all();
    return 0;
}

inline void simple_free(pa_simple*) {
    Fake& f = fake();
    std::lock_guard lock(f.mutex);
    f.last_call = std::chrono::steady_clock::now();
    ++f.record.frees;
    --f.record.open_streams;
    f.changed.notify_all();
}

inline std::optional<PulseApi> loader() { return PulseApi{simple_new, simple_write, simple_flush, simple_free}; }

inline std::optional<PulseApi> missing() { return std::nullopt; }

inline void set_behaviour(Behaviour behaviour) {
    Fake& f = fake();
    std::lock_guard lock(f.mutex);
    f.behaviour = behaviour;
    f.changed.notify_all();
}

// Lets every mixer of earlier tests wind down (no stream open, nobody opening, and no call for
// 50 ms, counted from now at the earliest, since a mixer that was just woken or just closed a
// stream may be about to open one), then forgets what was recorded, so that a test counts only its
// own calls.
inline bool quiesce() {
    using namespace std::chrono_literals;
    set_behaviour({.refuse_open = true});
    Fake& f = fake();
    std::unique_lock lock(f.mutex);
    const auto start = std::chrono::steady_clock::now();
    const auto give_up = start + 5s;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto quiet_since = std::max(start, f.last_call);
        if (f.record.open_streams == 0 && f.record.opening == 0 && now - quiet_since > 50ms) break;
        if (now > give_up) return false;
        f.changed.wait_for(lock, 10ms);
    }
    f.record = Record{};
    return true;
}

inline Record record() {
    Fake& f = fake();
    std::lock_guard lock(f.mutex);
    return f.record;
}

// Waits (at most 5 seconds) until `done` holds for the record.
template <class Predicate>
bool wait_until(Predicate done) {
    Fake& f = fake();
    std::unique_lock lock(f.mutex);
    return f.changed.wait_for(lock, std::chrono::seconds(5), [&] { return done(f.record); });
}

}  // namespace sound_test::fake_pulse
