// The replay loop: record framing, the string cursor, pending modifiers, offsets, the save stack,
// clips, transforms and blend modes.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"

namespace qel_raster {
namespace {

using testing::Canvas;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;
using testing::ListBuilder;
using testing::Pixel;

constexpr double kReplayTestInf = std::numeric_limits<double>::infinity();

bool near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    return std::abs(a.a - b.a) <= tolerance && std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST(ReplayFraming, RecordsAreNineWordsAndATrailingPartialRecordIsIgnored) {
    DrawList list = ListBuilder().op(0, {0, 0, 10, 10, 0, 0, 0, kRed}).op(0, {20, 0, 10, 10, 0, 0, 0, kGreen});
    list.ops.push_back(0);
    list.ops.push_back(40);
    ASSERT_EQ(list.ops.size(), 20u);
    Canvas canvas;
    canvas.replay(list);
    EXPECT_EQ(canvas.at(5, 5), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(25, 5), testing::kOpaqueGreen);
    EXPECT_EQ(canvas.inked(), 200);
}

TEST(ReplayFraming, EmptyListDrawsNothing) {
    Canvas canvas;
    canvas.replay({});
    EXPECT_EQ(canvas.inked(), 0);
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
}

TEST(ReplayFraming, UnknownCodesDrawNothingAndNaNReadsAsFillRect) {
    for (double code : {26.0, -1.0, 1e300, -kReplayTestInf}) {
        Canvas canvas;
        canvas.replay(ListBuilder().op(code, {0, 0, 100, 100, 5, 5, 5, kRed}));
        EXPECT_EQ(canvas.inked(), 0) << code;
    }
    Canvas canvas;
    canvas.replay(ListBuilder().op(kNaN, {10, 10, 20, 20, 0, 0, 0, kRed}));
    EXPECT_EQ(canvas.at(15, 15), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(35, 15), testing::kClear);
}

// Each string-taking record takes the next string, whether or not it draws, and only those do: a
// clip of kind 0 takes none, a path clip one. A record past the last string gets the empty string.
TEST(ReplayStrings, CursorAdvancesPerStringRecordAndRunsOutToEmpty) {
    DrawList list = ListBuilder()
                        .op(11, {1, 0, 0, 0, 0, 0, 0, kRed})
                        .text("0,0 10,0 10,10 0,10")
                        .op(17, {0, 0, 100, 100, 0, 0})
                        .op(99)
                        .op(15, {1, 0, 0, 0, 0, 0, 0, kGreen})
                        .text("M 20 0 L 30 0 L 30 10 L 20 10 Z")
                        .op(18, {0, 0, 10, 0, 1})
                        .text("M 60 0 L 70 0 L 70 10 L 60 10 Z")
                        .op(17, {1, 0, 0, 0, 0, 3})
                        .text("M 0 0 L 100 0 L 100 100 L 0 100 Z")
                        .op(15, {1, 0, 0, 0, 0, 0, 0, kBlue})
                        .text("M 40 0 L 50 0 L 50 10 L 40 10 Z")
                        .op(15, {1, 0, 0, 0, 0, 0, 0, kBlue})
                        .op(11, {1, 0, 0, 0, 0, 0, 0, kBlue});
    Canvas canvas;
    canvas.replay(list);
    EXPECT_EQ(canvas.at(5, 5), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(25, 5), testing::kOpaqueGreen);
    EXPECT_EQ(canvas.at(45, 5), testing::kOpaqueBlue);
    EXPECT_EQ(canvas.at(65, 5), testing::kClear);
    EXPECT_EQ(canvas.inked(), 300);
}

TEST(ReplayModifiers, GradientAppliesToTheNextDrawingRecordOnly) {
    DrawList list = ListBuilder()
                        .op(14, {0, 0, 1, 0, 2, 0})
                        .text("0,ffff0000 1,ff0000ff")
                        .op(0, {0, 0, 100, 10, 0, 0, 0, kWhite})
                        .op(0, {0, 20, 100, 10, 0, 0, 0, kGreen});
    Canvas canvas;
    canvas.replay(list);
    EXPECT_GT(canvas.at(2, 5).r, 240);
    EXPECT_GT(canvas.at(97, 5).b, 240);
    EXPECT_EQ(canvas.at(2, 25), testing::kOpaqueGreen);
    EXPECT_EQ(canvas.at(97, 25), testing::kOpaqueGreen);
}

TEST(ReplayModifiers, StrokeStyleLastsUntilTheNextStrokeRecord) {
    // Round caps reach half the line width beyond the end; the default butt caps do not.
    DrawList list = ListBuilder()
                        .op(18, {1, 0, 10, 0, 0})
                        .text("")
                        .op(0, {0, 90, 10, 10, 0, 0, 0, kRed})
                        .op(6, {20, 20, 80, 20, 0, 0, 10, kRed})
                        .op(6, {20, 60, 80, 60, 0, 0, 10, kRed});
    Canvas canvas;
    canvas.replay(list);
    EXPECT_EQ(canvas.at(17, 20), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(17, 60), testing::kClear);
    EXPECT_EQ(canvas.at(21, 60), testing::kOpaqueRed);
}

TEST(ReplayModifiers, OffsetsKeepTheExpectedCountAndLastOneRecord) {
    DrawList list = ListBuilder()
                        .op(20, {3})
                        .op(21, {0, 0, 30, 0, 60, 0, 90, 0})
                        .op(0, {0, 0, 10, 10, 0, 0, 0, kRed})
                        .op(0, {0, 50, 10, 10, 0, 0, 0, kGreen});
    Canvas canvas;
    canvas.replay(list);
    for (int x : {5, 35, 65}) EXPECT_EQ(canvas.at(x, 5), testing::kOpaqueRed) << x;
    EXPECT_EQ(canvas.at(95, 5), testing::kClear);
    EXPECT_EQ(canvas.at(5, 55), testing::kOpaqueGreen);
    EXPECT_EQ(canvas.at(35, 55), testing::kClear);
}

TEST(ReplayModifiers, OffsetsSurviveAStrokeStyleAndEndAtAnyOtherRecord) {
    // Dashes 4 on 4 along the top edge of a rectangle drawn at two offsets.
    DrawList dashed = ListBuilder()
                          .op(20, {2})
                          .op(21, {0, 0, 50, 0})
                          .op(18, {0, 0, 10, 0, 2})
                          .text("4 4")
                          .op(1, {5, 10, 40, 40, 0, 0, 2, kRed});
    Canvas canvas;
    canvas.replay(dashed);
    for (int shift : {0, 50}) {
        int on = canvas.inked(5 + shift, 10, 45 + shift, 11);
        EXPECT_GT(on, 12) << shift;
        EXPECT_LT(on, 28) << shift;
    }

    // An unknown code between the offsets and the drawing record ends the offsets.
    Canvas once;
    once.replay(ListBuilder().op(20, {2}).op(21, {0, 0, 50, 0}).op(99).op(0, {0, 0, 10, 10, 0, 0, 0, kRed}));
    EXPECT_EQ(once.at(5, 5), testing::kOpaqueRed);
    EXPECT_EQ(once.at(55, 5), testing::kClear);
}

TEST(ReplayModifiers, ANegativeOrNaNOffsetCountKeepsNoOffsets) {
    for (double count : {-1.0, kNaN}) {
        Canvas canvas;
        canvas.replay(ListBuilder().op(20, {count}).op(21, {30, 0, 60, 0}).op(0, {0, 0, 10, 10, 0, 0, 0, kRed}));
        EXPECT_EQ(canvas.at(5, 5), testing::kOpaqueRed) << count;
        EXPECT_EQ(canvas.inked(), 100) << count;
    }
}

TEST(ReplayModifiers, OffsetThatCannotBeAppliedSkipsOnlyThatCopy) {
    Canvas canvas;
    canvas.replay(
        ListBuilder().op(20, {3}).op(21, {kNaN, 0, 20, 0, kReplayTestInf, 0}).op(0, {0, 0, 10, 10, 0, 0, 0, kRed}));
    EXPECT_EQ(canvas.at(25, 5), testing::kOpaqueRed);
    EXPECT_EQ(canvas.inked(), 100);
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
}

TEST(ReplaySaveStack, RestoreBringsBackTheShadowAndUnmatchedRestoresAreIgnored) {
    DrawList list = ListBuilder()
                        .op(9)
                        .op(8)
                        .op(24, {20, 0, 0, 0, 0, 0, 0, testing::kBlack})
                        .op(9)
                        .op(9)
                        .op(0, {0, 0, 10, 10, 0, 0, 0, kRed});
    Canvas canvas;
    // The caller's own state below the list must survive the unmatched restores.
    cairo_save(canvas.cr());
    cairo_translate(canvas.cr(), 50, 0);
    canvas.replay(list);
    EXPECT_EQ(canvas.at(55, 5), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(75, 5), testing::kClear);
    EXPECT_EQ(canvas.at(5, 5), testing::kClear);
}

TEST(ReplaySaveStack, TransformsAndClipsEndAtTheirRestore) {
    DrawList list = ListBuilder()
                        .op(8)
                        .op(10, {2, 0, 0, 2, 10, 10})
                        .op(0, {0, 0, 10, 10, 0, 0, 0, kRed})
                        .op(17, {0, 0, 5, 5})
                        .op(0, {0, 0, 100, 100, 0, 0, 0, kGreen})
                        .op(9)
                        .op(0, {60, 60, 10, 10, 0, 0, 0, kBlue});
    Canvas canvas;
    canvas.replay(list);
    EXPECT_EQ(canvas.at(15, 15), testing::kOpaqueGreen);
    EXPECT_EQ(canvas.at(25, 25), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(31, 31), testing::kClear);
    EXPECT_EQ(canvas.at(65, 65), testing::kOpaqueBlue);
    EXPECT_EQ(canvas.inked(), 500);
}

// cairo fails the whole context for good when given a matrix it cannot invert; here such a
// transform only hides what is drawn under it, up to its Restore.
TEST(ReplaySaveStack, ATransformThatCollapsesSpaceHidesDrawingUntilItsRestore) {
    using Matrix = std::vector<double>;
    struct Case {
        const char* name;
        std::vector<Matrix> transforms;
    };
    std::vector<Case> cases = {
        {"zero", {{0, 0, 0, 0, 0, 0}}},
        {"flattened", {{0, 0, 0, 1, 0, 0}}},
        {"NaN scale", {{kNaN, 0, 0, 1, 0, 0}}},
        {"infinite translation", {{1, 0, 0, 1, kReplayTestInf, 0}}},
        {"product underflows", {{1e-160, 0, 0, 1e-160, 0, 0}, {1e-160, 0, 0, 1e-160, 0, 0}}},
    };
    for (const Case& c : cases) {
        ListBuilder builder;
        builder.op(8);
        for (const Matrix& m : c.transforms) builder.op(10, {m[0], m[1], m[2], m[3], m[4], m[5]});
        builder.op(0, {0, 0, 100, 100, 0, 0, 0, kRed}).op(17, {0, 0, 1, 1}).op(10, {1, 0, 0, 1, 0, 0});
        builder.op(9).op(0, {0, 0, 10, 10, 0, 0, 0, kGreen});
        Canvas canvas;
        canvas.replay(builder);
        EXPECT_EQ(canvas.at(5, 5), testing::kOpaqueGreen) << c.name;
        EXPECT_EQ(canvas.inked(), 100) << c.name;
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS) << c.name;
    }
}

TEST(ReplayClip, EachKindKeepsItsShape) {
    struct Probe {
        int x, y;
        bool inked;
    };
    struct Case {
        const char* name;
        DrawList list;
        std::vector<Probe> probes;
    };
    auto clipped = [](ListBuilder clip) { return clip.op(0, {0, 0, 100, 100, 0, 0, 0, kRed}).build(); };
    std::vector<Case> cases = {
        {"rectangle",
         clipped(ListBuilder().op(17, {20, 20, 40, 40, 0, 0})),
         {{30, 30, true}, {10, 30, false}, {70, 30, false}}},
        {"unknown kind is a rectangle",
         clipped(ListBuilder().op(17, {20, 20, 40, 40, 0, 9})),
         {{30, 30, true}, {10, 30, false}}},
        {"rounded rectangle",
         clipped(ListBuilder().op(17, {10, 10, 80, 80, 30, 1})),
         {{12, 12, false}, {50, 12, true}, {50, 50, true}}},
        {"ellipse",
         clipped(ListBuilder().op(17, {0, 25, 100, 50, 0, 2})),
         {{50, 50, true}, {3, 28, false}, {50, 20, false}, {95, 50, true}}},
        {"path, winding",
         clipped(ListBuilder()
                     .op(17, {1, 0, 0, 0, 0, 3})
                     .text("M 10 10 L 90 10 L 90 90 L 10 90 Z M 30 30 L 70 30 L 70 70 L 30 70 Z")),
         {{50, 50, true}, {20, 20, true}, {95, 95, false}}},
        {"path, even-odd",
         clipped(ListBuilder()
                     .op(17, {1, 0, 0, 0, 1, 3})
                     .text("M 10 10 L 90 10 L 90 90 L 10 90 Z M 30 30 L 70 30 L 70 70 L 30 70 Z")),
         {{50, 50, false}, {20, 20, true}}},
        {"polygon",
         clipped(ListBuilder().op(17, {1, 0, 0, 0, 0, 4}).text("0,0 100,0 0,100")),
         {{20, 20, true}, {80, 80, false}}},
        {"polygon without a valid pair",
         clipped(ListBuilder().op(17, {1, 0, 0, 0, 0, 4}).text("a,b 1")),
         {{20, 20, false}, {80, 80, false}}},
        {"path without a string", clipped(ListBuilder().op(17, {1, 0, 0, 0, 0, 3})), {{20, 20, false}}},
        {"degenerate ellipse", clipped(ListBuilder().op(17, {10, 10, 0, 80, 0, 2})), {{10, 50, false}}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.replay(c.list);
        for (const Probe& p : c.probes)
            EXPECT_EQ(canvas.alpha(p.x, p.y) > 0, p.inked) << c.name << " at " << p.x << "," << p.y;
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS) << c.name;
    }
}

// A path's text is read once and found again by the whole text: paths of texts as long as each
// other, more of them than are kept, filled and clipped by in turn, each frame again, each draw
// their own shape.
TEST(ReplayPaths, PathsOfTextsAsLongAsEachOtherAreEachDrawnAsTheirOwn) {
    auto square = [](int left) {
        char text[64];
        std::snprintf(text, sizeof text, "M %02d 10 L %02d 10 L %02d 30 L %02d 30 Z", left, left + 8, left + 8, left);
        return std::string(text);
    };
    for (int frame = 0; frame < 2; ++frame) {
        for (int i = 0; i < 10; ++i) {
            const std::string shape = square(9 * i + 1);
            // Filled, then clipped by before a box over the whole canvas is filled.
            for (const DrawList& list : {ListBuilder().op(15, {1, 0, 0, 0, 0, 0, 0, kRed}).text(shape).build(),
                                         ListBuilder()
                                             .op(17, {1, 0, 0, 0, 0, 3})
                                             .text(shape)
                                             .op(0, {0, 0, 100, 100, 0, 0, 0, kRed})
                                             .build()}) {
                Canvas canvas;
                canvas.replay(list);
                for (int j = 0; j < 10; ++j) {
                    EXPECT_EQ(canvas.alpha(9 * j + 5, 20) > 0, i == j)
                        << "frame " << frame << ", square " << i << ", probed at square " << j;
                }
            }
        }
    }
}

TEST(ReplayClip, EmptyPolygonClipHidesEverythingUntilTheRestoreAndTheFillRuleIsReset) {
    DrawList list = ListBuilder()
                        .op(8)
                        .op(17, {1, 0, 0, 0, 0, 4})
                        .text("nothing here")
                        .op(0, {0, 0, 100, 100, 0, 0, 0, kRed})
                        .op(9)
                        .op(8)
                        .op(17, {1, 0, 0, 0, 1, 3})
                        .text("M 0 0 L 100 0 L 100 100 L 0 100 Z")
                        // Nested squares of the same direction: the hole shows only if the even-odd rule leaked.
                        .op(15, {1, 0, 0, 0, 0, 0, 0, kGreen})
                        .text("M 10 10 L 90 10 L 90 90 L 10 90 Z M 30 30 L 70 30 L 70 70 L 30 70 Z")
                        .op(9);
    Canvas canvas;
    canvas.replay(list);
    EXPECT_EQ(canvas.at(5, 5), testing::kClear);
    EXPECT_EQ(canvas.at(20, 20), testing::kOpaqueGreen);
    EXPECT_EQ(canvas.at(50, 50), testing::kOpaqueGreen);
}

TEST(ReplayBlend, ModesMixWithWhatTheListDrewOnly) {
    constexpr double kGrey = 0xFF808080u;
    struct Case {
        double mode;
        Pixel expected;
    };
    std::vector<Case> cases = {
        {0, {255, 255, 0, 0}}, {1, {255, 128, 0, 0}},     {2, {255, 255, 128, 128}}, {3, {255, 255, 1, 1}},
        {4, {255, 128, 0, 0}}, {5, {255, 255, 128, 128}}, {6, {255, 255, 128, 128}}, {7, {0, 0, 0, 0}},
        {9, {255, 255, 0, 0}}, {-1, {255, 255, 0, 0}},    {kNaN, {255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        // The widget behind the canvas: blue, which no mode may mix in.
        cairo_set_source_rgb(canvas.cr(), 0, 0, 1);
        cairo_paint(canvas.cr());
        canvas.replay(ListBuilder()
                          .op(0, {0, 0, 50, 100, 0, 0, 0, kGrey})
                          .op(25, {c.mode})
                          .op(0, {0, 0, 50, 100, 0, 0, 0, kRed}));
        Pixel mixed = canvas.at(25, 50);
        Pixel expected = c.expected.a == 0 ? testing::kOpaqueBlue : c.expected;
        EXPECT_TRUE(near(mixed, expected)) << "mode " << c.mode << ": " << mixed << " expected " << expected;
        EXPECT_EQ(canvas.at(75, 50), testing::kOpaqueBlue) << c.mode;
    }
}

// Saves left open stay on the caller's context without a group; with one, they are restored
// before the group is painted, clip and all.
TEST(ReplayBlend, GroupIsPushedOnlyForANonZeroModeAndUnwindsOpenSaves) {
    double x1, y1, x2, y2;
    Canvas plain;
    plain.replay(ListBuilder().op(25, {0}).op(8).op(17, {0, 0, 10, 10}));
    cairo_clip_extents(plain.cr(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, 10);

    Canvas grouped;
    grouped.replay(ListBuilder().op(8).op(17, {0, 0, 10, 10}).op(0, {0, 0, 100, 100, 0, 0, 0, kRed}).op(25, {2}).op(8));
    cairo_clip_extents(grouped.cr(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, 100);
    EXPECT_EQ(grouped.at(5, 5), testing::kOpaqueRed);
    EXPECT_EQ(grouped.at(15, 15), testing::kClear);
    EXPECT_EQ(cairo_status(grouped.cr()), CAIRO_STATUS_SUCCESS);
}

TEST(ReplayBlend, RestoreBringsBackTheOperator) {
    Canvas canvas;
    canvas.replay(ListBuilder()
                      .op(0, {0, 0, 100, 100, 0, 0, 0, kRed})
                      .op(8)
                      .op(25, {7})
                      .op(0, {0, 0, 50, 100, 0, 0, 0, kGreen})
                      .op(9)
                      .op(0, {50, 0, 50, 100, 0, 0, 0, kGreen}));
    EXPECT_EQ(canvas.at(25, 50), testing::kClear);
    EXPECT_EQ(canvas.at(75, 50), testing::kOpaqueGreen);
}

// Records whose numbers cairo would choke on (an abort on a NaN arc angle, a hang on an arc of
// many turns or an enormous radius, a context failed by an invalid dash list or matrix) draw what
// they can and leave the context usable for the record after them.
TEST(ReplayRobustness, BadNumbersNeverStopTheListOrPoisonTheContext) {
    struct Case {
        const char* name;
        DrawList list;
    };
    std::vector<Case> cases = {
        {"arc NaN start", ListBuilder().op(5, {10, 10, 50, 50, kNaN, 90, 2, kRed})},
        {"arc NaN sweep", ListBuilder().op(5, {10, 10, 50, 50, 0, kNaN, 2, kRed})},
        {"arc infinite sweep", ListBuilder().op(5, {10, 10, 50, 50, 0, kReplayTestInf, 2, kRed})},
        {"arc of many turns", ListBuilder().op(5, {10, 10, 50, 50, 0, 1e300, 2, kRed})},
        {"arc of huge start", ListBuilder().op(5, {10, 10, 50, 50, 1e300, 90, 2, kRed})},
        {"arc enormous radius", ListBuilder().op(5, {0, 0, 1e300, 1e300, 0, 90, 2, kRed})},
        {"arc infinite box", ListBuilder().op(5, {0, 0, kReplayTestInf, kReplayTestInf, 0, 360, 2, kRed})},
        {"ellipse without width",
         ListBuilder().op(3, {10, 10, 0, 50, 0, 0, 0, kRed}).op(4, {10, 10, 50, 0, 0, 0, 2, kRed})},
        {"ellipse NaN box", ListBuilder().op(3, {kNaN, 10, kNaN, 50, 0, 0, 0, kRed})},
        {"ellipse enormous box",
         ListBuilder().op(3, {0, 0, 1e300, 1e300, 0, 0, 0, kRed}).op(3, {0, 0, 1e200, 1e200, 0, 0, 0, kRed})},
        {"rounded rect enormous", ListBuilder()
                                      .op(2, {0, 0, 1e300, 1e300, 1e300, 0, 0, kRed})
                                      .op(13, {0, 0, kReplayTestInf, kReplayTestInf, kReplayTestInf, 0, 2, kRed})},
        {"rounded rect NaN radius", ListBuilder().op(2, {0, 0, 50, 50, kNaN, 0, 0, kRed})},
        {"negative dash", ListBuilder().op(18, {0, 0, 10, 0, 2}).text("-1 2").op(1, {10, 10, 50, 50, 0, 0, 2, kRed})},
        {"zero dashes", ListBuilder().op(18, {0, 0, 10, 0, 2}).text("0 0").op(1, {10, 10, 50, 50, 0, 0, 2, kRed})},
        {"NaN dashes and miter",
         ListBuilder().op(18, {kNaN, kNaN, kNaN, kNaN, 2}).text("nan 2").op(1, {10, 10, 50, 50, 0, 0, 2, kRed})},
        {"NaN line width",
         ListBuilder().op(1, {10, 10, 50, 50, 0, 0, kNaN, kRed}).op(6, {0, 0, 50, 50, 0, 0, -5, kRed})},
        {"path NaN and infinities", ListBuilder()
                                        .op(15, {1, 0, 0, 0, 0, 1, 0, kRed})
                                        .text("M nan nan L inf 1 C 1 nan -inf 2 3 4 Q 1e400 0 2 2 Z")},
        {"polygon NaN", ListBuilder().op(12, {1, 0, 0, 0, 0, 0, 2, kRed}).text("nan,nan inf,1 1,-inf")},
        {"NaN rectangle",
         ListBuilder().op(0, {kNaN, kNaN, kNaN, kNaN, 0, 0, 0, kRed}).op(8).op(17, {kNaN, 0, kReplayTestInf, 1}).op(9)},
        {"radial gradient on an empty box",
         ListBuilder().op(14, {0.5, 0.5, 0.5, 0, 1, 1}).text("0,ffff0000").op(0, {10, 10, 0, 0, 0, 0, 0, kWhite})},
        {"radial gradient NaN", ListBuilder()
                                    .op(14, {kNaN, kNaN, kNaN, 0, 1, 1})
                                    .text("nan,ffff0000")
                                    .op(0, {10, 10, 20, 20, 0, 0, 0, kWhite})},
        {"conic gradient NaN start", ListBuilder()
                                         .op(14, {0.5, 0.5, kNaN, 0, 1, 2})
                                         .text("0,ffff0000 1,ff0000ff")
                                         .op(0, {10, 10, 20, 20, 0, 0, 0, kWhite})},
        {"conic gradient NaN stops", ListBuilder()
                                         .op(14, {0.5, 0.5, 0, 0, 1, 2})
                                         .text("nan,ffff0000 nan,ff0000ff 0.5,ff00ff00")
                                         .op(4, {10, 10, 20, 20, 0, 0, 3, kWhite})},
        {"conic gradient enormous box", ListBuilder()
                                            .op(14, {0.5, 0.5, 0, 0, 1, 2})
                                            .text("0,ffff0000 1,ff0000ff")
                                            .op(0, {-1e300, -1e300, 2e300, 2e300, 0, 0, 0, kWhite})},
        {"linear gradient NaN", ListBuilder()
                                    .op(14, {kNaN, 0, 1, kReplayTestInf, 1, 0})
                                    .text("nan,ffff0000 inf,ff0000ff")
                                    .op(0, {10, 10, 20, 20, 0, 0, 0, kWhite})},
        {"shadow extreme values", ListBuilder()
                                      .op(24, {kNaN, kReplayTestInf, kReplayTestInf, 0, 0, 0, 0, kRed})
                                      .op(0, {10, 10, 20, 20, 0, 0, 0, kRed})
                                      .op(24, {1e300, -1e300, 1e300, 0, 0, 0, 0, kRed})
                                      .op(0, {10, 10, 20, 20, 0, 0, 0, kRed})},
        {"shadow on an enormous shape",
         ListBuilder().op(24, {2, 2, 3, 0, 0, 0, 0, kRed}).op(3, {-1e9, -1e9, 2e9, 2e9, 0, 0, 0, kRed})},
        {"text size NaN and negative", ListBuilder()
                                           .op(7, {10, 10, 0, 0, kNaN, 0, 0, kRed})
                                           .text("a")
                                           .op(7, {10, 10, 0, 0, -12, 5, 0, kRed})
                                           .text("b")},
        {"text at NaN", ListBuilder().op(7, {kNaN, kReplayTestInf, 0, 0, 12, 6, 0, kRed}).text("d")},
        {"image record without a table",
         ListBuilder().op(23, {kNaN, 0, kReplayTestInf, 1}).op(22, {kNaN, 0, 10, 10, 1, kNaN})},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        DrawList list = c.list;
        list.ops.insert(list.ops.end(), {0, 90, 90, 10, 10, 0, 0, 0, kGreen});
        canvas.replay(list);
        canvas.replay(list, 2);
        EXPECT_EQ(canvas.at(95, 95), testing::kOpaqueGreen) << c.name;
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS) << c.name;
    }
}

}  // namespace
}  // namespace qel_raster
