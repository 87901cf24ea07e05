#pragma once
// Small value operations: calendar dates and clock times with their text forms, the current Unix
// time, joining a base URL with a path, and clamping a text selection.

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qel_spec {

// A real Gregorian calendar date; only `new_date` makes one.
class Date {
public:
    // None when the date does not exist (month 1..12, date 1..the month's length; any year).
    static std::optional<Date> new_date(std::int32_t year, std::uint8_t month, std::uint8_t date);

    std::int32_t year() const { return year_; }
    std::uint8_t month() const { return month_; }
    std::uint8_t date() const { return date_; }

    // "2024-03-05": the year padded to at least 4 digits (a minus sign before the zeros), the
    // month and date to 2.
    std::string fmt() const;

    friend bool operator==(const Date&, const Date&) = default;

private:
    Date(std::int32_t year, std::uint8_t month, std::uint8_t date) : year_(year), month_(month), date_(date) {}

    std::int32_t year_;
    std::uint8_t month_;
    std::uint8_t date_;
};

struct Time {
    std::uint8_t hour = 0;    // 0..23
    std::uint8_t minute = 0;  // 0..59
    std::uint8_t second = 0;  // 0..59

    // "07:05", or "07:05:09" when the second is not 0.
    std::string fmt() const;

    friend bool operator==(const Time&, const Time&) = default;
};

// The UTC clock time of a Unix time in whole seconds (negative times count back from midnight).
Time clock_time(std::int64_t unix_seconds);
// Whole seconds since 1970-01-01 00:00:00 UTC; 0 for a clock before then.
std::int64_t unix_time_now();
// The same for a given instant of the system clock.
std::int64_t unix_seconds_of(std::chrono::system_clock::time_point instant);

// The base, one "/", and the path without its leading slashes. The base is used as it is.
std::string join_url(std::string_view base, std::string_view path);

// Both ends limited to the text's character count (Unicode scalar values), smaller first.
std::pair<std::size_t, std::size_t> clamp_selection(std::size_t start, std::size_t end, std::string_view text);

}  // namespace qel_spec
