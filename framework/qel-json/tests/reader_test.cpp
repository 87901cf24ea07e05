#include "qel_json/reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel_json/value.hpp"

namespace qel_json {
namespace {

// The message of a failed read as T, or none when it read.
template <class T>
std::optional<std::string> error_of(std::string_view text) {
    auto value = read<T>(text);
    if (value) return std::nullopt;
    return value.error().message;
}

TEST(Reader, AcceptsWellFormedDocuments) {
    struct Case {
        std::string text;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"null", nullptr},
        {" \t\r\n true \n", true},
        {"[1,-2,3.5]", Value::array({1, -2, 3.5})},
        {R"({"a":{"b":[]},"c":"d"})", Value::object({{"a", Value::object({{"b", Value::array()}})}, {"c", "d"}})},
        {R"("\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t")", "\xc3\xa9\xf0\x9f\x98\x80/\"\\\b\f\n\r\t"},
        {"\"\xe2\x82\xac\x7f\"", "\xe2\x82\xac\x7f"},
        {"-0", 0},
        {"18446744073709551615", std::uint64_t{18446744073709551615u}},
        {"-9223372036854775808", std::int64_t{INT64_MIN}},
        {"1E+2", 100.0},
        {"[[],{}]", Value::array({Value::array(), Value::object()})},
    };
    for (const Case& c : cases) {
        auto value = read<Value>(c.text);
        ASSERT_TRUE(value) << c.text << ": " << value.error().message;
        EXPECT_EQ(*value, c.expected) << c.text;
    }
}

TEST(Reader, NumbersKeepTheirClass) {
    auto value = read<Value>("[2,2.0,2e0,-3]");
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)[0].is_number_integer());
    EXPECT_TRUE((*value)[1].is_number_float());
    EXPECT_TRUE((*value)[2].is_number_float());
    EXPECT_TRUE((*value)[3].is_number_integer());
}

TEST(Reader, RefusesMalformedDocumentsWithLineAndColumn) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "unexpected end of text at line 1, column 1"},
        {"   ", "unexpected end of text at line 1, column 4"},
        {R"({"a":1,"a":2})", "member \"a\" appears twice at line 1, column 8"},
        {"[{\"x\":{\"a\":1,\n \"a\":2}}]", "member \"a\" appears twice at line 2, column 2"},
        {"1 x", "unexpected text after the JSON value at line 1, column 3"},
        {"{} {}", "unexpected text after the JSON value at line 1, column 4"},
        {"{\n  \"a\": tru\n}", "invalid literal at line 2, column 8"},
        {"nul", "invalid literal at line 1, column 1"},
        {"[1,]", "expected a value after ',' at line 1, column 4"},
        {R"({"a":1,})", "expected a member name in double quotes at line 1, column 8"},
        {"{'a':1}", "expected a member name in double quotes at line 1, column 2"},
        {R"({"a" 1})", "expected ':' after the member name at line 1, column 6"},
        {"[1 2]", "expected ',' or ']' at line 1, column 4"},
        {R"({"a":1 "b":2})", "expected ',' or '}' at line 1, column 8"},
        {"[1", "unexpected end of text at line 1, column 3"},
        {"01", "invalid number at line 1, column 1"},
        {"1.", "invalid number at line 1, column 1"},
        {"-", "invalid number at line 1, column 1"},
        {"1e", "invalid number at line 1, column 1"},
        {"+1", "unexpected character '+' at line 1, column 1"},
        {".5", "unexpected character '.' at line 1, column 1"},
        {"NaN", "unexpected character 'N' at line 1, column 1"},
        {"[Infinity]", "unexpected character 'I' at line 1, column 2"},
        {"\xef\xbb\xbf{}", "unexpected byte 0xef at line 1, column 1"},
        {"\"abc", "unterminated string at line 1, column 1"},
        {"\"a\x01\"", "control character U+0001 in a string at line 1, column 3"},
        {"\"a\xff\"", "invalid UTF-8 in a string at line 1, column 3"},
        {"\"\xc0\xaf\"", "invalid UTF-8 in a string at line 1, column 2"},
        {"\"\xed\xa0\x80\"", "invalid UTF-8 in a string at line 1, column 2"},
        {R"("\x")", "invalid escape in a string at line 1, column 2"},
        {R"("\u12g4")", R"(invalid \u escape in a string at line 1, column 2)"},
        {R"("\ud800")", "unpaired surrogate in a string at line 1, column 2"},
        {R"("\ud800\u0041")", "unpaired surrogate in a string at line 1, column 2"},
        {R"("\udc00")", "unpaired surrogate in a string at line 1, column 2"},
        // Columns count characters, not bytes.
        {"\"\xc3\xa9\" x", "unexpected text after the JSON value at line 1, column 5"},
        {"18446744073709551616",
         "integer 18446744073709551616 is out of range (-9223372036854775808 to 18446744073709551615) at line 1, "
         "column 1"},
        {"-9223372036854775809",
         "integer -9223372036854775809 is out of range (-9223372036854775808 to 18446744073709551615) at line 1, "
         "column 1"},
        {"[1e400]", "number 1e400 is out of range for a double at line 1, column 2"},
    };
    for (const Case& c : cases) {
        auto value = read<Value>(c.text);
        ASSERT_FALSE(value) << c.text;
        EXPECT_EQ(value.error().message, c.message) << c.text;
    }
}

// Long names are cut to 40 bytes in messages, never inside a character: the message stays UTF-8.
TEST(Reader, LongNamesInMessagesAreCutBetweenCharacters) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::string a39(39, 'a');
    const std::string a38(38, 'a');
    const std::vector<Case> cases = {
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(41, 'a'), std::string(40, 'a') + "..."},
        // A two-byte letter across the limit is left out whole.
        {a39 + "\xc3\xa9z", a39 + "..."},
        // A two-byte letter that ends exactly at the limit stays.
        {a38 + "\xc3\xa9z", a38 + "\xc3\xa9..."},
        // A four-byte emoji across the limit is left out whole.
        {a38 + "\xf0\x9f\x98\x80", a38 + "..."},
        // Three-byte characters throughout: 13 fit (39 bytes).
        {[] {
             std::string s;
             for (int i = 0; i < 20; ++i) s += "\xe2\x82\xac";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 13; ++i) s += "\xe2\x82\xac";
             return s + "...";
         }()},
    };
    for (const Case& c : cases) {
        std::string text = "{\"" + c.name + "\":1,\"" + c.name + "\":2}";
        auto value = read<Value>(text);
        ASSERT_FALSE(value) << c.name;
        std::string expected = "member \"" + c.shown + "\" appears twice";
        EXPECT_EQ(value.error().message.substr(0, expected.size()), expected) << c.name;
        // The writer refuses invalid UTF-8: the message must pass it.
        EXPECT_TRUE(write(value.error().message)) << value.error().message;
    }
}

TEST(Reader, ErrorsCarryTheirPositionApart) {
    auto value = read<Value>("[\n  1,\n  x]");
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().position, (Position{3, 3}));
}

TEST(Reader, ErrorsNameTheirFaultAndByteOffset) {
    struct Case {
        const char* text;
        Fault fault;
        std::size_t offset;
    };
    const Case cases[] = {
        {"[1 2]", Fault::ExpectedCommaOrBracket, 3}, {"[1,]", Fault::ValueAfterComma, 3},
        {"{\"a\" 1}", Fault::ExpectedColon, 5},      {"{\"\u00e9\":1,}", Fault::ExpectedMemberName, 8},
        {"\"abc", Fault::UnterminatedString, 0},     {"[1] x", Fault::TrailingText, 4},
        {"tru", Fault::InvalidLiteral, 0},
    };
    for (const Case& c : cases) {
        auto value = read<Value>(c.text);
        ASSERT_FALSE(value) << c.text;
        EXPECT_EQ(value.error().fault, c.fault) << c.text;
        EXPECT_EQ(value.error().offset, c.offset) << c.text;
    }
}

TEST(Reader, RepeatedNamesCanBeLeftToTheDocument) {
    EXPECT_FALSE(read<Value>(R"({"a":1,"a":2})"));
    auto kept = read<Value>(R"({"a":1,"a":2})", ReadOptions{.unique_names = false});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 1u);
}

TEST(Reader, NestingIsLimited) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(read<Value>(nested(128)));
    auto deep = read<Value>(nested(129));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "nesting deeper than 128 levels at line 1, column 129");

    // The limit also holds inside values that a record skips, and it can be set per read.
    auto objects = read<Value>(R"({"a":{"b":{"c":1}}})", ReadOptions{.max_depth = 2});
    ASSERT_FALSE(objects);
    EXPECT_EQ(objects.error().message, "nesting deeper than 2 levels at line 1, column 11");

    // A hostile depth far beyond the limit fails cleanly instead of exhausting the stack.
    EXPECT_FALSE(read<Value>(std::string(1'000'000, '[')));
}

TEST(Reader, TypedNumbersAreCheckedAgainstTheirDestination) {
    EXPECT_EQ(read<std::uint8_t>("255"), 255);
    EXPECT_EQ(read<std::int8_t>("-128"), -128);
    EXPECT_EQ(read<std::uint32_t>("-0"), 0u);
    EXPECT_EQ(read<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(read<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(read<double>("12"), 12.0);
    EXPECT_EQ(read<float>("0.1"), 0.1f);

    struct Case {
        std::optional<std::string> (*read)(std::string_view);
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {error_of<std::uint8_t>, "256", "integer 256 is out of range (0 to 255) at line 1, column 1"},
        {error_of<std::int8_t>, "-129", "integer -129 is out of range (-128 to 127) at line 1, column 1"},
        {error_of<std::uint16_t>, "-1", "integer -1 is out of range (0 to 65535) at line 1, column 1"},
        {error_of<int>, "1.0", "expected an integer without fraction or exponent, found a number at line 1, column 1"},
        {error_of<int>, " 1e2", "expected an integer without fraction or exponent, found a number at line 1, column 2"},
        {error_of<int>, "\"1\"", "expected an integer, found a string at line 1, column 1"},
        {error_of<double>, "true", "expected a number, found a boolean at line 1, column 1"},
        {error_of<double>, "null", "expected a number, found null at line 1, column 1"},
        {error_of<double>, "-1e-400", "number -1e-400 is out of range for a double at line 1, column 1"},
        {error_of<float>, "1e39", "number 1e39 is out of range for a float at line 1, column 1"},
        {error_of<bool>, "1", "expected a boolean, found an integer at line 1, column 1"},
        {error_of<std::string>, "[]", "expected a string, found an array at line 1, column 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace qel_json
