// The process-wide posters and the delayed-task queue.

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "qel/panic.hpp"
#include "qel/set_once.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/timer_queue.hpp"

namespace qel_reactive {

namespace {

// Set once and then only read, from any thread; never freed (they live as long as the process).
qel::SetOnce<MainPoster> g_main_poster;
qel::SetOnce<DelayedPoster> g_delayed_poster;

std::uint64_t current_thread_id() {
    static std::atomic<std::uint64_t> next{1};
    thread_local const std::uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

struct DelayedTask {
    Task task;
    std::uint64_t id;
    std::uint64_t thread;
    Instant deadline;
};

struct DelayedQueue {
    std::mutex mutex;
    std::vector<DelayedTask> entries;
    std::uint64_t next_id = 0;
};

DelayedQueue& delayed_queue() {
    static DelayedQueue* queue = new DelayedQueue();  // outlives every thread that may still fire
    return *queue;
}

}  // namespace

// A later poster is dropped: the first one installed stays for the life of the process.
void install_main_poster(MainPoster poster) { (void)g_main_poster.set(std::move(poster)); }
void install_delayed_poster(DelayedPoster poster) { (void)g_delayed_poster.set(std::move(poster)); }

bool main_poster_installed() { return g_main_poster.get() != nullptr; }
bool delayed_poster_installed() { return g_delayed_poster.get() != nullptr; }

void post_main(Task task) {
    const MainPoster* poster = g_main_poster.get();
    if (poster == nullptr) qel::panic("qel-reactive: no main poster installed (backend not started)");
    (*poster)(std::move(task));
}

void post_delayed(std::uint32_t delay_ms, Task task) {
    const DelayedPoster* poster = g_delayed_poster.get();
    if (poster == nullptr) qel::panic("qel-reactive: no delayed poster installed (backend not started)");
    TimerHandle handle = register_timer(delay_ms, std::move(task));
    (*poster)(delay_ms, Task(handle));
}

TimerHandle register_timer(std::uint32_t delay_ms, Task task) {
    Instant now = std::chrono::steady_clock::now();
    auto delay = std::chrono::milliseconds(delay_ms);
    if (now.time_since_epoch() > Instant::duration::max() - delay) {
        qel::panic("qel-reactive: timer deadline overflows the monotonic clock");
    }
    Instant deadline = now + delay;
    DelayedQueue& queue = delayed_queue();
    std::lock_guard lock(queue.mutex);
    std::uint64_t id = queue.next_id++;
    queue.entries.push_back(DelayedTask{std::move(task), id, current_thread_id(), deadline});
    return TimerHandle{id, deadline};
}

void TimerHandle::operator()() const { fire_due(id, deadline); }

void fire_due(std::uint64_t id, Instant deadline) {
    Instant limit = std::max(std::chrono::steady_clock::now(), deadline);
    std::uint64_t thread = current_thread_id();
    DelayedQueue& queue = delayed_queue();
    for (;;) {
        Task task;
        {
            std::lock_guard lock(queue.mutex);
            std::optional<std::size_t> best;
            for (std::size_t i = 0; i < queue.entries.size(); ++i) {
                const DelayedTask& entry = queue.entries[i];
                bool eligible = entry.id == id || (entry.thread == thread && entry.deadline <= limit);
                if (!eligible) continue;
                if (!best || entry.deadline < queue.entries[*best].deadline ||
                    (entry.deadline == queue.entries[*best].deadline && entry.id < queue.entries[*best].id)) {
                    best = i;
                }
            }
            if (!best) return;
            task = std::move(queue.entries[*best].task);
            queue.entries[*best] = std::move(queue.entries.back());
            queue.entries.pop_back();
        }
        task();
    }
}

std::size_t delayed_task_count() {
    DelayedQueue& queue = delayed_queue();
    std::lock_guard lock(queue.mutex);
    return queue.entries.size();
}

}  // namespace qel_reactive
