#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "qel/escape.hpp"
#include "qel/utf8.hpp"
#include "qel_script_protocol/de.hpp"

namespace qel_script_protocol::de {

namespace {

// A NUL reads as `\0`, every other control byte as `\u{..}`.
void escape_control_in_text(std::string& out, unsigned char byte) {
    if (byte == 0) {
        out += "\\0";
    } else {
        qel::escape_control_as_braced_hex(out, byte);
    }
}

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    qel::append_escaped(out, text, escape_control_in_text);
    out += '"';
    return out;
}

std::string float_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // The shortest digits that read back as the value, with their decimal exponent.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string scientific(buffer, end);
    std::size_t e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    int exponent = std::stoi(scientific.substr(e + 1));
    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    double magnitude = std::fabs(value);
    if (magnitude >= 1e-5 && magnitude < 1e16) {
        // Plain notation: the point sits `exponent + 1` digits into the digit string.
        int point = exponent + 1;
        std::string plain;
        if (point <= 0) {
            plain = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (static_cast<std::size_t>(point) >= digits.size()) {
            plain = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
        } else {
            plain = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                    digits.substr(static_cast<std::size_t>(point));
        }
        return sign + plain;
    }
    std::string shown = digits.substr(0, 1);
    if (digits.size() > 1) shown += "." + digits.substr(1);
    return sign + shown + "e" + std::to_string(exponent);
}

std::string found_part(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return "floating point `" + float_text(value.get<double>()) + "`";
        case Json::value_t::string:
            return "string " + quoted_text(value.get_ref<const std::string&>());
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        case Json::value_t::null:
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    return "null";
}

}  // namespace qel_script_protocol::de
