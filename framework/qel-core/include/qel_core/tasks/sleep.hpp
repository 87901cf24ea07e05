#pragma once
// A delay for local tasks: `co_await qel_core::present::sleep(150);` resumes the task about that
// many milliseconds after the sleep was first awaited.

#include "qel_core/tasks/future.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace qel_core::present {

class Sleep {
public:
    explicit Sleep(std::uint32_t ms);

    // The first poll starts the timer (fatal when the backend installed no delayed poster); every
    // poll keeps its waker in place of the one before.
    bool poll(const TaskWaker& waker);

    // Shared with the timer, which may outlive the sleep: dropping a sleep does not cancel its
    // timer, which still wakes the last waker (a wake of a finished task does nothing).
    struct Shared {
        std::mutex mutex;
        std::optional<TaskWaker> waker;
        std::atomic<bool> fired{false};
    };
    // What the timer runs.
    static void fire(const std::shared_ptr<Shared>& shared);

private:
    std::shared_ptr<Shared> shared_;
    std::uint32_t ms_;
    bool scheduled_ = false;
};

inline Sleep sleep(std::uint32_t ms) { return Sleep(ms); }

}  // namespace qel_core::present
