#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "qel/panic.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_reactive/reactive.hpp"

using qel::log::Level;

namespace {

TEST(Logging, LevelNamesParseInAnyCase) {
    struct Case {
        const char* text;
        std::optional<Level> level;
    } cases[] = {
        {"WARN", Level::Warn},     {"off", Level::Off}, {"Trace", Level::Trace}, {"error", Level::Error},
        {"verbose", std::nullopt}, {"", std::nullopt},  {"info ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(qel_core::parse_level(c.text), c.level) << c.text;
}

// The maximum level and the logger are process-wide and set once, so each case runs in a process
// of its own.
TEST(LoggingDeathTest, InitChoosesTheLevelFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto init_with = [](const char* value) {
        if (value != nullptr)
            setenv("QEL_LOG", value, 1);
        else
            unsetenv("QEL_LOG");
        qel_core::init_logging();
        std::exit(static_cast<int>(qel::log::max_level()));
    };
    EXPECT_EXIT(init_with("WARN"), ::testing::ExitedWithCode(2), "");
    EXPECT_EXIT(init_with("verbose"), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(init_with(nullptr), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(init_with("off"), ::testing::ExitedWithCode(0), "");
    auto earlier_choice_stays = [] {
        qel::log::set_max_level(Level::Debug);
        setenv("QEL_LOG", "nonsense", 1);
        qel_core::init_logging();
        std::exit(static_cast<int>(qel::log::max_level()));
    };
    EXPECT_EXIT(earlier_choice_stays(), ::testing::ExitedWithCode(4), "");
}

TEST(LoggingDeathTest, OffSilencesEvenContainedFailures) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        setenv("QEL_LOG", "off", 1);
        qel_core::init_logging();
        qel_core::tree::run_task_contained([] { qel::panic("quiet"); });
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "^$");
}

TEST(LoggingDeathTest, StderrLoggerWritesOneLinePerRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        setenv("QEL_LOG", "debug", 1);
        setenv("NO_COLOR", "1", 1);
        qel_core::init_logging();
        QEL_LOG_WARN("qel_core::nav", "qel-core: {} — ignored", "back");
        QEL_LOG_TRACE("qel_core", "dropped above the level");
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "^WARN  qel_core::nav: qel-core: back — ignored\n$");
}

TEST(Logging, LinesPadTheLevelAndColourOnlyIt) {
    using qel_core::StderrLogger;
    qel::log::Record warn{Level::Warn, "qel_core", "hello"};
    EXPECT_EQ(StderrLogger::render_line(warn, false), "WARN  qel_core: hello\n");
    EXPECT_EQ(StderrLogger::render_line(warn, true), "\x1b[33mWARN \x1b[0m qel_core: hello\n");
    qel::log::Record error{Level::Error, "t", "x"};
    EXPECT_EQ(StderrLogger::render_line(error, true), "\x1b[31mERROR\x1b[0m t: x\n");
    qel::log::Record info{Level::Info, "t", "x"};
    EXPECT_EQ(StderrLogger::render_line(info, true), "\x1b[32mINFO \x1b[0m t: x\n");
}

TEST(RunTaskContained, AFailingTaskIsLoggedAndTheTurnReset) {
    qel::testing::CaptureLogger* logs = qel::testing::CaptureLogger::install();
    ASSERT_NE(logs, nullptr);
    logs->clear();

    qel_reactive::Signal source{0};
    qel_reactive::Effect effect([&] { (void)source.get(); });
    source.set(1);  // leaves the effect waiting for a flush
    qel_core::tree::run_task_contained([] { qel::panic("task blew up"); });
    qel_core::tree::run_task_contained([] { throw 7; });
    bool next_ran = false;
    qel_core::tree::run_task_contained([&] { next_ran = true; });

    auto records = logs->take();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, Level::Warn);
    EXPECT_EQ(records[0].target, "qel_core");
    EXPECT_EQ(records[0].message,
              "a posted main-thread task panicked and was contained — the app continues, but "
              "reactive/UI state may be inconsistent until the next interaction. Cause: task blew up");
    EXPECT_TRUE(records[1].message.ends_with("Cause: unknown panic"));
    EXPECT_TRUE(next_ran);
    EXPECT_EQ(qel_reactive::inspect_runtime().pending, 0u);  // end_turn ran
}

TEST(Logging, ToolkitNameIsSetOnce) {
    EXPECT_EQ(qel_core::toolkit_name(), std::nullopt);
    qel_core::set_toolkit_name("gtk");
    qel_core::set_toolkit_name("mock");
    EXPECT_EQ(qel_core::toolkit_name(), "gtk");
}

}  // namespace
