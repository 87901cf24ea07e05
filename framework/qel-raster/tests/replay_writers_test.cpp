// The canvas's own pixel writers against cairo: random lists of every shape they take, each replayed
// as the canvas replays it and drawn again by plain cairo as its records mean (the outlines filled
// and stroked by cairo_fill and cairo_stroke, in their colour or their gradient's pattern, under the
// list's transformations and clips, each written out below), and the two pictures compared within
// what each kind of shape may differ by. Some lists are drawn as a kept layer (in place, into its
// picture, from its picture, at rest or in motion), some of those as a layer within a layer that
// draws a list of its own, and some after the same list was drawn whole units away on a target
// moved back as far, so that what the writers keep of a shape (a polygon's coverage, a round's
// runs, a sprite's samples, a glow's raster) and what the replay keeps of a text are laid again.
//
// A fixed set of seeds runs here (200 lists of each kind, about nine seconds in the sanitizer
// build). A larger run, outside the test suite, sets
// QEL_WRITER_LISTS to the lists drawn of each kind (and QEL_WRITER_SEED to the first seed):
//     QEL_WRITER_LISTS=20000 qel-raster_tests --gtest_filter='PixelWriters.*'

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "image_sampling.hpp"
#include "canvas_fixture.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
// Named, as the test sources are compiled in batches whose unnamed namespaces are one.
namespace writer_lists {
namespace {

using testing::ListBuilder;

using testing::Dice;

// The kinds of shape the writers take, each with the most a channel of a pixel may differ from
// cairo's drawing of the same list. Where an edge crosses a pixel, cairo's scan converter reads
// the outline on a grid of fifteen rows a pixel, where a writer takes the shape's exact area or
// its own reading of the same grid: a grid row is seventeen steps of coverage. Rounds take their
// exact area within a twentieth of a pixel's (a dozen steps), polygons within a sixteenth, images
// unturned between pixels their bilinear samples within a few steps of rounding and a turned
// image's edge pixels the exact area of its rectangle, a grid row and the samples' two steps.
// Gradients read their colours from ramps whose steps change by at most half a step of 8-bit
// colour, taken at the pixels' centres as pixman takes them, or from pixman itself: inside a shape
// they lie within two steps of pixman's colour, at a polygon's edges (its exact area) within a grid
// row of coverage and those two steps. A glow's raster lies at the nearest eighth of a pixel to its
// place, which moves its colours by at most two steps (a glow changing faster is pixman's), and is
// laid as a box where the glow has faded by its ellipse's edge, its last faint step: three steps.
// Under a clip the writers hold to the same: where it cuts pixels they leave the outlines to cairo,
// but for a translucent polygon's, whose coverage they take through the clip's with one rounding
// where cairo takes two; where it cuts none, a polygon takes its exact area.
//
// A conic gradient, which cairo has no pattern for, is drawn below as cairo's mesh of pieces
// half as wide as the replay's at their exact colours: the colours lie within two steps of
// rounding, edges within a grid row; a sudden change of colour (stops at one offset, the turn's
// start) may lie a pixel to either side, and the pixels about its centre, where every colour
// meets, take whichever piece the mesh lays there last. A text unturned is the glyphs cairo shows:
// the same bytes, whatever the replay kept of texts drawn before it (turned texts are filled from
// their outlines and held to cairo's glyphs in the text tests).
//
// cairo flattens curves to within a tenth of a pixel (its stroker's lines pushed out from a curve
// a little further), which the exact rounds do not follow: so each list is compared at a
// flattening fine enough that cairo's outline is the true one, within the bounds above, and again
// at cairo's own, where the shapes with curves may stand further apart by that tenth of a pixel
// and are held to a quarter of a pixel's coverage, which no edge read otherwise reaches.
//
// Images are compared with the canvas's replay with every writer declined, which draws them through
// cairo's patterns: what an image record means (the part of the image shown, sampled how, padded
// how at its edges) is the replay's own, and that replay says it through cairo.
enum class Kind {
    kTranslucentFill,  // rectangles, rounded ones, ellipses, point lists and paths of curves, see-through
    kPolygon,          // point lists filled, opaque or not, convex, concave or crossing
    kPolygonStroke,    // point lists stroked
    kDisc,             // ellipses and circles filled
    kRing,             // circles and ellipses stroked
    kLine,             // straight lines, and thin strokes round rounded rectangles
    kBox,              // rectangles filled opaque
    kGradient,         // every outline filled, and some stroked, through linear and radial gradients
    kGlow,             // ellipses and boxes filled with a radial gradient fading out, thin ones too
    kClipped,          // fills in colours and gradients cut by rounded, round, path and point-list clips
    kImage,            // images unturned, between pixels, scaled
    kTurnedImage,      // images turned, skewed or mirrored
    kConic,            // every outline filled, and some stroked, through conic gradients
    kText,             // texts of any alignment, colour, font and size, moved and scaled but not turned
};
struct KindRule {
    Kind kind;
    const char* name;
    int most;           // the largest step of 8-bit colour a channel may differ by, flattened finely
    int most_as_cairo;  // the same at cairo's own flattening
};
constexpr int kGridRow = 17;
constexpr int kCurvesAsCairo = 64;
// A colour read from a ramp where pixman works it out: half a step of the ramp's, and the rounding
// of the two premultiplications.
constexpr int kRampColour = 2;
// A conic gradient is painted as a mesh of pieces two degrees wide, the colours at their ends
// rounded to 8 bits, where cairo's drawing below takes pieces half as wide at their exact
// colours: the rounding of each end and of the two premultiplications.
constexpr int kConicColour = 2;
constexpr KindRule kRules[] = {
    {Kind::kTranslucentFill, "translucent fill", kGridRow, kCurvesAsCairo},
    {Kind::kPolygon, "polygon", kGridRow, kGridRow},
    {Kind::kPolygonStroke, "polygon stroke", kGridRow, kGridRow},
    {Kind::kDisc, "disc", 12, kCurvesAsCairo},
    {Kind::kRing, "ring", 12, kCurvesAsCairo},
    {Kind::kLine, "line", kGridRow, kCurvesAsCairo},
    {Kind::kBox, "box", 0, 0},
    {Kind::kGradient, "gradient", kGridRow + kRampColour, kGridRow + kRampColour},
    {Kind::kGlow, "glow", kRampColour + 1, kRampColour + 1},
    {Kind::kClipped, "clipped", kGridRow + kRampColour, kGridRow + kRampColour},
    {Kind::kImage, "image", 3, 3},
    {Kind::kTurnedImage, "turned image", kGridRow + 2, kGridRow + 2},
    {Kind::kConic, "conic", kGridRow + kConicColour, kGridRow + kConicColour},
    {Kind::kText, "text", 0, 0},
};
bool drawn_by_hand(Kind kind) { return kind != Kind::kImage && kind != Kind::kTurnedImage; }
// A flattening at which cairo's polygon of a curve lies within a few thousandths of a pixel of it.
constexpr double kFineFlattening = 0.002;
// cairo's own.
constexpr double kCairosFlattening = 0.1;

// The images the lists draw: an opaque sprite sheet of four colours, a soft translucent ball, a
// noisy picture and one pixel.
constexpr std::uint64_t kSheet = 1, kBall = 2, kNoise = 3, kDot = 4;

PixbufRef make_image(std::uint64_t id) {
    const int width = id == kSheet ? 64 : id == kBall ? 24 : id == kNoise ? 19 : 1;
    const int height = id == kSheet ? 16 : id == kBall ? 24 : id == kNoise ? 13 : 1;
    PixbufRef image = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    guchar* pixels = gdk_pixbuf_get_pixels(image.as<GdkPixbuf>());
    const int stride = gdk_pixbuf_get_rowstride(image.as<GdkPixbuf>());
    Dice dice(id);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            guchar* p = pixels + y * stride + x * 4;
            if (id == kSheet) {
                static constexpr guchar kCells[4][3] = {{230, 20, 40}, {10, 200, 60}, {30, 60, 250}, {255, 255, 255}};
                std::memcpy(p, kCells[x / 16], 3);
                p[3] = 255;
            } else if (id == kBall) {
                const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 12) / 12;
                p[0] = 250, p[1] = static_cast<guchar>(120 + 100 * d), p[2] = 40;
                p[3] = static_cast<guchar>(std::clamp(255 * (1.1 - d) * 1.6, 0.0, 255.0));
            } else {
                for (int c = 0; c < 4; ++c) p[c] = static_cast<guchar>(dice.below(256));
            }
        }
    }
    return image;
}

// A transformation the list sets before its shapes, about the middle of the canvas so that they
// stay in view: none, moves between pixels, scales even and uneven, turns, skews and mirrors.
std::array<double, 6> random_matrix(Dice& dice, double cx, double cy, bool turns) {
    double xx = 1, yx = 0, xy = 0, yy = 1;
    const int form = turns ? 3 + dice.below(4) : dice.below(3);
    switch (form) {
        case 0:
            break;
        case 1: {
            xx = yy = dice.real(0.4, 2.5);
            break;
        }
        case 2:
            xx = dice.real(0.4, 2.5), yy = dice.real(0.4, 2.5);
            break;
        case 3:
        case 4: {
            const double angle = dice.chance(0.2) ? std::numbers::pi / 2 * dice.below(4) : dice.real(-3.2, 3.2);
            const double scale = form == 3 ? 1 : dice.real(0.5, 2);
            xx = scale * std::cos(angle), yx = scale * std::sin(angle);
            xy = -scale * std::sin(angle), yy = scale * std::cos(angle);
            break;
        }
        case 5:
            xx = dice.real(0.6, 1.6), yy = dice.real(0.6, 1.6), xy = dice.real(-0.8, 0.8), yx = dice.real(-0.3, 0.3);
            break;
        default:
            xx = dice.chance(0.5) ? -1 : 1, yy = xx > 0 ? -1 : (dice.chance(0.5) ? -1 : 1);
            xx *= dice.real(0.7, 1.5), yy *= dice.real(0.7, 1.5);
            break;
    }
    const double mx = dice.chance(0.3) ? 0 : dice.real(-3, 3), my = dice.chance(0.3) ? 0 : dice.real(-3, 3);
    // x' = M (x - c) + c + m
    return {xx, yx, xy, yy, cx + mx - (xx * cx + xy * cy), cy + my - (yx * cx + yy * cy)};
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// A colour word: opaque, see-through, or faint (a disc laid from its kept coverage).
double random_colour(Dice& dice, int opacity) {
    std::uint32_t alpha = 255;
    if (opacity == 1) alpha = 1 + static_cast<std::uint32_t>(dice.below(254));
    if (opacity == 2) alpha = 1 + static_cast<std::uint32_t>(dice.below(63));
    const std::uint32_t rgb = static_cast<std::uint32_t>(dice.next()) & 0xFFFFFFu;
    return static_cast<double>(alpha << 24 | rgb);
}

// A point list of `n` corners round (cx, cy): convex, a star, a concave outline round its middle,
// or points anywhere, which may cross.
std::string random_points(Dice& dice, double cx, double cy, double r, int n) {
    const int form = dice.below(4);
    std::vector<std::pair<double, double>> points;
    const double start = dice.real(0, 2 * std::numbers::pi);
    for (int i = 0; i < n; ++i) {
        double angle = start + 2 * std::numbers::pi * i / n, radius = r;
        if (form == 0) {
            angle += dice.real(-0.4, 0.4) * std::numbers::pi / n;
        } else if (form == 1) {
            radius = i % 2 == 0 ? r : r * dice.real(0.3, 0.6);
        } else if (form == 2) {
            radius = r * dice.real(0.2, 1);
        }
        if (form == 3) {
            points.emplace_back(cx + dice.real(-r, r), cy + dice.real(-r, r));
        } else {
            points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        }
    }
    std::string text;
    for (auto [x, y] : points) text += number(x) + "," + number(y) + " ";
    return text;
}

// A closed path of lines and curves, which may cross itself.
std::string random_path(Dice& dice, double cx, double cy, double r) {
    auto at = [&] { return number(cx + dice.real(-r, r)) + " " + number(cy + dice.real(-r, r)); };
    std::string text = "M " + at();
    const int pieces = 2 + dice.below(6);
    for (int i = 0; i < pieces; ++i) {
        const int kind = dice.below(3);
        if (kind == 0) text += " L " + at();
        if (kind == 1) text += " Q " + at() + " " + at();
        if (kind == 2) text += " C " + at() + " " + at() + " " + at();
    }
    return text + " Z";
}

// A gradient's record for the shape after it: linear (kind 0) or radial (1), over its box or beyond,
// now and then straight down or across (which a raster of its rows paints), or conic (2) about a
// point in its box or beyond, from any angle; its stops anywhere within the gradient, out of order,
// some at one offset (a sudden change) or a hair apart (a steep one).
void random_gradient(ListBuilder& list, Dice& dice, int kind) {
    const int count = 2 + dice.below(4);
    std::vector<double> offsets;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && dice.chance(0.25)) {
            offsets.push_back(offsets.back() + (dice.chance(0.5) ? 0 : dice.real(0, 0.002)));
        } else {
            offsets.push_back(dice.chance(0.2) ? std::round(dice.real(0, 4)) / 4 : dice.real(0, 1));
        }
    }
    if (dice.chance(0.7)) std::sort(offsets.begin(), offsets.end());
    std::string stops;
    for (const double offset : offsets) {
        char stop[48];
        const std::uint32_t word = static_cast<std::uint32_t>(random_colour(dice, dice.below(3)));
        std::snprintf(stop, sizeof stop, "%.4f,%08x ", offset, word);
        stops += stop;
    }
    if (kind == 1) {
        list.op(14, {dice.real(-0.2, 1.2), dice.real(-0.2, 1.2), dice.real(0.05, 1.2), 0, 0, 1}).text(stops);
        return;
    }
    if (kind == 2) {
        const double angle = dice.chance(0.2) ? 90.0 * (dice.below(9) - 4) : dice.real(-400, 400);
        list.op(14, {dice.place(-0.3, 1.3), dice.place(-0.3, 1.3), angle, 0, 0, 2}).text(stops);
        return;
    }
    double g[4] = {dice.real(-0.3, 1.3), dice.real(-0.3, 1.3), dice.real(-0.3, 1.3), dice.real(-0.3, 1.3)};
    const int straight = dice.below(4);
    if (straight == 0) g[2] = g[0];
    if (straight == 1) g[3] = g[1];
    list.op(14, {g[0], g[1], g[2], g[3], 0, 0}).text(stops);
}

// A glow's stops: its colour fading from the middle to clear at or before its circle's edge.
std::string glow_stops(Dice& dice) {
    const std::uint32_t rgb = static_cast<std::uint32_t>(dice.next()) & 0xFFFFFFu;
    const std::uint32_t alpha = 1 + static_cast<std::uint32_t>(dice.below(255));
    char text[96];
    const double middle = dice.chance(0.5) ? 0 : dice.real(0, 0.6);
    std::snprintf(text, sizeof text, "0,%08x %.4f,%08x 1,%08x", alpha << 24 | rgb, middle, (alpha / 2) << 24 | rgb,
                  rgb);
    return text;
}

// The list of one case of `kind` on a canvas of `width` × `height` units.
DrawList random_list(Dice& dice, Kind kind, double width, double height) {
    ListBuilder list;
    const double cx = width / 2, cy = height / 2;
    const double span = std::max(width, height);
    // A clip given on the canvas's own units: on whole pixels or between them, round or square.
    // Opaque boxes are cut by boxes only: under a round clip cairo reads the box's edges on its grid
    // together with the clip's, which the clipped kind holds them to.
    const int clip = kind == Kind::kClipped ? 6 + dice.below(5)
                     : kind == Kind::kBox   ? std::array{0, 1, 2, 5}[static_cast<std::size_t>(dice.below(4))]
                                            : dice.below(6);
    if (clip == 1)
        list.op(17, {std::round(dice.real(-2, cx)), std::round(dice.real(-2, cy)), std::round(dice.real(1, width + 2)),
                     std::round(dice.real(1, height + 2)), 0, 0});
    if (clip == 2) list.op(17, {dice.real(-2, cx), dice.real(-2, cy), dice.real(1, width), dice.real(1, height), 0, 0});
    if (clip == 3) list.op(17, {0, 0, std::round(width), std::round(height), dice.real(0, span / 3), 1});
    if (clip == 4)
        list.op(17, {dice.real(-2, cx), dice.real(-2, cy), dice.real(4, width + 4), dice.real(4, height + 4), 0, 2});
    // Clips the other kinds take under the transformation: rounded, round, a path, a point list, and a
    // box beside the shapes' edges.
    auto cut = [&](int form) {
        if (form == 6)
            list.op(17, {dice.place(-2, cx), dice.place(-2, cy), dice.real(4, width), dice.real(4, height),
                         dice.real(0, span / 3), 1});
        if (form == 7)
            list.op(17,
                    {dice.real(-2, cx), dice.real(-2, cy), dice.real(4, width + 4), dice.real(4, height + 4), 0, 2});
        if (form == 8)
            list.op(17, {0, 0, 0, 0, dice.chance(0.3) ? 1.0 : 0.0, 3}).text(random_path(dice, cx, cy, span / 2));
        if (form == 9) list.op(17, {0, 0, 0, 0, 0, 4}).text(random_points(dice, cx, cy, span / 2, 3 + dice.below(9)));
        if (form == 10)
            list.op(17, {dice.place(-2, cx), dice.place(-2, cy), dice.place(2, width), dice.place(2, height), 0, 0});
    };
    const bool cut_first = clip >= 6 && dice.chance(0.5);
    if (cut_first) cut(clip);
    const bool turns = kind == Kind::kTurnedImage ||
                       (kind != Kind::kImage && kind != Kind::kBox && kind != Kind::kText && dice.chance(0.5));
    // The least the transformation shrinks anything by, the smaller of its singular values.
    double least_scale = 1;
    if (kind != Kind::kBox || dice.chance(0.3)) {
        const auto m = random_matrix(dice, cx, cy, turns);
        list.op(10, {m[0], m[1], m[2], m[3], m[4], m[5]});
        const double sum = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3];
        const double det = std::fabs(m[0] * m[3] - m[1] * m[2]);
        least_scale = std::sqrt(std::max(0.0, (sum - std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2));
    }
    // A clip given under the transformation, which may turn it.
    if (clip == 5) list.op(17, {dice.real(-2, cx), dice.real(-2, cy), dice.real(4, width), dice.real(4, height), 0, 0});
    if (clip >= 6 && !cut_first) cut(clip);
    const int shapes = 1 + dice.below(4);
    double sheet_tile = 0;
    for (int s = 0; s < shapes; ++s) {
        // Now and then the shape before again, moved by whole units or between them: what a writer
        // kept of its first drawing (a polygon's coverage, a round's runs) is laid again from that.
        if (s > 0 && dice.chance(0.3)) {
            const DrawList before = list;
            const DrawRecord r = read_record(before.ops, before.ops.size() / DrawList::kRecordWords - 1);
            const bool whole = dice.chance(0.6);
            const double dx = whole ? dice.below(21) - 10 : dice.real(-10, 10);
            const double dy = whole ? dice.below(21) - 10 : dice.real(-10, 10);
            list.op(10, {1, 0, 0, 1, dx, dy});
            // A sprite-sheet tile is the same part of the sheet again.
            if (r.code == 22 && r.a5 == static_cast<double>(kSheet)) list.op(23, {sheet_tile, 0, 16, 16});
            // A shape through a gradient takes it again, as the record before it gave it.
            const std::size_t records = before.ops.size() / DrawList::kRecordWords;
            if (records >= 2 && read_record(before.ops, records - 2).code == 14) {
                const DrawRecord g = read_record(before.ops, records - 2);
                const bool shape_text = r.code == 11 || r.code == 12 || r.code == 15;
                list.op(14, {g.a1, g.a2, g.a3, g.a4, g.a5, g.a6})
                    .text(before.strings[before.strings.size() - (shape_text ? 2 : 1)]);
            }
            list.op(r.code, {r.a1, r.a2, r.a3, r.a4, r.a5, r.a6, r.a7, r.a8});
            if (r.code == 7 || r.code == 11 || r.code == 12 || r.code == 15) list.text(before.strings.back());
            continue;
        }
        const double x = dice.place(-0.2 * width, 1.1 * width), y = dice.place(-0.2 * height, 1.1 * height);
        double size = dice.chance(0.2) ? dice.real(0.3, 4) : dice.real(2, span);
        switch (kind) {
            case Kind::kTranslucentFill: {
                const double colour = random_colour(dice, dice.chance(0.2) ? 2 : 1);
                const double w = dice.place(0.3, size), h = dice.place(0.3, size);
                const int form = dice.below(5);
                if (form == 0) list.op(0, {x, y, w, h, 0, 0, 0, colour});
                if (form == 1) list.op(2, {x, y, w, h, dice.real(0, size / 2), 0, 0, colour});
                if (form == 2) list.op(3, {x, y, w, h, 0, 0, 0, colour});
                if (form == 3)
                    list.op(15, {0, 0, 0, 0, 0, dice.chance(0.3) ? 1.0 : 0.0, 0, colour})
                        .text(random_path(dice, x, y, size));
                if (form == 4)
                    list.op(11, {0, 0, 0, 0, 0, 0, 0, colour}).text(random_points(dice, x, y, size, 3 + dice.below(8)));
                break;
            }
            case Kind::kPolygon:
            case Kind::kPolygonStroke: {
                const double colour = random_colour(dice, dice.below(2));
                const int n = dice.chance(0.15) ? 3 + dice.below(120) : 3 + dice.below(28);
                const double line = dice.chance(0.7) ? dice.real(0.2, 3) : dice.real(0.2, size / 2 + 0.5);
                if (kind == Kind::kPolygonStroke && dice.chance(0.3)) {
                    list.op(18, {0, static_cast<double>(dice.below(3)), dice.real(1, 12), 0}).text("");
                }
                list.op(kind == Kind::kPolygon ? 11 : 12, {0, 0, 0, 0, 0, 0, line, colour})
                    .text(random_points(dice, x, y, size / 2, n));
                break;
            }
            case Kind::kDisc: {
                const double colour = random_colour(dice, dice.below(3));
                const double w = dice.place(0.5, size), h = dice.chance(0.6) ? w : dice.place(0.5, size);
                list.op(3, {x, y, w, h, 0, 0, 0, colour});
                break;
            }
            case Kind::kRing: {
                const double colour = random_colour(dice, dice.chance(0.8) ? 1 : 0);
                const double w = dice.place(0.5, size), h = dice.chance(0.8) ? w : dice.place(0.5, size);
                const double line = dice.chance(0.5) ? dice.real(0.2, 3) : dice.real(0.2, w * 0.8);
                if (dice.chance(0.1)) list.op(18, {0, 0, 10, 0}).text("3 2");
                list.op(4, {x, y, w, h, 0, 0, line, colour});
                break;
            }
            case Kind::kLine: {
                const double colour = random_colour(dice, dice.chance(0.8) ? 1 : 0);
                const double line = dice.chance(0.7) ? dice.real(0.1, 3) : dice.real(0.1, 12);
                if (dice.chance(0.5)) {
                    if (dice.chance(0.2)) list.op(18, {static_cast<double>(dice.below(3)), 0, 10, 0}).text("");
                    list.op(6, {x, y, dice.place(-0.2 * width, 1.1 * width), dice.place(-0.2 * height, 1.1 * height), 0,
                                0, line, colour});
                } else {
                    const double w = dice.place(0.5, size), h = dice.place(0.5, size);
                    list.op(13, {x, y, w, h, dice.real(0, size / 2), 0, line, colour});
                }
                break;
            }
            case Kind::kBox: {
                const double colour = random_colour(dice, 0);
                double w = dice.place(0.3, size), h = dice.place(0.3, size);
                double bx = x, by = y;
                if (dice.chance(0.6)) bx = std::round(bx), by = std::round(by), w = std::round(w), h = std::round(h);
                list.op(0, {bx, by, w, h, 0, 0, 0, colour});
                break;
            }
            case Kind::kGradient:
            case Kind::kConic: {
                random_gradient(list, dice, kind == Kind::kConic ? 2 : dice.below(2));
                const double colour = random_colour(dice, 0);
                const double w = dice.place(0.3, size), h = dice.place(0.3, size);
                const double line = dice.real(0.3, 4);
                const int form = dice.below(8);
                if (form == 0) list.op(0, {x, y, w, h, 0, 0, 0, colour});
                if (form == 1) list.op(2, {x, y, w, h, dice.real(0, size / 2), 0, 0, colour});
                if (form == 2) list.op(3, {x, y, w, h, 0, 0, 0, colour});
                if (form == 3)
                    list.op(11, {0, 0, 0, 0, 0, 0, 0, colour})
                        .text(random_points(dice, x, y, size, 3 + dice.below(12)));
                if (form == 4)
                    list.op(15, {0, 0, 0, 0, 0, dice.chance(0.3) ? 1.0 : 0.0, 0, colour})
                        .text(random_path(dice, x, y, size));
                if (form == 5) list.op(4, {x, y, w, h, 0, 0, line, colour});
                if (form == 6)
                    list.op(6, {x, y, dice.place(-0.2 * width, 1.1 * width), dice.place(-0.2 * height, 1.1 * height), 0,
                                0, line, colour});
                if (form == 7)
                    list.op(12, {0, 0, 0, 0, 0, 0, line, colour})
                        .text(random_points(dice, x, y, size, 3 + dice.below(12)));
                break;
            }
            case Kind::kGlow: {
                // Round glows, thin ones (a spark's streak) and now and then a box filled with one.
                double w = dice.place(0.3, size), h = dice.chance(0.5) ? w : dice.place(0.3, size);
                if (dice.chance(0.25)) (dice.chance(0.5) ? w : h) = dice.real(0.3, 1.5);
                const bool centred = dice.chance(0.8);
                list.op(14, {centred ? 0.5 : dice.real(0, 1), centred ? 0.5 : dice.real(0, 1),
                             centred ? dice.real(0.05, 0.5) : dice.real(0.05, 1), 0, 0, 1})
                    .text(glow_stops(dice));
                list.op(dice.chance(0.8) ? 3 : 0, {x, y, w, h, 0, 0, 0, random_colour(dice, 0)});
                break;
            }
            case Kind::kClipped: {
                const double w = dice.place(0.3, size), h = dice.place(0.3, size);
                const int form = dice.below(4);
                if (dice.chance(0.4)) random_gradient(list, dice, dice.chance(0.3));
                const double colour = random_colour(dice, dice.below(2));
                if (form == 0) list.op(0, {x, y, w, h, 0, 0, 0, colour});
                if (form == 1) list.op(3, {x, y, w, h, 0, 0, 0, colour});
                if (form == 2)
                    list.op(11, {0, 0, 0, 0, 0, 0, 0, colour})
                        .text(random_points(dice, x, y, size, 3 + dice.below(12)));
                if (form == 3) list.op(2, {x, y, w, h, dice.real(0, size / 2), 0, 0, colour});
                break;
            }
            case Kind::kText: {
                // Now and then first a text far larger than the canvas and far off it, which draws
                // nothing here and must leave what the replay keeps of texts as it was.
                if (dice.chance(0.1)) {
                    list.op(7, {-1e6, dice.real(-1e6, 1e6), 0, 0, 131072, 0, 0, random_colour(dice, 0)}).text("W");
                }
                if (dice.chance(0.3)) {
                    static const char* const kFamilies[] = {"", "Sans", "Serif", "Monospace"};
                    list.op(19, {100.0 * (1 + dice.below(9)) * (dice.chance(0.3) ? 0 : 1), dice.chance(0.3) ? 1.0 : 0})
                        .text(kFamilies[dice.below(4)]);
                }
                static const char* const kTexts[] = {"W",
                                                     "12",
                                                     "Score: 1,024",
                                                     "Weigh 8",
                                                     "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
                                                     "e\xcc\x81t\xc3\xa9",
                                                     "\xe6\x97\xa5\xe6\x9c\xac",
                                                     "a b  c"};
                const double text_size = dice.chance(0.2) ? dice.real(1, 6) : dice.real(4, span * 0.8);
                list.op(7, {x, y, 0, 0, text_size, static_cast<double>(dice.below(12)), 0,
                            random_colour(dice, dice.below(2))})
                    .text(kTexts[dice.below(8)]);
                break;
            }
            case Kind::kImage:
            case Kind::kTurnedImage: {
                const std::uint64_t id = 1 + static_cast<std::uint64_t>(dice.below(4));
                // Shown at three quarters of its size or more: below that the writers sample a
                // reduced copy where cairo takes its box filter, which keeps finer detail.
                const double scale = dice.real(0.8, 3) / std::min(1.0, least_scale);
                const double base_w = id == kSheet ? 16 : id == kBall ? 24 : id == kNoise ? 19 : 1;
                const double base_h = id == kSheet ? 16 : id == kBall ? 24 : id == kNoise ? 13 : 1;
                double w = base_w * scale,
                       h = base_h * (dice.chance(0.7) ? scale : dice.real(0.8, 3) / std::min(1.0, least_scale));
                if (id == kDot) w = h = dice.real(1, span / 2);
                if (id == kSheet) sheet_tile = 16.0 * dice.below(4), list.op(23, {sheet_tile, 0, 16, 16});
                const double alpha = dice.chance(0.6) ? 1 : dice.real(0.05, 1);
                list.op(22, {x, y, w, h, static_cast<double>(id), alpha});
                break;
            }
        }
    }
    return list;
}

// A target of `width` × `height` pixels whose rows lie `pad` pixels further apart than they need,
// under a device scale, its first pixel now and then moved by whole pixels (as a layer's picture is
// painted), shaded with what lies under the shapes: clear, one colour, or noise.
struct Target {
    std::vector<std::uint32_t> pixels;
    qel::CairoSurface surface;
    qel::CairoContext context;
    int width = 0, height = 0, stride = 0;
};
void make_target(Target& target, Dice& dice, int width, int height, int pad, int scale, int offset, double flattening) {
    target.width = width, target.height = height, target.stride = width + pad;
    target.pixels.assign(static_cast<std::size_t>(target.stride) * static_cast<std::size_t>(height) + 1, 0);
    const int under = dice.below(3);
    const std::uint32_t one = static_cast<std::uint32_t>(dice.next());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            if (under == 1) pixel = one | 0xFF000000u;
            if (under == 2) {
                const std::uint32_t word = static_cast<std::uint32_t>(dice.next());
                const std::uint32_t alpha = word >> 24;
                auto channel = [&](int shift) { return (((word >> shift) & 0xFF) * alpha / 255) << shift; };
                pixel = alpha << 24 | channel(16) | channel(8) | channel(0);
            }
            target.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.stride) +
                          static_cast<std::size_t>(x)] = pixel;
        }
    }
    target.surface = qel::CairoSurface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.pixels.data()), CAIRO_FORMAT_ARGB32, width, height, target.stride * 4));
    cairo_surface_set_device_scale(target.surface.get(), scale, scale);
    if (offset != 0) cairo_surface_set_device_offset(target.surface.get(), offset, offset);
    target.context = qel::CairoContext(cairo_create(target.surface.get()));
    cairo_set_tolerance(target.context.get(), flattening);
}

// A conic gradient as cairo's mesh of pieces a degree wide about (cx, cy), reaching
// `radius` from it: the colour at an angle a fraction t of the turn past the start angle (measured
// from the x axis toward the y axis) lies between the stops about t, in proportion and unmixed
// with alpha; before the first stop the first colour, after the last the last, and where stops share
// an offset the colour changes at once. Offsets read as they are, held within 0 to 1 and never
// below the offset before them.
qel::CairoPattern conic_as_cairo(const PendingGradient& gradient, double cx, double cy, double radius) {
    qel::CairoPattern mesh(cairo_pattern_create_mesh());
    struct Colour {
        double r, g, b, a;
    };
    auto colour_of = [](std::uint32_t packed) {
        return Colour{((packed >> 16) & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0, (packed & 0xFF) / 255.0,
                      (packed >> 24) / 255.0};
    };
    auto mix = [](Colour a, Colour b, double t) {
        return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    const double start = gradient.g3 * std::numbers::pi / 180;
    auto piece = [&](double from, double to, Colour a, Colour b) {
        const int count = std::max(1, static_cast<int>(std::ceil((to - from) * 360)));
        for (int k = 0; k < count; ++k) {
            const double t0 = from + (to - from) * k / count, t1 = from + (to - from) * (k + 1) / count;
            const double a0 = start + t0 * 2 * std::numbers::pi, a1 = start + t1 * 2 * std::numbers::pi;
            const double h = 4.0 / 3.0 * std::tan((a1 - a0) / 4) * radius;
            const Colour c0 = mix(a, b, static_cast<double>(k) / count),
                         c1 = mix(a, b, static_cast<double>(k + 1) / count);
            cairo_mesh_pattern_begin_patch(mesh.get());
            cairo_mesh_pattern_move_to(mesh.get(), cx, cy);
            cairo_mesh_pattern_line_to(mesh.get(), cx + radius * std::cos(a0), cy + radius * std::sin(a0));
            cairo_mesh_pattern_curve_to(
                mesh.get(), cx + radius * std::cos(a0) - h * std::sin(a0),
                cy + radius * std::sin(a0) + h * std::cos(a0), cx + radius * std::cos(a1) + h * std::sin(a1),
                cy + radius * std::sin(a1) - h * std::cos(a1), cx + radius * std::cos(a1), cy + radius * std::sin(a1));
            cairo_mesh_pattern_line_to(mesh.get(), cx, cy);
            cairo_mesh_pattern_line_to(mesh.get(), cx, cy);
            for (const auto& [corner, c] : {std::pair{0u, c0}, {1u, c0}, {2u, c1}, {3u, c1}}) {
                cairo_mesh_pattern_set_corner_color_rgba(mesh.get(), corner, c.r, c.g, c.b, c.a);
            }
            cairo_mesh_pattern_end_patch(mesh.get());
        }
    };
    std::vector<double> offsets;
    for (const ColorStop& stop : gradient.stops) {
        offsets.push_back(std::fmin(std::fmax(stop.offset, offsets.empty() ? 0.0 : offsets.back()), 1.0));
    }
    if (offsets.empty()) return mesh;
    const auto& stops = gradient.stops;
    if (offsets.front() > 0) piece(0, offsets.front(), colour_of(stops.front().color), colour_of(stops.front().color));
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (offsets[i] > offsets[i - 1]) {
            piece(offsets[i - 1], offsets[i], colour_of(stops[i - 1].color), colour_of(stops[i].color));
        }
    }
    if (offsets.back() < 1) piece(offsets.back(), 1, colour_of(stops.back().color), colour_of(stops.back().color));
    return mesh;
}

// A text as cairo shows it: a Pango layout of the text in its font at the canvas's layout size, in
// a context of the target's font options and no transformation, placed by its alignment (its
// logical box's corner, middle or end on the point, or its first baseline) and shown through the
// list's transformation and a scale from the layout size to the text's. A text far larger than any
// canvas the lists draw on draws nothing on one, and is not shown.
void draw_text_as_cairo(cairo_t* cr, const DrawRecord& r, std::string_view text, const CanvasTextStyle& style) {
    const double factor = r.text_size() / kCanvasLayoutSize;
    if (!(factor > 0) || r.text_size() > 10000) return;
    qel::ObjectRef context = qel::ObjectRef::adopt(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    qel::CairoFontOptions options(cairo_font_options_create());
    cairo_surface_get_font_options(cairo_get_target(cr), options.get());
    pango_cairo_context_set_font_options(context.as<PangoContext>(), options.get());
    qel::ObjectRef layout = qel::ObjectRef::adopt(pango_layout_new(context.as<PangoContext>()));
    PangoLayout* const l = layout.as<PangoLayout>();
    const FontDescription font = font_description(style, kCanvasLayoutSize);
    pango_layout_set_font_description(l, font.get());
    pango_layout_set_single_paragraph_mode(l, TRUE);
    pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    const auto [horizontal, vertical] = qel_spec::decode_text_alignment(r.text_alignment());
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    const double unit = factor / PANGO_SCALE;
    double x = r.x(), y = r.y();
    if (horizontal == 1) x -= logical.width * unit / 2;
    if (horizontal == 2) x -= logical.width * unit;
    if (vertical == 1) y -= logical.height * unit / 2;
    if (vertical == 2) y -= pango_layout_get_baseline(l) * unit;
    if (vertical == 3) y -= logical.height * unit;
    const std::uint32_t colour = decode_color(r.color_word());
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, factor, factor);
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                          (colour >> 24) / 255.0);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
    cairo_new_path(cr);
}

// The list drawn by plain cairo as its records mean, on `cr`: each transformation applied, each
// clip's outline clipped to, each shape's outline filled or stroked (with the stroke style given
// for it, else butt ends and mitred corners) in its colour or through its gradient's pattern placed
// in the shape's box. Takes the records the random lists hold, images aside.
void draw_as_cairo(cairo_t* cr, const DrawList& list) {
    std::size_t next_string = 0;
    auto string = [&]() -> std::string_view {
        return next_string < list.strings.size() ? std::string_view(list.strings[next_string++]) : std::string_view();
    };
    auto channel = [](std::uint32_t colour, int shift) {
        return static_cast<double>((colour >> shift) & 0xFF) / 255.0;
    };
    auto rounded = [&](double x, double y, double w, double h, double radius) {
        const double r = std::fmax(std::fmin(std::fmin(radius, w / 2), h / 2), 0.0);
        constexpr double pi = std::numbers::pi;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
        cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
        cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
        cairo_close_path(cr);
    };
    // An ellipse of no width or height has no area, and no scale cairo could take to draw it.
    auto ellipse = [&](double x, double y, double w, double h) {
        if (w == 0 || h == 0) return;
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
    };
    // A point list's corners, closed, and their box.
    auto points = [&](std::string_view text) {
        BoundingBox box;
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        bool first = true;
        std::istringstream in{std::string(text)};
        std::string pair;
        while (in >> pair) {
            double x = 0, y = 0;
            if (std::sscanf(pair.c_str(), "%lf,%lf", &x, &y) != 2) continue;
            first ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
            first = false;
            x0 = std::fmin(x0, x), y0 = std::fmin(y0, y), x1 = std::fmax(x1, x), y1 = std::fmax(y1, y);
        }
        cairo_close_path(cr);
        if (!first) box = {x0, y0, x1 - x0, y1 - y0};
        return box;
    };
    std::optional<PendingGradient> gradient;
    std::optional<PendingStrokeStyle> style;
    std::optional<CanvasTextStyle> font;
    for (std::size_t i = 0; i < list.ops.size() / DrawList::kRecordWords; ++i) {
        const DrawRecord r = read_record(list.ops, i);
        if (r.code == 19) {
            font = CanvasTextStyle{std::string(string()), r.a1, r.a2 > 0.5};
            continue;
        }
        if (r.code == 7) {
            draw_text_as_cairo(cr, r, string(), font.value_or(CanvasTextStyle{}));
            font.reset();
            continue;
        }
        if (r.code == 10) {
            cairo_matrix_t m;
            cairo_matrix_init(&m, r.a1, r.a2, r.a3, r.a4, r.a5, r.a6);
            cairo_transform(cr, &m);
            continue;
        }
        if (r.code == 14) {
            gradient = PendingGradient{r.a6 == 1   ? GradientKind::Radial
                                       : r.a6 == 2 ? GradientKind::Conic
                                                   : GradientKind::Linear,
                                       r.a1,
                                       r.a2,
                                       r.a3,
                                       r.a4,
                                       parse_stop_list(string())};
            continue;
        }
        if (r.code == 18) {
            style = PendingStrokeStyle{static_cast<std::int32_t>(r.a1), static_cast<std::int32_t>(r.a2), r.a3, r.a4,
                                       parse_dash_list(string())};
            continue;
        }
        if (r.code == 17) {
            cairo_new_path(cr);
            const int form = static_cast<int>(r.a6);
            if (form == 0) cairo_rectangle(cr, r.a1, r.a2, r.a3, r.a4);
            if (form == 1) rounded(r.a1, r.a2, r.a3, r.a4, r.a5);
            if (form == 2) ellipse(r.a1, r.a2, r.a3, r.a4);
            if (form == 3) add_path_text(cr, string());
            if (form == 4) points(string());
            cairo_set_fill_rule(cr, form == 3 && r.a5 > 0.5 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            continue;
        }
        // A shape: its outline and the box its gradient is placed in.
        cairo_new_path(cr);
        BoundingBox box = r.box();
        bool stroke = false;
        switch (r.code) {
            case 0:
                cairo_rectangle(cr, r.a1, r.a2, r.a3, r.a4);
                break;
            case 2:
            case 13:
                rounded(r.a1, r.a2, r.a3, r.a4, r.a5);
                stroke = r.code == 13;
                break;
            case 3:
            case 4:
                ellipse(r.a1, r.a2, r.a3, r.a4);
                stroke = r.code == 4;
                break;
            case 6:
                cairo_move_to(cr, r.a1, r.a2);
                cairo_line_to(cr, r.a3, r.a4);
                box = {std::fmin(r.a1, r.a3), std::fmin(r.a2, r.a4), std::fabs(r.a3 - r.a1), std::fabs(r.a4 - r.a2)};
                stroke = true;
                break;
            case 11:
            case 12:
                box = points(string());
                stroke = r.code == 12;
                break;
            case 15:
                box = add_path_text(cr, string());
                if (r.a6 > 0.5) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                break;
            default:
                ADD_FAILURE() << "no hand-written drawing for op " << r.code;
                continue;
        }
        qel::CairoPattern pattern;
        if (gradient) {
            const auto [x, y, w, h] = box;
            if (gradient->kind == GradientKind::Conic) {
                const double reach = std::hypot(w, h) + (stroke ? r.a7 * 10 : 0) + 2;
                pattern = conic_as_cairo(*gradient, x + gradient->g1 * w, y + gradient->g2 * h,
                                         std::hypot(std::fabs(gradient->g1) + 1, std::fabs(gradient->g2) + 1) * reach);
                cairo_set_source(cr, pattern.get());
            } else if (gradient->kind == GradientKind::Radial) {
                pattern = qel::CairoPattern(cairo_pattern_create_radial(gradient->g1, gradient->g2, 0, gradient->g1,
                                                                        gradient->g2, gradient->g3));
                cairo_matrix_t matrix;
                cairo_matrix_init(&matrix, 1 / w, 0, 0, 1 / h, -x / w, -y / h);
                cairo_pattern_set_matrix(pattern.get(), &matrix);
            } else {
                pattern = qel::CairoPattern(cairo_pattern_create_linear(x + gradient->g1 * w, y + gradient->g2 * h,
                                                                        x + gradient->g3 * w, y + gradient->g4 * h));
            }
            for (const ColorStop& stop : gradient->stops) {
                if (gradient->kind == GradientKind::Conic) break;
                cairo_pattern_add_color_stop_rgba(pattern.get(), stop.offset, channel(stop.color, 16),
                                                  channel(stop.color, 8), channel(stop.color, 0),
                                                  channel(stop.color, 24));
            }
            cairo_set_source(cr, pattern.get());
        } else {
            const std::uint32_t colour = decode_color(r.a8);
            cairo_set_source_rgba(cr, channel(colour, 16), channel(colour, 8), channel(colour, 0), channel(colour, 24));
        }
        if (stroke) {
            cairo_set_line_width(cr, r.a7);
            const int cap = style ? style->cap : 0, join = style ? style->join : 0;
            cairo_set_line_cap(cr, cap == kind_code(qel_draw::canvas::LineCap::Round)    ? CAIRO_LINE_CAP_ROUND
                                   : cap == kind_code(qel_draw::canvas::LineCap::Square) ? CAIRO_LINE_CAP_SQUARE
                                                                                         : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, join == kind_code(qel_draw::canvas::LineJoin::Round)   ? CAIRO_LINE_JOIN_ROUND
                                    : join == kind_code(qel_draw::canvas::LineJoin::Bevel) ? CAIRO_LINE_JOIN_BEVEL
                                                                                           : CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, style ? style->miter_limit : 10);
            if (style && !style->dashes.empty()) {
                cairo_set_dash(cr, style->dashes.data(), static_cast<int>(style->dashes.size()), style->dash_offset);
            } else {
                cairo_set_dash(cr, nullptr, 0, 0);
            }
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        gradient.reset(), style.reset();
    }
}

struct Found {
    int worst = 0, over = 0, differing = 0;
    // The pixel furthest apart, and its two values.
    int x = 0, y = 0;
    std::uint32_t drawn = 0, declined = 0;
};
// Whether `pixel` lies within `most` of a pixel of `target` at (x, y) or beside it.
bool near_one_beside(std::uint32_t pixel, const Target& target, int x, int y, int most) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= target.width || ny >= target.height) continue;
            const std::uint32_t other =
                target.pixels[static_cast<std::size_t>(ny) * static_cast<std::size_t>(target.stride) +
                              static_cast<std::size_t>(nx)];
            int apart = 0;
            for (const int shift : {0, 8, 16, 24}) {
                apart = std::max(apart, std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                                 static_cast<int>((other >> shift) & 0xFF)));
            }
            if (apart <= most) return true;
        }
    }
    return false;
}

// How `a` differs from `b`; with `edges_move`, a pixel of either within `most` of one of the
// other's beside it is not over (a sudden change of colour that lies a pixel to one side).
Found compare(const Target& a, const Target& b, int most, bool edges_move = false) {
    Found found;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(a.stride) + static_cast<std::size_t>(x);
            int apart = 0;
            for (const int shift : {0, 8, 16, 24}) {
                apart = std::max(apart, std::abs(static_cast<int>((a.pixels[at] >> shift) & 0xFF) -
                                                 static_cast<int>((b.pixels[at] >> shift) & 0xFF)));
            }
            if (apart > found.worst)
                found.x = x, found.y = y, found.drawn = a.pixels[at], found.declined = b.pixels[at];
            if (apart > most && edges_move && near_one_beside(a.pixels[at], b, x, y, most) &&
                near_one_beside(b.pixels[at], a, x, y, most)) {
                apart = most;
            }
            found.worst = std::max(found.worst, apart);
            found.over += apart > most ? 1 : 0;
            found.differing += apart != 0 ? 1 : 0;
        }
    }
    return found;
}

std::string describe(const DrawList& list) {
    std::ostringstream out;
    std::size_t string = 0;
    for (std::size_t i = 0; i + DrawList::kRecordWords <= list.ops.size(); i += DrawList::kRecordWords) {
        const DrawRecord r = read_record(list.ops, i / DrawList::kRecordWords);
        out << "  op " << r.code << " {" << r.a1 << ", " << r.a2 << ", " << r.a3 << ", " << r.a4 << ", " << r.a5 << ", "
            << r.a6 << ", " << r.a7 << ", " << std::hex << static_cast<std::uint32_t>(r.a8) << std::dec << "}";
        const bool text = r.code == 7 || r.code == 11 || r.code == 12 || r.code == 14 || r.code == 15 || r.code == 16 ||
                          r.code == 18 || r.code == 19 || (r.code == 17 && (r.a6 == 3 || r.a6 == 4));
        if (text && string < list.strings.size()) out << " \"" << list.strings[string++] << "\"";
        out << "\n";
    }
    return out.str();
}

// The list's transformation and clips with one of its shapes (and the records before it that
// style it), for each shape: which shape of a list drew apart.
std::vector<DrawList> each_shape_alone(const DrawList& list) {
    std::vector<DrawList> alone;
    DrawList preamble, pending;
    std::size_t string = 0;
    auto take = [&](DrawList& into, std::size_t record, bool text) {
        into.ops.insert(into.ops.end(), list.ops.begin() + static_cast<std::ptrdiff_t>(record * DrawList::kRecordWords),
                        list.ops.begin() + static_cast<std::ptrdiff_t>((record + 1) * DrawList::kRecordWords));
        if (text && string < list.strings.size()) into.strings.push_back(list.strings[string++]);
    };
    for (std::size_t i = 0; i < list.ops.size() / DrawList::kRecordWords; ++i) {
        const DrawRecord r = read_record(list.ops, i);
        const bool text = r.code == 7 || r.code == 11 || r.code == 12 || r.code == 14 || r.code == 15 || r.code == 16 ||
                          r.code == 18 || r.code == 19 || (r.code == 17 && (r.a6 == 3 || r.a6 == 4));
        if (r.code == 10 || r.code == 17) {
            take(preamble, i, text);
        } else if (r.code == 14 || r.code == 18 || r.code == 19 || r.code == 23) {
            take(pending, i, text);
        } else {
            DrawList one = preamble;
            one.ops.insert(one.ops.end(), pending.ops.begin(), pending.ops.end());
            one.strings.insert(one.strings.end(), pending.strings.begin(), pending.strings.end());
            take(one, i, text);
            alone.push_back(std::move(one));
            pending = {};
        }
    }
    return alone;
}

// The conic gradients a list holds.
int conic_centres(const DrawList& list) {
    int count = 0;
    for (std::size_t i = 0; i < list.ops.size() / DrawList::kRecordWords; ++i) {
        const DrawRecord r = read_record(list.ops, i);
        count += r.code == 14 && r.a6 == 2 ? 1 : 0;
    }
    return count;
}

std::uint64_t from_environment(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return otherwise;
    return std::strtoull(text, nullptr, 10);
}

class PixelWriters : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::uint64_t id : {kSheet, kBall, kNoise, kDot}) images_.push_back(make_image(id));
        previous_ = set_image_pixbuf_lookup([this](std::uint64_t id) -> PixbufRef {
            if (id < 1 || id > images_.size()) return PixbufRef();
            return images_[id - 1];
        });
    }
    void TearDown() override {
        set_image_pixbuf_lookup(std::move(previous_));
        detail::use_pixel_writers(true);
    }

    std::vector<PixbufRef> images_;
    ImagePixbufLookup previous_;
};

// One case's canvas: its size in units, device scale, rows' padding, offset and what lies under.
struct Sheet {
    int units_w = 0, units_h = 0, scale = 1, pad = 0, offset = 0;
    std::uint64_t shade = 0;
    // Where not 0, the list is first drawn twice moved by this many whole units on targets whose
    // offset moves it back as far (as a layer's picture is painted at one place and then another),
    // so that what the writers keep of a shape met there is laid again at the target's pixels.
    int met_before = 0;
    // Whether the list is one layer, drawn three times through a cache of layers: in place, then
    // into the layer's picture, then shown from that picture. A lasting layer's picture is
    // painted the first time.
    bool layered = false, lasting = false;
    // A layer in motion: its picture scaled by 1 + `swell` about the layer's middle and moved.
    double swell = 0, dx = 0, dy = 0;
    // A layer at rest holding `outer`, between a save and its restore, and then a layer of its own
    // over the box `inner` (on whole units) holding the list.
    bool nested = false;
    DrawList outer;
    BoundingBox inner;
};

// `list` replayed on two targets shaded alike, as the canvas replays it and as cairo draws it (by
// hand, or for `by_hand` false by the replay with every writer declined), and how they differ.
Found replay_both(const DrawList& list, const Sheet& sheet, double flattening, int most, Target& drawn,
                  Target& declined, bool by_hand = true, bool edges_move = false) {
    auto fresh = [&](Target& target) {
        Dice shading(sheet.shade);
        make_target(target, shading, sheet.units_w * sheet.scale, sheet.units_h * sheet.scale, sheet.pad, sheet.scale,
                    sheet.offset, flattening);
    };
    if (sheet.layered) {
        DrawList layer = ListBuilder().op(26, {0, 0, double(sheet.units_w), double(sheet.units_h), sheet.swell,
                                               sheet.dx, sheet.dy, sheet.lasting ? 1.0 : 0.0});
        auto append = [&layer](const DrawList& more) {
            layer.ops.insert(layer.ops.end(), more.ops.begin(), more.ops.end());
            layer.strings.insert(layer.strings.end(), more.strings.begin(), more.strings.end());
        };
        if (sheet.nested) {
            append(ListBuilder().op(8));
            append(sheet.outer);
            append(ListBuilder().op(9).op(26, {sheet.inner.x, sheet.inner.y, sheet.inner.width, sheet.inner.height, 0,
                                               0, 0, sheet.lasting ? 1.0 : 0.0}));
        }
        append(list);
        append(ListBuilder().op(27, {}));
        if (sheet.nested) append(ListBuilder().op(27, {}));
        // A layer at rest shows what its records draw; one in motion its picture at rest resampled,
        // which only the replay says how.
        const bool in_motion = sheet.swell != 0 || sheet.dx != 0 || sheet.dy != 0;
        for (Target* target : {&drawn, &declined}) {
            if (target == &declined && by_hand && !in_motion) {
                fresh(*target);
                // A layer is a picture of what its records draw within its bounds, laid over what
                // lies under it, painted at cairo's own flattening.
                qel::CairoSurface picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.units_w * sheet.scale,
                                                                     sheet.units_h * sheet.scale));
                cairo_surface_set_device_scale(picture.get(), sheet.scale, sheet.scale);
                auto paint_picture = [&](cairo_surface_t* into, const DrawList& what) {
                    qel::CairoContext painting(cairo_create(into));
                    cairo_set_tolerance(painting.get(), kCairosFlattening);
                    draw_as_cairo(painting.get(), what);
                };
                if (sheet.nested) {
                    // The outer layer's records, then the inner layer's picture laid over them: a
                    // picture of the pixels of its bounds alone, which cut what its records draw.
                    paint_picture(picture.get(), sheet.outer);
                    const BoundingBox& in = sheet.inner;
                    qel::CairoSurface inner(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                                       static_cast<int>(in.width) * sheet.scale,
                                                                       static_cast<int>(in.height) * sheet.scale));
                    cairo_surface_set_device_scale(inner.get(), sheet.scale, sheet.scale);
                    cairo_surface_set_device_offset(inner.get(), -in.x * sheet.scale, -in.y * sheet.scale);
                    paint_picture(inner.get(), list);
                    cairo_surface_flush(inner.get());
                    qel::CairoContext laying(cairo_create(picture.get()));
                    cairo_set_source_surface(laying.get(), inner.get(), 0, 0);
                    cairo_paint(laying.get());
                } else {
                    paint_picture(picture.get(), list);
                }
                cairo_surface_flush(picture.get());
                cairo_set_source_surface(target->context.get(), picture.get(), 0, 0);
                cairo_paint(target->context.get());
                cairo_set_source_rgba(target->context.get(), 0, 0, 0, 0);
                cairo_surface_flush(target->surface.get());
                continue;
            }
            detail::use_pixel_writers(target == &drawn);
            LayerCache layers;
            for (int time = 0; time < 3; ++time) {
                fresh(*target);
                replay_draw_list(target->context.get(), layer.ops, layer.strings, sheet.scale, &layers);
                cairo_surface_flush(target->surface.get());
            }
        }
        detail::use_pixel_writers(true);
        return compare(drawn, declined, most, edges_move);
    }
    for (Target* target : {&drawn, &declined}) fresh(*target);
    detail::use_pixel_writers(true);
    if (sheet.met_before != 0) {
        DrawList moved = ListBuilder().op(10, {1, 0, 0, 1, double(sheet.met_before), double(sheet.met_before)});
        moved.ops.insert(moved.ops.end(), list.ops.begin(), list.ops.end());
        moved.strings = list.strings;
        Target before;
        for (int time = 0; time < 2; ++time) {
            Dice shading(sheet.shade);
            make_target(before, shading, sheet.units_w * sheet.scale, sheet.units_h * sheet.scale, sheet.pad,
                        sheet.scale, sheet.offset - sheet.met_before * sheet.scale, flattening);
            replay_draw_list(before.context.get(), moved.ops, moved.strings, sheet.scale);
        }
    }
    replay_draw_list(drawn.context.get(), list.ops, list.strings, sheet.scale);
    cairo_surface_flush(drawn.surface.get());
    detail::use_pixel_writers(false);
    if (by_hand) {
        draw_as_cairo(declined.context.get(), list);
    } else {
        replay_draw_list(declined.context.get(), list.ops, list.strings, sheet.scale);
    }
    cairo_surface_flush(declined.surface.get());
    detail::use_pixel_writers(true);
    return compare(drawn, declined, most, edges_move);
}

std::string describe(const Found& found, int most) {
    std::ostringstream out;
    out << found.over << " pixels over " << most << " levels apart, the most " << found.worst << " at (" << found.x
        << ", " << found.y << "): " << std::hex << found.drawn << " drawn, " << found.declined << " by cairo"
        << std::dec << "; " << found.differing << " pixels differ";
    return out.str();
}

TEST_F(PixelWriters, DrawEveryShapeAsCairoDoesWithinEachKindsTolerance) {
    const std::uint64_t lists = from_environment("QEL_WRITER_LISTS", 200);
    const std::uint64_t first_seed = from_environment("QEL_WRITER_SEED", 1);
    const bool report = std::getenv("QEL_WRITER_LISTS") != nullptr;
    // The failing lists shown of each kind.
    const std::uint64_t shown = from_environment("QEL_WRITER_SHOWN", 3);
    Target drawn, declined;
    for (const KindRule& rule : kRules) {
        for (const double flattening : {kFineFlattening, kCairosFlattening}) {
            int worst = 0, failed = 0;
            std::uint64_t differing = 0;
            const bool by_hand = drawn_by_hand(rule.kind);
            for (std::uint64_t n = 0; n < lists; ++n) {
                const std::uint64_t seed = first_seed + n;
                Dice dice(seed * 977 + static_cast<std::uint64_t>(rule.kind));
                Sheet sheet;
                sheet.scale = dice.chance(0.3) ? 2 : 1;
                // Canvases from one pixel up, most of them a few dozen.
                sheet.units_w = dice.chance(0.1) ? 1 + dice.below(3) : 4 + dice.below(60);
                sheet.units_h = dice.chance(0.1) ? 1 + dice.below(3) : 4 + dice.below(60);
                sheet.pad = std::array{0, 0, 1, 3, 7}[static_cast<std::size_t>(dice.below(5))];
                sheet.offset = dice.chance(0.15) ? -dice.below(9) : 0;
                const DrawList list = random_list(dice, rule.kind, sheet.units_w, sheet.units_h);
                sheet.shade = dice.next();
                if (dice.chance(0.25)) sheet.met_before = dice.below(2) == 0 ? 1 + dice.below(40) : -1 - dice.below(40);
                if (sheet.met_before == 0 && dice.chance(0.2)) {
                    sheet.layered = true, sheet.lasting = dice.chance(0.5);
                    if (dice.chance(0.4)) {
                        sheet.swell = dice.chance(0.5) ? 0 : dice.real(-0.3, 0.5);
                        sheet.dx = dice.real(-5, 5), sheet.dy = dice.real(-5, 5);
                    } else if (dice.chance(0.5)) {
                        // A layer of the list within a layer of another of its kind.
                        sheet.nested = true;
                        sheet.outer = random_list(dice, rule.kind, sheet.units_w, sheet.units_h);
                        const double ix = dice.below(sheet.units_w), iy = dice.below(sheet.units_h);
                        sheet.inner = {ix, iy, 1.0 + dice.below(sheet.units_w - static_cast<int>(ix)),
                                       1.0 + dice.below(sheet.units_h - static_cast<int>(iy))};
                    }
                }
                // A layer's picture is painted at cairo's own flattening, whatever the target's; one
                // in motion is resampled between its pixels, within the bilinear steps of rounding.
                const int most = (flattening == kFineFlattening && !sheet.layered ? rule.most : rule.most_as_cairo) +
                                 (sheet.swell != 0 || sheet.dx != 0 || sheet.dy != 0 ? 3 : 0);
                const bool edges_move = rule.kind == Kind::kConic;
                const Found found = replay_both(list, sheet, flattening, most, drawn, declined, by_hand, edges_move);
                worst = std::max(worst, found.worst);
                differing += static_cast<std::uint64_t>(found.differing);
                // The pixels about a conic gradient's centre, where every colour of the turn meets,
                // take the colour of whichever of its pieces cairo's mesh lays there last.
                const int centres =
                    rule.kind == Kind::kConic ? 4 * (conic_centres(list) + conic_centres(sheet.outer)) : 0;
                if (found.over <= centres || static_cast<std::uint64_t>(++failed) > shown) continue;
                std::ostringstream shapes;
                for (const DrawList& one : each_shape_alone(list)) {
                    const Found alone = replay_both(one, sheet, flattening, most, drawn, declined, by_hand, edges_move);
                    if (alone.over > 0) shapes << "alone, " << describe(alone, most) << ":\n" << describe(one);
                }
                ADD_FAILURE() << rule.name << " flattened to " << flattening << " pixels, seed " << seed << ": "
                              << describe(found, most) << ", on " << sheet.units_w << " x " << sheet.units_h
                              << " units at scale " << sheet.scale << ", rows " << sheet.pad << " pixels apart, offset "
                              << sheet.offset << ", met before " << sheet.met_before << " units away"
                              << (sheet.layered ? (sheet.lasting ? ", a lasting layer" : ", a layer") : "")
                              << (sheet.nested
                                      ? " over " + std::to_string(sheet.inner.x) + ", " +
                                            std::to_string(sheet.inner.y) + ", " + std::to_string(sheet.inner.width) +
                                            " x " + std::to_string(sheet.inner.height) + " within a layer of\n" +
                                            describe(sheet.outer) + "  the list"
                                      : "")
                              << " moved by " << sheet.dx << ", " << sheet.dy << ", swollen by " << sheet.swell << "\n"
                              << describe(list) << shapes.str();
            }
            if (report) {
                std::printf(
                    "%-16s flattened to %.3f, %llu lists: %d over %d, the most %d levels apart, %llu pixels "
                    "differ\n",
                    rule.name, flattening, static_cast<unsigned long long>(lists), failed,
                    flattening == kFineFlattening ? rule.most : rule.most_as_cairo, worst,
                    static_cast<unsigned long long>(differing));
            }
            EXPECT_EQ(failed, 0) << rule.name << " flattened to " << flattening;
        }
    }
}

// Lists the random ones found drawn apart, each the shape alone: outlines that cross themselves
// (a bow tie of four points, a curve looped back over its own line), a rounded rectangle's stroke
// whose arcs meet across a box narrower than two radii, an image cut by a round clip; gradients
// whose stops share an offset or change within a hair of it or lie beyond its end, glows over
// slivers, a gradient beside a clip's edge and slivers of discs.
TEST_F(PixelWriters, ShapesOnceFoundApartDrawAsCairoDoes) {
    struct Case {
        const char* name;
        Kind kind;
        DrawList list;
        int units_w = 40, units_h = 40;
    };
    const double opaque = static_cast<double>(0xFF3080C0u), see_through = static_cast<double>(0x9C20A060u);
    const Case cases[] = {
        {"a bow tie", Kind::kTranslucentFill,
         ListBuilder()
             .op(10, {1.75952, 0, 0, 1.05703, -1.93297, -1.39928})
             .op(11, {0, 0, 0, 0, 0, 0, 0, static_cast<double>(0xB42787B0u)})
             .text("12.4051,12.1732 1.1253,-2.3010 12.7734,-2.2247 -0.1567,11.1799")},
        {"a bow tie, squashed", Kind::kTranslucentFill,
         ListBuilder()
             .op(10, {1.52771, 0, 0, 0.734874, -2.2397, 7.8212})
             .op(11, {0, 0, 0, 0, 0, 0, 0, static_cast<double>(0x858BBAAFu)})
             .text("13.2701,18.6865 16.6525,6.9774 17.2291,14.6822 9.6052,20.2243")},
        {"a curve looped over its line", Kind::kTranslucentFill,
         ListBuilder()
             .op(15, {0, 0, 0, 0, 0, 0, 0, static_cast<double>(0xE11FA140u)})
             .text("M 19.6946 14.2834 L 15.0432 4.4621 Q 21.6002 2.9207 14.6488 5.9670 Z")},
        {"a rounded rectangle narrower than its corners", Kind::kLine,
         ListBuilder()
             .op(10, {1, 0, 0, 1, 0.0660304, 1.02524})
             .op(13, {12.2015, 4.5, 2.75826, 7, 3.72365, 0, 2.57667, static_cast<double>(0x6DF3D680u)})},
        {"an image within a round clip", Kind::kImage,
         ListBuilder()
             .op(17, {4.6091, 12.5224, 10.7824, 26.9355, 0, 2})
             .op(10, {1, 0, 0, 1, 1.90604, 1.47967})
             .op(22, {1.5, 12.805, 37.1478, 38.8597, static_cast<double>(kNoise), 0.879792})},
        {"stops sharing an offset, on a turned fill", Kind::kGradient,
         ListBuilder()
             .op(10, {0.766, -0.462, 0.462, 0.766, -6.13, 15.75})
             .op(14, {0, 0, 1, 0, 0, 0})
             .text("0.5,02efba49 0.5,ff4b6432 0.693,07c24a88 0.75,37f7e644")
             .op(0, {4.3, 6.1, 30.7, 24.2, 0, 0, 0, opaque})},
        {"stops sharing an offset, radial over a large box", Kind::kGradient,
         ListBuilder()
             .op(14, {0.55, 0.45, 0.7, 0, 0, 1})
             .text("0.25,ffb7c266 0.25,00cc1082 0.5,ff000000 0.5,ffffffff")
             .op(0, {0.5, 0.5, 79, 79, 0, 0, 0, opaque}),
         80, 80},
        {"stops sharing an offset, on a polygon", Kind::kGradient,
         ListBuilder()
             .op(14, {1.11408, 0.416703, 1.1274, 0.160615, 0, 0})
             .text("0,ff102030 0.2500,ffb7c266 0.2500,00cc1082 0.4802,37f7e644 1,ff4080c0")
             .op(11, {0, 0, 0, 0, 0, 0, 0, opaque})
             .text("24.0946,34.4303 18.1856,24.9423 7.5412,28.3534 12.0481,19.7002 8.2055,10.7323 18.0762,13.2201 "
                   "25.1694,5.9189 25.1942,16.5174 34.9894,20.5651 25.9506,24.6758")},
        {"stops sharing the gradient's start, on a scaled polygon", Kind::kGradient,
         ListBuilder()
             .op(10, {0.95665, 0, 0, 0.606975, 1.44968, 1.44587})
             .op(14, {0.298109, 0.087935, 0.413984, -0.043617, 0, 0})
             .text("0,ff102030 0,ffb7c266 0,00cc1082 0.1624,37f7e644 1,ff4080c0")
             .op(11, {0, 0, 0, 0, 0, 0, 0, opaque})
             .text("30.5798,9.3666 33.9832,25.4287 28.4156,32.4168 14.0311,33.7613 5.3755,23.3354 8.8164,10.0037 "
                   "21.1179,5.0417")},
        {"stops beyond the gradient's end", Kind::kGradient,
         ListBuilder()
             .op(14, {0.82, 0.83, 0.8, 0, 0, 1})
             .text("0.5,6ca2fa28 0.5,ff741cc7 0.75,ffbd72df 1.0,30c64692 1.0017,ff18a051")
             .op(0, {2.5, 3.5, 75, 70, 0, 0, 0, opaque}),
         80, 80},
        {"a glow over a sliver", Kind::kGlow,
         ListBuilder()
             .op(14, {0.5, 0.5, 0.5, 0, 0, 1})
             .text("0,c0ffd070 0.4,60ffd070 1,00ffd070")
             .op(3, {3.3, 20.4, 32.9, 1, 0, 0, 0, opaque})},
        {"a glow changing within a hair of its middle", Kind::kGlow,
         ListBuilder()
             .op(14, {0.5, 0.5, 0.28, 0, 0, 1})
             .text("0,729fb803 0.0013,399fb803 1,009fb803")
             .op(3, {10.2, 11.7, 17.3, 14.6, 0, 0, 0, opaque})},
        {"a gradient right of a clip's edge", Kind::kClipped,
         ListBuilder()
             .op(17, {10, 5, 55.527, 30, 0, 0})
             .op(14, {0, 0, 1, 0, 0, 0})
             .text("0,ff2040e0 1,ffe04020")
             .op(0, {65.6265, 8, 12, 20, 0, 0, 0, opaque}),
         80, 40},
        {"a gradient's edge in the row of a clip's", Kind::kClipped,
         ListBuilder()
             .op(17, {0, 10.5, 80, 20, 0, 0})
             .op(14, {0, 0, 1, 1, 0, 0})
             .text("0,ff2040e0 1,80e04020")
             .op(2, {5.2, 10.3, 60, 10, 3, 0, 0, opaque}),
         80, 40},
        {"slivers of discs", Kind::kDisc,
         ListBuilder()
             .op(10, {0.159, 0, 0, 0.159, 0, 0})
             .op(3, {20.3, 10, 0.85, 488, 0, 0, 0, opaque})
             .op(3, {40.72, 12.5, 0.85, 488, 0, 0, 0, see_through})
             .op(3, {61.1, 10.06, 0.85, 488, 0, 0, 0, opaque})
             .op(3, {80.55, 11, 0.85, 488, 0, 0, 0, see_through})
             .op(3, {101.0, 10, 0.85, 488, 0, 0, 0, opaque}),
         20, 90},
    };
    Target drawn, declined;
    for (const Case& c : cases) {
        const KindRule& rule = kRules[static_cast<std::size_t>(c.kind)];
        for (const int scale : {1, 2}) {
            Sheet sheet;
            sheet.units_w = c.units_w, sheet.units_h = c.units_h, sheet.scale = scale, sheet.shade = 7;
            const Found found =
                replay_both(c.list, sheet, kFineFlattening, rule.most, drawn, declined, drawn_by_hand(c.kind));
            EXPECT_EQ(found.over, 0) << c.name << " at scale " << scale << ": " << describe(found, rule.most);
        }
    }
}

// Pixels cairo 1.16's own fill and stroke leave plainly wrong, where the writers lay the shape's
// area: a pixel wholly inside a concave polygon of many corners that cairo leaves empty, and the
// pixel just past a see-through line's butt end that cairo's stroke of the nearly level line fills
// (the end's corners reach a sixtieth of a pixel into it; an opaque line is cairo's to stroke).
// Every other pixel is held to cairo's within a grid row.
TEST_F(PixelWriters, PixelsCairoGetsWrongTakeTheShapesArea) {
    struct Case {
        const char* name;
        DrawList list;
        int width, height;
        int x, y;
        int least, most;  // the alpha the pixel takes
    };
    const double opaque = static_cast<double>(0xFF3080C0u), see_through = static_cast<double>(0x9C20A060u);
    const Case cases[] = {
        {"a concave polygon of many corners",
         ListBuilder()
             .op(11, {0, 0, 0, 0, 0, 0, 0, opaque})
             .text("116.91,272.93 68.54,271.53 85.62,316.81 55.15,287.44 32.07,322.92 29.61,285.03 -8.30,287.21 "
                   "29.78,259.93 -8.78,233.32 35.72,241.98 30.96,196.90 55.35,224.70 84.60,202.06 73.68,243.67 "
                   "116.67,245.38"),
         120, 330, 30, 285, 255, 255},
        {"a see-through line's butt end", ListBuilder().op(6, {84, 61.758, 8, 63.414, 0, 0, 1.5, see_through}), 90, 87,
         84, 61, 0, 3},
    };
    for (const Case& c : cases) {
        auto image = [&] {
            return qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height));
        };
        qel::CairoSurface drawn = image(), by_cairo = image();
        {
            qel::CairoContext cr(cairo_create(drawn.get()));
            replay_draw_list(cr.get(), c.list.ops, c.list.strings, 1);
            qel::CairoContext plain(cairo_create(by_cairo.get()));
            draw_as_cairo(plain.get(), c.list);
        }
        cairo_surface_flush(drawn.get());
        cairo_surface_flush(by_cairo.get());
        auto pixel = [&](cairo_surface_t* surface, int x, int y) {
            const unsigned char* row = cairo_image_surface_get_data(surface) +
                                       static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
            return reinterpret_cast<const std::uint32_t*>(row)[x];
        };
        const int alpha = static_cast<int>(pixel(drawn.get(), c.x, c.y) >> 24);
        EXPECT_GE(alpha, c.least) << c.name;
        EXPECT_LE(alpha, c.most) << c.name;
        int worst = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (x == c.x && y == c.y) continue;
                const std::uint32_t a = pixel(drawn.get(), x, y), b = pixel(by_cairo.get(), x, y);
                for (const int shift : {0, 8, 16, 24}) {
                    worst = std::max(
                        worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
                }
            }
        }
        EXPECT_LE(worst, kGridRow) << c.name << ": the other pixels";
    }
}

}  // namespace
}  // namespace writer_lists
}  // namespace qel_raster
