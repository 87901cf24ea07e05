#include "qel_spec/dates.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include "qel_spec/kinds.hpp"

namespace qel_spec {
namespace {

TEST(Date, OnlyRealGregorianDates) {
    struct Case {
        std::int32_t year;
        std::uint8_t month, date;
        bool exists;
    };
    const std::vector<Case> cases = {
        {2024, 2, 29, true},  {2000, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2023, 2, 28, true},
        {2024, 0, 1, false},  {2024, 13, 1, false}, {2024, 1, 0, false},  {2024, 4, 31, false}, {2024, 4, 30, true},
        {2024, 12, 31, true}, {-4, 2, 29, true},    {-100, 2, 29, false},
    };
    for (const Case& c : cases) {
        std::optional<Date> date = Date::new_date(c.year, c.month, c.date);
        EXPECT_EQ(date.has_value(), c.exists) << c.year << "-" << int{c.month} << "-" << int{c.date};
        if (date) {
            EXPECT_EQ(date->date(), c.date);
        }
    }
}

TEST(Date, TextPadsTheYearToFourDigits) {
    EXPECT_EQ(Date::new_date(2024, 3, 5)->fmt(), "2024-03-05");
    EXPECT_EQ(Date::new_date(33, 12, 1)->fmt(), "0033-12-01");
    EXPECT_EQ(Date::new_date(-5, 1, 9)->fmt(), "-0005-01-09");
    EXPECT_EQ(Date::new_date(12345, 10, 10)->fmt(), "12345-10-10");
    EXPECT_EQ(Date::new_date(INT32_MIN, 1, 1)->fmt(), "-2147483648-01-01");
}

TEST(ClockTime, UtcTimeOfDayAndItsText) {
    struct Case {
        std::int64_t unix_seconds;
        Time time;
        const char* text;
    };
    const std::vector<Case> cases = {
        {-1, {23, 59, 59}, "23:59:59"},
        {86399, {23, 59, 59}, "23:59:59"},
        {90061, {1, 1, 1}, "01:01:01"},
        {43200, {12, 0, 0}, "12:00"},
        {43201, {12, 0, 1}, "12:00:01"},
        {25500, {7, 5, 0}, "07:05"},
        {INT64_MIN, clock_time(INT64_MIN), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clock_time(c.unix_seconds), c.time) << c.unix_seconds;
        if (c.text != nullptr) {
            EXPECT_EQ(c.time.fmt(), c.text);
        }
    }
    Time extreme = clock_time(INT64_MIN);
    EXPECT_LT(extreme.hour, 24);
    EXPECT_LT(extreme.second, 60);
}

TEST(UnixTime, CountsWholeSecondsAndNothingBeforeTheEpoch) {
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    struct Case {
        std::int64_t millis;
        std::int64_t seconds;
    };
    for (Case c :
         {Case{0, 0}, Case{999, 0}, Case{1000, 1}, Case{1700000000999, 1700000000}, Case{-1, 0}, Case{-86400000, 0}}) {
        EXPECT_EQ(unix_seconds_of(system_clock::time_point(milliseconds(c.millis))), c.seconds) << c.millis;
    }
}

TEST(JoinUrl, OneSlashBetweenBaseAndPath) {
    EXPECT_EQ(join_url("https://h.example", "//api/v1/apps.json"), "https://h.example/api/v1/apps.json");
    EXPECT_EQ(join_url("https://h.example", "api"), "https://h.example/api");
    EXPECT_EQ(join_url("https://h.example/", "/api"), "https://h.example//api");
    EXPECT_EQ(join_url("b", "///"), "b/");
    EXPECT_EQ(join_url("", ""), "/");
}

TEST(ClampSelection, CountsCharactersNotBytes) {
    using Range = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(clamp_selection(10, 2, "hello"), (Range{2, 5}));
    EXPECT_EQ(clamp_selection(2, 10, "\xc3\xa9x"), (Range{2, 2}));
    EXPECT_EQ(clamp_selection(1, 0, "ab"), (Range{0, 1}));
    EXPECT_EQ(clamp_selection(3, 3, ""), (Range{0, 0}));
}

TEST(Keys, ParseAndFromStringForwardToFromName) {
    for (const char* name : {"ArrowLeft", "Space", "F12", "q", "\xc3\xa9", "", "Ctrl", "F13"}) {
        EXPECT_EQ(Key::parse(name), Key::from_name(name)) << name;
        EXPECT_EQ(Key::from_string(name), Key::from_name(name)) << name;
    }
    EXPECT_EQ(Key::parse("Escape"), Key::named(Key::Tag::Escape));
    EXPECT_FALSE(Key::from_string("Shift+A"));
}

}  // namespace
}  // namespace qel_spec
