// Shapes, stroke styles and gradient paints of single records, and conic gradients.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cairo_safe.hpp"
#include "replay_internal.hpp"
#include "canvas_fixture.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster {
namespace {

using testing::Canvas;
using testing::kBlue;
using testing::kRed;
using testing::kWhite;
using testing::ListBuilder;
using testing::Pixel;

struct Probe {
    int x, y;
    bool inked;
};

const char* const kNestedSquares = "M 10 10 L 90 10 L 90 90 L 10 90 Z M 30 30 L 70 30 L 70 70 L 30 70 Z";

// How two ARGB32 images of `side` × `side` pixels differ: the largest difference of one channel,
// and how many pixels differ at all.
struct Difference {
    int worst = 0, differing = 0;
};
Difference difference_of(cairo_surface_t* drawn, cairo_surface_t* expected, int side) {
    Difference found;
    for (int y = 0; y < side; ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(drawn) +
                                                               y * cairo_image_surface_get_stride(drawn));
        const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected) +
                                                               y * cairo_image_surface_get_stride(expected));
        for (int x = 0; x < side; ++x) {
            int most = 0;
            for (const int shift : {0, 8, 16, 24}) {
                most = std::max(most, std::abs(static_cast<int>((a[x] >> shift) & 0xFF) -
                                               static_cast<int>((b[x] >> shift) & 0xFF)));
            }
            found.worst = std::max(found.worst, most);
            found.differing += most != 0 ? 1 : 0;
        }
    }
    return found;
}

// The colour `argb` (not premultiplied) as the source.
void set_argb(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

// How `list`, replayed onto a fresh `target()`, reads against cairo's own picture `expected` of
// `side` × `side` pixels: their difference, and how many of cairo's pixels are not `background`.
struct Against {
    int worst = 0, differing = 0, inked = 0;
};
template <class Target>
Against replayed_against(const DrawList& list, cairo_surface_t* expected, Target&& target, int side,
                         std::uint32_t background) {
    cairo_surface_flush(expected);
    const auto [drawn, context] = target();
    replay_draw_list(context.get(), list.ops, list.strings, 1);
    cairo_surface_flush(drawn.get());
    const Difference difference = difference_of(drawn.get(), expected, side);
    Against found{difference.worst, difference.differing, 0};
    for (int y = 0; y < side; ++y) {
        const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected) +
                                                               y * cairo_image_surface_get_stride(expected));
        for (int x = 0; x < side; ++x) found.inked += b[x] != background ? 1 : 0;
    }
    return found;
}

TEST(Shapes, EachRecordPaintsItsOutline) {
    struct Case {
        const char* name;
        DrawList list;
        std::vector<Probe> probes;
    };
    std::vector<Case> cases = {
        {"fill rect",
         ListBuilder().op(0, {10, 10, 30, 20, 0, 0, 0, kRed}),
         {{20, 20, true}, {5, 5, false}, {45, 20, false}, {20, 32, false}}},
        {"stroke rect",
         ListBuilder().op(1, {20, 20, 60, 60, 0, 0, 4, kRed}),
         {{20, 50, true}, {21, 50, true}, {17, 50, false}, {23, 50, false}, {50, 50, false}}},
        {"rounded rect corners",
         ListBuilder().op(2, {10, 10, 80, 80, 20, 0, 0, kRed}),
         {{12, 12, false}, {87, 87, false}, {50, 50, true}, {11, 50, true}, {50, 11, true}}},
        {"rounded rect radius limited to a circle",
         ListBuilder().op(2, {10, 10, 80, 80, 100, 0, 0, kRed}),
         {{15, 15, false}, {50, 12, true}, {12, 50, true}}},
        {"rounded rect negative radius is square",
         ListBuilder().op(2, {10, 10, 80, 80, -5, 0, 0, kRed}),
         {{10, 10, true}, {89, 89, true}}},
        {"stroke rounded rect",
         ListBuilder().op(13, {10, 10, 80, 80, 20, 0, 4, kRed}),
         {{50, 10, true}, {12, 12, false}, {50, 50, false}}},
        {"fill ellipse",
         ListBuilder().op(3, {0, 25, 100, 50, 0, 0, 0, kRed}),
         {{50, 50, true}, {95, 50, true}, {3, 28, false}, {50, 22, false}}},
        {"stroke ellipse",
         ListBuilder().op(4, {10, 10, 80, 80, 0, 0, 4, kRed}),
         {{50, 10, true}, {10, 50, true}, {50, 50, false}, {14, 14, false}}},
        // From the right-hand point clockwise to the bottom; round caps whatever the style says.
        {"stroke arc",
         ListBuilder().op(5, {10, 10, 80, 80, 0, 90, 6, kRed}),
         {{78, 78, true}, {90, 48, true}, {50, 10, false}, {10, 50, false}, {50, 50, false}}},
        {"arc radius from the smaller side",
         ListBuilder().op(5, {0, 0, 100, 40, 180, 180, 2, kRed}),
         {{50, 0, true}, {30, 20, true}, {0, 20, false}}},
        // A negative sweep turns anticlockwise on screen, by a full turn at most.
        {"negative sweep turns anticlockwise",
         ListBuilder().op(5, {10, 10, 80, 80, 0, -90, 4, kRed}),
         {{90, 50, true}, {78, 22, true}, {50, 10, true}, {10, 50, false}, {78, 78, false}, {50, 90, false}}},
        {"negative sweep from another start",
         ListBuilder().op(5, {10, 10, 80, 80, 180, -90, 4, kRed}),
         {{10, 50, true}, {22, 78, true}, {50, 90, true}, {50, 10, false}, {90, 50, false}, {22, 22, false}}},
        {"sweep of minus a turn is a circle",
         ListBuilder().op(5, {10, 10, 80, 80, 0, -360, 4, kRed}),
         {{90, 50, true}, {50, 10, true}, {10, 50, true}, {50, 90, true}, {78, 78, true}, {50, 50, false}}},
        {"sweep of minus two turns is one circle",
         ListBuilder().op(5, {10, 10, 80, 80, 90, -720, 4, kRed}),
         {{90, 50, true}, {50, 10, true}, {10, 50, true}, {50, 90, true}, {22, 22, true}, {50, 50, false}}},
        {"stroke line",
         ListBuilder().op(6, {10, 50, 90, 50, 0, 0, 4, kRed}),
         {{50, 50, true}, {50, 55, false}, {8, 50, false}, {92, 50, false}}},
        {"fill polygon",
         ListBuilder().op(11, {1, 0, 0, 0, 0, 0, 0, kRed}).text("10,10 90,10 50,90"),
         {{50, 30, true}, {15, 80, false}}},
        {"stroke polygon",
         ListBuilder().op(12, {1, 0, 0, 0, 0, 0, 2, kRed}).text("10,10 90,10 50,90"),
         {{50, 10, true}, {30, 50, true}, {50, 30, false}}},
        {"fill path winding",
         ListBuilder().op(15, {1, 0, 0, 0, 0, 0, 0, kRed}).text(kNestedSquares),
         {{50, 50, true}, {20, 20, true}}},
        {"fill path even-odd",
         ListBuilder().op(15, {1, 0, 0, 0, 0, 1, 0, kRed}).text(kNestedSquares),
         {{50, 50, false}, {20, 20, true}}},
        {"stroke path ignores the even-odd flag",
         ListBuilder().op(16, {1, 0, 0, 0, 0, 1, 2, kRed}).text(kNestedSquares),
         {{10, 50, true}, {30, 50, true}, {50, 50, false}, {20, 20, false}}},
        {"filled arc draws nothing", ListBuilder().op(5, {10, 10, 80, 80, 0, 360, 0, kRed}), {}},
        {"polygon without points", ListBuilder().op(11, {1, 0, 0, 0, 0, 0, 0, kRed}).text("x"), {}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.replay(c.list);
        if (c.probes.empty()) {
            EXPECT_EQ(canvas.inked(), 0) << c.name;
        }
        for (const Probe& p : c.probes) {
            EXPECT_EQ(canvas.alpha(p.x, p.y) > 0, p.inked) << c.name << " at " << p.x << "," << p.y;
            if (p.inked && canvas.alpha(p.x, p.y) == 255) {
                EXPECT_EQ(canvas.at(p.x, p.y), testing::kOpaqueRed) << c.name;
            }
        }
    }
}

TEST(StrokeStyles, CapsJoinsMiterLimitAndDashes) {
    struct Case {
        const char* name;
        DrawList list;
        std::vector<Probe> probes;
    };
    // A 10-wide square outline; its outer corner pixel (15, 15) lies in a miter join only.
    auto square = [](double cap, double join, double miter) {
        return ListBuilder().op(18, {cap, join, miter, 0, 0}).text("").op(1, {20, 20, 60, 60, 0, 0, 10, kRed}).build();
    };
    std::vector<Case> cases = {
        {"default miter", ListBuilder().op(1, {20, 20, 60, 60, 0, 0, 10, kRed}), {{15, 15, true}}},
        {"bevel", square(0, 2, 10), {{15, 15, false}, {18, 18, true}, {17, 30, true}}},
        {"round", square(0, 1, 10), {{15, 15, false}, {17, 30, true}}},
        {"miter limit below the corner's ratio bevels", square(0, 0, 1), {{15, 15, false}}},
        {"unknown join is miter", square(0, 7, 10), {{15, 15, true}}},
        {"square cap",
         ListBuilder().op(18, {2, 0, 10, 0, 0}).text("").op(6, {20, 50, 80, 50, 0, 0, 10, kRed}),
         {{16, 46, true}, {84, 54, true}}},
        {"round cap",
         ListBuilder().op(18, {1, 0, 10, 0, 0}).text("").op(6, {20, 50, 80, 50, 0, 0, 10, kRed}),
         {{16, 50, true}, {15, 45, false}}},
        {"butt cap", ListBuilder().op(6, {20, 50, 80, 50, 0, 0, 10, kRed}), {{18, 50, false}, {21, 50, true}}},
        {"dash offset",
         ListBuilder().op(18, {0, 0, 10, 5, 2}).text("10 10").op(6, {0, 50, 100, 50, 0, 0, 4, kRed}),
         {{2, 50, true}, {7, 50, false}, {12, 50, false}, {17, 50, true}}},
        {"invalid dashes draw solid",
         ListBuilder().op(18, {0, 0, 10, 0, 2}).text("0 0").op(6, {0, 50, 100, 50, 0, 0, 4, kRed}),
         {{2, 50, true}, {50, 50, true}, {97, 50, true}}},
        // A period past what a double holds: cairo, moving a negative offset into it, went on
        // taking the dashes' lengths from an infinite one without end.
        {"dashes whose period is not a number draw solid",
         ListBuilder().op(18, {0, 0, 10, -77, 2}).text("1e308 1e308").op(6, {0, 50, 100, 50, 0, 0, 4, kRed}),
         {{2, 50, true}, {50, 50, true}, {97, 50, true}}},
        // One dash is laid on and off in turn: twice the largest double is past its range.
        {"a dash whose period laid twice is not a number draws solid",
         ListBuilder()
             .op(18, {0, 0, 10, -32767, 1})
             .text("1.7976931348623157e+308")
             .op(6, {0, 50, 100, 50, 0, 0, 4, kRed}),
         {{2, 50, true}, {50, 50, true}, {97, 50, true}}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.replay(c.list);
        for (const Probe& p : c.probes)
            EXPECT_EQ(canvas.alpha(p.x, p.y) > 0, p.inked) << c.name << " at " << p.x << "," << p.y;
    }
}

TEST(StrokeStyles, DashesApplyToTheNextStrokeOnlyWhichThenIsSolid) {
    Canvas canvas;
    canvas.replay(ListBuilder()
                      .op(18, {0, 0, 10, 0, 2})
                      .text("4 2")
                      .op(6, {0, 10, 100, 10, 0, 0, 2, kRed})
                      .op(6, {0, 30, 100, 30, 0, 0, 2, kRed}));
    int dashed = canvas.inked(0, 10, 100, 11);
    EXPECT_GT(dashed, 60);
    EXPECT_LT(dashed, 72);
    EXPECT_EQ(canvas.inked(0, 30, 100, 31), 100);
}

TEST(Gradients, LinearRunsAcrossTheBoxOfTheShape) {
    Canvas canvas;
    canvas.replay(ListBuilder()
                      .op(14, {0, 0, 1, 0, 2, 0})
                      .text("0,ffff0000 1,ff0000ff")
                      .op(0, {50, 0, 50, 10, 0, 0, 0, kWhite})
                      .op(14, {0, 0, 0, 1, 2, 7})
                      .text("0,ffff0000 1,ff0000ff")
                      .op(6, {10, 20, 10, 80, 0, 0, 6, kWhite}));
    Pixel left = canvas.at(51, 5), middle = canvas.at(75, 5), right = canvas.at(99, 5);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
    EXPECT_NEAR(middle.r, 128, 8);
    EXPECT_NEAR(middle.b, 128, 8);
    EXPECT_GT(right.b, 240);
    // Kind 7 is no kind: linear. A line's box spans its end points.
    EXPECT_GT(canvas.at(10, 21).r, 240);
    EXPECT_GT(canvas.at(10, 79).b, 240);
}

// Gradient fills of turned and fractionally placed shapes go through their coverage in one
// composite; the pixels must be cairo's own fill of the same path and pattern, within a step of
// rounding, over a half-transparent background that shows how the edges blend. An unturned radial
// one is laid from its kept raster, whose colour and alpha may each be a step from pixman's: over
// that background the two steps may sum to two.
TEST(Gradients, TurnedAndFractionalFillsShowAsCairoFillsThem) {
    struct Case {
        const char* name;
        double angle, tx, ty;
        double x, y, w, h;
        bool radial;
        int most;
    };
    const std::vector<Case> cases = {
        {"linear, turned", 0.4, 50, 20, -20.3, -5.6, 60.2, 30.7, false, 1},
        {"radial, fractional", 0, 0, 0, 10.25, 15.5, 70.5, 60.3, true, 2},
        {"radial, turned past the edge", -0.9, 80, 70, 0, 0, 60, 40, true, 1},
    };
    auto background = [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0.2, 0.5, 0.3, 0.6);
        cairo_paint(cr);
    };
    for (const Case& c : cases) {
        Canvas got;
        background(got.cr());
        ListBuilder list;
        list.op(8, {}).op(10,
                          {std::cos(c.angle), std::sin(c.angle), -std::sin(c.angle), std::cos(c.angle), c.tx, c.ty});
        if (c.radial) {
            list.op(14, {0.5, 0.5, 0.5, 0, 2, 1}).text("0,ffff0000 1,800000ff");
        } else {
            list.op(14, {0, 0, 1, 1, 2, 0}).text("0,ffff0000 1,800000ff");
        }
        list.op(0, {c.x, c.y, c.w, c.h, 0, 0, 0, kWhite}).op(9, {});
        got.replay(list);

        Canvas want;
        cairo_t* cr = want.cr();
        background(cr);
        cairo_translate(cr, c.tx, c.ty);
        cairo_rotate(cr, c.angle);
        cairo_pattern_t* pattern = nullptr;
        if (c.radial) {
            pattern = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, 0.5);
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, 1 / c.w, 0, 0, 1 / c.h, -c.x / c.w, -c.y / c.h);
            cairo_pattern_set_matrix(pattern, &matrix);
        } else {
            pattern = cairo_pattern_create_linear(c.x, c.y, c.x + c.w, c.y + c.h);
        }
        cairo_pattern_add_color_stop_rgba(pattern, 0, 1, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 1, 128 / 255.0);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_rectangle(cr, c.x, c.y, c.w, c.h);
        cairo_fill(cr);
        cairo_surface_flush(want.surface());

        int worst = 0, changed = 0;
        const Pixel bare = want.at(0, 99).a == want.at(99, 0).a ? want.at(0, 99) : want.at(99, 0);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const Pixel a = got.at(x, y), b = want.at(x, y);
                worst = std::max(
                    {worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                changed += a.a != bare.a || a.r != bare.r || a.g != bare.g || a.b != bare.b ? 1 : 0;
            }
        }
        EXPECT_LE(worst, c.most) << c.name;
        EXPECT_GT(changed, 300) << c.name;
    }
}

TEST(Gradients, RadialStretchesWithTheBoxIntoAnEllipse) {
    Canvas canvas(200, 100);
    canvas.replay(ListBuilder()
                      .op(14, {0.5, 0.5, 0.5, 0, 2, 1})
                      .text("0,ff000000 1,ffffffff")
                      .op(0, {0, 0, 200, 100, 0, 0, 0, kWhite}));
    EXPECT_LT(canvas.at(100, 50).r, 8);
    // A quarter of the box out, horizontally and vertically: the same grey.
    EXPECT_NEAR(canvas.at(150, 50).r, 128, 6);
    EXPECT_NEAR(canvas.at(100, 75).r, 128, 6);
    EXPECT_GT(canvas.at(199, 50).r, 245);
    EXPECT_GT(canvas.at(100, 0).r, 245);
}

// A radial gradient painted through the canvas against the same gradient painted by cairo itself:
// every pixel equal within the rounding of one step of the gradient, whatever the transformation,
// the target's pixel density, the stops (padded past either end, see-through, three of them) and
// the shape filled (its edges smoothed alike).
TEST(Gradients, RadialMatchesCairosOwnPixelsWithinOneStepOfRounding) {
    struct Stop {
        double offset;
        double a, r, g, b;
    };
    struct Case {
        const char* name;
        int width, height;
        double scale;         // the transformation's
        double device_scale;  // the target's pixel density
        std::array<double, 4> box;
        std::array<double, 3> circle;  // centre and radius in the box's unit square
        std::vector<Stop> stops;
        std::string stop_text;
        bool ellipse;
    };
    const std::vector<Case> cases = {
        {"a glow over the whole canvas",
         480,
         270,
         1,
         1,
         {0, 0, 480, 270},
         {0.5, 0.5, 0.9},
         {{0, 1, 0.2, 0.5, 0.9}, {1, 1, 0.55, 0.6, 0.7}},
         "0,ff3380e6 1,ff8c99b3",
         false},
        {"off centre, past its radius, three see-through stops",
         300,
         200,
         1,
         1,
         {20, 10, 250, 170},
         {0.3, 0.6, 0.4},
         {{0.2, 0.5, 1, 0, 0}, {0.5, 1, 0, 1, 0}, {0.9, 0.25, 0, 0, 1}},
         "0.2,80ff0000 0.5,ff00ff00 0.9,400000ff",
         false},
        {"scaled by the replay, an ellipse",
         400,
         300,
         2,
         1,
         {10, 5, 170, 130},
         {0.5, 0.5, 0.7},
         {{0, 1, 1, 1, 0}, {1, 1, 0, 0, 0.4}},
         "0,ffffff00 1,ff000066",
         true},
        {"a target of twice the pixels",
         200,
         160,
         1,
         2,
         {0, 0, 200, 160},
         {0.4, 0.5, 0.8},
         {{0, 1, 0, 0, 0}, {1, 1, 1, 1, 1}},
         "0,ff000000 1,ffffffff",
         false},
    };
    for (const Case& c : cases) {
        const int pixels_wide = static_cast<int>(c.width * c.device_scale);
        const int pixels_high = static_cast<int>(c.height * c.device_scale);
        Canvas painted(pixels_wide, pixels_high);
        Canvas reference(pixels_wide, pixels_high);
        cairo_surface_set_device_scale(painted.surface(), c.device_scale, c.device_scale);
        cairo_surface_set_device_scale(reference.surface(), c.device_scale, c.device_scale);
        const auto [x, y, w, h] = c.box;
        const auto [cx, cy, radius] = c.circle;
        cairo_scale(painted.cr(), c.scale, c.scale);
        painted.replay(ListBuilder()
                           .op(14, {cx, cy, radius, 0, static_cast<double>(c.stops.size()), 1})
                           .text(c.stop_text)
                           .op(c.ellipse ? 3 : 0, {x, y, w, h, 0, 0, 0, kWhite}));

        cairo_t* cr = reference.cr();
        cairo_scale(cr, c.scale, c.scale);
        if (c.ellipse) {
            cairo_save(cr);
            cairo_translate(cr, x + w / 2, y + h / 2);
            cairo_scale(cr, w / 2, h / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_restore(cr);
        } else {
            cairo_rectangle(cr, x, y, w, h);
        }
        qel::CairoPattern pattern(cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius));
        for (const Stop& stop : c.stops) {
            cairo_pattern_add_color_stop_rgba(pattern.get(), stop.offset, stop.r, stop.g, stop.b, stop.a);
        }
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, 1 / w, 0, 0, 1 / h, -x / w, -y / h);
        cairo_pattern_set_matrix(pattern.get(), &matrix);
        cairo_set_source(cr, pattern.get());
        cairo_fill(cr);
        cairo_surface_flush(reference.surface());
        // The gradient alone, without the shape's edges, for what one pixel's move changes.
        Canvas everywhere(pixels_wide, pixels_high);
        cairo_surface_set_device_scale(everywhere.surface(), c.device_scale, c.device_scale);
        cairo_scale(everywhere.cr(), c.scale, c.scale);
        cairo_set_source(everywhere.cr(), pattern.get());
        cairo_paint(everywhere.cr());
        cairo_surface_flush(everywhere.surface());

        // One step of rounding, or where the gradient is steep, of what one pixel's move changes:
        // cairo's own mapping of the box to the unit square is rounded to pixman's fixed point.
        auto apart = [](const Pixel& a, const Pixel& b) {
            return std::max({std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        };
        int worst = 0;
        int worst_x = 0, worst_y = 0;
        for (int py = 1; py + 1 < pixels_high; ++py) {
            for (int px = 1; px + 1 < pixels_wide; ++px) {
                const Pixel b = reference.at(px, py);
                int step = 1;
                for (auto [nx, ny] : {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
                    step = std::max(step, apart(everywhere.at(nx, ny), everywhere.at(px, py)));
                }
                const int off = apart(painted.at(px, py), b) - step + 1;
                if (off > worst) {
                    worst = off;
                    worst_x = px;
                    worst_y = py;
                }
            }
        }
        EXPECT_LE(worst, 1) << c.name << ": at " << worst_x << "," << worst_y << " " << painted.at(worst_x, worst_y)
                            << " against " << reference.at(worst_x, worst_y);
        EXPECT_GT(painted.inked(), pixels_wide * pixels_high / 4) << c.name;
    }
}

// A linear gradient running straight down or across a large fill, painted through the canvas
// against the same gradient painted by cairo itself: every pixel equal within one step of 8-bit
// colour, whichever way it runs, see-through and padded past its stops, scaled, on a target of
// twice the pixels, over a disc's smoothed edges, and through a clip that cuts pixels as cairo's
// gradient laid through the disc's coverage.
TEST(Gradients, AStraightLinearGradientMatchesCairosOwnPixelsWithinOneStep) {
    struct Case {
        const char* name;
        std::array<double, 4> line;  // start and end in the box's unit square
        std::string stop_text;
        std::vector<std::array<double, 5>> stops;  // offset, a, r, g, b
        double scale, device_scale;
        bool ellipse, clipped;
    };
    const std::vector<Case> cases = {
        {"down a band, fading out",
         {0.5, 0, 0.5, 1},
         "0,0f6680ff 0.45,056680ff 1,006680ff",
         {{0, 15 / 255.0, 0.4, 0.5, 1}, {0.45, 5 / 255.0, 0.4, 0.5, 1}, {1, 0, 0.4, 0.5, 1}},
         1,
         1,
         false,
         false},
        {"across, inside its box, padded",
         {0.2, 0.5, 0.7, 0.5},
         "0,ff102030 1,ffe0c0a0",
         {{0, 1, 16 / 255.0, 32 / 255.0, 48 / 255.0}, {1, 1, 224 / 255.0, 192 / 255.0, 160 / 255.0}},
         1,
         1,
         false,
         false},
        {"up a disc, scaled",
         {0.5, 1, 0.5, 0},
         "0,ff071a19 1,80406356",
         {{0, 1, 7 / 255.0, 26 / 255.0, 25 / 255.0}, {1, 128 / 255.0, 64 / 255.0, 99 / 255.0, 86 / 255.0}},
         1.7,
         1,
         true,
         false},
        {"down, at twice the pixels, clipped across pixels",
         {0.5, 0, 0.5, 1},
         "0,c0ff0000 1,c00000ff",
         {{0, 192 / 255.0, 1, 0, 0}, {1, 192 / 255.0, 0, 0, 1}},
         1,
         2,
         true,
         true},
    };
    const double x = 12.5, y = 7.25, w = 300, h = 180;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pixels_wide = static_cast<int>(340 * c.scale * c.device_scale);
        const int pixels_high = static_cast<int>(200 * c.scale * c.device_scale);
        Canvas painted(pixels_wide, pixels_high), reference(pixels_wide, pixels_high);
        for (Canvas* canvas : {&painted, &reference}) {
            cairo_surface_set_device_scale(canvas->surface(), c.device_scale, c.device_scale);
            cairo_scale(canvas->cr(), c.scale, c.scale);
            // What the gradient lies over.
            cairo_set_source_rgb(canvas->cr(), 0.9, 0.85, 0.3);
            cairo_paint(canvas->cr());
        }
        const auto [g1, g2, g3, g4] = c.line;
        ListBuilder list;
        if (c.clipped) list.op(17, {40.3, 20.6, 200.2, 150.7, 0, 0});
        list.op(14, {g1, g2, g3, g4, static_cast<double>(c.stops.size()), 0})
            .text(c.stop_text)
            .op(c.ellipse ? 3 : 0, {x, y, w, h, 0, 0, 0, kWhite});
        painted.replay(list);

        auto shape = [&](cairo_t* cr) {
            if (c.ellipse) {
                cairo_save(cr);
                cairo_translate(cr, x + w / 2, y + h / 2);
                cairo_scale(cr, w / 2, h / 2);
                cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
                cairo_restore(cr);
            } else {
                cairo_rectangle(cr, x, y, w, h);
            }
        };
        cairo_t* cr = reference.cr();
        qel::CairoPattern pattern(cairo_pattern_create_linear(x + g1 * w, y + g2 * h, x + g3 * w, y + g4 * h));
        for (const auto& [offset, a, r, g, b] : c.stops)
            cairo_pattern_add_color_stop_rgba(pattern.get(), offset, r, g, b, a);
        cairo_set_source(cr, pattern.get());
        if (c.clipped) {
            cairo_rectangle(cr, 40.3, 20.6, 200.2, 150.7);
            cairo_clip(cr);
        }
        shape(cr);
        cairo_fill(cr);
        cairo_surface_flush(reference.surface());
        int worst = 0;
        for (int py = 0; py < pixels_high; ++py) {
            for (int px = 0; px < pixels_wide; ++px) {
                const Pixel a = painted.at(px, py), b = reference.at(px, py);
                worst = std::max(
                    {worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        // Where the clip cuts a pixel, cairo weighs the coverage through the clip with a rounding
        // of its own: a step more.
        EXPECT_LE(worst, c.clipped ? 2 : 1);
    }
}

// A small disc filled with a radial gradient is drawn from a raster kept for its size and its place
// within a pixel: wherever it lies, at any scale, and whether first drawn or taken from what was
// kept, it reads within one step of 8-bit colour of the gradient worked out at each pixel.
TEST(Gradients, AKeptRadialReadsAsTheGradientAtEachPixel) {
    struct Case {
        double x, y, scale;
        bool device;  // the scale is the surface's own (a window at twice the scale), else the context's
        const char* stops;
    };
    const Case cases[] = {
        {10, 12, 1, false, "0,4d000000 1,00000000"},
        {10.3, 12.55, 1, false, "0,4d000000 1,00000000"},
        {10.97, 12.0625, 1, false, "0,29ffffff 0.4,00000000 0.73,12000000 1,70000000"},
        {7.2, 5.4, 2, false, "0,29ffffff 0.4,00000000 0.73,12000000 1,70000000"},
        {7.3, 5.45, 2, true, "0,29ffffff 0.4,00000000 0.73,12000000 1,70000000"},
        {20.49, 3.51, 1.93, false, "0,ffff0000 1,ff0000ff"},
        // A jewel's body: light, then its colour, fading out past the body's edge.
        {10.3, 12.55, 1, false, "0,ffff8fa5 0.4,ffd8002e 1,00d8002e"},
    };
    constexpr int kPixels = 96;
    struct Target {
        qel::CairoSurface surface;
        qel::CairoContext cr;
        Pixel at(int x, int y) const {
            cairo_surface_flush(surface.get());
            const unsigned char* row =
                cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
            std::uint32_t word;
            std::memcpy(&word, row + x * 4, sizeof word);
            return {static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 0xFF),
                    static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
        }
    };
    for (const Case& c : cases) {
        auto target = [&c] {
            qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
            if (c.device) cairo_surface_set_device_scale(surface.get(), c.scale, c.scale);
            qel::CairoContext cr(cairo_create(surface.get()));
            if (!c.device) cairo_scale(cr.get(), c.scale, c.scale);
            return Target{std::move(surface), std::move(cr)};
        };
        constexpr double kSize = 44;
        const double side = kSize / c.scale;
        const auto stop_count = static_cast<double>(std::count(c.stops, c.stops + std::strlen(c.stops), ','));
        const DrawList list = ListBuilder()
                                  .op(14, {0.3, 0.24, 0.8, 0, stop_count, 1})
                                  .text(c.stops)
                                  .op(3, {c.x, c.y, side, side, 0, 0, 0, kWhite});
        // The same disc with the gradient worked out for each pixel.
        const Target reference = target();
        cairo_t* cr = reference.cr.get();
        cairo_save(cr);
        cairo_translate(cr, c.x + side / 2, c.y + side / 2);
        cairo_scale(cr, side / 2, side / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        qel::CairoPattern radial(cairo_pattern_create_radial(0.3, 0.24, 0, 0.3, 0.24, 0.8));
        const std::string text = c.stops;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string stop = text.substr(at, end - at);
            const double offset = std::stod(stop.substr(0, stop.find(',')));
            const auto argb = static_cast<std::uint32_t>(std::stoul(stop.substr(stop.find(',') + 1), nullptr, 16));
            cairo_pattern_add_color_stop_rgba(radial.get(), offset, ((argb >> 16) & 0xFF) / 255.0,
                                              ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                                              (argb >> 24) / 255.0);
            at = end + 1;
        }
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, 1 / side, 0, 0, 1 / side, -c.x / side, -c.y / side);
        cairo_pattern_set_matrix(radial.get(), &matrix);
        cairo_set_source(cr, radial.get());
        cairo_fill(cr);

        const Target drawn = target();
        for (int time = 0; time < 2; ++time) {
            cairo_save(drawn.cr.get());
            cairo_set_operator(drawn.cr.get(), CAIRO_OPERATOR_CLEAR);
            cairo_paint(drawn.cr.get());
            cairo_restore(drawn.cr.get());
            replay_draw_list(drawn.cr.get(), list.ops, list.strings, 1);
            // Inside the disc, away from the edge the two outlines may shade a little differently.
            const double cx = (c.x + side / 2) * c.scale, cy = (c.y + side / 2) * c.scale;
            int worst = 0;
            for (int y = 0; y < kPixels; ++y) {
                for (int x = 0; x < kPixels; ++x) {
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > kSize / 2 - 1.5) continue;
                    const Pixel a = drawn.at(x, y), b = reference.at(x, y);
                    worst = std::max(
                        {worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                }
            }
            EXPECT_LE(worst, 1) << c.x << "," << c.y << " at " << c.scale << (c.device ? " on the surface" : "")
                                << ", time " << time;
        }
    }
}

// A faint disc in a solid colour is composited through a coverage raster kept for its size and its
// place within a pixel: wherever it lies, at any scale, on a surface moved by a device offset, first
// drawn or taken from what was kept, every pixel, its edge too, is within one step of 8-bit colour
// of cairo's own fill. Those it cannot keep exactly (too opaque, or under a clip that is no set of
// whole pixels) are filled by cairo as before.
// Turned or translucent shapes in a plain colour are composited through a mask of their coverage:
// the pixels must be cairo's own fill of the same outline within a step of rounding, over a
// background that shows how the edges blend, on a surface of one and of two pixels to a unit, with
// and without a clip on whole pixels.
TEST(Shapes, TurnedAndTranslucentPlainFillsReadAsCairosFill) {
    // An opaque fill goes through cairo's own coverage; a translucent one is laid from the outline
    // directly, whose edge pixels may differ from cairo's by a few steps of its rounding.
    struct Case {
        const char* name;
        double angle;
        std::uint32_t argb;
        bool clip;
        int most;  // the largest step of 8-bit colour a channel may differ by
        // The clip's right edge, where the clip is one (on whole pixels).
        double clip_right = 70;
    };
    const Case cases[] = {
        {"turned, opaque", 0.3, 0xFF3366CCu, false, 1},
        {"turned, translucent", -0.8, 0x47000000u, false, 3},
        {"upright, translucent", 0, 0x80E0F8FFu, false, 3},
        {"turned, translucent, clipped to whole pixels", 1.1, 0x99FF6040u, true, 3},
    };
    // A clip whose edge cuts rows the outline crosses only in part (a corner's rows): the pixels
    // between the outline's crossing and the clip take the coverage the row carries up to the clip
    // (left unlaid, they stood 20 to 30 steps off). Along such a clip the edge pixels stand up to 8
    // steps off cairo's, whose fill cuts each edge the clip crosses into pieces of its own.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int right = 60; right <= 84; ++right) {
        all.push_back({"turned, translucent, its corner cut by the clip", 1.1, 0x99FF6040u, true, 8, double(right)});
        all.push_back(
            {"nearly upright, translucent, its corner cut by the clip", 0.03, 0xC0203040u, true, 8, double(right)});
    }
    for (const int density : {1, 2}) {
        for (const Case& c : all) {
            auto prepare = [&](cairo_t* cr) {
                cairo_set_source_rgba(cr, 0.1, 0.5, 0.3, 0.9);
                cairo_paint(cr);
                if (c.clip) {
                    cairo_rectangle(cr, 20, 15, c.clip_right - 20, 60);
                    cairo_clip(cr);
                }
            };
            Canvas got(100, 100, density);
            prepare(got.cr());
            got.replay(
                ListBuilder()
                    .op(8, {})
                    .op(10, {std::cos(c.angle), std::sin(c.angle), -std::sin(c.angle), std::cos(c.angle), 50.4, 49.7})
                    .op(2, {-30.2, -22.6, 61, 44.5, 9, 0, 0, static_cast<double>(c.argb)})
                    .op(9, {}),
                density);
            Canvas want(100, 100, density);
            cairo_t* cr = want.cr();
            prepare(cr);
            cairo_translate(cr, 50.4, 49.7);
            cairo_rotate(cr, c.angle);
            const double x = -30.2, y = -22.6, w = 61, h = 44.5, r = 9, pi = std::numbers::pi;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
            cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
            cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
            cairo_close_path(cr);
            auto channel = [&c](int shift) { return static_cast<double>((c.argb >> shift) & 0xFF) / 255.0; };
            cairo_set_source_rgba(cr, channel(16), channel(8), channel(0), channel(24));
            cairo_fill(cr);
            cairo_surface_flush(want.surface());
            int worst = 0;
            for (int row = 0; row < got.height(); ++row) {
                for (int column = 0; column < got.width(); ++column) {
                    const Pixel a = got.at(column, row), b = want.at(column, row);
                    worst = std::max(
                        {worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                }
            }
            EXPECT_LE(worst, c.most) << c.name << " at " << density << " pixels a unit, clipped at " << c.clip_right;
            // The shape was drawn: its middle is not the background.
            EXPECT_NE(got.at(got.width() / 2, got.height() / 2), want.at(0, 0)) << c.name;
        }
    }
}

// A translucent rectangle that is not turned is cairo's own fill to the byte, between pixels, scaled,
// mirrored, clipped to whole pixels and on a surface of two pixels to a unit.
TEST(Shapes, TranslucentUnturnedRectanglesAreCairosOwnFill) {
    struct Case {
        const char* name;
        double xx, yy;  // the transformation's scales (negative mirrors)
        double x, y, w, h;
        bool clip;
        int density;
    };
    const Case cases[] = {
        {"between pixels", 1, 1, 10.3, 22.6, 51.45, 40.8, false, 1},
        {"scaled unevenly", 1.7, 0.6, 4.2, 30.1, 33.3, 90.7, false, 1},
        {"mirrored", -1, 1, -80.6, 20.25, 45.5, 50.1, false, 1},
        {"clipped to whole pixels", 1, 1, 5.5, 5.5, 80.2, 80.2, true, 1},
        {"on a surface of two pixels a unit", 1, 1, 10.3, 22.6, 51.45, 40.8, false, 2},
    };
    for (const Case& c : cases) {
        constexpr std::uint32_t kArgb = 0x99FF6040u;
        auto prepare = [&c](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.2, 0.1, 0.3);
            cairo_paint(cr);
            if (c.clip) {
                cairo_rectangle(cr, 20, 15, 50, 60);
                cairo_clip(cr);
            }
        };
        Canvas got(100, 100, c.density);
        prepare(got.cr());
        got.replay(ListBuilder()
                       .op(10, {c.xx, 0, 0, c.yy, 0, 0})
                       .op(0, {c.x, c.y, c.w, c.h, 0, 0, 0, static_cast<double>(kArgb)}),
                   c.density);
        Canvas want(100, 100, c.density);
        prepare(want.cr());
        cairo_scale(want.cr(), c.xx, c.yy);
        cairo_rectangle(want.cr(), c.x, c.y, c.w, c.h);
        set_argb(want.cr(), kArgb);
        cairo_fill(want.cr());
        int differing = 0;
        for (int y = 0; y < got.height(); ++y) {
            for (int x = 0; x < got.width(); ++x) differing += got.at(x, y) == want.at(x, y) ? 0 : 1;
        }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_NE(got.at(got.width() / 2, got.height() / 2), got.at(0, 0)) << c.name;
    }
}

TEST(Shapes, AFaintDiscFromItsKeptCoverageReadsAsCairosFill) {
    struct Case {
        const char* name;
        double x, y, size, scale;
        bool device;  // the scale is the surface's own (a window at twice the scale), else the context's
        std::uint32_t argb;
        int offset;  // the surface's device offset, as a layer's picture has
        int clip;    // 0 none, 1 a rectangle on whole pixels, 2 a rectangle across pixels, 3 a circle
    };
    const Case cases[] = {
        {"on whole pixels", 10, 12, 40, 1, false, 0x1F664C26u, 0, 0},
        {"fractional", 10.3, 12.55, 37.4, 1, false, 0x1F664C26u, 0, 0},
        {"scaled", 7.21, 5.43, 18.7, 1.93, false, 0x1F664C26u, 0, 0},
        {"at twice the scale on the surface", 7.3, 5.45, 20.1, 2, true, 0x30000000u, 0, 0},
        {"elongated, near an eighth of a pixel", 3.124, 40.874, 60.2, 1, false, 0x3FFFFFFFu, 0, 0},
        {"on a layer's picture", 12.7, 9.2, 33.3, 1, false, 0x1F664C26u, -6, 0},
        {"clipped to whole pixels", 10.3, 12.55, 37.4, 1, false, 0x1F664C26u, 0, 1},
        {"clipped across pixels", 10.3, 12.55, 37.4, 1, false, 0x1F664C26u, 0, 2},
        {"clipped to a circle", 10.3, 12.55, 37.4, 1, false, 0x1F664C26u, 0, 3},
        {"opaque", 10.3, 12.55, 37.4, 1, false, 0xFF664C26u, 0, 0},
    };
    constexpr int kPixels = 96;
    for (const Case& c : cases) {
        auto target = [&c] {
            qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
            if (c.device) cairo_surface_set_device_scale(surface.get(), c.scale, c.scale);
            cairo_surface_set_device_offset(surface.get(), c.offset, c.offset);
            qel::CairoContext cr(cairo_create(surface.get()));
            // The jar's sand under the shadows.
            cairo_set_source_rgb(cr.get(), 1, 233 / 255.0, 176 / 255.0);
            cairo_paint(cr.get());
            if (!c.device) cairo_scale(cr.get(), c.scale, c.scale);
            if (c.clip == 1) cairo_rectangle(cr.get(), 15 / c.scale, 14 / c.scale, 20 / c.scale, 60 / c.scale);
            if (c.clip == 2) cairo_rectangle(cr.get(), 15.3, 14.6, 20.2, 60);
            if (c.clip == 3) cairo_arc(cr.get(), 25, 25, 15.5, 0, 2 * std::numbers::pi);
            if (c.clip != 0) cairo_clip(cr.get());
            return std::pair{std::move(surface), std::move(cr)};
        };
        const double width = c.size / c.scale, height = c.size / c.scale * (c.argb == 0x3FFFFFFFu ? 0.6 : 1);
        const DrawList list = ListBuilder().op(3, {c.x, c.y, width, height, 0, 0, 0, static_cast<double>(c.argb)});
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        cairo_save(cr);
        cairo_translate(cr, c.x + width / 2, c.y + height / 2);
        cairo_scale(cr, width / 2, height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        set_argb(cr, c.argb);
        cairo_fill(cr);
        cairo_surface_flush(expected.get());
        for (int time = 0; time < 2; ++time) {
            const auto [drawn, context] = target();
            replay_draw_list(context.get(), list.ops, list.strings, 1);
            cairo_surface_flush(drawn.get());
            const auto [worst, differing] = difference_of(drawn.get(), expected.get(), kPixels);
            EXPECT_LE(worst, 1) << c.name << ", time " << time << ", " << differing << " pixels differ";
        }
    }
}

// A square target painted a dark purple, scaled by `scale` on the surface (`device`) or on the
// context, offset on the surface, clipped to nothing (0), a rectangle (1) or a circle (2), then
// turned by `turn`: where the shape tests draw the canvas's fill and cairo's alike.
std::pair<qel::CairoSurface, qel::CairoContext> shaded_target(int pixels, double scale, bool device, double offset,
                                                              int clip, double turn) {
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels));
    if (device) cairo_surface_set_device_scale(surface.get(), scale, scale);
    cairo_surface_set_device_offset(surface.get(), offset, offset);
    qel::CairoContext cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 0.2, 0.1, 0.3);
    cairo_paint(cr.get());
    if (!device) cairo_scale(cr.get(), scale, scale);
    if (clip == 1) cairo_rectangle(cr.get(), 15 / scale, 14 / scale, 40 / scale, 60 / scale);
    if (clip == 2) cairo_arc(cr.get(), 40, 40, 30.5, 0, 2 * std::numbers::pi);
    if (clip != 0) cairo_clip(cr.get());
    if (turn != 0) cairo_rotate(cr.get(), turn);
    return {std::move(surface), std::move(cr)};
}

// Translucent discs and circles' strokes are laid on an image's pixels by the replay itself: each
// pixel stays within the edge's difference from cairo's outline, flattened to a tenth of a pixel
// (a twentieth of an edge pixel's coverage), of cairo's own fill or stroke, on whole and
// fractional places, under a scale, on a layer's offset picture, clipped, and cut by the target's
// edge; those it leaves to cairo (a dash, a clip to a circle, an ellipse's stroke) are cairo's.
TEST(Shapes, TranslucentDiscsAndRingsReadAsCairosFillAndStroke) {
    struct Case {
        const char* name;
        int code;  // 3 a fill, 4 a stroke
        double x, y, width, height, line, scale;
        bool device;
        std::uint32_t argb;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle
        bool dashed;
        int most;  // the largest step of 8-bit colour a channel may differ by
    };
    const Case cases[] = {
        {"a spark", 3, 30.3, 22.7, 21.4, 21.4, 0, 1, false, 0xE6FFB070u, 0, 0, false, 14},
        {"a small spark", 3, 40.61, 41.13, 3.2, 3.2, 0, 1, false, 0xB0FFFFFFu, 0, 0, false, 14},
        {"an ellipse", 3, 5.2, 30.4, 80.1, 31.7, 0, 1, false, 0x80336699u, 0, 0, false, 14},
        {"scaled", 3, 7.21, 5.43, 18.7, 18.7, 0, 1.93, false, 0xC0FF8040u, 0, 0, false, 14},
        {"at twice the scale on the surface", 3, 7.3, 5.45, 20.1, 20.1, 0, 2, true, 0xC0000000u, 0, 0, false, 14},
        {"on a layer's picture", 3, 12.7, 9.2, 33.3, 33.3, 0, 1, false, 0xA0664C26u, -6, 0, false, 14},
        {"clipped to whole pixels", 3, 10.3, 12.55, 37.4, 37.4, 0, 1, false, 0xA0664C26u, 0, 1, false, 14},
        {"past the target's edge", 3, -10.3, 70.2, 47.4, 47.4, 0, 1, false, 0xA0664C26u, 0, 0, false, 14},
        {"a ring", 4, 12.4, 10.8, 70.2, 70.2, 6.1, 1, false, 0xCCFFD0A0u, 0, 0, false, 14},
        {"a thin ring", 4, 20.45, 20.7, 50.3, 50.3, 0.9, 1, false, 0xCC20A0FFu, 0, 0, false, 14},
        {"a ring wider than its circle", 4, 40.1, 40.3, 6.0, 6.0, 9.0, 1, false, 0xCC20A0FFu, 0, 0, false, 0},
        {"a scaled ring", 4, 6.4, 5.8, 35.2, 35.2, 3.1, 1.5, false, 0xCCFFD0A0u, -4, 1, false, 14},
        {"a ring clipped to a circle", 4, 12.4, 10.8, 70.2, 70.2, 6.1, 1, false, 0xCCFFD0A0u, 0, 2, false, 0},
        {"a dashed ring", 4, 12.4, 10.8, 70.2, 70.2, 6.1, 1, false, 0xCCFFD0A0u, 0, 0, true, 0},
        {"an ellipse's stroke", 4, 12.4, 10.8, 70.2, 40.2, 6.1, 1, false, 0xCCFFD0A0u, 0, 0, false, 0},
        {"an opaque disc", 3, 10.3, 12.55, 37.4, 37.4, 0, 1, false, 0xFF664C26u, 0, 0, false, 0},
    };
    constexpr int kPixels = 96;
    constexpr double kDash[] = {5, 3};
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, 0); };
        ListBuilder builder;
        if (c.dashed) builder.op(18, {0, 0, 10, 0, 2}).text("5 3");
        const DrawList list =
            builder.op(c.code, {c.x, c.y, c.width, c.height, 0, 0, c.line, static_cast<double>(c.argb)});
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        cairo_save(cr);
        cairo_translate(cr, c.x + c.width / 2, c.y + c.height / 2);
        cairo_scale(cr, c.width / 2, c.height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        set_argb(cr, c.argb);
        if (c.code == 3) {
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, c.line);
            if (c.dashed) cairo_set_dash(cr, kDash, 2, 0);
            cairo_stroke(cr);
        }
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, 0xFF331A4Du);
        EXPECT_GT(inked, 0) << c.name;
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " pixels differ";
    }
}

// A round met again whole pixels away (a board's rings, alike in every cell) is laid from what was
// kept of it: to the byte the pixels of the round first laid, moved, and within a clip only what
// the clip leaves of them.
TEST(Shapes, ARoundMetAgainWholePixelsAwayIsLaidAsItWasFirstLaid) {
    struct Case {
        const char* name;
        int code;  // 3 a fill, 4 a stroke
        double width, height, line;
    };
    const Case cases[] = {
        {"a ring", 4, 50.25, 50.25, 4.5},
        {"a thin ring", 4, 41.5, 41.5, 0.75},
        // Rows of long wholly covered runs above and below, short ones by its sides.
        {"a wide ring", 4, 60.5, 60.5, 16},
        // Rows whose hole leaves only a few bare pixels between its edges.
        {"a ring about a small hole", 4, 30.5, 30.5, 11},
        {"a disc", 3, 30.125, 30.125, 0},
        {"an ellipse", 3, 44.5, 26.25, 0},
    };
    constexpr int kPixels = 96;
    constexpr std::uint32_t kColour = 0xB0FFC060u;
    // Each round three times, at the same place within a pixel: the last under a clip across it.
    struct Place {
        int dx, dy;
        bool clipped;
    };
    const Place places[] = {{0, 0, false}, {7, 5, false}, {3, 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qel::CairoSurface> laid;
        for (const Place& place : places) {
            auto [surface, cr] = shaded_target(kPixels, 1, false, 0, 0, 0);
            if (place.clipped) {
                cairo_rectangle(cr.get(), 20, 16, 30, 40);
                cairo_clip(cr.get());
            }
            set_argb(cr.get(), kColour);
            const BoundingBox box{10.375 + place.dx, 12.625 + place.dy, c.width, c.height};
            ASSERT_TRUE(c.code == 3 ? detail::fill_round_directly(detail::RecordConditions(cr.get()), box)
                                    : detail::stroke_ring_directly(detail::RecordConditions(cr.get()), box, c.line));
            cairo_surface_flush(surface.get());
            laid.push_back(std::move(surface));
        }
        const int stride = cairo_image_surface_get_stride(laid[0].get()) / 4;
        const auto* first = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(laid[0].get()));
        const std::uint32_t background = first[0];
        for (std::size_t i = 1; i < laid.size(); ++i) {
            const Place& place = places[i];
            const auto* again = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(laid[i].get()));
            int differing = 0, inked = 0;
            for (int y = 0; y < kPixels; ++y) {
                for (int x = 0; x < kPixels; ++x) {
                    const int from_x = x - place.dx, from_y = y - place.dy;
                    const bool inside = from_x >= 0 && from_y >= 0 && from_x < kPixels && from_y < kPixels;
                    const bool shown = !place.clipped || (x >= 20 && x < 50 && y >= 16 && y < 56);
                    const std::uint32_t expected = inside && shown ? first[from_y * stride + from_x] : background;
                    differing += again[y * stride + x] != expected;
                    inked += again[y * stride + x] != background;
                }
            }
            EXPECT_GT(inked, 40) << i;
            EXPECT_EQ(differing, 0) << i;
        }
    }
}

TEST(Shapes, TranslucentOutlinesAtAnyTurnReadAsCairosFill) {
    // A translucent outline that every line across meets twice at most (a tilted card's shadow, a
    // disc under a mirroring transformation, a turned triangle) is laid straight into the pixels
    // from the outline cairo flattens, each row covered as cairo's scan converter covers it: it
    // reads as cairo's fill within three steps of colour on a few edge pixels. Any other outline,
    // an opaque fill and a clip across pixels stay cairo's own and read as its fill exactly.
    struct Case {
        const char* name;
        int code;  // 0 rectangle, 2 rounded rectangle, 3 ellipse, 11 polygon
        double x, y, width, height, radius;
        std::array<double, 6> transform;
        const char* points;  // a polygon's
        double scale;        // the surface's device scale
        int offset;          // the surface's device offset
        int clip;            // 0 none, 1 a rectangle on whole pixels, 2 one across pixels
        std::uint32_t argb;
        int most;  // the largest step of 8-bit colour a channel may differ by
    };
    constexpr double kTilt = 0.139173, kUpright = 0.990268;  // a turn of 8°
    const Case cases[] = {
        {"a tilted card's shadow",
         2,
         -20.3,
         -30.1,
         40.6,
         60.2,
         6.5,
         {kUpright, kTilt, -kTilt, kUpright, 48.2, 47.7},
         "",
         1,
         0,
         0,
         0x47000000u,
         3},
        {"a card's shadow turned the other way",
         2,
         -20.3,
         -30.1,
         40.6,
         60.2,
         6.5,
         {kUpright, -kTilt, kTilt, kUpright, 47.6, 48.3},
         "",
         1,
         0,
         0,
         0x47000000u,
         3},
        {"a squashed shadow",
         2,
         -1.1,
         -30.1,
         2.2,
         60.2,
         6.5,
         {kUpright, kTilt, -kTilt, kUpright, 48.2, 47.7},
         "",
         1,
         0,
         0,
         0x47000000u,
         3},
        {"a rectangle turned a quarter and more",
         0,
         -30.3,
         -10.9,
         60.6,
         21.8,
         0,
         {0.3, 0.953939, -0.953939, 0.3, 50, 46},
         "",
         1,
         0,
         0,
         0x99FF8040u,
         3},
        {"a mirrored disc", 3, -30.5, -30.5, 61, 61, 0, {1, 0, 0, -1, 48.3, 47.9}, "", 1, 0, 0, 0x2AFFF0C9u, 3},
        {"a stretched, turned drop",
         3,
         -8.2,
         -8.2,
         16.4,
         16.4,
         0,
         {2.1, 1.3, -0.5, 0.8, 40.7, 51.2},
         "",
         1,
         0,
         0,
         0x80FF5070u,
         3},
        {"a turned triangle",
         11,
         0,
         0,
         0,
         0,
         0,
         {0.8, 0.6, -0.6, 0.8, 50, 10},
         "0,0 60,20 -10,55",
         1,
         0,
         0,
         0xB0306090u,
         3},
        {"at twice the scale on the surface",
         2,
         -10.3,
         -15.1,
         20.6,
         30.2,
         3.5,
         {kUpright, kTilt, -kTilt, kUpright, 24.2, 23.7},
         "",
         2,
         0,
         0,
         0x47000000u,
         3},
        {"on a layer's picture",
         2,
         -20.3,
         -30.1,
         40.6,
         60.2,
         6.5,
         {kUpright, kTilt, -kTilt, kUpright, 54.2, 53.7},
         "",
         1,
         -6,
         0,
         0x47000000u,
         3},
        {"past the target's edge", 3, -40.5, -30.5, 81, 61, 0, {1, 0, 0, -1, 12.3, 85.9}, "", 1, 0, 0, 0x80336699u, 3},
        {"clipped to whole pixels",
         2,
         -20.3,
         -30.1,
         40.6,
         60.2,
         6.5,
         {kUpright, kTilt, -kTilt, kUpright, 48.2, 47.7},
         "",
         1,
         0,
         1,
         0x47000000u,
         3},
        {"clipped across pixels",
         2,
         -20.3,
         -30.1,
         40.6,
         60.2,
         6.5,
         {kUpright, kTilt, -kTilt, kUpright, 48.2, 47.7},
         "",
         1,
         0,
         2,
         0x47000000u,
         0},
        {"a concave polygon",
         11,
         0,
         0,
         0,
         0,
         0,
         {0.8, 0.6, -0.6, 0.8, 50, 10},
         "0,0 60,20 20,25 -10,55",
         1,
         0,
         0,
         0xB0306090u,
         0},
        {"an opaque shadow",
         2,
         -20.3,
         -30.1,
         40.6,
         60.2,
         6.5,
         {kUpright, kTilt, -kTilt, kUpright, 48.2, 47.7},
         "",
         1,
         0,
         0,
         0xFF000000u,
         0},
    };
    constexpr int kPixels = 96;
    for (const Case& c : cases) {
        auto target = [&c] {
            qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
            cairo_surface_set_device_scale(surface.get(), c.scale, c.scale);
            cairo_surface_set_device_offset(surface.get(), c.offset, c.offset);
            qel::CairoContext cr(cairo_create(surface.get()));
            cairo_set_source_rgb(cr.get(), 0.2, 0.1, 0.3);
            cairo_paint(cr.get());
            if (c.clip == 1) cairo_rectangle(cr.get(), 15 / c.scale, 14 / c.scale, 40 / c.scale, 60 / c.scale);
            if (c.clip == 2) cairo_rectangle(cr.get(), 15.5, 14.25, 40, 60);
            if (c.clip != 0) cairo_clip(cr.get());
            return std::pair{std::move(surface), std::move(cr)};
        };
        const auto [t0, t1, t2, t3, t4, t5] = c.transform;
        ListBuilder builder;
        builder.op(10, {t0, t1, t2, t3, t4, t5});
        if (c.code == 11) {
            builder.op(11, {1, 0, 0, 0, 0, 0, 0, static_cast<double>(c.argb)}).text(c.points);
        } else {
            builder.op(c.code, {c.x, c.y, c.width, c.height, c.radius, 0, 0, static_cast<double>(c.argb)});
        }
        const DrawList list = builder;
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        cairo_matrix_t turn;
        cairo_matrix_init(&turn, t0, t1, t2, t3, t4, t5);
        cairo_transform(cr, &turn);
        if (c.code == 0) cairo_rectangle(cr, c.x, c.y, c.width, c.height);
        if (c.code == 2) {
            const double x = c.x, y = c.y, w = c.width, h = c.height, pi = std::numbers::pi;
            const double r = std::fmin(c.radius, std::fmin(w, h) / 2);
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
            cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
            cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
            cairo_close_path(cr);
        }
        if (c.code == 3) {
            cairo_save(cr);
            cairo_translate(cr, c.x + c.width / 2, c.y + c.height / 2);
            cairo_scale(cr, c.width / 2, c.height / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_restore(cr);
        }
        if (c.code == 11) {
            std::vector<double> xy;
            for (const char* p = c.points; *p != 0;) {
                char* next = nullptr;
                xy.push_back(std::strtod(p, &next));
                p = *next != 0 ? next + 1 : next;
            }
            for (std::size_t i = 0; i + 1 < xy.size(); i += 2) cairo_line_to(cr, xy[i], xy[i + 1]);
            cairo_close_path(cr);
        }
        set_argb(cr, c.argb);
        cairo_fill(cr);
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, 0xFF331A4Du);
        EXPECT_GT(inked, 0) << c.name;
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " of " << inked << " pixels differ";
    }
}

// Simple polygons in a plain colour (a jewel's facets, a sparkle's star) are laid on an image's
// pixels by the replay itself, each pixel covered by the polygon's exact area within it: each stays
// within cairo's own departure from that area on the edge pixels (its scan converter's sixteenth
// of an edge pixel's coverage at most) of cairo's fill, opaque or translucent, on whole and
// fractional places, under a scale, on a layer's offset picture, clipped and cut by the target's
// edge, convex ones of many corners too. A star or a bow crossing itself, one under a turn or a clip
// to a circle is cairo's.
TEST(Shapes, PlainPolygonsReadAsCairosFill) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double scale;
        bool device;
        std::uint32_t argb;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle
        double turn;
        int most;  // the largest step of 8-bit colour a channel may differ by
    };
    const std::vector<std::pair<double, double>> facet = {{20.3, 10.7}, {71.9, 33.2}, {35.55, 80.05}};
    std::vector<std::pair<double, double>> sparkle, crossing;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * std::numbers::pi / 4 + 0.3, radius = i % 2 == 0 ? 40 : 6.4;
        sparkle.emplace_back(48.3 + radius * std::cos(angle), 47.6 + radius * std::sin(angle));
    }
    for (int i = 0; i < 5; ++i) {
        const double angle = i * 4 * std::numbers::pi / 5 - std::numbers::pi / 2;
        crossing.emplace_back(47.2 + 40 * std::cos(angle), 50.9 + 40 * std::sin(angle));
    }
    // Past the count whose every pair of edges is asked: a convex outline (a ball's spot) goes round
    // once and is simple; the crossing star's edges each split in six still turn one way at every
    // corner, but go round twice.
    std::vector<std::pair<double, double>> round, twice;
    for (int i = 0; i < 60; ++i) {
        const double angle = i * std::numbers::pi / 30 + 0.1;
        round.emplace_back(48.3 + 37.5 * std::cos(angle), 47.6 + 33.2 * std::sin(angle));
    }
    for (std::size_t i = 0; i < crossing.size(); ++i) {
        const auto [x0, y0] = crossing[i];
        const auto [x1, y1] = crossing[(i + 1) % crossing.size()];
        for (int k = 0; k < 6; ++k) twice.emplace_back(x0 + (x1 - x0) * k / 6, y0 + (y1 - y0) * k / 6);
    }
    std::vector<std::pair<double, double>> many, many_star;
    for (int i = 0; i < 120; ++i) {
        const double angle = i * std::numbers::pi / 60 + 0.05;
        many.emplace_back(47.3 + 38.5 * std::cos(angle), 48.6 + 31.2 * std::sin(angle));
        const double radius = 26 + 14 * std::cos(5 * angle);
        many_star.emplace_back(48.1 + radius * std::cos(angle), 47.7 + radius * std::sin(angle));
    }
    const Case cases[] = {
        {"an opaque facet", facet, 1, false, 0xFF8A3C6Eu, 0, 0, 0, 16},
        {"a translucent facet", facet, 1, false, 0x99FFE0A0u, 0, 0, 0, 16},
        {"a sparkle", sparkle, 1, false, 0xE6FFFFFFu, 0, 0, 0, 16},
        {"a scaled sparkle", sparkle, 0.71, false, 0xFFFFFFFFu, 0, 0, 0, 16},
        {"at twice the scale on the surface", facet, 2, true, 0xC0204080u, 0, 0, 0, 16},
        {"on a layer's picture", sparkle, 1, false, 0xFF664C26u, -6, 0, 0, 16},
        {"clipped to whole pixels", sparkle, 1, false, 0xA0664C26u, 0, 1, 0, 16},
        {"past the target's edge", {{-20.3, 60.7}, {50.9, 83.2}, {15.55, 130.05}}, 1, false, 0xFF3366CCu, 0, 0, 0, 16},
        {"a star crossing itself", crossing, 1, false, 0xD0FFD700u, 0, 0, 0, 0},
        {"a bow crossing itself",
         {{10.2, 10.6}, {85.3, 70.1}, {84.7, 15.4}, {10.9, 80.3}},
         1,
         false,
         0xD0FFD700u,
         0,
         0,
         0,
         0},
        {"a convex outline of sixty corners", round, 1, false, 0xFFF6F3E6u, 0, 0, 0, 16},
        {"a crossing star of thirty corners", twice, 1, false, 0xFFF6F3E6u, 0, 0, 0, 0},
        {"turned", facet, 1, false, 0xFF8A3C6Eu, 0, 0, 0.4, 0},
        {"clipped to a circle", sparkle, 1, false, 0xA0664C26u, 0, 2, 0, 0},
        // Past both counts, translucent, going once round its middle (a pebble's shadow): its area.
        {"a translucent outline of a hundred and twenty corners", many, 1, false, 0x21000305u, 0, 0, 0, 6},
        {"a translucent star of a hundred and twenty corners", many_star, 1, false, 0x80FFE0A0u, 0, 0, 0, 6},
        {"the star clipped to whole pixels", many_star, 1, false, 0x80FFE0A0u, 0, 1, 0, 6},
        {"an opaque outline of a hundred and twenty corners", many, 1, false, 0xFFF6F3E6u, 0, 0, 0, 0},
    };
    constexpr int kPixels = 96;
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn); };
        std::string text;
        for (auto [x, y] : c.points) text += std::to_string(x) + "," + std::to_string(y) + " ";
        const DrawList list = ListBuilder().op(11, {1, 0, 0, 0, 0, 0, 0, static_cast<double>(c.argb)}).text(text);
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        for (auto [x, y] : c.points) cairo_line_to(cr, std::stod(std::to_string(x)), std::stod(std::to_string(y)));
        cairo_close_path(cr);
        set_argb(cr, c.argb);
        cairo_fill(cr);
        // Most of the polygon's pixels are the same as cairo's: only its edge may differ.
        cairo_surface_flush(expected.get());
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, data[0]);
        EXPECT_GT(inked, 200) << c.name;
        EXPECT_LT(differing, inked / 2) << c.name;
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " pixels differ";
    }
}

// A polygon's outline stroked with mitred corners in a plain colour (a jewel's rims) is laid on an
// image's pixels by the replay itself, as the ring between the outline pushed out and pushed in half
// the line, each pixel covered by the ring's exact area within it: each stays within cairo's own
// departure from that area on the edge pixels of cairo's stroke, opaque or translucent, convex or
// not, on whole and fractional places, under a scale and a turn, on a layer's offset picture,
// clipped and cut by the target's edge. A corner cairo bevels, a line too wide to leave a hole, an
// outline crossing itself, another join, a dash, a scale on the surface or a clip to a circle is
// cairo's.
TEST(Shapes, PolygonOutlinesReadAsCairosStroke) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double line;
        double scale;
        bool device;
        std::uint32_t argb;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle
        double turn;
        int style;  // 0 the default, 1 round joins, 2 a dash
        int most;   // the largest step of 8-bit colour a channel may differ by
    };
    auto round = [](int corners, double cx, double cy, double rx, double ry, double start) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < corners; ++i) {
            const double angle = start + i * 2 * std::numbers::pi / corners;
            points.emplace_back(cx + rx * std::cos(angle), cy + ry * std::sin(angle));
        }
        return points;
    };
    std::vector<std::pair<double, double>> star, crossing, pebble;
    // Past the count whose every pair of edges is asked, a wavy rim still goes once round its middle.
    for (int i = 0; i < 48; ++i) {
        const double angle = i * std::numbers::pi / 24, radius = 36 + 3.5 * std::sin(5 * angle);
        pebble.emplace_back(48.3 + radius * std::cos(angle), 47.9 + 0.8 * radius * std::sin(angle));
    }
    for (int i = 0; i < 10; ++i) {
        const double angle = i * std::numbers::pi / 5 - std::numbers::pi / 2, radius = i % 2 == 0 ? 40 : 17;
        star.emplace_back(47.7 + radius * std::cos(angle), 49.3 + radius * std::sin(angle));
    }
    for (int i = 0; i < 5; ++i) {
        const double angle = i * 4 * std::numbers::pi / 5 - std::numbers::pi / 2;
        crossing.emplace_back(47.2 + 40 * std::cos(angle), 50.9 + 40 * std::sin(angle));
    }
    // A diamond with the middle of each side as a corner of its own, which the path's grid leaves
    // turning a little either way.
    const std::vector<std::pair<double, double>> diamond = {{48.13, 8.4},   {65.87, 28.97}, {83.61, 49.54},
                                                            {65.87, 70.11}, {48.13, 90.68}, {30.39, 70.11},
                                                            {12.65, 49.54}, {30.39, 28.97}};
    const auto hexagon = round(6, 47.35, 48.8, 36.1, 36.1, 0.1);
    const Case cases[] = {
        {"a hexagon's rim", hexagon, 1.1, 1, false, 0xE6FFE0A0u, 0, 0, 0, 0, 16},
        {"an octagon's thin rim", round(8, 49.6, 47.15, 38.4, 41.2, 0.39), 0.6, 1, false, 0x99FFFFFFu, 0, 0, 0, 0, 16},
        {"an oval of sixteen corners", round(16, 48.2, 50.7, 40.3, 29.1, -1.57), 0.9, 1, false, 0x4DFFFFFFu, 0, 0, 0, 0,
         16},
        {"a diamond with its sides' middles", diamond, 1.1, 1, false, 0xE6A0C0FFu, 0, 0, 0, 0, 16},
        {"a five-pointed star", star, 1.1, 1, false, 0xE6FFD740u, 0, 0, 0, 0, 16},
        {"a wavy rim of forty-eight corners", pebble, 1, 1, false, 0x80FFFFFFu, 0, 0, 0, 0, 16},
        {"an opaque wide rim", hexagon, 4.5, 1, false, 0xFF3366CCu, 0, 0, 0, 0, 16},
        {"scaled", hexagon, 1.1, 0.71, false, 0xC0FF8040u, 0, 0, 0, 0, 16},
        {"on a layer's picture", star, 1.1, 1, false, 0xA0664C26u, -6, 0, 0, 0, 16},
        {"clipped to whole pixels", hexagon, 2.2, 1, false, 0xA0664C26u, 0, 1, 0, 0, 16},
        {"past the target's edge", round(6, 10.3, 60.2, 36.1, 36.1, 0.1), 1.1, 1, false, 0xE6FFE0A0u, 0, 0, 0, 0, 16},
        {"a sharp corner cairo bevels",
         {{10.2, 20.3}, {90.4, 24.1}, {10.7, 27.9}},
         1.1,
         1,
         false,
         0xE6FFE0A0u,
         0,
         0,
         0,
         0,
         0},
        {"a line too wide for a hole", round(6, 47.35, 48.8, 10.1, 10.1, 0.1), 22, 1, false, 0xE6FFE0A0u, 0, 0, 0, 0,
         0},
        {"a star crossing itself", crossing, 1.1, 1, false, 0xE6FFD740u, 0, 0, 0, 0, 0},
        {"round joins", hexagon, 3, 1, false, 0xE6FFE0A0u, 0, 0, 0, 1, 0},
        {"dashed", hexagon, 1.1, 1, false, 0xE6FFE0A0u, 0, 0, 0, 2, 0},
        {"turned", hexagon, 1.1, 1, false, 0xE6FFE0A0u, 0, 0, 0.4, 0, 16},
        {"turned the other way and scaled", hexagon, 1.1, 0.9, false, 0xC0FF8040u, 0, 0, -0.3, 0, 16},
        {"at twice the scale on the surface", hexagon, 1.1, 2, true, 0xC0204080u, 0, 0, 0, 0, 0},
        {"clipped to a circle", hexagon, 1.1, 1, false, 0xA0664C26u, 0, 2, 0, 0, 0},
    };
    constexpr int kPixels = 96;
    constexpr double kDash[] = {5, 3};
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn); };
        std::string text;
        for (auto [x, y] : c.points) text += std::to_string(x) + "," + std::to_string(y) + " ";
        ListBuilder builder;
        if (c.style == 1) builder.op(18, {0, 1, 10, 0, 0}).text("");
        if (c.style == 2) builder.op(18, {0, 0, 10, 0, 2}).text("5 3");
        const DrawList list = builder.op(12, {1, 0, 0, 0, 0, 0, c.line, static_cast<double>(c.argb)}).text(text);
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        for (auto [x, y] : c.points) cairo_line_to(cr, std::stod(std::to_string(x)), std::stod(std::to_string(y)));
        cairo_close_path(cr);
        set_argb(cr, c.argb);
        cairo_set_line_width(cr, c.line);
        if (c.style == 1) cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        if (c.style == 2) cairo_set_dash(cr, kDash, 2, 0);
        cairo_stroke(cr);
        // Most of the rim's pixels are the same as cairo's: only its edges may differ.
        cairo_surface_flush(expected.get());
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, data[0]);
        EXPECT_GT(inked, 100) << c.name;
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " of " << inked << " pixels differ";
        // Those within a step or two are laid by the replay, not left to cairo.
        const auto [laid, context] = target();
        set_argb(context.get(), c.argb);
        if (c.style == 1) cairo_set_line_join(context.get(), CAIRO_LINE_JOIN_ROUND);
        if (c.style == 2) cairo_set_dash(context.get(), kDash, 2, 0);
        EXPECT_EQ(detail::stroke_point_list_directly(detail::RecordConditions(context.get()), text, c.line),
                  c.most != 0)
            << c.name;
    }
}

// A plain polygon fill laid from the corners cairo's path would hold, without the path, is the fill
// laid from the path itself to the byte, and declines where that one does: corners repeated, on a
// line with their neighbours (going on, or turning back), closing on the first, at parts of a
// pixel, scaled, turned, on an offset picture, clipped. Laid again and again, as a jewel's facets
// are, it stays so: the same list at another scale, on another offset or cut by a clip is not laid
// as it was where it was laid before.
TEST(Shapes, APlainPolygonLaidWithoutAPathIsTheOneLaidFromItsPath) {
    struct Case {
        const char* name;
        const char* points;
        double scale;
        bool device;
        int offset;
        int clip;
        double turn;
        std::uint32_t argb;
        bool laid;  // whether the fill is laid straight into the pixels, not left to cairo
    };
    const Case cases[] = {
        {"a facet", "20.3,10.7 71.9,33.2 35.55,80.05", 1, false, 0, 0, 0, 0xFF8A3C6Eu, true},
        {"a translucent facet", "20.3,10.7 71.9,33.2 35.55,80.05", 1, false, 0, 0, 0, 0x99FFE0A0u, true},
        {"corners on a line going on", "10.2,10 30.7,10 50.1,10 80.5,10 80.5,70.3 45.25,70.3 10.2,70.3", 1, false, 0, 0,
         0, 0xFF3366CCu, true},
        {"a corner turning back on its line", "10,10 70,10 40,10 40,80", 1, false, 0, 0, 0, 0xC0336699u, true},
        {"corners repeated, closing on the first", "12.5,8 12.5,8 80,30.25 80,30.25 30,85 12.5,8", 1, false, 0, 0, 0,
         0xFFCC9933u, true},
        {"on a line within a 256th", "10,10 40,10.001 70,10 70,60 10,60", 1, false, 0, 0, 0, 0xFFFFFFFFu, true},
        {"scaled", "20.3,10.7 71.9,33.2 35.55,80.05", 0.71, false, 0, 0, 0, 0xE6FFFFFFu, true},
        {"on a layer's picture", "20.3,10.7 71.9,33.2 35.55,80.05", 1, false, -6, 0, 0, 0xFF664C26u, true},
        {"clipped to whole pixels", "20.3,10.7 71.9,33.2 35.55,80.05", 1, false, 0, 1, 0, 0xA0664C26u, true},
        {"turned and translucent", "20.3,10.7 71.9,33.2 35.55,80.05", 1, false, 0, 0, 0.4, 0x80FF0000u, true},
        {"turned and opaque", "20.3,10.7 71.9,33.2 35.55,80.05", 1, false, 0, 0, 0.4, 0xFF8A3C6Eu, false},
        {"at twice the scale on the surface", "20.3,10.7 71.9,33.2 35.55,80.05", 2, true, 0, 0, 0, 0xC0204080u, false},
        {"clipped to a circle", "20.3,10.7 71.9,33.2 35.55,80.05", 1, false, 0, 2, 0, 0xA0664C26u, false},
        {"one pair that reads", "20,10 x,3", 1, false, 0, 0, 0, 0xFF8A3C6Eu, false},
    };
    constexpr int kPixels = 96;
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", laid " + std::to_string(round + 1) + " times");
            auto [ours, ours_cr] = shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn);
            auto [theirs, theirs_cr] = shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn);
            set_argb(ours_cr.get(), c.argb);
            set_argb(theirs_cr.get(), c.argb);
            EXPECT_EQ(detail::fill_point_list_directly(detail::RecordConditions(ours_cr.get()), c.points), c.laid);
            EXPECT_FALSE(cairo_has_current_point(ours_cr.get()));
            if (c.laid) {
                const std::optional<BoundingBox> box = add_point_list(theirs_cr.get(), c.points);
                ASSERT_TRUE(box);
                EXPECT_TRUE(detail::fill_outline_directly(detail::RecordConditions(theirs_cr.get()), true));
                cairo_surface_flush(ours.get());
                cairo_surface_flush(theirs.get());
                const auto* a = cairo_image_surface_get_data(ours.get());
                const auto* b = cairo_image_surface_get_data(theirs.get());
                const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(ours.get())) * kPixels;
                EXPECT_EQ(std::memcmp(a, b, bytes), 0);
            }
        }
    }
}

// A polygon laid again at the same place takes the coverage it had the times before, whatever its
// colour: its pixels are those of the same polygon laid afresh a few whole pixels away, where no
// coverage is kept for it, in that colour. (Its coverage is kept from its second laying on.)
TEST(Shapes, APolygonLaidAgainIsLaidAsTheSamePolygonLaidAfresh) {
    const char* const star =
        "40.3,8.7 46.1,30.2 70.9,33.6 49.2,45.05 58.5,70.4 40.25,52.6 21.7,70.9 30.4,45.3 "
        "9.8,33.1 34.6,30.4";
    const char* const moved =
        "47.3,13.7 53.1,35.2 77.9,38.6 56.2,50.05 65.5,75.4 47.25,57.6 28.7,75.9 37.4,50.3 "
        "16.8,38.1 41.6,35.4";
    for (const std::uint32_t argb : {0xFF8A3C6Eu, 0x99FFE0A0u}) {
        SCOPED_TRACE(argb);
        auto [first, first_cr] = shaded_target(96, 1, false, 0, 0, 0);
        set_argb(first_cr.get(), 0xC0204060u);
        ASSERT_TRUE(detail::fill_point_list_directly(detail::RecordConditions(first_cr.get()), star));
        ASSERT_TRUE(detail::fill_point_list_directly(detail::RecordConditions(first_cr.get()), star));
        auto [again, again_cr] = shaded_target(96, 1, false, 0, 0, 0);
        set_argb(again_cr.get(), argb);
        ASSERT_TRUE(detail::fill_point_list_directly(detail::RecordConditions(again_cr.get()), star));
        auto [afresh, afresh_cr] = shaded_target(96, 1, false, 0, 0, 0);
        set_argb(afresh_cr.get(), argb);
        ASSERT_TRUE(detail::fill_point_list_directly(detail::RecordConditions(afresh_cr.get()), moved));
        cairo_surface_flush(again.get());
        cairo_surface_flush(afresh.get());
        const int stride = cairo_image_surface_get_stride(again.get()) / 4;
        const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(again.get()));
        const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(afresh.get()));
        int differing = 0, inked = 0;
        for (int y = 0; y + 5 < 96; ++y) {
            for (int x = 0; x + 7 < 96; ++x) {
                differing += a[y * stride + x] != b[(y + 5) * stride + x + 7];
                inked += a[y * stride + x] != a[0];
            }
        }
        EXPECT_GT(inked, 500);
        EXPECT_EQ(differing, 0);
    }
}

// A point list laid in a picture of its own, under a matrix moved by whole pixels and a target's
// offset moved back by as many (a jewel's facets painted at another cell), lands on the pixels it
// lands on when laid there afresh with nothing kept, whether the list kept from the first place is
// taken or the list is read anew: points a hair from where cairo's grid of 1/256 pixel rounds the
// other way, and moves across powers of two, where the sums round on another step, included.
TEST(Shapes, APointListMovedByWholePixelsAndBackLandsAsLaidAfresh) {
    constexpr int kPixels = 64;
    auto lay = [](const std::string& text, double x0, double y0, double offset_x, double offset_y) {
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
        cairo_surface_set_device_offset(surface.get(), offset_x, offset_y);
        qel::CairoContext cr(cairo_create(surface.get()));
        cairo_translate(cr.get(), x0, y0);
        set_argb(cr.get(), 0xFF3C8AD2u);
        EXPECT_TRUE(detail::fill_point_list_directly(detail::RecordConditions(cr.get()), text));
        cairo_surface_flush(surface.get());
        const auto* data = cairo_image_surface_get_data(surface.get());
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(surface.get()) * kPixels);
    };
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed;
    };
    // A coordinate within 20 pixels of the origin: in every other list, one on an edge of the grid
    // or a hair from one; else a quarter of the grid's step from the nearest edge.
    auto coordinate = [&next](bool near_edge) {
        const double whole = static_cast<double>(next() % 40) - 20;
        const double hair = static_cast<double>(static_cast<std::int64_t>(next() % 7) - 3) * 1e-13;
        return whole + (static_cast<double>(next() % 256) + (near_edge ? 0.5 : 0.25)) / 256 + (near_edge ? hair : 0);
    };
    int taken = 0;
    for (int trial = 0; trial < 300; ++trial) {
        std::string text;
        for (int corner = 0; corner < 3; ++corner) {
            if (!text.empty()) text += ' ';
            for (const char* between : {"", ","}) {
                // In full: the hair lies past the digits the lowering writes.
                char digits[32];
                const bool near_edge = trial % 2 == 1 && corner == 1 && *between == ',';
                const auto written = std::to_chars(digits, digits + sizeof digits, coordinate(near_edge));
                text += between;
                text.append(digits, written.ptr);
            }
        }
        // The first cell, and another whole pixels from it, up to the far side of a wide window.
        const double x0 = 200 + static_cast<double>(next() % 1600) + 0.375,
                     y0 = 100 + static_cast<double>(next() % 900);
        const double moved_x = x0 + static_cast<double>(next() % 1800) - 900;
        const double moved_y = y0 + static_cast<double>(next() % 1000) - 500;
        forget_drawn_shapes();
        // Its coverage is kept from its second laying on, and the list from its third.
        for (int again = 0; again < 3; ++again) lay(text, x0, y0, 32 - (x0 - 0.375), 32 - y0);
        const std::uint64_t found_before = drawn_shape_memories().point_lists.found;
        const auto moved = lay(text, moved_x, moved_y, 32 - (moved_x - 0.375), 32 - moved_y);
        taken += drawn_shape_memories().point_lists.found > found_before;
        forget_drawn_shapes();
        const auto afresh = lay(text, moved_x, moved_y, 32 - (moved_x - 0.375), 32 - moved_y);
        ASSERT_TRUE(moved == afresh) << text << " at " << x0 << "," << y0 << " moved to " << moved_x << "," << moved_y;
    }
    // Most lists are taken as kept: only those of a point too near an edge for the move are read anew.
    EXPECT_GT(taken, 100);
}

// Straight translucent lines with butt ends (a jewel's facet lines) are laid on an image's pixels by
// the replay itself as the four-cornered outline the stroke covers, each row covered as cairo's
// scan converter covers its stroker's outline: each reads as cairo's stroke within a few steps of
// colour on a few edge pixels, at any angle and width, scaled, turned, on a layer's offset picture,
// clipped to whole pixels and cut by the target's edge. Those it leaves to cairo (an opaque line,
// round or square ends, a dash, a clip to a circle, a line of no length) are cairo's exactly.
TEST(Shapes, TranslucentStraightLinesReadAsCairosStroke) {
    struct Case {
        const char* name;
        double x0, y0, x1, y1, width;
        std::uint32_t argb;
        double scale;
        bool device;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle
        double turn;
        int cap;  // 0 butt, 1 round, 2 square
        bool dashed;
        int most;  // the largest step of 8-bit colour a channel may differ by
    };
    const Case cases[] = {
        {"a facet's line", 20.3, 10.7, 71.9, 33.2, 0.6, 0x38FFFFFFu, 1, false, 0, 0, 0, 0, false, 5},
        {"a fainter, thinner one", 35.55, 80.05, 71.9, 33.2, 0.5, 0x24FFFFFFu, 1, false, 0, 0, 0, 0, false, 5},
        {"across", 5.2, 40.5, 90.7, 40.5, 1.0, 0x80204080u, 1, false, 0, 0, 0, 0, false, 5},
        {"across between rows", 5.2, 40.3, 90.7, 40.3, 0.7, 0x80204080u, 1, false, 0, 0, 0, 0, false, 5},
        {"down", 47.25, 3.1, 47.25, 92.6, 2.3, 0xB0FF8040u, 1, false, 0, 0, 0, 0, false, 5},
        {"at forty-five degrees", 10.1, 10.1, 85.6, 85.6, 1.4, 0x99FFE0A0u, 1, false, 0, 0, 0, 0, false, 5},
        {"steep", 40.3, 5.6, 47.9, 88.2, 0.8, 0x99FFE0A0u, 1, false, 0, 0, 0, 0, false, 5},
        {"shallow, right to left", 88.2, 47.9, 5.6, 40.3, 0.9, 0x99FFE0A0u, 1, false, 0, 0, 0, 0, false, 5},
        {"wide", 15.4, 70.2, 80.3, 22.9, 9.5, 0x8CFF3070u, 1, false, 0, 0, 0, 0, false, 5},
        {"short", 40.2, 40.7, 41.9, 41.3, 0.7, 0xE0FFFFFFu, 1, false, 0, 0, 0, 0, false, 5},
        {"scaled", 10.3, 12.4, 60.1, 41.7, 0.6, 0x99FFFFFFu, 1.43, false, 0, 0, 0, 0, false, 5},
        {"at twice the scale on the surface", 10.3, 12.4, 40.1, 31.7, 0.6, 0x99FFFFFFu, 2, true, 0, 0, 0, 0, false, 5},
        {"turned", 10.3, 12.4, 60.1, 41.7, 1.6, 0x99FFFFFFu, 1, false, 0, 0, 0.4, 0, false, 5},
        {"on a layer's picture", 20.3, 10.7, 71.9, 33.2, 0.6, 0x99FFFFFFu, 1, false, -6, 0, 0, 0, false, 5},
        {"clipped to whole pixels", 5.3, 10.7, 91.9, 83.2, 3.1, 0xA0664C26u, 1, false, 0, 1, 0, 0, false, 5},
        {"past the target's edge", -20.3, 60.7, 120.9, 83.2, 2.2, 0xA0664C26u, 1, false, 0, 0, 0, 0, false, 5},
        {"opaque", 20.3, 10.7, 71.9, 33.2, 1.6, 0xFF8A3C6Eu, 1, false, 0, 0, 0, 0, false, 0},
        {"round ends", 20.3, 10.7, 71.9, 33.2, 6.6, 0x99FFE0A0u, 1, false, 0, 0, 0, 1, false, 0},
        {"square ends", 20.3, 10.7, 71.9, 33.2, 6.6, 0x99FFE0A0u, 1, false, 0, 0, 0, 2, false, 0},
        {"dashed", 20.3, 10.7, 71.9, 33.2, 2.6, 0x99FFE0A0u, 1, false, 0, 0, 0, 0, true, 0},
        {"clipped to a circle", 5.3, 10.7, 91.9, 83.2, 3.1, 0xA0664C26u, 1, false, 0, 2, 0, 0, false, 0},
        {"of no length", 40.2, 40.7, 40.2, 40.7, 3.0, 0xE0FFFFFFu, 1, false, 0, 0, 0, 0, false, 0},
    };
    constexpr int kPixels = 96;
    constexpr double kDash[] = {5, 3};
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn); };
        ListBuilder builder;
        if (c.cap != 0 || c.dashed) {
            builder.op(18, {static_cast<double>(c.cap), 0, 10, 0, c.dashed ? 2.0 : 0.0}).text(c.dashed ? "5 3" : "");
        }
        const DrawList list = builder.op(6, {c.x0, c.y0, c.x1, c.y1, 0, 0, c.width, static_cast<double>(c.argb)});
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        cairo_move_to(cr, c.x0, c.y0);
        cairo_line_to(cr, c.x1, c.y1);
        set_argb(cr, c.argb);
        cairo_set_line_width(cr, c.width);
        cairo_set_line_cap(cr, c.cap == 1   ? CAIRO_LINE_CAP_ROUND
                               : c.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                            : CAIRO_LINE_CAP_BUTT);
        if (c.dashed) cairo_set_dash(cr, kDash, 2, 0);
        cairo_stroke(cr);
        cairo_surface_flush(expected.get());
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, data[0]);
        if (c.x0 != c.x1 || c.y0 != c.y1) {
            EXPECT_GT(inked, 0) << c.name;
        }
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " of " << inked << " pixels differ";
    }
}

// A thin translucent line round a rounded rectangle (a board's frame) is laid by the replay itself:
// the pixels clear of the corners are cairo's stroke to the byte, and those of the corners within
// the edge's difference from cairo's arcs, flattened to a tenth of a pixel; on fractional places, under a scale,
// on a layer's offset picture, clipped to whole pixels and cut by the target's edge. Those it leaves
// to cairo (an opaque line, a dash, a turn, a clip to a circle, a corner tighter than half the
// line) are cairo's exactly.
TEST(Shapes, ThinTranslucentRoundedRectangleStrokesReadAsCairosStroke) {
    struct Case {
        const char* name;
        double x, y, width, height, radius, line;
        std::uint32_t argb;
        double scale;
        bool device;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle
        double turn;
        bool dashed;
        int most;  // the largest step of 8-bit colour a channel may differ by at a corner
    };
    const Case cases[] = {
        {"a board's frame", 6.3, 7.45, 80.2, 79.1, 20, 1, 0x73B8988Au, 1, false, 0, 0, 0, false, 14},
        {"on whole pixels", 6, 7, 80, 79, 20, 1, 0x73B8988Au, 1, false, 0, 0, 0, false, 14},
        {"wide, round ends of the straight edges", 10.7, 9.2, 70.1, 60.6, 12.5, 6.2, 0x99FFE0A0u, 1, false, 0, 0, 0,
         false, 14},
        {"a pill", 10.25, 30.6, 75.3, 30, 40, 2.1, 0x99204080u, 1, false, 0, 0, 0, false, 14},
        {"scaled", 6.3, 7.45, 50.2, 45.1, 11, 0.8, 0x99FFFFFFu, 1.43, false, 0, 0, 0, false, 14},
        {"at twice the scale on the surface", 3.3, 4.45, 40.2, 39.1, 10, 0.6, 0x99FFFFFFu, 2, true, 0, 0, 0, false, 14},
        {"on a layer's picture", 6.3, 7.45, 80.2, 79.1, 20, 1, 0x73B8988Au, 1, false, -6, 0, 0, false, 14},
        {"clipped to whole pixels", 20.3, 21.45, 60.2, 40.1, 12, 1.5, 0xA0664C26u, 1, false, 0, 1, 0, false, 14},
        {"past the target's edge", -10.3, 30.45, 150.2, 79.1, 20, 1.5, 0xA0664C26u, 1, false, 0, 0, 0, false, 14},
        {"opaque", 6.3, 7.45, 80.2, 79.1, 20, 1, 0xFFB8988Au, 1, false, 0, 0, 0, false, 0},
        {"turned", 20.3, 7.45, 50.2, 49.1, 12, 1, 0x73B8988Au, 1, false, 0, 0, 0.3, false, 0},
        {"dashed", 6.3, 7.45, 80.2, 79.1, 20, 1, 0x73B8988Au, 1, false, 0, 0, 0, true, 0},
        {"clipped to a circle", 20.3, 21.45, 60.2, 40.1, 12, 1, 0x73B8988Au, 1, false, 0, 2, 0, false, 0},
        {"a corner tighter than half the line", 6.3, 7.45, 80.2, 79.1, 2, 5, 0x73B8988Au, 1, false, 0, 0, 0, false, 0},
    };
    constexpr int kPixels = 96;
    constexpr double kDash[] = {5, 3};
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn); };
        ListBuilder builder;
        if (c.dashed) builder.op(18, {0, 0, 10, 0, 2.0}).text("5 3");
        const DrawList list =
            builder.op(13, {c.x, c.y, c.width, c.height, c.radius, 0, c.line, static_cast<double>(c.argb)});
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        detail::add_rounded_rect(cr, c.x, c.y, c.width, c.height, c.radius);
        set_argb(cr, c.argb);
        cairo_set_line_width(cr, c.line);
        if (c.dashed) cairo_set_dash(cr, kDash, 2, 0);
        cairo_stroke(cr);
        cairo_surface_flush(expected.get());
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, data[0]);
        EXPECT_GT(inked, 0) << c.name;
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " of " << inked << " pixels differ";
        // Clear of the corners, every pixel is cairo's.
        const auto [drawn, context] = target();
        replay_draw_list(context.get(), list.ops, list.strings, 1);
        cairo_surface_flush(drawn.get());
        // The corners' squares, a pixel to spare, reaching out as far as the line.
        const double corner = (std::min({c.radius, c.width / 2, c.height / 2}) + c.line) * c.scale + 2;
        const double reach = c.line * c.scale / 2 + 1;
        const double x0 = c.x * c.scale + c.offset, x1 = (c.x + c.width) * c.scale + c.offset;
        const double y0 = c.y * c.scale + c.offset, y1 = (c.y + c.height) * c.scale + c.offset;
        int off_corner = 0;
        for (int y = 0; y < kPixels; ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(drawn.get()) +
                                                                   y * cairo_image_surface_get_stride(drawn.get()));
            const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()) +
                                                                   y * cairo_image_surface_get_stride(expected.get()));
            for (int x = 0; x < kPixels; ++x) {
                const bool near_x = x + 1 > x0 - reach && x < x0 + corner;
                const bool far_x = x < x1 + reach && x + 1 > x1 - corner;
                const bool near_y = y + 1 > y0 - reach && y < y0 + corner;
                const bool far_y = y < y1 + reach && y + 1 > y1 - corner;
                if ((near_x || far_x) && (near_y || far_y)) continue;
                off_corner += a[x] != b[x] ? 1 : 0;
            }
        }
        EXPECT_EQ(off_corner, 0) << c.name;
    }
}

// A gradient over a polygon of many corners (a pebble's body) goes through each pixel's exact area
// of it: within a few steps of cairo's own fill at its edge, a step inside; on fractional places,
// a star as well as a round, clipped to whole pixels, on a layer's offset picture. Those it leaves
// to cairo (turned, on a surface's scale) are cairo's.
TEST(Gradients, AGradientOverAPolygonOfManyCornersReadsAsCairosFill) {
    using Outline = std::vector<std::pair<double, double>>;
    Outline round, star;
    for (int i = 0; i < 128; ++i) {
        const double angle = i * std::numbers::pi / 64 + 0.02;
        round.emplace_back(47.37 + 36.2 * std::cos(angle), 46.81 + 30.4 * std::sin(angle));
        const double radius = 27 + 13 * std::cos(5 * angle);
        star.emplace_back(48.21 + radius * std::cos(angle), 50.64 + radius * std::sin(angle));
    }
    struct Case {
        const char* name;
        const Outline* points;
        double scale;
        bool device;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle
        double turn;
        int most;
    };
    const Case cases[] = {
        {"a pebble's body", &round, 1, false, 0, 0, 0, 4},
        {"a star's", &star, 1, false, 0, 0, 0, 4},
        {"scaled", &star, 0.83, false, 0, 0, 0, 4},
        {"clipped to whole pixels", &star, 1, false, 0, 1, 0, 4},
        {"on a layer's picture", &round, 1, false, -6, 0, 0, 4},
        {"turned", &round, 1, false, 0, 0, 0.3, 1},
        {"at twice the scale on the surface", &round, 2, true, 0, 0, 0, 1},
    };
    constexpr int kPixels = 96;
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn); };
        std::string text;
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (auto [x, y] : *c.points) {
            text += std::to_string(x) + "," + std::to_string(y) + " ";
            const double rx = std::stod(std::to_string(x)), ry = std::stod(std::to_string(y));
            x0 = std::min(x0, rx), y0 = std::min(y0, ry), x1 = std::max(x1, rx), y1 = std::max(y1, ry);
        }
        ListBuilder builder;
        builder.op(14, {0.36, 0.3, 0.95, 0, 3, 1}).text("0,ffd8a597 0.5,ffa8675a 1,ff5a342c");
        const DrawList list = builder.op(11, {1, 0, 0, 0, 0, 0, 0, static_cast<double>(kWhite)}).text(text);
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        cairo_pattern_t* pattern = cairo_pattern_create_radial(0.36, 0.3, 0, 0.36, 0.3, 0.95);
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, 1 / (x1 - x0), 0, 0, 1 / (y1 - y0), -x0 / (x1 - x0), -y0 / (y1 - y0));
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_add_color_stop_rgba(pattern, 0, 0xd8 / 255.0, 0xa5 / 255.0, 0x97 / 255.0, 1);
        cairo_pattern_add_color_stop_rgba(pattern, 0.5, 0xa8 / 255.0, 0x67 / 255.0, 0x5a / 255.0, 1);
        cairo_pattern_add_color_stop_rgba(pattern, 1, 0x5a / 255.0, 0x34 / 255.0, 0x2c / 255.0, 1);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        for (auto [x, y] : *c.points) cairo_line_to(cr, std::stod(std::to_string(x)), std::stod(std::to_string(y)));
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_surface_flush(expected.get());
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, data[0]);
        EXPECT_GT(inked, 1000) << c.name;
        EXPECT_LT(differing, inked / 3) << c.name << ": the edge, and a step of rounding inside";
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " of " << inked << " pixels differ";
    }
}

// A linear gradient over a polygon (a jewel's table, its shaded heart) is laid by the replay itself
// through each pixel's exact area of the polygon, its colours from a ramp: within a few steps of
// cairo's own fill at the edge, a step inside, opaque or translucent, running any way, scaled, on a
// layer's offset picture and clipped to whole pixels. Turned, it is cairo's.
TEST(Gradients, ALinearGradientOverAPolygonReadsAsCairosFill) {
    std::vector<std::pair<double, double>> facet;
    for (int i = 0; i < 16; ++i) {
        const double angle = i * std::numbers::pi / 8 + 0.1;
        const double radius = i % 2 == 0 ? 34.3 : 30.1;
        facet.emplace_back(47.37 + radius * std::cos(angle), 46.81 + 0.9 * radius * std::sin(angle));
    }
    struct Case {
        const char* name;
        double g1, g2, g3, g4;
        const char* stops;
        std::uint32_t first, middle, last;  // the stops' colours as cairo is given them
        double scale;
        int offset;
        int clip;
        double turn;
        int most;
    };
    const Case cases[] = {
        {"a jewel's table", 0, 0, 1, 1, "0,ffff8fa5 0.45,ffd8002e 1,ff8a0020", 0xffff8fa5, 0xffd8002e, 0xff8a0020, 1, 0,
         0, 0, 12},
        {"its translucent heart", 0, 0, 1, 1, "0,99d8002e 0.45,99d8002e 1,8cff5c7f", 0x99d8002e, 0x99d8002e, 0x8cff5c7f,
         1, 0, 0, 0, 12},
        {"running back up", 0.8, 1, 0.1, 0.2, "0,ffff8fa5 0.45,ffd8002e 1,ff8a0020", 0xffff8fa5, 0xffd8002e, 0xff8a0020,
         1, 0, 0, 0, 12},
        {"scaled", 0, 0, 1, 1, "0,ffff8fa5 0.45,ffd8002e 1,ff8a0020", 0xffff8fa5, 0xffd8002e, 0xff8a0020, 0.83, 0, 0, 0,
         12},
        {"on a layer's picture", 0, 0, 1, 1, "0,ffff8fa5 0.45,ffd8002e 1,ff8a0020", 0xffff8fa5, 0xffd8002e, 0xff8a0020,
         1, -6, 0, 0, 12},
        {"clipped to whole pixels", 0, 0, 1, 1, "0,99d8002e 0.45,99d8002e 1,8cff5c7f", 0x99d8002e, 0x99d8002e,
         0x8cff5c7f, 1, 0, 1, 0, 12},
        {"turned", 0, 0, 1, 1, "0,ffff8fa5 0.45,ffd8002e 1,ff8a0020", 0xffff8fa5, 0xffd8002e, 0xff8a0020, 1, 0, 0, 0.3,
         1},
    };
    constexpr int kPixels = 96;
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, false, c.offset, c.clip, c.turn); };
        std::string text;
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (auto [x, y] : facet) {
            text += std::to_string(x) + "," + std::to_string(y) + " ";
            const double rx = std::stod(std::to_string(x)), ry = std::stod(std::to_string(y));
            x0 = std::min(x0, rx), y0 = std::min(y0, ry), x1 = std::max(x1, rx), y1 = std::max(y1, ry);
        }
        ListBuilder builder;
        builder.op(14, {c.g1, c.g2, c.g3, c.g4, 3, 0}).text(c.stops);
        const DrawList list = builder.op(11, {1, 0, 0, 0, 0, 0, 0, static_cast<double>(kWhite)}).text(text);
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        const double w = x1 - x0, h = y1 - y0;
        cairo_pattern_t* pattern =
            cairo_pattern_create_linear(x0 + c.g1 * w, y0 + c.g2 * h, x0 + c.g3 * w, y0 + c.g4 * h);
        const double offsets[] = {0, 0.45, 1};
        const std::uint32_t colours[] = {c.first, c.middle, c.last};
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t argb = colours[i];
            cairo_pattern_add_color_stop_rgba(pattern, offsets[i], ((argb >> 16) & 0xFF) / 255.0,
                                              ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                                              (argb >> 24) / 255.0);
        }
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        for (auto [x, y] : facet) cairo_line_to(cr, std::stod(std::to_string(x)), std::stod(std::to_string(y)));
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_surface_flush(expected.get());
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, data[0]);
        EXPECT_GT(inked, 500) << c.name;
        EXPECT_LT(differing, inked / 3) << c.name << ": the edge, and a step of rounding inside";
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " of " << inked << " pixels differ";
        // Inside, where the polygon covers a pixel whole, a step at most: the edges' pixels take
        // the polygon's exact area where cairo's scan converter samples it.
        const auto [inside, inside_cr] = target();
        cairo_set_source_rgb(inside_cr.get(), 1, 1, 1);
        for (auto [x, y] : facet) {
            cairo_line_to(inside_cr.get(), std::stod(std::to_string(x)), std::stod(std::to_string(y)));
        }
        cairo_close_path(inside_cr.get());
        cairo_fill(inside_cr.get());
        cairo_surface_flush(inside.get());
        const auto [drawn, context] = target();
        replay_draw_list(context.get(), list.ops, list.strings, 1);
        cairo_surface_flush(drawn.get());
        int worst_inside = 0, covered = 0;
        for (int y = 0; y < kPixels; ++y) {
            auto row = [y](cairo_surface_t* surface) {
                return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                              y * cairo_image_surface_get_stride(surface));
            };
            const std::uint32_t *a = row(drawn.get()), *b = row(expected.get()), *whole = row(inside.get());
            for (int x = 0; x < kPixels; ++x) {
                if (whole[x] != 0xFFFFFFFFu) continue;
                ++covered;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int da = static_cast<int>((a[x] >> shift) & 0xFF),
                              db = static_cast<int>((b[x] >> shift) & 0xFF);
                    worst_inside = std::max(worst_inside, std::abs(da - db));
                }
            }
        }
        EXPECT_GT(covered, 300) << c.name;
        EXPECT_LE(worst_inside, 1) << c.name;
    }
}

// A thin translucent line round a closed outline of gentle corners (a pebble's rim, a smoothed
// star's) is laid by the replay itself as the ring its mitred stroke covers: each pixel within a
// few steps of cairo's own stroke, on fractional places, under a scale and a turn, on a layer's
// offset picture, clipped to whole pixels and cut by the target's edge, and so are a triangle's
// corners within the miter limit, an opaque line and a wide one. Those it leaves to cairo (other
// joins, a dash, a clip to a circle, a surface's scale) are cairo's to the byte.
TEST(Shapes, ThinTranslucentOutlineStrokesReadAsCairosStroke) {
    using Outline = std::vector<std::pair<double, double>>;
    // Corner cutting, each edge from p to q giving 0.75p + 0.25q and 0.25p + 0.75q.
    auto smoothed = [](Outline points, int passes) {
        for (int pass = 0; pass < passes; ++pass) {
            Outline next;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const auto [px, py] = points[i];
                const auto [qx, qy] = points[(i + 1) % points.size()];
                next.emplace_back(0.75 * px + 0.25 * qx, 0.75 * py + 0.25 * qy);
                next.emplace_back(0.25 * px + 0.75 * qx, 0.25 * py + 0.75 * qy);
            }
            points = std::move(next);
        }
        return points;
    };
    Outline round, star, triangle = {{12.3, 80.4}, {50.7, 8.2}, {85.1, 77.9}};
    for (int i = 0; i < 16; ++i) {
        const double angle = i * std::numbers::pi / 8 - std::numbers::pi / 2;
        round.emplace_back(47.37 + 30.2 * std::cos(angle), 46.81 + 27.4 * std::sin(angle));
    }
    for (int i = 0; i < 10; ++i) {
        const double angle = i * std::numbers::pi / 5 - std::numbers::pi / 2, radius = i % 2 == 0 ? 40.5 : 19.5;
        star.emplace_back(48.21 + radius * std::cos(angle), 50.64 + radius * std::sin(angle));
    }
    round = smoothed(round, 3), star = smoothed(star, 3);
    struct Case {
        const char* name;
        const Outline* points;
        double width;
        std::uint32_t argb;
        double scale;
        bool device;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle
        double turn;
        int join;  // 0 miter, 1 round, 2 bevel
        bool dashed;
        bool laid;  // by the replay itself
        int most;   // the largest step of 8-bit colour a channel may differ by
    };
    const Case cases[] = {
        {"a pebble's rim", &round, 1, 0x73402A20u, 1, false, 0, 0, 0, 0, false, true, 4},
        {"a smoothed star's", &star, 1, 0x80FFE0A0u, 1, false, 0, 0, 0, 0, false, true, 4},
        {"a thinner, fainter one", &star, 0.6, 0x40FFFFFFu, 1, false, 0, 0, 0, 0, false, true, 4},
        {"a wider one", &round, 2.5, 0x99204080u, 1, false, 0, 0, 0, 0, false, true, 4},
        {"scaled", &round, 1, 0x73402A20u, 1.43, false, 0, 0, 0, 0, false, true, 4},
        {"on a layer's picture", &star, 1, 0x80FFE0A0u, 1, false, -6, 0, 0, 0, false, true, 4},
        {"clipped to whole pixels", &star, 1, 0x80FFE0A0u, 1, false, 0, 1, 0, 0, false, true, 4},
        {"past the target's edge", &star, 1, 0x80FFE0A0u, 2.1, false, 0, 0, 0, 0, false, true, 4},
        {"sharp corners", &triangle, 1, 0x80FFE0A0u, 1, false, 0, 0, 0, 0, false, true, 4},
        {"round corners", &round, 1, 0x73402A20u, 1, false, 0, 0, 0, 1, false, false, 0},
        {"bevelled corners", &round, 1, 0x73402A20u, 1, false, 0, 0, 0, 2, false, false, 0},
        {"dashed", &round, 1, 0x73402A20u, 1, false, 0, 0, 0, 0, true, false, 0},
        {"opaque", &round, 1, 0xFF402A20u, 1, false, 0, 0, 0, 0, false, true, 4},
        {"turned", &round, 1, 0x73402A20u, 1, false, 0, 0, 0.4, 0, false, true, 4},
        {"turned the other way and scaled", &star, 1, 0x80FFE0A0u, 0.9, false, 0, 0, -0.3, 0, false, true, 4},
        {"clipped to a circle", &star, 1, 0x80FFE0A0u, 1, false, 0, 2, 0, 0, false, false, 0},
        {"at twice the scale on the surface", &round, 1, 0x73402A20u, 2, true, 0, 0, 0, 0, false, false, 0},
        {"wide", &round, 6, 0x73402A20u, 1, false, 0, 0, 0, 0, false, true, 4},
    };
    constexpr int kPixels = 96;
    constexpr double kDash[] = {5, 3};
    for (const Case& c : cases) {
        auto target = [&c] { return shaded_target(kPixels, c.scale, c.device, c.offset, c.clip, c.turn); };
        std::string text;
        for (auto [x, y] : *c.points) text += std::to_string(x) + "," + std::to_string(y) + " ";
        ListBuilder builder;
        if (c.join != 0 || c.dashed) {
            builder.op(18, {0, static_cast<double>(c.join), 10, 0, c.dashed ? 2.0 : 0.0}).text(c.dashed ? "5 3" : "");
        }
        const DrawList list = builder.op(12, {1, 0, 0, 0, 0, 0, c.width, static_cast<double>(c.argb)}).text(text);
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        for (auto [x, y] : *c.points) cairo_line_to(cr, std::stod(std::to_string(x)), std::stod(std::to_string(y)));
        cairo_close_path(cr);
        set_argb(cr, c.argb);
        cairo_set_line_width(cr, c.width);
        cairo_set_line_join(cr, c.join == 1   ? CAIRO_LINE_JOIN_ROUND
                                : c.join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                              : CAIRO_LINE_JOIN_MITER);
        if (c.dashed) cairo_set_dash(cr, kDash, 2, 0);
        cairo_stroke(cr);
        cairo_surface_flush(expected.get());
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, data[0]);
        EXPECT_GT(inked, 100) << c.name;
        EXPECT_LE(worst, c.most) << c.name << ", " << differing << " of " << inked << " pixels differ";
        // Whether the replay lays it itself, asked of the same context as the list's stroke sees.
        const auto [surface, context] = target();
        cairo_set_line_width(context.get(), c.width);
        cairo_set_line_join(context.get(), c.join == 1   ? CAIRO_LINE_JOIN_ROUND
                                           : c.join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                                         : CAIRO_LINE_JOIN_MITER);
        if (c.dashed) cairo_set_dash(context.get(), kDash, 2, 0);
        set_argb(context.get(), c.argb);
        EXPECT_EQ(detail::stroke_point_list_directly(detail::RecordConditions(context.get()), text, c.width), c.laid)
            << c.name;
    }
}

// Opaque rectangles on whole pixels (a floor's painted tiles) are stored into an image's pixels by
// the replay itself: the bytes are those of cairo's own fill, on whole places and on places a scale
// brings onto whole pixels, on the surface's own scale, on a layer's offset picture, clipped to whole
// pixels, cut by the target's edge, and as wide as the target or none at all. Those it leaves to
// cairo (off the pixels, translucent, turned, clipped across pixels or to a circle) are cairo's too.
TEST(Shapes, OpaqueRectanglesOnWholePixelsAreCairosFillToTheByte) {
    struct Case {
        const char* name;
        double x, y, width, height;
        std::uint32_t argb;
        double scale;
        bool device;
        int offset;
        int clip;  // 0 none, 1 a rectangle on whole pixels, 2 a circle, 3 a rectangle across pixels
        double turn;
    };
    const Case cases[] = {
        {"on whole pixels", 12, 17, 40, 23, 0xFF8A3C6Eu, 1, false, 0, 0, 0},
        {"a pixel", 50, 50, 1, 1, 0xFFFFFFFFu, 1, false, 0, 0, 0},
        {"given from its far corner", 80, 70, -33, -41, 0xFF204080u, 1, false, 0, 0, 0},
        {"scaled onto whole pixels", 6.5, 7.5, 20, 30.5, 0xFF336699u, 2, false, 0, 0, 0},
        {"at twice the scale on the surface", 6.5, 7.5, 20, 30.5, 0xFFC08040u, 2, true, 0, 0, 0},
        {"on a layer's picture", 12, 17, 40, 23, 0xFF664C26u, 1, false, -6, 0, 0},
        {"clipped to whole pixels", 5, 3, 80, 85, 0xFF664C26u, 1, false, 0, 1, 0},
        {"past the target's edge", -20, 60, 140, 70, 0xFF3366CCu, 1, false, 0, 0, 0},
        {"far past the target", -1e6, -1e6, 2e6, 2e6, 0xFF3366CCu, 1, false, 0, 0, 0},
        {"of no width", 30, 30, 0, 20, 0xFF3366CCu, 1, false, 0, 0, 0},
        {"off the pixels", 12.3, 17.6, 40, 23.2, 0xFF8A3C6Eu, 1, false, 0, 0, 0},
        {"translucent", 12, 17, 40, 23, 0x998A3C6Eu, 1, false, 0, 0, 0},
        {"turned", 12, 17, 40, 23, 0xFF8A3C6Eu, 1, false, 0, 0, 0.3},
        {"clipped to a circle", 5, 3, 80, 85, 0xFF664C26u, 1, false, 0, 2, 0},
        {"clipped across pixels", 5, 3, 80, 85, 0xFF664C26u, 1, false, 0, 3, 0},
    };
    constexpr int kPixels = 96;
    for (const Case& c : cases) {
        auto target = [&c] {
            auto made = shaded_target(kPixels, c.scale, c.device, c.offset, c.clip == 3 ? 0 : c.clip, c.turn);
            if (c.clip == 3) {
                cairo_rectangle(made.second.get(), 15.5, 14.25, 40, 60);
                cairo_clip(made.second.get());
            }
            return made;
        };
        const DrawList list = ListBuilder().op(0, {c.x, c.y, c.width, c.height, 0, 0, 0, static_cast<double>(c.argb)});
        const auto [expected, reference] = target();
        cairo_t* cr = reference.get();
        cairo_rectangle(cr, c.x, c.y, c.width, c.height);
        set_argb(cr, c.argb);
        cairo_fill(cr);
        const auto [blank, unused] = target();
        cairo_surface_flush(blank.get());
        const std::uint32_t background =
            *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(blank.get()));
        const auto [worst, differing, inked] = replayed_against(list, expected.get(), target, kPixels, background);
        if (c.width != 0) {
            EXPECT_GT(inked, 0) << c.name;
        }
        EXPECT_EQ(worst, 0) << c.name << ", " << differing << " of " << inked << " pixels differ";
    }
}

TEST(Gradients, ConicOneStopIsOneColourAndEqualOffsetsMakeAHardEdge) {
    Canvas one;
    one.replay(
        ListBuilder().op(14, {0.5, 0.5, 0, 0, 1, 2}).text("0.3,ffff0000").op(0, {0, 0, 100, 100, 0, 0, 0, kWhite}));
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {50, 50}, {50, 10}}) {
        EXPECT_EQ(one.at(x, y), testing::kOpaqueRed) << x << "," << y;
    }

    // From the right-hand direction clockwise on screen: the lower half is the first stop's colour.
    Canvas edge;
    edge.replay(ListBuilder()
                    .op(14, {0.5, 0.5, 0, 0, 2, 2})
                    .text("0.5,ffff0000 0.5,ff0000ff")
                    .op(0, {0, 0, 100, 100, 0, 0, 0, kWhite}));
    EXPECT_EQ(edge.at(50, 80), testing::kOpaqueRed);
    EXPECT_EQ(edge.at(20, 60), testing::kOpaqueRed);
    EXPECT_EQ(edge.at(50, 20), testing::kOpaqueBlue);
    EXPECT_EQ(edge.at(80, 40), testing::kOpaqueBlue);
}

TEST(Gradients, ConicStrokeAndStartAngle) {
    // Starting a quarter turn on, the lower half becomes the left half.
    Canvas canvas;
    canvas.replay(ListBuilder()
                      .op(14, {0.5, 0.5, 90, 0, 2, 2})
                      .text("0.5,ffff0000 0.5,ff0000ff")
                      .op(4, {10, 10, 80, 80, 0, 0, 6, kWhite}));
    EXPECT_EQ(canvas.at(10, 50), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(90, 50), testing::kOpaqueBlue);
    EXPECT_EQ(canvas.at(50, 50), testing::kClear);
}

// Both painters of a conic gradient give the same colours away from the seams between pieces.
TEST(Gradients, ConicMeshAndWedgesAgree) {
    std::vector<ColorStop> stops = {{0, 0xFFFF0000u}, {1, 0xFF0000FFu}};
    Canvas mesh, wedges;
    for (auto [canvas, wedge] : {std::pair{&mesh, false}, {&wedges, true}}) {
        cairo_rectangle(canvas->cr(), 0, 0, 100, 100);
        if (wedge) {
            set_conic_source_wedges(canvas->cr(), stops, 50, 50, 75, 0);
        } else {
            set_conic_source_mesh(canvas->cr(), stops, 50, 50, 75, 0);
        }
        cairo_fill(canvas->cr());
    }
    for (auto [x, y] : {std::pair{90, 55}, {55, 90}, {10, 55}, {50, 10}, {85, 15}, {5, 95}}) {
        Pixel a = mesh.at(x, y), b = wedges.at(x, y);
        EXPECT_EQ(a.a, 255);
        EXPECT_EQ(b.a, 255);
        EXPECT_NEAR(a.r, b.r, 6) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 6) << x << "," << y;
    }
    // A quarter turn in (straight down) a quarter of the way from red to blue.
    EXPECT_NEAR(mesh.at(50, 95).r, 191, 6);
    EXPECT_NEAR(mesh.at(50, 5).b, 191, 6);
}

TEST(Gradients, ConicBackgroundFillsTheBox) {
    qel_pieces::canvas::ConicGradient paint{{{0.5, qel_pieces::canvas::Color::literal({1, 0, 0, 1})},
                                             {0.5, qel_pieces::canvas::Color::literal({0, 0, 1, 1})}},
                                            0.5,
                                            0.5,
                                            0};
    Canvas canvas;
    cairo_move_to(canvas.cr(), 0, 0);
    cairo_line_to(canvas.cr(), 5, 5);
    paint_conic_background(canvas.cr(), paint, 100, 60);
    EXPECT_EQ(canvas.at(50, 55), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(50, 5), testing::kOpaqueBlue);
    EXPECT_EQ(canvas.at(0, 0), testing::kOpaqueBlue);
    EXPECT_EQ(canvas.at(50, 70), testing::kClear);
}

TEST(ConicPieces, SegmentsAndPieceSizes) {
    EXPECT_TRUE(conic_pieces({}, 0).empty());
    std::vector<ColorStop> two = {{0, 0xFFFF0000u}, {1, 0xFF0000FFu}};
    EXPECT_TRUE(conic_pieces(two, kNaN).empty());

    std::vector<ConicPiece> blend = conic_pieces(two, 45);
    ASSERT_EQ(blend.size(), 180u);
    EXPECT_EQ(blend.front().start_angle, 45);
    EXPECT_EQ(blend.front().start_color, 0xFFFF0000u);
    EXPECT_EQ(blend.back().end_angle, 405);
    EXPECT_EQ(blend.back().end_color, 0xFF0000FFu);
    EXPECT_EQ(blend[89].end_color, 0xFF800080u);
    for (std::size_t i = 1; i < blend.size(); ++i) EXPECT_EQ(blend[i].start_angle, blend[i - 1].end_angle);

    // A flat stretch needs a piece per 30 degrees: 0.3 turn before the stop, 0.7 after.
    std::vector<ColorStop> one = {{0.3, 0xFF00FF00u}};
    std::vector<ConicPiece> flat = conic_pieces(one, 0);
    ASSERT_EQ(flat.size(), 4u + 9u);
    for (const ConicPiece& piece : flat) {
        EXPECT_EQ(piece.start_color, 0xFF00FF00u);
        EXPECT_EQ(piece.end_color, 0xFF00FF00u);
    }
    EXPECT_EQ(flat.back().end_angle, 360);
}

TEST(ConicPieces, OffsetsNeverDecreaseAndNaNReadsAsThePreviousOffset) {
    struct Case {
        const char* name;
        std::vector<ColorStop> stops;
        double edge;  // turn fraction where red ends and blue begins
    };
    std::vector<Case> cases = {
        {"equal offsets", {{0.5, 0xFFFF0000u}, {0.5, 0xFF0000FFu}}, 0.5},
        {"decreasing offset is raised", {{0.6, 0xFFFF0000u}, {0.2, 0xFF0000FFu}}, 0.6},
        {"NaN offset takes the previous", {{0.25, 0xFFFF0000u}, {kNaN, 0xFF0000FFu}}, 0.25},
        {"NaN first offset reads as 0", {{kNaN, 0xFFFF0000u}, {0, 0xFF0000FFu}}, 0},
        {"offsets beyond the turn are clamped", {{-2, 0xFFFF0000u}, {7, 0xFF0000FFu}, {9, 0xFF0000FFu}}, -1},
    };
    for (const Case& c : cases) {
        std::vector<ConicPiece> pieces = conic_pieces(c.stops, 0);
        ASSERT_FALSE(pieces.empty()) << c.name;
        EXPECT_EQ(pieces.front().start_angle, 0) << c.name;
        EXPECT_EQ(pieces.back().end_angle, 360) << c.name;
        for (const ConicPiece& piece : pieces) {
            EXPECT_LE(piece.start_angle, piece.end_angle) << c.name;
            if (c.edge < 0) continue;  // a blend over the whole turn
            bool before = piece.end_angle <= c.edge * 360 + 1e-9;
            EXPECT_EQ(piece.start_color, before ? 0xFFFF0000u : 0xFF0000FFu) << c.name << " at " << piece.start_angle;
            EXPECT_EQ(piece.end_color, piece.start_color) << c.name;
        }
    }
}

TEST(MeshCheck, MeshesRenderOnThisCairo) { EXPECT_TRUE(mesh_rendering_works()); }

// A soft shadow, a radial gradient fading to nothing at the ellipse it fills, is laid down from its
// kept raster without working out the ellipse's edge: against the same ellipse filled by cairo, at
// any place within a pixel and at either pixel density, only the pixels its edge crosses may read
// apart, and those by no more than the gradient's faint last steps there.
TEST(Gradients, ASoftShadowReadsAsTheEllipseCairoFills) {
    struct Case {
        const char* name;
        double x, y, width, height, radius;
        int device_scale;
        double first_alpha;
    };
    const std::vector<Case> cases = {
        {"a ball's shadow", 20.3, 14.7, 43, 43, 0.5, 1, 0.3},
        {"a ball's shadow at twice the pixels", 10.55, 8.125, 21.5, 21.5, 0.5, 2, 0.3},
        {"an oval, darker, faded before its edge", 7.9, 22.4, 70, 38, 0.42, 1, 0.6},
        {"small", 31.25, 30.6, 9, 9, 0.5, 2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stops = "0," +
                                  std::string(c.first_alpha == 0.3   ? "4d"
                                              : c.first_alpha == 0.6 ? "99"
                                                                     : "80") +
                                  "000000 1,00000000";
        Canvas painted(100, 80, c.device_scale);
        Canvas reference(100, 80, c.device_scale);
        painted.replay(ListBuilder()
                           .op(14, {0.5, 0.5, c.radius, 0, 2, 1})
                           .text(stops)
                           .op(3, {c.x, c.y, c.width, c.height, 0, 0, 0, kWhite}));
        cairo_t* cr = reference.cr();
        cairo_save(cr);
        cairo_translate(cr, c.x + c.width / 2, c.y + c.height / 2);
        cairo_scale(cr, c.width / 2, c.height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        qel::CairoPattern pattern(cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, c.radius));
        cairo_pattern_add_color_stop_rgba(pattern.get(), 0, 0, 0, 0, std::round(c.first_alpha * 255) / 255);
        cairo_pattern_add_color_stop_rgba(pattern.get(), 1, 0, 0, 0, 0);
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, 1 / c.width, 0, 0, 1 / c.height, -c.x / c.width, -c.y / c.height);
        cairo_pattern_set_matrix(pattern.get(), &matrix);
        cairo_set_source(cr, pattern.get());
        cairo_fill(cr);
        cairo_surface_flush(reference.surface());

        int worst = 0, inside = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const int apart = std::abs(painted.alpha(x, y) - reference.alpha(x, y));
                worst = std::max(worst, apart);
                inside += reference.alpha(x, y) > 0;
                if (reference.alpha(x, y) == 0) {
                    EXPECT_LE(painted.alpha(x, y), 2) << x << "," << y;
                }
            }
        }
        EXPECT_LE(worst, 3);
        EXPECT_GT(inside, 40);
    }
}

// A glow's kept raster is laid over the target's pixels as cairo composites it: through a clip on
// whole pixels, on a layer's offset picture and at twice the pixels, over a background seen
// through, the same to the bit as cairo's own composite of that raster through a clip of two
// rectangles, which it alone lays.
TEST(Gradients, AKeptGlowLaidOnThePixelsIsCairosCompositeOfItsRaster) {
    struct Case {
        const char* name;
        double scale;
        double offset;
    };
    const Case cases[] = {{"on the window", 1, 0}, {"on a layer's picture", 1, -7}, {"at twice the pixels", 2, 0}};
    const DrawList list = ListBuilder()
                              .op(14, {0.5, 0.5, 0.5, 0, 2, 1})
                              .text("0,b3ffc080 1,00ff8040")
                              .op(3, {20.3, 14.7, 43, 43, 0, 0, 0, kWhite});
    // Two bands across the glow that do not meet.
    const double bands[2][4] = {{0, 10, 100, 20}, {30, 38, 25, 40}};
    constexpr int kPixels = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = [&c] {
            qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
            cairo_surface_set_device_scale(surface.get(), c.scale, c.scale);
            cairo_surface_set_device_offset(surface.get(), c.offset, c.offset);
            qel::CairoContext cr(cairo_create(surface.get()));
            qel::CairoPattern under(cairo_pattern_create_linear(0, 0, 90, 70));
            cairo_pattern_add_color_stop_rgba(under.get(), 0, 0.1, 0.5, 0.9, 0.2);
            cairo_pattern_add_color_stop_rgba(under.get(), 1, 0.9, 0.2, 0.1, 0.9);
            cairo_set_source(cr.get(), under.get());
            cairo_paint(cr.get());
            return std::pair{std::move(surface), std::move(cr)};
        };
        const auto [apart, apart_cr] = target();
        for (const auto& band : bands) {
            cairo_save(apart_cr.get());
            cairo_rectangle(apart_cr.get(), band[0], band[1], band[2], band[3]);
            cairo_clip(apart_cr.get());
            replay_draw_list(apart_cr.get(), list.ops, list.strings, 1);
            cairo_restore(apart_cr.get());
        }
        const auto [together, together_cr] = target();
        for (const auto& band : bands) cairo_rectangle(together_cr.get(), band[0], band[1], band[2], band[3]);
        cairo_clip(together_cr.get());
        replay_draw_list(together_cr.get(), list.ops, list.strings, 1);
        const auto [untouched, untouched_cr] = target();
        cairo_surface_flush(apart.get());
        cairo_surface_flush(together.get());
        cairo_surface_flush(untouched.get());
        EXPECT_EQ(difference_of(apart.get(), together.get(), kPixels).differing, 0);
        EXPECT_GT(difference_of(apart.get(), untouched.get(), kPixels).differing, 200);
    }
}

// A large glow met for the first time is laid straight from its ramp, and one met again from its
// kept raster: the two read the same to the bit, and the raster laid over the pixels is cairo's own
// composite of it, which it alone lays through a clip of two rectangles. Each case's colours are
// its own, so that it is met for the first time.
TEST(Gradients, ALargeGlowLaidFromItsRampIsItsKeptRasterLaid) {
    struct Case {
        const char* name;
        double scale, offset;
        double x, y, width, height;
        const char* stops;
    };
    const Case cases[] = {
        {"a shimmer on the window", 1, 0, 20.3, 14.7, 101, 93, "0,4cd8f0ff 1,0090c0ff"},
        {"on a layer's picture", 1, -7, 12.6, 30.2, 120, 77, "0,4ed8f0ff 1,0090c0ff"},
        {"at twice the pixels", 2, 0, 10.4, 7.1, 50.5, 46.5, "0,50d8f0ff 1,0090c0ff"},
        {"three stops, fading before the edge", 1, 0, 30.5, 20.5, 90, 90, "0,e6ffffff 0.3,8000c0ff 0.9,00000000"},
    };
    // Two bands across the glow that do not meet.
    const double bands[2][4] = {{0, 25, 200, 20}, {40, 50, 30, 60}};
    constexpr int kPixels = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.stops;
        const double count = static_cast<double>(std::count(text.begin(), text.end(), ','));
        const DrawList list = ListBuilder()
                                  .op(14, {0.5, 0.5, 0.5, 0, count, 1})
                                  .text(text)
                                  .op(3, {c.x, c.y, c.width, c.height, 0, 0, 0, kWhite});
        auto target = [&c] {
            qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
            cairo_surface_set_device_scale(surface.get(), c.scale, c.scale);
            cairo_surface_set_device_offset(surface.get(), c.offset, c.offset);
            qel::CairoContext cr(cairo_create(surface.get()));
            qel::CairoPattern under(cairo_pattern_create_linear(0, 0, 120, 90));
            cairo_pattern_add_color_stop_rgba(under.get(), 0, 0.1, 0.5, 0.9, 0.2);
            cairo_pattern_add_color_stop_rgba(under.get(), 1, 0.9, 0.2, 0.1, 0.9);
            cairo_set_source(cr.get(), under.get());
            cairo_paint(cr.get());
            return std::pair{std::move(surface), std::move(cr)};
        };
        // First met, whole: from its ramp.
        const auto [first, first_cr] = target();
        replay_draw_list(first_cr.get(), list.ops, list.strings, 1);
        // Met again through each band: its raster painted, then laid from where it is kept.
        const auto [apart, apart_cr] = target();
        for (const auto& band : bands) {
            cairo_save(apart_cr.get());
            cairo_rectangle(apart_cr.get(), band[0], band[1], band[2], band[3]);
            cairo_clip(apart_cr.get());
            replay_draw_list(apart_cr.get(), list.ops, list.strings, 1);
            cairo_restore(apart_cr.get());
        }
        // Through both bands at once: cairo composites the kept raster.
        const auto [together, together_cr] = target();
        for (const auto& band : bands) cairo_rectangle(together_cr.get(), band[0], band[1], band[2], band[3]);
        cairo_clip(together_cr.get());
        replay_draw_list(together_cr.get(), list.ops, list.strings, 1);
        // Whole again, from its raster.
        const auto [again, again_cr] = target();
        replay_draw_list(again_cr.get(), list.ops, list.strings, 1);
        const auto [untouched, untouched_cr] = target();
        for (cairo_surface_t* surface : {first.get(), apart.get(), together.get(), again.get(), untouched.get()}) {
            cairo_surface_flush(surface);
        }
        EXPECT_EQ(difference_of(first.get(), again.get(), kPixels).differing, 0);
        EXPECT_EQ(difference_of(apart.get(), together.get(), kPixels).differing, 0);
        EXPECT_GT(difference_of(first.get(), untouched.get(), kPixels).differing, 2000);
        EXPECT_GT(difference_of(apart.get(), untouched.get(), kPixels).differing, 500);
    }
}

// Every entry of a glow's ramp is the gradient's own pixel at its place along it, to the bit,
// whatever its stops and however many steps it has: stretches between two stops, stops padding
// either end before 0 and after 1, clear stops, two stops at one offset (a hard edge), and step
// counts even and odd, of a few dozen or thousands.
TEST(Gradients, EachEntryOfAGlowsRampIsTheGradientsPixelThere) {
    struct Case {
        const char* name;
        std::vector<ColorStop> stops;
    };
    const std::vector<Case> cases = {
        {"two stops, fading out", {{0, 0x73ffc080}, {1, 0x00ffc080}}},
        {"two stops, one colour to another", {{0, 0xff204080}, {1, 0x4dc8e0ff}}},
        {"both clear", {{0, 0x00ffffff}, {1, 0x00000000}}},
        {"several, clear in the middle", {{0, 0xe6ffffff}, {0.3, 0x0000c0ff}, {0.55, 0x80102030}, {0.9, 0}}},
        {"padded either end", {{0.2, 0x40ff0000}, {0.7, 0xc00000ff}}},
        {"a hard edge", {{0, 0xffffffff}, {0.5, 0xffffffff}, {0.5, 0x80000000}, {1, 0}}},
        {"offsets on no step", {{0.0137, 0x33aabbcc}, {0.3331, 0x99ddeeff}, {0.6667, 0x11223344}, {0.999, 0x05060708}}},
        {"one stretch shorter than a step", {{0, 0xff000000}, {0.5, 0x80ff0000}, {0.5001, 0x4000ff00}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int steps : {1, 2, 32, 175, 229, 4096}) {
            const std::vector<std::uint32_t> ramp = detail::gradient_ramp(c.stops, steps);
            ASSERT_EQ(ramp.size(), static_cast<std::size_t>(steps) + 1);
            int differing = 0;
            for (int i = 0; i <= steps; ++i) {
                differing += ramp[static_cast<std::size_t>(i)] !=
                             detail::gradient_pixel(c.stops, static_cast<double>(i) / steps);
            }
            EXPECT_EQ(differing, 0) << steps << " steps";
        }
    }
}

// A glow first met is laid straight from its ramp, row by row, several pixels at a time with what
// is left of each row after them, and reads to the bit as its kept raster laid when met again: for
// rows of every length from a few pixels to several dozen, over a background of many colours,
// whole or cut by the target's edges.
TEST(Gradients, AGlowLaidFromItsRampReadsAsItsKeptRasterForRowsOfEveryLength) {
    constexpr int kPixels = 64;
    const double places[][2] = {{31.3, 30.7}, {29.875, 32.25}, {-6.4, 20.2}, {50.6, -3.3}};
    int met = 0;
    for (const auto& place : places) {
        for (double side = 3.1; side < 50; side += 1.37) {
            SCOPED_TRACE(::testing::Message() << "at " << place[0] << ", " << place[1] << ", side " << side);
            // Each glow's colours its own, so that it is met for the first time.
            ++met;
            char stops[64];
            std::snprintf(stops, sizeof stops, "0,%02xffc080 0.6,%02x4080ff 1,00ff8040", 0x30 + met % 200,
                          0x20 + met % 97);
            const DrawList list = ListBuilder()
                                      .op(14, {0.5, 0.5, 0.5, 0, 3, 1})
                                      .text(stops)
                                      .op(3, {place[0] - side / 2, place[1] - side / 2, side, side, 0, 0, 0, kWhite});
            auto drawn = [&] {
                qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
                qel::CairoContext cr(cairo_create(surface.get()));
                qel::CairoPattern under(cairo_pattern_create_linear(0, 0, kPixels, kPixels / 2.0));
                cairo_pattern_add_color_stop_rgba(under.get(), 0, 0.1, 0.5, 0.9, 0.3);
                cairo_pattern_add_color_stop_rgba(under.get(), 1, 0.9, 0.2, 0.1, 1);
                cairo_set_source(cr.get(), under.get());
                cairo_paint(cr.get());
                replay_draw_list(cr.get(), list.ops, list.strings, 1);
                cairo_surface_flush(surface.get());
                return surface;
            };
            const qel::CairoSurface first = drawn();
            const qel::CairoSurface again = drawn();
            EXPECT_EQ(difference_of(first.get(), again.get(), kPixels).differing, 0);
        }
    }
}

// A glow that stays at one place while its colours change in every frame (a twinkle dimming) is
// laid from its ramp each time and keeps no raster, which would be laid once; one asked for again
// with the same colours is given its raster, and reads as it did.
TEST(Gradients, AGlowChangingColourInPlaceKeepsNoRasterUntilItsColoursComeBack) {
    forget_drawn_shapes();
    constexpr int kPixels = 60;
    auto drawn = [](int alpha) {
        char stops[64];
        std::snprintf(stops, sizeof stops, "0,%02xf8d18c 1,00f8d18c", alpha);
        const DrawList list =
            ListBuilder().op(14, {0.5, 0.5, 0.5, 0, 2, 1}).text(stops).op(3, {10.3, 12.6, 34.5, 34.5, 0, 0, 0, kWhite});
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
        qel::CairoContext cr(cairo_create(surface.get()));
        cairo_set_source_rgba(cr.get(), 0.2, 0.4, 0.6, 0.7);
        cairo_paint(cr.get());
        replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
        return surface;
    };
    for (int alpha = 0x40; alpha < 0x70; alpha += 6) drawn(alpha);
    EXPECT_EQ(drawn_shape_memories().glows.kept, 0u);
    const qel::CairoSurface first = drawn(0x53);
    EXPECT_EQ(drawn_shape_memories().glows.kept, 0u);
    const qel::CairoSurface again = drawn(0x53);
    EXPECT_EQ(drawn_shape_memories().glows.kept, 1u);
    EXPECT_EQ(difference_of(first.get(), again.get(), kPixels).differing, 0);
    forget_drawn_shapes();
}

// A glow first met through a narrow clip is made row by row within it, a few pixels to a row, and
// reads to the bit as its kept raster laid through the same clip when met again: at places within a
// pixel, sizes and clips of every width from one pixel to a few more than four.
TEST(Gradients, AGlowFirstMetThroughANarrowClipIsItsKeptRasterLaid) {
    struct Case {
        const char* name;
        double x, y, side;
        int left;
    };
    const Case cases[] = {
        {"a spark's halo", 20.3, 14.7, 43, 38},
        {"off centre, a quarter pixel in", 31.25, 9.625, 57, 41},
        {"small, its edge", 12.8, 40.1, 17, 13},
    };
    constexpr int kPixels = 100;
    int met = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int width : {1, 2, 3, 4, 5, 6, 7, 9}) {
            SCOPED_TRACE(width);
            // Each glow's size and colours its own, so that it is met for the first time.
            ++met;
            const double side = c.side + 0.01 * met;
            char stops[64];
            std::snprintf(stops, sizeof stops, "0,%02xffc080 1,00ff8040", 0x40 + met);
            const DrawList list = ListBuilder()
                                      .op(14, {0.5, 0.5, 0.5, 0, 2, 1})
                                      .text(stops)
                                      .op(3, {c.x, c.y, side, side, 0, 0, 0, kWhite});
            auto through_clip = [&] {
                qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
                qel::CairoContext cr(cairo_create(surface.get()));
                cairo_set_source_rgba(cr.get(), 0.2, 0.4, 0.6, 0.7);
                cairo_paint(cr.get());
                cairo_rectangle(cr.get(), c.left, 0, width, kPixels);
                cairo_clip(cr.get());
                replay_draw_list(cr.get(), list.ops, list.strings, 1);
                cairo_surface_flush(surface.get());
                return surface;
            };
            const qel::CairoSurface first = through_clip();
            const qel::CairoSurface again = through_clip();
            qel::CairoSurface untouched(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels));
            {
                qel::CairoContext cr(cairo_create(untouched.get()));
                cairo_set_source_rgba(cr.get(), 0.2, 0.4, 0.6, 0.7);
                cairo_paint(cr.get());
            }
            cairo_surface_flush(untouched.get());
            EXPECT_EQ(difference_of(first.get(), again.get(), kPixels).differing, 0);
            EXPECT_GT(difference_of(first.get(), untouched.get(), kPixels).differing, 0);
        }
    }
}

// A coloured glow fading out within its ellipse (a spark's halo, a shimmer) is painted from a ramp of
// its colours when first met and laid from that raster after: inside the ellipse, at any place
// within a pixel, at either pixel density and whether painted or kept, every channel reads within
// one step of 8-bit colour of cairo's own fill of the same ellipse, and where the gradient is steep,
// of what a move by the eighth of a pixel the raster is placed to changes.
TEST(Gradients, AGlowFadingWithinItsEllipseReadsAsCairoPaintsIt) {
    struct Case {
        const char* name;
        double x, y, width, height, radius;
        int device_scale;
        const char* stops;
    };
    const std::vector<Case> cases = {
        {"a spark's halo", 20.3, 14.7, 43, 43, 0.5, 1, "0,73ffc080 1,00ff8040"},
        {"a shimmer, stops out of order", 10.55, 8.125, 61.5, 61.5, 0.5, 2, "1,00204080 0,4dc8e0ff"},
        {"an oval of three stops, faded before its edge", 7.9, 22.4, 70, 38, 0.45, 1,
         "0,e6ffffff 0.3,8000c0ff 0.9,00000000"},
        {"small, bright", 31.25, 30.6, 9, 9, 0.5, 2, "0,ffffffff 1,00ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.stops;
        const double count = static_cast<double>(std::count(text.begin(), text.end(), ','));
        const DrawList list = ListBuilder()
                                  .op(14, {0.5, 0.5, c.radius, 0, count, 1})
                                  .text(text)
                                  .op(3, {c.x, c.y, c.width, c.height, 0, 0, 0, kWhite});
        Canvas reference(100, 80, c.device_scale);
        cairo_t* cr = reference.cr();
        cairo_save(cr);
        cairo_translate(cr, c.x + c.width / 2, c.y + c.height / 2);
        cairo_scale(cr, c.width / 2, c.height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        qel::CairoPattern pattern(cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, c.radius));
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string stop = text.substr(at, end - at);
            const auto argb = static_cast<std::uint32_t>(std::stoul(stop.substr(stop.find(',') + 1), nullptr, 16));
            cairo_pattern_add_color_stop_rgba(pattern.get(), std::stod(stop.substr(0, stop.find(','))),
                                              ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                              (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
            at = end + 1;
        }
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, 1 / c.width, 0, 0, 1 / c.height, -c.x / c.width, -c.y / c.height);
        cairo_pattern_set_matrix(pattern.get(), &matrix);
        cairo_set_source(cr, pattern.get());
        cairo_fill(cr);
        cairo_surface_flush(reference.surface());

        auto apart = [](const Pixel& a, const Pixel& b) {
            return std::max({std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        };
        for (int time = 0; time < 2; ++time) {
            Canvas painted(100, 80, c.device_scale);
            painted.replay(list);
            // Inside the ellipse, away from the edge the two outlines may shade a little differently.
            const double cx = (c.x + c.width / 2) * c.device_scale, cy = (c.y + c.height / 2) * c.device_scale;
            const double rx = c.width / 2 * c.device_scale - 1.5, ry = c.height / 2 * c.device_scale - 1.5;
            int worst = 0, inked = 0;
            for (int y = 0; y < painted.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x) {
                    const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
                    if (u * u + v * v > 1) continue;
                    const Pixel a = painted.at(x, y), b = reference.at(x, y);
                    int step = 0;
                    for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                        step = std::max(step, apart(reference.at(nx, ny), b));
                    }
                    worst = std::max(worst, apart(a, b) - (step + 7) / 8);
                    inked += b.a > 0;
                }
            }
            EXPECT_LE(worst, 1) << "time " << time;
            EXPECT_GT(inked, 40) << "time " << time;
        }
    }
}

}  // namespace
}  // namespace qel_raster
