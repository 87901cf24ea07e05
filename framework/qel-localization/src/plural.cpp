// Plural categories from the locale's CLDR rules. The category is chosen from the number as it is
// shown, after rounding and padding: "1.00" takes the words for a visible fraction in English, and
// 1.5 shown as "2" in Russian takes the words for 2.

#include <memory>

#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include "qel_localization/fluent_bundle.hpp"
#include "shown_number.hpp"

namespace qel_localization::fluent {

std::optional<std::string> plural_category(const Number& number, Memoizer& memoizer) {
    bool ordinal = number.options.type == PluralType::Ordinal;
    auto rules = memoizer.get<icu::PluralRules>(ordinal ? "plural:ordinal" : "plural:cardinal", [&] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> built(icu::PluralRules::forLocale(
            memoizer.locale(), ordinal ? UPLURAL_TYPE_ORDINAL : UPLURAL_TYPE_CARDINAL, status));
        return U_SUCCESS(status) ? std::shared_ptr<icu::PluralRules>(std::move(built)) : nullptr;
    });
    if (!rules) return std::nullopt;

    std::optional<icu::number::FormattedNumber> formatted = detail::format_shown(number, memoizer);
    if (!formatted) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString keyword = rules->select(*formatted, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string category;
    keyword.toUTF8String(category);
    return category;
}

}  // namespace qel_localization::fluent
