#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qel/panic.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/timer_queue.hpp"

namespace qr = qel_reactive;

namespace {

// A stand-in for the UI loop: posted tasks wait in a queue until the test runs them.
struct FakeLoop {
    std::mutex mutex;
    std::deque<qr::Task> tasks;
    std::vector<std::uint32_t> delays;

    void run_all() {
        for (;;) {
            qr::Task task;
            {
                std::lock_guard lock(mutex);
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

FakeLoop& loop() {
    static FakeLoop* instance = [] {
        auto* fake = new FakeLoop();
        qr::install_main_poster([fake](qr::Task task) {
            std::lock_guard lock(fake->mutex);
            fake->tasks.push_back(std::move(task));
        });
        qr::install_delayed_poster([fake](std::uint32_t delay, qr::Task task) {
            std::lock_guard lock(fake->mutex);
            fake->delays.push_back(delay);
            fake->tasks.push_back(std::move(task));
        });
        return fake;
    }();
    return *instance;
}

TEST(PostersDeathTest, PostingBeforeTheBackendStartedIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto post_and_report = [](auto post) {
        try {
            post();
        } catch (const qel::Panic& failure) {
            std::fputs(failure.what(), stderr);
            std::exit(3);
        }
        std::exit(0);
    };
    EXPECT_EXIT(post_and_report([] { qr::post_main([] {}); }), ::testing::ExitedWithCode(3),
                "qel-reactive: no main poster installed \\(backend not started\\)");
    EXPECT_EXIT(post_and_report([] { qr::post_delayed(5, [] {}); }), ::testing::ExitedWithCode(3),
                "qel-reactive: no delayed poster installed \\(backend not started\\)");
}

TEST(Posters, TheFirstInstallationStaysAndWorksFromAnyThread) {
    FakeLoop& fake = loop();
    bool replacement_used = false;
    qr::install_main_poster([&](qr::Task) { replacement_used = true; });
    EXPECT_TRUE(qr::main_poster_installed());

    std::vector<std::string> ran;
    std::thread worker([&] { qr::post_main([&] { ran.push_back("from worker"); }); });
    worker.join();
    qr::post_main([&] { ran.push_back("from ui"); });
    fake.run_all();
    EXPECT_FALSE(replacement_used);
    EXPECT_EQ(ran, (std::vector<std::string>{"from worker", "from ui"}));
}

TEST(Posters, PostDelayedHandsTheDelayAndATimerToThePoster) {
    FakeLoop& fake = loop();
    fake.delays.clear();
    bool ran = false;
    qr::post_delayed(0, [&] { ran = true; });
    EXPECT_EQ(fake.delays, (std::vector<std::uint32_t>{0}));
    fake.run_all();
    EXPECT_TRUE(ran);
    EXPECT_EQ(qr::delayed_task_count(), 0u);
}

TEST(DelayedTasks, AnEarlyTimerRunsOnlyWhatIsDue) {
    std::vector<std::string> ran;
    qr::TimerHandle late = qr::register_timer(50, [&] { ran.push_back("50"); });
    qr::TimerHandle early = qr::register_timer(10, [&] { ran.push_back("10"); });
    early();
    EXPECT_EQ(ran, (std::vector<std::string>{"10"}));
    late();
    EXPECT_EQ(ran, (std::vector<std::string>{"10", "50"}));
    late();  // already run: nothing
    EXPECT_EQ(ran.size(), 2u);
}

TEST(DelayedTasks, ALateTimerRunsEveryDueTaskOfItsThreadInDeadlineOrder) {
    std::vector<std::string> ran;
    // The gap between the two deadlines is wide so that a slow registration
    // (a loaded machine, a sanitizer build) cannot swap them.
    qr::TimerHandle second = qr::register_timer(40, [&] { ran.push_back("6"); });
    qr::TimerHandle first = qr::register_timer(0, [&] { ran.push_back("5"); });
    // The first timer fires as late as the second's deadline, without waiting for it.
    qr::fire_due(first.id, second.deadline);
    EXPECT_EQ(ran, (std::vector<std::string>{"5", "6"}));
    second();
    EXPECT_EQ(ran.size(), 2u);
}

TEST(DelayedTasks, ATimerFromAnotherThreadRunsOnlyItsOwnTaskOfThatThread) {
    std::vector<std::string> ran;
    std::optional<qr::TimerHandle> background;
    std::optional<qr::TimerHandle> other_background;
    std::thread worker([&] {
        background = qr::register_timer(0, [&] { ran.push_back("background"); });
        other_background = qr::register_timer(0, [&] { ran.push_back("other background"); });
    });
    worker.join();
    qr::TimerHandle ui = qr::register_timer(0, [&] { ran.push_back("ui"); });

    (*background)();  // fired on this (the UI) thread
    EXPECT_EQ(ran, (std::vector<std::string>{"background", "ui"}));
    EXPECT_EQ(qr::delayed_task_count(), 1u);
    (*other_background)();
    ui();
    EXPECT_EQ(ran.back(), "other background");
    EXPECT_EQ(qr::delayed_task_count(), 0u);
}

TEST(DelayedTasks, ATaskMayRegisterMoreTasksWhileRunning) {
    std::vector<std::string> ran;
    std::optional<qr::TimerHandle> inner;
    qr::TimerHandle outer = qr::register_timer(0, [&] {
        ran.push_back("outer");
        inner = qr::register_timer(0, [&] { ran.push_back("inner"); });
    });
    outer();
    (*inner)();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
