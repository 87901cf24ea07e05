#include "qel_spec/markup.hpp"

#include <cmath>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qel_spec {
namespace {

TextRun run(std::size_t start, std::size_t end) {
    TextRun r;
    r.start = start;
    r.end = end;
    return r;
}

TEST(ValidateSpans, ReportsTheFirstProblem) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TextRun> runs;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"valid", "hello", {run(0, 2), run(2, 5)}, std::nullopt},
        {"overlap",
         "hello",
         {run(0, 3), run(2, 4)},
         "run 1 starts at 2 but the previous run ends at 3 — runs must be ascending and non-overlapping"},
        {"past the end", "abc", {run(1, 4)}, "run 0 ends at 4 but the text is 3 bytes"},
        {"inverted", "hello", {run(5, 3)}, "run 0 has an inverted range 5..3"},
        {"splits é", "\xc3\xa9", {run(1, 2)}, "run 0 range 1..2 splits a multi-byte character"},
        {"empty run at the end", "ab", {run(2, 2)}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(validate_spans(c.text, c.runs), c.message) << c.name;
}

TEST(PangoMarkup, PlainTextIsEscaped) {
    EXPECT_EQ(pango_markup("a<b&c>\"'\n", {}, 12), "a&lt;b&amp;c&gt;&quot;&#39;\n");
}

TEST(PangoMarkup, SimpleStylesUseShortTags) {
    TextRun italic = run(0, 5);
    italic.style.italic = true;
    EXPECT_EQ(pango_markup("Hello world", {italic}, 12), "<i>Hello</i> world");

    TextRun medium = run(0, 1);
    medium.style.weight = qel_draw::canvas::FontWeight::Medium;
    TextRun semibold = run(2, 3);
    semibold.style.weight = qel_draw::canvas::FontWeight::SemiBold;
    EXPECT_EQ(pango_markup("a b", {medium, semibold}, 12), "a <b>b</b>");

    TextRun all = run(1, 2);
    all.link = "https://x.example/?a=1&b=\"2\"";
    all.style.weight = qel_draw::canvas::FontWeight::Black;
    all.style.italic = true;
    all.underline = Underline{};
    all.strikethrough = Strikethrough{};
    EXPECT_EQ(pango_markup("xyz", {all}, 12),
              "x<a href=\"https://x.example/?a=1&amp;b=&quot;2&quot;\"><b><i><u><s>y</s></u></i></b></a>z");
}

TEST(PangoMarkup, SpanAttributesInTheirOrder) {
    TextRun r = run(0, 3);
    r.foreground = Color::literal({1, 0.5, 0, 0.3});
    r.background = Color::literal({NAN, 2, -1, 1});
    r.style.monospace = true;
    r.style.scale = 1.5;
    r.style.tabular_numbers = true;
    r.style.small_caps = true;
    r.underline = Underline{Color::literal({0, 0, 1, 1}), UnderlineStyle::Error};
    r.strikethrough = Strikethrough{std::nullopt, StrikethroughStyle::Attribute};
    EXPECT_EQ(pango_markup("abc", {r}, 12),
              "<span foreground=\"#ff7f00\" background=\"#00ff00\" font_family=\"monospace\" size=\"18432\" "
              "font_features=\"tnum 1, smcp 1\" underline=\"error\" underline_color=\"#0000ff\" "
              "strikethrough=\"true\">abc</span>");
}

TEST(PangoMarkup, UnderlineStyleWithoutColourMovesIntoTheSpan) {
    TextRun r = run(0, 1);
    r.underline = Underline{std::nullopt, UnderlineStyle::Double};
    EXPECT_EQ(pango_markup("a", {r}, 12), "<span underline=\"double\">a</span>");
}

TEST(PangoMarkup, SizesUseTheBaseOrTheCustomSize) {
    TextRun custom = run(0, 1);
    custom.style.font = TextStyleKind::CustomSize;
    custom.style.custom_size = 20;
    custom.style.scale = 0.5;
    EXPECT_EQ(pango_markup("a", {custom}, 12), "<span size=\"10240\">a</span>");

    TextRun tiny = run(0, 1);
    tiny.style.scale = 0.01;  // never below one point
    EXPECT_EQ(pango_markup("a", {tiny}, 12), "<span size=\"1024\">a</span>");

    TextRun nan = run(0, 1);
    nan.style.scale = NAN;
    EXPECT_EQ(pango_markup("a", {nan}, 12), "<span size=\"1024\">a</span>");
}

TEST(PangoMarkup, ThemedColoursFollowTheCurrentTheme) {
    TextRun r = run(0, 1);
    r.foreground = Color::role(ThemeRole::Accent);
    set_theme_palette(builtin_theme(false));
    EXPECT_EQ(pango_markup("a", {r}, 12), "<span foreground=\"#0a66ff\">a</span>");
}

TEST(PangoMarkup, InvalidRunsAreSkippedAndTheirTextStaysPlain) {
    TextRun inverted = run(2, 1);
    inverted.style.italic = true;
    TextRun split = run(0, 1);
    split.style.italic = true;
    TextRun past = run(0, 9);
    past.style.italic = true;
    EXPECT_EQ(pango_markup("\xc3\xa9<", {inverted, split, past}, 12), "\xc3\xa9&lt;");
}

TEST(FontFunctions, WeightClassesFaceNamesAndFeatures) {
    struct Case {
        std::uint16_t weight;
        std::uint8_t index;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0}, {100, 0}, {149, 0}, {150, 1}, {400, 3}, {649, 5}, {650, 6}, {900, 8}, {1000, 8}, {65535, 8}}) {
        EXPECT_EQ(qel_draw::canvas::weight_index(font_weight_class(c.weight)), c.index) << c.weight;
    }
    using qel_draw::canvas::FontWeight;
    // An unnamed face is named from its numeric weight, the class 100 the lightest.
    struct Face {
        std::uint16_t weight;
        bool italic;
        std::string_view name;
    };
    for (const Face& face : std::vector<Face>{{100, false, "Ultra Light"},
                                              {200, false, "Thin"},
                                              {300, false, "Light"},
                                              {400, false, "Regular"},
                                              {500, false, "Medium"},
                                              {600, true, "Semibold Italic"},
                                              {700, true, "Bold Italic"},
                                              {800, false, "Heavy"},
                                              {900, false, "Black"}}) {
        EXPECT_EQ(font_face_name(font_weight_class(face.weight), face.italic), face.name) << face.weight;
    }

    TextStyle style;
    EXPECT_FALSE(style.css_weight());
    style.weight = FontWeight::Bold;
    EXPECT_EQ(style.css_weight(), 700);
    style.old_style_numbers = true;
    style.tabular_numbers = true;
    EXPECT_EQ(style.font_features(), (std::vector<std::string_view>{"tnum", "onum"}));
}

TEST(FontFunctions, EstimatedExtentCountsCharacters) {
    EXPECT_EQ(estimate_text_extent("h\xc3\xa9llo", 10), (TextMetrics{0, 0, 30, 12, 30, 12, 9, 7}));
    EXPECT_EQ(estimate_text_extent("", 10), (TextMetrics{0, 0, 0, 12, 0, 12, 9, 7}));
}

}  // namespace
}  // namespace qel_spec
