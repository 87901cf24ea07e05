// Canvas text: the font description and placement by alignment code.

#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "canvas_fixture.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster {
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

// A text under a transformation that turns or slants it is filled from its glyphs' outlines; it
// must read as the same glyphs cairo shows through the same transformation, at any turn, slant,
// size and pixel density: the same ink in the same place, pixels apart only where the font's
// hinting moves an edge by a part of a pixel. A text that is only scaled and moved is cairo's own.
TEST(CanvasText, ATurnedTextReadsAsCairosOwnGlyphs) {
    struct Case {
        const char* name;
        double angle, slant, size;
        int device_scale;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"a ball's number turned", 0.6, 0, 18, 1, "15"},
        {"turned and foreshortened", -1.1, 0.35, 14, 1, "8"},
        {"turned at twice the pixels", 2.4, 0, 12, 2, "12"},
        {"a word turned upside down", std::numbers::pi, 0, 22, 1, "Weigh 8"},
        {"slanted only", 0, 0.5, 20, 2, "Quindle"},
        {"only scaled and moved", 0, 0, 17.5, 1, "Weigh 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_matrix_t turn;
        cairo_matrix_init(&turn, std::cos(c.angle), std::sin(c.angle), -std::sin(c.angle) + c.slant, std::cos(c.angle),
                          60, 50);
        Canvas painted(120, 100, c.device_scale);
        painted.replay(ListBuilder()
                           .op(10, {turn.xx, turn.yx, turn.xy, turn.yy, turn.x0, turn.y0})
                           .op(7, {0, 0, 0, 0, c.size, 5, 0, kBlack})
                           .text(c.text));

        // Cairo's own glyphs: the layout made as the replay makes it, at the layout size with no
        // transformation, then shown through the same transformation, centred on the same point.
        Canvas reference(120, 100, c.device_scale);
        cairo_t* cr = reference.cr();
        PangoLayout* layout = pango_cairo_create_layout(cr);
        FontDescription font = font_description({}, kCanvasLayoutSize);
        pango_layout_set_font_description(layout, font.get());
        pango_layout_set_text(layout, c.text, -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double factor = c.size / kCanvasLayoutSize;
        cairo_transform(cr, &turn);
        cairo_translate(cr, -logical.width * factor / PANGO_SCALE / 2, -logical.height * factor / PANGO_SCALE / 2);
        cairo_scale(cr, factor, factor);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_surface_flush(reference.surface());

        long ink = 0, reference_ink = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                ink += painted.alpha(x, y);
                reference_ink += reference.alpha(x, y);
            }
        }
        ASSERT_GT(reference_ink, 255 * 20);
        if (c.angle == 0 && c.slant == 0) {
            for (int y = 0; y < painted.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x)
                    ASSERT_EQ(painted.at(x, y), reference.at(x, y)) << x << "," << y;
            }
            continue;
        }
        // The same amount of ink within a few hundredths, and each well-inked pixel of either lies
        // within a pixel of ink of the other: the font's hinting moves a stem by less than a pixel.
        EXPECT_NEAR(static_cast<double>(ink) / static_cast<double>(reference_ink), 1.0, 0.1);
        auto strays = [](const Canvas& from, const Canvas& to) {
            int count = 0;
            for (int y = 1; y + 1 < from.height(); ++y) {
                for (int x = 1; x + 1 < from.width(); ++x) {
                    if (from.alpha(x, y) < 128) continue;
                    int near = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) near = std::max(near, to.alpha(x + dx, y + dy));
                    }
                    count += near < 64;
                }
            }
            return count;
        };
        EXPECT_EQ(strays(painted, reference), 0);
        EXPECT_EQ(strays(reference, painted), 0);
        const Canvas::Extent a = painted.ink_extent(96), b = reference.ink_extent(96);
        EXPECT_NEAR(a.x0, b.x0, 1);
        EXPECT_NEAR(a.x1, b.x1, 1);
        EXPECT_NEAR(a.y0, b.y0, 1);
        EXPECT_NEAR(a.y1, b.y1, 1);
    }
}

// Three or more copies of a text at one turn (a glow's copies around a tilted label, its shadow) are
// laid from the font's glyphs rasterised once at that turn: the pixels of cairo's own glyphs shown
// as many times, whether the copies share one transformation or each is turned alike on its own.
TEST(CanvasText, CopiesOfATextAtOneTurnAreCairosOwnGlyphs) {
    const double angle = -0.12, size = 26;
    const std::vector<double> offsets = {-1.5, 1.5, 0.4};
    cairo_matrix_t turn;
    cairo_matrix_init(&turn, std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 110, 50);
    const std::initializer_list<double> turned = {turn.xx, turn.yx, turn.xy, turn.yy, turn.x0, turn.y0};
    struct Case {
        const char* name;
        bool each_on_its_own;
    };
    for (const Case& c : {Case{"under one turn", false}, Case{"each turned alike", true}}) {
        SCOPED_TRACE(c.name);
        ListBuilder list;
        if (!c.each_on_its_own) list.op(10, turned);
        for (double dx : offsets) {
            if (c.each_on_its_own) list.op(8).op(10, turned);
            list.op(7, {dx, 0, 0, 0, size, 5, 0, kBlack}).text("Perfect");
            if (c.each_on_its_own) list.op(9);
        }
        Canvas painted(220, 100, 1);
        painted.replay(list);

        Canvas reference(220, 100, 1);
        cairo_t* cr = reference.cr();
        PangoLayout* layout = pango_cairo_create_layout(cr);
        FontDescription font = font_description({}, kCanvasLayoutSize);
        pango_layout_set_font_description(layout, font.get());
        pango_layout_set_text(layout, "Perfect", -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double factor = size / kCanvasLayoutSize;
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        for (double dx : offsets) {
            cairo_save(cr);
            cairo_transform(cr, &turn);
            cairo_translate(cr, dx - logical.width * factor / PANGO_SCALE / 2,
                            -logical.height * factor / PANGO_SCALE / 2);
            cairo_scale(cr, factor, factor);
            cairo_move_to(cr, 0, 0);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
        }
        g_object_unref(layout);
        cairo_surface_flush(reference.surface());

        long ink = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                ink += painted.alpha(x, y);
                ASSERT_EQ(painted.at(x, y), reference.at(x, y)) << x << "," << y;
            }
        }
        EXPECT_GT(ink, 255 * 40);
    }
}

}  // namespace
}  // namespace qel_raster
