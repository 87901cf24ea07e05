#include "qel_async/timers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qel_async::cancel;
using qel_async::register_timer;
using qel_async::TimerId;

// Collects what the timer thread reports, and lets the test wait for a number of reports.
class Recorder {
public:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    auto callback(std::string event) {
        return [this, event] { add(event); };
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return events_.size() >= count; });
        return events_;
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

TEST(Timers, ZeroDelayFiresAndIdsIncrease) {
    Recorder recorder;
    const TimerId first = register_timer(0ns, recorder.callback("zero"));
    const TimerId second = register_timer(-5ms, recorder.callback("negative"));
    EXPECT_GE(first, 1u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(recorder.wait_for(2), (std::vector<std::string>{"zero", "negative"}));
}

TEST(Timers, FireInDeadlineOrderAndEqualDelaysInRegistrationOrder) {
    Recorder recorder;
    register_timer(150ms, recorder.callback("late"));
    // Registered while the thread already waits for the later deadline: must still fire first.
    register_timer(20ms, recorder.callback("early"));
    for (int i = 0; i < 5; ++i) register_timer(60ms, recorder.callback("same" + std::to_string(i)));
    EXPECT_EQ(recorder.wait_for(7),
              (std::vector<std::string>{"early", "same0", "same1", "same2", "same3", "same4", "late"}));
}

TEST(Timers, FiresNoEarlierThanItsDeadline) {
    Recorder recorder;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point fired;
    register_timer(40ms, [&] {
        fired = std::chrono::steady_clock::now();
        recorder.add("fired");
    });
    ASSERT_EQ(recorder.wait_for(1).size(), 1u);
    EXPECT_GE(fired - start, 40ms);
}

TEST(Timers, CancelledTimerNeverRunsAndRepeatedCancelsAreHarmless) {
    Recorder recorder;
    const TimerId cancelled = register_timer(30ms, recorder.callback("cancelled"));
    const TimerId fired = register_timer(0ns, recorder.callback("fired"));
    cancel(cancelled);
    cancel(cancelled);
    register_timer(80ms, recorder.callback("marker"));
    EXPECT_EQ(recorder.wait_for(2), (std::vector<std::string>{"fired", "marker"}));
    cancel(fired);
    cancel(UINT64_MAX);
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"fired", "marker"}));
}

TEST(Timers, CallbacksMayRegisterAndCancelTimers) {
    Recorder recorder;
    const TimerId doomed = register_timer(60ms, recorder.callback("doomed"));
    register_timer(0ns, [&] {
        cancel(doomed);
        register_timer(10ms, recorder.callback("chained"));
        recorder.add("outer");
    });
    register_timer(120ms, recorder.callback("marker"));
    EXPECT_EQ(recorder.wait_for(3), (std::vector<std::string>{"outer", "chained", "marker"}));
}

TEST(Timers, AHugeDelayNeitherWrapsNorHoldsBackOtherTimers) {
    Recorder recorder;
    const TimerId never = register_timer(std::chrono::nanoseconds::max(), recorder.callback("never"));
    register_timer(10ms, recorder.callback("soon"));
    EXPECT_EQ(recorder.wait_for(1), (std::vector<std::string>{"soon"}));
    cancel(never);
}

TEST(Timers, CallbackIsReleasedAfterItRunsOrIsCancelled) {
    auto witness = std::make_shared<int>(0);
    Recorder recorder;
    const TimerId cancelled = register_timer(1h, [witness] {});
    register_timer(0ns, [witness, &recorder] { recorder.add("ran"); });
    cancel(cancelled);
    ASSERT_EQ(recorder.wait_for(1).size(), 1u);
    // The timer thread drops the callback right after running it: waited for, on the monotonic clock.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (witness.use_count() > 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(witness.use_count(), 1);
}

}  // namespace
