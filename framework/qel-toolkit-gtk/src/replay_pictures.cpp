// A kept picture laid at rest on the target's own pixels, written straight into them. cairo lays
// such a picture through a rectangle fill with the picture as its source: several thousand
// instructions of set-up a picture (its clip, its composite rectangles, pixman's choice of loop)
// before pixman's loop, which a board of fifty resting pieces pays fifty times a frame. Here the
// clip is read once, and each pixel takes what pixman's OVER gives it: the source plus the target
// times the source's remaining alpha, with pixman's rounding and its sum held at 255 a channel, so
// the pixels are the same as cairo's.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QEL_WIDE_LAYING 1
#endif

#include "image_sampling.hpp"
#include "replay_internal.hpp"

namespace qel_toolkit_gtk::detail {

namespace {

// x·a/255 for each byte x of the pixel, rounded as pixman rounds it.
inline std::uint32_t times_alpha(std::uint32_t pixel, std::uint32_t a) {
    auto pair = [a](std::uint32_t p) {
        std::uint32_t t = p * a + 0x00800080u;
        t = ((t >> 8) & 0x00ff00ffu) + t;
        return (t >> 8) & 0x00ff00ffu;
    };
    return pair((pixel >> 8) & 0x00ff00ffu) << 8 | pair(pixel & 0x00ff00ffu);
}

// The byte-wise sum of two pixels, each channel held at 255.
inline std::uint32_t saturated_sum(std::uint32_t a, std::uint32_t b) {
    auto pair = [](std::uint32_t p, std::uint32_t q) {
        std::uint32_t t = p + q;
        t |= 0x01000100u - ((t >> 8) & 0x00ff00ffu);
        return t & 0x00ff00ffu;
    };
    return pair((a >> 8) & 0x00ff00ffu, (b >> 8) & 0x00ff00ffu) << 8 | pair(a & 0x00ff00ffu, b & 0x00ff00ffu);
}

inline std::uint32_t over_pixel(std::uint32_t source, std::uint32_t under) {
    const std::uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (source == 0) return under;
    return saturated_sum(source, times_alpha(under, 255 - alpha));
}

#if defined(QEL_WIDE_LAYING)
// The same eight pixels at a time where the processor has AVX2, in a function built for it alone
// and chosen at run time, as the program is built for any x86-64; the bytes are the same. Returns
// how many it laid: the rest, fewer than eight, are the narrow loop's.
[[gnu::target("avx2")]] int over_row_wide(std::uint32_t* out, const std::uint32_t* in, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i half = _mm256_set1_epi16(0x80), spread = _mm256_set1_epi16(0x101), full = _mm256_set1_epi16(0xff);
    // Each 16-bit lane of an unpacked pair of pixels given its pixel's alpha.
    const __m256i alpha_lanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                                 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    auto times_kept = [&](__m256i under, __m256i source) __attribute__((target("avx2"), always_inline)) {
        const __m256i kept = _mm256_xor_si256(_mm256_shuffle_epi8(source, alpha_lanes), full);
        return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(under, kept), half), spread);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(source, alphas), alphas)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), source);
            continue;
        }
        if (_mm256_testz_si256(source, source)) continue;
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        const __m256i low = times_kept(_mm256_unpacklo_epi8(under, zero), _mm256_unpacklo_epi8(source, zero));
        const __m256i high = times_kept(_mm256_unpackhi_epi8(under, zero), _mm256_unpackhi_epi8(source, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_adds_epu8(source, _mm256_packus_epi16(low, high)));
    }
    return i;
}

bool wide_laying() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}
#endif

}  // namespace

// One row of `count` premultiplied pixels laid over `out`; four at a time where SSE2 is, those
// all transparent left as they are and those all opaque copied.
void over_row(std::uint32_t* out, const std::uint32_t* in, int count) {
    int i = 0;
#if defined(QEL_WIDE_LAYING)
    if (count >= 8 && wide_laying()) i = over_row_wide(out, in, count);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i half = _mm_set1_epi16(0x80), spread = _mm_set1_epi16(0x101);
    // The alpha of each pixel in all four of its 16-bit lanes, less than 255.
    auto kept = [](__m128i x) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff);
        return _mm_xor_si128(a, _mm_set1_epi16(0xff));
    };
    auto times = [&](__m128i x, __m128i a) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, a), half), spread);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(source, alphas), alphas));
        if (opaque == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), source);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(source, zero)) == 0xffff) continue;
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i low = times(_mm_unpacklo_epi8(under, zero), kept(_mm_unpacklo_epi8(source, zero)));
        const __m128i high = times(_mm_unpackhi_epi8(under, zero), kept(_mm_unpackhi_epi8(source, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(source, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i) out[i] = over_pixel(in[i], out[i]);
}

bool PictureLaying::begin(cairo_t* cr, cairo_surface_t* picture) {
    target_ = nullptr;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || picture == nullptr ||
        cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    cairo_surface_t* const target = cairo_get_group_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || target == picture) {
        return false;
    }
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    if (offset_x != std::floor(offset_x) || offset_y != std::floor(offset_y) || std::fabs(offset_x) > 1e7 ||
        std::fabs(offset_y) > 1e7 || !(scale_x > 0) || !(scale_y > 0)) {
        return false;
    }
    // The clip, read under the identity, in the target's memory pixels: one rectangle on whole
    // pixels, or nothing at all, which lays nothing.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &ctm);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    double x0 = 0, y0 = 0, x1 = width, y1 = height;
    bool usable = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
    if (usable && clip->num_rectangles == 0) x1 = x0, y1 = y0;
    if (usable && clip->num_rectangles == 1) {
        const cairo_rectangle_t& rect = clip->rectangles[0];
        const double edges[4] = {rect.x * scale_x + offset_x, rect.y * scale_y + offset_y,
                                 (rect.x + rect.width) * scale_x + offset_x,
                                 (rect.y + rect.height) * scale_y + offset_y};
        for (const double edge : edges) {
            // A clip as wide as the target reads as a huge rectangle; its edges lie beyond the pixels.
            if (std::fabs(edge) < 1e7 && std::fabs(edge - std::round(edge)) > 1e-6) usable = false;
        }
        x0 = std::fmax(x0, std::round(edges[0])), y0 = std::fmax(y0, std::round(edges[1]));
        x1 = std::fmin(x1, std::round(edges[2])), y1 = std::fmin(y1, std::round(edges[3]));
    }
    cairo_rectangle_list_destroy(clip);
    if (!usable) return false;
    cairo_surface_flush(target);
    cairo_surface_flush(picture);
    pixels_ = cairo_image_surface_get_data(target);
    source_ = cairo_image_surface_get_data(picture);
    if (pixels_ == nullptr || source_ == nullptr) return false;
    stride_ = cairo_image_surface_get_stride(target);
    source_stride_ = cairo_image_surface_get_stride(picture);
    source_width_ = cairo_image_surface_get_width(picture);
    source_height_ = cairo_image_surface_get_height(picture);
    offset_x_ = static_cast<int>(offset_x), offset_y_ = static_cast<int>(offset_y);
    x0_ = static_cast<int>(x0), y0_ = static_cast<int>(y0);
    x1_ = static_cast<int>(std::fmax(x1, x0)), y1_ = static_cast<int>(std::fmax(y1, y0));
    target_ = target;
    return true;
}

void PictureLaying::lay(int x, int y, int left, int top, int right, int bottom, bool copy) {
    if (target_ == nullptr) return;
    // In memory pixels: the rectangle within the clip, and the part of it the picture covers.
    const std::int64_t px = static_cast<std::int64_t>(x) + offset_x_, py = static_cast<std::int64_t>(y) + offset_y_;
    const std::int64_t l = std::max<std::int64_t>(static_cast<std::int64_t>(left) + offset_x_, x0_);
    const std::int64_t t = std::max<std::int64_t>(static_cast<std::int64_t>(top) + offset_y_, y0_);
    const std::int64_t r = std::min<std::int64_t>(static_cast<std::int64_t>(right) + offset_x_, x1_);
    const std::int64_t b = std::min<std::int64_t>(static_cast<std::int64_t>(bottom) + offset_y_, y1_);
    if (l >= r || t >= b) return;
    const std::int64_t pl = std::clamp(px, l, r), pr = std::clamp(px + source_width_, pl, r);
    const std::int64_t pt = std::clamp(py, t, b), pb = std::clamp(py + source_height_, pt, b);
    auto clear = [](std::uint32_t* out, std::int64_t count) {
        if (count > 0) std::memset(out, 0, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
    };
    for (std::int64_t row = t; row < b; ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(pixels_ + row * stride_);
        // Beyond the picture its source is clear: a copy clears the target there, a blend leaves it.
        if (row < pt || row >= pb || pl == pr) {
            if (copy) clear(out + l, r - l);
            continue;
        }
        const auto* in = reinterpret_cast<const std::uint32_t*>(source_ + (row - py) * source_stride_) + (pl - px);
        const int count = static_cast<int>(pr - pl);
        if (copy) {
            clear(out + l, pl - l);
            std::memcpy(out + pl, in, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
            clear(out + pr, r - pr);
        } else {
            over_row(out + pl, in, count);
        }
    }
    // The rectangle is read in the target's units before its offset, as cairo adds that itself.
    cairo_surface_mark_dirty_rectangle(target_, static_cast<int>(l - offset_x_), static_cast<int>(t - offset_y_),
                                       static_cast<int>(r - l), static_cast<int>(b - t));
}

}  // namespace qel_toolkit_gtk::detail
