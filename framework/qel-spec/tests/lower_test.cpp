#include "qel_spec/lower.hpp"
#include "qel_spec/text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "hostile_commands.hpp"

namespace qel_spec {
namespace {

namespace canvas = qel_draw::canvas;
using canvas::DrawCommands;
using Record = std::vector<double>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRedPacked = 4294901760.0;  // 0xFFFF0000

Rgba red() { return {1, 0, 0, 1}; }

std::vector<Record> records(const qel_spec::DrawList& list) {
    std::vector<Record> out;
    EXPECT_EQ(list.ops.size() % 9, 0u);
    for (std::size_t i = 0; i + 9 <= list.ops.size(); i += 9)
        out.emplace_back(list.ops.begin() + i, list.ops.begin() + i + 9);
    return out;
}

std::vector<double> ops_of(const qel_spec::DrawList& list) {
    std::vector<double> ops;
    for (const Record& r : records(list)) ops.push_back(r[0]);
    return ops;
}

TEST(WriteDecimal, SixDigitsAtMostNoExponent) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{2.5, "2.5"},
                                           {0.000125, "0.000125"},
                                           {-3, "-3"},
                                           {1.0000004, "1"},
                                           {0.1234567, "0.123457"},
                                           {2.0, "2"},
                                           {-0.0000001, "0"},
                                           {-0.5, "-0.5"},
                                           {0.0000005, "0.000001"},
                                           {1e12, "1000000000000"},
                                           {1e10 + 0.25, "10000000000.25"},
                                           {1e20, "100000000000000000000"},
                                           {kInf, "inf"},
                                           {-kInf, "-inf"},
                                           {kNaN, "NaN"}}) {
        EXPECT_EQ(write_decimal(c.value), c.text) << c.value;
    }
}

// The text outlines were written with before it was written into one buffer: kept lists, kept
// layers and captured draw lists must read the same bytes as before.
std::string written_as_before(double value) {
    double scaled = std::round(value * 1'000'000.0);
    if (std::isnan(scaled) || std::fabs(scaled) >= 9e15) return shortest_decimal(value);
    auto integer = static_cast<std::int64_t>(scaled);
    std::string out;
    if (integer < 0) {
        out.push_back('-');
        integer = -integer;
    }
    out += std::to_string(integer / 1'000'000);
    std::int64_t fraction = integer % 1'000'000;
    if (fraction == 0) return out;
    int digits = 6;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    std::string text = std::to_string(fraction);
    out.push_back('.');
    out.append(static_cast<std::size_t>(digits) - text.size(), '0');
    return out + text;
}

TEST(WriteDecimal, ExtremesAndRandomNumbersAreWrittenAsBefore) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  0.0000005,
                                  -0.0000005,
                                  0.0000015,
                                  0.1 + 0.2,
                                  8999999999.9999994,
                                  8999999999.9999996,
                                  -8999999999.9999996,
                                  9e9,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  kInf,
                                  -kInf,
                                  kNaN,
                                  -kNaN};
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> board(-4000, 4000);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(board(random));
        values.push_back(std::ldexp(board(random), exponent(random)));
        values.push_back(std::round(board(random) * 256) / 256);  // quarter and eighth pixels
    }
    for (double value : values) {
        std::string appended = "x";
        write_decimal(appended, value);
        ASSERT_EQ(appended, "x" + written_as_before(value)) << value;
    }
    EXPECT_EQ(write_decimal(-0.0), "0");
    EXPECT_EQ(write_decimal(std::numeric_limits<double>::denorm_min()), "0");
    EXPECT_EQ(write_decimal(1e300), shortest_decimal(1e300));
}

TEST(PackColor, ChannelsAreTruncatedAndClamped) {
    EXPECT_EQ(red().to_argb32(), 0xFFFF0000u);
    EXPECT_EQ((Rgba{1.5, -0.2, 0.5, 1}.to_argb32()), 0xFFFF007Fu);
    EXPECT_EQ((Rgba{kNaN, kInf, 0, 0}.to_argb32()), 0x0000FF00u);
}

TEST(Lowering, EmptyListGivesNothing) {
    qel_spec::DrawList list = lower_canvas({});
    EXPECT_TRUE(list.ops.empty());
    EXPECT_TRUE(list.strings.empty());
}

TEST(Lowering, FilledAndStrokedShapesPickTheirOps) {
    canvas::StrokeStyle thick;
    thick.width = 3;
    DrawCommands commands = {
        canvas::Fill{canvas::Shape::rect(1, 2, 3, 4), red()},
        canvas::Stroke{canvas::Shape::rect(1, 2, 3, 4), thick, red()},
        canvas::Fill{canvas::Shape::rounded_rect(5, 1, 2, 3, 4), red()},
        canvas::Stroke{canvas::Shape::rounded_rect(5, 1, 2, 3, 4), thick, red()},
        canvas::Fill{canvas::Shape::ellipse(1, 2, 3, 4), red()},
        canvas::Stroke{canvas::Shape::ellipse(1, 2, 3, 4), thick, red()},
        canvas::Stroke{canvas::Shape::arc(90, 180, 1, 2, 3, 4), thick, red()},
        canvas::Fill{canvas::Shape::line(1, 2, 3, 4), red()},
    };
    std::vector<Record> expected = {
        {0, 1, 2, 3, 4, 0, 0, 0, kRedPacked},    {1, 1, 2, 3, 4, 0, 0, 3, kRedPacked},
        {2, 1, 2, 3, 4, 5, 0, 0, kRedPacked},    {13, 1, 2, 3, 4, 5, 0, 3, kRedPacked},
        {3, 1, 2, 3, 4, 0, 0, 0, kRedPacked},    {4, 1, 2, 3, 4, 0, 0, 3, kRedPacked},
        {5, 1, 2, 3, 4, 90, 180, 3, kRedPacked}, {6, 1, 2, 3, 4, 0, 0, 0, kRedPacked},
    };
    qel_spec::DrawList list = lower_canvas(commands);
    EXPECT_EQ(records(list), expected);
    EXPECT_TRUE(list.strings.empty());
}

TEST(Lowering, PolygonsAndPathsCarryTheirGeometryAsText) {
    canvas::Path path =
        canvas::Path{}.move_to(0, 0).line_to(10, 0.5).quad_to(1, 2, 3, 4).cubic_to(0.1234567, 2.0, 1, 1, 2, 2).close();
    path.fill_rule = canvas::FillRule::EvenOdd;
    DrawCommands commands = {
        canvas::Fill{canvas::Shape::polygon({{0, 0}, {10, 0}, {5, 8.5}}), red()},
        canvas::Stroke{canvas::Shape::path(path), canvas::StrokeStyle{}, red()},
    };
    qel_spec::DrawList list = lower_canvas(commands);
    std::vector<Record> got = records(list);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], 11);
    EXPECT_EQ(got[1][0], 16);
    EXPECT_EQ(got[1][6], 1);  // even-odd
    EXPECT_EQ(got[1][7], 1);  // default stroke width
    EXPECT_EQ(list.strings,
              (std::vector<std::string>{"0,0 10,0 5,8.5", "M 0 0 L 10 0.5 Q 1 2 3 4 C 0.123457 2 1 1 2 2 Z"}));

    // The geometry id identifies the geometry: equal for equal input, different otherwise, never 0.
    EXPECT_EQ(got[0][1], lower_canvas(commands).ops[1]);
    EXPECT_NE(got[0][1], 0);
    EXPECT_LT(got[0][1], 9007199254740992.0);
    canvas::Path nonzero = path;
    nonzero.fill_rule = canvas::FillRule::NonZero;
    EXPECT_NE(path_geometry_id(path), path_geometry_id(nonzero));
    EXPECT_NE(polygon_geometry_id({{0, 0}, {1, 1}}), polygon_geometry_id({{1, 1}, {0, 0}}));
}

// An outline lowered again, in the same list or a later one, after thousands of others or after one
// that differs from it only by a zero's sign or a last bit (written alike, or not), carries the
// text its points are written as afresh.
TEST(Lowering, AnOutlineMetAgainCarriesTheTextOfItsOwnPoints) {
    auto written = [](const std::vector<canvas::Point>& points) {
        std::string text;
        for (const canvas::Point& point : points) {
            if (!text.empty()) text += ' ';
            text += write_decimal(point.x) + ',' + write_decimal(point.y);
        }
        return text;
    };
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    std::vector<std::vector<canvas::Point>> outlines;
    for (int i = 0; i < 3000; ++i) {
        std::vector<canvas::Point> points(3 + static_cast<std::size_t>(i % 15));
        for (canvas::Point& point : points) point = {coordinate(random), coordinate(random)};
        outlines.push_back(std::move(points));
    }
    const std::vector<canvas::Point> zero = {{0.0, 1.5}, {2, 3}, {4, 0.0}};
    const std::vector<canvas::Point> signed_zero = {{-0.0, 1.5}, {2, 3}, {4, -0.0}};
    const std::vector<canvas::Point> bit = {{0.0, 1.5}, {2, std::nextafter(3.0, 4.0)}, {4, 0.0}};
    const std::vector<canvas::Point> seventh = {{0.0, 1.5}, {2, 3.0000005}, {4, 0.0}};
    for (const auto& extra : {zero, signed_zero, bit, seventh, zero}) outlines.push_back(extra);
    DrawCommands commands;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& points : outlines) commands.push_back(canvas::Fill{canvas::Shape::polygon(points), red()});
    }
    std::thread([&] {
        for (int list = 0; list < 2; ++list) {
            const qel_spec::DrawList lowered = lower_canvas(commands);
            ASSERT_EQ(lowered.strings.size(), commands.size());
            for (std::size_t i = 0; i < commands.size(); ++i) {
                ASSERT_EQ(lowered.strings[i], written(outlines[i % outlines.size()])) << "list " << list << ", " << i;
            }
        }
    }).join();
}

TEST(Lowering, OnlyAStyleThatDiffersFromTheDefaultWritesOp18) {
    canvas::StrokeStyle miter;
    miter.miter_limit = 4;
    canvas::StrokeStyle dashed;
    dashed.dashes = {4, 2.5};
    dashed.dash_offset = 1;
    dashed.cap = canvas::LineCap::Round;
    dashed.join = canvas::LineJoin::Bevel;
    DrawCommands commands = {
        canvas::Stroke{canvas::Shape::rect(0, 0, 1, 1), canvas::StrokeStyle{}, red()},
        canvas::Stroke{canvas::Shape::rect(0, 0, 1, 1), miter, red()},
        canvas::Stroke{canvas::Shape::rect(0, 0, 1, 1), dashed, red()},
    };
    qel_spec::DrawList list = lower_canvas(commands);
    EXPECT_EQ(ops_of(list), (std::vector<double>{1, 18, 1, 18, 1}));
    EXPECT_EQ(records(list)[1], (Record{18, 0, 0, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(records(list)[3], (Record{18, 1, 2, 10, 1, 2, 0, 0, 0}));
    EXPECT_EQ(list.strings, (std::vector<std::string>{"", "4 2.5"}));
}

TEST(Lowering, GradientsPrecedeTheirShapeWhichTurnsWhite) {
    canvas::LinearGradient gradient{{{0, Color::literal(red())}, {1, Color::literal({0, 0, 0, 0})}}, 1, 2, 3, 4};
    canvas::RadialGradient radial{{{0.25, Color::literal(red())}}, 5, 6, 7};
    canvas::ConicGradient conic{{}, 8, 9, 45};
    canvas::StrokeStyle dashed;
    dashed.dashes = {1};
    DrawCommands commands = {
        canvas::Fill{canvas::Shape::rect(0, 0, 1, 1), gradient},
        canvas::Stroke{canvas::Shape::rect(0, 0, 1, 1), dashed, radial},
        canvas::Fill{canvas::Shape::rect(0, 0, 1, 1), conic},
    };
    qel_spec::DrawList list = lower_canvas(commands);
    std::vector<Record> expected = {
        {14, 1, 2, 3, 4, 2, 0, 0, 0},           {0, 0, 0, 1, 1, 0, 0, 0, 4294967295.0}, {18, 0, 0, 10, 0, 1, 0, 0, 0},
        {14, 5, 6, 7, 0, 1, 1, 0, 0},           {1, 0, 0, 1, 1, 0, 0, 1, 4294967295.0}, {14, 8, 9, 45, 0, 0, 2, 0, 0},
        {0, 0, 0, 1, 1, 0, 0, 0, 4294967295.0},
    };
    EXPECT_EQ(records(list), expected);
    EXPECT_EQ(list.strings, (std::vector<std::string>{"0,ffff0000 1,00000000", "1", "0.25,ffff0000", ""}));

    // Every colour's digits in their places, as the stops' own texts have them.
    std::mt19937_64 random(20261229);
    std::uniform_real_distribution<double> channel(0, 1);
    std::vector<canvas::GradientStop> stops;
    for (int i = 0; i < 64; ++i) {
        stops.push_back(
            {i / 63.0, Color::literal({channel(random), channel(random), channel(random), channel(random)})});
    }
    // The ends and what lies next to them, a zero of either sign, past the ends.
    for (const double offset : {-0.0, 0.0, 1.0, std::nextafter(0.0, 1.0), std::nextafter(1.0, 0.0), -1.0, 2.0}) {
        stops.push_back({offset, Color::literal(red())});
    }
    stops.push_back({0.5, Color::literal({0x12 / 255.0, 0x9a / 255.0, 0xef / 255.0, 0x3c / 255.0})});
    canvas::LinearGradient many{stops, 0, 0, 1, 1};
    std::string joined;
    for (const std::string& text : qel_spec::gradient_stop_texts(stops)) joined += (joined.empty() ? "" : " ") + text;
    const qel_spec::DrawList shaded = lower_canvas({canvas::Fill{canvas::Shape::rect(0, 0, 1, 1), many}});
    ASSERT_EQ(shaded.strings.size(), 1u);
    EXPECT_EQ(shaded.strings[0], joined);
    EXPECT_TRUE(joined.ends_with(" 0.5,3c129aef")) << joined;
}

TEST(Lowering, TextWritesAFontRecordOnlyWhenNeeded) {
    canvas::DrawText plain{"Hi <b>",
                           std::nullopt,
                           false,
                           canvas::FontWeight::Unset,
                           5,
                           6,
                           14,
                           red(),
                           canvas::HorizontalTextAlignment::Center,
                           canvas::VerticalTextAlignment::Baseline};
    canvas::DrawText italic = plain;
    italic.italic = true;
    canvas::DrawText styled = plain;
    styled.family = std::string(
        "Odd\x1e"
        "Family\x1f");
    styled.weight = canvas::FontWeight::Bold;
    DrawCommands commands = {plain, italic, styled};
    qel_spec::DrawList list = lower_canvas(commands);
    std::vector<Record> expected = {
        {7, 5, 6, 0, 0, 14, 6, 0, kRedPacked}, {19, 0, 1, 0, 0, 0, 0, 0, 0},
        {7, 5, 6, 0, 0, 14, 6, 0, kRedPacked}, {19, 700, 0, 0, 0, 0, 0, 0, 0},
        {7, 5, 6, 0, 0, 14, 6, 0, kRedPacked},
    };
    EXPECT_EQ(records(list), expected);
    EXPECT_EQ(list.strings, (std::vector<std::string>{"Hi <b>", "", "Hi <b>", "Odd Family ", "Hi <b>"}));
}

TEST(Lowering, TextAlignmentsOutOfRangeStayInTheirOwnPartOfTheWord) {
    struct Case {
        std::uint8_t horizontal, vertical;
        double word;
    };
    for (const Case& c : std::vector<Case>{
             {2, 3, 11}, {1, 0, 4}, {3, 1, 1}, {5, 0, 0}, {255, 2, 2}, {0, 5, 3}, {2, 255, 11}, {7, 9, 3}}) {
        canvas::DrawText text{"x",
                              std::nullopt,
                              false,
                              canvas::FontWeight::Unset,
                              0,
                              0,
                              12,
                              red(),
                              static_cast<canvas::HorizontalTextAlignment>(c.horizontal),
                              static_cast<canvas::VerticalTextAlignment>(c.vertical)};
        qel_spec::DrawList list = lower_canvas({text});
        ASSERT_EQ(list.record_count(), 1u);
        EXPECT_EQ(list.ops[6], c.word) << int(c.horizontal) << "," << int(c.vertical);
    }
}

TEST(Lowering, RepeatsWritePositionsFourAtATime) {
    canvas::Repeat empty{canvas::Shape::rect(0, 0, 1, 1),
                         {},
                         std::nullopt,
                         canvas::LinearGradient{{{0, Color::literal(red())}}, 0, 0, 1, 1}};
    canvas::StrokeStyle round;
    round.cap = canvas::LineCap::Round;
    round.width = 2;
    canvas::Repeat five{canvas::Shape::ellipse(0, 0, 2, 2), {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}, round, red()};
    canvas::Repeat filled{canvas::Shape::rect(0, 0, 1, 1), {{1, 1}}, std::nullopt, red()};
    qel_spec::DrawList list = lower_canvas({empty, five, filled});
    std::vector<Record> expected = {
        {20, 5, 0, 0, 0, 0, 0, 0, 0},  {21, 1, 2, 3, 4, 5, 6, 7, 8},         {21, 9, 10, 0, 0, 0, 0, 0, 0},
        {18, 1, 0, 10, 0, 0, 0, 0, 0}, {4, 0, 0, 2, 2, 0, 0, 2, kRedPacked}, {20, 1, 0, 0, 0, 0, 0, 0, 0},
        {21, 1, 1, 0, 0, 0, 0, 0, 0},  {0, 0, 0, 1, 1, 0, 0, 0, kRedPacked},
    };
    EXPECT_EQ(records(list), expected);
    EXPECT_EQ(list.strings, std::vector<std::string>{""});
}

TEST(Lowering, ClipsImagesAndStateCommands) {
    canvas::Path path = canvas::Path{}.move_to(1, 1).close();
    DrawCommands commands = {
        canvas::Clip{canvas::Shape::rect(1, 2, 3, 4)},
        canvas::Clip{canvas::Shape::rounded_rect(9, 1, 2, 3, 4)},
        canvas::Clip{canvas::Shape::ellipse(1, 2, 3, 4)},
        canvas::Clip{canvas::Shape::arc(0, 90, 1, 2, 3, 4)},
        canvas::Clip{canvas::Shape::line(5, 1, 2, 4)},
        canvas::Clip{canvas::Shape::line(kNaN, 1, 2, 4)},
        canvas::Clip{canvas::Shape::path(path)},
        canvas::Clip{canvas::Shape::polygon({{0, 0}, {1, 0}})},
        canvas::DrawImage{canvas::Rect{0, 0, 8, 8}, 42, canvas::Rect{1, 2, 3, 4}, 0.5},
        canvas::DrawImage{std::nullopt, 7, canvas::Rect{1, 2, 3, 4}, 1},
        canvas::Blend{static_cast<canvas::BlendMode>(9)},  // past the named modes: passed through
        canvas::Save{},
        canvas::Restore{},
        canvas::Transform{1, 2, 3, 4, 5, 6},
    };
    qel_spec::DrawList list = lower_canvas(commands);
    std::vector<Record> got = records(list);
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got[0], (Record{17, 1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(got[1], (Record{17, 1, 2, 3, 4, 9, 1, 0, 0}));
    EXPECT_EQ(got[2], (Record{17, 1, 2, 3, 4, 0, 2, 0, 0}));
    EXPECT_EQ(got[3], (Record{17, 1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(got[4], (Record{17, 2, 1, 3, 3, 0, 0, 0, 0}));
    EXPECT_EQ(got[5], (Record{17, 2, 1, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(got[6][6], 3);
    EXPECT_EQ(got[7][6], 4);
    EXPECT_EQ(got[8], (Record{23, 0, 0, 8, 8, 0, 0, 0, 0}));
    EXPECT_EQ(got[9], (Record{22, 1, 2, 3, 4, 42, 0.5, 0, 0}));
    EXPECT_EQ(got[10], (Record{22, 1, 2, 3, 4, 7, 1, 0, 0}));
    EXPECT_EQ(got[11], (Record{25, 9, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(got[12][0], 8);
    EXPECT_EQ(got[13][0], 9);
    EXPECT_EQ(got[14], (Record{10, 1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(list.strings, (std::vector<std::string>{"M 1 1 Z", "0,0 1,0"}));
}

TEST(Lowering, ColoursResolveAgainstTheCurrentTheme) {
    std::thread([] {
        Theme theme = builtin_theme(true);
        theme.roles[static_cast<std::size_t>(ThemeRole::Text)] = {0, 1, 0, 1};
        set_theme_palette(theme);
        DrawCommands commands = {
            canvas::Fill{canvas::Shape::rect(0, 0, 1, 1), Color::role(ThemeRole::Text, 0.5)},
            canvas::Fill{canvas::Shape::rect(0, 0, 1, 1), Color::light_dark({1, 1, 1, 1}, {0, 0, 1, 1})},
            canvas::Shadow{Color::role(ThemeRole::Text), -1, 2, 3},
            canvas::Shadow{std::nullopt, 5, 2, 3},
            canvas::Shadow{Color::literal(red()), kNaN, 2, 3},
        };
        std::vector<Record> got = records(lower_canvas(commands));
        ASSERT_EQ(got.size(), 5u);
        EXPECT_EQ(got[0][8], static_cast<double>(0x7F00FF00u));
        EXPECT_EQ(got[1][8], static_cast<double>(0xFF0000FFu));
        EXPECT_EQ(got[2], (Record{24, 2, 3, 0, 0, 0, 0, 0, static_cast<double>(0xFF00FF00u)}));
        EXPECT_EQ(got[3], (Record{24, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(got[4], (Record{24, 2, 3, 0, 0, 0, 0, 0, kRedPacked}));
    }).join();
}

// A layer's lowering is kept from one list to the next: each list must still lower to what it
// lowers to on its own (on a thread that kept nothing), whether a layer came back unchanged, moved
// (its opening record), changed one command at its place, or holds a layer that changed; and a
// layer in a theme's colours follows the theme.
TEST(Lowering, ALayerLoweredAgainIsWhatItsCommandsLowerTo) {
    auto on_its_own = [](const DrawCommands& commands) {
        qel_spec::DrawList list;
        std::thread([&] { list = lower_canvas(commands); }).join();
        return list;
    };
    auto board = [](double shade, double dx, double inner_shade, double after = 2) {
        DrawCommands commands = {canvas::Fill{canvas::Shape::rect(0, 0, 100, 100), Color::literal(red())}};
        commands.push_back(canvas::BeginLayer{canvas::Rect{10, 10, 40, 40}, {}, false});
        for (int i = 0; i < 5; ++i) {
            commands.push_back(canvas::Fill{canvas::Shape::polygon({{10.5 + i, 10}, {40, 20.25 * shade}, {20, 45}}),
                                            Color::literal(Rgba{shade, 0.5, 0.25, 1})});
        }
        commands.push_back(canvas::EndLayer{});
        // A piece in motion holding a part of its own.
        commands.push_back(canvas::BeginLayer{canvas::Rect{50, 50, 40, 40}, {1.1, dx, 0}, true});
        commands.push_back(canvas::Fill{canvas::Shape::ellipse(50, 50, 40, 40), Color::literal(red())});
        commands.push_back(canvas::BeginLayer{canvas::Rect{50, 50, 40, 40}, {}, true});
        for (int i = 0; i < 4; ++i) {
            canvas::StrokeStyle style;
            style.width = inner_shade;
            commands.push_back(canvas::Stroke{canvas::Shape::line(50, 50 + i, 90, 60), style, Color::literal(red())});
        }
        commands.push_back(canvas::EndLayer{});
        commands.push_back(canvas::Fill{canvas::Shape::rect(55, 55, after, 2), Color::literal(red())});
        commands.push_back(canvas::EndLayer{});
        return commands;
    };
    std::thread([&] {
        for (const auto& [what, commands] :
             {std::pair{"the first list", board(0.5, 0, 1)}, std::pair{"the same again", board(0.5, 0, 1)},
              std::pair{"the piece moved", board(0.5, 3.5, 1)}, std::pair{"a shade changed", board(0.75, 3.5, 1)},
              std::pair{"the part within the piece changed", board(0.75, 3.5, 2)},
              std::pair{"the piece changed around the same part", board(0.75, 3.5, 2, 3)},
              std::pair{"the piece as it was around it", board(0.75, 3.5, 2)},
              std::pair{"the first part in the changed piece", board(0.75, 3.5, 1, 3)},
              std::pair{"back to the first", board(0.5, 0, 1)}}) {
            EXPECT_EQ(lower_canvas(commands), on_its_own(commands)) << what;
        }
        DrawCommands themed = board(0.5, 0, 1);
        themed[3] = canvas::Fill{canvas::Shape::rect(12, 12, 5, 5), Color::role(ThemeRole::Text)};
        set_theme_palette(builtin_theme(false));
        const qel_spec::DrawList light = lower_canvas(themed);
        set_theme_palette(builtin_theme(true));
        const qel_spec::DrawList dark = lower_canvas(themed);
        EXPECT_NE(records(light)[3][8], records(dark)[3][8]);
        EXPECT_EQ(records(dark)[3][8], static_cast<double>(builtin_theme(true).role(ThemeRole::Text).to_argb32()));
    }).join();
}

// Layers begun inside layers, as deep as a hostile list likes: they lower in one pass (no call per
// level, which ran the stack out at some thousands under the sanitizers, and no scan to each one's
// end) to the records they always did. Only the eight outermost are kept and named, the canvas
// drawing those deeper as part of them; lowered again, the list is the same.
TEST(Lowering, LayersNestedDeeperThanEightAreLoweredAsTheirCommands) {
    constexpr std::size_t kDepth = 50'000;
    DrawCommands commands;
    for (std::size_t i = 0; i < kDepth; ++i) {
        commands.push_back(canvas::BeginLayer{canvas::Rect{0, 0, 40, 40}, {}, false});
        commands.push_back(canvas::Fill{canvas::Shape::rect(1, 1, 2, 2), Color::literal(red())});
    }
    for (std::size_t i = 0; i < kDepth; ++i) commands.push_back(canvas::EndLayer{});
    std::thread([&] {
        const qel_spec::DrawList first = lower_canvas(commands);
        const std::vector<double> ops = ops_of(first);
        ASSERT_EQ(ops.size(), 3 * kDepth);
        EXPECT_EQ(ops[0], ops[2]);
        EXPECT_NE(ops[0], ops[1]);
        EXPECT_EQ(ops[3 * kDepth - 1], ops[2 * kDepth]);
        ASSERT_EQ(first.layer_forms.size(), kDepth);
        for (std::size_t i = 0; i < 8; ++i) EXPECT_NE(first.layer_forms[i], 0u) << "layer " << i;
        for (std::size_t i = 8; i < kDepth; ++i) ASSERT_EQ(first.layer_forms[i], 0u) << "layer " << i;
        const qel_spec::DrawList again = lower_canvas(commands);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again.layer_forms, first.layer_forms);
    }).join();
}

// Layers holding half as much again as the kept lowerings may hold: pieces of eight layers each
// within the last around a long text, each layer's records holding the text again. They lower to
// their records as ever. The layers that fit are kept (the innermost of a piece first) and keep
// their numbers from one lowering to the next, the others are numbered 0 each time (not one in turn
// each frame); and a later list's layers are kept in place of those no list has brought since.
TEST(Lowering, LayersPastWhatTheKeptMayHoldLowerAsEverAndTheSameOnesAreKept) {
    constexpr std::size_t kText = std::size_t{1} << 20;
    constexpr int kDepth = 8;
    // The text, in each layer's records and once more in the innermost one's commands, is what a
    // piece holds at the least.
    constexpr std::size_t kPieces = 1 + kMostLoweredBytesKept * 3 / 2 / ((kDepth + 1) * kText);
    auto board = [](double shift) {
        DrawCommands commands;
        for (std::size_t i = 0; i < kPieces; ++i) {
            for (int k = 0; k < kDepth; ++k) {
                commands.push_back(
                    canvas::BeginLayer{canvas::Rect{static_cast<double>(i), shift, 10.0 + k, 10}, {}, false});
            }
            canvas::DrawText text;
            text.text = std::string(kText, static_cast<char>('a' + i % 26));
            commands.push_back(text);
            for (int k = 0; k < 3; ++k) {
                commands.push_back(canvas::Fill{canvas::Shape::rect(k, shift, 2, 2), Color::literal(red())});
            }
            for (int k = 0; k < kDepth; ++k) commands.push_back(canvas::EndLayer{});
        }
        return commands;
    };
    auto kept_of = [](const qel_spec::DrawList& list) {
        return static_cast<std::size_t>(std::count_if(list.layer_forms.begin(), list.layer_forms.end(),
                                                      [](std::uint64_t form) { return form != 0; }));
    };
    std::thread([&] {
        const DrawCommands commands = board(0);
        // Lowered on a thread of its own, nothing is kept before it.
        const qel_spec::DrawList first = lower_canvas(commands);
        EXPECT_LE(lowered_bytes_kept(), kMostLoweredBytesKept);
        ASSERT_EQ(first.layer_forms.size(), kPieces * kDepth);
        EXPECT_GT(kept_of(first), 0u);
        EXPECT_LT(kept_of(first), kPieces * kDepth);
        EXPECT_EQ(lowered_layers_kept(), kept_of(first));
        for (std::size_t i = 0; i < kPieces; ++i) {
            for (int k = 1; k < kDepth; ++k) {
                // Kept within one kept, as it was kept first.
                if (first.layer_forms[i * kDepth + k - 1] != 0) {
                    EXPECT_NE(first.layer_forms[i * kDepth + k], 0u) << "piece " << i << ", layer " << k;
                }
            }
        }

        const qel_spec::DrawList again = lower_canvas(commands);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again.layer_forms, first.layer_forms);

        // Every layer other than the first list's: without the first list's let go, none would be
        // kept.
        const DrawCommands later_commands = board(0.5);
        const qel_spec::DrawList later = lower_canvas(later_commands);
        EXPECT_LE(lowered_bytes_kept(), kMostLoweredBytesKept);
        EXPECT_GT(kept_of(later), kept_of(first) / 2);
        for (const std::uint64_t form : later.layer_forms) {
            if (form != 0) {
                EXPECT_EQ(std::count(first.layer_forms.begin(), first.layer_forms.end(), form), 0);
            }
        }
        forget_lowered_layers();
        EXPECT_EQ(lower_canvas(later_commands), later);
    }).join();
}

// Hostile lists (hostile_commands.hpp) lowered one after another on one thread, as a canvas meets
// them: each lowers to what it lowers to with nothing kept, again to the same, and what is kept stays
// within its budget however much their layers hold. Their words not a number compare as the same.
TEST(Lowering, HostileListsLowerAsWithNothingKeptWithinTheBudget) {
    auto same = [](const qel_spec::DrawList& a, const qel_spec::DrawList& b) {
        return a.strings == b.strings &&
               std::equal(a.ops.begin(), a.ops.end(), b.ops.begin(), b.ops.end(),
                          [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
    };
    std::thread([&] {
        for (const std::uint64_t seed : {37000666ull, 1ull, 2ull, 3ull, 4ull, 5ull, 6ull, 7ull}) {
            SCOPED_TRACE(seed);
            const DrawCommands commands = testing::HostileCommands(seed, 1920, 1080).make();
            const qel_spec::DrawList first = lower_canvas(commands);
            EXPECT_LE(lowered_bytes_kept(), kMostLoweredBytesKept);
            qel_spec::DrawList fresh;
            std::thread([&] { fresh = lower_canvas(commands); }).join();
            EXPECT_TRUE(same(first, fresh));
            EXPECT_TRUE(same(lower_canvas(commands), first));
        }
    }).join();
}

TEST(Lowering, AKeptLayerIsTakenOnlyForCommandsEqualInEveryField) {
    auto on_its_own = [](const DrawCommands& commands) {
        qel_spec::DrawList list;
        std::thread([&] { list = lower_canvas(commands); }).join();
        return list;
    };
    // One layer of each kind of shape the kept layers are compared by, each changed in turn by one
    // field: a layer lowered again must be what its own commands lower to.
    struct Fields {
        double rect_x = 1, radius = 2, ellipse_h = 3, line_y2 = 4, point_y = 5, alpha = 0.5, width = 1;
        std::size_t points = 3;
        bool role = false;
        double nan_x = kNaN;
        double stop_offset = 0.5, stop_alpha = 1, centre_x = 0.5, end_y = 1, dash = 0;
        std::size_t stops = 2;
        canvas::LineCap cap = canvas::LineCap::Butt;
    };
    auto layer = [](const Fields& f) {
        DrawCommands commands = {canvas::BeginLayer{canvas::Rect{0, 0, 50, 50}, {}, false}};
        const Color colour = f.role ? Color::role(ThemeRole::Text, f.alpha) : Color::literal(Rgba{1, 0, 0, f.alpha});
        commands.push_back(canvas::Fill{canvas::Shape::rect(f.rect_x, 1, 5, 5), colour});
        commands.push_back(canvas::Fill{canvas::Shape::rounded_rect(f.radius, 1, 1, 9, 9), colour});
        commands.push_back(canvas::Fill{canvas::Shape::ellipse(2, 2, 6, f.ellipse_h), colour});
        canvas::StrokeStyle style;
        style.width = f.width;
        commands.push_back(canvas::Stroke{canvas::Shape::line(0, 0, 9, f.line_y2), style, colour});
        std::vector<canvas::Point> points = {{1, 1}, {9, f.point_y}, {4, 8}, {f.nan_x, 2}};
        points.resize(f.points);
        commands.push_back(canvas::Fill{canvas::Shape::polygon(points), colour});
        std::vector<canvas::GradientStop> stops = {
            {0, Color::literal(red())}, {f.stop_offset, Color::literal(Rgba{0, 0, 1, f.stop_alpha})}, {1, colour}};
        stops.resize(f.stops);
        canvas::RadialGradient radial;
        radial.stops = stops;
        radial.center_x = f.centre_x;
        radial.center_y = 0.5;
        radial.radius = 0.5;
        commands.push_back(canvas::Fill{canvas::Shape::ellipse(1, 1, 8, 8), canvas::Paint(radial)});
        canvas::LinearGradient linear;
        linear.stops = stops;
        linear.end_x = 1;
        linear.end_y = f.end_y;
        canvas::StrokeStyle outline;
        outline.cap = f.cap;
        if (f.dash > 0) outline.dashes = {f.dash, 1};
        commands.push_back(canvas::Stroke{canvas::Shape::rect(1, 1, 8, 8), outline, canvas::Paint(linear)});
        commands.push_back(canvas::EndLayer{});
        return commands;
    };
    std::vector<std::pair<const char*, Fields>> cases = {{"the first", {}}};
    auto changed = [&](const char* what, auto&& change) {
        Fields f;
        change(f);
        cases.emplace_back(what, f);
        cases.emplace_back("the first again", Fields{});
    };
    changed("a rectangle moved", [](Fields& f) { f.rect_x = 1.0000001; });
    changed("a corner rounder", [](Fields& f) { f.radius = 2.5; });
    changed("an ellipse taller", [](Fields& f) { f.ellipse_h = 3.25; });
    changed("a line's end lower", [](Fields& f) { f.line_y2 = 4.5; });
    changed("a point moved", [](Fields& f) { f.point_y = 5.125; });
    changed("a point more", [](Fields& f) { f.points = 4; });
    changed("a point not a number there", [](Fields& f) { f.points = 4, f.nan_x = kNaN; });
    changed("a point a number there", [](Fields& f) { f.points = 4, f.nan_x = 3; });
    changed("a colour fainter", [](Fields& f) { f.alpha = 0.25; });
    changed("a colour a theme's", [](Fields& f) { f.role = true; });
    changed("a line wider", [](Fields& f) { f.width = 2; });
    changed("a stop further", [](Fields& f) { f.stop_offset = 0.625; });
    changed("a stop fainter", [](Fields& f) { f.stop_alpha = 0.75; });
    changed("a stop fewer", [](Fields& f) { f.stops = 1; });
    changed("a stop more", [](Fields& f) { f.stops = 3; });
    changed("a stop a theme's", [](Fields& f) { f.stops = 3, f.role = true; });
    changed("a gradient's centre moved", [](Fields& f) { f.centre_x = 0.25; });
    changed("a gradient's end moved", [](Fields& f) { f.end_y = 0.75; });
    changed("a line's ends round", [](Fields& f) { f.cap = canvas::LineCap::Round; });
    changed("a line dashed", [](Fields& f) { f.dash = 2; });
    changed("a line's dashes longer", [](Fields& f) { f.dash = 3; });
    std::thread([&] {
        const qel_spec::DrawList first = on_its_own(layer(Fields{}));
        for (const auto& [what, fields] : cases) {
            const DrawCommands commands = layer(fields);
            const qel_spec::DrawList alone = on_its_own(commands);
            EXPECT_EQ(lower_canvas(commands), alone) << what;
            // Each change is one the lowered list shows, or taking the kept one would pass unseen.
            if (std::string_view(what) != "the first" && std::string_view(what) != "the first again") {
                EXPECT_NE(alone, first) << what;
            }
        }
    }).join();
}

TEST(Lowering, AListLoweredOverAnEarlierOneIsWhatItsCommandsLowerTo) {
    auto outlines = [](int count, double x) {
        DrawCommands commands;
        for (int i = 0; i < count; ++i) {
            commands.push_back(canvas::Fill{canvas::Shape::polygon({{x + i, 10}, {40.125, 20}, {20, 45.5 + i}}),
                                            Color::literal(red())});
        }
        return commands;
    };
    DrawCommands layered = {canvas::BeginLayer{canvas::Rect{0, 0, 60, 60}, {}, false}};
    for (const canvas::DrawCommand& command : outlines(6, 1)) layered.push_back(command);
    layered.push_back(canvas::EndLayer{});
    canvas::LinearGradient gradient;
    gradient.stops = {{0, Color::literal(red())}, {1, Color::literal(Rgba{0, 0, 1, 0.5})}};
    layered.push_back(canvas::Fill{canvas::Shape::rect(0, 0, 5, 5), canvas::Paint(gradient)});
    std::thread([&] {
        qel_spec::DrawList reused;
        // Longer strings, then more of them, then fewer, shorter and none: what the earlier list
        // held never shows through.
        for (const auto& [what, commands] :
             {std::pair{"three outlines", outlines(3, 1)}, std::pair{"a layer and a gradient", layered},
              std::pair{"the layer kept", layered}, std::pair{"one outline", outlines(1, 100.0625)},
              std::pair{"none", DrawCommands{canvas::Save{}, canvas::Restore{}}},
              std::pair{"five outlines", outlines(5, 2)}}) {
            lower_canvas(commands, reused);
            EXPECT_EQ(reused, lower_canvas(commands)) << what;
        }
    }).join();
}

// Each layer's opening record is named in `layer_forms`: a layer lowered from the same commands as
// before keeps its number, whatever changes around it, and any change within it (its paint, its
// shape, its bounds) or a change of theme gives it another; a layer too small to keep, or never
// closed, is named 0. The numbers leave the list itself as it is.
TEST(Lowering, ALayerKeepsItsNumberWhileItsCommandsStayAndTakesAnotherWhenTheyChange) {
    struct Piece {
        double x = 10, width = 30, alpha = 1, point_y = 20;
        std::string stop = "blue";
    };
    // A board: a piece (a layer of four commands holding a part of its own), a small mark of two
    // commands, and an unclosed layer at its end.
    auto board = [](const Piece& piece, double after) {
        DrawCommands commands = {canvas::Fill{canvas::Shape::rect(0, 0, after, 3), Color::literal(red())}};
        commands.push_back(canvas::BeginLayer{canvas::Rect{piece.x, 10, piece.width, 30}, {}, true});
        commands.push_back(
            canvas::Fill{canvas::Shape::rect(piece.x, 10, 5, 5), Color::literal(Rgba{1, 0, 0, piece.alpha})});
        commands.push_back(
            canvas::Fill{canvas::Shape::polygon({{piece.x, 10}, {piece.x + 9, piece.point_y}, {piece.x + 2, 30}}),
                         Color::literal(red())});
        commands.push_back(canvas::BeginLayer{canvas::Rect{piece.x, 10, 20, 20}, {}, false});
        canvas::LinearGradient gradient;
        gradient.stops = {{0, Color::literal(red())},
                          {1, Color::literal(piece.stop == "blue" ? Rgba{0, 0, 1, 1} : Rgba{0, 1, 0, 1})}};
        for (int i = 0; i < 4; ++i) {
            commands.push_back(canvas::Fill{canvas::Shape::rect(piece.x + i, 12, 3, 3), canvas::Paint(gradient)});
        }
        commands.push_back(canvas::EndLayer{});
        commands.push_back(canvas::EndLayer{});
        commands.push_back(canvas::BeginLayer{canvas::Rect{0, 0, 5, 5}, {}, false});
        commands.push_back(canvas::Fill{canvas::Shape::rect(1, 1, 2, 2), Color::literal(red())});
        commands.push_back(canvas::EndLayer{});
        commands.push_back(canvas::BeginLayer{canvas::Rect{0, 0, 9, 9}, {}, false});
        for (int i = 0; i < 5; ++i) {
            commands.push_back(canvas::Fill{canvas::Shape::rect(i, 1, 2, 2), Color::literal(red())});
        }
        return commands;
    };
    struct Case {
        const char* what;
        Piece piece;
        double after;
        bool piece_kept, part_kept;
    };
    const std::vector<Case> cases = {
        {"the same commands", {}, 7, true, true},
        {"only what lies outside the piece changed", {}, 8, true, true},
        {"the piece's paint", {.alpha = 0.5}, 7, false, true},
        {"the piece's shape", {.point_y = 21}, 7, false, true},
        {"the part's paint within the piece", {.stop = "green"}, 7, false, false},
        {"the piece resized", {.width = 31}, 7, false, true},
        {"the piece moved, its part with it", {.x = 11}, 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::thread([&] {
            qel_spec::DrawList first, list;
            lower_canvas(board({}, 7), first);
            // Lowered over the first, as a canvas lowers each frame over the last one's list.
            list = first;
            lower_canvas(board(c.piece, c.after), list);
            for (const qel_spec::DrawList* lowered : {&first, &list}) {
                ASSERT_EQ(lowered->layer_forms.size(), 4u);
                EXPECT_NE(lowered->layer_forms[0], 0u);
                EXPECT_NE(lowered->layer_forms[1], 0u);
                EXPECT_NE(lowered->layer_forms[0], lowered->layer_forms[1]);
                // Too small to keep, and never closed.
                EXPECT_EQ(lowered->layer_forms[2], 0u);
                EXPECT_EQ(lowered->layer_forms[3], 0u);
            }
            EXPECT_EQ(list.layer_forms[0] == first.layer_forms[0], c.piece_kept);
            EXPECT_EQ(list.layer_forms[1] == first.layer_forms[1], c.part_kept);
            // The records are what the commands lower to on their own.
            qel_spec::DrawList fresh;
            std::thread([&] { fresh = lower_canvas(board(c.piece, c.after)); }).join();
            EXPECT_EQ(list, fresh);
            // A number names the same records in every lowering that gives it, on any thread.
            EXPECT_NE(fresh.layer_forms[0], list.layer_forms[0]);
        }).join();
    }
    // A change of theme lets every kept lowering go: the same commands come back under new numbers,
    // so that no picture painted in the old theme's colours is taken for them.
    std::thread([&] {
        set_theme_palette(builtin_theme(true));
        const qel_spec::DrawList before = lower_canvas(board({}, 7));
        EXPECT_EQ(lower_canvas(board({}, 7)).layer_forms, before.layer_forms);
        set_theme_palette(builtin_theme(false));
        const qel_spec::DrawList light = lower_canvas(board({}, 7));
        set_theme_palette(builtin_theme(true));
        const qel_spec::DrawList dark = lower_canvas(board({}, 7));
        EXPECT_NE(light.layer_forms[0], before.layer_forms[0]);
        EXPECT_NE(dark.layer_forms[0], light.layer_forms[0]);
        EXPECT_NE(dark.layer_forms[1], light.layer_forms[1]);
    }).join();
    // Letting the kept lowerings go does too, and leaves the records as they were.
    std::thread([&] {
        const qel_spec::DrawList before = lower_canvas(board({}, 7));
        EXPECT_GT(lowered_layers_kept(), 0u);
        forget_lowered_layers();
        EXPECT_EQ(lowered_layers_kept(), 0u);
        const qel_spec::DrawList after = lower_canvas(board({}, 7));
        EXPECT_EQ(after, before);
        EXPECT_NE(after.layer_forms[0], before.layer_forms[0]);
        EXPECT_NE(after.layer_forms[1], before.layer_forms[1]);
    }).join();
}

// A place keeps a few forms of its layer (a piece, the piece selected, the piece lit): a layer that
// comes back as any of them takes that form's number and records, in whatever order they come back,
// and a new form puts out the one shown longest ago.
TEST(Lowering, APlaceKeepsItsFormsInAnyOrderAndPutsOutTheOneShownLongestAgo) {
    auto piece = [](double alpha) {
        DrawCommands commands = {canvas::BeginLayer{canvas::Rect{0, 0, 20, 20}, {}, true}};
        for (int i = 0; i < 4; ++i) {
            commands.push_back(canvas::Fill{canvas::Shape::polygon({{0, 0}, {9, 2.5 * i}, {2, 9}}),
                                            Color::literal(Rgba{1, 0, 0, alpha})});
        }
        commands.push_back(canvas::EndLayer{});
        return commands;
    };
    std::thread([&] {
        std::map<double, std::uint64_t> number;
        qel_spec::DrawList list;
        // Lowered over the last list, as frames are, and each time what the commands lower to afresh.
        auto lower = [&](double alpha) {
            lower_canvas(piece(alpha), list);
            qel_spec::DrawList fresh;
            std::thread([&] { fresh = lower_canvas(piece(alpha)); }).join();
            EXPECT_EQ(list, fresh) << alpha;
            return list.layer_forms.at(0);
        };
        for (const double alpha : {0.25, 0.5, 0.75}) number[alpha] = lower(alpha);
        EXPECT_EQ(std::set<std::uint64_t>({number[0.25], number[0.5], number[0.75]}).size(), 3u);
        for (const double alpha : {0.75, 0.25, 0.5, 0.25, 0.75, 0.75, 0.5, 0.25, 0.75}) {
            EXPECT_EQ(lower(alpha), number[alpha]) << alpha;
        }
        // Shown last: 0.75, 0.25, 0.5 before them; a fourth form puts out 0.5 alone.
        const std::uint64_t fourth = lower(1);
        EXPECT_EQ(lower(0.75), number[0.75]);
        EXPECT_EQ(lower(0.25), number[0.25]);
        EXPECT_EQ(lower(1), fourth);
        EXPECT_NE(lower(0.5), number[0.5]);
    }).join();
}

TEST(TextAlignment, DecodesTheRecordWord) {
    struct Case {
        double word;
        std::uint8_t horizontal, vertical;
    };
    for (const Case& c :
         std::vector<Case>{{0, 0, 0}, {6, 1, 2}, {11, 2, 3}, {13, 2, 3}, {-4, 0, 0}, {kNaN, 0, 0}, {5.6, 1, 2}}) {
        auto [h, v] = decode_text_alignment(c.word);
        EXPECT_EQ(h, c.horizontal) << c.word;
        EXPECT_EQ(v, c.vertical) << c.word;
    }
}

}  // namespace
}  // namespace qel_spec
