#include "qel_spec/text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qel_spec {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Scalar decode_scalar(std::string_view text, std::size_t offset) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[offset + k]); };
    std::size_t n = qel::utf8_sequence_length(text, offset);
    switch (n) {
        case 1:
            return {at(0), 1};
        case 2:
            return {static_cast<char32_t>(((at(0) & 0x1F) << 6) | (at(1) & 0x3F)), 2};
        case 3:
            return {static_cast<char32_t>(((at(0) & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F)), 3};
        case 4:
            return {static_cast<char32_t>(((at(0) & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) |
                                          (at(3) & 0x3F)),
                    4};
        default:
            // Not reached for valid text; a stray byte stands for U+FFFD so callers always advance.
            return {0xFFFD, 1};
    }
}

std::size_t count_scalars(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        if (!continuation(static_cast<unsigned char>(c))) ++n;
    }
    return n;
}

bool is_char_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset == text.size()) return true;
    if (offset > text.size()) return false;
    return !continuation(static_cast<unsigned char>(text[offset]));
}

bool is_unicode_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        Scalar s = decode_scalar(text, begin);
        if (!is_unicode_space(s.value)) break;
        begin += s.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && continuation(static_cast<unsigned char>(text[start]))) --start;
        if (!is_unicode_space(decode_scalar(text, start).value)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string shortest_decimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Fixed notation with the shortest round-trip digits; 1e308 needs 309 digits.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc{}) return "0";
    return std::string(buffer, end);
}

}  // namespace qel_spec
