#pragma once
// A look at the pool's counters and a hand-moved idle clock, for tests that check how workers
// start and end.

#include <chrono>
#include <cstddef>

namespace qel_async::detail {

struct PoolStats {
    unsigned workers = 0;
    unsigned idle = 0;
    std::size_t queued = 0;
    unsigned max_workers = 0;
};

PoolStats pool_stats();

// From the first call on, idle workers measure their idle time on a clock that only
// `advance_idle_clock` moves, so a test can cross the idle limit without waiting for it. Call it
// before the first job, so that no worker is still waiting on the real clock.
void use_manual_idle_clock();
void advance_idle_clock(std::chrono::nanoseconds step);

}  // namespace qel_async::detail
