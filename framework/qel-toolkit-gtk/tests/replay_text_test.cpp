// Canvas text: the font description and placement by alignment code.

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_toolkit_gtk {
namespace {

using testing::Canvas;
using testing::kBlue;
using testing::kRed;
using testing::ListBuilder;

TEST(FontDescription, WeightClassesMapToPangoWeights) {
    struct Case {
        double css;
        PangoWeight pango;
    };
    std::vector<Case> cases = {
        {0, PANGO_WEIGHT_NORMAL},   {-5, PANGO_WEIGHT_NORMAL},      {std::nan(""), PANGO_WEIGHT_NORMAL},
        {100, PANGO_WEIGHT_THIN},   {200, PANGO_WEIGHT_ULTRALIGHT}, {300, PANGO_WEIGHT_LIGHT},
        {400, PANGO_WEIGHT_NORMAL}, {500, PANGO_WEIGHT_MEDIUM},     {600, PANGO_WEIGHT_SEMIBOLD},
        {700, PANGO_WEIGHT_BOLD},   {800, PANGO_WEIGHT_ULTRABOLD},  {900, PANGO_WEIGHT_HEAVY},
        {1, PANGO_WEIGHT_THIN},     {649, PANGO_WEIGHT_SEMIBOLD},   {650, PANGO_WEIGHT_BOLD},
        {1e9, PANGO_WEIGHT_HEAVY},
    };
    for (const Case& c : cases) {
        FontDescription font = font_description({"", c.css, false}, 12);
        EXPECT_EQ(pango_font_description_get_weight(font.get()), c.pango) << c.css;
    }
}

TEST(FontDescription, FamilyStyleAndAbsoluteSize) {
    FontDescription styled = font_description({"DejaVu Serif", 700, true}, 20);
    EXPECT_STREQ(pango_font_description_get_family(styled.get()), "DejaVu Serif");
    EXPECT_EQ(pango_font_description_get_style(styled.get()), PANGO_STYLE_ITALIC);
    EXPECT_EQ(pango_font_description_get_size(styled.get()), 20 * PANGO_SCALE);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(styled.get()));

    // Without GTK running there is no desktop font to take the family from.
    FontDescription plain = font_description({}, 12.5);
    EXPECT_EQ(pango_font_description_get_set_fields(plain.get()) & PANGO_FONT_MASK_FAMILY, 0);
    EXPECT_EQ(pango_font_description_get_style(plain.get()), PANGO_STYLE_NORMAL);
    EXPECT_EQ(pango_font_description_get_size(plain.get()), 12800);

    struct Case {
        double size;
        int units;
    };
    for (const Case& c : std::vector<Case>{{-3, 0}, {std::nan(""), 0}, {1e300, INT_MAX}, {0, 0}}) {
        FontDescription font = font_description({}, c.size);
        EXPECT_EQ(pango_font_description_get_size(font.get()), c.units) << c.size;
    }
}

TEST(CanvasText, DrawsInTheRecordColourFromTheTopLeftCorner) {
    Canvas canvas(200, 100);
    canvas.replay(ListBuilder().op(7, {10, 10, 0, 0, 20, 0, 0, kBlue}).text("Hello"));
    Canvas::Extent ink = canvas.ink_extent();
    EXPECT_GE(ink.x0, 10);
    EXPECT_LT(ink.x0, 16);
    EXPECT_GE(ink.y0, 10);
    EXPECT_LT(ink.y1, 40);
    EXPECT_GT(ink.x1, 50);
    EXPECT_GT(canvas.inked(), 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            testing::Pixel p = canvas.at(x, y);
            ASSERT_TRUE(p.r == 0 && p.g == 0) << x << "," << y;
        }
    }
}

TEST(CanvasText, EmptyTextAndMissingStringDrawNothing) {
    Canvas canvas;
    canvas.replay(ListBuilder().op(7, {10, 10, 0, 0, 20, 0, 0, kBlue}).text("").op(7, {10, 10, 0, 0, 20, 5, 0, kBlue}));
    EXPECT_EQ(canvas.inked(), 0);
}

// "H" has no descender, so the bottom of its ink is the baseline.
TEST(CanvasText, AlignmentCodesPlaceTheLogicalBoxOnThePoint) {
    auto extent = [](double code) {
        Canvas canvas(240, 120);
        canvas.replay(ListBuilder().op(7, {120, 60, 0, 0, 24, code, 0, kRed}).text("HHHH"));
        return canvas.ink_extent();
    };
    Canvas::Extent start_top = extent(0);
    int width = start_top.x1 - start_top.x0;
    int cap_height = start_top.y1 - start_top.y0;
    EXPECT_GE(start_top.x0, 120);
    EXPECT_GE(start_top.y0, 60);

    Canvas::Extent end_top = extent(8);
    EXPECT_LE(end_top.x1, 121);
    EXPECT_GE(end_top.x1, 114);
    EXPECT_EQ(end_top.y0, start_top.y0);

    Canvas::Extent centre_top = extent(4);
    EXPECT_NEAR((centre_top.x0 + centre_top.x1) / 2.0, 120, 2);

    Canvas::Extent middle = extent(1);
    EXPECT_LT(middle.y0, 60);
    EXPECT_GT(middle.y1, 60);
    EXPECT_EQ(middle.x0, start_top.x0);

    Canvas::Extent baseline = extent(2);
    EXPECT_NEAR(baseline.y1, 60, 1);

    Canvas::Extent bottom = extent(3);
    EXPECT_LT(bottom.y1, baseline.y1);
    EXPECT_EQ(bottom.y1 - bottom.y0, cap_height);

    Canvas::Extent centre_baseline = extent(6);
    EXPECT_NEAR((centre_baseline.x0 + centre_baseline.x1) / 2.0, 120, 2);
    EXPECT_NEAR(centre_baseline.y1, 60, 1);
    EXPECT_EQ(centre_baseline.x1 - centre_baseline.x0, width);

    // Out-of-range codes clamp: 12 and above read as 11 (end, bottom), negatives as 0.
    Canvas::Extent end_bottom = extent(11);
    for (double code : {12.0, 1e9, 11.4}) {
        Canvas::Extent clamped = extent(code);
        EXPECT_EQ(clamped.x1, end_bottom.x1) << code;
        EXPECT_EQ(clamped.y1, end_bottom.y1) << code;
    }
    EXPECT_EQ(extent(-3).x0, start_top.x0);
    EXPECT_EQ(extent(-3).y0, start_top.y0);
    EXPECT_EQ(extent(5.6).y1, baseline.y1);  // rounds to 6
}

TEST(CanvasText, SizeIsInUserUnits) {
    auto height = [](double scale) {
        Canvas canvas(200, 120);
        cairo_scale(canvas.cr(), scale, scale);
        canvas.replay(ListBuilder().op(7, {5, 5, 0, 0, 20, 0, 0, kRed}).text("H"));
        Canvas::Extent ink = canvas.ink_extent(128);
        return ink.y1 - ink.y0;
    };
    int single = height(1);
    EXPECT_GT(single, 10);
    EXPECT_NEAR(height(2), 2 * single, 2);
}

TEST(CanvasText, TextStyleAppliesOnlyToTextThatFollowsIt) {
    auto draw = [](ListBuilder list) {
        auto canvas = std::make_unique<Canvas>(200, 60);
        canvas->replay(list.op(7, {5, 5, 0, 0, 24, 0, 0, kRed}).text("Weigh"));
        return canvas;
    };
    auto plain = draw(ListBuilder());
    auto heavy = draw(ListBuilder().op(19, {900, 0}).text(""));
    auto dropped = draw(ListBuilder().op(19, {900, 0}).text("").op(0, {0, 0, 0, 0, 0, 0, 0, kRed}));
    EXPECT_GT(heavy->inked(), plain->inked() + 50);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) ASSERT_EQ(dropped->at(x, y), plain->at(x, y)) << x << "," << y;
    }
}

TEST(CanvasText, AStyleLastsForOneTextAndTheNextUnstyledTextIsPlain) {
    // A heavy italic heading, then a line with no style of its own, as a list of labels draws them.
    Canvas styled_first(200, 80);
    styled_first.replay(ListBuilder()
                            .op(19, {900, 1})
                            .text("")
                            .op(7, {5, 5, 0, 0, 24, 0, 0, kRed})
                            .text("Weigh")
                            .op(7, {5, 45, 0, 0, 24, 0, 0, kRed})
                            .text("Weigh"));
    Canvas plain(200, 80);
    plain.replay(ListBuilder().op(7, {5, 45, 0, 0, 24, 0, 0, kRed}).text("Weigh"));
    EXPECT_GT(styled_first.inked(0, 0, 200, 40), plain.inked(0, 40, 200, 80) + 50);
    for (int y = 40; y < 80; ++y) {
        for (int x = 0; x < 200; ++x) ASSERT_EQ(styled_first.at(x, y), plain.at(x, y)) << x << "," << y;
    }
}

TEST(CanvasText, CastsAShadowLikeAnyDrawingRecord) {
    Canvas canvas(200, 100);
    canvas.replay(ListBuilder()
                      .op(24, {0, 50, 0, 0, 0, 0, 0, testing::kBlack})
                      .op(7, {10, 5, 0, 0, 20, 0, 0, kRed})
                      .text("Hello"));
    EXPECT_GT(canvas.inked(0, 0, 200, 45), 50);
    EXPECT_EQ(canvas.inked(0, 0, 200, 45), canvas.inked(0, 50, 200, 95));
}

// A text is laid out once and its layout kept for the next time it is drawn; drawn again at another
// size, or onto a target with other font options, it draws what it draws the first time (a thread
// of its own keeps no layouts yet).
TEST(CanvasText, ATextDrawnAgainDrawsAsItsFirstDrawing) {
    auto draw = [](double size, bool antialiased) {
        auto canvas = std::make_unique<Canvas>(220, 80);
        if (!antialiased) {
            qel::CairoFontOptions options(cairo_font_options_create());
            cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_NONE);
            cairo_set_font_options(canvas->cr(), options.get());
        }
        canvas->replay(ListBuilder().op(7, {5, 5, 0, 0, size, 0, 0, kRed}).text("Weigh 8"));
        return canvas;
    };
    auto in_a_fresh_thread = [&](double size, bool antialiased) {
        std::unique_ptr<Canvas> drawn;
        std::thread([&] { drawn = draw(size, antialiased); }).join();
        return drawn;
    };
    auto partly_covered = [](const Canvas& canvas) {
        int partial = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) partial += canvas.alpha(x, y) > 0 && canvas.alpha(x, y) < 255;
        }
        return partial;
    };
    struct Step {
        double size;
        bool antialiased;
    };
    for (const Step& step : std::vector<Step>{{40, true}, {12, true}, {40, false}, {40, true}, {24, false}}) {
        auto again = draw(step.size, step.antialiased);
        auto first = in_a_fresh_thread(step.size, step.antialiased);
        ASSERT_GT(first->inked(), 20) << step.size;
        EXPECT_EQ(partly_covered(*again) > 0, step.antialiased) << step.size;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 220; ++x) {
                ASSERT_EQ(again->at(x, y), first->at(x, y))
                    << step.size << " " << step.antialiased << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
