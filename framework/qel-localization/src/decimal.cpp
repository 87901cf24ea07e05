#include "decimal.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qel_localization::detail {

std::optional<Decimal> Decimal::from_double(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc()) return std::nullopt;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    Decimal d;
    std::size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        d.negative_ = true;
        i = 1;
    }
    std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t k = i; k < e; ++k)
        if (text[k] != '.') digits += text[k];
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    d.digits_ = digits;
    d.low_ = exponent - static_cast<int>(digits.size()) + 1;
    while (d.digits_.size() > 1 && d.digits_.back() == '0') {
        d.digits_.pop_back();
        ++d.low_;
    }
    if (d.digits_ == "0") d.low_ = 0;
    return d;
}

int Decimal::most_significant_position() const {
    if (is_zero()) return 0;
    return low_ + static_cast<int>(digits_.size()) - 1;
}

void Decimal::strip_leading_zeros() {
    std::size_t first = digits_.find_first_not_of('0');
    if (first == std::string::npos) {
        digits_ = "0";
        if (low_ > 0) low_ = 0;
        return;
    }
    digits_.erase(0, first);
}

void Decimal::round_at(int position) {
    if (low_ >= position) return;
    int kept = most_significant_position() - position + 1;
    if (is_zero() || kept < 0) {
        digits_ = "0";
        low_ = position < 0 ? position : 0;
        return;
    }
    std::size_t keep = static_cast<std::size_t>(kept);
    char first_dropped = digits_[keep];
    bool rest_nonzero = digits_.find_first_not_of('0', keep + 1) != std::string::npos;
    std::string head = digits_.substr(0, keep);
    if (head.empty()) head = "0";
    bool last_odd = ((head.back() - '0') % 2) == 1;
    bool up = first_dropped > '5' || (first_dropped == '5' && (rest_nonzero || last_odd));
    if (up) {
        std::size_t k = head.size();
        while (k > 0) {
            --k;
            if (head[k] == '9') {
                head[k] = '0';
                if (k == 0) head.insert(head.begin(), '1');
                continue;
            }
            ++head[k];
            break;
        }
    }
    digits_ = head;
    low_ = position;
    strip_leading_zeros();
    if (is_zero() && low_ > 0) low_ = 0;
}

void Decimal::trim_fraction_zeros() {
    while (low_ < 0 && digits_.size() > 1 && digits_.back() == '0') {
        digits_.pop_back();
        ++low_;
    }
    if (is_zero() && low_ < 0) low_ = 0;
}

void Decimal::extend_to(int position) {
    // Integer positions are always shown; only fraction zeros are ever added.
    if (position >= 0 || position >= low_) return;
    digits_.append(static_cast<std::size_t>(low_ - position), '0');
    low_ = position;
}

std::string Decimal::plain() const {
    std::string out = negative_ ? "-" : "";
    int n = static_cast<int>(digits_.size());
    if (low_ >= 0) {
        out += digits_;
        if (!is_zero()) out.append(static_cast<std::size_t>(low_), '0');
        return out;
    }
    int integer_digits = n + low_;
    if (integer_digits <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-integer_digits), '0');
        out += digits_;
    } else {
        out += digits_.substr(0, static_cast<std::size_t>(integer_digits));
        out += '.';
        out += digits_.substr(static_cast<std::size_t>(integer_digits));
    }
    return out;
}

}  // namespace qel_localization::detail
