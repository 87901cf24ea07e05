#pragma once
// A stand-in for the UI loop of the local task tests. The posters are process-wide and can be
// installed once, so one loop serves every test of the process: what is posted waits in a queue
// until the test runs it on its own thread, and delayed tasks wait until the test fires them.

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "qel_reactive/poster.hpp"

namespace qel_core_test {

class TaskLoop {
public:
    // The loop, installing the posters on first use; emptied for the calling test.
    static TaskLoop& fresh() {
        TaskLoop* loop = &shared();
        std::lock_guard lock(loop->mutex_);
        loop->posted_.clear();
        loop->timers_.clear();
        loop->delays_.clear();
        return *loop;
    }

    // The loop as it is, installing the posters on first use.
    static TaskLoop& shared() {
        static TaskLoop* loop = [] {
            auto* made = new TaskLoop();
            qel_reactive::install_main_poster([made](qel_reactive::Task task) {
                std::lock_guard lock(made->mutex_);
                made->posted_.push_back(std::move(task));
            });
            qel_reactive::install_delayed_poster([made](std::uint32_t delay, qel_reactive::Task task) {
                std::lock_guard lock(made->mutex_);
                made->delays_.push_back(delay);
                made->timers_.push_back(std::move(task));
            });
            return made;
        }();
        return *loop;
    }

    // Runs what was posted, including what those tasks post, until nothing is left; answers how
    // many ran.
    std::size_t run_posted() {
        std::size_t ran = 0;
        while (qel_reactive::Task task = take(posted_)) {
            task();
            ++ran;
        }
        return ran;
    }

    // Runs every timer handed to the delayed poster so far (each runs its own task whether due
    // or not).
    void fire_timers() {
        std::deque<qel_reactive::Task> timers;
        {
            std::lock_guard lock(mutex_);
            timers.swap(timers_);
        }
        for (qel_reactive::Task& timer : timers) timer();
    }

    std::size_t posted_count() {
        std::lock_guard lock(mutex_);
        return posted_.size();
    }
    std::vector<std::uint32_t> delays() {
        std::lock_guard lock(mutex_);
        return delays_;
    }

private:
    qel_reactive::Task take(std::deque<qel_reactive::Task>& queue) {
        std::lock_guard lock(mutex_);
        if (queue.empty()) return nullptr;
        qel_reactive::Task task = std::move(queue.front());
        queue.pop_front();
        return task;
    }

    std::mutex mutex_;
    std::deque<qel_reactive::Task> posted_;
    std::deque<qel_reactive::Task> timers_;
    std::vector<std::uint32_t> delays_;
};

}  // namespace qel_core_test
