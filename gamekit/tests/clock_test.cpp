#include "gamekit/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace gamekit {
namespace {

TEST(ClockText, EachFormAcrossTheHour) {
    constexpr ClockForm kMinutes{};
    constexpr ClockForm kHours{.hours = true};
    constexpr ClockForm kPadded{.hours = true, .two_digit_minutes = true};
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t seconds;
        ClockForm form;
        const char* shown;
    };
    const Case cases[] = {
        {0, kMinutes, "0:00"},
        {7, kMinutes, "0:07"},
        {750, kMinutes, "12:30"},
        {3600, kMinutes, "60:00"},
        {4500, kMinutes, "75:00"},
        {4294967295u, kMinutes, "71582788:15"},
        {kMost, kMinutes, "307445734561825860:15"},
        {7, kHours, "0:07"},
        {3599, kHours, "59:59"},
        {3600, kHours, "1:00:00"},
        {3729, kHours, "1:02:09"},
        {36000, kHours, "10:00:00"},
        {kMost, kHours, "5124095576030431:00:15"},
        {0, kPadded, "00:00"},
        {425, kPadded, "07:05"},
        {3599, kPadded, "59:59"},
        {3600, kPadded, "1:00:00"},
        {3729, kPadded, "1:02:09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clock_text(c.seconds, c.form), c.shown)
            << c.seconds << " s, hours " << c.form.hours << ", two-digit minutes " << c.form.two_digit_minutes;
    }
}

TEST(ClockText, WholeSecondsRoundDownAndSaturate) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        double seconds;
        std::uint64_t whole;
    };
    const Case cases[] = {{0, 0},
                          {0.4, 0},
                          {3599.9, 3599},
                          {3600, 3600},
                          {-2, 0},
                          {-0.0, 0},
                          {std::nan(""), 0},
                          {-std::numeric_limits<double>::infinity(), 0},
                          {1e30, kMost},
                          {std::numeric_limits<double>::infinity(), kMost},
                          {18446744073709549568.0, 18446744073709549568u}};
    for (const Case& c : cases) EXPECT_EQ(whole_seconds(c.seconds), c.whole) << c.seconds;
}

}  // namespace
}  // namespace gamekit
