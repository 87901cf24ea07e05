// NUMBER and the number formatter. Rounding and padding happen on exact decimal digits here; the
// locale only contributes its digits, separators, grouping and percent sign, through ICU.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

#include <fmt/format.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/numsys.h>

#include "decimal.hpp"
#include "shown_number.hpp"
#include "qel/saturating.hpp"
#include "qel_localization/number.hpp"

namespace qel_localization {
namespace {

using fluent::Number;
using fluent::NumberOptions;
using fluent::NumberStyle;

// Digit counts beyond this cannot be shown by the locale formatter anyway; the cap keeps the digit
// arithmetic within int range for absurd requests from a broken catalog.
constexpr unsigned kMaxDigitCount = 999;

std::optional<unsigned> unsigned_option(const Value& value) {
    const Number* number = value.number();
    if (number == nullptr) return std::nullopt;
    return qel::saturating_cast<unsigned>(number->value);
}

void merge_options(NumberOptions& options, const NamedValues& named) {
    if (const Value* v = named.get("style"); v && v->string()) {
        const std::string& s = *v->string();
        options.style = s == "currency"  ? NumberStyle::Currency
                        : s == "percent" ? NumberStyle::Percent
                                         : NumberStyle::Decimal;
    }
    if (const Value* v = named.get("currency"); v && v->string()) options.currency = *v->string();
    if (const Value* v = named.get("currencyDisplay"); v && v->string()) {
        const std::string& s = *v->string();
        options.currency_display = s == "code"   ? fluent::CurrencyDisplay::Code
                                   : s == "name" ? fluent::CurrencyDisplay::Name
                                                 : fluent::CurrencyDisplay::Symbol;
    }
    if (const Value* v = named.get("useGrouping"); v && v->string()) options.use_grouping = *v->string() != "false";
    struct Digits {
        const char* name;
        std::optional<unsigned> NumberOptions::*field;
    };
    static constexpr Digits kDigits[] = {
        {"minimumIntegerDigits", &NumberOptions::minimum_integer_digits},
        {"minimumFractionDigits", &NumberOptions::minimum_fraction_digits},
        {"maximumFractionDigits", &NumberOptions::maximum_fraction_digits},
        {"minimumSignificantDigits", &NumberOptions::minimum_significant_digits},
        {"maximumSignificantDigits", &NumberOptions::maximum_significant_digits},
    };
    for (const Digits& d : kDigits) {
        if (const Value* v = named.get(d.name))
            if (auto n = unsigned_option(*v)) options.*d.field = n;
    }
    if (const Value* v = named.get("type"); v && v->string())
        options.type = *v->string() == "ordinal" ? fluent::PluralType::Ordinal : fluent::PluralType::Cardinal;
}

std::optional<double> parse_number_text(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits[0] == '-') return std::nullopt;
    }
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The locale's formatter for one grouping choice, digit layout and style, built once per bundle.
// A percentage arrives already multiplied by 100; ICU only places the locale's percent sign.
std::shared_ptr<icu::number::LocalizedNumberFormatter> decimal_formatter_for(Memoizer& memoizer, bool grouping,
                                                                             int fraction_digits, int integer_digits,
                                                                             bool percent) {
    std::string key =
        fmt::format("decimal:{}:{}:{}:{}", grouping ? 1 : 0, fraction_digits, integer_digits, percent ? 1 : 0);
    return memoizer.get<icu::number::LocalizedNumberFormatter>(key, [&] {
        auto formatter = icu::number::NumberFormatter::withLocale(memoizer.locale())
                             .grouping(grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF)
                             .precision(icu::number::Precision::minMaxFraction(fraction_digits, fraction_digits))
                             .roundingMode(UNUM_ROUND_HALFEVEN);
        if (integer_digits > 0)
            formatter = formatter.integerWidth(icu::number::IntegerWidth::zeroFillTo(integer_digits));
        if (percent) formatter = formatter.unit(icu::MeasureUnit::getPercent());
        return std::make_shared<icu::number::LocalizedNumberFormatter>(std::move(formatter));
    });
}

// The digits the options leave: rounded at the maximum, then padded to the minimum. A maximum below
// the minimum lowers the minimum, so that no padding ever shows digits the rounding removed.
std::optional<detail::Decimal> shown_digits(const Number& number) {
    const NumberOptions& options = number.options;
    std::optional<detail::Decimal> decimal = detail::Decimal::from_double(number.value);
    if (!decimal) return std::nullopt;
    if (options.style == NumberStyle::Percent) decimal->shift(2);

    if (options.minimum_significant_digits || options.maximum_significant_digits) {
        unsigned maximum = std::clamp(options.maximum_significant_digits.value_or(kMaxDigitCount), 1u, kMaxDigitCount);
        unsigned minimum = std::clamp(options.minimum_significant_digits.value_or(1), 1u, maximum);
        if (options.maximum_significant_digits) {
            decimal->round_at(decimal->most_significant_position() - static_cast<int>(maximum) + 1);
            decimal->trim_fraction_zeros();
        }
        if (options.minimum_significant_digits)
            decimal->extend_to(decimal->most_significant_position() - static_cast<int>(minimum) + 1);
    } else {
        unsigned minimum = options.minimum_fraction_digits.value_or(0);
        unsigned maximum = options.maximum_fraction_digits         ? *options.maximum_fraction_digits
                           : options.style == NumberStyle::Percent ? minimum
                                                                   : std::max(minimum, 3u);
        minimum = std::min(minimum, maximum);
        decimal->round_at(-static_cast<int>(std::min(maximum, 20u)));
        decimal->trim_fraction_zeros();
        decimal->extend_to(-static_cast<int>(std::min(minimum, 20u)));
    }
    return decimal;
}

// Whether the locale writes its numbers with the digits 0-9 (its "numbers" keyword, as in
// "ar-u-nu-latn", or else its default numbering system). Asked of the numbering system alone, not of
// the number formatter, whose first use is costly: it loads and parses the locale's patterns and
// symbols. Any doubt answers no, leaving the text to the formatter.
bool writes_ascii_digits(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberingSystem> system(icu::NumberingSystem::createInstance(locale, status));
    if (U_FAILURE(status) || system == nullptr || system->isAlgorithmic() || system->getRadix() != 10) return false;
    return std::string_view(system->getName()) == "latn";
}

// A whole number below 1000 with no options reads the same in every locale that writes the digits
// 0-9 (no grouping, no fraction, no sign), so it is written here without the number formatter: a
// player count or a score shown as the program starts does not pay for the formatter.
std::optional<std::string> small_whole_number(const Number& number, Memoizer& memoizer) {
    const NumberOptions& options = number.options;
    if (options.style != NumberStyle::Decimal || options.minimum_integer_digits || options.minimum_fraction_digits ||
        options.maximum_fraction_digits || options.minimum_significant_digits || options.maximum_significant_digits) {
        return std::nullopt;
    }
    const double value = number.value;
    if (!(value >= 0 && value < 1000) || std::signbit(value) || value != std::floor(value)) return std::nullopt;
    auto ascii = memoizer.get<bool>("digits:ascii",
                                    [&] { return std::make_shared<bool>(writes_ascii_digits(memoizer.locale())); });
    if (!ascii || !*ascii) return std::nullopt;
    return std::to_string(static_cast<int>(value));
}

}  // namespace

Value number_function(std::span<const Value> positional, const NamedValues& named) {
    if (positional.empty()) return Value(fluent::ErrorValue{});
    const Value& first = positional.front();
    Number number;
    if (const Number* given = first.number()) {
        number = *given;
    } else if (const std::string* text = first.string()) {
        std::optional<double> parsed = parse_number_text(*text);
        if (!parsed) return Value(fluent::ErrorValue{});
        number.value = *parsed;
    } else {
        return Value(fluent::ErrorValue{});
    }
    merge_options(number.options, named);
    return Value(std::move(number));
}

std::optional<std::string> format_number(const Value& value, Memoizer& memoizer) {
    const Number* number = value.number();
    if (number == nullptr) return std::nullopt;
    if (std::optional<std::string> plain = small_whole_number(*number, memoizer)) return plain;
    std::optional<icu::number::FormattedNumber> formatted = detail::format_shown(*number, memoizer);
    if (!formatted) return number->own_text();
    UErrorCode status = U_ZERO_ERROR;
    std::string text;
    formatted->toString(status).toUTF8String(text);
    if (U_FAILURE(status)) return number->own_text();
    return text;
}

namespace detail {

std::optional<icu::number::FormattedNumber> format_shown(const Number& number, Memoizer& memoizer) {
    std::optional<Decimal> decimal = shown_digits(number);
    if (!decimal) return std::nullopt;
    const NumberOptions& options = number.options;
    int integer_digits = static_cast<int>(std::min(options.minimum_integer_digits.value_or(0), 21u));
    auto formatter = decimal_formatter_for(memoizer, options.use_grouping, decimal->fraction_digits(), integer_digits,
                                           options.style == NumberStyle::Percent);
    if (!formatter) return std::nullopt;
    std::string plain = decimal->plain();
    UErrorCode status = U_ZERO_ERROR;
    icu::number::FormattedNumber formatted =
        formatter->formatDecimal(icu::StringPiece(plain.data(), static_cast<int32_t>(plain.size())), status);
    if (U_FAILURE(status)) return std::nullopt;
    return formatted;
}

}  // namespace detail
}  // namespace qel_localization
