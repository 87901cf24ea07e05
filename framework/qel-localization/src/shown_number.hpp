#pragma once
// A number exactly as a message shows it. The text and the plural category both come from this one
// result, so that a message never says "2" while choosing the words for 1.5.

#include <optional>

#include <unicode/numberformatter.h>

#include "qel_localization/fluent_bundle.hpp"

namespace qel_localization::detail {

// The number with its options applied (rounded, padded, scaled for percentages) and formatted in the
// memoizer's locale. None for NaN and the infinities, or when the locale formatter fails.
std::optional<icu::number::FormattedNumber> format_shown(const fluent::Number& number, fluent::Memoizer& memoizer);

}  // namespace qel_localization::detail
