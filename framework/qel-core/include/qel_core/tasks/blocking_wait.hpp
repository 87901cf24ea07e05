#pragma once
// Waiting for a job of the blocking worker pool from a local task:
//
//   auto job = qel_core::present::wait_blocking(qel_async::spawn_blocking_task([svg] { return render(svg); }));
//   std::optional<Sprite> sprite = co_await job;
//
// The result is empty when the job never ran (cancelled, or no worker could be started). The
// worker wakes the task through the task's waker, which posts to the UI thread.

#include "qel_async/blocking.hpp"
#include "qel_core/tasks/future.hpp"

#include <optional>
#include <utility>

namespace qel_core::present {

template <class T>
class BlockingWait {
public:
    explicit BlockingWait(qel_async::BlockingTask<T> task) : task_(std::move(task)) {}

    std::optional<std::optional<T>> poll(const TaskWaker& waker) {
        typename qel_async::BlockingTask<T>::Poll answer = task_.poll([waker] { waker.wake(); });
        if (!answer.ready) return std::nullopt;
        return std::optional<std::optional<T>>(std::in_place, std::move(answer.value));
    }

private:
    qel_async::BlockingTask<T> task_;
};

template <class T>
BlockingWait<T> wait_blocking(qel_async::BlockingTask<T> task) {
    return BlockingWait<T>(std::move(task));
}

}  // namespace qel_core::present
