// Numbers a list may hold that cairo cannot: an outline reaching far beyond the canvas covers what
// it would cover of the canvas whole, an outline of more corners than cairo draws in time is not
// handed to it, and lists that once crashed inside cairo draw and leave the context usable. Each
// both ways: with the canvas's own pixel writers and with every one of them declined.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "cairo_safe.hpp"
#include "image_sampling.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
namespace reach_lists {
namespace {

using testing::Canvas;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::ListBuilder;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kFillRect = 0, kStrokeRect = 1, kFillRoundedRect = 2, kFillEllipse = 3, kStrokeEllipse = 4, kArc = 5,
                 kStrokeLine = 6, kSave = 8, kRestore = 9, kTransform = 10;
constexpr double kBeginOffsets = 20, kAddOffsets = 21;
constexpr double kFillPolygon = 11, kStrokePolygon = 12, kGradient = 14, kFillPath = 15, kStrokePath = 16, kClip = 17,
                 kImage = 22;
constexpr double kClipBox = 0, kClipEllipse = 2, kClipPath = 3, kClipPoints = 4;
constexpr std::uint64_t kSprite = 1;

std::vector<std::uint32_t> pixels_of(const Canvas& canvas) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const testing::Pixel p = canvas.at(x, y);
            out.push_back(static_cast<std::uint32_t>(p.a) << 24 | static_cast<std::uint32_t>(p.r) << 16 |
                          static_cast<std::uint32_t>(p.g) << 8 | static_cast<std::uint32_t>(p.b));
        }
    }
    return out;
}

// The largest difference of one channel between two canvases' pixels.
int largest_difference(const Canvas& a, const Canvas& b) {
    const std::vector<std::uint32_t> p = pixels_of(a), q = pixels_of(b);
    int largest = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            largest = std::max(
                largest, std::abs(static_cast<int>((p[i] >> shift) & 0xFF) - static_cast<int>((q[i] >> shift) & 0xFF)));
        }
    }
    return largest;
}

// Runs `check` with the pixel writers on, then with all of them declined.
template <class Check>
void both_ways(Check&& check) {
    for (const bool writers : {true, false}) {
        SCOPED_TRACE(writers ? "writers on" : "writers declined");
        detail::use_pixel_writers(writers);
        check();
    }
    detail::use_pixel_writers(true);
}

// A point list's text.
std::string points_text(const std::vector<std::pair<double, double>>& points) {
    std::ostringstream out;
    out.precision(17);
    for (const auto& [x, y] : points) out << (out.tellp() > 0 ? " " : "") << x << "," << y;
    return out.str();
}

TEST(ReplayReach, AnOutlineFarBeyondTheCanvasCoversWhatItWouldOfTheCanvas) {
    // Each list against one that reaches only a little past the canvas along the same edges: the
    // same pixels, but along a turned edge, which cairo's scan converter covers a few levels
    // otherwise with where the edge's ends lie (a band 800 units long and one 3,000 long differ
    // by 9 at twice the pixels), and a cut ends it elsewhere.
    struct Case {
        const char* name;
        DrawList far, near;
        int most = 0;
    };
    const double turn[] = {0.866, 0.5, -0.5, 0.866, 30, -20};
    const std::vector<Case> cases = {
        {"a field a hundred million units wide", ListBuilder().op(kFillRect, {0, 0, 1e8, 100, 0, 0, 0, kRed}),
         ListBuilder().op(kFillRect, {0, 0, 200, 100, 0, 0, 0, kRed})},
        // Its corners as chords, against cairo's curves flattened to within a tenth of a pixel.
        {"a rounded field a hundred million units wide",
         ListBuilder().op(kFillRoundedRect, {0, 0, 1e8, 100, 12, 0, 0, kRed}),
         ListBuilder().op(kFillRoundedRect, {0, 0, 400, 100, 12, 0, 0, kRed}), 24},
        {"copies of a band a hundred million units wide",
         ListBuilder()
             .op(kBeginOffsets, {2})
             .op(kAddOffsets, {0, 0, 0, 60})
             .op(kFillRect, {0, 0, 1e8, 40, 0, 0, 0, kRed}),
         ListBuilder()
             .op(kBeginOffsets, {2})
             .op(kAddOffsets, {0, 0, 0, 60})
             .op(kFillRect, {0, 0, 200, 40, 0, 0, 0, kRed})},
        {"a band infinitely long", ListBuilder().op(kFillRect, {-1e12, 20.5, kInf, 30, 0, 0, 0, kRed}),
         ListBuilder().op(kFillRect, {-10, 20.5, 200, 30, 0, 0, 0, kRed})},
        {"a turned box far wider than the canvas",
         ListBuilder()
             .op(kTransform, {turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]})
             .op(kFillRect, {-1e9, 10, 2e9, 25.25, 0, 0, 0, kRed}),
         ListBuilder()
             .op(kTransform, {turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]})
             .op(kFillRect, {-400, 10, 800, 25.25, 0, 0, 0, kRed}),
         10},
        {"a triangle with corners a billion units away",
         ListBuilder().op(kFillPolygon, {1, 0, 0, 0, 0, 0, 0, kRed}).text("0,0 1e9,0 1e9,1e9"),
         ListBuilder().op(kFillPolygon, {1, 0, 0, 0, 0, 0, 0, kRed}).text("0,0 200,0 200,200")},
        {"a box clip far wider than the canvas",
         ListBuilder().op(kClip, {-1e9, 10, 2e9, 50, 0, kClipBox}).op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed}),
         ListBuilder().op(kClip, {-10, 10, 200, 50, 0, kClipBox}).op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed})},
        {"a line from far away to far away", ListBuilder().op(kStrokeLine, {-1e9, 50, 1e9, 50, 0, 0, 4, kRed}),
         ListBuilder().op(kStrokeLine, {-10, 50, 110, 50, 0, 0, 4, kRed})},
        {"a line wider than cairo holds", ListBuilder().op(kStrokeRect, {40, 40, 10, 10, 0, 0, 1e30, kRed}),
         ListBuilder().op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed})},
        // Ellipses whose size squared overflows: over the canvas, their edges are straight.
        {"an ellipse 2e155 units tall", ListBuilder().op(kFillEllipse, {10, -1e155, 20, 2e155, 0, 0, 0, kRed}),
         ListBuilder().op(kFillRect, {10, -10, 20, 120, 0, 0, 0, kRed})},
        {"an ellipse 2e155 units wide", ListBuilder().op(kFillEllipse, {-1e155, 40, 2e155, 20, 0, 0, 0, kRed}),
         ListBuilder().op(kFillRect, {-10, 40, 120, 20, 0, 0, 0, kRed})},
        {"an ellipse 2e155 units tall stroked",
         ListBuilder().op(kStrokeEllipse, {10, -1e155, 20, 2e155, 0, 0, 4, kRed}),
         ListBuilder()
             .op(kStrokeLine, {10, -10, 10, 110, 0, 0, 4, kRed})
             .op(kStrokeLine, {30, -10, 30, 110, 0, 0, 4, kRed})},
        {"an ellipse clip 2e155 units wide",
         ListBuilder()
             .op(kClip, {-1e155, 40.5, 2e155, 20, 0, kClipEllipse})
             .op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed}),
         ListBuilder().op(kClip, {-10, 40.5, 120, 20, 0, kClipBox}).op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed})},
        {"a circle 2e155 units across", ListBuilder().op(kFillEllipse, {-1e155, -1e155, 2e155, 2e155, 0, 0, 0, kRed}),
         ListBuilder().op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed})},
        {"a turned ellipse 1e30 units wide",
         ListBuilder()
             .op(kTransform, {turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]})
             .op(kFillEllipse, {-5e29, 10, 1e30, 25.25, 0, 0, 0, kRed}),
         ListBuilder()
             .op(kTransform, {turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]})
             .op(kFillEllipse, {-5e4, 10, 1e5, 25.25, 0, 0, 0, kRed}),
         10},
        // A circle beyond the reach whose edge passes over the canvas, as a line, and an arc of it.
        {"a circle 600,000 units across", ListBuilder().op(kFillEllipse, {-299950, 50, 6e5, 6e5, 0, 0, 0, kRed}),
         ListBuilder().op(kFillRect, {-10, 50, 120, 60, 0, 0, 0, kRed}), 2},
        {"an arc of it", ListBuilder().op(kArc, {-299950, 50, 6e5, 6e5, 260, 20, 4, kRed}),
         ListBuilder().op(kStrokeLine, {-100, 50, 200, 50, 0, 0, 4, kRed}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        both_ways([&] {
            for (const int scale : {1, 2}) {
                Canvas far(100, 100, scale), near(100, 100, scale);
                far.replay(c.far, scale);
                near.replay(c.near, scale);
                EXPECT_GT(near.inked(), 0);
                EXPECT_LE(largest_difference(far, near), c.most) << "at scale " << scale;
                EXPECT_EQ(cairo_status(far.cr()), CAIRO_STATUS_SUCCESS);
            }
        });
    }
}

// What cairo is handed of an ellipse or arc of any size: points within the reach, and few of
// them, however large it is (its size squared overflowing or not) and however it is turned.
TEST(ReplayReach, AnEllipseOrArcOfAnySizeReachesCairoAsFewPointsWithinReach) {
    struct Case {
        const char* name;
        double x, y, width, height;
    };
    const std::vector<Case> cases = {
        {"tall", 10, -1e155, 20, 2e155},          {"wide", -1e155, 40, 2e155, 20},
        {"round", -1e155, -1e155, 2e155, 2e155},  {"the largest doubles", -1e308, -1e308, 1.7e308, 1.7e308},
        {"a million", -5e5, 40, 1e6, 1e6},        {"off to one side", 1e8, -1e12, 2e12, 3e12},
        {"thin and far", -1e30, 1e5, 2e30, 1e-3}, {"a corner that is not a number", std::nan(""), 40, 2e155, 20},
    };
    const double turns[][6] = {{1, 0, 0, 1, 0, 0}, {0.866, 0.5, -0.5, 0.866, 30, -20}, {3, 0, 1, 0.25, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& turn : turns) {
            for (const int scale : {1, 2}) {
                for (const bool arc : {false, true}) {
                    SCOPED_TRACE(arc ? "arc" : "ellipse");
                    Canvas canvas(1920, 1080, scale);
                    cairo_t* cr = canvas.cr();
                    cairo_matrix_t matrix;
                    cairo_matrix_init(&matrix, turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]);
                    cairo_transform(cr, &matrix);
                    if (arc) {
                        detail::add_arc(cr, c.x + c.width / 2, c.y + c.height / 2, std::fmin(c.width, c.height) / 2,
                                        0.3, 5);
                    } else {
                        detail::add_ellipse(cr, c.x, c.y, c.width, c.height);
                    }
                    cairo_identity_matrix(cr);
                    cairo_path_t* path = cairo_copy_path(cr);
                    ASSERT_EQ(path->status, CAIRO_STATUS_SUCCESS);
                    int points = 0;
                    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
                        for (int k = 1; k < path->data[i].header.length; ++k, ++points) {
                            EXPECT_LE(std::fabs(path->data[i + k].point.x * scale), detail::kReach);
                            EXPECT_LE(std::fabs(path->data[i + k].point.y * scale), detail::kReach);
                        }
                    }
                    EXPECT_LE(points, 256);
                    cairo_path_destroy(path);
                    cairo_set_source_rgb(cr, 1, 0, 0);
                    cairo_fill(cr);
                    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
                }
            }
        }
    }
}

// A gradient's numbers as its record may hold them, each against the gradient it must paint as
// (what cairo or the replay can hold of it, the same colours over the shape), or against nothing.
TEST(ReplayReach, AGradientsNumbersPaintAsTheNearestHeldOrNothing) {
    constexpr double kLinear = 0, kRadial = 1, kConic = 2;
    auto gradient = [](double kind, std::initializer_list<double> at, const std::string& stops) {
        std::vector<double> words(at);
        words.resize(4);
        return ListBuilder()
            .op(kGradient, {words[0], words[1], words[2], words[3], 2, kind})
            .text(stops)
            .op(kFillRect, {5, 10, 90, 80, 0, 0, 0, testing::kWhite})
            .build();
    };
    auto plain = [](double colour) { return ListBuilder().op(kFillRect, {5, 10, 90, 80, 0, 0, 0, colour}).build(); };
    const std::string two = "0,ffff0000 1,ff0000ff";
    auto many = [](int count) {
        std::ostringstream stops;
        for (int i = 0; i < count; ++i) {
            stops << (i == 0 ? "" : " ") << static_cast<double>(i) / (count - 1) << ","
                  << (i % 2 == 0 ? "ffff0000" : "ff0000ff");
        }
        return stops.str();
    };
    struct Case {
        const char* name;
        DrawList list;
        std::optional<DrawList> as;  // none: nothing is painted
    };
    const std::vector<Case> cases = {
        {"NaN offsets, linear", gradient(kLinear, {0, 0, 1, 1}, "nan,ffff0000 0.5,ff00ff00 nan,ff0000ff"),
         gradient(kLinear, {0, 0, 1, 1}, "0,ffff0000 0.5,ff00ff00 0.5,ff0000ff")},
        {"NaN offsets, radial", gradient(kRadial, {0.5, 0.5, 0.5}, "nan,ffff0000 0.5,ff00ff00 nan,ff0000ff"),
         gradient(kRadial, {0.5, 0.5, 0.5}, "0,ffff0000 0.5,ff00ff00 0.5,ff0000ff")},
        {"NaN offsets, conic", gradient(kConic, {0.5, 0.5, 0}, "nan,ffff0000 0.5,ff00ff00 nan,ff0000ff"),
         gradient(kConic, {0.5, 0.5, 0}, "0,ffff0000 0.5,ff00ff00 0.5,ff0000ff")},
        {"infinite offsets, linear", gradient(kLinear, {0, 0, 1, 0}, "-inf,ffff0000 inf,ff0000ff"),
         gradient(kLinear, {0, 0, 1, 0}, two)},
        {"infinite offsets, radial", gradient(kRadial, {0.5, 0.5, 0.5}, "-inf,ffff0000 inf,ff0000ff"),
         gradient(kRadial, {0.5, 0.5, 0.5}, two)},
        {"a linear gradient ending 1e300 boxes away", gradient(kLinear, {0, 0, 1e300, 0}, two), plain(kRed)},
        {"a linear gradient beginning infinitely far", gradient(kLinear, {-kInf, 0, 0.5, 0}, two), plain(kBlue)},
        {"a radial gradient of infinite radius", gradient(kRadial, {0.5, 0.5, kInf}, two), plain(kRed)},
        {"a conic start of 1e20 degrees", gradient(kConic, {0.3, 0.6, 1e20}, many(5)),
         gradient(kConic, {0.3, 0.6, std::fmod(1e20, 360.0)}, many(5))},
        {"a conic centre 1e300 boxes off", gradient(kConic, {0.5, 1e300, 0}, two),
         gradient(kConic, {0.5, 0x1p32, 0}, two)},
        {"256 stops", gradient(kLinear, {0, 0, 1, 0}, many(256)), gradient(kLinear, {0, 0, 1, 0}, many(256))},
        {"257 stops, linear", gradient(kLinear, {0, 0, 1, 0}, many(257)), std::nullopt},
        {"257 stops, radial", gradient(kRadial, {0.5, 0.5, 0.5}, many(257)), std::nullopt},
        {"257 stops, conic", gradient(kConic, {0.5, 0.5, 0}, many(257)), std::nullopt},
        {"a NaN end, linear", gradient(kLinear, {0, 0, kNaN, 1}, two), std::nullopt},
        {"a NaN radius", gradient(kRadial, {0.5, 0.5, kNaN}, two), std::nullopt},
        {"a NaN centre, radial", gradient(kRadial, {kNaN, 0.5, 0.5}, two), std::nullopt},
        {"a NaN centre, conic", gradient(kConic, {0.5, kNaN, 0}, two), std::nullopt},
        {"an infinite conic start", gradient(kConic, {0.5, 0.5, -kInf}, two), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        both_ways([&] {
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(scale);
                Canvas canvas(100, 100, scale), as(100, 100, scale);
                DrawList list = c.list;
                const DrawList after = ListBuilder().op(kFillRect, {90, 90, 10, 10, 0, 0, 0, kGreen});
                list.ops.insert(list.ops.end(), after.ops.begin(), after.ops.end());
                canvas.replay(list, scale);
                EXPECT_EQ(canvas.at(95 * scale, 95 * scale), testing::kOpaqueGreen);
                EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
                if (!c.as) {
                    EXPECT_EQ(canvas.inked(0, 0, 90 * scale, 90 * scale), 0);
                    continue;
                }
                DrawList reference = *c.as;
                reference.ops.insert(reference.ops.end(), after.ops.begin(), after.ops.end());
                as.replay(reference, scale);
                EXPECT_GT(as.inked(0, 0, 90 * scale, 90 * scale), 0);
                EXPECT_LE(largest_difference(canvas, as), 1);
            }
        });
    }
}

// A list of every shape and clip an outline of `corners` corners on a ring takes, each followed by
// a green box that must be drawn: point lists, paths of lines and paths of curves (a move, then a
// curve to each corner after the first), each filled or stroked and as a clip.
std::vector<DrawList> outlines_of(int corners) {
    std::vector<std::pair<double, double>> ring;
    std::ostringstream lines, curves;
    lines.precision(17);
    curves.precision(17);
    auto at = [&](double turn, double radius) {
        const double angle = 2 * std::numbers::pi * turn;
        return std::pair{50 + radius * std::cos(angle), 50 + radius * std::sin(angle)};
    };
    for (int i = 0; i < corners; ++i) {
        ring.push_back(at(static_cast<double>(i) / corners, 30));
        lines << (i == 0 ? "M " : " L ") << ring.back().first << " " << ring.back().second;
        if (i == 0) {
            curves << "M " << ring.back().first << " " << ring.back().second;
            continue;
        }
        // Bulging out a little between the corners.
        const auto [c1x, c1y] = at((i - 0.66) / corners, 31);
        const auto [c2x, c2y] = at((i - 0.33) / corners, 31);
        curves << " C " << c1x << " " << c1y << " " << c2x << " " << c2y << " " << ring.back().first << " "
               << ring.back().second;
    }
    lines << " Z";
    curves << " Z";
    const std::string points = points_text(ring);
    std::vector<DrawList> lists = {
        ListBuilder().op(kFillPolygon, {1, 0, 0, 0, 0, 0, 0, kRed}).text(points),
        ListBuilder().op(kStrokePolygon, {1, 0, 0, 0, 0, 0, 3, kRed}).text(points),
        ListBuilder()
            .op(kSave)
            .op(kClip, {1, 0, 0, 0, 0, kClipPoints})
            .text(points)
            .op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed})
            .op(kRestore),
    };
    for (const std::string& path : {lines.str(), curves.str()}) {
        lists.push_back(ListBuilder().op(kFillPath, {1, 0, 0, 0, 0, 0, 0, kRed}).text(path));
        lists.push_back(ListBuilder().op(kStrokePath, {1, 0, 0, 0, 0, 0, 3, kRed}).text(path));
        lists.push_back(ListBuilder()
                            .op(kSave)
                            .op(kClip, {1, 0, 0, 0, 0, kClipPath})
                            .text(path)
                            .op(kFillRect, {0, 0, 100, 100, 0, 0, 0, kRed})
                            .op(kRestore));
    }
    return lists;
}

TEST(ReplayReach, AnOutlineOfMoreCornersThanCairoDrawsInTimeDrawsNothing) {
    both_ways([&] {
        const int most = static_cast<int>(detail::kMostCorners);
        for (const int corners : {most - 1, most, most + 1}) {
            SCOPED_TRACE(corners);
            const bool drawn = corners <= most;
            const std::vector<DrawList> lists = outlines_of(corners);
            for (std::size_t i = 0; i < lists.size(); ++i) {
                SCOPED_TRACE(i);
                DrawList list = lists[i];
                const DrawList after = ListBuilder().op(kFillRect, {0, 90, 10, 10, 0, 0, 0, kGreen});
                list.ops.insert(list.ops.end(), after.ops.begin(), after.ops.end());
                Canvas canvas;
                canvas.replay(list);
                // The ring is drawn, or nothing of it is: a clip by it removes everything, as one
                // without a corner does.
                EXPECT_EQ(canvas.inked(15, 15, 86, 86) > 0, drawn);
                EXPECT_EQ(canvas.at(5, 95), testing::kOpaqueGreen);
            }
        }
    });
}

// Lists that crashed inside cairo's image compositing (a clip's edges out of its range), failed
// its context for good (a gradient stretched over a box too thin for pixman to place it, an image
// too far from the device's origin for pixman to place it) or took the writers' numbers past their
// range (an ellipse a denormal high): each draws, and the record after it is drawn.
TEST(ReplayReach, ListsThatCrashedCairoDrawAndTheContextStaysUsable) {
    qel::ObjectRef sprite = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 24, 24));
    gdk_pixbuf_fill(sprite.as<GdkPixbuf>(), 0x3080F0C0);
    ImagePixbufLookup previous =
        set_image_pixbuf_lookup([&](std::uint64_t id) { return id == kSprite ? sprite : PixbufRef(); });
    // 30,000 corners a hair apart about one point.
    std::vector<std::pair<double, double>> huddle;
    std::uint64_t state = 7;
    for (int i = 0; i < 30000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        huddle.emplace_back(40 + static_cast<double>(state >> 40) / (1 << 24) * 0.5,
                            40 + static_cast<double>((state >> 16) & 0xFFFFFF) / (1 << 24) * 0.5);
    }
    const double turn[] = {0.766, -0.462, 0.462, 0.766, -15.13, 76.75};
    struct Case {
        const char* name;
        DrawList list;
    };
    auto clipped_image = [&](std::initializer_list<double> clip, const std::string& text) {
        ListBuilder list;
        list.op(kSave).op(kTransform, {turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]}).op(kClip, clip);
        if (!text.empty()) list.text(text);
        return list.op(kImage, {10, 10, 60, 60, static_cast<double>(kSprite), 0.8}).op(kRestore).build();
    };
    const std::vector<Case> cases = {
        {"a clip by 30,000 corners a hair apart", clipped_image({1, 0, 0, 0, 0, kClipPoints}, points_text(huddle))},
        {"an ellipse clip wider than cairo holds", clipped_image({5e29, 110.88, -1e30, 34.25, 0, kClipEllipse}, "")},
        {"an ellipse clip ten billion units wide", clipped_image({5e9, 110.88, -1e10, 34.25, 0, kClipEllipse}, "")},
        {"a radial gradient stroked over a box a hundred-thousandth of a unit high",
         ListBuilder()
             .op(kGradient, {0.2, 0.3, 0.5, 0, 2, 1})
             .text("0,ffff0000 1,ff00ff00")
             .op(kStrokeRect, {10, 40, 60, 1e-5, 0, 0, 6, kRed})
             .build()},
        {"an ellipse a denormal high", ListBuilder().op(kFillEllipse, {10, 40, 60, 5e-324, 0, 0, 0, kRed}).build()},
        {"an image a strip 1e155 units long lying beside the canvas, turned",
         ListBuilder()
             .op(kSave)
             .op(kTransform, {-0.1976, -3.3285, 3.3285, -0.1976, 833.72, 2147483648})
             .op(kTransform, {-0.8279, 0.3866, -0.3866, -0.8279, -126.97, 579.8})
             .op(kImage, {-65536, -26.37, 1e155, 273.8, static_cast<double>(kSprite), 1})
             .op(kRestore)
             .build()},
        {"an image two billion pixels away", ListBuilder()
                                                 .op(kSave)
                                                 .op(kTransform, {0.8, 0.6, -0.6, 0.8, 0, 2147483648})
                                                 .op(kImage, {0, 0, 100, 100, static_cast<double>(kSprite), 1})
                                                 .op(kRestore)
                                                 .build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        both_ways([&] {
            for (const int scale : {1, 2}) {
                Canvas canvas(100, 100, scale);
                DrawList list = c.list;
                const DrawList after = ListBuilder().op(kFillRect, {90, 90, 10, 10, 0, 0, 0, kGreen});
                list.ops.insert(list.ops.end(), after.ops.begin(), after.ops.end());
                canvas.replay(list, scale);
                EXPECT_EQ(canvas.at(95 * scale, 95 * scale), testing::kOpaqueGreen);
                EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
            }
        });
    }
    set_image_pixbuf_lookup(previous);
}

}  // namespace
}  // namespace reach_lists
}  // namespace qel_raster
