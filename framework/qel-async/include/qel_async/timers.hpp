#pragma once
// One-shot timers served by a single process-wide thread, "qel-timers", started by the first
// registration. Callbacks run on that thread with no lock held, so they may register or cancel
// timers themselves; a callback that runs long delays every later timer.

#include <chrono>
#include <cstdint>
#include <functional>

namespace qel_async {

// Given out from 1 upward and never reused.
using TimerId = std::uint64_t;

using TimerCallback = std::move_only_function<void()>;

// Runs `callback` once on the timer thread, no earlier than `delay` from now. Timers fire in order
// of deadline, equal deadlines in order of registration. A negative delay counts as zero; a delay
// too large for the clock never fires.
TimerId register_timer(std::chrono::nanoseconds delay, TimerCallback callback);

// The same as `register_timer`.
TimerId register_timer_callback(std::chrono::nanoseconds delay, TimerCallback callback);

// Drops the callback unrun if the timer thread has not taken it yet. Ids that already fired, were
// cancelled or were never given out are ignored.
void cancel(TimerId id);

}  // namespace qel_async
