#include "qel_core/diagnostics/memory_profile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace mp = qel_core::memory_profile;
using mp::Sample;

TEST(MemoryProfile, StatisticsInMegabytes) {
    mp::Profile profile;
    EXPECT_FALSE(profile.add({true, 5}));  // not started: nothing counted
    EXPECT_TRUE(profile.begin({true, 1'000'000}));
    EXPECT_FALSE(profile.begin({true, 9'000'000}));
    std::optional<std::string> line = profile.finish({true, 3'000'000});
    EXPECT_EQ(line, "Memory profile: min 1.00 MB, max 3.00 MB, avg 2.00 MB, end 3.00 MB (2 samples; 1s interval)");
    // Stopped: the sampler ends and a second finish answers the same without its sample.
    EXPECT_FALSE(profile.add({true, 7'000'000}));
    EXPECT_EQ(profile.finish({true, 8'000'000}), line);
}

TEST(MemoryProfile, FailedReadingsCountNowhereButClearTheEnd) {
    mp::Profile all_failed;
    all_failed.begin({});
    all_failed.add({});
    EXPECT_EQ(all_failed.finish({}),
              "Memory profile: min unknown MB, max unknown MB, avg unknown MB, end unknown MB (0 samples; 1s "
              "interval)");

    mp::Profile mixed;
    mixed.begin({true, 2'500'000});
    mixed.add({});
    EXPECT_EQ(mixed.finish({}),
              "Memory profile: min 2.50 MB, max 2.50 MB, avg 2.50 MB, end unknown MB (1 samples; 1s interval)");

    EXPECT_EQ(mp::Profile().finish({true, 1}), std::nullopt);
}

TEST(MemoryProfile, OnlyExactlyOneTurnsItOn) {
    // The profile is process-wide, so each setting runs in a child process.
    EXPECT_EXIT(
        {
            ::setenv("QEL_MEMORY_PROFILE", "1", 1);
            mp::start();
            mp::start();
            std::optional<std::string> line = mp::summary(mp::Sample{true, 1'000'000});
            bool two = line && line->find("(2 samples; 1s interval)") != std::string::npos;
            std::exit(two ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            ::setenv("QEL_MEMORY_PROFILE", "true", 1);
            mp::start();
            std::exit(mp::summary(mp::Sample{true, 1'000'000}) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
