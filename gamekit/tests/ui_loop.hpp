#pragma once
// Stands in for the UI thread's main loop in every test of this binary. Both posters are process-wide
// and the first installation wins, so one loop must serve all tests: what is posted waits here until
// the test runs it on its own thread, and delayed tasks wait until the test fires them, so no test
// sleeps through a delay.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "qel_reactive/reactive.hpp"

namespace gamekit::test {

class UiLoop {
public:
    // The loop, installing the posters on first use, emptied for the calling test.
    static UiLoop& fresh() {
        static UiLoop* const loop = [] {
            auto* made = new UiLoop();
            qel_reactive::install_main_poster([made](qel_reactive::Task task) {
                {
                    std::lock_guard lock(made->mutex_);
                    made->posted_.push_back(std::move(task));
                    ++made->posts_;
                }
                made->posted_changed_.notify_all();
            });
            qel_reactive::install_delayed_poster([made](std::uint32_t delay_ms, qel_reactive::Task task) {
                std::lock_guard lock(made->mutex_);
                made->delays_.push_back(delay_ms);
                made->timers_.push_back(std::move(task));
            });
            // Posters installed first by anything else would swallow every wake of these tests.
            qel_reactive::post_main([] {});
            made->owns_poster_ = made->posted_count() == 1;
            return made;
        }();
        std::lock_guard lock(loop->mutex_);
        loop->posted_.clear();
        loop->posts_ = 0;
        loop->timers_.clear();
        loop->delays_.clear();
        return *loop;
    }

    bool owns_poster() const { return owns_poster_; }

    std::size_t posted_count() {
        std::lock_guard lock(mutex_);
        return posted_.size();
    }

    // How many tasks were posted since `fresh`.
    std::size_t posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }

    // Runs what was posted, including what those tasks post, until nothing is left.
    void run_posted() {
        while (qel_reactive::Task task = take()) task();
        qel_reactive::flush_now();
    }

    // Runs posted tasks as they come until `done` holds. False when nothing more arrives for a
    // minute: a lost wake, not a slow machine.
    bool run_until(const std::function<bool()>& done) {
        for (;;) {
            run_posted();
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!posted_changed_.wait_for(lock, std::chrono::minutes(1), [this] { return !posted_.empty(); })) {
                return false;
            }
        }
    }

    // The delays handed to the delayed poster since `fresh`, in order.
    std::vector<std::uint32_t> delays() {
        std::lock_guard lock(mutex_);
        return delays_;
    }

    // Runs every timer handed to the delayed poster so far, as if its delay had passed.
    void fire_timers() {
        std::deque<qel_reactive::Task> timers;
        {
            std::lock_guard lock(mutex_);
            timers.swap(timers_);
        }
        for (qel_reactive::Task& timer : timers) timer();
    }

private:
    qel_reactive::Task take() {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return nullptr;
        qel_reactive::Task task = std::move(posted_.front());
        posted_.pop_front();
        return task;
    }

    std::mutex mutex_;
    std::condition_variable posted_changed_;
    std::deque<qel_reactive::Task> posted_;
    std::size_t posts_ = 0;
    std::deque<qel_reactive::Task> timers_;
    std::vector<std::uint32_t> delays_;
    bool owns_poster_ = false;
};

}  // namespace gamekit::test
