#pragma once
// Conversions of doubles to integers that never reach undefined behaviour: NaN gives 0 and values
// outside the target's range are clamped to its bounds (a plain cast of such a double is UB in C++).
// And integer sums that stop at the type's bounds instead of wrapping (signed overflow is UB), for
// counters and scores that a stored value near the top of the range must not turn negative.

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

namespace qel {

template <std::integral T>
constexpr T saturating_cast(double value) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    // Strictly between the bounds (a NaN is not) the plain cast is defined; a replayed list decodes
    // every word of every record so, and asking for NaN apart first cost a third more.
    // hi may not be exactly representable (2^63 - 1 rounds up to 2^63), so compare with <.
    if (value > static_cast<double>(lo) && value < static_cast<double>(hi)) return static_cast<T>(value);
    if (std::isnan(value)) return T{0};
    return value <= static_cast<double>(lo) ? lo : hi;
}

template <std::integral T>
constexpr T saturating_add(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    if constexpr (std::is_signed_v<T>) {
        return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    } else {
        return std::numeric_limits<T>::max();
    }
}

}  // namespace qel
