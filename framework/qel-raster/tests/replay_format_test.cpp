// Reading record words and the string syntaxes of a draw list.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "replay_internal.hpp"
#include "qel_spec/lower.hpp"
#include "qel_spec/text.hpp"

namespace qel_raster {
namespace {

constexpr double kFormatInf = std::numeric_limits<double>::infinity();

// The current path of `cr` as "M x y L x y C ... Z" with %g numbers.
std::string path_summary(cairo_t* cr) {
    cairo_path_t* path = cairo_copy_path(cr);
    std::string out;
    auto number = [&](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %g", v);
        out += buffer;
    };
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        if (!out.empty()) out += ' ';
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                out += 'M';
                break;
            case CAIRO_PATH_LINE_TO:
                out += 'L';
                break;
            case CAIRO_PATH_CURVE_TO:
                out += 'C';
                break;
            case CAIRO_PATH_CLOSE_PATH:
                out += 'Z';
                break;
        }
        for (int k = 1; k < d->header.length; ++k) {
            number(d[k].point.x);
            number(d[k].point.y);
        }
    }
    cairo_path_destroy(path);
    return out;
}

TEST(RecordWords, CodesAndKindsTruncateTowardZeroAndSaturate) {
    struct Case {
        double word;
        std::int32_t code;
    };
    for (const Case& c : std::vector<Case>{{0, 0},
                                           {25.9, 25},
                                           {-1.5, -1},
                                           {7.999, 7},
                                           {kNaN, 0},
                                           {1e300, std::numeric_limits<std::int32_t>::max()},
                                           {-kFormatInf, std::numeric_limits<std::int32_t>::min()}}) {
        EXPECT_EQ(decode_code(c.word), c.code) << c.word;
    }
}

TEST(RecordWords, ColoursClampToTheUnsigned32BitRange) {
    struct Case {
        double word;
        std::uint32_t color;
    };
    for (const Case& c : std::vector<Case>{{4278255360.0, 0xFF00FF00u},
                                           {4278255360.9, 0xFF00FF00u},
                                           {-1, 0},
                                           {kNaN, 0},
                                           {5e9, 0xFFFFFFFFu},
                                           {kFormatInf, 0xFFFFFFFFu}}) {
        EXPECT_EQ(decode_color(c.word), c.color) << c.word;
    }
    EXPECT_TRUE(decode_flag(0.51));
    EXPECT_FALSE(decode_flag(0.5));
    EXPECT_FALSE(decode_flag(kNaN));
}

TEST(RecordWords, ReadRecordSplitsOpCodeAndArguments) {
    std::vector<double> ops = {9, 0, 0, 0, 0, 0, 0, 0, 0, 13.7, 1, 2, 3, 4, 5, 6, 7, 8};
    DrawRecord r = read_record(ops, 1);
    EXPECT_EQ(r.code, 13);
    EXPECT_EQ(r.a1, 1);
    EXPECT_EQ(r.a8, 8);
}

TEST(NumberText, AcceptsFloatingPointTextAndNothingElse) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : std::vector<Case>{{"1", 1},
                                           {"-2.5", -2.5},
                                           {"+3", 3},
                                           {".5", 0.5},
                                           {"1e3", 1000},
                                           {"1E-2", 0.01},
                                           {"inf", kFormatInf},
                                           {"-infinity", -kFormatInf},
                                           {"1e400", kFormatInf},
                                           {"-1e400", -kFormatInf},
                                           {"1e-400", 0}}) {
        std::optional<double> parsed = parse_number(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
    }
    std::optional<double> nan = parse_number("NaN");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
    for (const char* bad : {"", "+", "-", "+-1", "++1", "1,2", "1 ", " 1", "0x10", "abc", "1e", "1.2.3"}) {
        EXPECT_FALSE(parse_number(bad)) << '"' << bad << '"';
    }
}

// Outline numbers take a quicker path than other numbers; both must read every text to the same
// double, bit for bit, as the general reader does.
TEST(NumberText, PlainDecimalsReadAsTheGeneralReaderReadsThem) {
    auto general = [](std::string_view text) {
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
        return value;
    };
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "007.50",
                                      "0.000001",
                                      "-0.000001",
                                      "0.1",
                                      "0.3",
                                      "999999999999999",
                                      "99999999.9999999",
                                      "9007199254740993",
                                      "1234567890123456789",
                                      "0.12345678901234567",
                                      "1.",
                                      "4503599627370497.5"};
    std::mt19937_64 random(1228);
    std::uniform_real_distribution<double> board(-5000, 5000);
    std::uniform_int_distribution<int> exponent(-20, 40);
    for (int i = 0; i < 20000; ++i) {
        texts.push_back(qel_spec::write_decimal(board(random)));
        texts.push_back(qel_spec::write_decimal(std::ldexp(board(random), exponent(random))));
        texts.push_back(qel_spec::shortest_decimal(board(random)));
    }
    for (const std::string& text : texts) {
        std::optional<double> parsed = parse_number(text);
        ASSERT_TRUE(parsed) << text;
        const double expected = general(text);
        ASSERT_EQ(std::memcmp(&*parsed, &expected, sizeof expected), 0) << text << " read as " << *parsed;
    }
}

TEST(StopList, ReadsOffsetAndHexColourAndSkipsWhatDoesNotParse) {
    std::vector<ColorStop> stops = parse_stop_list("0,ffff0000 0.5,FF00ff00  bad 1,zz 0.25 x,ff 2,ff 1,123456789 1,");
    EXPECT_EQ(stops, (std::vector<ColorStop>{{0, 0xFFFF0000u}, {0.5, 0xFF00FF00u}, {2, 0xFFu}}));
    EXPECT_TRUE(parse_stop_list("").empty());
}

TEST(StopList, TheColourTakesOneLeadingPlusAndNoOtherSign) {
    EXPECT_EQ(parse_stop_list("0.5,+ff"), (std::vector<ColorStop>{{0.5, 0xFFu}}));
    for (const char* bad : {"0.5,-ff", "0.5,+", "0.5,-", "0.5,++ff", "0.5,+-ff", "0.5,", "0.5", ",ff"}) {
        EXPECT_TRUE(parse_stop_list(bad).empty()) << '"' << bad << '"';
    }
}

TEST(DashList, ReadsNumbersAndSkipsTheRest) {
    EXPECT_EQ(parse_dash_list("4 2.5  x -1 3,"), (std::vector<double>{4, 2.5, -1}));
    EXPECT_TRUE(parse_dash_list("").empty());
}

TEST(PathText, CommandsBuildTheOutlineAndTheBoxOfEndPoints) {
    struct Case {
        const char* name;
        std::string text;
        std::string path;
        BoundingBox box;
    };
    std::vector<Case> cases = {
        {"lines", "M 1 2 L 3 4 Z", "M 1 2 L 3 4 Z M 1 2", {1, 2, 2, 2}},
        {"quadratic as cubic", "M 1 2 Q 4 5 7 8", "M 1 2 C 3 4 5 6 7 8", {1, 2, 6, 6}},
        {"cubic end point only in box", "M 0 0 C 50 50 -50 -50 10 10", "M 0 0 C 50 50 -50 -50 10 10", {0, 0, 10, 10}},
        {"any white space",
         "M\t1\xc2\xa0"
         "2\nL 3   4",
         "M 1 2 L 3 4",
         {1, 2, 2, 2}},
        {"carriage returns, tabs and form feeds", "M\r1\v2\fL\r\n3 4\t", "M 1 2 L 3 4", {1, 2, 2, 2}},
        {"bad number drops the command and the token", "M 1 x L 3 4", "M 3 4", {3, 4, 0, 0}},
        {"a number run into other bytes is no number", "M 1 2x L 3 4.5.6 L 5 6", "M 5 6", {5, 6, 0, 0}},
        {"numbers the lowering does not write", "M -.5 1e1 L +3 0.25e1", "M -0.5 10 L 3 2.5", {-0.5, 2.5, 3.5, 7.5}},
        {"a failed command spends only what it read", "C x L 5 6", "M 5 6", {5, 6, 0, 0}},
        {"missing numbers at the end", "M 1 2 C 1 2 3", "M 1 2", {1, 2, 0, 0}},
        {"unknown tokens are skipped", "MM 9 9 m 1 2 L 5 6 \xff", "M 5 6", {5, 6, 0, 0}},
        // After a close the next command continues from the start of the closed sub-path.
        {"Q after a close starts at the sub-path's start",
         "M 0 0 L 9 0 Z Q 9 3 0 3",
         "M 0 0 L 9 0 Z M 0 0 C 6 2 6 3 0 3",
         {0, 0, 9, 3}},
        {"Q after a close of the second sub-path",
         "M 0 0 L 3 0 M 3 3 L 9 3 L 9 6 Z Q 6 6 3 3",
         "M 0 0 L 3 0 M 3 3 L 9 3 L 9 6 Z M 3 3 C 5 5 5 5 3 3",
         {0, 0, 9, 6}},
        {"Q after a close of a sub-path begun by a line",
         "L 3 0 L 3 3 Z Q 6 3 3 0",
         "M 3 0 L 3 3 Z M 3 0 C 5 2 5 2 3 0",
         {3, 0, 0, 3}},
        {"quadratic from the origin", "Q 3 0 3 3", "M 2 0 C 2 0 3 1 3 3", {3, 3, 0, 0}},
        {"nothing drawn", "Z x 1", "", {0, 0, 0, 0}},
        {"empty", "", "", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        testing::Canvas canvas(4, 4);
        BoundingBox box = add_path_text(canvas.cr(), c.text);
        EXPECT_EQ(path_summary(canvas.cr()), c.path) << c.name;
        EXPECT_EQ(box, c.box) << c.name;
    }
}

TEST(PointList, ValidPairsMakeAClosedOutline) {
    testing::Canvas canvas(4, 4);
    std::optional<BoundingBox> box = add_point_list(canvas.cr(), "0,0 10,0 5,8.5");
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (BoundingBox{0, 0, 10, 8.5}));
    EXPECT_EQ(path_summary(canvas.cr()), "M 0 0 L 10 0 L 5 8.5 Z M 0 0");

    cairo_new_path(canvas.cr());
    box = add_point_list(canvas.cr(), "x,1 3,4  7,8,9 1 ,2 5,6");
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (BoundingBox{3, 4, 2, 2}));
    EXPECT_EQ(path_summary(canvas.cr()), "M 3 4 L 5 6 Z M 3 4");
}

// Outlines reach the replay as the lowering writes them: each number is read back as its text
// holds it, the extremes included, from a point list and from a path alike.
TEST(PointList, LoweredOutlinesAreReadAsWritten) {
    namespace canvas = qel_pieces::canvas;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    for (double value :
         {0.0, -0.0, std::numeric_limits<double>::denorm_min(), -0.0000004, 0.0000005, 1.0 / 3, -1234.5678912, 9e9,
          1e300, -1e300, std::numeric_limits<double>::max(), kFormatInf, -kFormatInf, kNaN}) {
        const std::string text = qel_spec::write_decimal(value);
        const std::optional<double> written = parse_number(text);
        ASSERT_TRUE(written) << text;
        const canvas::Rgba red{1, 0, 0, 1};
        qel_spec::DrawList list = qel_spec::lower_canvas({
            canvas::Fill{canvas::Shape::polygon({{value, value}}), red},
            canvas::Fill{canvas::Shape::path(canvas::Path{}.move_to(value, value)), red},
        });
        ASSERT_EQ(list.strings.size(), 2u);
        testing::Canvas target(4, 4);
        std::optional<BoundingBox> box = add_point_list(target.cr(), list.strings[0]);
        ASSERT_TRUE(box) << text;
        EXPECT_TRUE(same(box->x, *written) && same(box->y, *written)) << text;
        BoundingBox path_box = add_path_text(target.cr(), list.strings[1]);
        EXPECT_TRUE(same(path_box.x, *written) && same(path_box.y, *written)) << text;
    }
}

// A point list is read pair by pair as runs between single spaces, each split at its first comma
// and each side read as `parse_number` reads a number of its own: the lowering's own pairs and any
// other text alike.
std::vector<detail::ListPoint> pairs_token_by_token(std::string_view text) {
    std::vector<detail::ListPoint> points;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view token = text.substr(at, space - at);
        at = space + 1;
        const std::size_t comma = token.find(',');
        if (comma == std::string_view::npos) continue;
        const std::optional<double> x = parse_number(token.substr(0, comma));
        const std::optional<double> y = parse_number(token.substr(comma + 1));
        if (x && y) points.push_back({*x, *y});
    }
    return points;
}

TEST(PointList, EachPairReadsAsItsTwoNumbersDo) {
    std::vector<std::string> texts = {"1,2 3.5,-4",
                                      "-0,0 0,-0",
                                      "007,1.250 12345678.1234567,1",
                                      "123456789012345,1 1234567890123456,1 1,0.1234567890123456",
                                      "1,2,3 4,5",
                                      "1.,2 .5,1 -,1 1,- --1,2 1,2-",
                                      "+1,2 1e3,2 inf,1 1,nan 0x10,1",
                                      "1,2\t3,4 5,6\n",
                                      "  1,2   3,4  ",
                                      ",1 1, , ",
                                      "1,2 99999999999999999999,1 1,18446744073709551617",
                                      "\xff,1 1,\xfe 2,2"};
    std::mt19937_64 random(20261229);
    std::uniform_real_distribution<double> board(-4000, 4000);
    // Long lists too (a pebble's rim), which are read once and taken again: each is read twice
    // below, after others, and beside a copy that differs in one byte.
    std::string malformed_long;
    for (std::size_t i = 0; malformed_long.size() < 600; ++i) malformed_long += texts[i % texts.size()] + ' ';
    texts.push_back(malformed_long);
    for (int i = 0; i < 200; ++i) {
        std::string text;
        for (int k = 0; k < (i % 2 == 0 ? 8 : 40); ++k) {
            if (!text.empty()) text.push_back(' ');
            qel_spec::write_decimal(text, board(random));
            text.push_back(',');
            qel_spec::write_decimal(text, std::ldexp(board(random), static_cast<int>(random() % 40) - 20));
        }
        texts.push_back(text);
        if (i % 10 == 1) texts.push_back(text.substr(0, text.size() - 1) + '7');
    }
    const std::size_t count = texts.size();
    for (std::size_t i = 0; i < count; ++i) texts.push_back(texts[i]);
    auto same = [](double a, double b) {
        return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
    };
    std::vector<detail::ListPoint> read;
    for (const std::string& text : texts) {
        detail::read_point_list(text, read);
        const std::vector<detail::ListPoint> expected = pairs_token_by_token(text);
        ASSERT_EQ(read.size(), expected.size()) << text;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_TRUE(same(read[i].x, expected[i].x) && same(read[i].y, expected[i].y))
                << text << " #" << i << ": " << read[i].x << "," << read[i].y;
        }
    }
    detail::read_point_list("1,2 -3.25,4 x,1 1e1,5", read);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].x, -3.25);
    EXPECT_EQ(read[2].x, 10);
}

TEST(PointList, NoValidPairGivesNoOutline) {
    for (const char* text : {"", "1 2", "a,b", ",", "1,2,3", "\xff,\xfe"}) {
        testing::Canvas canvas(4, 4);
        EXPECT_FALSE(add_point_list(canvas.cr(), text)) << text;
        EXPECT_EQ(path_summary(canvas.cr()), "") << text;
    }
}

}  // namespace
}  // namespace qel_raster
