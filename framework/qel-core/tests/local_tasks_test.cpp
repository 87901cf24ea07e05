#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tasks/sleep.hpp"
#include "qel_test/fresh_thread.hpp"
#include "task_loop.hpp"

namespace present = qel_core::present;
using present::Future;
using present::TaskId;
using present::TaskWaker;
using qel_core_test::TaskLoop;

namespace {

using TaskLog = std::shared_ptr<std::vector<std::string>>;

TaskLog make_log() { return std::make_shared<std::vector<std::string>>(); }

// Notes its destruction: tells whether a coroutine frame was destroyed.
struct Probe {
    TaskLog log;
    std::string name;
    Probe(TaskLog log, std::string name) : log(std::move(log)), name(std::move(name)) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { log->push_back("~" + name); }
};

// A step driven by the test: `on_poll` decides, per poll, whether it is ready.
struct ScriptedStep {
    std::function<bool(int poll_number, const TaskWaker&)> on_poll;
    int polls = 0;
    bool poll(const TaskWaker& waker) { return on_poll(++polls, waker); }
};

Future<> sleeper(TaskLog log, std::uint32_t ms) {
    Probe probe(log, "sleeper");
    log->push_back("start");
    co_await present::sleep(ms);
    log->push_back("woke");
}

Future<int> child_value(TaskLog log) {
    Probe probe(log, "child");
    co_await present::sleep(5);
    co_return 42;
}

Future<> parent(TaskLog log) {
    Probe probe(log, "parent");
    int value = co_await child_value(log);
    log->push_back("got " + std::to_string(value));
}

Future<> run_step(std::shared_ptr<ScriptedStep> step, TaskLog log) {
    co_await *step;
    log->push_back("done");
}

TEST(LocalTasks, ASleepingTaskIsWokenThroughTheMainPosterAndFinishes) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        TaskId id = present::spawn(sleeper(log, 150));
        EXPECT_EQ(id, 1u);
        EXPECT_EQ(*log, (std::vector<std::string>{"start"}));
        EXPECT_EQ(loop.delays(), (std::vector<std::uint32_t>{150}));
        EXPECT_EQ(loop.posted_count(), 0u);

        loop.fire_timers();
        // The wake only posts; the task runs when the loop runs the posted closure.
        EXPECT_EQ(loop.posted_count(), 1u);
        EXPECT_EQ(*log, (std::vector<std::string>{"start"}));
        loop.run_posted();
        EXPECT_EQ(*log, (std::vector<std::string>{"start", "woke", "~sleeper"}));

        // Ids are never reused.
        EXPECT_EQ(present::spawn(sleeper(log, 1)), 2u);
    });
}

TEST(LocalTasks, AnAwaitedFutureGivesItsValueToTheAwaitingOne) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        present::spawn(parent(log));
        loop.fire_timers();
        loop.run_posted();
        EXPECT_EQ(*log, (std::vector<std::string>{"~child", "got 42", "~parent"}));
    });
}

TEST(LocalTasks, ACancelledTaskRunsTheDestructorsOfEveryWaitingCoroutine) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        TaskId id = present::spawn(parent(log));
        present::forget(id);
        // The awaited coroutine goes first: it lives inside the awaiting one's frame.
        EXPECT_EQ(*log, (std::vector<std::string>{"~child", "~parent"}));

        // Its timer still fires and wakes the id, which is gone: nothing runs.
        loop.fire_timers();
        loop.run_posted();
        EXPECT_EQ(log->size(), 2u);
        present::forget(id);
        present::forget(999);
    });
}

TEST(LocalTasks, AFutureReadyOnItsFirstPollIsGoneWhenSpawnReturns) {
    qel_test::on_fresh_thread([] {
        TaskLoop::fresh();
        TaskLog log = make_log();
        auto immediate = [](TaskLog log) -> Future<> {
            Probe probe(log, "immediate");
            log->push_back("ran");
            co_return;
        };
        TaskId id = present::spawn(immediate(log));
        EXPECT_EQ(id, 1u);
        EXPECT_EQ(*log, (std::vector<std::string>{"ran", "~immediate"}));
        present::poll_task(id);
        EXPECT_EQ(log->size(), 2u);
    });
}

TEST(LocalTasks, AfterShutdownNothingIsSpawnedOrPolled) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        present::spawn(sleeper(log, 10));
        present::shutdown_tasks();
        EXPECT_EQ(*log, (std::vector<std::string>{"start", "~sleeper"}));

        TaskLog late = make_log();
        EXPECT_EQ(present::spawn(sleeper(late, 10)), 0u);
        // Dropped without running a line of its body.
        EXPECT_TRUE(late->empty());

        loop.fire_timers();
        loop.run_posted();
        EXPECT_EQ(log->size(), 2u);
        present::shutdown_tasks();
    });
}

TEST(LocalTasks, ShutdownGoesOnAfterATaskFailsWhileBeingDestroyed) {
    qel_test::on_fresh_thread([] {
        TaskLoop::fresh();
        struct ThrowsOnDestroy {
            ~ThrowsOnDestroy() noexcept(false) { throw std::runtime_error("destructor failed"); }
        };
        auto failing = []() -> Future<> {
            ThrowsOnDestroy guard;
            co_await present::sleep(10);
        };
        TaskLog log = make_log();
        {
#if defined(__SANITIZE_ADDRESS__)
            // A frame whose destruction throws is never freed: the leak is the expected outcome.
            __lsan::ScopedDisabler leak_expected;
#endif
            present::spawn(failing());
            present::spawn(sleeper(log, 10));
            present::spawn(failing());
        }
        present::shutdown_tasks();
        EXPECT_EQ(*log, (std::vector<std::string>{"start", "~sleeper"}));
    });
}

TEST(LocalTasks, AWakeDuringItsOwnPollOnlyMarksAndThePollRunsAgain) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        auto step = std::make_shared<ScriptedStep>();
        step->on_poll = [](int number, const TaskWaker& waker) {
            // What a nested main-loop iteration running the posted wake would do.
            if (number == 1) present::poll_task(waker.id());
            return number == 2;
        };
        present::spawn(run_step(step, log));
        EXPECT_EQ(step->polls, 2);
        EXPECT_EQ(*log, (std::vector<std::string>{"done"}));
        EXPECT_EQ(loop.posted_count(), 0u);
    });
}

TEST(LocalTasks, ATaskCancelledInsideItsOwnPollIsDestroyedWhenThePollReturns) {
    qel_test::on_fresh_thread([] {
        TaskLoop::fresh();
        TaskLog log = make_log();
        auto step = std::make_shared<ScriptedStep>();
        step->on_poll = [log](int, const TaskWaker& waker) {
            present::forget(waker.id());
            log->push_back("still polling");
            return false;
        };
        auto task = [](std::shared_ptr<ScriptedStep> step, TaskLog log) -> Future<> {
            Probe probe(log, "task");
            co_await *step;
        };
        TaskId id = present::spawn(task(step, log));
        EXPECT_EQ(*log, (std::vector<std::string>{"still polling", "~task"}));
        present::poll_task(id);
        EXPECT_EQ(step->polls, 1);
    });
}

TEST(LocalTasks, TwoWakesGiveTwoPollsAndTheSecondFindsTheTaskFinished) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        auto step = std::make_shared<ScriptedStep>();
        step->on_poll = [](int number, const TaskWaker& waker) {
            if (number == 1) {
                waker.wake();
                waker.wake();
            }
            return number == 2;
        };
        present::spawn(run_step(step, log));
        EXPECT_EQ(loop.run_posted(), 2u);
        EXPECT_EQ(step->polls, 2);
        EXPECT_EQ(*log, (std::vector<std::string>{"done"}));
    });
}

TEST(LocalTasks, AFailureEndsTheTaskAndReachesWhoeverPolledIt) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        auto failing = [](TaskLog log) -> Future<int> {
            co_await present::sleep(1);
            log->push_back("throwing");
            throw std::runtime_error("broken");
        };
        auto catching = [](TaskLog log, auto failing) -> Future<> {
            try {
                co_await failing(log);
            } catch (const std::runtime_error& failure) {
                log->push_back(std::string("caught ") + failure.what());
            }
            co_await failing(log);
        };
        TaskId id = present::spawn(catching(log, failing));
        loop.fire_timers();
        loop.run_posted();
        EXPECT_EQ(*log, (std::vector<std::string>{"throwing", "caught broken"}));
        loop.fire_timers();
        EXPECT_THROW(loop.run_posted(), std::runtime_error);
        // The task is over: a later wake finds nothing to poll.
        TaskWaker(id).wake();
        EXPECT_EQ(loop.run_posted(), 1u);
        EXPECT_EQ(log->size(), 3u);
    });
}

TEST(LocalTasks, AStepFailingOnALaterPollCanBeCaughtByTheAwaitingCoroutine) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        TaskLog log = make_log();
        auto step = std::make_shared<ScriptedStep>();
        step->on_poll = [](int number, const TaskWaker& waker) -> bool {
            if (number == 1) {
                waker.wake();
                return false;
            }
            throw std::runtime_error("step broke");
        };
        auto task = [](std::shared_ptr<ScriptedStep> step, TaskLog log) -> Future<> {
            try {
                co_await *step;
            } catch (const std::runtime_error& failure) {
                log->push_back(failure.what());
            }
        };
        present::spawn(task(step, log));
        loop.run_posted();
        EXPECT_EQ(*log, (std::vector<std::string>{"step broke"}));
    });
}

TEST(Sleep, PolledThreeTimesBeforeItFiresItSchedulesOneTimerAndWakesTheLatestWaker) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        present::Sleep sleep(20);
        EXPECT_FALSE(sleep.poll(TaskWaker(5)));
        EXPECT_FALSE(sleep.poll(TaskWaker(6)));
        EXPECT_FALSE(sleep.poll(TaskWaker(7)));
        EXPECT_EQ(loop.delays(), (std::vector<std::uint32_t>{20}));
        loop.fire_timers();
        EXPECT_EQ(loop.posted_count(), 1u);
        EXPECT_TRUE(sleep.poll(TaskWaker(7)));
    });
}

TEST(Sleep, ADroppedSleepStillWakesItsTaskWhichIsPolledOnceMore) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        auto step = std::make_shared<ScriptedStep>();
        auto sleep = std::make_shared<present::Sleep>(30);
        step->on_poll = [sleep](int number, const TaskWaker& waker) mutable {
            if (number == 1) {
                sleep->poll(waker);
                sleep.reset();
            }
            return number == 2;
        };
        TaskLog log = make_log();
        present::spawn(run_step(step, log));
        loop.fire_timers();
        loop.run_posted();
        EXPECT_EQ(step->polls, 2);
        EXPECT_EQ(*log, (std::vector<std::string>{"done"}));
    });
}

}  // namespace
