// The number and string forms used by lowered draw lists.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "qel_spec/lower.hpp"
#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

constexpr std::uint64_t kHashSeed = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kMixPrime = 0x9e3779b97f4a7c15ULL;

// A whole word at a time: an outline's id is worked out for every polygon of every frame, and a
// step per byte was a tenth of what lowering a board of outlines cost.
void mix(std::uint64_t& hash, std::uint64_t value) {
    hash ^= value;
    hash *= kMixPrime;
    hash ^= hash >> 32;
}

void mix(std::uint64_t& hash, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    mix(hash, bits);
}

double finish_id(std::uint64_t hash) {
    std::uint64_t id = (hash ^ (hash >> 29)) & ((std::uint64_t{1} << 53) - 1);
    return static_cast<double>(id == 0 ? 1 : id);
}

// "00" to "99", two digits at a time: a frame writes thousands of numbers of outlines, and a digit
// at a time was most of what writing one cost.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

void put_pair(char* at, std::uint64_t pair) { std::memcpy(at, &kDigitPairs[2 * pair], 2); }

}  // namespace

void write_decimal(std::string& out, double value) {
    const double scaled = value * 1'000'000.0;
    // Past 9e15 millionths (rounded or not: doubles that large are whole) the number is written in
    // full, as it is.
    if (std::isnan(scaled) || std::fabs(scaled) >= 9e15) {
        out += shortest_decimal(value);
        return;
    }
    // Rounded half away from zero by hand: below 2^53 the whole part converts exactly and the
    // fraction left is exact, and a frame lowers thousands of these numbers.
    auto integer = static_cast<std::int64_t>(scaled);
    const double fraction_left = scaled - static_cast<double>(integer);
    if (fraction_left >= 0.5) ++integer;
    if (fraction_left <= -0.5) --integer;
    // Written into one buffer and appended once, where a string made for each part of each number
    // was most of what lowering an outline cost. The whole part (at most ten digits below 9e15
    // millionths) is written backwards from the middle of the buffer, the fraction after it.
    char buffer[32];
    char* const point = buffer + 16;
    const bool negative = integer < 0;
    const auto magnitude = static_cast<std::uint64_t>(negative ? -integer : integer);
    std::uint64_t whole = magnitude / 1'000'000;
    char* begin = point;
    while (whole >= 100) {
        begin -= 2;
        put_pair(begin, whole % 100);
        whole /= 100;
    }
    if (whole >= 10) {
        begin -= 2;
        put_pair(begin, whole);
    } else {
        *--begin = static_cast<char>('0' + whole);
    }
    if (negative) *--begin = '-';
    char* end = point;
    if (const std::uint64_t fraction = magnitude % 1'000'000; fraction != 0) {
        *end = '.';
        put_pair(end + 1, fraction / 10'000);
        put_pair(end + 3, fraction / 100 % 100);
        put_pair(end + 5, fraction % 100);
        end += 7;
        while (end[-1] == '0') --end;  // stops at a digit: the fraction is not 0
    }
    out.append(begin, static_cast<std::size_t>(end - begin));
}

std::string write_decimal(double value) {
    std::string out;
    write_decimal(out, value);
    return out;
}

std::vector<std::string> gradient_stop_texts(const std::vector<GradientStop>& stops) {
    std::vector<std::string> texts;
    texts.reserve(stops.size());
    Theme theme = current_theme();
    for (const GradientStop& stop : stops) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", stop.color.resolve_in(theme).to_argb32());
        texts.push_back(shortest_decimal(stop.offset) + "," + hex);
    }
    return texts;
}

std::vector<std::string> number_texts(const std::vector<double>& values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (double value : values) texts.push_back(shortest_decimal(value));
    return texts;
}

double polygon_geometry_id(const std::vector<qel_draw::canvas::Point>& points) {
    std::uint64_t hash = kHashSeed;
    mix(hash, std::uint64_t{points.size()});
    for (const auto& point : points) {
        mix(hash, point.x);
        mix(hash, point.y);
    }
    return finish_id(hash);
}

double path_geometry_id(const qel_draw::canvas::Path& path) {
    std::uint64_t hash = kHashSeed;
    for (const auto& el : path.elements) {
        mix(hash, static_cast<std::uint64_t>(el.kind));
        for (std::size_t i = 0; i < el.value_count(); ++i) mix(hash, el.values[i]);
    }
    mix(hash, std::uint64_t{path.even_odd() ? 1u : 0u});
    return finish_id(hash);
}

std::pair<std::uint8_t, std::uint8_t> decode_text_alignment(double word) {
    double rounded = std::isnan(word) ? 0 : std::clamp(std::round(word), 0.0, 11.0);
    auto value = static_cast<std::uint8_t>(rounded);
    std::uint8_t horizontal = value / 4;
    using Horizontal = qel_draw::canvas::HorizontalTextAlignment;
    if (horizontal != static_cast<std::uint8_t>(Horizontal::Center) &&
        horizontal != static_cast<std::uint8_t>(Horizontal::End)) {
        horizontal = static_cast<std::uint8_t>(Horizontal::Start);
    }
    return {horizontal, static_cast<std::uint8_t>(value % 4)};
}

}  // namespace qel_spec
