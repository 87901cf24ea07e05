#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qel_async/blocking.hpp"
#include "qel_core/tasks/blocking_wait.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_test/fresh_thread.hpp"
#include "task_loop.hpp"

namespace present = qel_core::present;
using qel_core_test::TaskLoop;

namespace {

// Waits (bounded) until a worker has posted the task's wake.
bool wait_for_post(TaskLoop& loop) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (loop.posted_count() == 0) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(BlockingWait, ATaskResumesOnTheUiThreadWithTheWorkersResult) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto results = std::make_shared<std::vector<std::optional<int>>>();
        auto ui_thread = std::this_thread::get_id();
        auto task = [](std::shared_ptr<std::atomic<bool>> release,
                       std::shared_ptr<std::vector<std::optional<int>>> results,
                       std::thread::id ui_thread) -> present::Future<> {
            auto job = present::wait_blocking(qel_async::spawn_blocking_task([release] {
                while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 7;
            }));
            std::optional<int> value = co_await job;
            EXPECT_EQ(std::this_thread::get_id(), ui_thread);
            results->push_back(value);
        };
        present::spawn(task(release, results, ui_thread));
        EXPECT_TRUE(results->empty());
        release->store(true);
        ASSERT_TRUE(wait_for_post(loop));
        loop.run_posted();
        EXPECT_EQ(*results, (std::vector<std::optional<int>>{7}));
    });
}

TEST(BlockingWait, AJobFinishingAfterItsTaskWasCancelledWakesNothing) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto gate = std::make_shared<std::atomic<bool>>(false);
        auto resumed = std::make_shared<bool>(false);
        auto task = [](std::shared_ptr<std::atomic<bool>> started, std::shared_ptr<std::atomic<bool>> gate,
                       std::shared_ptr<bool> resumed) -> present::Future<> {
            auto job = present::wait_blocking(qel_async::spawn_blocking_task([started, gate] {
                started->store(true);
                while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 1;
            }));
            (void)co_await job;
            *resumed = true;
        };
        present::TaskId id = present::spawn(task(started, gate, resumed));
        while (!started->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        present::forget(id);
        gate->store(true);
        // The running job still finishes and wakes the waker it was given: a task that is gone.
        ASSERT_TRUE(wait_for_post(loop));
        loop.run_posted();
        EXPECT_FALSE(*resumed);
    });
}

}  // namespace
