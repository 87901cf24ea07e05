#include "qel_json/writer.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <cmath>

#include "qel/utf8.hpp"

namespace qel_json {
namespace {

// Shortest round-trip text of a floating value, with ".0" added where it would read as an integer.
// `to_chars` weighs fixed against scientific notation before the ".0" is added, so a large whole
// value may come out as fixed digits that the suffix makes longer than the scientific form
// (123456789012345683968.0 against 1.2345678901234568e+20): the choice is made again with the
// suffix counted. A tie keeps the fixed form (300.0, not 3e+02).
template <class F>
void append_floating(std::string& out, F value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (text.find_first_of(".e") != std::string_view::npos) {
        out += text;
        return;
    }
    // A whole number is written with ".0" while every digit of it is one the type holds exactly
    // (300.0, 1000.0); past that its trailing digits are noise of the binary value
    // (9223372036854775808.0), and the shortest scientific form says the same in fewer characters.
    const std::size_t digits = text.size() - (text.front() == '-' ? 1 : 0);
    if (digits > std::numeric_limits<F>::digits10 + 1) {
        auto [scientific_end, scientific_error] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        out.append(buffer, static_cast<std::size_t>(scientific_end - buffer));
        return;
    }
    out += text;
    out += ".0";
}

// Saved games are mostly integers: each goes straight into the text, without a formatting pass.
template <class I>
void append_integer(std::string& out, I value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

}  // namespace

// Most documents are small; this covers them without growing.
Writer::Writer() { out_.reserve(128); }

void Writer::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (first_.empty()) return;
    if (first_.back()) {
        first_.back() = false;
    } else {
        out_ += ',';
    }
}

void Writer::null() {
    separate();
    out_ += "null";
}

void Writer::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
}

void Writer::integer(std::int64_t value) {
    separate();
    append_integer(out_, value);
}

void Writer::unsigned_integer(std::uint64_t value) {
    separate();
    append_integer(out_, value);
}

void Writer::number(double value) {
    if (!std::isfinite(value)) return null();
    separate();
    append_floating(out_, value);
}

void Writer::number(float value) {
    if (!std::isfinite(value)) return null();
    separate();
    append_floating(out_, value);
}

void Writer::quote(std::string_view value) {
    out_ += '"';
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    std::size_t at = 0;
    while (at < value.size()) {
        // The run of characters written as they stand is copied whole.
        std::size_t plain = at;
        while (plain < value.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x80 && bytes[plain] != '"' &&
               bytes[plain] != '\\')
            ++plain;
        out_.append(value.data() + at, plain - at);
        at = plain;
        if (at == value.size()) break;
        auto byte = bytes[at];
        if (byte >= 0x80) {
            std::size_t length = qel::utf8_sequence_length(value, at);
            if (length == 0) {
                fail(fmt::format("a string holds invalid UTF-8 (byte 0x{:02x} at offset {})", byte, at));
                return;
            }
            out_.append(value.substr(at, length));
            at += length;
            continue;
        }
        switch (byte) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    fmt::format_to(std::back_inserter(out_), "\\u{:04x}", byte);
                } else {
                    out_ += static_cast<char>(byte);
                }
        }
        ++at;
    }
    out_ += '"';
}

void Writer::string(std::string_view value) {
    separate();
    quote(value);
}

void Writer::begin_array() {
    separate();
    out_ += '[';
    first_.push_back(true);
}

void Writer::end_array() {
    out_ += ']';
    first_.pop_back();
}

void Writer::begin_object() {
    separate();
    out_ += '{';
    first_.push_back(true);
}

void Writer::key(std::string_view name) {
    separate();
    quote(name);
    out_ += ':';
    after_key_ = true;
}

void Writer::end_object() {
    out_ += '}';
    first_.pop_back();
}

void Writer::fail(std::string message) {
    if (!failure_) failure_ = Error{std::move(message), {}};
}

std::expected<std::string, Error> Writer::finish() && {
    if (failure_) return std::unexpected(std::move(*failure_));
    return std::move(out_);
}

}  // namespace qel_json
