#pragma once
// The Fluent functions NUMBER and DATETIME and the number formatter that renders every number
// written into a message: locale digits and grouping, half-to-even rounding, significant digits,
// the locale's percent sign, and dates and times from ISO text or Unix seconds.

#include "qel_localization/fluent_bundle.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qel_localization {

using fluent::Memoizer;
using fluent::NamedValues;
using fluent::Value;

fluent::Value number_function(std::span<const fluent::Value> positional, const fluent::NamedValues& named);
fluent::Value datetime_function(std::span<const fluent::Value> positional, const fluent::NamedValues& named);

// Some text for every number value, none for every other kind.
std::optional<std::string> format_number(const fluent::Value& value, fluent::Memoizer& memoizer);

struct IsoDate {
    std::int32_t year = 1970;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    friend bool operator==(const IsoDate&, const IsoDate&) = default;
};

struct IsoTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    friend bool operator==(const IsoTime&, const IsoTime&) = default;
};

enum class DateTimeStyle : std::uint8_t { Long, Medium, Short };

// "YYYY-MM-DD" (month 1 to 12, day 1 to 31; the day is not checked against the month here).
std::optional<IsoDate> parse_iso_date(std::string_view text);
// "HH:MM" or "HH:MM:SS", 24-hour.
std::optional<IsoTime> parse_iso_time(std::string_view text);

// What a named option of DATETIME asks for: a style, "none" (the part is hidden), or nothing usable.
struct StyleOption {
    bool given = false;
    std::optional<DateTimeStyle> style;  // empty with `given` set: "none"
};
StyleOption datetime_style_option(const fluent::NamedValues& named, std::string_view name);

class FluentDateTime final : public fluent::CustomValue {
public:
    std::optional<IsoDate> date;
    std::optional<IsoTime> time;
    std::optional<DateTimeStyle> date_style;  // empty: the date is not shown
    std::optional<DateTimeStyle> time_style;  // empty: the time is not shown

    std::string format(fluent::Memoizer& memoizer) const override;
    std::unique_ptr<fluent::CustomValue> duplicate() const override;
    std::string as_string_threadsafe() const override;
};

// "2024-05-01 09:05", seconds only when not zero.
std::string datetime_fallback_text(const FluentDateTime& value);

}  // namespace qel_localization
