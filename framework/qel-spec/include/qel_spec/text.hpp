#pragma once
// Small UTF-8 and number-text helpers shared by the resource layer's modules.

#include "qel/utf8.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qel_spec {

using qel::append_utf8;
using qel::is_valid_utf8;

// Decodes the scalar value at `offset` of valid UTF-8 and its length in bytes.
struct Scalar {
    char32_t value;
    std::size_t length;
};
Scalar decode_scalar(std::string_view text, std::size_t offset);

// Calls `f(scalar, bytes)` for each scalar value of valid UTF-8 text.
template <class F>
void for_each_scalar(std::string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size();) {
        Scalar s = decode_scalar(text, i);
        f(s.value, text.substr(i, s.length));
        i += s.length;
    }
}

std::size_t count_scalars(std::string_view text);
// Whether `offset` starts a character (0 and the text's length always do).
bool is_char_boundary(std::string_view text, std::size_t offset);
bool is_unicode_space(char32_t c);
std::string_view trim_unicode_space(std::string_view text);

// The shortest decimal text that reads back as the same double, without exponent: 1 for 1.0, 0.25,
// 1e21 written out in full; "inf", "-inf" and "NaN" for the special values.
std::string shortest_decimal(double value);

}  // namespace qel_spec
