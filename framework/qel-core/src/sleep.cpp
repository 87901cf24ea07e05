#include "qel_core/tasks/sleep.hpp"

#include <utility>

#include "qel_reactive/poster.hpp"

namespace qel_core::present {

Sleep::Sleep(std::uint32_t ms) : shared_(std::make_shared<Shared>()), ms_(ms) {}

bool Sleep::poll(const TaskWaker& waker) {
    if (shared_->fired.load(std::memory_order_acquire)) return true;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->waker = waker;
    }
    if (!scheduled_) {
        scheduled_ = true;
        qel_reactive::post_delayed(ms_, [shared = shared_] { fire(shared); });
    }
    return false;
}

void Sleep::fire(const std::shared_ptr<Shared>& shared) {
    shared->fired.store(true, std::memory_order_release);
    std::optional<TaskWaker> waker;
    {
        std::lock_guard lock(shared->mutex);
        waker = std::exchange(shared->waker, std::nullopt);
    }
    if (waker) waker->wake();
}

}  // namespace qel_core::present
