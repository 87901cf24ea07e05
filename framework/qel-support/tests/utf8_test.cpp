#include "qel/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

const std::string kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::string lossy;
};

TEST(Utf8, ValidatesAndReplacesEachMaximalSubpartOnce) {
    const std::string r = kFffd;
    const Utf8Case cases[] = {
        {"empty", "", true, ""},
        {"ascii with NUL", "a\0b"s, true, "a\0b"s},
        {"C0 and DEL", "\x01\x1F\x7F", true, "\x01\x1F\x7F"},
        {"C1 control U+0085", "\xC2\x85", true, "\xC2\x85"},
        {"largest two-byte", "\xDF\xBF", true, "\xDF\xBF"},
        {"U+FFFD itself", r, true, r},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
        {"last before surrogates", "\xED\x9F\xBF", true, "\xED\x9F\xBF"},
        {"first after surrogates", "\xEE\x80\x80", true, "\xEE\x80\x80"},
        {"lone continuation", "a\x80z", false, "a" + r + "z"},
        {"two continuations", "\x80\xBF", false, r + r},
        {"overlong C0 80", "\xC0\x80", false, r + r},
        {"overlong C1 BF", "\xC1\xBF", false, r + r},
        {"overlong E0 80 80", "\xE0\x80\x80", false, r + r + r},
        {"overlong F0 8F BF BF", "\xF0\x8F\xBF\xBF", false, r + r + r + r},
        {"surrogate ED A0 80", "\xED\xA0\x80", false, r + r + r},
        {"surrogate pair as two", "\xED\xA0\xBD\xED\xB2\xA9", false, r + r + r + r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, r + r + r + r},
        {"F5 lead", "\xF5\x80\x80\x80", false, r + r + r + r},
        {"F8 to FF leads", "\xF8\xFC\xFE\xFF", false, r + r + r + r},
        {"NUL then cut three-byte", "\0\xE0\xA0"s, false, "\0"s + r},
        {"cut two-byte at end", "a\xC3", false, "a" + r},
        {"cut four-byte at end", "\xF0\x9F\x98", false, r},
        {"cut three-byte before ascii", "\xE2\x82x", false, r + "x"},
        {"cut four-byte before valid", "\xF1\x80\xC3\xA9", false, r + "\xC3\xA9"},
        {"lead after lead", "\xE2\xE2\x82\xAC", false, r + "\xE2\x82\xAC"},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qel::is_valid_utf8(c.bytes), c.valid);
        EXPECT_EQ(qel::utf8_lossy(c.bytes), c.lossy);
        EXPECT_TRUE(qel::is_valid_utf8(qel::utf8_lossy(c.bytes)));
        // ASCII is skipped eight bytes at a time: each case reads the same between ASCII runs
        // of every length from just under one word to just over two.
        for (std::size_t run = 7; run <= 17; ++run) {
            const std::string ascii(run, 'a');
            EXPECT_EQ(qel::is_valid_utf8(ascii + c.bytes + ascii), c.valid) << run;
            EXPECT_EQ(qel::utf8_lossy(ascii + c.bytes + ascii), ascii + c.lossy + ascii) << run;
        }
    }
}

TEST(Utf8, SequenceLengthAtAnOffset) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
    EXPECT_EQ(qel::utf8_sequence_length(text, 0), 1u);
    EXPECT_EQ(qel::utf8_sequence_length(text, 1), 2u);
    EXPECT_EQ(qel::utf8_sequence_length(text, 3), 3u);
    EXPECT_EQ(qel::utf8_sequence_length(text, 6), 4u);
    EXPECT_EQ(qel::utf8_sequence_length(text, 10), 0u);
    EXPECT_EQ(qel::utf8_sequence_length(text, text.size()), 0u);
}

TEST(Utf8, AppendEncodesScalarsAndReplacesTheRest) {
    const struct {
        char32_t c;
        std::string bytes;
    } cases[] = {
        {U'\0', "\0"s},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, kFffd},
        {0xDFFF, kFffd},
        {0x110000, kFffd},
    };
    for (const auto& c : cases) {
        std::string out;
        qel::append_utf8(out, c.c);
        EXPECT_EQ(out, c.bytes) << static_cast<unsigned>(c.c);
    }
}

}  // namespace
