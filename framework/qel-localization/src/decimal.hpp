#pragma once
// An exact decimal number: a digit string and the decimal position of its last digit. Numbers are
// converted from doubles through their shortest round-trip digits, so that rounding and padding act
// on the digits a person would write, without binary noise (2.675 rounds like 2.675, not like
// 2.67499999...).

#include <optional>
#include <string>

namespace qel_localization::detail {

class Decimal {
public:
    // None for NaN and the infinities.
    static std::optional<Decimal> from_double(double value);

    bool negative() const { return negative_; }
    bool is_zero() const { return digits_.find_first_not_of('0') == std::string::npos; }
    // Position of the most significant digit: 0 for units, 1 for tens, -1 for tenths (0 for zero).
    int most_significant_position() const;
    int fraction_digits() const { return low_ < 0 ? -low_ : 0; }

    // Multiplies by 10^places.
    void shift(int places) {
        if (!is_zero()) low_ += places;
    }
    // Drops every digit below `position`, rounding half to even.
    void round_at(int position);
    // Removes zeros at the end of the fraction.
    void trim_fraction_zeros();
    // Appends fraction zeros so that digits down to `position` are shown.
    void extend_to(int position);

    // Plain notation, "-" for negative numbers, "." before the fraction: "-1234.50", "0.007".
    std::string plain() const;

private:
    void strip_leading_zeros();

    bool negative_ = false;
    std::string digits_ = "0";
    int low_ = 0;
};

}  // namespace qel_localization::detail
