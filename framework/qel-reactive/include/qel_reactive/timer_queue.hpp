#pragma once
// The queue behind the delayed poster: every delayed task is recorded with its deadline, and the
// handle given to the backend's delayed poster runs the firing thread's due tasks. Only the poster
// and its tests use it, so its clock types stay out of the poster's many includers.

#include "qel_reactive/poster.hpp"

#include <chrono>
#include <cstdint>

namespace qel_reactive {

using Instant = std::chrono::steady_clock::time_point;

// What the delayed poster is handed: running it runs `fire_due` for its entry.
struct TimerHandle {
    std::uint64_t id;
    Instant deadline;
    void operator()() const;
};

// Records `task` with deadline now + `delay_ms` for the calling thread.
TimerHandle register_timer(std::uint32_t delay_ms, Task task);
// Runs the entry `id` and every task of the calling thread due by the later of now and `deadline`,
// earliest deadline first (ties by id). Tasks run outside the queue's lock.
void fire_due(std::uint64_t id, Instant deadline);

}  // namespace qel_reactive
