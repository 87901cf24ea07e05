#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include <unicode/numberformatter.h>

#include "support.hpp"

namespace qel_localization {
namespace {

using fluent::NamedValues;
using fluent::Value;
using testing::bundle_for;
using testing::format;

struct NumberCase {
    const char* name;
    const char* locale;
    const char* placeable;  // the message's whole pattern
    Value x;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberFormatting : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormatting, FormatsAsExpected) {
    const NumberCase& c = GetParam();
    auto bundle = bundle_for(c.locale, std::string("m = ") + c.placeable + "\n");
    NamedValues args;
    args.set("x", c.x);
    EXPECT_EQ(format(*bundle, "m", args), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormatting,
    ::testing::Values(
        NumberCase{"plain_argument_groups_and_rounds", "en", "{ $x }", 1234.5678, "1,234.568"},
        NumberCase{"plain_argument_drops_trailing_zeros", "en", "{ $x }", 2.5, "2.5"},
        NumberCase{"no_binary_noise", "en", "{ $x }", 0.1 + 0.2, "0.3"},
        NumberCase{"shortest_digits_round_half_even", "en", "{ NUMBER($x, maximumFractionDigits: 2) }", 2.675, "2.68"},
        NumberCase{"half_even_down", "en", "{ NUMBER($x, maximumFractionDigits: 0) }", 2.5, "2"},
        NumberCase{"half_even_up", "en", "{ NUMBER($x, maximumFractionDigits: 0) }", 3.5, "4"},
        NumberCase{"above_half_rounds_up", "en", "{ NUMBER($x, maximumFractionDigits: 0) }", 2.51, "3"},
        NumberCase{"carry_adds_a_digit", "en", "{ NUMBER($x, maximumFractionDigits: 1) }", 999.96, "1,000"},
        NumberCase{"min_max_fraction_rounds", "en",
                   "{ NUMBER($x, minimumFractionDigits: 1, maximumFractionDigits: 1) }", 12.25, "12.2"},
        NumberCase{"min_fraction_pads", "en", "{ NUMBER($x, minimumFractionDigits: 1, maximumFractionDigits: 1) }",
                   12.0, "12.0"},
        NumberCase{"max_significant_integer", "en", "{ NUMBER($x, maximumSignificantDigits: 2) }", 1234.0, "1,200"},
        NumberCase{"max_significant_fraction", "en", "{ NUMBER($x, maximumSignificantDigits: 2) }", 0.012345, "0.012"},
        NumberCase{"min_significant_pads", "en", "{ NUMBER($x, minimumSignificantDigits: 4) }", 1.5, "1.500"},
        NumberCase{"significant_ignores_fraction_options", "en",
                   "{ NUMBER($x, maximumSignificantDigits: 3, maximumFractionDigits: 0) }", 1.2345, "1.23"},
        NumberCase{"min_integer_digits", "en", "{ NUMBER($x, minimumIntegerDigits: 3) }", 7.0, "007"},
        NumberCase{"min_integer_digits_capped", "en",
                   "{ NUMBER($x, minimumIntegerDigits: 50, useGrouping: \"false\") }", 7.0, "000000000000000000007"},
        NumberCase{"grouping_off", "en", "{ NUMBER($x, useGrouping: \"false\") }", 1234567.0, "1234567"},
        NumberCase{"negative", "en", "{ $x }", -1234.5, "-1,234.5"},
        NumberCase{"text_argument_that_reads_as_number", "en", "{ NUMBER($x, minimumFractionDigits: 2) }", "3.5",
                   "3.50"},
        NumberCase{"text_argument_that_does_not", "en", "{ NUMBER($x) }", "three", "{NUMBER()}"},
        NumberCase{"missing_argument", "en", "{ NUMBER($y) }", 1.0, "{NUMBER()}"},
        NumberCase{"currency_style_is_decimal", "en", "{ NUMBER($x, style: \"currency\", currency: \"EUR\") }", 5.5,
                   "5.5"},
        NumberCase{"not_finite_uses_own_text", "en", "{ $x }", std::numeric_limits<double>::infinity(), "inf"},
        NumberCase{"german_separators", "de", "{ $x }", 1234.5, "1.234,5"},
        NumberCase{"french_separators", "fr", "{ $x }", 1234.5, "1\u202F234,5"},
        NumberCase{"spanish_groups_only_from_five_digits", "es", "{ $x }", 1234.0, "1234"},
        NumberCase{"spanish_five_digits", "es", "{ $x }", 12345.0, "12.345"},
        NumberCase{"arabic_digits", "ar", "{ $x }", 1234.5, "\u0661\u066C\u0662\u0663\u0664\u066B\u0665"},
        NumberCase{"percent_english", "en", "{ NUMBER($x, style: \"percent\") }", 0.256, "26%"},
        NumberCase{"percent_rounds_half_even", "en", "{ NUMBER($x, style: \"percent\") }", 0.125, "12%"},
        NumberCase{"percent_with_fraction", "en", "{ NUMBER($x, style: \"percent\", maximumFractionDigits: 1) }",
                   0.1234, "12.3%"},
        NumberCase{"percent_french", "fr", "{ NUMBER($x, style: \"percent\") }", 0.256, "26\u00A0%"},
        NumberCase{"percent_french_grouped", "fr", "{ NUMBER($x, style: \"percent\", maximumFractionDigits: 1) }",
                   12.345, "1\u202F234,5\u00A0%"},
        NumberCase{"percent_russian", "ru", "{ NUMBER($x, style: \"percent\") }", 0.256, "26\u00A0%"},
        NumberCase{"percent_spanish", "es", "{ NUMBER($x, style: \"percent\") }", 0.256, "26\u00A0%"},
        NumberCase{"percent_japanese", "ja", "{ NUMBER($x, style: \"percent\") }", 0.256, "26%"},
        NumberCase{"percent_basque", "eu", "{ NUMBER($x, style: \"percent\") }", 0.256, "%\u00A026"},
        NumberCase{"percent_german", "de", "{ NUMBER($x, style: \"percent\") }", 0.256, "26\u00A0%"},
        NumberCase{"percent_swiss_german", "de-CH", "{ NUMBER($x, style: \"percent\") }", 0.256, "26%"},
        NumberCase{"percent_turkish", "tr", "{ NUMBER($x, style: \"percent\") }", 0.256, "%26"},
        NumberCase{"percent_arabic_digits", "ar", "{ NUMBER($x, style: \"percent\") }", 0.256,
                   "\u0662\u0666\u066A\u061C"},
        NumberCase{"percent_moroccan_arabic_latin_digits", "ar-MA", "{ NUMBER($x, style: \"percent\") }", 0.256,
                   "26\u200E%\u200E"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fraction digit options alone and together, and the minimum a number literal brings with its
// own digits ("2.50" shows two). A maximum below the minimum in force rounds, and no zeros are then
// added back.
INSTANTIATE_TEST_SUITE_P(
    FractionDigits, NumberFormatting,
    ::testing::Values(
        NumberCase{"min_alone_pads", "en", "{ NUMBER($x, minimumFractionDigits: 4) }", 1234.567, "1,234.5670"},
        NumberCase{"min_alone_keeps_default_maximum", "en", "{ NUMBER($x, minimumFractionDigits: 1) }", 1234.5678,
                   "1,234.568"},
        NumberCase{"max_alone_rounds", "en", "{ NUMBER($x, maximumFractionDigits: 1) }", 1234.567, "1,234.6"},
        NumberCase{"min_below_max", "en", "{ NUMBER($x, minimumFractionDigits: 1, maximumFractionDigits: 2) }",
                   1234.567, "1,234.57"},
        NumberCase{"min_above_max_rounding_wins", "en",
                   "{ NUMBER($x, minimumFractionDigits: 3, maximumFractionDigits: 1) }", 1234.567, "1,234.6"},
        NumberCase{"min_above_max_zero", "en", "{ NUMBER($x, minimumFractionDigits: 2, maximumFractionDigits: 0) }",
                   7.25, "7"},
        NumberCase{"literal_minimum_alone", "en", "{ NUMBER(2.50) }", 0.0, "2.50"},
        NumberCase{"literal_minimum_under_max", "en", "{ NUMBER(2.50, maximumFractionDigits: 0) }", 0.0, "2"},
        NumberCase{"literal_digits_under_max", "en", "{ NUMBER(3.14159, maximumFractionDigits: 2) }", 0.0, "3.14"},
        NumberCase{"literal_digits_under_max_french", "fr", "{ NUMBER(3.14159, maximumFractionDigits: 2) }", 0.0,
                   "3,14"},
        NumberCase{"literal_digits_under_max_arabic", "ar", "{ NUMBER(3.14159, maximumFractionDigits: 2) }", 0.0,
                   "\u0663\u066B\u0661\u0664"},
        NumberCase{"named_minimum_replaces_literal", "en", "{ NUMBER(2.50, minimumFractionDigits: 1) }", 0.0, "2.5"},
        NumberCase{"percent_min_above_max", "en",
                   "{ NUMBER($x, style: \"percent\", minimumFractionDigits: 2, maximumFractionDigits: 0) }", 0.256,
                   "26%"},
        NumberCase{"significant_min_above_max", "en",
                   "{ NUMBER($x, minimumSignificantDigits: 4, maximumSignificantDigits: 2) }", 1.2345, "1.2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
    const char* name;
    const char* placeable;
    Value t;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class DateTimeFormatting : public ::testing::TestWithParam<DateCase> {};

// Small whole numbers are written without the locale formatter where the locale writes the digits
// 0-9; the text must be exactly what the formatter writes, in every locale, whatever its digits.
TEST(SmallWholeNumbers, ReadAsTheLocaleFormatterWritesThemInEveryLocale) {
    const char* const locales[] = {"ar",    "ar-MA",        "ar-EG", "ar-u-nu-latn", "en-u-nu-arab", "de", "en",
                                   "es",    "fr",           "hi",    "id",           "it",           "ja", "ko",
                                   "pt-BR", "ru",           "zh-CN", "fa",           "bn",           "mr", "my",
                                   "ne",    "th-u-nu-thai", "und",   "xx-unknown"};
    for (const char* tag : locales) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
        ASSERT_TRUE(U_SUCCESS(status)) << tag;
        auto formatter = icu::number::NumberFormatter::withLocale(locale);
        auto bundle = bundle_for(tag, "m = { $x }\nn = { NUMBER($x, minimumIntegerDigits: 2) }\n");
        for (double x : {0.0, 7.0, 42.0, 999.0, 1000.0, 12345.0, -3.0, 2.5}) {
            std::string expected;
            formatter.formatDouble(x, status).toString(status).toUTF8String(expected);
            ASSERT_TRUE(U_SUCCESS(status)) << tag << " " << x;
            NamedValues args;
            args.set("x", Value(x));
            EXPECT_EQ(format(*bundle, "m", args), expected) << tag << " " << x;
        }
        // Options still go through the formatter: padded to two digits in the locale's own digits.
        std::string padded;
        formatter.integerWidth(icu::number::IntegerWidth::zeroFillTo(2))
            .formatInt(7, status)
            .toString(status)
            .toUTF8String(padded);
        NamedValues args;
        args.set("x", Value(7.0));
        EXPECT_EQ(format(*bundle, "n", args), padded) << tag;
    }
}

TEST_P(DateTimeFormatting, FormatsAsExpected) {
    const DateCase& c = GetParam();
    auto bundle = bundle_for("en", std::string("m = ") + c.placeable + "\n");
    NamedValues args;
    args.set("t", c.t);
    EXPECT_EQ(format(*bundle, "m", args), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeFormatting,
    ::testing::Values(
        DateCase{"epoch", "{ DATETIME($t) }", 0.0, "Jan 1, 1970, 12:00\u202FAM"},
        DateCase{"before_epoch_with_seconds", "{ DATETIME($t, timeStyle: \"medium\") }", -1.0,
                 "Dec 31, 1969, 11:59:59\u202FPM"},
        DateCase{"fraction_truncated_toward_zero", "{ DATETIME($t, timeStyle: \"medium\") }", -0.5,
                 "Jan 1, 1970, 12:00:00\u202FAM"},
        DateCase{"leap_day", "{ DATETIME($t, timeStyle: \"none\") }", 951782400.0, "Feb 29, 2000"},
        DateCase{"date_text_has_no_time", "{ DATETIME($t) }", "2024-05-01", "May 1, 2024"},
        DateCase{"date_and_time_with_t", "{ DATETIME($t) }", "2024-05-01T13:45", "May 1, 2024, 1:45\u202FPM"},
        DateCase{"date_and_time_with_space", "{ DATETIME($t, timeStyle: \"medium\") }", "2024-05-01 13:45:30",
                 "May 1, 2024, 1:45:30\u202FPM"},
        DateCase{"surrounding_space_trimmed", "{ DATETIME($t) }", " 2024-05-01\u00A0", "May 1, 2024"},
        DateCase{"time_text_has_no_date", "{ DATETIME($t) }", "13:45", "1:45\u202FPM"},
        DateCase{"long_date", "{ DATETIME($t, dateStyle: \"long\") }", "2024-05-01", "May 1, 2024"},
        DateCase{"full_is_long", "{ DATETIME($t, dateStyle: \"full\") }", "2024-05-01", "May 1, 2024"},
        DateCase{"short_date", "{ DATETIME($t, dateStyle: \"short\") }", "2024-05-01", "5/1/24"},
        DateCase{"unknown_style_is_default", "{ DATETIME($t, dateStyle: \"huge\") }", "2024-05-01", "May 1, 2024"},
        DateCase{"single_digit_month_unchanged", "{ DATETIME($t) }", "2024-5-1", "2024-5-1"},
        DateCase{"hour_24_unchanged", "{ DATETIME($t) }", "24:00", "24:00"},
        DateCase{"missing_time_unchanged", "{ DATETIME($t) }", "2024-05-01T", "2024-05-01T"},
        DateCase{"word_unchanged", "{ DATETIME($t) }", "hello", "hello"},
        DateCase{"impossible_day_falls_back", "{ DATETIME($t) }", "2024-02-31", "2024-02-31"},
        DateCase{"both_styles_none_fall_back", "{ DATETIME($t, dateStyle: \"none\", timeStyle: \"none\") }",
                 "2024-05-01T09:05", "2024-05-01 09:05"},
        DateCase{"infinity_unchanged", "{ DATETIME($t) }", std::numeric_limits<double>::infinity(), "inf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeFormatting, UsesTheBundleLocaleAndGregorianCalendar) {
    NamedValues args;
    args.set("t", Value("2024-05-01"));
    EXPECT_EQ(format(*bundle_for("de", "m = { DATETIME($t) }\n"), "m", args), "01.05.2024");
    EXPECT_EQ(format(*bundle_for("ja", "m = { DATETIME($t, dateStyle: \"long\") }\n"), "m", args),
              "2024\u5E745\u67081\u65E5");
    // Saudi Arabia's default calendar is the Islamic one; dates here are always Gregorian.
    std::string saudi = format(*bundle_for("ar-SA", "m = { DATETIME($t, dateStyle: \"short\") }\n"), "m", args);
    EXPECT_NE(saudi.find("\u0662\u0660\u0662\u0664"), std::string::npos) << saudi;
}

TEST(DateTimeParsing, IsoDatesAndTimes) {
    EXPECT_EQ(parse_iso_date("2024-02-31"), (IsoDate{2024, 2, 31}));
    EXPECT_EQ(parse_iso_date("0001-01-01"), (IsoDate{1, 1, 1}));
    for (const char* bad :
         {"2024-13-01", "2024-00-10", "2024-01-32", "2024-01-01-01", "+024-01-01", "2024-1-01", "", "2024"})
        EXPECT_EQ(parse_iso_date(bad), std::nullopt) << bad;
    EXPECT_EQ(parse_iso_time("09:05"), (IsoTime{9, 5, 0}));
    EXPECT_EQ(parse_iso_time("23:59:59"), (IsoTime{23, 59, 59}));
    for (const char* bad : {"24:00", "12:60", "12:00:60", "1:00", "12:00:00:00", "12:00.5", "12:00Z", "12"})
        EXPECT_EQ(parse_iso_time(bad), std::nullopt) << bad;
}

TEST(DateTimeParsing, FallbackTextShowsSecondsOnlyWhenNotZero) {
    FluentDateTime value;
    value.time = IsoTime{9, 5, 0};
    EXPECT_EQ(datetime_fallback_text(value), "09:05");
    value.time = IsoTime{9, 5, 7};
    EXPECT_EQ(datetime_fallback_text(value), "09:05:07");
    value.date = IsoDate{987, 3, 4};
    EXPECT_EQ(datetime_fallback_text(value), "0987-03-04 09:05:07");
}

TEST(DateTimeFunction, StylesFollowThePartsPresent) {
    NamedValues none;
    Value result = datetime_function(std::vector<Value>{Value("13:45")}, none);
    const auto* value = dynamic_cast<const FluentDateTime*>(result.custom());
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->date_style.has_value());
    EXPECT_EQ(value->time_style, DateTimeStyle::Short);
    EXPECT_TRUE(datetime_function({}, none).is_error());
    // Values beyond the 64-bit range saturate instead of overflowing.
    Value far = datetime_function(std::vector<Value>{Value(1e300)}, none);
    ASSERT_NE(far.custom(), nullptr);
}

}  // namespace
}  // namespace qel_localization
