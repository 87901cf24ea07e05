// DATETIME: dates and times from ISO text or Unix seconds, rendered in the bundle locale's patterns.
// Everything is UTC and in the proleptic Gregorian calendar, whatever calendar the locale prefers,
// so that a date reads the same in every language. Input that is not a date stays as written.

#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "qel/saturating.hpp"
#include "qel_localization/number.hpp"

namespace qel_localization {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

bool all_digits(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int to_int(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

std::string_view trim_white_space(std::string_view text) {
    auto decode_at = [&](std::int32_t& i) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
        return c;
    };
    std::int32_t length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = decode_at(next);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(text.data(), start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Days since 1970-01-01 to a proleptic Gregorian date (eras of 400 years, years starting in March).
IsoDate civil_from_days(std::int64_t days) {
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    return {qel::saturating_cast<std::int32_t>(static_cast<double>(y)), static_cast<std::uint8_t>(m),
            static_cast<std::uint8_t>(d)};
}

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

unsigned days_in_month(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

icu::DateFormat::EStyle icu_date_style(std::optional<DateTimeStyle> style) {
    if (!style) return icu::DateFormat::kNone;
    switch (*style) {
        case DateTimeStyle::Long:
            return icu::DateFormat::kLong;
        case DateTimeStyle::Medium:
            return icu::DateFormat::kMedium;
        case DateTimeStyle::Short:
            return icu::DateFormat::kShort;
    }
    return icu::DateFormat::kNone;
}

// Long and medium times show seconds, short ones only hours and minutes; no time zone is named
// because every value is UTC.
icu::DateFormat::EStyle icu_time_style(std::optional<DateTimeStyle> style) {
    if (!style) return icu::DateFormat::kNone;
    return *style == DateTimeStyle::Short ? icu::DateFormat::kShort : icu::DateFormat::kMedium;
}

char style_letter(std::optional<DateTimeStyle> style) {
    if (!style) return '-';
    return *style == DateTimeStyle::Long ? 'L' : *style == DateTimeStyle::Medium ? 'M' : 'S';
}

std::shared_ptr<icu::DateFormat> datetime_formatter_for(Memoizer& memoizer, std::optional<DateTimeStyle> date_style,
                                                        std::optional<DateTimeStyle> time_style) {
    if (!date_style && !time_style) return nullptr;
    std::string key = fmt::format("datetime:{}{}", style_letter(date_style), style_letter(time_style));
    return memoizer.get<icu::DateFormat>(key, [&]() -> std::shared_ptr<icu::DateFormat> {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = memoizer.locale();
        locale.setKeywordValue("calendar", "gregorian", status);
        if (U_FAILURE(status)) return nullptr;
        std::shared_ptr<icu::DateFormat> formatter(
            icu::DateFormat::createDateTimeInstance(icu_date_style(date_style), icu_time_style(time_style), locale));
        if (!formatter) return nullptr;
        auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), locale, status);
        if (U_FAILURE(status)) return nullptr;
        calendar->setGregorianChange(U_DATE_MIN, status);
        if (U_FAILURE(status)) return nullptr;
        formatter->adoptCalendar(calendar.release());
        formatter->setTimeZone(*icu::TimeZone::getGMT());
        return formatter;
    });
}

}  // namespace

std::optional<IsoDate> parse_iso_date(std::string_view text) {
    std::size_t first = text.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    std::size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string_view year = text.substr(0, first);
    std::string_view month = text.substr(first + 1, second - first - 1);
    std::string_view day = text.substr(second + 1);
    if (!all_digits(year, 4) || !all_digits(month, 2) || !all_digits(day, 2)) return std::nullopt;
    int m = to_int(month);
    int d = to_int(day);
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return IsoDate{to_int(year), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
}

std::optional<IsoTime> parse_iso_time(std::string_view text) {
    std::size_t first = text.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view hour = text.substr(0, first);
    std::string_view rest = text.substr(first + 1);
    std::size_t second = rest.find(':');
    std::string_view minute = rest.substr(0, second);
    std::string_view seconds = second == std::string_view::npos ? std::string_view{} : rest.substr(second + 1);
    if (!all_digits(hour, 2) || !all_digits(minute, 2)) return std::nullopt;
    if (second != std::string_view::npos && !all_digits(seconds, 2)) return std::nullopt;
    int h = to_int(hour);
    int m = to_int(minute);
    int s = seconds.empty() ? 0 : to_int(seconds);
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return IsoTime{static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(s)};
}

StyleOption datetime_style_option(const NamedValues& named, std::string_view name) {
    const Value* value = named.get(name);
    if (value == nullptr || value->string() == nullptr) return {};
    const std::string& text = *value->string();
    if (text == "full" || text == "long") return {true, DateTimeStyle::Long};
    if (text == "medium") return {true, DateTimeStyle::Medium};
    if (text == "short") return {true, DateTimeStyle::Short};
    if (text == "none") return {true, std::nullopt};
    return {};
}

Value datetime_function(std::span<const Value> positional, const NamedValues& named) {
    if (positional.empty()) return Value(fluent::ErrorValue{});
    const Value& first = positional.front();
    auto result = std::make_unique<FluentDateTime>();
    if (const std::string* text = first.string()) {
        std::string_view trimmed = trim_white_space(*text);
        if (std::size_t split = trimmed.find_first_of("T "); split != std::string_view::npos) {
            result->date = parse_iso_date(trimmed.substr(0, split));
            result->time = parse_iso_time(trimmed.substr(split + 1));
            if (!result->date || !result->time) return first;
        } else if (trimmed.find('-') != std::string_view::npos) {
            result->date = parse_iso_date(trimmed);
            if (!result->date) return first;
        } else {
            result->time = parse_iso_time(trimmed);
            if (!result->time) return first;
        }
    } else if (const fluent::Number* number = first.number()) {
        if (!std::isfinite(number->value)) return first;
        auto seconds = qel::saturating_cast<std::int64_t>(std::trunc(number->value));
        std::int64_t days = seconds / kSecondsPerDay;
        std::int64_t of_day = seconds % kSecondsPerDay;
        if (of_day < 0) {
            of_day += kSecondsPerDay;
            --days;
        }
        result->date = civil_from_days(days);
        result->time = IsoTime{static_cast<std::uint8_t>(of_day / 3600), static_cast<std::uint8_t>(of_day / 60 % 60),
                               static_cast<std::uint8_t>(of_day % 60)};
    } else {
        return first;
    }
    StyleOption date_option = datetime_style_option(named, "dateStyle");
    StyleOption time_option = datetime_style_option(named, "timeStyle");
    if (result->date) result->date_style = date_option.given ? date_option.style : DateTimeStyle::Medium;
    if (result->time) result->time_style = time_option.given ? time_option.style : DateTimeStyle::Short;
    return Value(fluent::Value::Custom(std::move(result)));
}

std::string datetime_fallback_text(const FluentDateTime& value) {
    std::string out;
    if (value.date) out = fmt::format("{:04}-{:02}-{:02}", value.date->year, value.date->month, value.date->day);
    if (value.time) {
        if (value.date) out += ' ';
        out += fmt::format("{:02}:{:02}", value.time->hour, value.time->minute);
        if (value.time->second != 0) out += fmt::format(":{:02}", value.time->second);
    }
    return out;
}

std::string FluentDateTime::format(Memoizer& memoizer) const {
    auto formatter = datetime_formatter_for(memoizer, date_style, time_style);
    if (!formatter) return datetime_fallback_text(*this);
    IsoDate d = date.value_or(IsoDate{});
    IsoTime t = time.value_or(IsoTime{});
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.year, d.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 60)
        return datetime_fallback_text(*this);
    double days = static_cast<double>(days_from_civil(d.year, d.month, d.day));
    UDate when = (days * kSecondsPerDay + t.hour * 3600.0 + t.minute * 60.0 + t.second) * 1000.0;
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter->format(when, text, position);
    if (text.isBogus() || text.isEmpty()) return datetime_fallback_text(*this);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::unique_ptr<fluent::CustomValue> FluentDateTime::duplicate() const {
    return std::make_unique<FluentDateTime>(*this);
}

std::string FluentDateTime::as_string_threadsafe() const { return datetime_fallback_text(*this); }

}  // namespace qel_localization
