#pragma once
// The blocking worker pool, "qel-blocking": jobs that would stall the UI thread (an engine search,
// rendering sprites) run here, several at once. Workers start on demand, up to a limit fixed at
// first use (the threads the process may run at once, at least 4 and at most 32), and end after
// 2 seconds without work.
//
// `spawn_blocking_task` wraps a job whose result the UI thread waits for: `BlockingTask::poll`
// either hands out the outcome or keeps the waker, which the worker calls (on its own thread) once
// the outcome is there. Dropping the handle before the job starts means the work never runs.

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace qel_async {

using Job = std::move_only_function<void()>;

// Wakes the task waiting for a `BlockingTask`; called at most once, from a worker thread.
using Waker = std::move_only_function<void()>;

// Queues `job` for the pool. When no worker is alive and none can be started, the job is dropped
// unrun.
void spawn_blocking(Job job);

// Always false: callers that ask before submitting always use the pool.
bool inline_jobs();

namespace detail {

template <class T>
struct ResultSlot {
    std::mutex mutex;
    std::optional<T> result;
    bool done = false;
    Waker waker;
};

// Marks the slot done and wakes the waiting side. The waker is called after the lock is released:
// it may poll the slot again at once.
template <class T>
void finish(ResultSlot<T>& slot, std::optional<T> result) {
    Waker waker;
    {
        std::lock_guard lock(slot.mutex);
        if (result) slot.result = std::move(result);
        slot.done = true;
        waker = std::exchange(slot.waker, nullptr);
    }
    if (waker) waker();
}

// The job queued for a task. Its destructor is the completion guard: a job released without having
// delivered a result (cancelled, or dropped by the pool) still marks the slot done, so the waiting
// side finishes with nothing instead of waiting forever.
template <class T, class Work>
class TaskJob {
public:
    TaskJob(Work work, std::shared_ptr<ResultSlot<T>> slot, std::shared_ptr<std::atomic<bool>> cancelled)
        : work_(std::move(work)), slot_(std::move(slot)), cancelled_(std::move(cancelled)) {}
    TaskJob(TaskJob&& other) noexcept = default;
    TaskJob& operator=(TaskJob&&) = delete;
    TaskJob(const TaskJob&) = delete;
    ~TaskJob() {
        // The work goes first, so that whatever it holds is released before the waiter hears of it.
        work_.reset();
        if (slot_) finish<T>(*slot_, std::nullopt);
    }

    void operator()() {
        if (cancelled_->load(std::memory_order_acquire)) return;
        std::optional<T> result(std::invoke(std::move(*work_)));
        work_.reset();
        finish<T>(*std::exchange(slot_, nullptr), std::move(result));
    }

private:
    std::optional<Work> work_;
    std::shared_ptr<ResultSlot<T>> slot_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace detail

template <class T>
class BlockingTask {
public:
    // The answer of one poll: `ready` false means the waker was kept and will be called; ready with
    // no value means the work never ran (cancelled, or no worker could be started).
    struct Poll {
        bool ready = false;
        std::optional<T> value;
    };

    BlockingTask(std::shared_ptr<detail::ResultSlot<T>> slot, std::shared_ptr<std::atomic<bool>> cancelled)
        : slot_(std::move(slot)), cancelled_(std::move(cancelled)) {}
    BlockingTask(BlockingTask&&) noexcept = default;
    BlockingTask& operator=(BlockingTask&& other) noexcept {
        if (this != &other) {
            cancel();
            slot_ = std::move(other.slot_);
            cancelled_ = std::move(other.cancelled_);
        }
        return *this;
    }
    BlockingTask(const BlockingTask&) = delete;
    BlockingTask& operator=(const BlockingTask&) = delete;
    // Work already running is not interrupted; its result is dropped with the slot.
    ~BlockingTask() { cancel(); }

    // Takes the result out if there is one; otherwise, when the job has not finished, keeps
    // `waker` (replacing an older one) and answers not ready.
    Poll poll(Waker waker) {
        std::lock_guard lock(slot_->mutex);
        if (slot_->result) return Poll{true, std::exchange(slot_->result, std::nullopt)};
        if (slot_->done) return Poll{true, std::nullopt};
        slot_->waker = std::move(waker);
        return Poll{};
    }

private:
    void cancel() {
        if (cancelled_) cancelled_->store(true, std::memory_order_release);
    }

    std::shared_ptr<detail::ResultSlot<T>> slot_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Runs `work` on a pool worker and gives the handle through which its result is awaited.
template <class Work>
requires std::invocable<Work>
auto spawn_blocking_task(Work work) -> BlockingTask<std::invoke_result_t<Work>> {
    using T = std::invoke_result_t<Work>;
    static_assert(!std::is_void_v<T>, "blocking tasks deliver a value");
    auto slot = std::make_shared<detail::ResultSlot<T>>();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    spawn_blocking(detail::TaskJob<T, Work>(std::move(work), slot, cancelled));
    return BlockingTask<T>(std::move(slot), std::move(cancelled));
}

}  // namespace qel_async
