// Conic gradients over any numbers a list may hold: each pixel shows the gradient's colour at the
// angle of its centre, however far off the centre lies and however far the shape reaches, and what
// cairo is handed of the gradient is no larger than what can show of it: a few patches within the
// reach, on one pixel within a few pixels of it, or an image's own pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cairo_safe.hpp"
#include "canvas_fixture.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster {
namespace conic_lists {
namespace {

using testing::Canvas;
using testing::ListBuilder;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kGradient = 14, kConic = 2, kFillRect = 0, kFillPolygon = 11, kStrokePolygon = 12;
const std::string kRedToBlue = "0,ffff0000 1,ff0000ff";

// A conic gradient from red to blue about (g1, g2) of the shape's box, then the shape.
struct Shape {
    double code = kFillRect;
    std::vector<double> words;  // the record's words after its code
    std::string points;         // a point list's
};
DrawList conic_list(double g1, double g2, double start, const Shape& shape) {
    ListBuilder list;
    list.op(kGradient, {g1, g2, start, 0, 2, kConic}).text(kRedToBlue);
    std::vector<double> words = shape.words;
    words.resize(8);
    list.op(shape.code, {words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]});
    if (!shape.points.empty()) list.text(shape.points);
    return list;
}

// The red and blue of the gradient at the centre of pixel (x, y) of a canvas at one to one, seen
// from (cx, cy).
std::pair<double, double> red_and_blue_at(int x, int y, double cx, double cy, double start) {
    double t = std::atan2(y + 0.5 - cy, x + 0.5 - cx) / (2 * std::numbers::pi) - start / 360;
    t -= std::floor(t);
    return {255 * (1 - t), 255 * t};
}

TEST(ConicGradients, EachPixelShowsTheColourAtItsAngleWhereverTheCentreLies) {
    struct Case {
        const char* name;
        int width, height;
        DrawList list;
        double cx, cy, start;  // where the gradient's centre lies, none drawn when NaN
    };
    const Shape canvas_box{kFillRect, {0, 0, 100, 100, 0, 0, 0, testing::kWhite}, ""};
    const std::vector<Case> cases = {
        {"a centre 1e15 to the right over a point list with a corner at 8,388,608", 100, 100,
         conic_list(1e15 / 8388608, 0.5, 0,
                    {kFillPolygon, {1, 0, 0, 0, 0, 0, 0, testing::kWhite}, "0,0 8388608,0 0,100"}),
         1e15, 50, 0},
        {"a triangle with a corner at y = 1e30 over the canvas", 100, 100,
         conic_list(0.5, 0.5, 30, {kFillPolygon, {1, 0, 0, 0, 0, 0, 0, testing::kWhite}, "0,0 100,0 50,1e30"}), 50,
         5e29, 30},
        {"a triangle with a corner at y = -1e30 beside the canvas", 100, 100,
         conic_list(0.5, 0.5, 0, {kFillPolygon, {1, 0, 0, 0, 0, 0, 0, testing::kWhite}, "-10,0 110,0 50,-1e30"}), kNaN,
         kNaN, 0},
        {"a stroked point list with a corner at y = 6.4e29", 100, 100,
         conic_list(-0.5, 3.6e8, 285.8,
                    {kStrokePolygon, {1, 0, 0, 0, 0, 0, 7.9, testing::kWhite}, "42.3,67.4 -0.2,4.8 51.9,6.4e29"}),
         -0.2 - 0.5 * 52.1, 4.8 + 3.6e8 * 6.4e29, 285.8},
        {"a box two million units across on one pixel", 1, 1,
         conic_list(0.3, 0.6, 0, {kFillRect, {-1e6, -1e6, 2e6, 2e6, 0, 0, 0, testing::kWhite}, ""}), -4e5, 2e5, 0},
        {"a window at 1920 x 1080", 1920, 1080,
         conic_list(0.4, 0.55, 45, {kFillRect, {0, 0, 1920, 1080, 0, 0, 0, testing::kWhite}, ""}), 768, 594, 45},
        {"an infinite centre, held 2^32 boxes off", 100, 100, conic_list(kInf, 0.5, 0, canvas_box), 0x1p32 * 100, 50,
         0},
        {"a NaN centre", 100, 100, conic_list(0.5, kNaN, 0, canvas_box), kNaN, kNaN, 0},
        {"a NaN start", 100, 100, conic_list(0.5, 0.5, kNaN, canvas_box), kNaN, kNaN, 0},
        {"an infinite start", 100, 100, conic_list(0.5, 0.5, kInf, canvas_box), kNaN, kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.width, c.height);
        canvas.replay(c.list);
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
        if (std::isnan(c.cx)) {
            EXPECT_EQ(canvas.inked(), 0);
            continue;
        }
        // Every pixel wholly within the shape, a few thousand of them at most.
        const int step = std::max(1, c.width * c.height / 4000);
        int checked = 0;
        for (int i = 0; i < c.width * c.height; i += step) {
            const int x = i % c.width, y = i / c.width;
            const testing::Pixel p = canvas.at(x, y);
            if (p.a != 255) continue;
            const auto [red, blue] = red_and_blue_at(x, y, c.cx, c.cy, c.start);
            // Away from the turn's seam, where red meets blue at once, and from the centre, where
            // every colour of the turn meets.
            if (std::min(red, blue) < 4 || std::hypot(x + 0.5 - c.cx, y + 0.5 - c.cy) < 8) continue;
            ++checked;
            EXPECT_NEAR(p.r, red, 2) << x << "," << y;
            EXPECT_NEAR(p.b, blue, 2) << x << "," << y;
        }
        EXPECT_GT(checked, 0);
    }
}

// What the context's source is after a conic gradient is made its source for a shape.
struct Handed {
    cairo_pattern_type_t type = CAIRO_PATTERN_TYPE_SOLID;
    int width = 0, height = 0;  // a raster's
    unsigned patches = 0;       // a mesh's
    double farthest = 0;        // of a mesh's points from the target's origin, in device units
};
Handed handed(cairo_t* cr) {
    Handed out;
    cairo_pattern_t* source = cairo_get_source(cr);
    out.type = cairo_pattern_get_type(source);
    if (out.type == CAIRO_PATTERN_TYPE_SURFACE) {
        cairo_surface_t* raster = nullptr;
        cairo_pattern_get_surface(source, &raster);
        out.width = cairo_image_surface_get_width(raster);
        out.height = cairo_image_surface_get_height(raster);
    }
    if (out.type == CAIRO_PATTERN_TYPE_MESH) {
        cairo_mesh_pattern_get_patch_count(source, &out.patches);
        cairo_matrix_t to_device;
        cairo_get_matrix(cr, &to_device);
        for (unsigned patch = 0; patch < out.patches; ++patch) {
            cairo_path_t* path = cairo_mesh_pattern_get_path(source, patch);
            for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
                for (int k = 1; k < path->data[i].header.length; ++k) {
                    double x = path->data[i + k].point.x, y = path->data[i + k].point.y;
                    cairo_matrix_transform_point(&to_device, &x, &y);
                    out.farthest = std::fmax(out.farthest, std::fmax(std::fabs(x), std::fabs(y)));
                }
            }
            cairo_path_destroy(path);
        }
    }
    return out;
}

// A shape's outline and the gradient's numbers as a fill of it hands them on: its centre, and the
// radius that reaches the box's farthest corner.
struct Gradient {
    const char* name;
    std::vector<std::pair<double, double>> outline;
    double cx, cy, radius;
};
std::vector<Gradient> gradients() {
    return {
        {"a centre 1e15 off", {{0, 0}, {8388608, 0}, {0, 100}}, 1e15, 50, 1e15 + 2},
        {"a corner 1e30 off", {{0, 0}, {100, 0}, {50, 1e30}}, 50, 5e29, 5e29 + 2},
        {"the centre within", {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}}, 700, 500, 1500},
        {"a box two million across", {{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}}, -4e5, 2e5, 2e6},
    };
}
void lay(cairo_t* cr, const Gradient& g) {
    cairo_new_path(cr);
    for (const auto& [x, y] : g.outline) cairo_line_to(cr, std::clamp(x, -1e5, 1e5), std::clamp(y, -1e5, 1e5));
    cairo_close_path(cr);
}

TEST(ConicGradients, CairoIsHandedAFewPatchesNoLargerThanWhatShows) {
    const std::vector<ColorStop> stops = {{0, 0xFFFF0000u}, {1, 0xFF0000FFu}};
    struct Target {
        const char* name;
        int width = 0, height = 0;  // an image's; none for a recording
        bool bounded = false;       // a recording's
    };
    // Images, and pictures recorded for later (as a shadow's is), unbounded and of a window's size.
    const Target targets[] = {{"one pixel", 1, 1},
                              {"a window", 1920, 1080},
                              {"a recording", 0, 0, false},
                              {"a recording of a window", 0, 0, true}};
    for (const Gradient& g : gradients()) {
        SCOPED_TRACE(g.name);
        for (const Target& t : targets) {
            SCOPED_TRACE(t.name);
            const cairo_rectangle_t window{0, 0, 1920, 1080};
            qel::CairoSurface surface(
                t.width > 0 ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width, t.height)
                            : cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, t.bounded ? &window : nullptr));
            qel::CairoContext cr(cairo_create(surface.get()));
            lay(cr.get(), g);
            set_conic_source(cr.get(), stops, g.cx, g.cy, g.radius, 0);
            const Handed source = handed(cr.get());
            if (source.type == CAIRO_PATTERN_TYPE_SURFACE) {
                // Where the patches would not be those asked for, an image is handed its own pixels
                // the gradient may show on.
                EXPECT_GT(t.width, 0);
                EXPECT_LE(source.width, t.width);
                EXPECT_LE(source.height, t.height);
            } else {
                ASSERT_EQ(source.type, CAIRO_PATTERN_TYPE_MESH);
                // The gradient's 180 pieces of blending when its centre shows, a few of them when it
                // lies far off.
                EXPECT_LE(source.patches, 181u);
                if (std::fabs(g.cx) > 1e10 || std::fabs(g.cy) > 1e10) {
                    EXPECT_LE(source.patches, 2u);
                }
                // Within the reach, and on one pixel within a few of it.
                EXPECT_LE(source.farthest, 2 * detail::kReach);
                if (t.width == 1) {
                    EXPECT_LE(source.farthest, 64);
                }
            }
            cairo_fill(cr.get());
            EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
            if (t.width > 0) continue;
            // Painting the picture on one pixel lays the mesh there.
            Canvas pixel(1, 1);
            cairo_set_source_surface(pixel.cr(), surface.get(), 0, 0);
            cairo_paint(pixel.cr());
            EXPECT_EQ(cairo_status(pixel.cr()), CAIRO_STATUS_SUCCESS);
        }
    }
}

// A disc many times wider than the window, seen under a matrix that turns and squeezes one way, as
// a line 32,768 units wide had it: the user box the window's pixels come back to is far wider than
// the window there, and passed the disc for one about the size of what shows. cairo laid patches
// over all of it, in 1.3 s; the window's own pixels are handed instead.
TEST(ConicGradients, ADiscFarWiderThanTheWindowUnderATurnIsNotHandedAsPatches) {
    const std::vector<ColorStop> stops = {{0, 0xFFFF0000u}, {1, 0xFF0000FFu}};
    Canvas canvas(1920, 1080);
    cairo_t* cr = canvas.cr();
    cairo_scale(cr, 0.4546, 0.0136936);
    const cairo_matrix_t turn{2.68223, -2.40435, 2.40435, 2.68223, 1577.01, -157.388};
    cairo_transform(cr, &turn);
    cairo_scale(cr, 0.864942, 1.19779);
    cairo_set_line_width(cr, 32768);
    cairo_set_miter_limit(cr, 1.76564);
    cairo_move_to(cr, 905.847, 824.57);
    cairo_line_to(cr, 381.524, 1760.29);
    set_conic_source(cr, stops, 688.972, 976.41, 29772.3, 80.457);
    const Handed source = handed(cr);
    if (source.type == CAIRO_PATTERN_TYPE_MESH) {
        EXPECT_LE(source.farthest, 17 * 1920);
    } else {
        EXPECT_EQ(source.type, CAIRO_PATTERN_TYPE_SURFACE);
        EXPECT_LE(source.width, 1920);
        EXPECT_LE(source.height, 1080);
    }
    cairo_stroke(cr);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
}

// The wedges, for where cairo paints no mesh, are laid over what shows as the patches are.
TEST(ConicGradients, WedgesShowTheColourAtEachPixelsAngleWhereverTheCentreLies) {
    const std::vector<ColorStop> stops = {{0, 0xFFFF0000u}, {1, 0xFF0000FFu}};
    for (const Gradient& g : gradients()) {
        SCOPED_TRACE(g.name);
        Canvas canvas(64, 64);
        lay(canvas.cr(), g);
        set_conic_source_wedges(canvas.cr(), stops, g.cx, g.cy, g.radius, 0);
        cairo_fill(canvas.cr());
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
        int checked = 0;
        for (int y = 0; y < 64; y += 3) {
            for (int x = 0; x < 64; x += 3) {
                const testing::Pixel p = canvas.at(x, y);
                const auto [red, blue] = red_and_blue_at(x, y, g.cx, g.cy, 0);
                if (p.a != 255 || std::min(red, blue) < 8 || std::hypot(x + 0.5 - g.cx, y + 0.5 - g.cy) < 8) continue;
                ++checked;
                // The wedges' linear blends, a piece wide, within the few steps of the patches'.
                EXPECT_NEAR(p.r, red, 6) << x << "," << y;
                EXPECT_NEAR(p.b, blue, 6) << x << "," << y;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

}  // namespace
}  // namespace conic_lists
}  // namespace qel_raster
