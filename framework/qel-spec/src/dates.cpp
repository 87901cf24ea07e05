#include "qel_spec/dates.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

bool is_leap_year(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::uint8_t month_length(std::int32_t year, std::uint8_t month) {
    static constexpr std::uint8_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap_year(year)) return 29;
    return kLengths[month - 1];
}

}  // namespace

std::optional<Date> Date::new_date(std::int32_t year, std::uint8_t month, std::uint8_t date) {
    if (month < 1 || month > 12) return std::nullopt;
    if (date < 1 || date > month_length(year, month)) return std::nullopt;
    return Date(year, month, date);
}

std::string Date::fmt() const {
    // The magnitude of the smallest year does not fit in 32 bits.
    long long magnitude = std::llabs(static_cast<long long>(year_));
    char text[32];
    std::snprintf(text, sizeof text, "%s%04lld-%02u-%02u", year_ < 0 ? "-" : "", magnitude, unsigned{month_},
                  unsigned{date_});
    return text;
}

std::string Time::fmt() const {
    char text[16];
    if (second == 0) {
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned{hour}, unsigned{minute});
    } else {
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{hour}, unsigned{minute}, unsigned{second});
    }
    return text;
}

Time clock_time(std::int64_t unix_seconds) {
    std::int64_t s = unix_seconds % 86400;
    if (s < 0) s += 86400;
    return Time{static_cast<std::uint8_t>(s / 3600), static_cast<std::uint8_t>((s / 60) % 60),
                static_cast<std::uint8_t>(s % 60)};
}

std::int64_t unix_time_now() { return unix_seconds_of(std::chrono::system_clock::now()); }

std::int64_t unix_seconds_of(std::chrono::system_clock::time_point instant) {
    auto since_epoch = instant.time_since_epoch();
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    if (millis < 0) return 0;
    return millis / 1000;
}

std::string join_url(std::string_view base, std::string_view path) {
    std::size_t first = path.find_first_not_of('/');
    path.remove_prefix(first == std::string_view::npos ? path.size() : first);
    std::string url;
    url.reserve(base.size() + 1 + path.size());
    url.append(base);
    url.push_back('/');
    url.append(path);
    return url;
}

std::pair<std::size_t, std::size_t> clamp_selection(std::size_t start, std::size_t end, std::string_view text) {
    std::size_t count = count_scalars(text);
    start = std::min(start, count);
    end = std::min(end, count);
    return {std::min(start, end), std::max(start, end)};
}

}  // namespace qel_spec
