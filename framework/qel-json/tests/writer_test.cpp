#include "qel_json/writer.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "qel_json/value.hpp"

namespace qel_json {
namespace {

// The value is written as `expected` and reads back bit for bit.
template <class F>
void expect_written_and_read_back(F value, const std::string& expected) {
    using Bits = std::conditional_t<sizeof(F) == 8, std::uint64_t, std::uint32_t>;
    auto text = write(value);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, expected);
    auto back = read<F>(*text);
    ASSERT_TRUE(back) << *text;
    EXPECT_EQ(std::bit_cast<Bits>(*back), std::bit_cast<Bits>(value)) << *text;
}

TEST(Writer, DoublesAreShortestAndStayDoubles) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {2.0, "2.0"},
        {-7.0, "-7.0"},
        {123456.0, "123456.0"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) expect_written_and_read_back(c.value, c.text);
    EXPECT_EQ(write(0.1f), "0.1");
    EXPECT_EQ(write(1048576.0f), "1048576.0");
}

// Large whole values: fixed digits plus ".0" against the scientific form, whichever is shorter.
TEST(Writer, WholeNumbersPastTheExactDigitsTakeTheShortestScientificForm) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> doubles = {
        {1e16, "1e+16"},
        {1e22, "1e+22"},
        {123456789012345683968.0, "1.2345678901234568e+20"},
        {98765432109876543210.0, "9.876543210987654e+19"},
        {1180591620717411303424.0, "1.1805916207174113e+21"},
        {1.2345e20, "1.2345e+20"},
        {9223372036854775808.0, "9.223372036854776e+18"},
        {12345678901234567.0, "1.2345678901234568e+16"},
        // Up to sixteen digits every digit is exact: the fixed form stays.
        {300.0, "300.0"},
        {100.0, "100.0"},
        {1000.0, "1000.0"},
        {1234567890123456.0, "1234567890123456.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {-9007199254740992.0, "-9007199254740992.0"},
        {-123456789012345683968.0, "-1.2345678901234568e+20"},
        {0.1, "0.1"},
        {-0.0, "-0.0"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
    };
    for (const Case& c : doubles) expect_written_and_read_back(c.value, c.text);

    struct FloatCase {
        float value;
        std::string text;
    };
    const std::vector<FloatCase> floats = {
        {1e7f, "1e+07"},
        {12300000.0f, "1.23e+07"},
        {123456792.0f, "1.2345679e+08"},
        {16777216.0f, "1.6777216e+07"},
        {1234567.0f, "1234567.0"},
        {3.4028235e38f, "3.4028235e+38"},
        {0.1f, "0.1"},
    };
    for (const FloatCase& c : floats) expect_written_and_read_back(c.value, c.text);
}

TEST(Writer, EveryFiniteDoubleReadsBackBitForBit) {
    // A spread of bit patterns over all exponents, both signs and subnormals.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = std::bit_cast<double>(state);
        if (!std::isfinite(value)) continue;
        auto text = write(value);
        ASSERT_TRUE(text);
        auto back = read<double>(*text);
        ASSERT_TRUE(back) << *text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), state) << *text;
        ASSERT_NE(text->find_first_of(".e"), std::string::npos) << *text;
    }
}

TEST(Writer, NonFiniteNumbersAreWrittenAsNull) {
    std::vector<double> values = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 1.5};
    EXPECT_EQ(write(values), "[null,null,null,1.5]");
    EXPECT_EQ(write(std::numeric_limits<float>::infinity()), "null");
}

TEST(Writer, StringsUseTheStandardEscapesAndKeepUtf8) {
    EXPECT_EQ(write(std::string("a\"b\\c/\b\f\n\r\t\x01\x1f\x7f\xc3\xa9\xf0\x9f\x98\x80")),
              "\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xc3\xa9\xf0\x9f\x98\x80\"");
    std::string awkward = "line\nquote\" \xe2\x82\xac";
    EXPECT_EQ(read<std::string>(*write(awkward)), awkward);
}

TEST(Writer, RefusesInvalidUtf8InsteadOfWritingAnUnreadableText) {
    auto text = write(std::vector<std::string>{"fine", "bad\xff"});
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message, "a string holds invalid UTF-8 (byte 0xff at offset 3)");

    Value object = Value::object();
    object["\xc3"] = 1;
    EXPECT_FALSE(write(object));
}

TEST(Writer, IsCompactAndKeepsMemberOrder) {
    Value value = Value::object({{"z", 1}, {"a", Value::array({true, false, nullptr})}, {"m", Value::object()}});
    value["b"] = -2.5;
    EXPECT_EQ(write(value), R"({"z":1,"a":[true,false,null],"m":{},"b":-2.5})");
    EXPECT_EQ(write(std::int64_t{INT64_MIN}), "-9223372036854775808");
    EXPECT_EQ(write(std::uint64_t{UINT64_MAX}), "18446744073709551615");
}

TEST(Writer, ReadingThenWritingGivesTheCompactText) {
    auto value = read<Value>(" { \"b\" : [ 1 , 2.50 , -0.0 , 1E2 ] ,\n \"a\" : \"\\u0041\" } ");
    ASSERT_TRUE(value);
    EXPECT_EQ(write(*value), R"({"b":[1,2.5,-0.0,100.0],"a":"A"})");
}

}  // namespace
}  // namespace qel_json
