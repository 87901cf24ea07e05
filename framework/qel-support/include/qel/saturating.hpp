#pragma once
// Conversions of doubles to integers that never reach undefined behaviour: NaN gives 0 and values
// outside the target's range are clamped to its bounds (a plain cast of such a double is UB in C++).

#include <cmath>
#include <concepts>
#include <limits>

namespace qel {

template <std::integral T>
constexpr T saturating_cast(double value) {
    if (std::isnan(value)) return T{0};
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    if (value <= static_cast<double>(lo)) return lo;
    // hi may not be exactly representable (2^63 - 1 rounds up to 2^63), so compare with >=.
    if (value >= static_cast<double>(hi)) return hi;
    return static_cast<T>(value);
}

}  // namespace qel
