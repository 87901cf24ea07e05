// A kept picture laid straight into the target's pixels against cairo's own fill of the same
// rectangle with the picture as its source: the same bytes, laid or copied, under a clip, on a
// target at an offset, and nothing laid where cairo must lay it. A picture moved by a part of a
// pixel against cairo's bilinear fill of its moved rectangle, the same way.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "replay_internal.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster::detail {
namespace {

// Pseudo-random premultiplied pixels, with runs of clear and of opaque ones among every alpha
// between, so that each of the laying's cases (a group all clear, all opaque, mixed) is met.
qel::CairoSurface noise(int width, int height, std::uint32_t seed) {
    qel::CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    auto* pixels = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < width; ++x) {
            const int band = (x / 9 + y / 5) % 4;
            const std::uint32_t a = band == 0 ? 0 : band == 1 ? 255 : next();
            const std::uint32_t r = next() * a / 255, g = next() * a / 255, b = next() * a / 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

std::vector<std::uint32_t> bytes_of(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto* pixels = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
        out.insert(out.end(), row, row + width);
    }
    return out;
}

// Two equal noisy targets at the device offset (x, y): one laid by the canvas, one by cairo.
struct TwinTargets {
    qel::CairoSurface ours, theirs;
};
TwinTargets twin_targets(double x, double y) {
    TwinTargets twins{noise(80, 60, 7), noise(80, 60, 7)};
    for (cairo_surface_t* target : {twins.ours.get(), twins.theirs.get()})
        cairo_surface_set_device_offset(target, x, y);
    return twins;
}

// A context on `target` at the device offset (x, y), clipped to the same device pixels when
// `clipped`.
qel::CairoContext clipped_context(cairo_surface_t* target, bool clipped, double x, double y) {
    qel::CairoContext cr(cairo_create(target));
    if (clipped) {
        cairo_rectangle(cr.get(), 11 - x, 7 - y, 59, 45);
        cairo_clip(cr.get());
    }
    return cr;
}

struct Case {
    const char* name;
    int x, y;                      // where the picture's corner lies, in device pixels
    int left, top, right, bottom;  // the rectangle laid
    bool copy;
    bool clipped;               // under a clip of (11, 7) to (70, 52)
    double offset_x, offset_y;  // the target's device offset
};

TEST(ReplayPictures, APictureLaidStraightIntoThePixelsIsCairosFillOfItToTheByte) {
    const Case cases[] = {
        {"laid whole", 5, 3, 5, 3, 66, 44, false, false, 0, 0},
        {"copied whole", 5, 3, 5, 3, 66, 44, true, false, 0, 0},
        {"a part, odd widths", 9, 6, 12, 8, 25, 40, false, false, 0, 0},
        {"under a clip", 2, 1, 0, 0, 80, 60, false, true, 0, 0},
        {"copied under a clip", 2, 1, 0, 0, 80, 60, true, true, 0, 0},
        {"past the target's edges", -20, -9, -20, -9, 41, 35, false, false, 0, 0},
        {"on a target at an offset", 40, 30, 40, 30, 101, 71, false, true, -37, -24},
    };
    const qel::CairoSurface picture = noise(61, 41, 99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [ours, theirs] = twin_targets(c.offset_x, c.offset_y);
        auto context = [&](cairo_surface_t* target) {
            qel::CairoContext cr = clipped_context(target, c.clipped, c.offset_x, c.offset_y);
            // The laying reads its clip under the identity, whatever the context's matrix.
            cairo_scale(cr.get(), 2, 3);
            return cr;
        };
        {
            qel::CairoContext cr = context(ours.get());
            PictureLaying laying;
            ASSERT_TRUE(laying.begin(cr.get(), picture.get()));
            laying.lay(c.x, c.y, c.left, c.top, c.right, c.bottom, c.copy);
        }
        {
            qel::CairoContext cr = context(theirs.get());
            cairo_identity_matrix(cr.get());
            cairo_set_operator(cr.get(), c.copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
            cairo_set_source_surface(cr.get(), picture.get(), c.x, c.y);
            cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr.get(), c.left, c.top, c.right - c.left, c.bottom - c.top);
            cairo_fill(cr.get());
        }
        EXPECT_EQ(bytes_of(ours.get()), bytes_of(theirs.get()));
    }
}

TEST(ReplayPictures, ALayingDeclinesWhatCairoIsToLayAndLaysNothing) {
    const qel::CairoSurface picture = noise(20, 20, 3);
    const qel::CairoSurface target = noise(40, 40, 5);
    const std::vector<std::uint32_t> before = bytes_of(target.get());
    PictureLaying laying;
    {
        // A clip of two rectangles, and one across parts of pixels.
        qel::CairoContext cr(cairo_create(target.get()));
        cairo_rectangle(cr.get(), 0, 0, 10, 10);
        cairo_rectangle(cr.get(), 20, 20, 10, 10);
        cairo_clip(cr.get());
        EXPECT_FALSE(laying.begin(cr.get(), picture.get()));
        cairo_reset_clip(cr.get());
        cairo_rectangle(cr.get(), 0.5, 0, 10, 10);
        cairo_clip(cr.get());
        EXPECT_FALSE(laying.begin(cr.get(), picture.get()));
    }
    {
        // A target at a part of a pixel, and a picture of another format.
        cairo_surface_set_device_offset(target.get(), 0.25, 0);
        qel::CairoContext cr(cairo_create(target.get()));
        EXPECT_FALSE(laying.begin(cr.get(), picture.get()));
        cairo_surface_set_device_offset(target.get(), 0, 0);
        const qel::CairoSurface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8));
        EXPECT_FALSE(laying.begin(cr.get(), rgb.get()));
    }
    // A laying that declined lays nothing when asked to.
    laying.lay(0, 0, 0, 0, 20, 20, false);
    EXPECT_EQ(bytes_of(target.get()), before);
}

// `noise` with its two outermost rings of pixels clear, as a kept piece's picture drawn within its
// box is.
qel::CairoSurface framed_noise(int width, int height, std::uint32_t seed) {
    qel::CairoSurface image = noise(width, height, seed);
    auto* pixels = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < width; ++x) {
            if (y < 2 || y >= height - 2 || x < 2 || x >= width - 2) row[x] = 0;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

struct Motion {
    const char* name;
    double scale;
    double dx, dy;              // the move, in device pixels
    int cover_x, cover_y;       // where the picture was painted
    bool clipped;               // under a clip of (11, 7) to (70, 52)
    double offset_x, offset_y;  // the target's device offset
};

// Cairo's own fill of a moved picture, as the canvas gives it when it does not lay it itself.
void cairo_moved(cairo_t* cr, cairo_surface_t* picture, const Motion& m, double cx, double cy) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_translate(cr, cx + m.dx, cy + m.dy);
    cairo_scale(cr, m.scale, m.scale);
    cairo_translate(cr, -cx, -cy);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cr, m.cover_x, m.cover_y, cairo_image_surface_get_width(picture),
                    cairo_image_surface_get_height(picture));
    cairo_fill(cr);
    cairo_restore(cr);
}

TEST(ReplayPictures, APictureInMotionIsCairosBilinearFillOfItToTheByte) {
    const Motion motions[] = {
        {"a quarter across", 1, 0.25, 0, 6, 5, false, 0, 0},
        {"fractions both ways", 1, 3.37, 7.81, 6, 5, false, 0, 0},
        {"negative fractions", 1, -2.63, -0.055, 16, 12, false, 0, 0},
        {"a half", 1, 0.5, -0.5, 6, 5, false, 0, 0},
        {"nearly whole, above", 1, 2.0009, 1.0004, 6, 5, false, 0, 0},
        {"nearly whole, below", 1, -0.0009, 3.9996, 6, 5, false, 0, 0},
        {"nearly whole one way only", 1, 1.0001, 0.4, 6, 5, false, 0, 0},
        {"just past cairo's rounding to whole", 1, 0.0025, -1.0025, 6, 5, false, 0, 0},
        {"whole pixels", 1, 3, -2, 6, 5, false, 0, 0},
        {"the smallest weight", 1, 1.0 / 128 + 1e-5, 127.0 / 128, 6, 5, false, 0, 0},
        {"under a clip", 1, 4.7, 3.3, 2, 1, true, 0, 0},
        {"past the target's edges", 1, -9.41, -6.77, -20, -9, false, 0, 0},
        {"past the clip's far edges", 1, 31.6, 28.2, 20, 15, true, 0, 0},
        {"on a target at an offset", 1, 1.3, 2.6, 40, 30, true, -37, -24},
        {"swelling a little", 1.0798287138590883, 0.37, 2.81, 6, 5, false, 0, 0},
        {"shrinking a little", 0.9334, -1.21, 0.44, 9, 7, false, 0, 0},
        {"swelling, not moved", 1.0487009143206976, 0, 0, 6, 5, false, 0, 0},
        {"halved", 0.5, 0.3, 0.6, 6, 5, false, 0, 0},
        {"doubled", 2, -0.3, 0.2, 4, 3, false, 0, 0},
        {"scaled by a third more, under a clip", 1.3333, 4.7, 3.3, 2, 1, true, 0, 0},
        {"scaled past the target's edges", 1.05, -9.41, -6.77, -20, -9, false, 0, 0},
        {"scaled past the clip's far edges", 0.97, 31.6, 28.2, 20, 15, true, 0, 0},
        {"scaled on a target at an offset", 1.1, 1.3, 2.6, 40, 30, true, -37, -24},
    };
    // Pieces whose rows the laying takes eight, four and one at a time.
    const qel::CairoSurface pictures[] = {framed_noise(62, 41, 99), framed_noise(16, 11, 5), framed_noise(7, 7, 8)};
    for (const qel::CairoSurface& picture : pictures) {
        for (const Motion& m : motions) {
            SCOPED_TRACE(m.name);
            SCOPED_TRACE(cairo_image_surface_get_width(picture.get()));
            cairo_surface_set_device_offset(picture.get(), -m.cover_x, -m.cover_y);
            const auto [ours, theirs] = twin_targets(m.offset_x, m.offset_y);
            auto context = [&](cairo_surface_t* target) {
                return clipped_context(target, m.clipped, m.offset_x, m.offset_y);
            };
            const double cx = m.cover_x + 17.5, cy = m.cover_y + 9.25;
            {
                qel::CairoContext cr = context(ours.get());
                PictureLaying laying;
                ASSERT_TRUE(laying.begin(cr.get(), picture.get()));
                PictureLaying::Motion motion;
                motion.cx = cx, motion.cy = cy, motion.dx = m.dx, motion.dy = m.dy, motion.scale = m.scale;
                motion.left = m.cover_x, motion.top = m.cover_y;
                ASSERT_TRUE(laying.lay_in_motion(motion));
            }
            {
                qel::CairoContext cr = context(theirs.get());
                cairo_moved(cr.get(), picture.get(), m, cx, cy);
            }
            EXPECT_EQ(bytes_of(ours.get()), bytes_of(theirs.get()));
        }
    }
}

// A piece's size of picture through a fall's run of swells and moves, each against cairo: pixman
// rounds its matrix where cairo composites, so what is laid is checked over many places.
TEST(ReplayPictures, APieceFallingAndSwellingIsCairosFillOfItAtEveryStep) {
    const qel::CairoSurface picture = framed_noise(86, 84, 21);
    cairo_surface_set_device_offset(picture.get(), -300, -140);
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(step);
        const double t = step / 120.0;
        const Motion m{"",
                       1 + 0.09 * std::sin(2 * 3.14159265358979 * t),
                       0.37 * step - 11.3,
                       2.71 * step - 140.2,
                       300,
                       140,
                       step % 3 == 0,
                       0,
                       0};
        const qel::CairoSurface ours = noise(480, 360, 7), theirs = noise(480, 360, 7);
        const double cx = 343.0, cy = 182.0;
        {
            qel::CairoContext cr(cairo_create(ours.get()));
            if (m.clipped) {
                cairo_rectangle(cr.get(), 250, 100, 150, 200);
                cairo_clip(cr.get());
            }
            PictureLaying laying;
            ASSERT_TRUE(laying.begin(cr.get(), picture.get()));
            PictureLaying::Motion motion;
            motion.cx = cx, motion.cy = cy, motion.dx = m.dx, motion.dy = m.dy, motion.scale = m.scale;
            motion.left = m.cover_x, motion.top = m.cover_y;
            ASSERT_TRUE(laying.lay_in_motion(motion));
        }
        {
            qel::CairoContext cr(cairo_create(theirs.get()));
            if (m.clipped) {
                cairo_rectangle(cr.get(), 250, 100, 150, 200);
                cairo_clip(cr.get());
            }
            cairo_moved(cr.get(), picture.get(), m, cx, cy);
        }
        EXPECT_EQ(bytes_of(ours.get()), bytes_of(theirs.get()));
    }
}

TEST(ReplayPictures, AMovedPictureWithInkNearItsEdgeOrFarScaledIsLeftToCairo) {
    const qel::CairoSurface target = noise(40, 40, 5);
    const std::vector<std::uint32_t> before = bytes_of(target.get());
    const qel::CairoSurface inked = noise(20, 20, 3);
    const qel::CairoSurface framed = framed_noise(20, 20, 3);
    qel::CairoContext cr(cairo_create(target.get()));
    PictureLaying laying;
    ASSERT_TRUE(laying.begin(cr.get(), inked.get()));
    EXPECT_FALSE(laying.lay_moved(-3.5, -2.25));
    // One pixel of ink on the right edge is enough.
    auto* pixels = cairo_image_surface_get_data(framed.get());
    const int stride = cairo_image_surface_get_stride(framed.get());
    reinterpret_cast<std::uint32_t*>(pixels + 7 * stride)[19] = 0x40102030u;
    cairo_surface_mark_dirty(framed.get());
    ASSERT_TRUE(laying.begin(cr.get(), framed.get()));
    EXPECT_FALSE(laying.lay_moved(-3.5, -2.25));
    reinterpret_cast<std::uint32_t*>(pixels + 7 * stride)[19] = 0;
    // Scaled, ink on the second ring is enough too, and so is a scale beyond twice.
    PictureLaying::Motion motion;
    motion.cx = 10, motion.cy = 10, motion.dx = 0.5, motion.scale = 1.05;
    reinterpret_cast<std::uint32_t*>(pixels + 1 * stride)[7] = 0x40102030u;
    cairo_surface_mark_dirty(framed.get());
    ASSERT_TRUE(laying.begin(cr.get(), framed.get()));
    EXPECT_FALSE(laying.lay_in_motion(motion));
    reinterpret_cast<std::uint32_t*>(pixels + 1 * stride)[7] = 0;
    cairo_surface_mark_dirty(framed.get());
    motion.scale = 2.5;
    ASSERT_TRUE(laying.begin(cr.get(), framed.get()));
    EXPECT_FALSE(laying.lay_in_motion(motion));
    cairo_surface_set_device_scale(framed.get(), 2, 2);
    ASSERT_TRUE(laying.begin(cr.get(), framed.get()));
    EXPECT_FALSE(laying.lay_moved(-3.5, -2.25));
    EXPECT_EQ(bytes_of(target.get()), before);
}

}  // namespace
}  // namespace qel_raster::detail

namespace qel_raster::detail {
namespace {

// A picture of `width` × `rows.size()` whose row y holds ink from rows[y].first to rows[y].second
// (clear elsewhere), with a hole of clear pixels in the middle of the rows `holed` and, where
// `clear_coloured` is, one pixel of colour without alpha, which laid over a target still adds to it.
qel::CairoSurface inked_rows(int width, const std::vector<std::pair<int, int>>& rows, bool holed,
                             bool clear_coloured = false) {
    const int height = static_cast<int>(rows.size());
    qel::CairoSurface image = noise(width, height, 41);
    auto* pixels = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        const auto [begin, end] = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const bool hole = holed && x > begin + 2 && x < end - 3;
            if (x < begin || x >= end || hole) row[x] = 0;
            // The ends of the ink are ink whatever the noise gave them.
            if (begin < end && (x == begin || x == end - 1) && row[x] == 0) row[x] = 0x80402010u;
        }
    }
    if (clear_coloured && height > 1) {
        reinterpret_cast<std::uint32_t*>(pixels + stride)[0] = 0x00203040u;
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

TEST(ReplayPictures, APicturesRowsAreFoundWhereTheirInkBeginsAndEnds) {
    struct RowCase {
        const char* name;
        int width;
        std::vector<std::pair<int, int>> rows;
        bool holed;
    };
    const RowCase cases[] = {
        {"clear rows above and below", 40, {{0, 0}, {3, 37}, {0, 0}}, false},
        {"ink to both edges", 33, {{0, 33}, {0, 1}, {32, 33}}, false},
        {"a hole in the middle", 70, {{5, 66}, {9, 60}, {17, 18}}, true},
        {"narrower than a step", 5, {{1, 4}, {0, 5}, {0, 0}}, false},
        {"long clear runs either side", 200, {{97, 103}, {8, 9}, {190, 199}}, false},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qel::CairoSurface picture = inked_rows(c.width, c.rows, c.holed);
        const std::vector<PictureRow> found = find_picture_rows(picture.get());
        ASSERT_EQ(found.size(), c.rows.size());
        for (std::size_t y = 0; y < found.size(); ++y) {
            const auto [begin, end] = c.rows[y];
            EXPECT_EQ(found[y].ink_begin, begin < end ? begin : 0) << y;
            EXPECT_EQ(found[y].ink_end, begin < end ? end : 0) << y;
        }
    }
    // A pixel of colour without alpha is ink: laid over the target, it adds its colour.
    const qel::CairoSurface coloured = inked_rows(20, {{5, 9}, {5, 9}}, false, true);
    EXPECT_EQ(find_picture_rows(coloured.get())[1].ink_begin, 0);
    // Nothing is found of what is not an ARGB32 image, and nothing is kept of it.
    const qel::CairoSurface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8));
    EXPECT_TRUE(find_picture_rows(rgb.get()).empty());
    note_picture_rows(rgb.get());
    EXPECT_EQ(noted_picture_rows(rgb.get()), nullptr);
}

// A picture laid by its rows against cairo's fill of it, over noisy targets: clear rows, a hole,
// ink near the edges (which the laying meets stepping back from the row's end), narrow pictures,
// and a clip cutting it at each side in turn and all round.
TEST(ReplayPictures, APictureLaidByItsRowsIsCairosFillOfItToTheByte) {
    struct Picture {
        const char* name;
        int width;
        std::vector<std::pair<int, int>> rows;
        bool holed;
    };
    const Picture pictures[] = {
        {"margins and clear rows", 45, {{0, 0}, {6, 39}, {12, 13}, {0, 45}, {3, 44}, {0, 0}, {20, 41}}, false},
        {"holes", 61, {{2, 59}, {9, 50}, {0, 61}, {30, 44}, {1, 2}}, true},
        {"ink at the far edge", 37, {{31, 37}, {25, 37}, {0, 37}, {36, 37}}, false},
        {"narrower than a step", 6, {{1, 5}, {0, 6}, {0, 0}, {5, 6}}, false},
        {"a clear pixel with colour", 30, {{4, 26}, {4, 26}, {4, 26}}, false},
    };
    struct Clip {
        const char* name;
        int left, top, right, bottom;  // in device pixels; the picture lies at (10, 8)
    };
    const Clip clips[] = {
        {"unclipped", 0, 0, 80, 60},  {"cut on the left", 17, 0, 80, 60}, {"cut on the right", 0, 0, 43, 60},
        {"cut above", 0, 10, 80, 60}, {"cut below", 0, 0, 80, 12},        {"cut all round", 13, 9, 37, 13},
    };
    for (const Picture& p : pictures) {
        const qel::CairoSurface picture =
            inked_rows(p.width, p.rows, p.holed, std::string_view(p.name) == "a clear pixel with colour");
        note_picture_rows(picture.get());
        ASSERT_NE(noted_picture_rows(picture.get()), nullptr);
        for (const Clip& clip : clips) {
            SCOPED_TRACE(p.name);
            SCOPED_TRACE(clip.name);
            const auto [ours, theirs] = twin_targets(0, 0);
            auto context = [&](cairo_surface_t* target) {
                qel::CairoContext cr(cairo_create(target));
                cairo_rectangle(cr.get(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
                cairo_clip(cr.get());
                return cr;
            };
            {
                qel::CairoContext cr = context(ours.get());
                PictureLaying laying;
                ASSERT_TRUE(laying.begin(cr.get(), picture.get()));
                laying.lay(10, 8, 0, 0, 80, 60, false);
            }
            {
                qel::CairoContext cr = context(theirs.get());
                cairo_set_source_surface(cr.get(), picture.get(), 10, 8);
                cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
                cairo_rectangle(cr.get(), 0, 0, 80, 60);
                cairo_fill(cr.get());
            }
            EXPECT_EQ(bytes_of(ours.get()), bytes_of(theirs.get()));
        }
    }
}

// A picture whose rows are kept is found them at its second laying, and laid by them from then on,
// in motion as at rest, the same bytes as cairo's.
TEST(ReplayPictures, AKeptPictureIsLaidByItsRowsFromItsSecondLaying) {
    const qel::CairoSurface picture =
        inked_rows(40, {{0, 0}, {0, 0}, {5, 30}, {2, 38}, {9, 12}, {0, 0}, {3, 35}, {2, 20}, {0, 0}, {0, 0}}, true);
    // The two outermost rings clear, as a piece's picture drawn within its box is.
    auto* pixels = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    for (int y = 0; y < 10; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        row[0] = row[1] = row[38] = row[39] = 0;
    }
    cairo_surface_mark_dirty(picture.get());
    keep_picture_rows(picture.get());
    EXPECT_EQ(noted_picture_rows(picture.get()), nullptr);
    const Motion motions[] = {
        {"at rest", 1, 0, 0, 6, 5, false, 0, 0},
        {"moved by parts of a pixel", 1, 3.37, 7.81, 6, 5, false, 0, 0},
        {"moved across only", 1, 0.25, 2, 6, 5, true, 0, 0},
        {"swelling", 1.0798287138590883, 0.37, 2.81, 6, 5, false, 0, 0},
        {"shrinking under a clip", 0.9334, 20.21, 30.44, 9, 7, true, 0, 0},
    };
    for (int laying_number = 0; laying_number < 2; ++laying_number) {
        for (const Motion& m : motions) {
            SCOPED_TRACE(m.name);
            SCOPED_TRACE(laying_number);
            cairo_surface_set_device_offset(picture.get(), -m.cover_x, -m.cover_y);
            const auto [ours, theirs] = twin_targets(0, 0);
            const double cx = m.cover_x + 17.5, cy = m.cover_y + 4.25;
            {
                qel::CairoContext cr = clipped_context(ours.get(), m.clipped, 0, 0);
                PictureLaying laying;
                ASSERT_TRUE(laying.begin(cr.get(), picture.get()));
                PictureLaying::Motion motion;
                motion.cx = cx, motion.cy = cy, motion.dx = m.dx, motion.dy = m.dy, motion.scale = m.scale;
                motion.left = m.cover_x, motion.top = m.cover_y;
                ASSERT_TRUE(laying.lay_in_motion(motion));
            }
            {
                qel::CairoContext cr = clipped_context(theirs.get(), m.clipped, 0, 0);
                cairo_moved(cr.get(), picture.get(), m, cx, cy);
            }
            EXPECT_EQ(bytes_of(ours.get()), bytes_of(theirs.get()));
        }
        // The first laying found them; each after lays by them.
        EXPECT_NE(noted_picture_rows(picture.get()), nullptr);
    }
}

}  // namespace
}  // namespace qel_raster::detail
