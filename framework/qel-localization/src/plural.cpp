// Plural categories from the locale's CLDR rules. The number is handed over with the fraction digits
// it shows, so that "1.0" (one fraction digit) is not taken for the integer 1 in languages where
// that matters (English: "1 item" but "1.0 items").

#include <memory>

#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include "decimal.hpp"
#include "qel_localization/fluent_bundle.hpp"

namespace qel_localization::fluent {

std::optional<std::string> plural_category(const Number& number, Memoizer& memoizer) {
    std::optional<detail::Decimal> decimal = detail::Decimal::from_double(number.value);
    if (!decimal) return std::nullopt;
    if (number.options.minimum_fraction_digits)
        decimal->extend_to(-static_cast<int>(std::min(*number.options.minimum_fraction_digits, 20u)));

    bool ordinal = number.options.type == PluralType::Ordinal;
    auto rules = memoizer.get<icu::PluralRules>(ordinal ? "plural:ordinal" : "plural:cardinal", [&] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> built(icu::PluralRules::forLocale(
            memoizer.locale(), ordinal ? UPLURAL_TYPE_ORDINAL : UPLURAL_TYPE_CARDINAL, status));
        return U_SUCCESS(status) ? std::shared_ptr<icu::PluralRules>(std::move(built)) : nullptr;
    });
    if (!rules) return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    int fraction = decimal->fraction_digits();
    std::string text = decimal->plain();
    icu::number::FormattedNumber formatted =
        icu::number::NumberFormatter::withLocale(memoizer.locale())
            .precision(icu::number::Precision::minMaxFraction(fraction, fraction))
            .formatDecimal(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString keyword = rules->select(formatted, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string category;
    keyword.toUTF8String(category);
    return category;
}

}  // namespace qel_localization::fluent
