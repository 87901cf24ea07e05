// The image sampler's wide loop against its baseline one: the same bytes for every draw.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "../src/image_sampling.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_toolkit_gtk::detail {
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

}  // namespace
}  // namespace qel_toolkit_gtk::detail
