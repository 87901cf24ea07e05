#pragma once
// The program's one JSON reader: a strict pull reader over a UTF-8 text. Codecs ask it for the value
// they expect next; it checks the grammar as it goes, so nothing is ever built from a text that is
// not JSON. Strict means: exactly one value followed by nothing but JSON whitespace, no member
// repeated within an object the reader's caller reads (a value it skips is checked for its grammar,
// not for its names, which nothing reads), integers and numbers with a
// fraction or exponent told apart, integers checked against the range of their destination, a
// limited nesting depth, and strings that are valid UTF-8 without raw control characters.
//
// A failure stops the read: the reader throws a private failure that `qel_json::read` turns into an
// `Error` whose message ends with the line and column (both from 1; columns count characters) where
// the offending value or character starts.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace qel_json {

struct Position {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// What stopped a read, for callers that answer in their own words (a wire protocol whose error
// texts are fixed). `Codec` covers every failure raised by a codec through `fail_at`.
enum class Fault : std::uint8_t {
    None,
    EndOfText,
    UnexpectedCharacter,
    InvalidNumber,
    InvalidLiteral,
    UnterminatedString,
    ControlCharacter,
    InvalidUtf8,
    InvalidEscape,
    UnpairedSurrogate,
    ExpectedCommaOrBracket,
    ValueAfterComma,
    ExpectedMemberName,
    ExpectedColon,
    ExpectedCommaOrBrace,
    RepeatedName,
    TooDeep,
    NumberRange,
    TrailingText,
    WrongKind,
    Codec,
};

// A failed read or write. `message` is complete (a read error includes " at line L, column C");
// `position` is zero for errors that have no place in a text. A read error also names its fault
// and the byte offset where the reader placed it.
struct Error {
    std::string message;
    Position position;
    Fault fault = Fault::None;
    std::size_t offset = 0;
};

struct ReadOptions {
    // Arrays and objects nested deeper than this make the text unreadable; it bounds the work and
    // the stack a hostile document can demand.
    std::uint32_t max_depth = 128;
    // Off for documents whose own rules decide what a repeated member name means.
    bool unique_names = true;
};

// The kind of the next value. Numbers are split into their two classes: `Integer` has no fraction
// and no exponent, `Float` has one of them.
enum class Kind : std::uint8_t { Null, Boolean, Integer, Float, String, Array, Object };

// "null", "a boolean", "an integer", "a number", "a string", "an array", "an object".
std::string_view describe(Kind kind);

namespace detail {
struct ReadFailure {
    Error error;
};

// The longest start of `text` that is at most `limit` bytes and does not end inside a UTF-8
// sequence: how names are cut short when a message quotes them.
std::string_view cut_on_character(std::string_view text, std::size_t limit);
}  // namespace detail

class Reader;
namespace detail {
// The name of a named enumeration value: a string, or an object whose single member is the name
// with a null value ({"Hard":null}), the form other writers give a variant without data.
std::string read_enum_name(Reader& reader);
}  // namespace detail

class Reader {
public:
    explicit Reader(std::string_view text, ReadOptions options = {});

    // Skips whitespace and classifies the next value; fails at the end of the text or on a character
    // that starts no value.
    Kind peek();
    // Where the next value starts (after whitespace).
    std::size_t value_offset();
    Position position_of(std::size_t offset) const;

    void read_null();
    bool read_bool();
    // An integer-class number that fits `I`.
    template <std::integral I>
    requires(!std::same_as<I, bool>) I read_integer();
    // An integer-class number of any sign that fits 64 bits: signed when it fits 64 signed bits,
    // else unsigned.
    std::variant<std::int64_t, std::uint64_t> read_wide_integer();
    // Any number, rounded to the nearest double; one beyond the double range fails.
    double read_double();
    // Any number that is finite as a float.
    float read_float();
    std::string read_string();

    // Arrays: `begin_array`, then `next_element` before each element; it answers false (and
    // consumes the closing bracket) when the array ends.
    void begin_array();
    bool next_element();

    // Objects: `begin_object`, then `next_member` before each member; it gives the member's name, or
    // none (consuming the closing brace) when the object ends. A repeated name fails.
    void begin_object();
    std::optional<std::string> next_member();
    // Where the name of the last member returned by `next_member` starts.
    std::size_t member_offset() const { return member_offset_; }

    // Reads and discards the next value, checking its grammar, nesting and strings as strictly as any
    // other; the member names inside it may repeat, since nothing reads them.
    void skip_value();

    // After the top-level value: only whitespace may follow.
    void finish();

    // Where the reader stands: the byte offset of the next character it has not consumed.
    std::size_t offset() const { return at_; }

    // Ends the read with `description` placed at `offset`.
    [[noreturn]] void fail_at(std::size_t offset, std::string_view description, Fault fault = Fault::Codec) const;
    // Ends the read with "expected <what>, found <kind of the next value>".
    [[noreturn]] void fail_expected(std::string_view what);

private:
    struct NumberToken {
        std::string_view text;
        bool integer = false;
    };

    void skip_whitespace();
    [[noreturn]] void fail_here(std::string_view description, Fault fault) const;
    void expect_literal(std::string_view literal);
    std::size_t scan_number(std::size_t from) const;
    NumberToken take_number();
    // A number read as a double or a float; refused when beyond that type's range.
    template <class F>
    F read_floating(std::string_view type_name);
    bool parse_signed(std::string_view digits, std::int64_t& out) const;
    bool parse_unsigned(std::string_view digits, std::uint64_t& out) const;
    [[noreturn]] void fail_integer_range(std::string_view digits, std::size_t at, std::int64_t low,
                                         std::uint64_t high) const;
    [[noreturn]] void fail_kind(std::string_view what);
    void enter(std::size_t at);
    void leave();

    std::string_view text_;
    std::size_t at_ = 0;
    ReadOptions options_;
    std::uint32_t depth_ = 0;
    // One entry per open container: for arrays and objects whether the first element is still to
    // come; for objects also the names seen so far (kept per depth so the sets' storage is reused).
    struct Level {
        bool object = false;
        bool first = true;
    };
    std::vector<Level> levels_;
    std::vector<std::unordered_set<std::string>> names_;
    std::size_t member_offset_ = 0;
    // Above 0 while a value is being skipped: its objects' names are not kept.
    std::uint32_t skipping_ = 0;
};

template <std::integral I>
requires(!std::same_as<I, bool>) I Reader::read_integer() {
    Kind kind = peek();
    if (kind == Kind::Float) fail_kind("an integer without fraction or exponent");
    if (kind != Kind::Integer) fail_kind("an integer");
    std::size_t start = at_;
    NumberToken token = take_number();
    static_assert(sizeof(I) <= 8, "integers wider than 64 bits have no JSON codec");
    constexpr auto low = static_cast<std::int64_t>(std::numeric_limits<I>::min());
    constexpr auto high = static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    if (token.text.front() == '-') {
        std::int64_t value = 0;
        if (!parse_signed(token.text, value) || !std::in_range<I>(value)) {
            fail_integer_range(token.text, start, low, high);
        }
        return static_cast<I>(value);
    }
    std::uint64_t value = 0;
    if (!parse_unsigned(token.text, value) || !std::in_range<I>(value)) {
        fail_integer_range(token.text, start, low, high);
    }
    return static_cast<I>(value);
}

}  // namespace qel_json
