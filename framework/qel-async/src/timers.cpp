#include "qel_async/timers.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "thread_name.hpp"

namespace qel_async {
namespace {

using Clock = std::chrono::steady_clock;

struct HeapEntry {
    Clock::time_point deadline;
    TimerId id;
};

// std::push_heap builds a max-heap; "later" as the comparison puts the earliest entry on top.
// Ids are unique, so the order is total and ties on the deadline go to the older registration.
bool later(const HeapEntry& a, const HeapEntry& b) {
    if (a.deadline != b.deadline) return a.deadline > b.deadline;
    return a.id > b.id;
}

struct TimerState {
    std::mutex mutex;
    std::vector<HeapEntry> heap;
    // A cancelled timer has no entry here; its heap entry is dropped when it comes due.
    std::unordered_map<TimerId, TimerCallback> callbacks;
    TimerId counter = 0;
    bool started = false;
    std::condition_variable wake;
};

// Created on first use and never destroyed: the detached timer thread uses it until the process
// ends, after static destructors may already have run.
TimerState& state() {
    static TimerState* const instance = new TimerState();
    return *instance;
}

Clock::time_point deadline_after(std::chrono::nanoseconds delay) {
    const Clock::time_point now = Clock::now();
    if (delay <= std::chrono::nanoseconds::zero()) return now;
    const auto room = Clock::time_point::max() - now;
    if (delay >= room) return Clock::time_point::max();
    return now + std::chrono::duration_cast<Clock::duration>(delay);
}

[[noreturn]] void timer_thread() {
    detail::name_this_thread("qel-timers");
    TimerState& timers = state();
    std::unique_lock lock(timers.mutex);
    for (;;) {
        if (timers.heap.empty()) {
            timers.wake.wait(lock);
            continue;
        }
        const HeapEntry top = timers.heap.front();
        const Clock::time_point now = Clock::now();
        if (top.deadline > now) {
            // A registration signals the condition variable, so an earlier deadline is seen at once.
            if (top.deadline == Clock::time_point::max()) {
                timers.wake.wait(lock);
            } else {
                timers.wake.wait_until(lock, top.deadline);
            }
            continue;
        }
        std::pop_heap(timers.heap.begin(), timers.heap.end(), later);
        timers.heap.pop_back();
        auto found = timers.callbacks.find(top.id);
        if (found == timers.callbacks.end()) continue;
        TimerCallback callback = std::move(found->second);
        timers.callbacks.erase(found);
        lock.unlock();
        callback();
        callback = nullptr;
        lock.lock();
    }
}

}  // namespace

TimerId register_timer(std::chrono::nanoseconds delay, TimerCallback callback) {
    TimerState& timers = state();
    std::lock_guard lock(timers.mutex);
    const TimerId id = ++timers.counter;
    timers.heap.push_back(HeapEntry{deadline_after(delay), id});
    std::push_heap(timers.heap.begin(), timers.heap.end(), later);
    timers.callbacks.insert_or_assign(id, std::move(callback));
    if (!timers.started) {
        // A thread that cannot start now is tried again at the next registration; the callbacks
        // registered meanwhile stay pending.
        try {
            std::thread(timer_thread).detach();
            timers.started = true;
        } catch (const std::system_error&) {
            timers.started = false;
        }
    }
    timers.wake.notify_one();
    return id;
}

TimerId register_timer_callback(std::chrono::nanoseconds delay, TimerCallback callback) {
    return register_timer(delay, std::move(callback));
}

void cancel(TimerId id) {
    TimerCallback dropped;
    {
        TimerState& timers = state();
        std::lock_guard lock(timers.mutex);
        auto found = timers.callbacks.find(id);
        if (found == timers.callbacks.end()) return;
        dropped = std::move(found->second);
        timers.callbacks.erase(found);
    }
    // Released outside the lock: the callback's captures may themselves register or cancel timers
    // when destroyed.
}

}  // namespace qel_async
