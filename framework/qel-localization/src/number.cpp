// NUMBER and the number formatter. Rounding and padding happen on exact decimal digits here; the
// locale only contributes its digits, separators and grouping, through ICU.

#include <algorithm>
#include <charconv>
#include <memory>

#include <fmt/format.h>
#include <unicode/numberformatter.h>

#include "decimal.hpp"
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
        options.style = s == "currency" ? NumberStyle::Currency : s == "percent" ? NumberStyle::Percent : NumberStyle::Decimal;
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

bool has_arabic_indic_digit(std::string_view text) {
    // U+0660..U+0669 are D9 A0..D9 A9 in UTF-8.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) return true;
    }
    return false;
}

// The locale's decimal formatter for one grouping choice and digit layout, built once per bundle.
std::shared_ptr<icu::number::LocalizedNumberFormatter> decimal_formatter_for(
    Memoizer& memoizer, bool grouping, int fraction_digits, int integer_digits) {
    std::string key = fmt::format("decimal:{}:{}:{}", grouping ? 1 : 0, fraction_digits, integer_digits);
    return memoizer.get<icu::number::LocalizedNumberFormatter>(key, [&] {
        auto formatter = icu::number::NumberFormatter::withLocale(memoizer.locale())
                             .grouping(grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF)
                             .precision(icu::number::Precision::minMaxFraction(fraction_digits, fraction_digits))
                             .roundingMode(UNUM_ROUND_HALFEVEN);
        if (integer_digits > 0) formatter = formatter.integerWidth(icu::number::IntegerWidth::zeroFillTo(integer_digits));
        return std::make_shared<icu::number::LocalizedNumberFormatter>(std::move(formatter));
    });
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
    const NumberOptions& options = number->options;
    std::optional<detail::Decimal> decimal = detail::Decimal::from_double(number->value);
    if (!decimal) return number->own_text();
    bool percent = options.style == NumberStyle::Percent;
    if (percent) decimal->shift(2);

    if (options.minimum_significant_digits || options.maximum_significant_digits) {
        if (options.maximum_significant_digits) {
            int most = decimal->most_significant_position();
            decimal->round_at(most - static_cast<int>(std::clamp(*options.maximum_significant_digits, 1u, kMaxDigitCount)) + 1);
            decimal->trim_fraction_zeros();
        }
        if (options.minimum_significant_digits) {
            int most = decimal->most_significant_position();
            decimal->extend_to(most - static_cast<int>(std::clamp(*options.minimum_significant_digits, 1u, kMaxDigitCount)) + 1);
        }
    } else {
        unsigned minimum = options.minimum_fraction_digits.value_or(0);
        unsigned maximum = options.maximum_fraction_digits ? *options.maximum_fraction_digits
                           : percent                        ? minimum
                                                            : std::max(minimum, 3u);
        decimal->round_at(-static_cast<int>(std::min(maximum, 20u)));
        decimal->trim_fraction_zeros();
        decimal->extend_to(-static_cast<int>(std::min(minimum, 20u)));
    }
    int integer_digits = static_cast<int>(std::min(options.minimum_integer_digits.value_or(0), 21u));

    auto formatter = decimal_formatter_for(memoizer, options.use_grouping, decimal->fraction_digits(), integer_digits);
    if (!formatter) return number->own_text();
    std::string plain = decimal->plain();
    UErrorCode status = U_ZERO_ERROR;
    icu::number::FormattedNumber formatted =
        formatter->formatDecimal(icu::StringPiece(plain.data(), static_cast<int32_t>(plain.size())), status);
    std::string text;
    formatted.toString(status).toUTF8String(text);
    if (U_FAILURE(status)) return number->own_text();
    if (!percent) return text;
    auto [prefix, suffix] = percent_affixes(memoizer.tag(), text);
    return prefix + text + suffix;
}

std::pair<std::string, std::string> percent_affixes(std::string_view tag, std::string_view formatted) {
    if (has_arabic_indic_digit(formatted)) return {"", "\u066A"};
    std::size_t cut = tag.find_first_of("-_");
    std::string_view language = tag.substr(0, cut);
    std::string_view region;
    if (cut != std::string_view::npos) {
        std::string_view rest = tag.substr(cut + 1);
        region = rest.substr(0, rest.find_first_of("-_"));
        if (region.size() != 2) region = {};
    }
    constexpr std::string_view kNoBreak = "\u00A0";
    if (language == "fr") return {"", region == "CH" ? "%" : "\u202F%"};
    if (language == "de") return {"", region == "CH" || region == "LI" ? "%" : std::string(kNoBreak) + "%"};
    static constexpr std::string_view kSpaced[] = {"es", "ca", "sv", "nb", "nn", "no", "da", "fi", "ru", "cs", "sk"};
    if (std::find(std::begin(kSpaced), std::end(kSpaced), language) != std::end(kSpaced))
        return {"", std::string(kNoBreak) + "%"};
    if (language == "tr") return {"%", ""};
    if (language == "eu") return {std::string("%") + std::string(kNoBreak), ""};
    return {"", "%"};
}

}  // namespace qel_localization
