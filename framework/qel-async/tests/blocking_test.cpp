#include "qel_async/blocking.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "../src/pool_stats.hpp"

namespace {

using namespace std::chrono_literals;
using qel_async::detail::pool_stats;

// Every worker of this test program measures its idle time on the clock the tests move.
[[maybe_unused]] const bool g_blocking_manual_clock = [] {
    qel_async::detail::use_manual_idle_clock();
    return true;
}();

template <class Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Occupies every worker the pool may start, until released one by one. The blockers share their
// gate with the pool object, so a blocker still waking up may outlive the object.
class BusyPool {
public:
    BusyPool() : count_(pool_stats().max_workers) {
        for (unsigned i = 0; i < count_; ++i) {
            qel_async::spawn_blocking([shared = shared_] {
                shared->started.fetch_add(1);
                shared->gate.acquire();
            });
        }
        EXPECT_TRUE(eventually([&] { return shared_->started.load() == count_; }));
    }
    ~BusyPool() { release(count_ - released_); }
    void release(unsigned workers) {
        released_ += workers;
        shared_->gate.release(workers);
    }

private:
    struct Shared {
        std::atomic<unsigned> started{0};
        std::counting_semaphore<64> gate{0};
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    unsigned count_;
    unsigned released_ = 0;
};

TEST(BlockingPool, MaxWorkersIsBetween4And32) {
    const unsigned max = pool_stats().max_workers;
    EXPECT_GE(max, 4u);
    EXPECT_LE(max, 32u);
    EXPECT_FALSE(qel_async::inline_jobs());
}

TEST(BlockingPool, WithEveryWorkerBusyJobsWaitAndRunInSubmissionOrder) {
    std::mutex mutex;
    std::vector<int> order;
    {
        BusyPool busy;
        EXPECT_EQ(pool_stats().workers, pool_stats().max_workers);
        for (int i = 0; i < 6; ++i) {
            qel_async::spawn_blocking([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
            });
        }
        EXPECT_EQ(pool_stats().queued, 6u);
        EXPECT_EQ(pool_stats().workers, pool_stats().max_workers);
        {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(order.empty());
        }
        // One freed worker takes the waiting jobs one after another.
        busy.release(1);
        EXPECT_TRUE(eventually([&] {
            std::lock_guard lock(mutex);
            return order.size() == 6;
        }));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(BlockingPool, IdleWorkersEndAfterTwoSecondsAndNewWorkStartsOneAgain) {
    std::atomic<int> ran{0};
    qel_async::spawn_blocking([&] { ran.fetch_add(1); });
    ASSERT_TRUE(eventually([&] { return ran.load() == 1; }));
    EXPECT_GE(pool_stats().workers, 1u);
    // Every worker waits for work, so each has started its idle time.
    ASSERT_TRUE(eventually([] {
        const auto stats = pool_stats();
        return stats.idle == stats.workers;
    }));
    // Still alive shortly before the 2 seconds are up: new work within them reuses it.
    qel_async::detail::advance_idle_clock(1999ms);
    EXPECT_GE(pool_stats().workers, 1u);
    qel_async::detail::advance_idle_clock(1ms);
    EXPECT_TRUE(eventually([] { return pool_stats().workers == 0; }, 4s));
    qel_async::spawn_blocking([&] { ran.fetch_add(1); });
    EXPECT_TRUE(eventually([&] { return ran.load() == 2; }));
}

// A waker that the test can wait on, recording the thread it was called from.
class WakeProbe {
public:
    qel_async::Waker waker() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++wakes_;
            thread_ = std::this_thread::get_id();
            changed_.notify_all();
        };
    }
    bool wait(int count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return wakes_ >= count; });
    }
    int wakes() {
        std::lock_guard lock(mutex_);
        return wakes_;
    }
    std::thread::id thread() {
        std::lock_guard lock(mutex_);
        return thread_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int wakes_ = 0;
    std::thread::id thread_;
};

TEST(BlockingTask, DeliversTheResultOnceAndWakesFromTheWorker) {
    std::binary_semaphore go{0};
    auto task = qel_async::spawn_blocking_task([&] {
        go.acquire();
        return std::make_unique<int>(42);
    });
    WakeProbe probe;
    auto first = task.poll(probe.waker());
    EXPECT_FALSE(first.ready);
    go.release();
    ASSERT_TRUE(probe.wait());
    EXPECT_NE(probe.thread(), std::this_thread::get_id());
    auto second = task.poll([] {});
    ASSERT_TRUE(second.ready);
    ASSERT_TRUE(second.value.has_value());
    EXPECT_EQ(**second.value, 42);
    auto third = task.poll([] {});
    EXPECT_TRUE(third.ready);
    EXPECT_FALSE(third.value.has_value());
    EXPECT_EQ(probe.wakes(), 1);
}

TEST(BlockingTask, ALaterPollReplacesTheWaker) {
    std::binary_semaphore go{0};
    auto task = qel_async::spawn_blocking_task([&] {
        go.acquire();
        return 7;
    });
    WakeProbe old_probe, new_probe;
    EXPECT_FALSE(task.poll(old_probe.waker()).ready);
    EXPECT_FALSE(task.poll(new_probe.waker()).ready);
    go.release();
    ASSERT_TRUE(new_probe.wait());
    EXPECT_EQ(old_probe.wakes(), 0);
    EXPECT_EQ(task.poll([] {}).value, 7);
}

TEST(BlockingTask, DroppedBeforeItStartsTheWorkNeverRunsButTheWaiterIsWoken) {
    std::atomic<bool> ran{false};
    auto witness = std::make_shared<int>(0);
    WakeProbe probe;
    {
        BusyPool busy;
        {
            auto task = qel_async::spawn_blocking_task([&ran, witness] {
                ran = true;
                return 1;
            });
            EXPECT_FALSE(task.poll(probe.waker()).ready);
        }
        EXPECT_EQ(probe.wakes(), 0);
    }
    ASSERT_TRUE(probe.wait());
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(eventually([&] { return witness.use_count() == 1; }));
}

TEST(BlockingTask, DroppedWhileRunningLetsTheWorkFinishAndReleasesTheResult) {
    std::binary_semaphore started{0}, go{0};
    std::atomic<bool> finished{false};
    auto result_witness = std::make_shared<int>(0);
    {
        auto task = qel_async::spawn_blocking_task([&, result_witness] {
            started.release();
            go.acquire();
            finished = true;
            return result_witness;
        });
        started.acquire();
    }
    go.release();
    EXPECT_TRUE(eventually([&] { return finished.load() && result_witness.use_count() == 1; }));
}

}  // namespace
