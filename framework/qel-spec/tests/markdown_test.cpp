#include "qel_spec/markdown.hpp"

#include <random>

#include <gtest/gtest.h>

namespace qel_spec {
namespace {

// A run as the tests write it: its range and its markers, s strong, i italic, c code, x strike,
// l a link (with `link` as address).
struct Expected {
    std::size_t start, end;
    std::string markers;
    std::string link = {};
    friend bool operator==(const Expected&, const Expected&) = default;
};

std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << e.start << ".." << e.end << " " << e.markers << (e.link.empty() ? "" : " " + e.link);
}

std::vector<Expected> describe(const std::vector<TextRun>& runs) {
    std::vector<Expected> out;
    for (const TextRun& r : runs) {
        std::string markers;
        if (r.style.weight == qel_draw::canvas::FontWeight::Bold) markers += 's';
        if (r.style.italic) markers += 'i';
        if (r.style.monospace) markers += 'c';
        if (r.strikethrough) markers += 'x';
        if (r.link) markers += 'l';
        out.push_back({r.start, r.end, markers, r.link.value_or("")});
    }
    return out;
}

TEST(Markdown, InlineMarkersToTextAndRuns) {
    struct Case {
        const char* input;
        const char* text;
        std::vector<Expected> runs;
    };
    const std::vector<Case> cases = {
        {"**bold** and *it*", "bold and it", {{0, 4, "s"}, {9, 11, "i"}}},
        {"**a *b* c**", "a b c", {{0, 2, "s"}, {2, 3, "si"}, {3, 5, "s"}}},
        {"__u__ _e_", "u e", {{0, 1, "s"}, {2, 3, "i"}}},
        {"**a", "**a", {}},
        {"*a**", "a*", {{0, 1, "i"}}},
        {"****", "", {}},
        {"\\*not\\*", "*not*", {}},
        {"a\\b", "a\\b", {}},
        {"end\\", "end\\", {}},
        {"`*x*`", "*x*", {{0, 3, "c"}}},
        {"`\\``", "`", {{0, 1, "c"}}},
        {"[text](  https://e.org/a  )", "text", {{0, 4, "l", "https://e.org/a"}}},
        {"go [**here**](u) now", "go here now", {{3, 7, "sl", "u"}}},
        {"[a [b](inner) c](outer)", "a b c", {{0, 2, "l", "outer"}, {2, 3, "l", "outer"}, {3, 5, "l", "outer"}}},
        {"[`](x)` ok](u)", "](x) ok", {{0, 4, "cl", "u"}, {4, 7, "l", "u"}}},
        {"[a `](x)` b] c", "[a ](x) b] c", {{3, 7, "c"}}},
        {"[a] (b)", "[a] (b)", {}},
        {"[a](b", "[a](b", {}},
        {"[a *b](c)", "a *b", {{0, 4, "l", "c"}}},
        {"~one~", "~one~", {}},
        {"~~two~~", "two", {{0, 3, "x"}}},
        {"é *ü* ñ", "é ü ñ", {{3, 5, "i"}}},
        {"# Heading\n- item", "# Heading\n- item", {}},
    };
    TextStyle font;
    for (const Case& c : cases) {
        auto parsed = markdown::parse(c.input, font);
        ASSERT_TRUE(parsed) << c.input;
        EXPECT_EQ(parsed->text, c.text) << c.input;
        EXPECT_EQ(describe(parsed->runs), c.runs) << c.input;
        EXPECT_FALSE(validate_spans(parsed->text, parsed->runs)) << c.input;
    }
}

TEST(Markdown, RunsCarryTheLabelFontAndOnlyTheirMarkersAttributes) {
    TextStyle font;
    font.font = TextStyleKind::CustomFamily;
    font.custom_size = 15;
    font.family = "Lexend";
    font.scale = 2;  // not the label's font: left out
    font.tabular_numbers = true;
    auto parsed = markdown::parse("**b** [l](u) ~~s~~", font);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->runs.size(), 3u);
    for (const TextRun& run : parsed->runs) {
        EXPECT_EQ(run.style.font, TextStyleKind::CustomFamily);
        EXPECT_EQ(run.style.custom_size, 15);
        EXPECT_EQ(run.style.family, "Lexend");
        EXPECT_EQ(run.style.scale, 1);
        EXPECT_FALSE(run.style.tabular_numbers);
        EXPECT_FALSE(run.background);
    }
    const TextRun& bold = parsed->runs[0];
    EXPECT_EQ(bold.style.css_weight(), 700);
    EXPECT_FALSE(bold.link || bold.underline || bold.foreground || bold.strikethrough);
    const TextRun& link = parsed->runs[1];
    EXPECT_EQ(link.link, "u");
    ASSERT_TRUE(link.underline);
    EXPECT_FALSE(link.underline->color);
    EXPECT_EQ(link.underline->style, UnderlineStyle::Single);
    EXPECT_EQ(link.foreground, Color::role(ThemeRole::AccentText));
    EXPECT_EQ(link.style.weight, qel_draw::canvas::FontWeight::Unset);
    const TextRun& strike = parsed->runs[2];
    ASSERT_TRUE(strike.strikethrough);
    EXPECT_FALSE(strike.strikethrough->color);
    EXPECT_FALSE(strike.underline || strike.foreground);
}

TEST(Markdown, BadBytesAreRefused) {
    TextStyle font;
    auto invalid = markdown::parse("ok *\xff*", font);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error(), (MarkdownError{MarkdownError::Kind::InvalidUtf8, 4}));
    EXPECT_EQ(invalid.error().message(), "markdown: invalid UTF-8 at byte 4");
    EXPECT_FALSE(markdown::parse("\xc3", font));          // cut inside a character
    EXPECT_FALSE(markdown::parse("\xed\xa0\x80", font));  // a surrogate
}

// Unclosed markers make the scanner undo and retry; deeply nested or endlessly unclosed markup
// must neither exhaust the stack nor take unbounded time.
TEST(Markdown, AdversarialMarkupStaysBounded) {
    TextStyle font;
    for (const std::string& input : {std::string(100000, '['), std::string(50000, '*'), [] {
                                         std::string s;
                                         for (int i = 0; i < 20000; ++i) s += "*_`[~~";
                                         return s;
                                     }()}) {
        auto parsed = markdown::parse(input, font);
        if (parsed) {
            EXPECT_FALSE(validate_spans(parsed->text, parsed->runs));
        } else {
            EXPECT_EQ(parsed.error().kind, MarkdownError::Kind::TooComplex);
        }
    }
    // Nesting past the cap leaves the deepest markers literal but keeps the outer spans.
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += i % 2 == 0 ? "*" : "~~";
    deep += "x";
    for (int i = 39; i >= 0; --i) deep += i % 2 == 0 ? "*" : "~~";
    auto parsed = markdown::parse(deep, font);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->runs.empty());
    EXPECT_FALSE(validate_spans(parsed->text, parsed->runs));
}

TEST(Markdown, RandomAndTruncatedInputGivesValidRunsOrAnError) {
    TextStyle font;
    std::mt19937 random(7);
    const std::string alphabet = "*_`~[]()\\ab \xc3\xa9";
    std::string sample = "**bold _and_ [link `code` ~~x~~](http://a.b)** \\* done";
    for (std::size_t length = 0; length <= sample.size(); ++length) {
        std::string cut = sample.substr(0, length);
        auto parsed = markdown::parse(cut, font);
        if (parsed) {
            EXPECT_FALSE(validate_spans(parsed->text, parsed->runs)) << cut;
        }
    }
    for (int round = 0; round < 3000; ++round) {
        std::string input(random() % 64, ' ');
        for (char& c : input) {
            c = round % 3 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        }
        auto parsed = markdown::parse(input, font);
        if (parsed) {
            EXPECT_FALSE(validate_spans(parsed->text, parsed->runs)) << input;
            EXPECT_LE(parsed->text.size(), input.size());
        }
    }
}

}  // namespace
}  // namespace qel_spec
