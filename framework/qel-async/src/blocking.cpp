#include "qel_async/blocking.hpp"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <optional>
#include <system_error>
#include <thread>

#include "pool_stats.hpp"
#include "thread_name.hpp"

namespace qel_async {
namespace {

constexpr auto idle_exit_after = std::chrono::seconds(2);

// The threads this process may run at once: its CPU affinity mask, else what the system reports;
// 0 when neither answers.
unsigned runnable_threads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::thread::hardware_concurrency();
}

unsigned choose_max_workers() {
    const unsigned found = runnable_threads();
    if (found == 0) return 4;
    return std::clamp(found, 4u, 32u);
}

struct PoolState {
    std::mutex mutex;
    std::deque<Job> queue;
    unsigned workers = 0;
    unsigned idle = 0;
    const unsigned max_workers = choose_max_workers();
    std::condition_variable wake;
    // Set for good by tests that move the idle clock themselves; the time they have moved it to.
    std::optional<std::chrono::nanoseconds> manual_now;
};

// Never destroyed: detached workers may outlive static destruction.
PoolState& pool() {
    static PoolState* const instance = new PoolState();
    return *instance;
}

void blocking_worker() {
    detail::name_this_thread("qel-blocking");
    PoolState& state = pool();
    std::unique_lock lock(state.mutex);
    for (;;) {
        while (state.queue.empty()) {
            ++state.idle;
            bool timed_out;
            if (state.manual_now) {
                const auto deadline = *state.manual_now + idle_exit_after;
                state.wake.wait(lock, [&] { return !state.queue.empty() || *state.manual_now >= deadline; });
                timed_out = *state.manual_now >= deadline;
            } else {
                timed_out = state.wake.wait_for(lock, idle_exit_after) == std::cv_status::timeout;
            }
            --state.idle;
            if (state.queue.empty() && timed_out) {
                --state.workers;
                return;
            }
        }
        Job job = std::move(state.queue.front());
        state.queue.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
}

}  // namespace

void spawn_blocking(Job job) {
    Job discarded;
    {
        PoolState& state = pool();
        std::lock_guard lock(state.mutex);
        state.queue.push_back(std::move(job));
        if (state.queue.size() > state.idle && state.workers < state.max_workers) {
            try {
                std::thread(blocking_worker).detach();
                ++state.workers;
                state.wake.notify_one();
            } catch (const std::system_error&) {
                if (state.workers > 0) {
                    state.wake.notify_one();
                } else {
                    discarded = std::move(state.queue.back());
                    state.queue.pop_back();
                }
            }
        } else {
            state.wake.notify_one();
        }
    }
    // Released outside the lock: a blocking task's completion guard wakes its waiter from here.
}

bool inline_jobs() { return false; }

namespace detail {

PoolStats pool_stats() {
    PoolState& state = pool();
    std::lock_guard lock(state.mutex);
    return PoolStats{state.workers, state.idle, state.queue.size(), state.max_workers};
}

void use_manual_idle_clock() {
    PoolState& state = pool();
    std::lock_guard lock(state.mutex);
    if (!state.manual_now) state.manual_now = std::chrono::nanoseconds{0};
}

void advance_idle_clock(std::chrono::nanoseconds step) {
    PoolState& state = pool();
    std::lock_guard lock(state.mutex);
    if (!state.manual_now) return;
    *state.manual_now += step;
    state.wake.notify_all();
}

}  // namespace detail
}  // namespace qel_async
