// The main-loop wait of the tests that run GTK: it sees a condition that no source of the loop
// announces, fails by its limit naming what it waited for, and its idle and its timer come after
// what was queued before them.

#include "qel_test/main_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <utility>

namespace qel_test {
namespace {

using std::chrono_literals::operator""ms;

TEST(MainLoopWait, SeesAConditionThatAnotherThreadChangesWithoutASource) {
    // The other thread changes the flag only once the wait has looked at it, so the wait is asleep in
    // the loop, or about to be, when it changes; no source of the loop fires for it.
    std::latch looked(1);
    std::atomic<bool> changed = false;
    std::thread other([&] {
        looked.wait();
        changed = true;
    });
    bool first = true;
    EXPECT_TRUE(wait_until("the other thread's change", [&] {
        if (std::exchange(first, false)) looked.count_down();
        return changed.load();
    }));
    other.join();
}

TEST(MainLoopWait, FailsByItsLimitAndNamesWhatItWaitedFor) {
    const ::testing::AssertionResult result = wait_until(
        "a condition that never holds", [] { return false; }, 30ms);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("a condition that never holds"), std::string::npos)
        << result.message();
    EXPECT_FALSE(run_main_loop_until([] { return false; }, 30ms));
}

TEST(MainLoopWait, TheIdleAndTheTimerComeAfterWhatWasQueuedBeforeThem) {
    bool idle = false;
    bool timer = false;
    auto set = +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    };
    g_idle_add(set, &idle);
    ASSERT_TRUE(wait_for_idle());
    EXPECT_TRUE(idle);
    g_timeout_add(5, set, &timer);
    ASSERT_TRUE(wait_for_timer(5ms));
    EXPECT_TRUE(timer);
}

}  // namespace
}  // namespace qel_test
