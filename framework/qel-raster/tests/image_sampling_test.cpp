// The image sampler's wide loop against its baseline one: the same bytes for every draw.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "image_sampling.hpp"
#include "wide_loops.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster::detail {
namespace {

// A 61 by 47 image of pseudo-random premultiplied pixels, every alpha from clear to opaque among
// them; as RGB24 its unused byte is random too, which the sampler must read as opaque.
qel::CairoSurface noise_image(cairo_format_t format) {
    qel::CairoSurface image(cairo_image_surface_create(format, 61, 47));
    auto* pixels = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int y = 0; y < 47; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < 61; ++x) {
            const std::uint32_t a = (x + y) % 9 == 0 ? 0 : (x * 7 + y) % 5 == 0 ? 255 : next();
            const std::uint32_t limit = format == CAIRO_FORMAT_RGB24 ? 255 : a;
            const std::uint32_t r = next() * limit / 255, g = next() * limit / 255, b = next() * limit / 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

// A 61 by 47 sprite as a trail's segment is: an opaque middle inside a soft rim a few pixels wide,
// clear at its corners, so that each row is laid as edges either side of a stretch copied whole.
qel::CairoSurface soft_disc_image() {
    qel::CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 61, 47));
    qel::CairoContext cr(cairo_create(image.get()));
    cairo_pattern_t* rim = cairo_pattern_create_radial(30.5, 23.5, 14, 30.5, 23.5, 23);
    cairo_pattern_add_color_stop_rgba(rim, 0, 0.8, 0.3, 0.1, 1);
    cairo_pattern_add_color_stop_rgba(rim, 1, 0.2, 0.5, 0.9, 0);
    cairo_set_source(cr.get(), rim);
    cairo_arc(cr.get(), 30.5, 23.5, 23, 0, 2 * std::numbers::pi);
    cairo_fill(cr.get());
    cairo_pattern_destroy(rim);
    cairo_surface_flush(image.get());
    return image;
}

struct Draw {
    const char* name;
    double angle, scale_x, scale_y, tx, ty, alpha;
    PixelBounds bounds;
    bool clipped;
};

// Draws every case onto a translucent background with the chosen loop and returns the target's bytes.
std::vector<unsigned char> drawn(bool wide, cairo_surface_t* image, const std::vector<Draw>& draws) {
    const bool was = use_wide_sampling(wide);
    qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 240));
    qel::CairoContext cr(cairo_create(target.get()));
    cairo_set_source_rgba(cr.get(), 0.3, 0.6, 0.2, 0.7);
    cairo_paint(cr.get());
    for (const Draw& d : draws) {
        cairo_save(cr.get());
        if (d.clipped) {
            cairo_rectangle(cr.get(), d.tx - 20, d.ty - 30, 40, 45);
            cairo_clip(cr.get());
        }
        cairo_translate(cr.get(), d.tx, d.ty);
        cairo_rotate(cr.get(), d.angle);
        cairo_scale(cr.get(), d.scale_x, d.scale_y);
        const double w = d.bounds.x1 - d.bounds.x0, h = d.bounds.y1 - d.bounds.y0;
        cairo_rectangle(cr.get(), -w / 2, -h / 2, w, h);
        cairo_matrix_t to_image;
        cairo_matrix_init_translate(&to_image, d.bounds.x0 + w / 2, d.bounds.y0 + h / 2);
        EXPECT_TRUE(composite_image_through_coverage(cr.get(), image, d.bounds, to_image, d.alpha)) << d.name;
        cairo_restore(cr.get());
    }
    cairo_surface_flush(target.get());
    const auto* bytes = cairo_image_surface_get_data(target.get());
    std::vector<unsigned char> copy(bytes, bytes + cairo_image_surface_get_stride(target.get()) * 240);
    use_wide_sampling(was);
    return copy;
}

// The process takes the processor's wide loops unless told to keep to the portable ones, and the
// sampler follows that choice: the canvas's tests are run both ways.
TEST(WideLoops, AreTheProcessorsUnlessThePortableOnesAreAskedFor) {
    const char* portable = std::getenv("QEL_PORTABLE_LOOPS");
    if (portable != nullptr && *portable != '\0' && std::string_view(portable) != "0") {
        EXPECT_EQ(wide_loops(), WideLoops::kPortable);
        EXPECT_FALSE(wide_sampling_supported());
        EXPECT_FALSE(use_wide_sampling(true));
        EXPECT_FALSE(use_wide_sampling(true)) << "asked for, the wide loop is still not taken";
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    EXPECT_EQ(wide_loops() == WideLoops::kAvx2, __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_EQ(wide_loops(), WideLoops::kPortable);
#endif
    EXPECT_EQ(wide_sampling_supported(), avx2_loops());
}

TEST(ImageSampling, TheWideLoopLaysTheBaselineLoopsBytes) {
    if (!wide_sampling_supported()) GTEST_SKIP() << "this processor has no AVX2";
    const PixelBounds whole{0, 0, 61, 47};
    const std::vector<Draw> draws = {
        {"turned a little", 0.35, 1, 1, 60, 50, 1, whole, false},
        {"turned steeply, enlarged", -1.2, 1.7, 1.4, 160, 60, 1, whole, false},
        {"turned half over, shrunk, half transparent", 3.0, 0.8, 0.6, 260, 50, 0.5, whole, false},
        {"a quarter turn", std::numbers::pi / 2, 1, 1, 60, 150, 1, whole, false},
        // Upright with the rows on whole pixels: every vertical weight is a whole one, the case the
        // wide loop's byte multiply-add cannot hold as a signed byte.
        {"upright between columns", 0, 1.3, 1, 150.3, 150.5, 1, whole, false},
        {"upright between rows", 0, 1, 1.6, 240.5, 150.25, 0.8, whole, false},
        {"a tile of the image, turned", 0.8, 2, 2, 60, 200, 1, PixelBounds{10, 5, 29, 30}, false},
        {"clipped through its middle", -0.4, 1.5, 1.5, 200, 200, 1, whole, true},
    };
    for (const cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) {
        const qel::CairoSurface image = noise_image(format);
        const std::vector<unsigned char> wide = drawn(true, image.get(), draws);
        const std::vector<unsigned char> baseline = drawn(false, image.get(), draws);
        std::size_t apart = 0;
        for (std::size_t i = 0; i < wide.size(); ++i) apart += wide[i] != baseline[i] ? 1 : 0;
        EXPECT_EQ(apart, 0u) << (format == CAIRO_FORMAT_RGB24 ? "RGB24" : "ARGB32") << " image";
        // The draws reached the target: a loop that laid nothing would agree with itself.
        std::size_t changed = 0;
        for (std::size_t i = 0; i + 4 <= wide.size(); i += 4) {
            changed += std::memcmp(&wide[i], &wide[0], 4) != 0 ? 1 : 0;
        }
        EXPECT_GT(changed, 20000u);
    }
}

// A part sampled from its padded copy lays the bytes it lays sampled within its image: the samples
// along its edges read the copy's border where they took the edge pixels again, turned, upright
// between pixels, enlarged or shrunk, opaque or not, clipped or not, with either loop.
TEST(ImageSampling, APaddedCopyLaysThePartsOwnBytes) {
    const PixelBounds tile{10, 5, 29, 30};
    const std::vector<Draw> draws = {
        {"turned a little", 0.35, 1, 1, 60, 50, 1, tile, false},
        {"turned steeply, enlarged", -1.2, 2.7, 2.4, 160, 60, 1, tile, false},
        {"turned half over, shrunk, half transparent", 3.0, 0.8, 0.6, 260, 50, 0.5, tile, false},
        {"upright between pixels", 0, 1.3, 1.6, 150.3, 150.5, 0.8, tile, false},
        {"a quarter turn", std::numbers::pi / 2, 3, 3, 60, 170, 1, tile, false},
        {"clipped through its middle", -0.4, 2.5, 2.5, 200, 200, 1, tile, true},
    };
    for (const bool wide : {true, false}) {
        for (const cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) {
            const qel::CairoSurface image = noise_image(format);
            const qel::CairoSurface padded = padded_copy(image.get(), tile);
            ASSERT_TRUE(padded);
            ASSERT_EQ(cairo_image_surface_get_width(padded.get()), tile.x1 - tile.x0 + 2);
            std::vector<Draw> from_copy = draws;
            for (Draw& d : from_copy) d.bounds = PixelBounds{1, 1, tile.x1 - tile.x0 + 1, tile.y1 - tile.y0 + 1, true};
            const std::vector<unsigned char> within = drawn(wide, image.get(), draws);
            const std::vector<unsigned char> copied = drawn(wide, padded.get(), from_copy);
            std::size_t apart = 0;
            for (std::size_t i = 0; i < within.size(); ++i) apart += within[i] != copied[i] ? 1 : 0;
            EXPECT_EQ(apart, 0u) << (format == CAIRO_FORMAT_RGB24 ? "RGB24" : "ARGB32") << (wide ? ", wide" : "");
        }
    }
}

// A turned, scaled and moved rectangle's coverage handed out row by row, against cairo's own fill
// of it into a cleared A8 mask (the mask the sampler laid turned images through), on surfaces of one
// and two pixels a unit, within a clipping rectangle or none.
struct Outline {
    const char* name;
    double angle, width, height, tx, ty, alpha;
    bool clipped;
    int most_apart;  // steps of coverage at any pixel
};

struct CoverageApart {
    int worst = 0;    // steps of coverage, at any pixel
    int apart = 0;    // pixels more than one step apart
    int covered = 0;  // pixels cairo covers at all
    int inside = 0;   // pixels apart at all where cairo covers the pixel as its four neighbours
};

CoverageApart coverage_against_cairo(const Outline& o, int density) {
    const int size = 160 * density;
    qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    cairo_surface_set_device_scale(target.get(), density, density);
    qel::CairoContext cr(cairo_create(target.get()));
    auto clip = [&o](cairo_t* c) {
        if (!o.clipped) return;
        // On whole pixels, as the sampler takes a clip.
        cairo_rectangle(c, std::round(o.tx) - 20, std::round(o.ty) - 25, 40, 45);
        cairo_clip(c);
    };
    clip(cr.get());
    cairo_translate(cr.get(), o.tx, o.ty);
    cairo_rotate(cr.get(), o.angle);
    cairo_rectangle(cr.get(), -o.width / 2, -o.height / 2, o.width, o.height);
    cairo_identity_matrix(cr.get());
    PixelTarget on;
    EXPECT_TRUE(plain_pixel_target(cr.get(), on));

    qel::CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, size, size));
    {
        qel::CairoContext shape(cairo_create(mask.get()));
        cairo_scale(shape.get(), density, density);
        clip(shape.get());
        cairo_path_t* path = cairo_copy_path(cr.get());
        cairo_append_path(shape.get(), path);
        cairo_path_destroy(path);
        cairo_set_source_rgba(shape.get(), 0, 0, 0, o.alpha);
        cairo_set_operator(shape.get(), CAIRO_OPERATOR_SOURCE);
        cairo_fill(shape.get());
    }
    cairo_surface_flush(mask.get());

    std::vector<int> got(static_cast<std::size_t>(size) * size, 0);
    int rows = 0, last_y = -1;
    bool in_order = true;
    auto sink = [&](const CoverageRow& row) {
        ++rows;
        in_order = in_order && row.y > last_y && row.first < row.end;
        last_y = row.y;
        for (int i = row.first; i < row.end; ++i) {
            const int x = row.left + i;
            ASSERT_TRUE(x >= 0 && x < size && row.y >= 0 && row.y < size) << o.name << " at " << x << "," << row.y;
            got[static_cast<std::size_t>(row.y * size + x)] = row.bytes[i];
        }
    };
    double clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    cairo_clip_extents(cr.get(), &clip_x0, &clip_y0, &clip_x1, &clip_y1);
    const auto alpha = static_cast<unsigned>(static_cast<std::uint32_t>(o.alpha * 65535.0 + 0.5) >> 8);
    EXPECT_TRUE(cover_outline_rows(cr.get(), on, std::max(0, static_cast<int>(clip_x0 * density)),
                                   std::max(0, static_cast<int>(clip_y0 * density)),
                                   std::min(size, static_cast<int>(clip_x1 * density)),
                                   std::min(size, static_cast<int>(clip_y1 * density)), alpha, sink))
        << o.name;
    EXPECT_TRUE(in_order) << o.name << ": each row once, top to bottom, none empty";
    EXPECT_GT(rows, 0) << o.name;
    // The path is left for the caller.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_fill_extents(cr.get(), &x0, &y0, &x1, &y1);
    EXPECT_LT(x0, x1) << o.name;

    CoverageApart apart;
    const unsigned char* bytes = cairo_image_surface_get_data(mask.get());
    const int stride = cairo_image_surface_get_stride(mask.get());
    auto cairos = [&](int x, int y) {
        return x < 0 || y < 0 || x >= size || y >= size ? 0 : static_cast<int>(bytes[y * stride + x]);
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int want = cairos(x, y), have = got[static_cast<std::size_t>(y * size + x)];
            const int d = std::abs(want - have);
            apart.worst = std::max(apart.worst, d);
            apart.apart += d > 1 ? 1 : 0;
            apart.covered += want > 0 ? 1 : 0;
            const bool flat = cairos(x - 1, y) == want && cairos(x + 1, y) == want && cairos(x, y - 1) == want &&
                              cairos(x, y + 1) == want;
            apart.inside += flat && d != 0 ? 1 : 0;
        }
    }
    return apart;
}

// Each row's inside is covered wholly and its outside not at all, as cairo covers them; the pixels
// its edges pass through take the area of the outline within each. cairo covers an upright
// rectangle by its area too, to its fixed point's rounding: a step apart at most. A turned one it
// reads on a grid of fifteen rows a pixel: its edge pixels stay within a grid row of cairo's
// coverage (seventeen steps), most within a step. Measured here: at most 16 steps apart, and 10 in
// 100 covered pixels (all edge pixels) more than one step apart at most.
TEST(ImageSampling, RowCoverageIsCairosFillOfAConvexOutline) {
    const std::vector<Outline> outlines = {
        {"turned a little", 0.3, 64, 16, 50.25, 40.5, 1, false, 17},
        {"turned steeply, half transparent", -1.2, 60, 30, 80.4, 70.3, 0.5, false, 17},
        {"a card's tilt", 8 * std::numbers::pi / 180, 70, 100, 80.3, 80.1, 1, false, 17},
        {"squashed to a sliver", 0.4, 6.3, 58, 110.3, 110.6, 1, false, 17},
        {"clipped through its middle", -0.4, 60, 50, 80, 80, 0.8, true, 17},
        {"past the target's edge", 0.7, 90, 40, 150.5, 10.2, 1, false, 17},
        {"upright between pixels", 0, 48.3, 11.7, 40.5, 120.25, 1, false, 1},
        {"upright, translucent, clipped", 0, 61.37, 27.71, 70.13, 60.77, 0.6, true, 1},
        {"a quarter turn between pixels", std::numbers::pi / 2, 40.6, 20.3, 120.2, 40.7, 1, false, 1},
    };
    for (const int density : {1, 2}) {
        for (const Outline& o : outlines) {
            const CoverageApart apart = coverage_against_cairo(o, density);
            EXPECT_LE(apart.worst, o.most_apart) << o.name << " at " << density << " pixels a unit";
            EXPECT_EQ(apart.inside, 0) << o.name << " at " << density << " pixels a unit";
            EXPECT_LE(apart.apart * 8, apart.covered)
                << o.name << " at " << density << " pixels a unit: " << apart.apart << " of " << apart.covered;
            EXPECT_GT(apart.covered, 100) << o.name;
        }
    }
}

// Sprites drawn again at the same place within a pixel are laid from the pixels kept for that
// place with the image: the target's bytes are those of sampling each draw afresh, whatever lay
// under it, at any scale and opacity, cut by a clip or by the target's edge, or on whole pixels.
struct Placed {
    const char* name;
    double x, y, scale_x, scale_y, alpha;
    int clipped_from = 3;  // of the three places, those from this one on are clipped
};

// Every case at three places whole pixels apart, overlapping one another, onto a translucent
// background. `fresh`: each draw from a padded copy of its own, which keeps nothing yet.
std::vector<unsigned char> placed_draws(bool wide, cairo_surface_t* image, bool fresh,
                                        const std::vector<Placed>& cases) {
    const bool was = use_wide_sampling(wide);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const qel::CairoSurface shared = padded_copy(image, PixelBounds{0, 0, w, h});
    qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 240));
    qel::CairoContext cr(cairo_create(target.get()));
    cairo_set_source_rgba(cr.get(), 0.3, 0.6, 0.2, 0.7);
    cairo_paint(cr.get());
    for (const Placed& c : cases) {
        int place = 0;
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{17, 9}, std::pair{34, 23}}) {
            const qel::CairoSurface own = fresh ? padded_copy(image, PixelBounds{0, 0, w, h}) : qel::CairoSurface();
            cairo_save(cr.get());
            if (place++ >= c.clipped_from) {
                cairo_rectangle(cr.get(), std::floor(c.x) + dx + 9, 0, 320, 240);
                cairo_clip(cr.get());
            }
            cairo_translate(cr.get(), c.x + dx, c.y + dy);
            cairo_scale(cr.get(), c.scale_x, c.scale_y);
            cairo_rectangle(cr.get(), 0, 0, w, h);
            cairo_matrix_t to_image;
            cairo_matrix_init_translate(&to_image, 1, 1);
            EXPECT_TRUE(composite_image_through_coverage(cr.get(), fresh ? own.get() : shared.get(),
                                                         PixelBounds{1, 1, w + 1, h + 1, true}, to_image, c.alpha))
                << c.name;
            cairo_restore(cr.get());
        }
    }
    cairo_surface_flush(target.get());
    const auto* bytes = cairo_image_surface_get_data(target.get());
    std::vector<unsigned char> copy(bytes, bytes + cairo_image_surface_get_stride(target.get()) * 240);
    use_wide_sampling(was);
    return copy;
}

TEST(ImageSampling, ASpriteMetAgainAtItsPlaceLaysTheSamplersBytes) {
    const std::vector<Placed> cases = {
        {"a quarter pixel in, at its size", 10.25, 20.75, 1, 1, 1},
        {"shrunk, between pixels", 100.5, 30.25, 0.58, 0.58, 1},
        // The same edges at cairo's 256ths of a pixel, its rows' points rounded apart down the image.
        {"a hair off a place met before", 100.5, 90.250003, 0.58, 0.58, 1},
        {"nearly its size, the rows' rounding its own", 12.25, 120.75, 1.0001, 0.9999, 1},
        {"enlarged and half transparent", 150.75, 100.5, 1.3, 1.2, 0.5},
        {"on whole pixels", 40, 150, 1, 1, 1},
        {"cut by a clip", 200.25, 20.5, 0.7, 0.7, 1, 0},
        {"met whole, then cut by a clip", 190.75, 60.25, 0.8, 0.8, 1, 2},
        {"met whole, then reaching past the target's edge", 250.5, 180.25, 0.9, 0.9, 1},
        {"enlarged, met whole, then cut by a clip", 20.5, 60.75, 1.4, 1.4, 1, 2},
    };
    for (const bool wide : {true, false}) {
        if (wide && !wide_sampling_supported()) continue;
        for (const char* kind : {"ARGB32", "RGB24", "soft disc"}) {
            const qel::CairoSurface image =
                kind[0] == 's' ? soft_disc_image()
                               : noise_image(kind[0] == 'R' ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
            const std::vector<unsigned char> afresh = placed_draws(wide, image.get(), true, cases);
            const std::vector<unsigned char> kept = placed_draws(wide, image.get(), false, cases);
            std::size_t apart = 0;
            for (std::size_t i = 0; i < afresh.size(); ++i) apart += afresh[i] != kept[i] ? 1 : 0;
            EXPECT_EQ(apart, 0u) << kind << (wide ? ", wide" : "");
        }
    }
}

// The third draw at a place is laid from what the second sampled, not from the image: one whose
// pixels changed behind cairo's back still shows them as they were there, and as they are now at a
// place met for the first time. (What the kept pixels hold is the test above.)
TEST(ImageSampling, APlaceMetTwiceIsLaidFromItsKeptPixels) {
    const qel::CairoSurface image = noise_image(CAIRO_FORMAT_ARGB32);
    const qel::CairoSurface padded = padded_copy(image.get(), PixelBounds{0, 0, 61, 47});
    qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 240));
    qel::CairoContext cr(cairo_create(target.get()));
    auto draw = [&](double x, double y) {
        cairo_save(cr.get());
        cairo_translate(cr.get(), x, y);
        cairo_rectangle(cr.get(), 0, 0, 61, 47);
        cairo_matrix_t to_image;
        cairo_matrix_init_translate(&to_image, 1, 1);
        EXPECT_TRUE(
            composite_image_through_coverage(cr.get(), padded.get(), PixelBounds{1, 1, 62, 48, true}, to_image, 1));
        cairo_restore(cr.get());
    };
    draw(10.25, 10.5);
    draw(90.25, 10.5);
    // The image's pixels cleared: it shows nothing now.
    cairo_surface_flush(padded.get());
    std::memset(cairo_image_surface_get_data(padded.get()), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(padded.get())) * 49);
    cairo_surface_mark_dirty(padded.get());
    auto inked = [&](int x0, int y0) {
        cairo_surface_flush(target.get());
        const unsigned char* bytes = cairo_image_surface_get_data(target.get());
        const int stride = cairo_image_surface_get_stride(target.get());
        int count = 0;
        for (int y = y0; y < y0 + 47; ++y) {
            for (int x = x0; x < x0 + 61; ++x) {
                std::uint32_t p = 0;
                std::memcpy(&p, bytes + y * stride + 4 * x, 4);
                count += p != 0 ? 1 : 0;
            }
        }
        return count;
    };
    draw(170.25, 110.5);
    EXPECT_GT(inked(170, 110), 2000) << "laid from the kept pixels";
    draw(20.75, 110.25);
    EXPECT_EQ(inked(20, 110), 0) << "a new place samples the image as it is";
}

// A reduced copy is each block's mean, rounded half up, channel by channel, the part's last column
// and row taken again where a block reaches past them: blocks a sprite's copy sums a block at a
// time come out as those summed a channel at a time.
TEST(ReducedCopies, EachPixelIsItsBlocksRoundedMean) {
    struct Case {
        cairo_format_t format;
        PixelBounds bounds;
        int level_x, level_y;
    };
    const std::vector<Case> cases = {
        {CAIRO_FORMAT_ARGB32, {0, 0, 61, 47}, 1, 1}, {CAIRO_FORMAT_ARGB32, {3, 2, 60, 45}, 1, 1},
        {CAIRO_FORMAT_ARGB32, {1, 1, 60, 46}, 2, 2}, {CAIRO_FORMAT_ARGB32, {5, 0, 58, 47}, 1, 3},
        {CAIRO_FORMAT_ARGB32, {0, 4, 61, 43}, 2, 1}, {CAIRO_FORMAT_ARGB32, {2, 2, 61, 47}, 2, 5},
        {CAIRO_FORMAT_ARGB32, {7, 3, 10, 30}, 2, 2}, {CAIRO_FORMAT_ARGB32, {0, 0, 61, 47}, 3, 3},
        {CAIRO_FORMAT_ARGB32, {0, 0, 61, 47}, 0, 2}, {CAIRO_FORMAT_ARGB32, {0, 0, 61, 47}, 2, 7},
        {CAIRO_FORMAT_RGB24, {1, 1, 60, 46}, 1, 1},  {CAIRO_FORMAT_RGB24, {0, 0, 61, 47}, 2, 2},
    };
    for (const Case& c : cases) {
        const qel::CairoSurface image = noise_image(c.format);
        const qel::CairoSurface copy = reduced_copy(image.get(), c.bounds, c.level_x, c.level_y);
        ASSERT_TRUE(copy) << c.level_x << "," << c.level_y;
        const int block_x = 1 << c.level_x, block_y = 1 << c.level_y;
        const int width = (c.bounds.x1 - c.bounds.x0 + block_x - 1) / block_x;
        const int height = (c.bounds.y1 - c.bounds.y0 + block_y - 1) / block_y;
        ASSERT_EQ(cairo_image_surface_get_width(copy.get()), width);
        ASSERT_EQ(cairo_image_surface_get_height(copy.get()), height);
        const auto* from = cairo_image_surface_get_data(image.get());
        const int from_stride = cairo_image_surface_get_stride(image.get());
        const auto* to = cairo_image_surface_get_data(copy.get());
        const int to_stride = cairo_image_surface_get_stride(copy.get());
        int apart = 0;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                std::uint32_t expected = 0;
                for (int channel = 0; channel < 4; ++channel) {
                    std::uint32_t sum = 0;
                    for (int k = 0; k < block_y; ++k) {
                        for (int j = 0; j < block_x; ++j) {
                            const int x = std::min(c.bounds.x0 + column * block_x + j, c.bounds.x1 - 1);
                            const int y = std::min(c.bounds.y0 + row * block_y + k, c.bounds.y1 - 1);
                            std::uint32_t p = 0;
                            std::memcpy(&p, from + y * from_stride + 4 * x, 4);
                            if (c.format == CAIRO_FORMAT_RGB24) p |= 0xff000000u;
                            sum += (p >> (8 * channel)) & 0xff;
                        }
                    }
                    const int shift = c.level_x + c.level_y;
                    expected |= ((sum + ((1u << shift) >> 1)) >> shift) << (8 * channel);
                }
                std::uint32_t got = 0;
                std::memcpy(&got, to + row * to_stride + 4 * column, 4);
                apart += got != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(apart, 0) << "levels " << c.level_x << "," << c.level_y << " from column " << c.bounds.x0;
    }
}

}  // namespace
}  // namespace qel_raster::detail
