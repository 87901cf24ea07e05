#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "qel_script_protocol/de.hpp"

namespace qel_script_protocol::de {

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The end of the number token that starts at `from` (the reader has already judged it well formed).
std::size_t number_end(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && (is_ascii_digit(text[i]) || text[i] == '-' || text[i] == '+' || text[i] == '.' ||
                               text[i] == 'e' || text[i] == 'E')) {
        ++i;
    }
    return i;
}

// Where a malformed number goes wrong: the offset of the first character that cannot continue it,
// or the end of the text.
std::size_t number_fault(std::string_view text, std::size_t from) {
    std::size_t i = from;
    auto digit_at = [&](std::size_t k) { return k < text.size() && is_ascii_digit(text[k]); };
    if (i < text.size() && text[i] == '-') ++i;
    if (!digit_at(i)) return i;
    if (text[i] == '0') {
        ++i;
        if (digit_at(i)) return i;
    } else {
        while (digit_at(i)) ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digit_at(i)) return i;
        while (digit_at(i)) ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digit_at(i)) return i;
    }
    return i;
}

// Whether a number token beyond the double range lies above it (rather than below, where it reads
// as zero): its decimal exponent, counted from the first significant digit, is positive.
bool overflows_double(std::string_view token) {
    std::size_t e = token.find_first_of("eE");
    std::string_view mantissa = token.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = token.substr(e + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    }
    std::size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    if (!whole.empty() && whole.front() == '-') whole.remove_prefix(1);
    std::size_t first = whole.find_first_not_of('0');
    long long magnitude = 0;
    if (first != std::string_view::npos) {
        magnitude = static_cast<long long>(whole.size() - first);
    } else if (point != std::string_view::npos) {
        std::string_view fraction = mantissa.substr(point + 1);
        std::size_t nonzero = fraction.find_first_not_of('0');
        if (nonzero == std::string_view::npos) return false;
        magnitude = -static_cast<long long>(nonzero);
    } else {
        return false;
    }
    return magnitude + exponent > 0;
}

// What a failure reports: its message and how much of the text it consumed.
struct Failure {
    const char* message;
    std::size_t consumed;
};

char char_in(std::string_view text, std::size_t k) { return k < text.size() ? text[k] : '\0'; }

// Whether the last character before `at`, white space aside, is a comma.
bool comma_before(std::string_view text, std::size_t at) {
    std::size_t k = at;
    while (k > 0 && is_json_space(text[k - 1])) --k;
    return k > 0 && text[k - 1] == ',';
}

[[noreturn]] void fail_at(const Failure& failure) { TextReader::fail(failure.message, failure.consumed); }

Failure number_failure(std::string_view text, std::size_t at) {
    const std::size_t k = number_fault(text, at);
    if (k >= text.size()) return {"EOF while parsing a value", text.size()};
    return {"invalid number", k + 1};
}

// A literal read as far as it matches "true", "false" or "null".
Failure literal_failure(std::string_view text, std::size_t at) {
    const char first = char_in(text, at);
    std::string_view literal = first == 't' ? "true" : first == 'f' ? "false" : "null";
    std::size_t k = 0;
    while (k < literal.size() && at + k < text.size() && text[at + k] == literal[k]) ++k;
    if (at + k >= text.size()) return {"EOF while parsing a value", text.size()};
    return {"expected ident", at + k + 1};
}

Failure escape_failure(std::string_view text, std::size_t at) {
    if (char_in(text, at + 1) != 'u') return {"invalid escape", at + 2};
    std::size_t k = at + 2;
    while (k < text.size() && k < at + 6 && is_hex_digit(text[k])) ++k;
    if (k >= text.size()) return {"EOF while parsing a string", text.size()};
    return {"invalid escape", k + 1};
}

Failure surrogate_failure(std::string_view text, std::size_t at) {
    const std::size_t end = text.size();
    const char first = char_in(text, at + 2);
    const bool trailing_half = (first == 'd' || first == 'D') &&
                               std::string_view("cdefCDEF").find(char_in(text, at + 3)) != std::string_view::npos;
    if (trailing_half) return {"lone leading surrogate in hex escape", at + 6};
    if (char_in(text, at + 6) != '\\' || char_in(text, at + 7) != 'u') {
        return {"unexpected end of hex escape", std::min(at + 7, end)};
    }
    return {"lone leading surrogate in hex escape", std::min(at + 12, end)};
}

}  // namespace

TextReader::TextReader(std::string_view text)
    : text_(text), reader_(text, qel_json::ReadOptions{.max_depth = kMaxOpen, .unique_names = false}) {}

void TextReader::fail(std::string message, std::size_t consumed) { throw TextFailure{std::move(message), consumed}; }

std::string TextReader::position_suffix(std::size_t consumed) const {
    std::size_t end = std::min(consumed, text_.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(end - line_start);
}

template <class F>
decltype(auto) TextReader::guarded(Context context, F&& read) {
    try {
        return std::forward<F>(read)();
    } catch (qel_json::detail::ReadFailure& failure) {
        translate(failure.error, context);
    }
}

void TextReader::translate(const qel_json::Error& error, Context context) const {
    using qel_json::Fault;
    const std::size_t at = error.offset;
    const std::size_t end = text_.size();
    switch (error.fault) {
        case Fault::EndOfText:
            if (context == Context::ArrayNext) fail("EOF while parsing a list", end);
            // After a member's comma a value was promised; anywhere else in an object the object was.
            if (context == Context::ObjectNext && !comma_before(text_, at)) fail("EOF while parsing an object", end);
            fail("EOF while parsing a value", end);
        case Fault::UnexpectedCharacter:
            fail("expected value", at + 1);
        case Fault::InvalidNumber:
            fail_at(number_failure(text_, at));
        case Fault::InvalidLiteral:
            fail_at(literal_failure(text_, at));
        case Fault::UnterminatedString:
            fail("EOF while parsing a string", end);
        case Fault::ControlCharacter:
            fail("control character (\\u0000-\\u001F) found while parsing a string", at + 1);
        case Fault::InvalidUtf8:
            fail("invalid unicode code point", at + 1);
        case Fault::InvalidEscape:
            fail_at(escape_failure(text_, at));
        case Fault::UnpairedSurrogate:
            fail_at(surrogate_failure(text_, at));
        case Fault::ExpectedCommaOrBracket:
            fail("expected `,` or `]`", at + 1);
        case Fault::ValueAfterComma:
            fail("trailing comma", at + 1);
        case Fault::ExpectedMemberName:
            if (char_in(text_, at) == '}') fail("trailing comma", at + 1);
            fail("key must be a string", at + 1);
        case Fault::ExpectedColon:
            if (at >= end) fail("EOF while parsing an object", end);
            fail("expected `:`", at + 1);
        case Fault::ExpectedCommaOrBrace:
            fail("expected `,` or `}`", at + 1);
        case Fault::TooDeep:
            fail("recursion limit exceeded", at + 1);
        case Fault::NumberRange:
            fail("number out of range", number_end(text_, at));
        case Fault::TrailingText:
            fail("trailing characters", at + 1);
        case Fault::RepeatedName:
        case Fault::WrongKind:
        case Fault::Codec:
        case Fault::None:
            break;
    }
    fail(error.message, at);
}

qel_json::Kind TextReader::peek() {
    return guarded(Context::Value, [&] { return reader_.peek(); });
}

std::size_t TextReader::value_start() {
    return guarded(Context::Value, [&] { return reader_.value_offset(); });
}

std::string TextReader::read_string() {
    return guarded(Context::Value, [&] { return reader_.read_string(); });
}

void TextReader::begin_object() {
    guarded(Context::Value, [&] { reader_.begin_object(); });
}

std::optional<std::string> TextReader::next_member() {
    return guarded(Context::ObjectNext, [&] { return reader_.next_member(); });
}

void TextReader::begin_array() {
    guarded(Context::Value, [&] { reader_.begin_array(); });
}

bool TextReader::next_element() {
    return guarded(Context::ArrayNext, [&] { return reader_.next_element(); });
}

std::size_t TextReader::close_after_failure(char closing) {
    std::size_t k = reader_.offset();
    while (k < text_.size() && is_json_space(text_[k])) ++k;
    if (k < text_.size() && text_[k] == closing) ++k;
    return k;
}

void TextReader::finish() {
    guarded(Context::Value, [&] { reader_.finish(); });
}

Json TextReader::read_value() {
    using qel_json::Kind;
    switch (peek()) {
        case Kind::Null:
            guarded(Context::Value, [&] { reader_.read_null(); });
            return nullptr;
        case Kind::Boolean:
            return guarded(Context::Value, [&] { return reader_.read_bool(); });
        case Kind::Integer:
        case Kind::Float: {
            std::size_t start = value_start();
            guarded(Context::Value, [&] { reader_.skip_value(); });
            std::string_view token = text_.substr(start, number_end(text_, start) - start);
            const char* first = token.data();
            const char* last = token.data() + token.size();
            if (token.find_first_of(".eE") == std::string_view::npos) {
                // Whole numbers of 0 or more are held unsigned, negative ones signed.
                std::uint64_t positive = 0;
                if (auto [p, ec] = std::from_chars(first, last, positive); ec == std::errc() && p == last) {
                    return positive;
                }
                std::int64_t negative = 0;
                if (auto [p, ec] = std::from_chars(first, last, negative); ec == std::errc() && p == last) {
                    return negative;
                }
            }
            double number = 0;
            auto [p, ec] = std::from_chars(first, last, number);
            if (ec == std::errc::result_out_of_range) {
                if (overflows_double(token)) fail("number out of range", start + token.size());
                number = token.front() == '-' ? -0.0 : 0.0;
            }
            return number;
        }
        case Kind::String:
            return read_string();
        case Kind::Array: {
            Json array = Json::array();
            begin_array();
            while (next_element()) array.push_back(read_value());
            return array;
        }
        case Kind::Object: {
            Json object = Json::object();
            begin_object();
            while (std::optional<std::string> name = next_member()) {
                // A repeated name keeps its last value.
                object[std::move(*name)] = read_value();
            }
            return object;
        }
    }
    return nullptr;
}

void TextReader::refuse_next(std::string_view expected) {
    std::size_t start = value_start();
    qel_json::Kind kind = peek();
    if (kind == qel_json::Kind::Array || kind == qel_json::Kind::Object) {
        fail(std::string("invalid type: ") + (kind == qel_json::Kind::Array ? "sequence" : "map") + ", expected " +
                 std::string(expected),
             start);
    }
    Json scalar = read_value();
    fail("invalid type: " + found_part(scalar) + ", expected " + std::string(expected), offset());
}

}  // namespace qel_script_protocol::de
