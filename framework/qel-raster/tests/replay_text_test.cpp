// Canvas text: the font description and placement by alignment code.

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "canvas_fixture.hpp"
#include "image_sampling.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster {
namespace {

using testing::Canvas;
using testing::kBlack;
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

// A text far larger than the font library takes glyph sizes for (65,536 pixels and up), or than
// cairo rasterises glyphs at in good time, is drawn from its glyphs' outlines where it lies: the
// canvas placed across the left edge of an "H"'s left stem, at the middle of its height, is clear
// left of where the layout's outline puts that edge and covered right of it.
TEST(CanvasText, ATextTooLargeToRasteriseIsFilledWhereItLies) {
    // The layout's outline, and where it first crosses the line through the middle of its ink.
    Canvas probe(1, 1);
    PangoLayout* layout = pango_cairo_create_layout(probe.cr());
    FontDescription font = font_description({}, kCanvasLayoutSize);
    pango_layout_set_font_description(layout, font.get());
    pango_layout_set_text(layout, "H", -1);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    const double middle = (ink.y + ink.height / 2.0) / PANGO_SCALE;
    cairo_move_to(probe.cr(), 0, 0);
    pango_cairo_layout_path(probe.cr(), layout);
    g_object_unref(layout);
    qel::CairoPath flat(cairo_copy_path_flat(probe.cr()));
    double edge_x = std::numeric_limits<double>::infinity(), from_x = 0, from_y = 0;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        if (flat->data[i].header.type == CAIRO_PATH_CLOSE_PATH) continue;
        const double to_x = flat->data[i + 1].point.x, to_y = flat->data[i + 1].point.y;
        if (flat->data[i].header.type == CAIRO_PATH_LINE_TO && (from_y - middle) * (to_y - middle) < 0) {
            edge_x = std::fmin(edge_x, from_x + (middle - from_y) / (to_y - from_y) * (to_x - from_x));
        }
        from_x = to_x;
        from_y = to_y;
    }
    ASSERT_TRUE(std::isfinite(edge_x));

    struct Case {
        double size;
        int device_scale;
    };
    for (const Case& c : std::vector<Case>{{2000, 1}, {20000, 1}, {131072, 1}, {131072, 2}, {1e6, 1}, {1e9, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.size << " at " << c.device_scale << " pixels a unit");
        const double factor = c.size / kCanvasLayoutSize;
        // The stem's edge at x = 100, the middle of its height at y = 50.
        Canvas canvas(200, 100, c.device_scale);
        canvas.replay(
            ListBuilder().op(7, {100 - edge_x * factor, 50 - middle * factor, 0, 0, c.size, 0, 0, kBlue}).text("H"));
        const int edge = 100 * c.device_scale, off = 2;
        for (int row = 0; row < canvas.height(); ++row) {
            for (int column = 0; column < edge + 60 * c.device_scale; ++column) {
                if (column < edge - off) {
                    ASSERT_EQ(canvas.alpha(column, row), 0) << column << "," << row;
                } else if (column >= edge + off) {
                    ASSERT_EQ(canvas.alpha(column, row), 255) << column << "," << row;
                }
            }
        }
    }
}

// A text keeps its shape and place on either side of the size above which it is filled from its
// glyphs' outlines rather than rasterised by cairo: a "W" (and a word, whose glyphs must lie alike
// too) just below and just above that size is as tall and as wide as plain Pango draws it at that
// size, and lies where the other does, within a hundredth. (Its place is the layout's, laid out at
// the layout size, not plain Pango's.)
TEST(CanvasText, ATextKeepsItsShapeWhereItIsFilledFromOutlines) {
    struct Ink {
        double left, top, width, height;
    };
    auto ink_of = [](const Canvas& canvas) {
        const Canvas::Extent e = canvas.ink_extent(127);
        return Ink{double(e.x0), double(e.y0), double(e.x1 - e.x0), double(e.y1 - e.y0)};
    };
    struct Case {
        const char* text;
        int width;
    };
    for (const Case& c : std::vector<Case>{{"W", 1100}, {"Quindle", 4600}}) {
        std::vector<Ink> drawn_inks;
        for (const double size : {1023.9, 1024.1}) {
            SCOPED_TRACE(::testing::Message() << c.text << " at " << size << " pixels");
            Canvas drawn(c.width, 1500), plain(c.width, 1500);
            drawn.replay(ListBuilder().op(7, {0, 0, 0, 0, size, 0, 0, kBlue}).text(c.text));
            PangoLayout* layout = pango_cairo_create_layout(plain.cr());
            FontDescription font = font_description({}, size);
            pango_layout_set_font_description(layout, font.get());
            pango_layout_set_text(layout, c.text, -1);
            cairo_set_source_rgba(plain.cr(), 0, 0, 0, 1);
            cairo_move_to(plain.cr(), 0, 0);
            pango_cairo_show_layout(plain.cr(), layout);
            g_object_unref(layout);
            cairo_surface_flush(plain.surface());

            const Ink drawn_ink = ink_of(drawn), plain_ink = ink_of(plain);
            ASSERT_GT(plain_ink.height, 0.6 * size);
            ASSERT_LT(plain_ink.left + plain_ink.width, c.width - 10);
            ASSERT_LT(std::max(plain_ink.top + plain_ink.height, drawn_ink.top + drawn_ink.height), 1490);
            EXPECT_NEAR(drawn_ink.width, plain_ink.width, plain_ink.width / 100);
            EXPECT_NEAR(drawn_ink.height, plain_ink.height, plain_ink.height / 100);
            drawn_inks.push_back(drawn_ink);
        }
        SCOPED_TRACE(c.text);
        const Ink& below = drawn_inks[0];
        const Ink& above = drawn_inks[1];
        EXPECT_NEAR(above.width, below.width, below.width / 100);
        EXPECT_NEAR(above.height, below.height, below.height / 100);
        EXPECT_NEAR(above.left, below.left, below.width / 100);
        EXPECT_NEAR(above.top, below.top, below.height / 100);
    }
}

// What the replay keeps of a list's texts from one frame to the next (layouts, the fonts and
// glyphs behind them) must come out of a text's numbers and string as it went in: a list drawn a
// second time in the same process is drawn as the first time, whatever one of its texts asked for,
// and the plain texts around such a text are drawn as they are alone. Each row sits between two
// plain texts, is replayed twice on fresh canvases, both with the canvas's pixel writers and with
// every one of them declined; the plain texts are then drawn again alone, as a later frame would.
TEST(CanvasText, NoTextSpoilsWhatTheNextReplaysDraw) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int kWidth = 260, kHeight = 200;
    // The plain texts lie above this row; rows that show a text of their own show it below.
    constexpr int kPlainRows = 160;
    auto plain_before = [](ListBuilder list) { return list.op(7, {5, 0, 0, 0, 100, 0, 0, kBlue}).text("W"); };
    auto plain_after = [](ListBuilder list) { return list.op(7, {130, 120, 0, 0, 24, 0, 0, kRed}).text("Weigh 8"); };
    // A text of `size` far enough right of and below the canvas that none of its ink reaches it.
    auto far_off = [](double size, const std::string& text = "W") {
        const double away = std::isfinite(size) ? std::fmax(1e5, 3 * std::fabs(size)) : 1e5;
        return ListBuilder().op(7, {away, away, 0, 0, size, 0, 0, kBlue}).text(text);
    };
    // A turn of about 37 degrees: xx, yx, xy, yy.
    const double turn[] = {0.8, 0.6, -0.6, 0.8};
    // Where a row's own records may show: nowhere (the canvas is the plain texts' alone), below the
    // plain texts, or anywhere.
    enum class Shows { nothing, below, anywhere };
    struct Case {
        const char* name;
        ListBuilder records;
        Shows shows = Shows::nothing;
    };
    std::vector<Case> cases = {
        {"a text of 131,072 units far off the canvas", far_off(131072, "X")},
        {"a text of 65,536 units far off the canvas", far_off(65536)},
        {"a text of 131,072 units just right of the canvas",
         ListBuilder().op(7, {300, 0, 0, 0, 131072, 0, 0, kBlue}).text("W")},
        {"a text of 131,072 units over the whole canvas",
         ListBuilder().op(7, {-20000, -80000, 0, 0, 131072, 0, 0, kBlue}).text("W"), Shows::anywhere},
        {"a text of a million units", far_off(1e6)},
        {"a text of 1e12 units", far_off(1e12)},
        {"a text of 1e150 units", far_off(1e150)},
        {"a text of 1e300 units", far_off(1e300)},
        {"a text of an infinite size", ListBuilder().op(7, {5, 170, 0, 0, kInf, 0, 0, kBlue}).text("W")},
        {"a text of a size minus infinity", ListBuilder().op(7, {5, 170, 0, 0, -kInf, 0, 0, kBlue}).text("W")},
        {"a text of a size not a number", ListBuilder().op(7, {5, 170, 0, 0, kNaN, 0, 0, kBlue}).text("W")},
        {"a text of a negative size", ListBuilder().op(7, {5, 170, 0, 0, -24, 0, 0, kBlue}).text("W")},
        {"a text of size 0", ListBuilder().op(7, {5, 170, 0, 0, 0, 0, 0, kBlue}).text("W")},
        {"a text of size 1e-300", ListBuilder().op(7, {5, 170, 0, 0, 1e-300, 0, 0, kBlue}).text("W")},
        {"a text of size 1e-150", ListBuilder().op(7, {5, 170, 0, 0, 1e-150, 0, 0, kBlue}).text("W")},
        {"a text of the least size above 0",
         ListBuilder().op(7, {5, 170, 0, 0, std::numeric_limits<double>::denorm_min(), 0, 0, kBlue}).text("W")},
        {"a text of 131,072 units turned, far off", ListBuilder()
                                                        .op(8)
                                                        .op(10, {turn[0], turn[1], turn[2], turn[3], 4e5, 4e5})
                                                        .op(7, {0, 0, 0, 0, 131072, 0, 0, kBlue})
                                                        .text("W")
                                                        .op(9)},
        {"a text of 131,072 units turned over the canvas",
         ListBuilder()
             .op(8)
             .op(10, {turn[0], turn[1], turn[2], turn[3], 0, 0})
             .op(7, {-40000, -80000, 0, 0, 131072, 0, 0, kBlue})
             .text("W")
             .op(9),
         Shows::anywhere},
        {"a turned text where cairo's fixed point wraps round to the canvas",
         ListBuilder()
             .op(8)
             .op(10, {turn[0], turn[1], turn[2], turn[3], 16777216 + 60, 16777216 + 170})
             .op(7, {0, 0, 0, 0, 24, 0, 0, kBlue})
             .text("W")
             .op(9)},
        {"a text where cairo's fixed point wraps round to the canvas",
         ListBuilder().op(7, {16777216 + 60, 16777216 + 170, 0, 0, 24, 0, 0, kBlue}).text("W")},
        {"a text at 1e15 units", ListBuilder().op(7, {1e15, 1e15, 0, 0, 24, 0, 0, kBlue}).text("W")},
        {"a text at 1e300 units", ListBuilder().op(7, {1e300, -1e300, 0, 0, 24, 0, 0, kBlue}).text("W")},
        {"three copies of a text of 131,072 units at one turn",
         ListBuilder()
             .op(8)
             .op(10, {turn[0], turn[1], turn[2], turn[3], 4e5, 4e5})
             .op(7, {0, 0, 0, 0, 131072, 0, 0, kBlue})
             .text("Go")
             .op(7, {1, 0, 0, 0, 131072, 0, 0, kBlue})
             .text("Go")
             .op(7, {2, 0, 0, 0, 131072, 0, 0, kBlue})
             .text("Go")
             .op(9)},
        {"a text of 1,500 units over the canvas, then the same text turned",
         ListBuilder()
             .op(7, {-300, -700, 0, 0, 1500, 0, 0, kBlue})
             .text("W")
             .op(8)
             .op(10, {turn[0], turn[1], turn[2], turn[3], 60, 175})
             .op(7, {0, 0, 0, 0, 24, 0, 0, kBlue})
             .text("W")
             .op(9),
         Shows::anywhere},
        {"a text of 100 units scaled ten thousand times",
         ListBuilder().op(8).op(10, {1e4, 0, 0, 1e4, 0, 0}).op(7, {100, 100, 0, 0, 100, 0, 0, kBlue}).text("W").op(9)},
        {"a text stretched a hundred thousand times across and squashed down",
         ListBuilder().op(8).op(10, {1e5, 0, 0, 1e-3, 0, 0}).op(7, {10, 1.7e5, 0, 0, 30, 0, 0, kBlue}).text("W").op(9)},
        {"a text of 131,072 units with a shadow", ListBuilder()
                                                      .op(24, {5, 5, 3, 0, 0, 0, 0, testing::kBlack})
                                                      .op(7, {4e5, 4e5, 0, 0, 131072, 0, 0, kBlue})
                                                      .text("W")
                                                      .op(24)},
        {"an empty text", ListBuilder().op(7, {5, 170, 0, 0, 20, 0, 0, kBlue}).text(""), Shows::below},
        {"a text that is not UTF-8", ListBuilder().op(7, {5, 170, 0, 0, 20, 0, 0, kBlue}).text("\xff\xfeW\xc3"),
         Shows::below},
        {"a text with an overlong and a surrogate encoding",
         ListBuilder().op(7, {5, 170, 0, 0, 20, 0, 0, kBlue}).text("\xc0\xaf W \xed\xa0\x80"), Shows::below},
        {"a text with a zero byte", ListBuilder().op(7, {5, 170, 0, 0, 20, 0, 0, kBlue}).text(std::string("A\0B", 3)),
         Shows::below},
        {"a text in a font no one has",
         ListBuilder().op(19, {700, 1}).text("No Such Family 131072").op(7, {5, 170, 0, 0, 20, 0, 0, kBlue}).text("W"),
         Shows::below},
        {"a text style of weights and a family no one has",
         ListBuilder().op(19, {1e300, kNaN}).text("\xff\xfe,,").op(7, {5, 170, 0, 0, 20, 0, 0, kBlue}).text("W"),
         Shows::below},
        {"a text of 131,072 units in a font no one has",
         ListBuilder().op(19, {900, 1}).text("No Such Family").op(7, {4e5, 4e5, 0, 0, 131072, 0, 0, kBlue}).text("W")},
    };

    auto pixels = [](const Canvas& canvas, int rows) {
        std::vector<testing::Pixel> out;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < canvas.width(); ++x) out.push_back(canvas.at(x, y));
        }
        return out;
    };
    // How many of the pixels both hold differ.
    auto differing = [](const std::vector<testing::Pixel>& a, const std::vector<testing::Pixel>& b) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] == b[i] ? 0 : 1;
        return count;
    };
    auto drawn = [&](const ListBuilder& list) {
        auto canvas = std::make_unique<Canvas>(kWidth, kHeight);
        canvas->replay(list);
        return canvas;
    };
    const ListBuilder plain = plain_after(plain_before(ListBuilder()));
    for (const bool writers : {true, false}) {
        SCOPED_TRACE(writers ? "writers on" : "writers declined");
        detail::use_pixel_writers(writers);
        const auto alone = pixels(*drawn(plain), kHeight);
        ASSERT_GT(drawn(plain)->inked(), 2000);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ListBuilder list = plain_before(ListBuilder());
            const DrawList records = c.records.build();
            for (std::size_t i = 0; i < records.ops.size(); i += 9) {
                list.op(records.ops[i],
                        {records.ops[i + 1], records.ops[i + 2], records.ops[i + 3], records.ops[i + 4],
                         records.ops[i + 5], records.ops[i + 6], records.ops[i + 7], records.ops[i + 8]});
            }
            for (const std::string& string : records.strings) list.text(string);
            list = plain_after(list);
            const auto first = pixels(*drawn(list), kHeight), second = pixels(*drawn(list), kHeight);
            EXPECT_EQ(differing(second, first), 0u) << "pixels the second replay drew otherwise";
            if (c.shows != Shows::anywhere) {
                const int rows = c.shows == Shows::nothing ? kHeight : kPlainRows;
                const std::vector<testing::Pixel> shown(first.begin(), first.begin() + rows * kWidth);
                EXPECT_EQ(differing(shown, alone), 0u) << "pixels drawn otherwise than the plain texts alone";
            }
            EXPECT_EQ(differing(pixels(*drawn(plain), kHeight), alone), 0u) << "pixels the plain texts drew otherwise";
        }
    }
    detail::use_pixel_writers(true);
}

// A text is charged what it may cost the replay, as every step of a list is, and alike at every
// replay though its layout and glyphs are kept after the first: a screen of texts costs a small part
// of what a list may ask, while a list of costly texts stops at the bound, on every replay at the
// same record. Each list ends with a blue box that shows where the list did not spend the bound.
TEST(CanvasText, ATextIsChargedWhatItMayCostAlikeEveryReplay) {
    auto home_screen = [] {
        ListBuilder list;
        const char* titles[] = {"Breakout", "Sirtet", "Sudoku", "Block Blast", "Dots and Boxes", "Fruit Merge"};
        for (int i = 0; i < 18; ++i) {
            const double x = (i % 4) * 220, y = (i / 4) * 160;
            list.op(7, {x + 10, y + 130, 0, 0, 13.333, 0, 0, kBlue}).text(titles[i % 6]);
            for (int n = 1; n <= 4; ++n)
                list.op(7, {x + 20 * n, y + 40, 0, 0, 8.887, 0, 0, kBlue}).text(std::to_string(1 << n));
        }
        return list;
    };
    auto many = [](int count, double size, std::size_t bytes, double x, double y) {
        ListBuilder list;
        for (int i = 0; i < count; ++i) list.op(7, {x, y, 0, 0, size, 0, 0, kRed}).text(std::string(bytes, 'W'));
        return list;
    };
    struct Case {
        const char* name;
        ListBuilder list;
        bool spent;
    };
    const std::vector<Case> cases = {
        {"a home screen of titles and numbers", home_screen(), false},
        {"4,000 texts of 200 bytes at an em of 900 pixels", many(4000, 900, 200, 0, 0), true},
        {"16,000 texts of 131,072 units over the canvas", many(16000, 131072, 20, -20000, -80000), true},
        {"a text of a million bytes", many(1, 20, 1'000'000, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBuilder list = c.list;
        list.op(0, {0, 0, 10, 10, 0, 0, 0, kBlue});
        Canvas first(200, 100), second(200, 100);
        first.replay(list);
        const ListWork first_work = last_list_work();
        second.replay(list);
        const ListWork second_work = last_list_work();
        EXPECT_EQ(first_work.spent, c.spent);
        EXPECT_EQ(second_work.charged, first_work.charged);
        EXPECT_EQ(second_work.spent, first_work.spent);
        if (!c.spent) {
            EXPECT_LT(first_work.charged, first_work.bound / 10);
        }
        EXPECT_EQ(first.at(5, 5) == testing::kOpaqueBlue, !c.spent);
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x) ASSERT_EQ(second.at(x, y), first.at(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace qel_raster
