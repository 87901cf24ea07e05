#include "gamekit/clock.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace gamekit {

std::string clock_text(std::uint64_t seconds, ClockForm form) {
    const std::uint64_t minutes = seconds / 60;
    const auto secs = static_cast<unsigned>(seconds % 60);
    // 20 digits of hours, two colons and four digits: 27 characters and the terminator.
    char buffer[32];
    if (form.hours && seconds >= 3600) {
        std::snprintf(buffer, sizeof buffer, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned>(minutes % 60), secs);
    } else {
        std::snprintf(buffer, sizeof buffer, form.two_digit_minutes ? "%02llu:%02u" : "%llu:%02u",
                      static_cast<unsigned long long>(minutes), secs);
    }
    return buffer;
}

std::uint64_t whole_seconds(double seconds) {
    if (std::isnan(seconds) || seconds <= 0) return 0;
    // 2^64: the first double beyond the range.
    if (seconds >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(seconds);
}

}  // namespace gamekit
