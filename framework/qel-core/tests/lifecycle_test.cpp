#include "qel_core/environment/lifecycle.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/panic.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace lifecycle = qel_core::lifecycle;
using lifecycle::Phase;
using qel::log::Level;
using Strings = std::vector<std::string>;

TEST(Lifecycle, AFailingHandlerIsContainedAndTheNextStillRuns) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    qel_test::on_fresh_thread([&] {
        logger->clear();
        Strings ran;
        lifecycle::on_lifecycle(Phase::DidEnterBackground, [&] {
            ran.push_back("first");
            qel::panic("save failed");
        });
        lifecycle::on_lifecycle(Phase::DidEnterBackground, [&] { ran.push_back("second"); });
        lifecycle::emit(Phase::DidEnterBackground);
        EXPECT_EQ(ran, (Strings{"first", "second"}));
        EXPECT_EQ(logger->count(Level::Warn, "an on_lifecycle(DidEnterBackground) handler panicked and was contained"),
                  1u);
    });
}

TEST(Lifecycle, WillTerminateReachesTheHandlersOnceEvenWhenReportedTwice) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        recording.make_root();
        lifecycle::connect();
        int saves = 0;
        lifecycle::on_lifecycle(Phase::WillTerminate, [&] { ++saves; });
        lifecycle::emit(Phase::WillTerminate);  // the window-close path
        recording.dispatch_to_app(qel_core::NativeEvent{qel_core::EventKind::Lifecycle, std::uint8_t{7}});  // shutdown
        EXPECT_EQ(saves, 1);
    });
}

TEST(Lifecycle, UndeliveredPhaseIsWarnedAboutOncePerThread) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    qel_test::on_fresh_thread([&] {
        logger->clear();
        lifecycle::on_lifecycle(Phase::DidReceiveMemoryWarning, [] {});
        EXPECT_FALSE(lifecycle::lifecycle_supported(Phase::DidReceiveMemoryWarning));
        EXPECT_TRUE(lifecycle::lifecycle_supported(Phase::WillTerminate));
        qel_test::RecordingTree::install();
        lifecycle::check_all_phases();
        lifecycle::on_lifecycle(Phase::DidReceiveMemoryWarning, [] {});
        EXPECT_EQ(logger->count(Level::Warn, "an `on_lifecycle(DidReceiveMemoryWarning)` handler was registered"), 1u);
        EXPECT_EQ(lifecycle::phases(), std::vector<Phase>{Phase::DidReceiveMemoryWarning});
        EXPECT_EQ(lifecycle::handlers_for(Phase::DidReceiveMemoryWarning).size(), 2u);
        EXPECT_TRUE(lifecycle::handlers_for(Phase::DidLaunch).empty());
    });
}

TEST(ExitSummary, DidExitDeliversAndSummarisesOncePerProcess) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    qel_test::on_fresh_thread([&] {
        logger->clear();
        int delivered = 0;
        lifecycle::on_lifecycle(Phase::DidExit, [&] { ++delivered; });
        lifecycle::set_app_identity("Demo", "1.0");
        lifecycle::emit(Phase::DidExit);
        lifecycle::emit(Phase::DidExit);  // the exit handler racing the end of the main loop
        EXPECT_EQ(delivered, 1);
        EXPECT_EQ(logger->count(Level::Info, "Clean exit for Demo v1.0 (release) after 00:00:0"), 1u);
    });
}

TEST(ExitSummary, NamesVersionUptimeAndMemory) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_APP_VERSION");
    auto started = std::chrono::steady_clock::time_point{} + std::chrono::hours(10);
    auto now = started + std::chrono::seconds(3725);
    lifecycle::Reading memory{true, 52'345'678};
    EXPECT_EQ(lifecycle::exit_summary(lifecycle::AppIdentity{"Demo", std::nullopt, started}, now, memory, std::nullopt),
              "Clean exit for Demo (release) after 01:02:05. Memory usage: 52.35 MB");

    env.set("QEL_APP_VERSION", "9.9");
    EXPECT_EQ(
        lifecycle::exit_summary(lifecycle::AppIdentity{"Demo", std::string(), started}, now, memory, std::nullopt),
        "Clean exit for Demo (release) after 01:02:05. Memory usage: 52.35 MB");
    EXPECT_EQ(lifecycle::exit_summary(lifecycle::AppIdentity{"Demo", "3.0.3", started},
                                      started + std::chrono::hours(100), {}, "Memory profile: x"),
              "Clean exit for Demo v3.0.3 (release) after 100:00:00. Memory usage: unknown, Memory profile: x");
    EXPECT_EQ(lifecycle::exit_summary(std::nullopt, now, {}, std::nullopt),
              "Clean exit for the app v9.9 (release) after an unknown time. Memory usage: unknown");
}

TEST(ExitSummary, ResidentMemoryReadsStatmDefensively) {
    struct Case {
        const char* statm;
        long page;
        lifecycle::Reading expected;
    };
    const Case cases[] = {
        {"100 12 3 4 0 5 0\n", 4096, {true, 12 * 4096}},
        {"100 +12 3", 4096, {true, 12 * 4096}},
        {"100 12", -1, {true, 12 * 4096}},
        {"100 -3 3", 4096, {}},
        {"100 + 3", 4096, {}},
        {"100 1x 3", 4096, {}},
        {"100", 4096, {}},
        {"", 4096, {}},
        {"1 99999999999999999999 3", 4096, {}},
        {"1 18446744073709551615 3", 4096, {}},
    };
    for (const Case& c : cases) {
        lifecycle::Reading reading = lifecycle::resident_memory_from(c.statm, c.page);
        EXPECT_EQ(reading.ok, c.expected.ok) << c.statm;
        EXPECT_EQ(reading.bytes, c.expected.bytes) << c.statm;
    }
    EXPECT_TRUE(lifecycle::resident_memory().ok);
}

}  // namespace
