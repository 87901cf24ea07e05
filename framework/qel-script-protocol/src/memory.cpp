#include "qel_script_protocol/memory.hpp"

#include <array>
#include <cctype>
#include <string>

#include "qel/ascii.hpp"
#include "qel_script_protocol/text.hpp"

namespace qel_script_protocol {

namespace {

using Wide = unsigned __int128;

struct Unit {
    std::string_view name;
    std::uint64_t factor;
};

constexpr std::array<Unit, 14> kUnits{{
    {"", 1},
    {"b", 1},
    {"k", 1000},
    {"kb", 1000},
    {"m", 1000000},
    {"mb", 1000000},
    {"g", 1000000000},
    {"gb", 1000000000},
    {"t", 1000000000000},
    {"tb", 1000000000000},
    {"kib", 1024},
    {"mib", 1048576},
    {"gib", 1073741824},
    {"tib", 1099511627776},
}};

// Reads decimal digits into a 128-bit number; false on overflow.
bool read_digits(std::string_view digits, Wide& out) {
    out = 0;
    for (char c : digits) {
        Wide next = out * 10 + static_cast<Wide>(c - '0');
        if (next / 10 != out) return false;
        out = next;
    }
    return true;
}

bool multiply(Wide a, Wide b, Wide& out) {
    if (a != 0 && b > static_cast<Wide>(-1) / a) return false;
    out = a * b;
    return true;
}

}  // namespace

std::optional<std::uint64_t> parse_memory_size(std::string_view text) {
    text = trim_white_space(text);
    std::size_t number_end = 0;
    while (number_end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[number_end])) || text[number_end] == '.')) {
        ++number_end;
    }
    std::string_view number = text.substr(0, number_end);
    std::string unit = qel::ascii_lower(trim_white_space(text.substr(number_end)));
    std::optional<std::uint64_t> factor;
    for (const Unit& known : kUnits) {
        if (known.name == unit) factor = known.factor;
    }
    if (!factor) return std::nullopt;

    std::size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : number.substr(point + 1);
    if (whole.empty()) return std::nullopt;
    if (point != std::string_view::npos && (fraction.empty() || fraction.find('.') != std::string_view::npos)) {
        return std::nullopt;
    }
    if (fraction.size() >= 39) return std::nullopt;

    Wide scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
    Wide whole_value = 0;
    Wide fraction_value = 0;
    if (!read_digits(whole, whole_value) || !read_digits(fraction, fraction_value)) return std::nullopt;
    Wide scaled = 0;
    if (!multiply(whole_value, scale, scaled)) return std::nullopt;
    if (scaled + fraction_value < scaled) return std::nullopt;
    Wide total = 0;
    if (!multiply(scaled + fraction_value, *factor, total)) return std::nullopt;
    if (total % scale != 0) return std::nullopt;
    Wide bytes = total / scale;
    if (bytes > static_cast<Wide>(UINT64_MAX)) return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

std::optional<std::uint64_t> de::memory_size(const Json& value, std::string_view& error) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    if (value.is_string()) {
        if (auto bytes = parse_memory_size(value.get_ref<const std::string&>())) return bytes;
        error = kBadSizeText;
        return std::nullopt;
    }
    error = kNoSizeForm;
    return std::nullopt;
}

}  // namespace qel_script_protocol
