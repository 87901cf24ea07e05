#include <gtest/gtest.h>

#include <ostream>

#include <random>

#include "support.hpp"

namespace qel_localization {
namespace {

using fluent::NamedValues;
using fluent::Value;
using testing::bundle_for;
using testing::format;

NamedValues args(std::initializer_list<std::pair<std::string, Value>> list) {
    NamedValues named;
    for (const auto& [name, value] : list) named.set(name, value);
    return named;
}

struct Case {
    const char* name;
    const char* locale;
    const char* ftl;
    const char* id;
    NamedValues args;
    const char* expected;  // compared without isolation marks
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char* const kItems =
    "items = { $n ->\n"
    "    [zero] zero\n"
    "    [one] one\n"
    "    [two] two\n"
    "    [few] few\n"
    "    [many] many\n"
    "   *[other] other\n"
    "}\n";

class FluentFormatting : public ::testing::TestWithParam<Case> {};

TEST_P(FluentFormatting, FormatsAsExpected) {
    const Case& c = GetParam();
    std::vector<fluent::ParseError> errors;
    auto bundle = bundle_for(c.locale, c.ftl, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front().message;
    EXPECT_EQ(without_isolation_marks(format(*bundle, c.id, c.args)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Plurals, FluentFormatting,
    ::testing::Values(
        Case{"en_one", "en", kItems, "items", args({{"n", 1.0}}), "one"},
        Case{"en_zero_is_other", "en", kItems, "items", args({{"n", 0.0}}), "other"},
        Case{"en_visible_fraction_is_other", "en",
             "items = { NUMBER($n, minimumFractionDigits: 1) ->\n [one] one\n *[other] other\n}\n", "items",
             args({{"n", 1.0}}), "other"},
        Case{"en_ordinal_two", "en",
             "o = { NUMBER($n, type: \"ordinal\") ->\n [one] st\n [two] nd\n [few] rd\n *[other] th\n}\n", "o",
             args({{"n", 22.0}}), "nd"},
        Case{"en_ordinal_eleven", "en",
             "o = { NUMBER($n, type: \"ordinal\") ->\n [one] st\n [two] nd\n *[other] th\n}\n", "o",
             args({{"n", 11.0}}), "th"},
        Case{"fr_zero_is_one", "fr", kItems, "items", args({{"n", 0.0}}), "one"},
        Case{"fr_one_and_a_half_is_one", "fr", kItems, "items", args({{"n", 1.5}}), "one"},
        Case{"fr_two_is_other", "fr", kItems, "items", args({{"n", 2.0}}), "other"},
        Case{"ru_one", "ru", kItems, "items", args({{"n", 21.0}}), "one"},
        Case{"ru_few", "ru", kItems, "items", args({{"n", 3.0}}), "few"},
        Case{"ru_many", "ru", kItems, "items", args({{"n", 11.0}}), "many"},
        Case{"ru_fraction_other", "ru", kItems, "items", args({{"n", 1.5}}), "other"},
        Case{"ar_zero", "ar", kItems, "items", args({{"n", 0.0}}), "zero"},
        Case{"ar_two", "ar", kItems, "items", args({{"n", 2.0}}), "two"},
        Case{"ar_few", "ar", kItems, "items", args({{"n", 103.0}}), "few"},
        Case{"ar_many", "ar", kItems, "items", args({{"n", 11.0}}), "many"},
        Case{"ar_hundred_other", "ar", kItems, "items", args({{"n", 100.0}}), "other"},
        Case{"ja_one_is_other", "ja", kItems, "items", args({{"n", 1.0}}), "other"},
        Case{"en_default_rounding_is_shown_one", "en", "items = { $n } { $n ->\n [one] one\n *[other] other\n}\n",
             "items", args({{"n", 1.0004}}), "1 one"},
        Case{"en_significant_padding_is_other", "en",
             "items = { NUMBER($n, minimumSignificantDigits: 3) } { NUMBER($n, minimumSignificantDigits: 3) ->\n"
             " [one] one\n *[other] other\n}\n",
             "items", args({{"n", 1.0}}), "1.00 other"},
        Case{"ru_rounded_up_is_few", "ru",
             "items = { NUMBER($n, maximumFractionDigits: 0) } { NUMBER($n, maximumFractionDigits: 0) ->\n"
             " [one] one\n [few] few\n [many] many\n *[other] other\n}\n",
             "items", args({{"n", 1.5}}), "2 few"},
        Case{"ru_literal_rounded_is_one",
             "ru",
             "items = { NUMBER(1.25, maximumFractionDigits: 0) ->\n [one] one\n [few] few\n *[other] other\n}\n",
             "items",
             {},
             "one"},
        Case{"ru_percent_selects_the_shown_number", "ru",
             "items = { NUMBER($n, style: \"percent\") ->\n [one] one\n [few] few\n [many] many\n *[other] other\n}\n",
             "items", args({{"n", 0.21}}), "one"},
        Case{"fr_rounded_up_is_other", "fr",
             "items = { NUMBER($n, maximumFractionDigits: 0) ->\n [one] one\n *[other] other\n}\n", "items",
             args({{"n", 1.99}}), "other"},
        Case{"ar_rounded_down_is_two", "ar",
             "items = { NUMBER($n, maximumFractionDigits: 0) ->\n [zero] zero\n [two] two\n *[other] other\n}\n",
             "items", args({{"n", 2.4}}), "two"},
        Case{"exact_number_beats_category", "en", "m = { $n ->\n [1] exactly one\n [one] one\n *[other] other\n}\n",
             "m", args({{"n", 1.0}}), "exactly one"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Expressions, FluentFormatting,
    ::testing::Values(
        Case{"string_selector", "en", "m = { $kind ->\n [cat] Cat\n *[dog] Dog\n}\n", "m", args({{"kind", "cat"}}),
             "Cat"},
        Case{"unmatched_string_takes_default", "en", "m = { $kind ->\n *[cat] Cat\n [dog] Dog\n}\n", "m",
             args({{"kind", "fish"}}), "Cat"},
        Case{"missing_selector_takes_default", "en", "m = { $n ->\n [one] one\n *[other] other\n}\n", "m", {}, "other"},
        Case{"missing_variable_placeholder", "en", "m = Hello { $name }!\n", "m", {}, "Hello {$name}!"},
        Case{"term_reference", "en", "-brand = Quindle\nm = Welcome to { -brand }\n", "m", {}, "Welcome to Quindle"},
        Case{"term_with_arguments",
             "en",
             "-thing = { $case ->\n *[nom] apple\n [acc] an apple\n}\nm = Take { -thing(case: \"acc\") }\n",
             "m",
             {},
             "Take an apple"},
        Case{"term_ignores_message_arguments", "en", "-t = [{ $x }]\nm = { -t }\n", "m", args({{"x", "leak"}}),
             "[{$x}]"},
        Case{"term_attribute_selector",
             "en",
             "-brand = Quindle\n    .gender = feminine\nm = { -brand.gender ->\n [feminine] she\n *[other] it\n}\n",
             "m",
             {},
             "she"},
        Case{"missing_term_placeholder", "en", "m = a { -nothing } b\n", "m", {}, "a {-nothing} b"},
        Case{"message_reference", "en", "a = Apple\nb = { a } pie\n", "b", {}, "Apple pie"},
        Case{"message_attribute", "en", "m = Value\n    .label = Label\n", "m.label", {}, "Label"},
        Case{"attribute_only_message_has_no_value", "en", "m =\n    .label = Label\n", "m", {}, "<none>"},
        Case{"cyclic_reference_placeholder", "en", "a = x { b }\nb = y { a }\n", "a", {}, "x y {a}"},
        Case{"unknown_function_placeholder", "en", "m = { NOPE($x) }\n", "m", args({{"x", 1.0}}), "{NOPE()}"},
        Case{"string_literal_escapes",
             "en",
             "m = { \"\\\"q\\\" \\u00E9 \\U01F600 \\\\\" }\n",
             "m",
             {},
             "\"q\" \u00e9 \U0001F600 \\"},
        Case{"number_literal_keeps_fraction", "en", "m = { 1.50 }\n", "m", {}, "1.50"},
        Case{"nested_placeable", "en", "m = { { \"in\" } }\n", "m", {}, "in"},
        Case{"nested_placeable_argument_is_the_number", "en", "m = { NUMBER({ $n }, minimumFractionDigits: 2) }\n", "m",
             args({{"n", 1234.5}}), "1,234.50"},
        Case{"doubly_nested_placeable_argument", "ar", "m = { NUMBER({ { $n } }, minimumFractionDigits: 1) }\n", "m",
             args({{"n", 2.0}}), "\u0662\u066B\u0660"},
        Case{"nested_literal_keeps_its_digits", "en", "m = { NUMBER({ 2.50 }) }\n", "m", {}, "2.50"},
        // German shows a thousand as "1.000": read back as text it would be the number one.
        Case{"nested_placeable_selector_argument", "de", "m = { NUMBER({ $n }) ->\n [one] eins\n *[other] andere\n}\n",
             "m", args({{"n", 1000.0}}), "andere"},
        Case{"multiline_dedent",
             "en",
             "m =\n    First line\n      indented\n\n    after blank\n",
             "m",
             {},
             "First line\n  indented\n\nafter blank"},
        Case{"trailing_spaces_trimmed", "en", "m = text   \n", "m", {}, "text"},
        Case{"crlf_line_ends", "en", "a = one\r\nb = two\r\n    more\r\n", "b", {}, "two\nmore"},
        Case{"comments_ignored", "en", "# c\n## group\n### resource\nm = ok\n", "m", {}, "ok"},
        Case{"repeated_argument_later_wins", "en", "m = { $x }\n", "m", args({{"x", "first"}, {"x", "second"}}),
             "second"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FluentIsolation, PlaceablesAmongTextAreIsolated) {
    auto bundle = bundle_for("en",
                             "m = About { $app }\nalone = { $app }\nref = { other } and { -t } and { \"lit\" }\n"
                             "other = O\n-t = T\n");
    NamedValues a = args({{"app", "Ada"}});
    EXPECT_EQ(format(*bundle, "m", a), "About \u2068Ada\u2069");
    // A lone placeable needs no isolation: nothing surrounds it.
    EXPECT_EQ(format(*bundle, "alone", a), "Ada");
    // References and literals are our own text, not outside input.
    EXPECT_EQ(format(*bundle, "ref"), "O and T and lit");
    bundle->set_use_isolating(false);
    EXPECT_EQ(format(*bundle, "m", a), "About Ada");
}

TEST(FluentErrors, FormattingErrorsAreReportedAndTextStillComesOut) {
    auto bundle = bundle_for("en", "m = { $a } { missing } { -gone } { NOPE() }\n");
    std::vector<std::string> errors;
    EXPECT_EQ(without_isolation_marks(format(*bundle, "m", {}, &errors)), "{$a} {missing} {-gone} {NOPE()}");
    EXPECT_EQ(errors.size(), 4u);
}

TEST(FluentErrors, FailingFunctionCallIsReportedOnce) {
    struct Row {
        const char* ftl;
        NamedValues args;
        const char* expected;
    };
    const Row rows[] = {
        {"m = { NUMBER($x) }\n", args({{"x", "three"}}), "{NUMBER()}"},
        {"m = { NUMBER() }\n", {}, "{NUMBER()}"},
        {"m = { DATETIME() }\n", {}, "{DATETIME()}"},
        {"m = { NUMBER($x) ->\n [one] one\n *[other] other\n}\n", args({{"x", "three"}}), "other"},
        // The missing variable is the failure; the call that it breaks adds nothing to that.
        {"m = { NUMBER($missing) }\n", {}, "{NUMBER()}"},
    };
    for (const Row& row : rows) {
        auto bundle = bundle_for("en", row.ftl);
        std::vector<std::string> errors;
        EXPECT_EQ(format(*bundle, "m", row.args, &errors), row.expected) << row.ftl;
        EXPECT_EQ(errors.size(), 1u) << row.ftl;
    }
}

TEST(FluentErrors, RunawayExpansionIsCutOff) {
    // Each level doubles the work: unchecked, formatting l20 would write a million placeables.
    std::string ftl = "l0 = x\n";
    for (int i = 1; i <= 20; ++i)
        ftl += "l" + std::to_string(i) + " = { l" + std::to_string(i - 1) + " }{ l" + std::to_string(i - 1) + " }\n";
    auto bundle = bundle_for("en", ftl);
    std::vector<std::string> errors;
    std::string text = format(*bundle, "l20", {}, &errors);
    EXPECT_LT(text.size(), 2000u);
    EXPECT_FALSE(errors.empty());
}

struct SyntaxCase {
    const char* name;
    const char* ftl;
    std::size_t error_line;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class FluentSyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

// Each broken entry is reported and skipped; the entries around it stay usable.
TEST_P(FluentSyntaxErrors, BrokenEntryIsDroppedAndTheRestKept) {
    const SyntaxCase& c = GetParam();
    std::string ftl = std::string("before = Before\n") + c.ftl + "after = After\n";
    fluent::ParseResult parsed = fluent::parse(ftl);
    ASSERT_EQ(parsed.errors.size(), 1u) << c.name;
    EXPECT_EQ(parsed.errors[0].line, c.error_line);
    auto bundle = bundle_for("en", ftl);
    EXPECT_EQ(format(*bundle, "before"), "Before");
    EXPECT_EQ(format(*bundle, "after"), "After");
    EXPECT_EQ(format(*bundle, "broken"), "<none>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FluentSyntaxErrors,
    ::testing::Values(
        SyntaxCase{"no_equals", "broken Broken\n", 2}, SyntaxCase{"unclosed_placeable", "broken = { $x\n", 2},
        SyntaxCase{"stray_closing_brace", "broken = a } b\n", 2},
        SyntaxCase{"no_default_variant", "broken = { $n ->\n    [one] one\n    [other] other\n}\n", 2},
        SyntaxCase{"two_default_variants", "broken = { $n ->\n   *[one] one\n   *[other] other\n}\n", 2},
        SyntaxCase{"message_as_selector", "broken = { other ->\n   *[a] a\n}\n", 2},
        SyntaxCase{"term_without_attribute_as_selector", "broken = { -t ->\n   *[a] a\n}\n", 2},
        SyntaxCase{"term_attribute_as_placeable", "broken = { -t.attr }\n", 2},
        SyntaxCase{"lowercase_function", "broken = { number($x) }\n", 2},
        SyntaxCase{"unterminated_string", "broken = { \"abc }\n", 2},
        SyntaxCase{"unknown_escape", "broken = { \"\\q\" }\n", 2},
        SyntaxCase{"positional_after_named", "broken = { NUMBER(a: 1, $x) }\n", 2},
        SyntaxCase{"duplicate_named_argument", "broken = { NUMBER($x, a: 1, a: 2) }\n", 2},
        SyntaxCase{"named_argument_not_literal", "broken = { NUMBER($x, a: $y) }\n", 2},
        SyntaxCase{"empty_message", "broken =\n", 2}, SyntaxCase{"term_without_value", "-broken =\n    .attr = x\n", 2},
        SyntaxCase{"comment_without_space", "#broken\n", 2},
        // Indented under a message it would continue that message's text; under a comment it is junk.
        SyntaxCase{"indented_junk", "# note\n  broken = x\n", 3},
        SyntaxCase{"too_deeply_nested",
                   "broken = {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{ 1 }\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FluentSyntaxErrors, DuplicateMessageKeepsTheFirst) {
    auto bundle = bundle_for("en", "m = first\nm = second\n");
    EXPECT_EQ(format(*bundle, "m"), "first");
}

// Arbitrary bytes, including damaged versions of a valid catalog, never crash the parser or the
// formatter.
TEST(FluentRobustness, DamagedSourcesNeverCrash) {
    const std::string valid =
        "-brand = Quindle\n    .gender = f\nm = { $n ->\n    [one] { -brand } one\n   *[other] { NUMBER($n, "
        "maximumFractionDigits: 2) } { DATETIME(\"2024-01-01\") }\n}\n    .attr = \"{ \"x\\u0041\" }\"\n";
    std::mt19937 random(12345);
    const std::string alphabet = "{}[]*.-$\"\\ =\n#abcAZ019:,()\x80\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
                case 0:
                    text.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = alphabet[random() % alphabet.size()];
            }
        }
        auto bundle = bundle_for("en", text);
        format(*bundle, "m", args({{"n", 1.0}}));
        format(*bundle, "m.attr");
    }
}

}  // namespace
}  // namespace qel_localization
