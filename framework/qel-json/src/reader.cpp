#include "qel_json/reader.hpp"

#include <fmt/format.h>

#include <charconv>
#include <system_error>

#include "qel/utf8.hpp"

namespace qel_json {
namespace {

bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Names and numbers quoted in messages are cut short: a message is one readable line.
constexpr std::size_t kQuoteLimit = 40;

std::string quoted(std::string_view text) {
    std::string_view shown = detail::cut_on_character(text, kQuoteLimit);
    std::string out = "\"";
    for (char c : shown) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            out += fmt::format("\\u{:04x}", byte);
        } else {
            out += c;
        }
    }
    if (shown.size() < text.size()) out += "...";
    out += '"';
    return out;
}

std::string_view shortened(std::string_view text) { return text.substr(0, kQuoteLimit); }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string_view detail::cut_on_character(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    // Step back over the continuation bytes of a sequence that does not fit whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string_view describe(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return "a boolean";
        case Kind::Integer:
            return "an integer";
        case Kind::Float:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    return "a value";
}

Reader::Reader(std::string_view text, ReadOptions options) : text_(text), options_(options) {}

Position Reader::position_of(std::size_t offset) const {
    Position position{1, 1};
    std::size_t end = std::min(offset, text_.size());
    for (std::size_t i = 0; i < end; ++i) {
        auto byte = static_cast<unsigned char>(text_[i]);
        if (byte == '\n') {
            ++position.line;
            position.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++position.column;
        }
    }
    return position;
}

void Reader::fail_at(std::size_t offset, std::string_view description, Fault fault) const {
    Position position = position_of(offset);
    std::string message = fmt::format("{} at line {}, column {}", description, position.line, position.column);
    throw detail::ReadFailure{Error{std::move(message), position, fault, offset}};
}

void Reader::fail_here(std::string_view description, Fault fault) const { fail_at(at_, description, fault); }

void Reader::fail_expected(std::string_view what) {
    std::size_t start = value_offset();
    Kind found = peek();
    fail_at(start, fmt::format("expected {}, found {}", what, describe(found)));
}

void Reader::fail_kind(std::string_view what) {
    std::size_t start = value_offset();
    Kind found = peek();
    fail_at(start, fmt::format("expected {}, found {}", what, describe(found)), Fault::WrongKind);
}

void Reader::skip_whitespace() {
    while (at_ < text_.size() && is_whitespace(text_[at_])) ++at_;
}

std::size_t Reader::value_offset() {
    skip_whitespace();
    return at_;
}

Kind Reader::peek() {
    skip_whitespace();
    if (at_ >= text_.size()) fail_here("unexpected end of text", Fault::EndOfText);
    char c = text_[at_];
    switch (c) {
        case 'n':
            return Kind::Null;
        case 't':
        case 'f':
            return Kind::Boolean;
        case '"':
            return Kind::String;
        case '[':
            return Kind::Array;
        case '{':
            return Kind::Object;
        default:
            break;
    }
    if (c == '-' || is_digit(c)) {
        std::size_t end = scan_number(at_);
        if (end == std::string_view::npos) fail_here("invalid number", Fault::InvalidNumber);
        std::string_view token = text_.substr(at_, end - at_);
        return token.find_first_of(".eE") == std::string_view::npos ? Kind::Integer : Kind::Float;
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
        fail_here(fmt::format("unexpected character '{}'", c), Fault::UnexpectedCharacter);
    }
    fail_here(fmt::format("unexpected byte 0x{:02x}", byte), Fault::UnexpectedCharacter);
}

// The end of the number starting at `from`, or npos when the text there is not a JSON number.
std::size_t Reader::scan_number(std::size_t from) const {
    std::size_t i = from;
    auto digit_at = [&](std::size_t k) { return k < text_.size() && is_digit(text_[k]); };
    if (i < text_.size() && text_[i] == '-') ++i;
    if (!digit_at(i)) return std::string_view::npos;
    if (text_[i] == '0') {
        ++i;
        // A leading zero stands alone: "01" is no number.
        if (digit_at(i)) return std::string_view::npos;
    } else {
        while (digit_at(i)) ++i;
    }
    if (i < text_.size() && text_[i] == '.') {
        ++i;
        if (!digit_at(i)) return std::string_view::npos;
        while (digit_at(i)) ++i;
    }
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
        ++i;
        if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
        if (!digit_at(i)) return std::string_view::npos;
        while (digit_at(i)) ++i;
    }
    return i;
}

Reader::NumberToken Reader::take_number() {
    std::size_t end = scan_number(at_);
    if (end == std::string_view::npos) fail_here("invalid number", Fault::InvalidNumber);
    std::string_view token = text_.substr(at_, end - at_);
    at_ = end;
    return {token, token.find_first_of(".eE") == std::string_view::npos};
}

bool Reader::parse_signed(std::string_view digits, std::int64_t& out) const {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return error == std::errc() && end == digits.data() + digits.size();
}

bool Reader::parse_unsigned(std::string_view digits, std::uint64_t& out) const {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return error == std::errc() && end == digits.data() + digits.size();
}

void Reader::fail_integer_range(std::string_view digits, std::size_t at, std::int64_t low, std::uint64_t high) const {
    fail_at(at, fmt::format("integer {} is out of range ({} to {})", shortened(digits), low, high), Fault::NumberRange);
}

std::variant<std::int64_t, std::uint64_t> Reader::read_wide_integer() {
    Kind kind = peek();
    if (kind == Kind::Float) fail_kind("an integer without fraction or exponent");
    if (kind != Kind::Integer) fail_kind("an integer");
    std::size_t start = at_;
    NumberToken token = take_number();
    std::int64_t signed_value = 0;
    if (parse_signed(token.text, signed_value)) return signed_value;
    std::uint64_t unsigned_value = 0;
    if (token.text.front() != '-' && parse_unsigned(token.text, unsigned_value)) return unsigned_value;
    fail_integer_range(token.text, start, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::uint64_t>::max());
}

namespace {

template <class F>
bool parse_floating(std::string_view token, F& out) {
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    return error == std::errc() && end == token.data() + token.size();
}

}  // namespace

template <class F>
F Reader::read_floating(std::string_view type_name) {
    Kind kind = peek();
    if (kind != Kind::Integer && kind != Kind::Float) fail_kind("a number");
    std::size_t start = at_;
    NumberToken token = take_number();
    F value = 0;
    // Beyond the range either way (1e400, 1e-400): refused rather than turned into infinity or
    // zero, which would not be the number the text holds.
    if (!parse_floating(token.text, value)) {
        fail_at(start, fmt::format("number {} is out of range for a {}", shortened(token.text), type_name),
                Fault::NumberRange);
    }
    return value;
}

double Reader::read_double() { return read_floating<double>("double"); }

float Reader::read_float() { return read_floating<float>("float"); }

void Reader::expect_literal(std::string_view literal) {
    if (text_.substr(at_, literal.size()) != literal) fail_here("invalid literal", Fault::InvalidLiteral);
    at_ += literal.size();
}

void Reader::read_null() {
    if (peek() != Kind::Null) fail_kind("null");
    expect_literal("null");
}

bool Reader::read_bool() {
    if (peek() != Kind::Boolean) fail_kind("a boolean");
    bool value = text_[at_] == 't';
    expect_literal(value ? "true" : "false");
    return value;
}

std::string Reader::read_string() {
    if (peek() != Kind::String) fail_kind("a string");
    std::size_t opening = at_++;
    std::string out;
    while (true) {
        // Copy the run of plain characters in one go.
        std::size_t run = at_;
        while (run < text_.size()) {
            auto byte = static_cast<unsigned char>(text_[run]);
            if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
            ++run;
        }
        out.append(text_.substr(at_, run - at_));
        at_ = run;
        if (at_ >= text_.size()) fail_at(opening, "unterminated string", Fault::UnterminatedString);
        auto byte = static_cast<unsigned char>(text_[at_]);
        if (byte == '"') {
            ++at_;
            return out;
        }
        if (byte < 0x20) {
            fail_here(fmt::format("control character U+{:04X} in a string", byte), Fault::ControlCharacter);
        }
        if (byte >= 0x80) {
            std::size_t length = qel::utf8_sequence_length(text_, at_);
            if (length == 0) fail_here("invalid UTF-8 in a string", Fault::InvalidUtf8);
            out.append(text_.substr(at_, length));
            at_ += length;
            continue;
        }
        // A backslash.
        std::size_t escape = at_;
        if (at_ + 1 >= text_.size()) fail_at(opening, "unterminated string", Fault::UnterminatedString);
        char kind = text_[at_ + 1];
        at_ += 2;
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                out += kind;
                continue;
            case 'b':
                out += '\b';
                continue;
            case 'f':
                out += '\f';
                continue;
            case 'n':
                out += '\n';
                continue;
            case 'r':
                out += '\r';
                continue;
            case 't':
                out += '\t';
                continue;
            case 'u':
                break;
            default:
                fail_at(escape, "invalid escape in a string", Fault::InvalidEscape);
        }
        auto hex4 = [&](std::size_t from) -> int {
            if (from + 4 > text_.size()) return -1;
            int value = 0;
            for (std::size_t k = from; k < from + 4; ++k) {
                int digit = hex_value(text_[k]);
                if (digit < 0) return -1;
                value = value * 16 + digit;
            }
            return value;
        };
        int unit = hex4(at_);
        if (unit < 0) fail_at(escape, "invalid \\u escape in a string", Fault::InvalidEscape);
        at_ += 4;
        auto code_point = static_cast<std::uint32_t>(unit);
        if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
            fail_at(escape, "unpaired surrogate in a string", Fault::UnpairedSurrogate);
        }
        if (code_point >= 0xD800 && code_point <= 0xDBFF) {
            int low = text_.substr(at_, 2) == "\\u" ? hex4(at_ + 2) : -1;
            if (low < 0xDC00 || low > 0xDFFF) {
                fail_at(escape, "unpaired surrogate in a string", Fault::UnpairedSurrogate);
            }
            at_ += 6;
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
        }
        qel::append_utf8(out, code_point);
    }
}

void Reader::enter(std::size_t at) {
    if (depth_ >= options_.max_depth) {
        fail_at(at, fmt::format("nesting deeper than {} levels", options_.max_depth), Fault::TooDeep);
    }
    ++depth_;
}

void Reader::leave() {
    --depth_;
    levels_.pop_back();
}

void Reader::begin_array() {
    if (peek() != Kind::Array) fail_kind("an array");
    enter(at_);
    ++at_;
    levels_.push_back({false, true});
}

bool Reader::next_element() {
    skip_whitespace();
    if (at_ >= text_.size()) fail_here("unexpected end of text", Fault::EndOfText);
    Level& level = levels_.back();
    char c = text_[at_];
    if (level.first) {
        level.first = false;
        if (c == ']') {
            ++at_;
            leave();
            return false;
        }
        return true;
    }
    if (c == ']') {
        ++at_;
        leave();
        return false;
    }
    if (c != ',') fail_here("expected ',' or ']'", Fault::ExpectedCommaOrBracket);
    ++at_;
    // A comma promises another element: "[1,]" fails on the bracket.
    if (value_offset() < text_.size() && text_[at_] == ']')
        fail_here("expected a value after ','", Fault::ValueAfterComma);
    return true;
}

void Reader::begin_object() {
    if (peek() != Kind::Object) fail_kind("an object");
    enter(at_);
    ++at_;
    levels_.push_back({true, true});
    if (names_.size() < depth_) names_.resize(depth_);
    names_[depth_ - 1].clear();
}

std::optional<std::string> Reader::next_member() {
    skip_whitespace();
    if (at_ >= text_.size()) fail_here("unexpected end of text", Fault::EndOfText);
    Level& level = levels_.back();
    char c = text_[at_];
    if (level.first) {
        level.first = false;
    } else if (c == ',') {
        ++at_;
        skip_whitespace();
        if (at_ >= text_.size()) fail_here("unexpected end of text", Fault::EndOfText);
        c = text_[at_];
        if (c != '"') fail_here("expected a member name in double quotes", Fault::ExpectedMemberName);
    } else if (c != '}') {
        fail_here("expected ',' or '}'", Fault::ExpectedCommaOrBrace);
    }
    if (c == '}') {
        ++at_;
        leave();
        return std::nullopt;
    }
    if (c != '"') fail_here("expected a member name in double quotes", Fault::ExpectedMemberName);
    member_offset_ = at_;
    std::string name = read_string();
    skip_whitespace();
    if (at_ >= text_.size() || text_[at_] != ':') fail_here("expected ':' after the member name", Fault::ExpectedColon);
    ++at_;
    if (options_.unique_names && skipping_ == 0 && !names_[depth_ - 1].insert(name).second) {
        fail_at(member_offset_, "member " + quoted(name) + " appears twice", Fault::RepeatedName);
    }
    return name;
}

void Reader::skip_value() {
    switch (peek()) {
        case Kind::Null:
            read_null();
            return;
        case Kind::Boolean:
            read_bool();
            return;
        case Kind::Integer:
        case Kind::Float:
            take_number();
            return;
        case Kind::String:
            read_string();
            return;
        case Kind::Array:
        case Kind::Object:
            break;
    }
    // Undone also when the read fails inside the value.
    struct Skipping {
        std::uint32_t& depth;
        explicit Skipping(std::uint32_t& held) : depth(held) { ++depth; }
        ~Skipping() { --depth; }
        Skipping(const Skipping&) = delete;
        Skipping& operator=(const Skipping&) = delete;
    } skipping(skipping_);
    if (peek() == Kind::Array) {
        begin_array();
        while (next_element()) skip_value();
    } else {
        begin_object();
        while (next_member()) skip_value();
    }
}

void Reader::finish() {
    skip_whitespace();
    if (at_ < text_.size()) fail_here("unexpected text after the JSON value", Fault::TrailingText);
}

}  // namespace qel_json

namespace qel_json {

std::string detail::read_enum_name(Reader& reader) {
    if (reader.peek() != Kind::Object) return reader.read_string();
    std::size_t at = reader.value_offset();
    reader.begin_object();
    std::optional<std::string> name = reader.next_member();
    if (!name) reader.fail_at(at, "expected an object with a single member");
    reader.read_null();
    if (reader.next_member()) reader.fail_at(at, "expected an object with a single member");
    return std::move(*name);
}

}  // namespace qel_json
