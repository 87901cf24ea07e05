// Canvas images drawn from the image table.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "image_sampling.hpp"
#include "canvas_fixture.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
namespace {

using testing::Canvas;
using testing::kClear;
using testing::kOpaqueBlue;
using testing::kOpaqueGreen;
using testing::kOpaqueRed;
using testing::kOpaqueWhite;
using testing::ListBuilder;
using testing::Pixel;

constexpr double kSheetId = 7;

// The pixels of a canvas `width` × `height` units at `density` pixels a unit that the edge of the
// outline `outline` makes (in units) passes through: those cairo's fill covers in part. A turned
// image's edge pixels take the area of its rectangle within each, which departs from cairo's own
// coverage by up to a row of its grid (a fifteenth, seventeen steps).
std::vector<bool> edge_pixels(int width, int height, int density, const std::function<void(cairo_t*)>& outline) {
    qel::CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width * density, height * density));
    {
        qel::CairoContext cr(cairo_create(mask.get()));
        cairo_scale(cr.get(), density, density);
        outline(cr.get());
        cairo_fill(cr.get());
    }
    cairo_surface_flush(mask.get());
    const unsigned char* bytes = cairo_image_surface_get_data(mask.get());
    const int stride = cairo_image_surface_get_stride(mask.get());
    std::vector<bool> edge(static_cast<std::size_t>(width * density * height * density));
    for (int y = 0; y < height * density; ++y) {
        for (int x = 0; x < width * density; ++x) {
            const int m = bytes[y * stride + x];
            edge[static_cast<std::size_t>(y * width * density + x)] = m != 0 && m != 255;
        }
    }
    return edge;
}

// The most an edge pixel of a turned image departs from cairo's drawing: a grid row of cairo's
// coverage, with the sample's own two levels.
constexpr int kMostApartOnTheEdge = 17 + 2;

// A 64 by 16 sprite sheet of four opaque 16-pixel cells: red, green, blue, white.
PixbufRef make_sheet() {
    PixbufRef sheet = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 16));
    guchar* pixels = gdk_pixbuf_get_pixels(sheet.as<GdkPixbuf>());
    int stride = gdk_pixbuf_get_rowstride(sheet.as<GdkPixbuf>());
    const guchar cells[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            guchar* p = pixels + y * stride + x * 4;
            const guchar* c = cells[x / 16];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    return sheet;
}

class CanvasImages : public ::testing::Test {
protected:
    void SetUp() override {
        sheet_ = make_sheet();
        previous_ = set_image_pixbuf_lookup([this](std::uint64_t id) -> PixbufRef {
            asked_.push_back(id);
            if (id != static_cast<std::uint64_t>(kSheetId)) return PixbufRef();
            return sheet_;
        });
    }
    void TearDown() override { set_image_pixbuf_lookup(std::move(previous_)); }

    PixbufRef sheet_;
    ImagePixbufLookup previous_;
    std::vector<std::uint64_t> asked_;
};

TEST_F(CanvasImages, SourceRectanglesBoxesAndOpacity) {
    struct Probe {
        int x, y;
        Pixel pixel;
    };
    struct Case {
        const char* name;
        DrawList list;
        std::vector<Probe> probes;
    };
    auto image = [](double x, double y, double w, double h, double opacity = 1, double id = kSheetId) {
        return ListBuilder().op(22, {x, y, w, h, id, opacity});
    };
    auto sourced = [](double sx, double sy, double sw, double sh) {
        return ListBuilder().op(23, {sx, sy, sw, sh}).op(22, {0, 0, 32, 32, kSheetId, 1});
    };
    std::vector<Case> cases = {
        {"whole image",
         image(0, 0, 64, 16),
         {{8, 8, kOpaqueRed}, {24, 8, kOpaqueGreen}, {40, 8, kOpaqueBlue}, {56, 8, kOpaqueWhite}, {8, 20, kClear}}},
        {"second cell doubled",
         sourced(16, 0, 16, 16),
         {{1, 1, kOpaqueGreen}, {16, 16, kOpaqueGreen}, {30, 30, kOpaqueGreen}, {34, 10, kClear}, {10, 34, kClear}}},
        {"source partly outside the image paints transparent there",
         sourced(56, 0, 16, 16),
         {{4, 16, kOpaqueWhite}, {12, 16, kOpaqueWhite}, {20, 16, kClear}, {28, 16, kClear}}},
        {"source outside the image", sourced(64, 0, 16, 16), {}},
        {"source above the image", sourced(0, -20, 16, 16), {}},
        {"source without area", sourced(0, 0, 0, 16), {}},
        {"box without area", image(0, 0, 0, 16), {}},
        {"box NaN", image(0, 0, std::nan(""), 16), {}},
        {"unknown id", image(0, 0, 64, 16, 1, 8), {}},
        {"opacity above 1 is opaque", image(0, 0, 64, 16, 1.5), {{8, 8, kOpaqueRed}}},
        {"opacity below 0 is invisible", image(0, 0, 64, 16, -1), {}},
        {"half opacity", image(0, 0, 64, 16, 0.5), {{8, 8, {128, 128, 0, 0}}}},
        {"source lasts one image",
         sourced(16, 0, 16, 16).op(22, {0, 40, 64, 16, kSheetId, 1}),
         {{8, 48, kOpaqueRed}, {24, 48, kOpaqueGreen}, {16, 16, kOpaqueGreen}}},
        {"another record drops the source",
         ListBuilder().op(23, {16, 0, 16, 16}).op(0, {0, 0, 0, 0, 0, 0, 0, 0}).op(22, {0, 0, 64, 16, kSheetId, 1}),
         {{8, 8, kOpaqueRed}, {24, 8, kOpaqueGreen}}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.replay(c.list);
        if (c.probes.empty()) {
            EXPECT_EQ(canvas.inked(), 0) << c.name;
        }
        for (const Probe& p : c.probes) {
            Pixel got = canvas.at(p.x, p.y);
            EXPECT_LE(std::abs(got.a - p.pixel.a) + std::abs(got.r - p.pixel.r) + std::abs(got.g - p.pixel.g) +
                          std::abs(got.b - p.pixel.b),
                      4)
                << c.name << " at " << p.x << "," << p.y << ": " << got;
        }
    }
}

TEST_F(CanvasImages, EnlargedImagesKeepTheirColourToTheBorderAndStayInTheirBox) {
    Canvas canvas(160, 100);
    canvas.replay(ListBuilder()
                      .op(22, {10, 10, 128, 32, kSheetId, 1})
                      .op(23, {16, 0, 16, 16})
                      .op(22, {10, 50, 48, 48, kSheetId, 1}));
    struct Probe {
        int x, y;
        Pixel pixel;
    };
    for (const Probe& p : std::vector<Probe>{
             {10, 10, kOpaqueRed},
             {10, 41, kOpaqueRed},
             {137, 10, kOpaqueWhite},
             {137, 41, kOpaqueWhite},
             {9, 25, kClear},
             {138, 25, kClear},
             {70, 9, kClear},
             {70, 42, kClear},
             {10, 50, kOpaqueGreen},
             {57, 97, kOpaqueGreen},
             {58, 70, kClear},
             {9, 70, kClear},
         }) {
        EXPECT_EQ(canvas.at(p.x, p.y), p.pixel) << p.x << "," << p.y;
    }
}

// Tiles of a sheet drawn side by side at any scale meet without a seam: each keeps its own colour up
// to the shared edge, with nothing of the neighbouring cell and nothing of the background.
TEST_F(CanvasImages, SpriteSheetTilesLaidEdgeToEdgeShowNoSeam) {
    for (int side : {40, 24, 12, 7}) {
        Canvas canvas(4 * side + 8, side + 8);
        ListBuilder list;
        for (int cell = 0; cell < 4; ++cell) {
            double x = 4.0 + side * cell;
            list.op(23, {16.0 * cell, 0, 16, 16}).op(22, {x, 4, double(side), double(side), kSheetId, 1});
        }
        canvas.replay(list);
        const Pixel colours[4] = {kOpaqueRed, kOpaqueGreen, kOpaqueBlue, kOpaqueWhite};
        for (int y : {4, 4 + side / 2, 3 + side}) {
            for (int x = 4; x < 4 + 4 * side; ++x) {
                ASSERT_EQ(canvas.at(x, y), colours[(x - 4) / side]) << "side " << side << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(canvas.at(3, 10), kClear) << side;
        EXPECT_EQ(canvas.at(4 + 4 * side, 10), kClear) << side;
    }
}

// Turned, fractionally placed and half-transparent images are composited through a mask of their
// rectangle's coverage in one go; the pixels must be those of the image clipped to its rectangle
// and painted, within a step of rounding, over a background that shows how the edges blend.
TEST_F(CanvasImages, TurnedAndFractionalImagesShowAsClippedAndPainted) {
    struct Case {
        const char* name;
        double angle, tx, ty;
        double x, y, w, h, opacity;
        std::optional<std::array<double, 4>> source;
    };
    const std::vector<Case> cases = {
        {"turned at its own size", 0.3, 50, 10, 0.25, 0.5, 64, 16, 1, {}},
        {"turned, enlarged and half transparent", -0.7, 40, 60, 0.4, -3.3, 60, 30, 0.5, {}},
        {"fractional, unturned, shrunk", 0, 10.5, 20.25, 0, 0, 48.3, 11.7, 1, {}},
        {"turned sheet tile squashed sideways", 1.1, 50, 50, -2.5, -8, 6.2, 16, 0.8,
         std::array<double, 4>{16, 0, 16, 16}},
        {"turned past the canvas edge", 0.5, 88, 85, 0, 0, 64, 16, 1, {}},
    };
    cairo_surface_t* sheet_surface = nullptr;
    // Each case also on a surface of two pixels to a unit, where the edges' coverage must be worked
    // out on the surface's own pixels.
    for (const int density : {1, 2}) {
        for (const Case& c : cases) {
            auto background = [](cairo_t* cr) {
                cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 0.75);
                cairo_paint(cr);
            };
            Canvas got(100, 100, density);
            background(got.cr());
            ListBuilder list;
            list.op(8, {}).op(
                10, {std::cos(c.angle), std::sin(c.angle), -std::sin(c.angle), std::cos(c.angle), c.tx, c.ty});
            if (c.source) list.op(23, {(*c.source)[0], (*c.source)[1], (*c.source)[2], (*c.source)[3]});
            list.op(22, {c.x, c.y, c.w, c.h, kSheetId, c.opacity}).op(9, {});
            got.replay(list, density);

            // The same image as a clip of its rectangle and a paint of the padded image through it.
            Canvas want(100, 100, density);
            cairo_t* cr = want.cr();
            background(cr);
            const std::array<double, 4> source = c.source.value_or(std::array<double, 4>{0, 0, 64, 16});
            cairo_translate(cr, c.tx, c.ty);
            cairo_rotate(cr, c.angle);
            cairo_rectangle(cr, c.x, c.y, c.w, c.h);
            cairo_clip(cr);
            cairo_translate(cr, c.x, c.y);
            cairo_scale(cr, c.w / source[2], c.h / source[3]);
            gdk_cairo_set_source_pixbuf(cr, sheet_.as<GdkPixbuf>(), 0, 0);
            cairo_pattern_get_surface(cairo_get_source(cr), &sheet_surface);
            qel::CairoSurface tile(
                cairo_surface_create_for_rectangle(sheet_surface, source[0], source[1], source[2], source[3]));
            qel::CairoPattern pattern(cairo_pattern_create_for_surface(tile.get()));
            cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
            cairo_set_source(cr, pattern.get());
            cairo_paint_with_alpha(cr, c.opacity);
            cairo_surface_flush(want.surface());

            Canvas plain(1, 1);
            background(plain.cr());
            const Pixel bare = plain.at(0, 0);
            const std::vector<bool> edge = edge_pixels(100, 100, density, [&c](cairo_t* e) {
                cairo_translate(e, c.tx, c.ty);
                cairo_rotate(e, c.angle);
                cairo_rectangle(e, c.x, c.y, c.w, c.h);
            });
            int worst = 0, worst_on_edge = 0, inked = 0;
            for (int y = 0; y < got.height(); ++y) {
                for (int x = 0; x < got.width(); ++x) {
                    const Pixel a = got.at(x, y), b = want.at(x, y);
                    const int apart =
                        std::max({std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                    int& into = edge[static_cast<std::size_t>(y * got.width() + x)] ? worst_on_edge : worst;
                    into = std::max(into, apart);
                    inked += a.a != bare.a || a.r != bare.r || a.g != bare.g || a.b != bare.b ? 1 : 0;
                }
            }
            // A step of the bilinear sample's 7-bit weights is two levels where two cells of full
            // contrast meet.
            EXPECT_LE(worst, 2) << c.name << " at " << density << " pixels a unit";
            EXPECT_LE(worst_on_edge, kMostApartOnTheEdge) << c.name << " at " << density << " pixels a unit";
            EXPECT_GT(inked, 50) << c.name;
        }
    }
}

// A 64 by 64 picture with detail everywhere: colour ramps across and down, alpha falling towards
// one corner, and a one-pixel grid every eighth pixel.
PixbufRef make_picture() {
    PixbufRef picture = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 64));
    guchar* pixels = gdk_pixbuf_get_pixels(picture.as<GdkPixbuf>());
    const int stride = gdk_pixbuf_get_rowstride(picture.as<GdkPixbuf>());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            guchar* p = pixels + y * stride + x * 4;
            const bool line = x % 8 == 0 || y % 8 == 0;
            p[0] = static_cast<guchar>(line ? 20 : 4 * x);
            p[1] = static_cast<guchar>(line ? 20 : 4 * y);
            p[2] = static_cast<guchar>(line ? 230 : 255 - 2 * (x + y));
            p[3] = static_cast<guchar>(255 - (x * y) / 24);
        }
    }
    return picture;
}

// The 64 by 64 `picture` painted by cairo alone, turned by `angle` about (x, y) and shown
// `width` by `height` there, clipped to its rectangle: what a draw of it is measured against.
void paint_as_cairo(cairo_t* cr, const PixbufRef& picture, double x, double y, double angle, double width,
                    double height, double opacity) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_rectangle(cr, -width / 2, -height / 2, width, height);
    cairo_clip(cr);
    cairo_translate(cr, -width / 2, -height / 2);
    cairo_scale(cr, width / 64, height / 64);
    gdk_cairo_set_source_pixbuf(cr, picture.as<GdkPixbuf>(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

// The draws of turned, squashed and reduced images against cairo's own pixels for the same image
// clipped to its rectangle and painted with cairo's filter. Where cairo samples bilinearly (the
// image shown at three quarters of its size or more along both axes) the pixels are cairo's within
// a step of the sample's 7-bit weights, two levels at a full-contrast edge. Shown smaller, the
// image is sampled from a copy reduced by powers of two, where cairo runs a box filter of the
// shown size over the image itself: both average the pixels under each one shown, the copy's over
// up to twice as many, so that detail a pixel wide (this picture's grid) comes out softer, up to a
// quarter of full contrast apart on the grid's lines and some 6 to 10 levels on average where the
// two differ at all.
TEST(CanvasImageSampling, TurnedSquashedAndReducedImagesMatchCairosOwnPixels) {
    const PixbufRef picture = make_picture();
    const ImagePixbufLookup previous =
        set_image_pixbuf_lookup([&picture](std::uint64_t) -> PixbufRef { return picture; });
    struct Case {
        const char* name;
        double angle;
        double width, height, opacity;
        int most_apart;     // in any channel of any pixel
        double mean_apart;  // over the pixels that differ
    };
    const std::vector<Case> cases = {
        {"turned at its own size", 0.35, 64, 64, 1, 2, 2},
        {"turned and enlarged", -0.6, 90, 80, 1, 2, 2},
        {"turned, half transparent", 1.2, 60, 60, 0.5, 2, 2},
        {"squashed across to a fifth, upright", 0, 12.5, 64, 1, 64, 12},
        {"turned and squashed across to a tenth", 0.4, 6.3, 58, 1, 64, 12},
        {"turned and reduced to a third", -0.25, 21, 22, 1, 64, 12},
        {"reduced to a quarter, half transparent", 0.8, 16, 15.5, 0.5, 64, 12},
    };
    for (const int density : {1, 2}) {
        for (const Case& c : cases) {
            auto background = [](cairo_t* cr) {
                cairo_set_source_rgba(cr, 0.9, 0.5, 0.1, 0.8);
                cairo_paint(cr);
            };
            const double tx = 50.3, ty = 49.6;
            Canvas got(100, 100, density);
            background(got.cr());
            got.replay(
                ListBuilder()
                    .op(8, {})
                    .op(10, {std::cos(c.angle), std::sin(c.angle), -std::sin(c.angle), std::cos(c.angle), tx, ty})
                    .op(22, {-c.width / 2, -c.height / 2, c.width, c.height, 1, c.opacity})
                    .op(9, {}),
                density);

            Canvas want(100, 100, density);
            cairo_t* cr = want.cr();
            background(cr);
            paint_as_cairo(cr, picture, tx, ty, c.angle, c.width, c.height, c.opacity);
            cairo_surface_flush(want.surface());

            const std::vector<bool> edge = edge_pixels(100, 100, density, [&c, tx, ty](cairo_t* e) {
                cairo_translate(e, tx, ty);
                cairo_rotate(e, c.angle);
                cairo_rectangle(e, -c.width / 2, -c.height / 2, c.width, c.height);
            });
            int worst = 0, worst_on_edge = 0, changed = 0;
            double apart_sum = 0;
            for (int y = 0; y < got.height(); ++y) {
                for (int x = 0; x < got.width(); ++x) {
                    const Pixel a = got.at(x, y), b = want.at(x, y);
                    const int apart =
                        std::max({std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                    // An edge pixel of a turned draw takes its area's coverage (see above); the
                    // pixels within are the sample's alone.
                    const bool on_edge = c.angle != 0 && edge[static_cast<std::size_t>(y * got.width() + x)];
                    int& into = on_edge ? worst_on_edge : worst;
                    into = std::max(into, apart);
                    if (on_edge) continue;
                    changed += apart > 0 ? 1 : 0;
                    apart_sum += apart;
                }
            }
            EXPECT_LE(worst_on_edge, std::max(c.most_apart, kMostApartOnTheEdge)) << c.name;
            const double mean_apart = changed > 0 ? apart_sum / changed : 0;
            EXPECT_LE(worst, c.most_apart) << c.name << " at " << density << " pixels a unit, " << changed
                                           << " pixels apart by " << mean_apart << " on average";
            EXPECT_LE(mean_apart, c.mean_apart) << c.name << " at " << density << " pixels a unit";
            // Something was drawn: the middle is the picture's, not the background's.
            Canvas bare(1, 1);
            background(bare.cr());
            EXPECT_NE(got.at(got.width() / 2, got.height() / 2), bare.at(0, 0)) << c.name;
        }
    }
    set_image_pixbuf_lookup(previous);
}

// One picture drawn shrunk and then at its own size in one list, and again the other way round:
// each draw takes the copy made for its own size (a copy reduced for the one, the picture's own
// pixels for the other, each kept with the picture for the next), so that each shows as cairo draws
// it alone.
TEST(CanvasImageSampling, APictureDrawnAtTwoSizesShowsEachFromItsOwnCopy) {
    const PixbufRef picture = make_picture();
    const ImagePixbufLookup previous =
        set_image_pixbuf_lookup([&picture](std::uint64_t) -> PixbufRef { return picture; });
    struct Draw {
        double angle, x, y, size;
    };
    const Draw small{0.3, 30.4, 30.2, 21}, large{-0.2, 100.3, 90.6, 70};
    for (const bool small_first : {true, false}) {
        ListBuilder list;
        for (const Draw& d : small_first ? std::array<Draw, 2>{small, large} : std::array<Draw, 2>{large, small}) {
            list.op(8, {})
                .op(10, {std::cos(d.angle), std::sin(d.angle), -std::sin(d.angle), std::cos(d.angle), d.x, d.y})
                .op(22, {-d.size / 2, -d.size / 2, d.size, d.size, 1, 1})
                .op(9, {});
        }
        Canvas got(150, 140);
        got.replay(list);
        Canvas want(150, 140);
        for (const Draw& d : {small, large}) {
            cairo_t* cr = want.cr();
            paint_as_cairo(cr, picture, d.x, d.y, d.angle, d.size, d.size, 1);
        }
        cairo_surface_flush(want.surface());
        // The large draw's inside, where its own pixels show within a step of the sample's weights.
        int worst = 0;
        for (int y = 75; y < 106; ++y) {
            for (int x = 85; x < 116; ++x) {
                const Pixel a = got.at(x, y), b = want.at(x, y);
                worst = std::max(
                    {worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        EXPECT_LE(worst, 2) << (small_first ? "the small one first" : "the large one first");
        // The small one's middle is the picture's middle, as reduced.
        const Pixel a = got.at(30, 30), b = want.at(30, 30);
        EXPECT_LE(std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}), 64)
            << (small_first ? "the small one first" : "the large one first");
    }
    set_image_pixbuf_lookup(previous);
}

TEST_F(CanvasImages, AnImageTooSmallToSeeDrawsNothingAndSpoilsNothing) {
    std::vector<std::pair<const char*, ListBuilder>> cases = {
        {"tiny box", ListBuilder().op(22, {10, 10, 0.001, 0.001, kSheetId, 1})},
        {"thin box", ListBuilder().op(22, {10, 10, 60, 0.001, kSheetId, 1})},
        {"scaled far down",
         ListBuilder().op(8).op(10, {1e-5, 0, 0, 1e-5, 10, 10}).op(22, {0, 0, 40, 30, kSheetId, 1}).op(9)},
    };
    for (const auto& [name, list] : cases) {
        Canvas canvas;
        ListBuilder drawn = list;
        canvas.replay(drawn.op(0, {50, 50, 10, 10, 0, 0, 0, testing::kGreen}).op(22, {70, 70, 20, 5, kSheetId, 1}));
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS) << name;
        EXPECT_EQ(canvas.at(55, 55), kOpaqueGreen) << name;
        EXPECT_EQ(canvas.at(72, 72), kOpaqueRed) << name;
        EXPECT_EQ(canvas.inked(0, 0, 40, 40), 0) << name;
    }
    // Small but not that small: still drawn.
    Canvas canvas;
    canvas.replay(ListBuilder().op(22, {10, 10, 4, 0.5, kSheetId, 1}));
    EXPECT_GT(canvas.inked(), 0);
}

TEST_F(CanvasImages, IdsConvertLikeUnsignedIntegers) {
    Canvas canvas;
    canvas.replay(ListBuilder()
                      .op(22, {0, 0, 8, 8, -5, 1})
                      .op(22, {0, 0, 8, 8, std::nan(""), 1})
                      .op(22, {0, 0, 8, 8, 1e30, 1})
                      .op(22, {0, 0, 8, 8, 7.9, 1}));
    EXPECT_EQ(asked_, (std::vector<std::uint64_t>{0, 0, std::numeric_limits<std::uint64_t>::max(), 7}));
    EXPECT_EQ(canvas.inked(), 64);
}

TEST_F(CanvasImages, NonFiniteSourcesAndBoxesLeaveTheContextUsable) {
    Canvas canvas;
    double nan = std::nan("");
    double inf = std::numeric_limits<double>::infinity();
    canvas.replay(ListBuilder()
                      .op(23, {nan, 0, 16, 16})
                      .op(22, {0, 0, 32, 32, kSheetId, 1})
                      .op(23, {0, 0, inf, 16})
                      .op(22, {0, 0, 32, 32, kSheetId, 1})
                      .op(22, {inf, 0, 32, 32, kSheetId, 1})
                      .op(22, {0, 0, 32, 1e308, kSheetId, 1})
                      .op(0, {90, 90, 10, 10, 0, 0, 0, testing::kGreen}));
    EXPECT_EQ(canvas.at(95, 95), kOpaqueGreen);
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
}

TEST_F(CanvasImages, ALookupMayReplaceItselfWhileItRuns) {
    PixbufRef sheet = make_sheet();
    set_image_pixbuf_lookup([&sheet](std::uint64_t) -> PixbufRef {
        set_image_pixbuf_lookup(nullptr);
        return sheet;
    });
    Canvas canvas;
    canvas.replay(ListBuilder().op(22, {0, 0, 64, 16, 3, 1}).op(22, {0, 20, 64, 16, 3, 1}));
    EXPECT_EQ(canvas.at(8, 8), kOpaqueRed);
    EXPECT_EQ(canvas.at(8, 28), kClear);
}

// Fills each canvas with one translucent colour, for sprites to be laid over.
void fill_under(std::initializer_list<Canvas*> canvases) {
    for (Canvas* canvas : canvases) {
        cairo_set_source_rgba(canvas->cr(), 0.2, 0.3, 0.5, 0.6);
        cairo_paint(canvas->cr());
    }
}

// How many rows of two canvases of one size differ.
int rows_apart(Canvas& a, Canvas& b) {
    const int stride = cairo_image_surface_get_stride(a.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    int differing = 0;
    for (int y = 0; y < cairo_image_surface_get_height(a.surface()); ++y) {
        differing += std::memcmp(pa + y * stride, pb + y * stride, static_cast<std::size_t>(stride)) != 0 ? 1 : 0;
    }
    return differing;
}

// A sprite of `size` pixels: opaque inside a translucent rim two pixels wide, its corners clear,
// every inside pixel of its own colour, so that a sample taken from the wrong place shows.
PixbufRef rimmed_sprite(int size, std::uint32_t seed) {
    PixbufRef sprite = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size));
    guchar* pixels = gdk_pixbuf_get_pixels(sprite.as<GdkPixbuf>());
    const int stride = gdk_pixbuf_get_rowstride(sprite.as<GdkPixbuf>());
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<guchar>(state >> 24);
    };
    const double middle = (size - 1) / 2.0, corner = size * 0.3;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            guchar* p = pixels + y * stride + x * 4;
            // Distance from the rounded square's inside, the corners cut by a circle.
            const double dx = std::fmax(std::fabs(x - middle) - (middle - corner), 0.0);
            const double dy = std::fmax(std::fabs(y - middle) - (middle - corner), 0.0);
            const double out = std::hypot(dx, dy) - corner;
            p[0] = next(), p[1] = next(), p[2] = next();
            p[3] = out > 0 ? 0 : out > -2 ? static_cast<guchar>(90 + next() % 100) : 255;
        }
    }
    return sprite;
}

// Sprites drawn one after another, each overlapping the last, are drawn as a run: each leaves out
// the pixels a later one lays opaque over it. The bytes are those of each sprite drawn whole, as
// the same draws kept apart (a save and a restore between each two) are.
TEST(CanvasImageRuns, SpritesOverlappingEachOtherLayTheBytesOfEachDrawnWhole) {
    const PixbufRef rimmed = rimmed_sprite(40, 1), other = rimmed_sprite(40, 2), small = rimmed_sprite(12, 3);
    const PixbufRef faint = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 40));
    gdk_pixbuf_fill(faint.as<GdkPixbuf>(), 0x6fbf4a99);
    // How many more images the lookup finds; below zero, every one.
    int answers = -1;
    ImagePixbufLookup previous = set_image_pixbuf_lookup([&](std::uint64_t id) -> PixbufRef {
        if (answers == 0) return PixbufRef();
        if (answers > 0) --answers;
        switch (id) {
            case 1:
                return rimmed;
            case 2:
                return other;
            case 3:
                return faint;
            case 4:
                return small;
            default:
                return PixbufRef();
        }
    });
    struct Sprite {
        double x, y, size, id, alpha;
    };
    // A trail of `count` sprites along a curve from (x, y), `step` units apart.
    auto trail = [](int count, double x, double y, double step, double size, double id) {
        std::vector<Sprite> sprites;
        for (int i = 0; i < count; ++i) {
            const double t = i * 0.21;
            sprites.push_back({x + step * i * std::cos(t), y + step * i * std::sin(t) * 0.8, size, id, 1});
        }
        return sprites;
    };
    struct Case {
        const char* name;
        std::vector<Sprite> sprites;
        int width = 200, height = 160, density = 1;
        std::optional<std::array<double, 4>> clip;
        int answers = -1;
    };
    std::vector<Case> cases;
    auto add = [&cases](const char* name, std::vector<Sprite> sprites, int width = 200, int height = 160,
                        int density = 1, std::optional<std::array<double, 4>> clip = std::nullopt, int answers = -1) {
        cases.push_back(Case{name, std::move(sprites), width, height, density, clip, answers});
    };
    add("a trail along a curve, slightly reduced", trail(30, 10.3, 20.7, 5.7, 37.3, 1));
    add("a trail drawn over itself going back", trail(30, 10.3, 20.7, 5.7, 37.3, 1));
    for (int i = 0; i < 30; ++i) {
        Sprite s = cases.back().sprites[static_cast<std::size_t>(29 - i)];
        s.x += 0.37, s.y += 2.11;
        cases.back().sprites.push_back(s);
    }
    {
        std::vector<Sprite> sprites = trail(24, 14.6, 30.2, 6.1, 41.7, 1);
        for (std::size_t i = 0; i < sprites.size(); i += 3) sprites[i].alpha = 0.6;
        for (std::size_t i = 1; i < sprites.size(); i += 4) sprites[i].id = 2;
        for (std::size_t i = 2; i < sprites.size(); i += 5) sprites[i].id = 3;
        for (std::size_t i = 3; i < sprites.size(); i += 7) sprites[i].size = 40.2;
        add("partly transparent, other images and sizes between", sprites);
    }
    {
        std::vector<Sprite> sprites = trail(20, 20, 20, 7, 40, 1);
        for (std::size_t i = 0; i < sprites.size(); i += 2) sprites[i].x = std::round(sprites[i].x);
        for (std::size_t i = 0; i < sprites.size(); i += 2) sprites[i].y = std::round(sprites[i].y);
        add("every second one on whole pixels", sprites);
    }
    add("clipped through the trail", trail(30, 10.3, 20.7, 5.7, 37.3, 1), 200, 160, 1,
        std::array<double, 4>{31, 17, 97, 61});
    add("past the picture's edges", trail(40, -17.4, -9.6, 6.3, 38.9, 1), 120, 90);
    add("enlarged", trail(20, 5.2, 5.9, 9.4, 71.3, 4));
    add("reduced to under half", trail(40, 5.2, 5.9, 3.1, 13.6, 1));
    add("two pixels a unit", trail(30, 10.3, 20.7, 5.7, 37.3, 1), 100, 80, 2);
    add("translucent alone", trail(30, 10.3, 20.7, 5.7, 37.3, 3));
    {
        // More images and sizes taking turns than a run keeps what they share for, and sprites at no
        // place or far away between them.
        std::vector<Sprite> sprites = trail(60, 10.3, 20.7, 2.7, 37.3, 1);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            sprites[i].size -= 1.3 * static_cast<double>(i % 5);
            sprites[i].id = i % 2 == 0 ? 1 : 2;
        }
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        sprites[7].x = nan, sprites[13].y = inf, sprites[19].x = -inf, sprites[25].x = 1e300, sprites[31].y = -1e300;
        add("two images at five sizes taking turns, a few at no place", sprites);
    }
    add("the lookup stops finding the image partway", trail(30, 10.3, 20.7, 5.7, 37.3, 1), 200, 160, 1, std::nullopt,
        17);
    for (const Case& c : cases) {
        auto list_of = [&c](bool apart) {
            ListBuilder list;
            if (c.clip) list.op(17, {(*c.clip)[0], (*c.clip)[1], (*c.clip)[2], (*c.clip)[3], 0, 0});
            for (const Sprite& s : c.sprites) {
                if (apart) list.op(8);
                list.op(22, {s.x, s.y, s.size, s.size, s.id, s.alpha});
                if (apart) list.op(9);
            }
            return list;
        };
        Canvas together(c.width, c.height, c.density), apart(c.width, c.height, c.density);
        fill_under({&together, &apart});
        answers = c.answers;
        together.replay(list_of(false));
        answers = c.answers;
        apart.replay(list_of(true));
        EXPECT_EQ(rows_apart(together, apart), 0) << c.name << ": rows apart";
    }
    set_image_pixbuf_lookup(std::move(previous));
}

// Sprites of a trail placed on a grid of a quarter pixel meet each place again and again, and the
// canvas lays them from what it sampled at each place the first times: the bytes are those of
// every sprite sampled afresh (each its own image of the same pixels), over what lies beneath,
// slightly reduced, enlarged or translucent, cut by a clip or by the picture's edge, and at two
// pixels a unit.
TEST(CanvasImageRuns, SpritesOnAQuarterPixelGridLayTheBytesOfEachSampledAfresh) {
    const PixbufRef rimmed = rimmed_sprite(40, 1),
                    faint = qel::ObjectRef::adopt(gdk_pixbuf_copy(rimmed.as<GdkPixbuf>()));
    gdk_pixbuf_fill(faint.as<GdkPixbuf>(), 0x6fbf4a99);
    // Ids from 100 on are each sprite's own copy.
    std::vector<PixbufRef> own;
    ImagePixbufLookup previous = set_image_pixbuf_lookup([&](std::uint64_t id) -> PixbufRef {
        if (id == 1) return rimmed;
        if (id == 2) return faint;
        if (id >= 100 && id - 100 < own.size()) return own[id - 100];
        return PixbufRef();
    });
    auto quarter = [](double v) { return std::round(v * 4) / 4; };
    struct Case {
        const char* name;
        int count;
        double x, y, step, size, id, alpha;
        int width = 200, height = 160, density = 1;
        std::optional<std::array<double, 4>> clip = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"slightly reduced", 60, 10.3, 20.7, 2.9, 37.25, 1, 1},
        {"enlarged", 30, 5.2, 5.9, 4.1, 71.5, 1, 1},
        {"translucent, half transparent", 60, 10.3, 20.7, 2.9, 37.25, 2, 0.5},
        {"clipped through the trail", 60, 10.3, 20.7, 2.9, 37.25, 1, 1, 200, 160, 1,
         std::array<double, 4>{31, 17, 97, 61}},
        {"past the picture's edges", 60, -17.4, -9.6, 3.3, 38.75, 1, 1, 120, 90},
        {"two pixels a unit", 60, 10.3, 20.7, 2.9, 37.25, 1, 1, 100, 80, 2},
        // Rows not a multiple of four, so that the points found four rows at a time leave a few.
        {"reduced to an odd height", 60, 10.6, 20.1, 2.9, 33.75, 1, 1},
    };
    // With the processor's wide loops and without them: the rows' points found four at a time
    // must meet the same placements as those found one by one.
    for (const bool wide : {true, false})
        for (const Case& c : cases) {
            const bool was = detail::use_wide_sampling(wide);
            auto list_of = [&](bool afresh) {
                ListBuilder list;
                if (c.clip) list.op(17, {(*c.clip)[0], (*c.clip)[1], (*c.clip)[2], (*c.clip)[3], 0, 0});
                own.clear();
                for (int i = 0; i < c.count; ++i) {
                    const double t = i * 0.11;
                    const double x = quarter(c.x + c.step * i * std::cos(t)),
                                 y = quarter(c.y + c.step * i * std::sin(t));
                    double id = c.id;
                    if (afresh) {
                        own.push_back(
                            qel::ObjectRef::adopt(gdk_pixbuf_copy((c.id == 1 ? rimmed : faint).as<GdkPixbuf>())));
                        id = 100 + static_cast<double>(own.size() - 1);
                    }
                    list.op(22, {x, y, c.size, c.size, id, c.alpha});
                }
                return list;
            };
            Canvas kept(c.width, c.height, c.density), afresh(c.width, c.height, c.density);
            fill_under({&kept, &afresh});
            // Twice over, so that the places met in the first are kept for the second.
            for (int pass = 0; pass < 2; ++pass) kept.replay(list_of(false));
            for (int pass = 0; pass < 2; ++pass) afresh.replay(list_of(true));
            EXPECT_EQ(rows_apart(kept, afresh), 0) << c.name << (wide ? "" : ", baseline loops") << ": rows apart";
            detail::use_wide_sampling(was);
        }
    set_image_pixbuf_lookup(std::move(previous));
}

// A trail's first frame at a new size meets each of its places within a pixel anew: the first of
// several draws of a run at one such place keeps what it samples, so that every later one there is
// laid from it, in the same bytes as each sampled afresh.
TEST(CanvasImageRuns, APlaceMetAgainLaterInARunIsKeptFromItsFirstDraw) {
    const PixbufRef rimmed = rimmed_sprite(40, 1);
    std::vector<PixbufRef> own;
    ImagePixbufLookup previous = set_image_pixbuf_lookup([&](std::uint64_t id) -> PixbufRef {
        if (id == 1) return rimmed;
        if (id >= 100 && id - 100 < own.size()) return own[id - 100];
        return PixbufRef();
    });
    // Eight draws at one place within a pixel, whole pixels apart, and one at a place of its own.
    auto list_of = [&](bool afresh) {
        ListBuilder list;
        own.clear();
        for (int i = 0; i < 9; ++i) {
            const double x = i == 8 ? 60.5 : 10.25 + 13 * i, y = i == 8 ? 90.75 : 20.75 + 5 * i;
            double id = 1;
            if (afresh) {
                own.push_back(qel::ObjectRef::adopt(gdk_pixbuf_copy(rimmed.as<GdkPixbuf>())));
                id = 100 + static_cast<double>(own.size() - 1);
            }
            list.op(22, {x, y, 37.25, 37.25, id, 1});
        }
        return list;
    };
    Canvas kept(200, 160), afresh(200, 160);
    fill_under({&kept, &afresh});
    const std::uint64_t before = detail::placements_found();
    kept.replay(list_of(false));
    EXPECT_EQ(detail::placements_found() - before, 7u) << "draws laid from the first one's pixels";
    afresh.replay(list_of(true));
    const int stride = cairo_image_surface_get_stride(kept.surface());
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(kept.surface()), cairo_image_surface_get_data(afresh.surface()),
                          static_cast<std::size_t>(stride) * 160),
              0);
    set_image_pixbuf_lookup(std::move(previous));
}

// A trail's sprites crossing a picture's edge or a clip's (a layer's strip of the arena) are cut
// there: each lays the part of the whole placement kept for its place within a pixel, sampled whole
// by the first draw there, cut or not, and the bytes are those of each draw sampled afresh, also
// where the points along a cut row lie a few units from the whole one's.
TEST(CanvasImageRuns, SpritesCutByAnEdgeLayTheBytesOfEachSampledAfresh) {
    const PixbufRef rimmed = rimmed_sprite(40, 7);
    std::vector<PixbufRef> own;
    ImagePixbufLookup previous = set_image_pixbuf_lookup([&](std::uint64_t id) -> PixbufRef {
        if (id == 1) return rimmed;
        if (id >= 100 && id - 100 < own.size()) return own[id - 100];
        return PixbufRef();
    });
    struct Case {
        const char* name;
        double size, alpha;
        bool cut_first;
        int density = 1;
        std::optional<std::array<double, 4>> clip = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"reduced, cut by the picture's left and top edges", 37.3, 1, false},
        // Each case at a size of its own, so that none meets the places another kept.
        {"reduced, cut first", 36.9, 1, true},
        {"enlarged, half transparent", 53.7, 0.5, true},
        {"through a clip's left and top edges", 38.1, 1, true, 1, std::array<double, 4>{30, 21, 170, 139}},
        {"two pixels a unit", 37.7, 1, false, 2},
    };
    for (const Case& c : cases) {
        // Each place within a pixel (a quarter pixel apart) drawn whole inside the picture and cut
        // across its edges, at whole units from each other.
        auto list_of = [&](bool afresh) {
            ListBuilder list;
            if (c.clip) list.op(17, {(*c.clip)[0], (*c.clip)[1], (*c.clip)[2], (*c.clip)[3], 0, 0});
            own.clear();
            std::vector<std::array<double, 2>> places;
            for (int i = 0; i < 16; ++i) {
                const double fx = (i % 4) * 0.25, fy = (i / 4) * 0.25;
                const std::array<double, 2> whole{60 + 3 * i + fx, 70 + fy - i};
                std::vector<std::array<double, 2>> cut;
                for (int k = 1; k <= 5; ++k) {
                    cut.push_back({-7.0 * k + fx + (c.clip ? 30 : 0), 10 + 9 * k + fy});
                    cut.push_back({40 + 11 * k + fx, -6.0 * k + fy + (c.clip ? 21 : 0)});
                }
                if (!c.cut_first) places.push_back(whole);
                places.insert(places.end(), cut.begin(), cut.end());
                if (c.cut_first) places.push_back(whole);
            }
            for (const auto& [x, y] : places) {
                double id = 1;
                if (afresh) {
                    own.push_back(qel::ObjectRef::adopt(gdk_pixbuf_copy(rimmed.as<GdkPixbuf>())));
                    id = 100 + static_cast<double>(own.size() - 1);
                }
                list.op(22, {x, y, c.size, c.size, id, c.alpha});
            }
            return list;
        };
        const int width = 200 / c.density, height = 160 / c.density;
        Canvas kept(width, height, c.density), afresh(width, height, c.density);
        fill_under({&kept, &afresh});
        const std::uint64_t before = detail::placements_found();
        for (int pass = 0; pass < 2; ++pass) kept.replay(list_of(false));
        EXPECT_GT(detail::placements_found() - before, 100u) << c.name << ": cut draws laid from kept pixels";
        for (int pass = 0; pass < 2; ++pass) afresh.replay(list_of(true));
        EXPECT_EQ(rows_apart(kept, afresh), 0) << c.name << ": rows apart";
    }
    set_image_pixbuf_lookup(std::move(previous));
}

TEST(ImageLookup, NoneInstalledMeansNoImage) {
    ImagePixbufLookup previous = set_image_pixbuf_lookup(nullptr);
    EXPECT_EQ(lookup_image_pixbuf(7).get(), nullptr);
    set_image_pixbuf_lookup(std::move(previous));
}

// A sprite with soft, uneven edges and an opaque middle, as a trail's segment is: `seed` makes
// another one.
PixbufRef make_sprite(std::uint32_t seed) {
    PixbufRef sprite = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 24, 18));
    guchar* pixels = gdk_pixbuf_get_pixels(sprite.as<GdkPixbuf>());
    const int stride = gdk_pixbuf_get_rowstride(sprite.as<GdkPixbuf>());
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<guchar>(state >> 24);
    };
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 24; ++x) {
            guchar* p = pixels + y * stride + x * 4;
            const bool inside = x >= 4 && x < 20 && y >= 3 && y < 15;
            p[0] = next(), p[1] = next(), p[2] = next();
            p[3] = inside ? 255 : (x + y) % 7 == 0 ? 0 : next();
        }
    }
    return sprite;
}

// A run of sprites drawn again at places met before is laid from the kept pixels without the
// context's round trip; the canvas's bytes are those of every draw going the whole way, whatever
// comes between the draws and however the canvas lies.
TEST(CanvasImageRuns, SpritesLaidFromTheirKeptPlacesShowWhatTheWholeWayShows) {
    const PixbufRef first = make_sprite(12345), second = make_sprite(777);
    ImagePixbufLookup previous = set_image_pixbuf_lookup([&](std::uint64_t id) -> PixbufRef {
        return id == 1 ? first : id == 2 ? second : PixbufRef();
    });
    // Twelve sprites of image `id` a few whole pixels apart from (x, y), all at one place within a
    // pixel, `w` × `h` units each.
    auto run = [](ListBuilder& list, double x, double y, double w, double h, double id = 1, double opacity = 1) {
        for (int k = 0; k < 12; ++k) list.op(22, {x + 5 * k, y + 3 * (k % 4), w, h, id, opacity});
    };
    struct Case {
        const char* name;
        std::function<void(ListBuilder&)> make;
        int device_scale = 1;
        bool direct = true;                 // whether some of its sprites are laid directly
        double offset_x = 0, offset_y = 0;  // the canvas's device offset, as a layer's picture has one
        bool leaves_out = false;            // whether sprites leave out pixels later ones copy opaque
    };
    // A trail of `count` sprites from (x, y), each (dx, dy) from the one before, on quarter pixels.
    auto trail = [](ListBuilder& list, double x, double y, double dx, double dy, int count, double id = 1) {
        for (int k = 0; k < count; ++k) {
            list.op(22, {std::round(4 * (x + dx * k)) / 4, std::round(4 * (y + dy * k)) / 4, 24, 18, id, 1});
        }
    };
    // A trail going round a circle of `r` about (x, y) more than twice, over itself.
    auto curl = [](ListBuilder& list, double x, double y, double r) {
        for (int k = 0; k < 90; ++k) {
            const double t = k / 6.0;
            list.op(22, {std::round(4 * (x + r * std::cos(t) - 12)) / 4, std::round(4 * (y + r * std::sin(t) - 9)) / 4,
                         24, 18, 1, 1});
        }
    };
    const std::vector<Case> cases = {
        {"one run at a quarter pixel", [&](ListBuilder& l) { run(l, 3.25, 5.5, 24, 18); }},
        {"shrunk from a reduced copy", [&](ListBuilder& l) { run(l, 10.5, 40.25, 9.3, 7); }},
        {"enlarged and half transparent", [&](ListBuilder& l) { run(l, 2.75, 60.5, 31, 23, 1, 0.5); }},
        {"a clip between two runs",
         [&](ListBuilder& l) {
             run(l, 3.25, 5.5, 24, 18);
             l.op(17, {20, 0, 60, 100, 0, 0});
             run(l, 3.25, 9.5, 24, 18);
         }},
        {"a clip on part of a pixel",
         [&](ListBuilder& l) {
             l.op(17, {20.5, 0, 60, 100, 0, 0});
             run(l, 3.25, 5.5, 24, 18);
         },
         1, false},
        {"a transformation between two runs",
         [&](ListBuilder& l) {
             run(l, 3.25, 5.5, 24, 18);
             l.op(10, {1, 0, 0, 1, 0.375, 7.25});
             run(l, 3.25, 5.5, 24, 18);
             l.op(10, {1.5, 0, 0, 1.5, 0, 0});
             run(l, 3.25, 5.5, 24, 18);
         }},
        // The second run's places are the first one's within a pixel on the device, its sprites
        // twice the size there.
        {"a scale between two runs",
         [&](ListBuilder& l) {
             run(l, 3.25, 5.5, 24, 18);
             l.op(8, {}).op(10, {2, 0, 0, 2, 0, 0});
             run(l, 1.625, 12.75, 24, 18);
             l.op(9, {});
         }},
        {"a save and restore between runs",
         [&](ListBuilder& l) {
             l.op(8, {});
             run(l, 3.25, 5.5, 24, 18);
             l.op(9, {}).op(8, {});
             l.op(17, {0, 0, 50, 50, 0, 0});
             run(l, 3.25, 25.5, 24, 18);
             l.op(9, {});
             run(l, 3.25, 45.5, 24, 18);
         }},
        {"the image changed between draws",
         [&](ListBuilder& l) {
             for (int k = 0; k < 24; ++k) l.op(22, {3.25 + 4 * k, 5.5 + 2 * (k % 3), 24, 18, k % 3 == 2 ? 2. : 1., 1});
         }},
        {"whole pixels and another opacity amid the run",
         [&](ListBuilder& l) {
             for (int k = 0; k < 20; ++k) {
                 const bool whole = k % 5 == 4;
                 l.op(22, {(whole ? 3 : 3.25) + 4 * k, 5.5 + 2 * (k % 3), 24, 18, 1, k % 7 == 3 ? 0.6 : 1});
             }
         }},
        {"reaching past the canvas's edges",
         [&](ListBuilder& l) {
             run(l, -10.75, -6.5, 24, 18);
             run(l, 60.25, 85.75, 24, 18);
         }},
        {"on a canvas of two pixels a unit", [&](ListBuilder& l) { run(l, 3.3, 5.6, 24, 18); }, 2},
        {"on a canvas moved by whole pixels", [&](ListBuilder& l) { run(l, 3.25, 5.5, 24, 18); }, 1, true, -7, 13},
        {"on a canvas of two pixels a unit, moved", [&](ListBuilder& l) { run(l, 3.3, 5.6, 24, 18); }, 2, true, 9, -5},
        {"turned",
         [&](ListBuilder& l) {
             l.op(10, {0.8, 0.6, -0.6, 0.8, 30, 0});
             run(l, 3.25, 5.5, 24, 18);
         },
         1, false},
        {"a dense trail to the right", [&](ListBuilder& l) { trail(l, 2.25, 20.5, 1.5, 0.25, 40); }, 1, true, 0, 0,
         true},
        {"a dense trail to the left and up", [&](ListBuilder& l) { trail(l, 70.5, 60.25, -1.25, -0.75, 40); }, 1, true,
         0, 0, true},
        {"a dense trail down", [&](ListBuilder& l) { trail(l, 30.75, 2.5, 0.25, 1.75, 40); }, 1, true, 0, 0, true},
        {"a trail curling over itself", [&](ListBuilder& l) { curl(l, 50, 50, 14); }, 1, true, 0, 0, true},
        {"a trail through the canvas's corner", [&](ListBuilder& l) { trail(l, 60.25, 70.5, 1.5, 1.25, 40); }, 1, true,
         0, 0, true},
        {"a trail of two images, one half transparent",
         [&](ListBuilder& l) {
             for (int k = 0; k < 40; ++k) {
                 l.op(22, {4.25 + 1.5 * k, 30.5, 24, 18, k % 5 == 2 ? 2. : 1., k % 7 == 3 ? 0.5 : 1});
             }
         },
         1, true, 0, 0, true},
        {"a dense trail on a canvas of two pixels a unit, moved",
         [&](ListBuilder& l) { trail(l, 2.25, 20.5, 0.75, 0.5, 40); }, 2, true, 9, -5, true},
        // More images and sizes taking turns than a run keeps what they share for.
        {"two images at four sizes taking turns, two of one width",
         [&](ListBuilder& l) {
             for (int k = 0; k < 64; ++k) {
                 const int turn = k % 8;
                 const double w = 24 - 1.5 * (turn / 2 % 2), h = 18 - 2.5 * (turn / 4);
                 l.op(22, {3.25 + 5 * (k % 12), 5.5 + 7 * (k / 12), w, h, turn % 2 == 0 ? 1. : 2., 1});
             }
         }},
        {"sprites at no place and far away amid the run",
         [&](ListBuilder& l) {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             const double inf = std::numeric_limits<double>::infinity();
             const std::array<std::array<double, 2>, 5> strays{
                 {{nan, 5.5}, {3.25, inf}, {-inf, nan}, {1e300, 5.5}, {3.25, -1e300}}};
             for (int k = 0; k < 30; ++k) {
                 const std::array<double, 2> at = k % 6 == 5 ? strays[static_cast<std::size_t>(k / 6)]
                                                             : std::array<double, 2>{3.25 + 5 * k, 5.5 + 3 * (k % 4)};
                 l.op(22, {at[0], at[1], 24, 18, 1, 1});
             }
         }},
    };
    auto draw = [&](const Case& c, bool direct) {
        const bool was = detail::use_direct_kept_draws(direct);
        Canvas canvas(100, 100, c.device_scale);
        cairo_surface_set_device_offset(canvas.surface(), c.offset_x, c.offset_y);
        cairo_set_source_rgba(canvas.cr(), 0.2, 0.5, 0.7, 0.6);
        cairo_paint(canvas.cr());
        ListBuilder list;
        c.make(list);
        canvas.replay(list.build());
        detail::use_direct_kept_draws(was);
        const auto* bytes = cairo_image_surface_get_data(canvas.surface());
        return std::vector<unsigned char>(bytes, bytes + cairo_image_surface_get_stride(canvas.surface()) *
                                                             cairo_image_surface_get_height(canvas.surface()));
    };
    // Laid eight pixels at a time where the processor can, and four at a time, which leave out the
    // same pixels.
    std::vector<std::uint64_t> left_out_wide(cases.size());
    for (const bool wide : {true, false}) {
        const bool was_wide = detail::use_wide_sampling(wide);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            const std::vector<unsigned char> whole_way = draw(c, false);
            const std::uint64_t before = detail::direct_kept_draws();
            const std::uint64_t left_out_before = detail::kept_pixels_left_out();
            const std::vector<unsigned char> direct = draw(c, true);
            const std::uint64_t left_out = detail::kept_pixels_left_out() - left_out_before;
            if (c.leaves_out) {
                EXPECT_GT(left_out, 0u) << c.name << ": nothing was left out";
            }
            if (wide) {
                left_out_wide[k] = left_out;
            } else if (detail::wide_sampling_supported()) {
                EXPECT_EQ(left_out, left_out_wide[k]) << c.name << ": the pixels left out four at a time";
            }
            std::size_t apart = 0;
            for (std::size_t i = 0; i < whole_way.size(); ++i) apart += whole_way[i] != direct[i] ? 1 : 0;
            EXPECT_EQ(apart, 0u) << c.name << (wide ? "" : ", four at a time");
            EXPECT_EQ(detail::direct_kept_draws() > before, c.direct)
                << c.name << ": whether sprites are laid directly";
        }
        detail::use_wide_sampling(was_wide);
    }
    set_image_pixbuf_lookup(std::move(previous));
}

}  // namespace
}  // namespace qel_raster
