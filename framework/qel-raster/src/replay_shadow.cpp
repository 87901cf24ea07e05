// Shadows: the record is drawn once more into an alpha mask at the target's device resolution,
// blurred there and painted in the shadow colour, moved by the shadow offset.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cairo_safe.hpp"
#include "clip_watch.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_raster/replay.hpp"

namespace qel_raster {

namespace {

// Box reaches beyond this leave every output below one half, the same as any larger reach.
constexpr double kMaxBoxReach = 1099511627776.0;

// The number of box passes' width that approximates a Gaussian of `sigma`.
double box_size(double sigma) { return std::floor(3 * sigma * std::sqrt(2 * std::numbers::pi) / 4 + 0.5); }

// How far the blur carries ink beyond its edge, in pixels.
double blur_spread(double sigma) {
    if (!(sigma > 0)) return 0;
    if (sigma < 2) return std::fmax(std::ceil(3 * sigma), 1);
    double n = box_size(sigma);
    return n < 2 ? 0 : 3 * std::floor(n / 2);
}

// One line of the image: `count` pixels `step` bytes apart.
struct Line {
    std::uint8_t* first;
    std::size_t count;
    std::size_t step;
    std::uint8_t& operator[](std::size_t i) const { return first[i * step]; }
};

std::uint8_t to_pixel(double value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0)); }

void gaussian_line(const Line& line, const std::vector<double>& kernel, std::vector<double>& scratch) {
    auto radius = static_cast<std::ptrdiff_t>(kernel.size() / 2);
    auto count = static_cast<std::ptrdiff_t>(line.count);
    scratch.assign(line.count, 0);
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        double sum = 0;
        for (std::ptrdiff_t k = -radius; k <= radius; ++k) {
            std::ptrdiff_t j = i + k;
            if (j >= 0 && j < count)
                sum += kernel[static_cast<std::size_t>(k + radius)] * line[static_cast<std::size_t>(j)];
        }
        scratch[static_cast<std::size_t>(i)] = sum;
    }
    for (std::size_t i = 0; i < line.count; ++i) line[i] = to_pixel(scratch[i]);
}

// Each output is the mean of the window from `left` pixels before to `right` after, rounded to the
// nearest whole level (halves up); pixels beyond the line's ends count as 0. The sums are whole
// numbers and the mean a whole-number division, the same bytes as the mean taken in doubles and
// rounded: a shadow as large as the frame blurs six such passes over every pixel, and this is the
// cost of a frame that has one.
void box_line(const Line& line, std::size_t left, std::size_t right, std::vector<std::uint64_t>& prefix) {
    const std::size_t count = line.count, step = line.step;
    prefix.resize(count + 1);
    std::uint64_t* const sums = prefix.data();
    std::uint8_t* const first = line.first;
    sums[0] = 0;
    for (std::size_t i = 0, at = 0; i < count; ++i, at += step) sums[i + 1] = sums[i] + first[at];
    // At most 2 × 2^40 + 1 pixels a window, so that twice a sum of them stays well within 64 bits.
    const std::uint64_t size = static_cast<std::uint64_t>(left) + static_cast<std::uint64_t>(right) + 1;
    for (std::size_t i = 0, at = 0; i < count; ++i, at += step) {
        const std::size_t begin = i > left ? i - left : 0;
        const std::size_t end = right < count - i ? i + right + 1 : count;
        first[at] = static_cast<std::uint8_t>((2 * (sums[end] - sums[begin]) + size) / (2 * size));
    }
}

template <class F>
void for_each_line(std::uint8_t* pixels, int width, int height, int stride, bool rows, F&& f) {
    if (rows) {
        for (int y = 0; y < height; ++y) {
            f(Line{pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                   static_cast<std::size_t>(width), 1});
        }
    } else {
        for (int x = 0; x < width; ++x) {
            f(Line{pixels + x, static_cast<std::size_t>(height), static_cast<std::size_t>(stride)});
        }
    }
}

void draw_shadow(cairo_t* cr, const DrawRecord& record, std::string_view string, const PendingModifiers& pending,
                 const ShadowState& shadow, const cairo_matrix_t& base, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return;
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    cairo_matrix_t scaling;
    cairo_matrix_init_scale(&scaling, scale, scale);
    cairo_matrix_t device;
    cairo_matrix_multiply(&device, &current, &scaling);
    if (!detail::matrix_is_usable(device)) return;

    qel::CairoSurface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    if (cairo_surface_status(recording.get()) != CAIRO_STATUS_SUCCESS) return;
    {
        qel::CairoContext recorder(detail::create_watched(recording.get()));
        if (cairo_status(recorder.get()) != CAIRO_STATUS_SUCCESS) return;
        cairo_set_matrix(recorder.get(), &device);
        draw_record_plain(recorder.get(), record, string, pending);
    }
    double ink_x, ink_y, ink_width, ink_height;
    cairo_recording_surface_ink_extents(recording.get(), &ink_x, &ink_y, &ink_width, &ink_height);
    if (!(ink_width > 0 && ink_height > 0)) return;

    double determinant = base.xx * base.yy - base.yx * base.xy;
    double radius = shadow.blur * std::sqrt(std::fabs(determinant)) * scale;
    // The mask grows with the blur, and its cost with it; past the cap a shadow looks no different.
    if (radius > kMaxShadowBlurRadius) radius = kMaxShadowBlurRadius;
    double sigma = radius / 2;
    double padding = shadow_mask_padding(radius);
    double offset_x = shadow.offset_x, offset_y = shadow.offset_y;
    cairo_matrix_transform_distance(&base, &offset_x, &offset_y);
    offset_x *= scale;
    offset_y *= scale;

    double left = ink_x, top = ink_y, right = ink_x + ink_width, bottom = ink_y + ink_height;
    // Only the part that can show through the clip, moved back by the offset, needs a mask. The
    // clip is asked for on the device: under a matrix that all but flattens an axis its extents in
    // the user's space are infinite, and the mask was then made over all the shape's ink, however
    // far off the target (a shape 30,000 pixels away blurred 10 million pixels, 1.6 s).
    double clip[4];
    {
        const std::uint64_t saved = detail::save_watched(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &clip[0], &clip[1], &clip[2], &clip[3]);
        detail::restore_watched(cr, saved);
    }
    if (std::all_of(std::begin(clip), std::end(clip), [](double v) { return std::isfinite(v); })) {
        left = std::fmax(left, clip[0] * scale - offset_x - padding);
        top = std::fmax(top, clip[1] * scale - offset_y - padding);
        right = std::fmin(right, clip[2] * scale - offset_x + padding);
        bottom = std::fmin(bottom, clip[3] * scale - offset_y + padding);
    }
    left = std::floor(left - padding);
    top = std::floor(top - padding);
    right = std::ceil(right + padding);
    bottom = std::ceil(bottom + padding);
    double width = right - left, height = bottom - top;
    if (!(width >= 1 && height >= 1) || width * height > kMaxShadowPixels) return;

    qel::CairoSurface mask(
        cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
    {
        qel::CairoContext painter(detail::create_watched(mask.get()));
        if (cairo_status(painter.get()) != CAIRO_STATUS_SUCCESS) return;
        cairo_set_source_surface(painter.get(), recording.get(), -left, -top);
        cairo_paint(painter.get());
    }
    {
        WritingPixels writing(mask.get());
        const int stride = writing.stride();
        std::uint8_t* data = writing.data();
        if (data == nullptr) {
            writing.wrote_nothing();
            return;
        }
        blur_alpha({data, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)}, static_cast<int>(width),
                   static_cast<int>(height), stride, sigma);
    }

    const std::uint64_t saved = detail::save_watched(cr);
    cairo_matrix_t unscaled;
    cairo_matrix_init_scale(&unscaled, 1 / scale, 1 / scale);
    cairo_set_matrix(cr, &unscaled);
    detail::set_source_packed(cr, shadow.color);
    cairo_mask_surface(cr, mask.get(), left + offset_x, top + offset_y);
    detail::restore_watched(cr, saved);
}

}  // namespace

double shadow_mask_padding(double radius) { return blur_spread(radius / 2) + 1; }

void blur_alpha(std::span<std::uint8_t> pixels, int width, int height, int stride, double sigma) {
    if (width <= 0 || height <= 0 || !(sigma > 0) || stride < width) return;
    std::size_t needed =
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width);
    if (pixels.size() < needed) return;

    if (sigma < 2) {
        std::vector<double> scratch;
        auto radius = static_cast<int>(std::fmax(std::ceil(3 * sigma), 1));
        std::vector<double> kernel;
        double total = 0;
        for (int i = -radius; i <= radius; ++i) {
            kernel.push_back(std::exp(-(i * i) / (2 * sigma * sigma)));
            total += kernel.back();
        }
        for (double& weight : kernel) weight /= total;
        for (bool rows : {true, false}) {
            for_each_line(pixels.data(), width, height, stride, rows,
                          [&](const Line& line) { gaussian_line(line, kernel, scratch); });
        }
        return;
    }

    double n = box_size(sigma);
    if (n < 2) return;
    double t = std::fmin(std::floor(n / 2), kMaxBoxReach);
    double u = std::fmod(n, 2) == 0 ? t - 1 : t;
    if (n > 2 * kMaxBoxReach) u = t;
    // Whole numbers of pixels, at most kMaxBoxReach.
    const auto long_reach = static_cast<std::size_t>(t), short_reach = static_cast<std::size_t>(u);
    const std::size_t reaches[3][2] = {{long_reach, short_reach}, {short_reach, long_reach}, {long_reach, long_reach}};
    std::vector<std::uint64_t> prefix;
    for (bool rows : {true, false}) {
        for (const auto& reach : reaches) {
            for_each_line(pixels.data(), width, height, stride, rows,
                          [&](const Line& line) { box_line(line, reach[0], reach[1], prefix); });
        }
    }
}

void draw_record(cairo_t* cr, const DrawRecord& record, std::string_view string, const PendingModifiers& pending,
                 const ShadowState& shadow, const cairo_matrix_t& base, double scale) {
    if (shadow.on) draw_shadow(cr, record, string, pending, shadow, base, scale);
    draw_record_plain(cr, record, string, pending);
}

}  // namespace qel_raster
