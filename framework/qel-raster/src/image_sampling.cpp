#include "image_sampling.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QEL_WIDE_SAMPLING 1
#endif
#include <atomic>

#include "clip_watch.hpp"
#include "drawing_context.hpp"
#include "pixel_kernels.hpp"
#include "qel_raster/writing_pixels.hpp"
#include "wide_loops.hpp"

namespace qel_raster::detail {

namespace {

// Four screens of 4K pixels: more than any window's box, less than an unbounded target's.
constexpr double kMostSampledPixels = 4.0 * 3840 * 2160;

bool is_rgb_image(cairo_surface_t* surface) {
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
}

// x·a/255 + y for the four channels, each held at 255, as pixman lays a pixel over another.
inline std::uint32_t times_byte_plus(std::uint32_t x, std::uint32_t a, std::uint32_t y) {
    return saturated_sum(times_alpha(x, a), y);
}

// The bilinear blend of four pixels for weights of 7 bits, truncated as pixman's does.
inline std::uint32_t bilinear(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, int distx,
                              int disty) {
    const std::uint64_t dx = static_cast<std::uint64_t>(distx) << 1, dy = static_cast<std::uint64_t>(disty) << 1;
    const std::uint64_t w11 = dx * dy, w10 = dx * (256 - dy), w01 = (256 - dx) * dy, w00 = (256 - dx) * (256 - dy);
    std::uint64_t f = (tl & 0xff0000ffull) * w00 + (tr & 0xff0000ffull) * w10 + (bl & 0xff0000ffull) * w01 +
                      (br & 0xff0000ffull) * w11;
    std::uint64_t r = f & 0x0000ff0000ff0000ull;
    auto red_green = [](std::uint32_t p) {
        const std::uint64_t v = p;
        return ((v << 16) & 0x000000ff00000000ull) | (v & 0x0000ff00ull);
    };
    f = red_green(tl) * w00 + red_green(tr) * w10 + red_green(bl) * w01 + red_green(br) * w11;
    r |= ((f >> 16) & 0x000000ff00000000ull) | (f & 0xff000000ull);
    return static_cast<std::uint32_t>(r >> 16);
}

// Lays the bilinear blend of four pixels, weighed by its coverage `m`, over `*out`.
#if defined(__SSE2__)
// Four channels at a time with pixman's arithmetic: the vertical pass at half the weights fits 16
// bits and the horizontal one sums in 32, with nothing rounded between them, so the sample is the
// scalar one's; the coverage and the laying over round each x·a/255 as pixman does.

// The weights of a 7-bit distance d as four pairs of 16-bit lanes (128 − d, d), for pmaddwd.
struct PairWeights {
    __m128i of[128];
    PairWeights() {
        for (int d = 0; d < 128; ++d) {
            of[d] = _mm_set1_epi32(
                static_cast<int>(static_cast<std::uint32_t>(d) << 16 | static_cast<std::uint32_t>(128 - d)));
        }
    }
};
const PairWeights kPairWeights;

// `upper` and `lower` hold the two pixels above the sample point and the two below it in their
// low eight bytes.
[[gnu::always_inline]] inline void lay_pairs(std::uint32_t* out, __m128i upper, __m128i lower, int distx, int disty,
                                             std::uint32_t m) {
    const __m128i zero = _mm_setzero_si128();
    // Each channel of the upper pixels beside the same channel of the lower ones, weighed down.
    const __m128i weights_down = kPairWeights.of[disty];
    const __m128i top = _mm_unpacklo_epi8(upper, zero);
    const __m128i bottom = _mm_unpacklo_epi8(lower, zero);
    const __m128i left_down = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), weights_down);
    const __m128i right_down = _mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), weights_down);
    // Left and right channels side by side, weighed across.
    const __m128i vertical = _mm_packs_epi32(left_down, right_down);
    const __m128i paired = _mm_unpacklo_epi16(vertical, _mm_srli_si128(vertical, 8));
    const __m128i weights = kPairWeights.of[distx];
    __m128i sample = _mm_packs_epi32(_mm_srli_epi32(_mm_madd_epi16(paired, weights), 14), zero);
    if (m != 255) sample = times_lanes(sample, _mm_set1_epi16(static_cast<short>(m)));
    const int alpha = _mm_extract_epi16(sample, 3);
    if (alpha == 255) {
        *out = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sample, zero)));
        return;
    }
    const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*out)), zero);
    const __m128i kept = times_lanes(under, _mm_set1_epi16(static_cast<short>(255 - alpha)));
    const __m128i laid = _mm_adds_epu8(_mm_packus_epi16(sample, zero), _mm_packus_epi16(kept, zero));
    *out = static_cast<std::uint32_t>(_mm_cvtsi128_si32(laid));
}
[[gnu::always_inline]] inline void lay_sample(std::uint32_t* out, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                                              std::uint32_t br, int distx, int disty, std::uint32_t m) {
    lay_pairs(out, _mm_set_epi32(0, 0, static_cast<int>(tr), static_cast<int>(tl)),
              _mm_set_epi32(0, 0, static_cast<int>(br), static_cast<int>(bl)), distx, disty, m);
}
#else
[[gnu::always_inline]] inline void lay_sample(std::uint32_t* out, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                                              std::uint32_t br, int distx, int disty, std::uint32_t m) {
    std::uint32_t s = bilinear(tl, tr, bl, br, distx, disty);
    if (m != 255) s = times_alpha(s, m);
    if (s == 0) return;
    const std::uint32_t a = s >> 24;
    *out = a == 255 ? s : times_byte_plus(*out, 255 - a, s);
}
#endif

#if defined(__SSE2__)
// The weights of a 7-bit distance d for the vertical pass, 128 − d in each 16-bit lane of
// `upper[d]` and d in each of `lower[d]`: entries of 16 bytes like kPairWeights', so that one byte
// offset, 16 d, finds a distance's weights in all three.
struct DownWeights {
    __m128i upper[128];
    __m128i lower[128];
    DownWeights() {
        for (int d = 0; d < 128; ++d) {
            upper[d] = _mm_set1_epi16(static_cast<short>(128 - d));
            lower[d] = _mm_set1_epi16(static_cast<short>(d));
        }
    }
};
const DownWeights kDownWeights;

[[gnu::always_inline]] inline __m128i weights_at(const __m128i* table, int offset) {
    return *reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(table) + offset);
}

// Lays two neighbouring pixels' samples at once, their upper left source pixels at `a` and `b`
// and their distances given as the byte offsets of their weights: the same arithmetic as
// lay_pairs, one register holding both. The vertical pass is exact in 16 bits (255 · 128 at
// most), and a coverage of 0 leaves its pixel as it was, so a pair is laid whole even where one
// of its pixels is uncovered.
// The vertical weights come as the pairs of registers kDownWeights holds for each pixel's distance.
template <bool opaque>
[[gnu::always_inline]] inline void lay_two(std::uint32_t* out, const unsigned char* a, const unsigned char* b,
                                           std::ptrdiff_t stride, int across_a, __m128i upper_a, __m128i lower_a,
                                           int across_b, __m128i upper_b, __m128i lower_b, std::uint32_t m_a,
                                           std::uint32_t m_b) {
    const __m128i zero = _mm_setzero_si128();
    // Each pixel's pairs loaded on their own and widened from there: loading the second pixel's
    // beside the first's costs a shuffle of its own, and shuffles, not arithmetic, bound this loop.
    auto widened = [zero](const unsigned char* p) {
        __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        if constexpr (opaque) pair = _mm_or_si128(pair, _mm_set1_epi32(static_cast<int>(0xff000000u)));
        return _mm_unpacklo_epi8(pair, zero);
    };
    const __m128i vertical_a =
        _mm_add_epi16(_mm_mullo_epi16(widened(a), upper_a), _mm_mullo_epi16(widened(a + stride), lower_a));
    const __m128i vertical_b =
        _mm_add_epi16(_mm_mullo_epi16(widened(b), upper_b), _mm_mullo_epi16(widened(b + stride), lower_b));
    // The left pixels of both, then the right ones; each channel of a left pixel beside the same
    // channel of its right one, weighed across.
    const __m128i left = _mm_unpacklo_epi64(vertical_a, vertical_b);
    const __m128i right = _mm_unpackhi_epi64(vertical_a, vertical_b);
    const __m128i sample_a =
        _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(left, right), weights_at(kPairWeights.of, across_a)), 14);
    const __m128i sample_b =
        _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(left, right), weights_at(kPairWeights.of, across_b)), 14);
    __m128i sample = _mm_packs_epi32(sample_a, sample_b);
    if ((m_a & m_b) != 255) {
        const auto ma = static_cast<short>(m_a), mb = static_cast<short>(m_b);
        sample = times_lanes(sample, _mm_set_epi16(mb, mb, mb, mb, ma, ma, ma, ma));
    }
    // 255 − alpha in each pixel's four lanes.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sample, 0xff), 0xff);
    const __m128i kept = _mm_xor_si128(alpha, _mm_set1_epi16(0xff));
    const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)), zero);
    // Both terms are at most 255: the pack holds their sum at 255 as a saturating byte add does.
    const __m128i laid = _mm_add_epi16(sample, times_lanes(under, kept));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(laid, zero));
}

// Lays `count` samples, two at a time, all of whose four pixels lie within the image: the point
// under the first at (x, y) in 16.16 fixed point. Within an image cairo can hold (under 2^15 pixels
// a side) such points fit 32 bits, and the steps wrap as the wider ones would.
template <bool opaque>
[[gnu::noinline]] void lay_inside(std::uint32_t* out, const unsigned char* cover, int count, std::uint32_t x,
                                  std::uint32_t y, std::uint32_t step_x, std::uint32_t step_y,
                                  const unsigned char* pixels, std::ptrdiff_t stride) {
    auto at = [pixels, stride](std::uint32_t px, std::uint32_t py) {
        return pixels + static_cast<std::ptrdiff_t>(py >> 16) * stride + 4 * static_cast<std::ptrdiff_t>(px >> 16);
    };
    // The byte offset of a point's weights in the tables: 16 times its distance of 7 bits.
    auto weights = [](std::uint32_t v) { return static_cast<int>((v >> 5) & 0x7f0); };
    for (int i = 0; i + 1 < count; i += 2) {
        const std::uint32_t m_a = cover[i], m_b = cover[i + 1];
        const std::uint32_t next_x = x + step_x, next_y = y + step_y;
        if ((m_a | m_b) != 0) {
            lay_two<opaque>(out + i, at(x, y), at(next_x, next_y), stride, weights(x),
                            weights_at(kDownWeights.upper, weights(y)), weights_at(kDownWeights.lower, weights(y)),
                            weights(next_x), weights_at(kDownWeights.upper, weights(next_y)),
                            weights_at(kDownWeights.lower, weights(next_y)), m_a, m_b);
        }
        x = next_x + step_x, y = next_y + step_y;
    }
}

// The same for a row of an unturned image (every sprite placed between pixels): its samples stay
// on one pair of the image's rows at one vertical distance, so the rows and their weights are
// found once for the row rather than for each pair.
template <bool opaque>
[[gnu::noinline]] void lay_inside_unturned(std::uint32_t* out, const unsigned char* cover, int count, std::uint32_t x,
                                           std::uint32_t y, std::uint32_t step_x, const unsigned char* pixels,
                                           std::ptrdiff_t stride) {
    const unsigned char* row = pixels + static_cast<std::ptrdiff_t>(y >> 16) * stride;
    const int down = static_cast<int>((y >> 5) & 0x7f0);
    const __m128i upper = weights_at(kDownWeights.upper, down), lower = weights_at(kDownWeights.lower, down);
    auto weights = [](std::uint32_t v) { return static_cast<int>((v >> 5) & 0x7f0); };
    for (int i = 0; i + 1 < count; i += 2) {
        const std::uint32_t m_a = cover[i], m_b = cover[i + 1];
        const std::uint32_t next_x = x + step_x;
        if ((m_a | m_b) != 0) {
            lay_two<opaque>(out + i, row + 4 * static_cast<std::ptrdiff_t>(x >> 16),
                            row + 4 * static_cast<std::ptrdiff_t>(next_x >> 16), stride, weights(x), upper, lower,
                            weights(next_x), upper, lower, m_a, m_b);
        }
        x = next_x + step_x;
    }
}
#endif

#if defined(QEL_WIDE_SAMPLING)
// The same samples four pixels at a time where the processor has AVX2, in functions built for it
// alone and chosen at run time, as the program is built for any x86-64. The bytes are the paired
// loop's: each sample is the same sum of exact products, only formed in another order. The loop
// keeps to work within each 128-bit half of its registers, one pixel's or two pixels' to a half:
// moving data between the halves takes several cycles each time, and the loop waits on it.
std::atomic<bool>& wide_sampling_on() {
    static std::atomic<bool> on(wide_sampling_supported());
    return on;
}

#define QEL_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline
#define QEL_WIDE_LAMBDA __attribute__((target("avx2"), always_inline))

QEL_WIDE __m256i broadcast_qword(const unsigned char* p) {
    long long v = 0;
    std::memcpy(&v, p, sizeof v);
    return _mm256_set1_epi64x(v);
}

// The four source pixels of two samples whose upper left ones are at `a` and `b`: each half of the
// register holds one sample's upper pair beside its lower pair, placed by blends where putting two
// samples' pairs in one register took a shuffle each.
template <bool opaque>
QEL_WIDE __m256i wide_quads(const unsigned char* a, const unsigned char* b, std::ptrdiff_t stride) {
    __m256i quad = _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
    quad = _mm256_blend_epi32(quad, broadcast_qword(a + stride), 0x0c);
    quad = _mm256_blend_epi32(quad, broadcast_qword(b), 0x30);
    quad = _mm256_blend_epi32(quad, broadcast_qword(b + stride), 0xc0);
    if constexpr (opaque) quad = _mm256_or_si256(quad, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    return quad;
}

// The bilinear samples of such a register's two, with their weights in the same halves: four 32-bit
// sums, one a channel, in each half. A byte shuffle sets each channel of each upper pixel beside the
// same channel below it, so that one multiply-add of bytes is the vertical pass; a second, of 16-bit
// lanes, is the horizontal one.
QEL_WIDE __m256i wide_samples(__m256i quad, __m256i down, __m256i across) {
    const __m256i beside = _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15, 0, 8, 4, 12, 1, 9, 5,
                                            13, 2, 10, 6, 14, 3, 11, 7, 15);
    const __m256i vertical = _mm256_abs_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(quad, beside), down));
    return _mm256_srli_epi32(_mm256_madd_epi16(vertical, across), 14);
}

// Lays `count` samples four at a time, as lay_inside does two, and returns how many it laid: the
// rest, fewer than four, are the paired loop's. The four points step together in one register,
// which gives their source pixels' offsets and their weights. Each group's source pixels are read
// while the group before it is worked out: the loop is bound by how long each group waits for its
// reads, not by its arithmetic.
template <bool opaque>
[[gnu::target("avx2"), gnu::noinline]] int lay_inside_wide(std::uint32_t* out, const unsigned char* cover, int count,
                                                           std::uint32_t x, std::uint32_t y, std::uint32_t step_x,
                                                           std::uint32_t step_y, const unsigned char* pixels,
                                                           std::ptrdiff_t stride) {
    // The offsets are worked out in 32-bit lanes.
    if (count < 4 || stride > 0x7fffffff / 32768) return 0;
    const __m256i alpha_lanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                                 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i cover_lanes = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 2, -1, 2, -1,
                                                 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1);
    const __m256i full = _mm256_set1_epi16(0xff);
    // The points of pixels 0, 1 in the low half and 2, 3 in the high one, each as x then y, worked
    // out in unsigned arithmetic, which wraps as the lanes do.
    auto lane = [](std::uint32_t v) { return static_cast<int>(v); };
    __m256i points = _mm256_setr_epi32(lane(x), lane(y), lane(x + step_x), lane(y + step_y), lane(x + 2 * step_x),
                                       lane(y + 2 * step_y), lane(x + 3 * step_x), lane(y + 3 * step_y));
    const int sx = lane(4 * step_x), sy = lane(4 * step_y);
    const __m256i steps = _mm256_setr_epi32(sx, sy, sx, sy, sx, sy, sx, sy);
    // A distance d's weights are d·m + c: (128 − d, d) in 16-bit lanes across, and in bytes, twice,
    // down. The multiply-add of bytes reads a weight as signed: 128, at d = 0, reads as −128, and
    // the sum's magnitude is then the sum.
    const __m256i weight_times =
        _mm256_setr_epi32(0xffff, 0xff00ff, 0xffff, 0xff00ff, 0xffff, 0xff00ff, 0xffff, 0xff00ff);
    const __m256i weight_plus = _mm256_setr_epi32(0x80, 0x800080, 0x80, 0x800080, 0x80, 0x800080, 0x80, 0x800080);
    const auto row = static_cast<int>(stride);
    const __m256i offset_times = _mm256_setr_epi32(4, row, 4, row, 4, row, 4, row);
    // The source pixels of the group at `at`: 0 and 2 in one register, 1 and 3 in the other, so that
    // their samples packed together lie as the pixels do in the row.
    __m256i quads_a, quads_b;
    auto read = [&](__m256i at) QEL_WIDE_LAMBDA {
        const __m256i parts = _mm256_mullo_epi32(_mm256_srli_epi32(at, 16), offset_times);
        // Each pixel's offset in the low 32 bits of its 64.
        const __m256i offsets = _mm256_add_epi32(parts, _mm256_srli_epi64(parts, 32));
        const __m128i low = _mm256_castsi256_si128(offsets), high = _mm256_extracti128_si256(offsets, 1);
        const unsigned char* p0 = pixels + static_cast<std::uint32_t>(_mm_cvtsi128_si32(low));
        const unsigned char* p1 = pixels + static_cast<std::uint32_t>(_mm_extract_epi32(low, 2));
        const unsigned char* p2 = pixels + static_cast<std::uint32_t>(_mm_cvtsi128_si32(high));
        const unsigned char* p3 = pixels + static_cast<std::uint32_t>(_mm_extract_epi32(high, 2));
        quads_a = wide_quads<opaque>(p0, p2, stride);
        quads_b = wide_quads<opaque>(p1, p3, stride);
    };
    read(points);
    int i = 0;
    for (; i + 3 < count; i += 4) {
        const __m256i at = points, quad_a = quads_a, quad_b = quads_b;
        points = _mm256_add_epi32(points, steps);
        if (i + 7 < count) read(points);
        std::uint32_t covers = 0;
        std::memcpy(&covers, cover + i, sizeof covers);
        if (covers == 0) continue;
        // Across then down for pixels 0, 1 in the low half and 2, 3 in the high one.
        const __m256i weights = _mm256_add_epi32(
            _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(at, 9), _mm256_set1_epi32(0x7f)), weight_times),
            weight_plus);
        __m256i sample = _mm256_packs_epi32(
            wide_samples(quad_a, _mm256_shuffle_epi32(weights, 0x55), _mm256_shuffle_epi32(weights, 0x00)),
            wide_samples(quad_b, _mm256_shuffle_epi32(weights, 0xff), _mm256_shuffle_epi32(weights, 0xaa)));
        if (covers != 0xffffffffu) {
            sample =
                wide_times_lanes(sample, _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(covers)), cover_lanes));
        }
        const __m256i kept = _mm256_xor_si256(_mm256_shuffle_epi8(sample, alpha_lanes), full);
        const __m256i under = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)));
        // Both terms are at most 255: the pack holds their sum at 255 as a saturating byte add does.
        const __m256i laid = _mm256_add_epi16(sample, wide_times_lanes(under, kept));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(laid, laid), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
    }
    return i;
}
#undef QEL_WIDE
#undef QEL_WIDE_LAMBDA
#endif

// Lays the samples of one row's run [first, end) of the coverage, the image point under the first
// at (vx, vy) in 16.16 fixed point less half a pixel and moving by (step_x, step_y) a pixel. An RGB24
// image's pixels are `opaque`: the byte cairo leaves unused is read as full alpha.
template <bool opaque>
[[gnu::noinline]] void lay_row(std::uint32_t* out, const unsigned char* cover, int first, int end, std::int64_t vx,
                               std::int64_t vy, std::int64_t step_x, std::int64_t step_y, const unsigned char* pixels,
                               std::ptrdiff_t stride, PixelBounds bounds) {
    const int x0 = bounds.x0, y0 = bounds.y0, last_x = bounds.x1 - 1, last_y = bounds.y1 - 1;
    // A row of an unturned image whose samples lie above its first row or on its last (the top
    // and bottom edges of every sprite placed between pixels) takes one row of pixels as both its
    // upper and lower ones. Read so, as a part one row high whose rows lie nowhere apart, the row
    // keeps its vertical weights and its columns within the bounds take the paired path below
    // rather than each clamping its own four pixels.
    if (step_y == 0 && ((vy >> 16) < y0 || (vy >> 16) >= last_y)) {
        const std::int64_t row = std::clamp<std::int64_t>(vy >> 16, y0, last_y);
        lay_row<opaque>(out, cover, first, end, vx, vy & 0xffff, step_x, 0, pixels + row * stride, 0,
                        PixelBounds{bounds.x0, 0, bounds.x1, 2, bounds.padded});
        return;
    }
    // A padded part's samples read the pixel beyond each edge as they lie: only those reaching
    // further take the edge pixels again one by one.
    const int pad = bounds.padded ? 1 : 0;
    const int read_x0 = x0 - pad, read_y0 = y0 - pad;
    const auto inner_x = static_cast<std::uint64_t>(last_x - x0 + 2 * pad);
    const auto inner_y = static_cast<std::uint64_t>(last_y - y0 + 2 * pad);
    const std::uint32_t alpha = opaque ? 0xff000000u : 0;
    // Whether the sample at (x, y) and its right and lower neighbours lie within what may be read.
    auto inside = [&](std::int64_t x, std::int64_t y) {
        return static_cast<std::uint64_t>((x >> 16) - read_x0) < inner_x &&
               static_cast<std::uint64_t>((y >> 16) - read_y0) < inner_y;
    };
    auto distance = [](std::int64_t v) { return static_cast<int>((v >> 9) & 0x7f); };
    auto lay_one = [&](int column, std::int64_t x, std::int64_t y) {
        const std::uint32_t m = cover[column];
        if (m == 0) return;
        const int distx = distance(x), disty = distance(y);
        if (inside(x, y)) {
            const unsigned char* upper = pixels + (y >> 16) * stride + 4 * (x >> 16);
#if defined(__SSE2__)
            __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper));
            __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + stride));
            if constexpr (opaque) {
                const __m128i full = _mm_set1_epi32(static_cast<int>(0xff000000u));
                top = _mm_or_si128(top, full);
                bottom = _mm_or_si128(bottom, full);
            }
            lay_pairs(out + column, top, bottom, distx, disty, m);
#else
            const auto* above = reinterpret_cast<const std::uint32_t*>(upper);
            const auto* below = reinterpret_cast<const std::uint32_t*>(upper + stride);
            lay_sample(out + column, above[0] | alpha, above[1] | alpha, below[0] | alpha, below[1] | alpha, distx,
                       disty, m);
#endif
            return;
        }
        // At the bounds' edges the edge pixels are taken again.
        const auto ix = static_cast<int>(std::clamp<std::int64_t>(x >> 16, x0 - 1, last_x));
        const auto iy = static_cast<int>(std::clamp<std::int64_t>(y >> 16, y0 - 1, last_y));
        const int xa = std::clamp(ix, x0, last_x), xb = std::clamp(ix + 1, x0, last_x);
        const int ya = std::clamp(iy, y0, last_y), yb = std::clamp(iy + 1, y0, last_y);
        const auto* above = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(ya) * stride);
        const auto* below = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(yb) * stride);
        lay_sample(out + column, above[xa] | alpha, above[xb] | alpha, below[xa] | alpha, below[xb] | alpha, distx,
                   disty, m);
    };
    // The samples move along a straight line, so those whose four pixels lie within the bounds are
    // one stretch of the run: the columns before and after it take the edge pixels again, and it
    // needs no test of its own.
    int column = first;
    while (column < end && !inside(vx, vy)) {
        lay_one(column, vx, vy);
        ++column, vx += step_x, vy += step_y;
    }
    int stop = end;
    while (stop > column) {
        const std::int64_t steps = stop - 1 - column;
        const std::int64_t x = vx + steps * step_x, y = vy + steps * step_y;
        if (inside(x, y)) break;
        lay_one(stop - 1, x, y);
        --stop;
    }
#if defined(__SSE2__)
    if (bounds.x1 < 32768 && bounds.y1 < 32768 && stop - column >= 2) {
        int paired = (stop - column) & ~1;
#if defined(QEL_WIDE_SAMPLING)
        // Where the processor has the wide loop it lays the run's groups of four, the paired loop
        // what is left.
        if (wide_sampling_on().load(std::memory_order_relaxed)) {
            const int laid = lay_inside_wide<opaque>(
                out + column, cover + column, paired, static_cast<std::uint32_t>(vx), static_cast<std::uint32_t>(vy),
                static_cast<std::uint32_t>(step_x), static_cast<std::uint32_t>(step_y), pixels, stride);
            column += laid, vx += laid * step_x, vy += laid * step_y, paired -= laid;
        }
#endif
        if (step_y == 0) {
            lay_inside_unturned<opaque>(out + column, cover + column, paired, static_cast<std::uint32_t>(vx),
                                        static_cast<std::uint32_t>(vy), static_cast<std::uint32_t>(step_x), pixels,
                                        stride);
        } else {
            lay_inside<opaque>(out + column, cover + column, paired, static_cast<std::uint32_t>(vx),
                               static_cast<std::uint32_t>(vy), static_cast<std::uint32_t>(step_x),
                               static_cast<std::uint32_t>(step_y), pixels, stride);
        }
        column += paired, vx += paired * step_x, vy += paired * step_y;
    }
#endif
    for (; column < stop; ++column, vx += step_x, vy += step_y) lay_one(column, vx, vy);
}

}  // namespace

// The types this file's room in the drawing context holds: outside the anonymous namespace, as
// the room is declared in drawing_context.hpp, and private to this file all the same.
namespace image_sampling_types {

// An A8 raster kept for the coverage of the next image drawn on this thread: a fresh one for each
// card of a board is an allocation and its pages every time.
struct CoverageMemory {
    std::vector<unsigned char> bytes;
};

}  // namespace image_sampling_types

using image_sampling_types::CoverageMemory;

bool wide_sampling_supported() {
#if defined(QEL_WIDE_SAMPLING)
    return avx2_loops();
#else
    return false;
#endif
}

bool use_wide_sampling(bool wide) {
#if defined(QEL_WIDE_SAMPLING)
    return wide_sampling_on().exchange(wide && wide_sampling_supported());
#else
    (void)wide;
    return false;
#endif
}

int reductions_for(double shown, int most) {
    int level = 0;
    while (level < most && std::isfinite(shown) && shown > 0 && shown * static_cast<double>(2 << level) <= 1.0) {
        ++level;
    }
    return level;
}

namespace {

// Flushes `image` and cuts `bounds` to its pixels; false where nothing of it is left.
bool within_image(cairo_surface_t* image, PixelBounds& bounds) {
    cairo_surface_flush(image);
    const int image_width = cairo_image_surface_get_width(image);
    const int image_height = cairo_image_surface_get_height(image);
    bounds.x0 = std::clamp(bounds.x0, 0, image_width), bounds.x1 = std::clamp(bounds.x1, 0, image_width);
    bounds.y0 = std::clamp(bounds.y0, 0, image_height), bounds.y1 = std::clamp(bounds.y1, 0, image_height);
    return bounds.x0 < bounds.x1 && bounds.y0 < bounds.y1;
}

}  // namespace

namespace {

// The largest rectangle of opaque pixels within a padded copy's part, [x0, x1) by [y0, y1) in the
// copy's pixels: a sample whose four pixels lie within it is opaque. Kept with the copy, whose
// pixels do not change; empty where the part has none two pixels wide and high.
struct OpaqueInside {
    PixelBounds bounds;
    // The largest such rectangle, or none.
    std::array<std::array<int, 4>, 1> boxes{};
    std::size_t count = 0;
};
const cairo_user_data_key_t kOpaqueInsideKey{};

const OpaqueInside* opaque_inside(cairo_surface_t* image, PixelBounds bounds) {
    auto* kept = static_cast<OpaqueInside*>(cairo_surface_get_user_data(image, &kOpaqueInsideKey));
    if (kept != nullptr && kept->bounds == bounds) return kept;
    // A part of many rows is not searched: a sprite is a few dozen.
    if (!bounds.padded || bounds.y1 - bounds.y0 > 512) return nullptr;
    auto inside = std::make_unique<OpaqueInside>();
    inside->bounds = bounds;
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const std::uint32_t opaque = cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
    // Each row's longest stretch of opaque pixels within the part, then the largest rectangle
    // within the stretches of rows running on.
    std::vector<std::pair<int, int>> stretches;
    for (int y = bounds.y0; y < bounds.y1; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        std::pair<int, int> longest{0, 0};
        for (int x = bounds.x0; x < bounds.x1;) {
            while (x < bounds.x1 && ((line[x] | opaque) >> 24) != 255) ++x;
            const int from = x;
            while (x < bounds.x1 && ((line[x] | opaque) >> 24) == 255) ++x;
            if (x - from > longest.second - longest.first) longest = {from, x};
        }
        stretches.push_back(longest);
    }
    // A second rectangle crossing the first (a rounded square's inside is about two) hides a
    // tenth more of the pixels and costs more to look through on every row than it saves.
    for (std::size_t pick = 0; pick < inside->boxes.size(); ++pick) {
        std::int64_t best = 0;
        std::array<int, 4> found{};
        for (std::size_t top = 0; top < stretches.size(); ++top) {
            int from = stretches[top].first, to = stretches[top].second;
            for (std::size_t bottom = top; bottom < stretches.size() && to - from >= 2; ++bottom) {
                from = std::max(from, stretches[bottom].first), to = std::min(to, stretches[bottom].second);
                if (to - from < 2 || bottom == top) continue;
                const std::array<int, 4> box{from, bounds.y0 + static_cast<int>(top), to,
                                             bounds.y0 + static_cast<int>(bottom) + 1};
                const std::int64_t area = std::int64_t{box[2] - box[0]} * (box[3] - box[1]);
                if (area > best) best = area, found = box;
            }
        }
        if (best == 0) break;
        inside->boxes[inside->count++] = found;
    }
    OpaqueInside* made = inside.get();
    if (cairo_surface_set_user_data(image, &kOpaqueInsideKey, made, [](void* data) {
            delete static_cast<OpaqueInside*>(data);
        }) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    inside.release();
    return made;
}

}  // namespace

namespace image_sampling_types {

// What the extents of a rectangle added under `ctm` on a target of device matrix `device` take
// from its width and height alone: its sides as the path holds them, at a 256th of a device pixel,
// and the device's own inverse. The sprites of a run are a few sizes under one matrix.
struct RectangleSides {
    std::int32_t ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
    cairo_matrix_t inverse{};
};

// What pixel_to_image_of finds for an unturned matrix but from its move: the mapping's entries
// but its move, and what the move adds to it. A run's draws of one sprite share all of it.
struct MappingShared {
    bool usable = false;
    cairo_matrix_t ctm{}, to_image{};  // what it was found for, the moves aside for `ctm`
    double scale_x = 1, scale_y = 1;
    cairo_matrix_t to_user{}, mapping{};  // the moves aside
    double zero_x = 0, zero_y = 0;
};

// The open run of images on this thread (see ImageRun).
// What every draw of a run finds the same about the context, read at its first draw that asks:
// each draw restores the state it saved, so the target, the blend and the clip are the run's own.
struct RunTarget {
    bool read = false, usable = false, clip_whole = false, clip_read = false;
    PixelTarget on;
    double clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    std::array<int, 4> clip_box{};
    // The copy and bounds a draw of the run last found the sampler takes: its draws sample a few
    // copies, whose kind and size do not change while the run is open.
    cairo_surface_t* image = nullptr;
    PixelBounds bounds;
    // The mapping to its copy's pixels of the sprite the run's draws last showed.
    MappingShared mapping;
    // The sides of the rectangles of the size the run's draws last showed (see rectangle_sides).
    bool sides_known = false, sides_usable = false;
    std::uint64_t sides_width = 0, sides_height = 0;
    RectangleSides sides;
};
struct ImageRunState {
    bool open = false;
    std::uint64_t serial = 0;
    std::vector<RunDraw> draws;
    cairo_matrix_t base{};
    std::size_t at = 0;
    RunTarget target;
};

}  // namespace image_sampling_types

using image_sampling_types::ImageRunState;
using image_sampling_types::MappingShared;
using image_sampling_types::RectangleSides;
using image_sampling_types::RunTarget;

namespace {

// The pixels of the target's memory a later draw of the open run lays opaque, each a rectangle
// [x0, x1) by [y0, y1), for the draw laid now: at most ImageRun::kLaterDraws of them.
struct LaidOver {
    std::array<std::array<int, 4>, ImageRun::kLaterDraws> boxes{};
    std::size_t count = 0;
};

}  // namespace

namespace image_sampling_types {

// A sprite drawn again and again at the same place within a pixel and the same size (a trail's
// segments on a grid of a quarter pixel) samples the same bytes each time, shifted by whole pixels:
// they are sampled once over nothing and kept with the image, and every later draw lays the kept
// pixels over the target, its opaque inside copied and its edges blended. Laid over nothing a
// sample is its own coverage-weighed value, and laying that over a pixel takes the same x·a/255 and
// saturating sum the sampler takes, so the target's bytes are those the sampler would write.
// What the bytes depend on is all in the key: the image's part, the points in its fixed point under
// the box's first pixel and their steps, and the rectangle's edges from the box's corner (cairo
// keeps a path's points at 256ths of a pixel, and the coverage is summed from the edges' distances
// from the pixels, which a shift by whole pixels leaves as they are).
struct PlacementKey {
    PixelBounds bounds;
    std::int64_t x = 0, y = 0, step_x = 0;
    std::uint64_t rows = 0;  // a hash of some of the rows' points down the image (see KeptPlacement::rows)
    double left = 0, top = 0, right = 0, bottom = 0;
    int width = 0, height = 0;
    unsigned alpha = 0;
    friend bool operator==(const PlacementKey&, const PlacementKey&) = default;
};

struct KeptPlacement {
    PlacementKey key;
    std::uint64_t hash = 0;
    std::uint64_t used = 0;  // when it was last met, for the one given up to a placement met anew
    bool laid = false;       // met once only: its pixels are not sampled yet
    // The samples laid over nothing, a row after another (see kept_stride), and each row's first
    // and end pixel that is not empty and its longest stretch of opaque ones (see find_spans).
    std::vector<std::uint32_t> pixels;
    std::vector<std::array<int, 4>> spans;
    // Each row's point down the image from the first row's, in the sampler's fixed point.
    std::vector<std::int64_t> rows;
};

}  // namespace image_sampling_types

using image_sampling_types::KeptPlacement;
using image_sampling_types::PlacementKey;

namespace {

// A placement is kept once it is met a second time: a card sliding across the board is at a new
// place each frame, and sampling it into a copy first would only add to its cost.
constexpr std::size_t kKeptPlacements = 32;
// Larger boxes (a picture, a background) are sampled in place each time.
constexpr int kMostKeptPixels = 128 * 128;

// Each entry is looked for first where its hash points among `slots` (its index plus one), which a
// key last remembered or met there set: a trail's sprites meet their few places again and again,
// and went through every entry to find theirs. Keys are kept once each, so that the one an entry
// found there holds is the one a search of them all finds.
constexpr std::size_t kPlacementSlots = 64;
struct KeptPlacements {
    std::array<KeptPlacement, kKeptPlacements> entries;
    std::uint64_t clock = 0;
    std::array<std::uint8_t, kPlacementSlots> slots{};
};
const cairo_user_data_key_t kKeptPlacementsKey{};

// The rectangle's edges are left out: they lie where the points do within a pixel, which the
// points' own place tells apart, and each entry's key is compared whole.
std::uint64_t placement_hash(const PlacementKey& key) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::uint64_t>(key.x)), mix(static_cast<std::uint64_t>(key.y));
    mix(static_cast<std::uint64_t>(key.step_x)), mix(key.rows);
    mix(static_cast<std::uint64_t>(key.width) << 32 | static_cast<std::uint32_t>(key.height));
    mix(key.alpha);
    return h;
}

// The entry `slot` points to, where it holds `key` and `rows`; none otherwise.
KeptPlacement* slotted_placement(KeptPlacements& kept, std::uint8_t slot, std::uint64_t hash, const PlacementKey& key,
                                 const std::vector<std::int64_t>& rows) {
    if (slot == 0) return nullptr;
    KeptPlacement& entry = kept.entries[slot - 1];
    return entry.used != 0 && entry.hash == hash && entry.key == key && entry.rows == rows ? &entry : nullptr;
}

// The kept placement of `image` with `key`: one met before, or none, the key then remembered (with
// `remember`) in place of the placement met longest ago. Null too where the image cannot keep any.
KeptPlacement* kept_placement(cairo_surface_t* image, const PlacementKey& key, const std::vector<std::int64_t>& rows,
                              bool remember, KeptPlacement** remembered = nullptr) {
    auto* kept = static_cast<KeptPlacements*>(cairo_surface_get_user_data(image, &kKeptPlacementsKey));
    if (kept == nullptr) {
        auto made = std::make_unique<KeptPlacements>();
        if (cairo_surface_set_user_data(image, &kKeptPlacementsKey, made.get(), [](void* data) {
                delete static_cast<KeptPlacements*>(data);
            }) != CAIRO_STATUS_SUCCESS) {
            return nullptr;
        }
        kept = made.release();
    }
    const std::uint64_t hash = placement_hash(key);
    const std::uint64_t now = ++kept->clock;
    std::uint8_t& slot = kept->slots[hash % kPlacementSlots];
    if (KeptPlacement* entry = slotted_placement(*kept, slot, hash, key, rows)) {
        entry->used = now;
        return entry;
    }
    KeptPlacement* oldest = &kept->entries[0];
    for (KeptPlacement& entry : kept->entries) {
        if (entry.used != 0 && entry.hash == hash && entry.key == key && entry.rows == rows) {
            entry.used = now;
            slot = static_cast<std::uint8_t>(&entry - kept->entries.data() + 1);
            return &entry;
        }
        if (entry.used < oldest->used) oldest = &entry;
    }
    if (!remember) return nullptr;
    slot = static_cast<std::uint8_t>(oldest - kept->entries.data() + 1);
    oldest->key = key;
    oldest->hash = hash;
    oldest->used = now;
    oldest->rows = rows;
    oldest->laid = false;
    if (remembered != nullptr) *remembered = oldest;
    return nullptr;
}

// The kept placement of `image` with `key` whose pixels are laid, met now as kept_placement meets
// it; none, with nothing changed, where there is no such one.
KeptPlacement* laid_placement(cairo_surface_t* image, const PlacementKey& key, const std::vector<std::int64_t>& rows) {
    auto* kept = static_cast<KeptPlacements*>(cairo_surface_get_user_data(image, &kKeptPlacementsKey));
    if (kept == nullptr) return nullptr;
    const std::uint64_t hash = placement_hash(key);
    std::uint8_t& slot = kept->slots[hash % kPlacementSlots];
    KeptPlacement* found = slotted_placement(*kept, slot, hash, key, rows);
    for (std::size_t i = 0; found == nullptr && i < kept->entries.size(); ++i) {
        KeptPlacement& entry = kept->entries[i];
        if (entry.used != 0 && entry.hash == hash && entry.key == key && entry.rows == rows) {
            found = &entry;
            slot = static_cast<std::uint8_t>(i + 1);
        }
    }
    if (found == nullptr || !found->laid) return nullptr;
    found->used = ++kept->clock;
    return found;
}

// The bytes from one row of a kept placement's pixels to the next, in pixels: rows are laid four
// pixels at a time, and the pixels beyond a row's width are empty, which laying leaves as they are.
int kept_stride(int width) { return (width + 3) & ~3; }

// Lays a kept pixel over the target's, as the sampler lays a sample: k + u·(255 − k's alpha)/255
// for each channel, held at 255.
inline void lay_kept_pixel(std::uint32_t* out, std::uint32_t k) {
    if (k == 0) return;
    *out = (k >> 24) == 255 ? k : times_byte_plus(*out, 255 - (k >> 24), k);
}

#if defined(__SSE2__)
// Lays four kept pixels over the target's (see lay_kept_pixel).
[[gnu::always_inline]] inline void lay_kept_four(std::uint32_t* out, const std::uint32_t* kept) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(0xff);
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept));
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i k_low = _mm_unpacklo_epi8(k, zero), k_high = _mm_unpackhi_epi8(k, zero);
    const __m128i a_low = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(k_low, 0xff), 0xff), full);
    const __m128i a_high = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(k_high, 0xff), 0xff), full);
    const __m128i low = _mm_add_epi16(k_low, times_lanes(_mm_unpacklo_epi8(u, zero), a_low));
    const __m128i high = _mm_add_epi16(k_high, times_lanes(_mm_unpackhi_epi8(u, zero), a_high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
}
#endif

// Lays the pixels [from, to) of a kept row over the target's, `out` the target's pixel under the
// kept row's pixel `shift`. The four at a time may reach beyond `to` up to `past`, over pixels laid
// the same again or left as they are (opaque ones laid next, or empty ones).
[[gnu::always_inline]] inline void lay_kept_stretch(std::uint32_t* out, int shift, const std::uint32_t* line, int from,
                                                    int to, int past) {
    int x = from;
#if defined(__SSE2__)
    for (; x < to && x + 4 <= past; x += 4) lay_kept_four(out + (x - shift), line + x);
#else
    (void)past;
#endif
    for (; x < to; ++x) lay_kept_pixel(out + (x - shift), line[x]);
}

#if defined(QEL_WIDE_SAMPLING)
// Lays eight kept pixels over the target's where the processor has AVX2: lay_kept_four's arithmetic,
// four pixels in each half of the registers, whose unpacking and packing keep to their halves. A
// sprite's soft edge is a handful of pixels a side, which one group of eight mostly covers where
// two of four were laid.
[[gnu::target("avx2"), gnu::always_inline]] inline void lay_kept_eight(std::uint32_t* out, const std::uint32_t* kept) {
    const __m256i zero = _mm256_setzero_si256();
    // Each pixel's 255 − alpha in its four channels' sixteen-bit lanes, for the two pixels of each
    // half that unpacking the low bytes takes and for the two the high bytes take: one shuffle each
    // of the pixels' complement.
    const __m256i low_pairs = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                                               -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i high_pairs = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1,
                                                11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept));
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    const __m256i rest = _mm256_xor_si256(k, _mm256_set1_epi32(-1));
    const __m256i a_low = _mm256_shuffle_epi8(rest, low_pairs), a_high = _mm256_shuffle_epi8(rest, high_pairs);
    const __m256i low =
        _mm256_add_epi16(_mm256_unpacklo_epi8(k, zero), wide_times_lanes(_mm256_unpacklo_epi8(u, zero), a_low));
    const __m256i high =
        _mm256_add_epi16(_mm256_unpackhi_epi8(k, zero), wide_times_lanes(_mm256_unpackhi_epi8(u, zero), a_high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(low, high));
}

// lay_kept_stretch with groups of eight first, then of four within `past`, then one at a time. The
// groups of eight are counted before they are laid: a sliver is a group or two, and a loop testing
// both ends at each step spent a fifth of its time on them.
[[gnu::target("avx2"), gnu::always_inline]] inline void lay_kept_stretch_wide(std::uint32_t* out, int shift,
                                                                              const std::uint32_t* line, int from,
                                                                              int to, int past) {
    if (!(from < to)) return;
    int x = from;
    const int eights = std::min((to - x + 7) >> 3, (past - x) >> 3);
    for (int k = 0; k < eights; ++k, x += 8) lay_kept_eight(out + (x - shift), line + x);
    if (x < to && x + 4 <= past) {
        lay_kept_four(out + (x - shift), line + x);
        x += 4;
    }
    for (; x < to; ++x) lay_kept_pixel(out + (x - shift), line[x]);
}
#endif

// Copies the opaque pixels [from, to) of a kept row (`out` and `shift` as above): the library's copy
// moves a row's few dozen pixels in a handful of the widest moves the processor has.
inline void copy_kept(std::uint32_t* out, int shift, const std::uint32_t* line, int from, int to) {
    if (from < to) {
        std::memcpy(out + (from - shift), line + from, sizeof(std::uint32_t) * static_cast<std::size_t>(to - from));
    }
}

// One row of a kept placement's part as lay_kept (below) lays it: the target's pixels and the kept
// row's, its pixels [first, end) with ink, the opaque ones [inside_from, inside_to) among them.
struct KeptRow {
    std::uint32_t* out;
    const std::uint32_t* line;
    int first, inside_from, inside_to, end;
};

// The four or eight at a time may reach past a row's end into its empty pixels where both rows
// have them, within the part: up to the kept pixel this returns.
inline int kept_reach(const KeptPlacement* kept, int room, int column, int columns) {
    const int line_stride = kept_stride(kept->key.width);
    const int right = column + columns;
    return std::min({column + room, line_stride, right < kept->key.width ? right : line_stride});
}

[[gnu::always_inline]] inline KeptRow kept_row(const KeptPlacement* kept, unsigned char* box, std::ptrdiff_t stride,
                                               int line_stride, int column, int row, int columns, int y) {
    const auto [ink_from, opaque_from, opaque_to, ink_to] = kept->spans[static_cast<std::size_t>(row + y)];
    const int first = std::max(ink_from, column), end = std::min(ink_to, column + columns);
    const int inside_from = std::clamp(opaque_from, first, std::max(first, end));
    const int inside_to = std::clamp(opaque_to, inside_from, std::max(inside_from, end));
    return {reinterpret_cast<std::uint32_t*>(box + static_cast<std::ptrdiff_t>(y) * stride),
            kept->pixels.data() + static_cast<std::ptrdiff_t>(row + y) * line_stride,
            first,
            inside_from,
            inside_to,
            end};
}

#if defined(QEL_WIDE_SAMPLING)
// The rows of lay_kept (below) with their edges laid eight pixels at a time (see lay_kept_eight):
// the same bytes.
[[gnu::target("avx2")]] void lay_kept_wide(const KeptPlacement* kept, unsigned char* box, std::ptrdiff_t stride,
                                           int room, int column, int row, int columns, int rows) {
    const int line_stride = kept_stride(kept->key.width);
    const int last = kept_reach(kept, room, column, columns);
    for (int y = 0; y < rows; ++y) {
        const KeptRow r = kept_row(kept, box, stride, line_stride, column, row, columns, y);
        lay_kept_stretch_wide(r.out, column, r.line, r.first, r.inside_from,
                              r.inside_to > r.inside_from ? r.inside_to : last);
        copy_kept(r.out, column, r.line, r.inside_from, r.inside_to);
        lay_kept_stretch_wide(r.out, column, r.line, r.inside_to, r.end, last);
    }
}
#endif

// Lays the part `columns` × `rows` from (column, row) of a kept placement over the box at `box`,
// whose rows hold `room` pixels from its left edge (at least `columns`). Every pixel is laid (a
// run's draws leave out what later ones copy opaque: see lay_queued).
void lay_kept(const KeptPlacement* kept, unsigned char* box, std::ptrdiff_t stride, int room, int column, int row,
              int columns, int rows) {
#if defined(QEL_WIDE_SAMPLING)
    if (wide_sampling_on().load(std::memory_order_relaxed)) {
        lay_kept_wide(kept, box, stride, room, column, row, columns, rows);
        return;
    }
#endif
    const int line_stride = kept_stride(kept->key.width);
    const int last = kept_reach(kept, room, column, columns);
    for (int y = 0; y < rows; ++y) {
        const KeptRow r = kept_row(kept, box, stride, line_stride, column, row, columns, y);
        // Edges first, then the opaque middle, which the left edge's last four may have reached.
        lay_kept_stretch(r.out, column, r.line, r.first, r.inside_from,
                         r.inside_to > r.inside_from ? r.inside_to : last);
        copy_kept(r.out, column, r.line, r.inside_from, r.inside_to);
        lay_kept_stretch(r.out, column, r.line, r.inside_to, r.end, last);
    }
}

}  // namespace

namespace image_sampling_types {

// What a row of a queued draw lays, in kept pixels: its pixels with ink but for those later draws of
// its run copy opaque (see lay_queued), [from, to) and then [then_from, then_to). A row that leaves
// nothing out lays them all as the first stretch, its second empty and from past every pixel, so
// that the first may reach on into the row's empty pixels (see lay_kept_stretch).
struct RowLays {
    std::int16_t from = 0, to = 0, then_from = INT16_MAX, then_to = 0;
};

}  // namespace image_sampling_types

using image_sampling_types::RowLays;

namespace {

// The stretches of a row with ink [first, end) that leaves out [skip_from, skip_to), or nothing.
inline RowLays row_lays(int first, int end, bool skipped, int skip_from, int skip_to) {
    auto at = [](int v) { return static_cast<std::int16_t>(v); };
    return skipped ? RowLays{at(first), at(skip_from), at(skip_to), at(end)} : RowLays{at(first), at(end)};
}

#if defined(QEL_WIDE_SAMPLING)
// lay_kept_skipping's rows eight pixels at a time (see lay_kept_eight): a row's slivers are a
// group or two each. The same bytes.
[[gnu::target("avx2")]] void lay_kept_skipping_wide(const KeptPlacement* kept, unsigned char* box,
                                                    std::ptrdiff_t stride, int room, int column, int row, int columns,
                                                    int rows, const RowLays* lays, const std::uint8_t* working) {
    const int line_stride = kept_stride(kept->key.width);
    const int last = kept_reach(kept, room, column, columns);
    const std::uint32_t* lines = kept->pixels.data() + static_cast<std::ptrdiff_t>(row) * line_stride;
    // Only the rows that lay anything, a group of eight at a time by its bits, each group's rows
    // found from its first: fewer values live across the loop than the registers hold. An image
    // surface's rows lie whole pixels apart.
    const std::ptrdiff_t out_stride = stride / 4, eight_out = 8 * out_stride, eight_lines = 8 * line_stride;
    std::uint32_t* outs = reinterpret_cast<std::uint32_t*>(box) - column;
    const std::uint8_t* const groups_end = working + (rows + 7) / 8;
    for (; working != groups_end; ++working, outs += eight_out, lines += eight_lines, lays += 8) {
        for (unsigned bits = *working; bits != 0; bits &= bits - 1) {
            const int k = std::countr_zero(bits);
            std::uint32_t* out = outs + k * out_stride;
            const std::uint32_t* line = lines + k * line_stride;
            const RowLays r = lays[k];
            lay_kept_stretch_wide(out, 0, line, r.from, r.to, std::min<int>(last, r.then_from));
            lay_kept_stretch_wide(out, 0, line, r.then_from, r.then_to, last);
        }
    }
}
#endif

// Lays the part of a kept placement lay_kept lays, each row its stretches (see RowLays), and only the
// rows `working` marks: the target's pixel under kept pixel x is out[x]. An opaque kept pixel laid
// over the target's is itself, so
// what a row leaves to lay is laid whole, its opaque middle with its edges, four at a time while
// within the row's reach (see lay_kept_stretch). The laying loops are two, compiled for different
// processor features.
void lay_kept_skipping(const KeptPlacement* kept, unsigned char* box, std::ptrdiff_t stride, int room, int column,
                       int row, int columns, int rows, const RowLays* lays, const std::uint8_t* working) {
#if defined(QEL_WIDE_SAMPLING)
    if (wide_sampling_on().load(std::memory_order_relaxed)) {
        lay_kept_skipping_wide(kept, box, stride, room, column, row, columns, rows, lays, working);
        return;
    }
#endif
    const int line_stride = kept_stride(kept->key.width);
    const int last = kept_reach(kept, room, column, columns);
    const std::uint32_t* lines = kept->pixels.data() + static_cast<std::ptrdiff_t>(row) * line_stride;
    for (int group = 0; group * 8 < rows; ++group) {
        for (unsigned bits = working[group]; bits != 0; bits &= bits - 1) {
            const int y = group * 8 + std::countr_zero(bits);
            std::uint32_t* out =
                reinterpret_cast<std::uint32_t*>(box + static_cast<std::ptrdiff_t>(y) * stride) - column;
            const std::uint32_t* line = lines + static_cast<std::ptrdiff_t>(y) * line_stride;
            const RowLays r = lays[y];
            lay_kept_stretch(out, 0, line, r.from, r.to, std::min<int>(last, r.then_from));
            lay_kept_stretch(out, 0, line, r.then_from, r.then_to, last);
        }
    }
}

}  // namespace

namespace image_sampling_types {

// A run's draws laid from kept placements wait in a queue and are laid together: when the run
// closes, when one of its draws goes another way and when the queue is full. Walked last first,
// each row of a draw learns which of its pixels a later draw of the queue copies opaque, and the
// draw leaves those out. A later draw's copy writes an opaque pixel whatever lay under it, so the
// bytes are those of laying each draw whole; a trail's sprites lie over the one before them by most
// of their width, and laid whole most of each is laid again and again.
struct QueuedLay {
    const KeptPlacement* kept = nullptr;
    cairo_surface_t* image = nullptr;  // referenced while queued: its kept placements live with it
    int column = 0, row = 0, columns = 0, rows = 0;
    int memory_left = 0, memory_top = 0;
};
// The pixels of a row of the target that draws later in the queue copy opaque, [from, to) in its
// memory (none where from is past to).
struct RowCopied {
    int from = INT_MAX / 2, to = INT_MIN / 2;
};
struct LayQueue {
    cairo_surface_t* target = nullptr;  // referenced while it has draws queued
    std::vector<QueuedLay> lays;
    std::size_t rows = 0;
    std::vector<RowLays> lays_of_rows;
    std::size_t groups = 0;             // of eight rows, of all the draws (see skip_rows_wide)
    std::vector<std::uint8_t> working;  // each group's rows that lay anything, a bit a row
    std::vector<RowCopied> copied;
    int top = INT_MAX, bottom = INT_MIN;  // the rows of the target's memory the draws lie on
};

}  // namespace image_sampling_types

using image_sampling_types::LayQueue;
using image_sampling_types::QueuedLay;
using image_sampling_types::RowCopied;

// What the image sampler keeps on a thread.
struct SamplingRoom {
    // The A8 raster an image's coverage is worked out in, kept for the next image drawn: a fresh
    // one for each card of a board is an allocation and its pages every time.
    CoverageMemory coverage;
    // The open run of images (see ImageRun), and its draws' room from one run to the next.
    ImageRunState run;
    // The run's draws waiting to be laid from kept placements (see lay_queued), with the room of
    // their rows.
    LayQueue lays;
    // Each row's point down the image of the draw whose placement is looked for (see
    // find_placement), kept allocated for the next draw.
    std::vector<std::int64_t> row_points;
};
void RoomDeleter::operator()(SamplingRoom* room) const { delete room; }

namespace {

SamplingRoom& sampling_room() { return room(drawing_context().sampling); }
CoverageMemory& coverage_memory() { return sampling_room().coverage; }
ImageRunState& image_run_state() { return sampling_room().run; }
// A queue's rows of all its draws at most: a few hundred sprites, whose rows' lays stay in the cache.
constexpr std::size_t kMostQueuedRows = 1 << 14;
// The fewest pixels a row leaves out: a row split in two costs a stretch's set-up more, which even
// a pixel or two left out of a trail's rows outweighs once the rows' stretches are found eight
// rows at a time.
constexpr int kLeastSkip = 1;

// The rows of one draw in lay_queued's walk, a part of a kept placement's columns [left, right) laid
// `shift` pixels on in the target's memory: what each row lays, leaving out what later draws copy in
// the row beneath it, and then what the row copies itself joined to that. Each group of eight rows
// gets a bit in `working` for each of its rows that lays anything. Returns the pixels the rows
// leave out.
std::uint64_t skip_rows_from(const std::array<int, 4>* spans, RowCopied* copied, RowLays* lays, std::uint8_t* working,
                             int rows, int left, int right, int shift) {
    std::uint64_t left_out = 0;
    std::fill_n(working, (rows + 7) / 8, std::uint8_t{0});
    for (int y = 0; y < rows; ++y) {
        const auto [ink_from, opaque_from, opaque_to, ink_to] = spans[y];
        const int first = std::max(ink_from, left), end = std::min(ink_to, right);
        RowCopied& row = copied[y];
        const int skip_from = std::max(first, row.from - shift), skip_to = std::min(end, row.to - shift);
        const bool skipped = skip_to - skip_from >= kLeastSkip;
        const RowLays laid = row_lays(first, end, skipped, skip_from, skip_to);
        lays[y] = laid;
        if (laid.from < laid.to || laid.then_from < laid.then_to) working[y / 8] |= std::uint8_t(1u << (y % 8));
        left_out += skipped ? static_cast<std::uint64_t>(skip_to - skip_from) : 0;
        const int from = std::max(opaque_from, first) + shift, to = std::min(opaque_to, end) + shift;
        if (from >= to) continue;
        // Joined with what later draws copy where the two meet; where they do not, the nearer
        // draw's is kept, which the draws before it most likely lie over.
        if (from <= row.to && to >= row.from) {
            row.from = std::min(row.from, from), row.to = std::max(row.to, to);
        } else {
            row = {from, to};
        }
    }
    return left_out;
}

#if defined(QEL_WIDE_SAMPLING)
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load(const void* at) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

// Eight rows' four ends (see RowLays) from their rows' lanes, in order.
[[gnu::target("avx2"), gnu::always_inline]] inline void rows_of_lays(__m256i from, __m256i to, __m256i then_from,
                                                                     __m256i then_to, __m256i& rows_0_to_3,
                                                                     __m256i& rows_4_to_7) {
    // Packed to sixteen bits: rows 0 to 3 in the low half of `pairs` and `then`, 4 to 7 in the
    // high, and interleaved row by row.
    const __m256i pairs = _mm256_packs_epi32(_mm256_unpacklo_epi32(from, to), _mm256_unpackhi_epi32(from, to));
    const __m256i then =
        _mm256_packs_epi32(_mm256_unpacklo_epi32(then_from, then_to), _mm256_unpackhi_epi32(then_from, then_to));
    const __m256i rows_low = _mm256_unpacklo_epi32(pairs, then), rows_high = _mm256_unpackhi_epi32(pairs, then);
    rows_0_to_3 = _mm256_permute2x128_si256(rows_low, rows_high, 0x20);
    rows_4_to_7 = _mm256_permute2x128_si256(rows_low, rows_high, 0x31);
}

// skip_rows_from's arithmetic eight rows at a time where the processor has AVX2, a draw's last
// rows through masks: the same lays and rows copied. A sprite's rows are a few dozen, each a
// handful of comparisons, which one row at a time took as long as laying what the rows leave.
// The bits of `work` as skip_rows_from sets them: a trail's sprites mostly lie under the next ones,
// and half their rows lay nothing at all.
[[gnu::target("avx2")]] std::uint64_t skip_rows_wide(const std::array<int, 4>* spans, RowCopied* copied, RowLays* lays,
                                                     std::uint8_t* work, int rows, int left, int right, int shift) {
    const __m256i at_left = _mm256_set1_epi32(left), at_right = _mm256_set1_epi32(right);
    const __m256i by = _mm256_set1_epi32(shift), least = _mm256_set1_epi32(kLeastSkip - 1);
    const __m256i past_every = _mm256_set1_epi32(INT16_MAX);
    // The lanes of the spans' four columns after unpacking hold rows 0, 2, 4, 6, 1, 3, 5, 7, and
    // the same permutation interleaves the rows copied again.
    const __m256i in_order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i pairs_of_lanes = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    __m256i counted = _mm256_setzero_si256();
    // Rows [y, y + n) of the draw, n at most eight: the masks keep loads and stores to them (a
    // masked load reads nothing beyond them), and a row beyond them has no ink.
    auto eight = [&](int y, int n, auto masked) __attribute__((target("avx2"), always_inline)) {
        __m256i r01, r23, r45, r67, l0, l1;
        __m256i valid = _mm256_set1_epi32(-1);
        const __m256i* span_at = reinterpret_cast<const __m256i*>(spans + y);
        const __m256i* copied_at = reinterpret_cast<const __m256i*>(copied + y);
        if constexpr (masked) {
            const __m256i count = _mm256_set1_epi32(n);
            valid = _mm256_cmpgt_epi32(count, lanes);
            // Two rows of spans to a register, four of rows copied or of lays.
            auto rows_from = [&](int k) __attribute__((target("avx2"), always_inline)) {
                return _mm256_cmpgt_epi32(count, _mm256_add_epi32(pairs_of_lanes, _mm256_set1_epi32(k)));
            };
            auto halves = [&](int k) __attribute__((target("avx2"), always_inline)) {
                return _mm256_cmpgt_epi32(count, _mm256_add_epi32(_mm256_srli_epi32(lanes, 2), _mm256_set1_epi32(k)));
            };
            const __m256i s01 = halves(0), s23 = halves(2), s45 = halves(4), s67 = halves(6);
            r01 = _mm256_maskload_epi32(reinterpret_cast<const int*>(span_at), s01);
            r23 = _mm256_maskload_epi32(reinterpret_cast<const int*>(span_at + 1), s23);
            r45 = _mm256_maskload_epi32(reinterpret_cast<const int*>(span_at + 2), s45);
            r67 = _mm256_maskload_epi32(reinterpret_cast<const int*>(span_at + 3), s67);
            l0 = rows_from(0), l1 = rows_from(4);
        } else {
            r01 = load(span_at), r23 = load(span_at + 1), r45 = load(span_at + 2), r67 = load(span_at + 3);
        }
        const __m256i t0 = _mm256_unpacklo_epi32(r01, r23), t1 = _mm256_unpackhi_epi32(r01, r23);
        const __m256i t2 = _mm256_unpacklo_epi32(r45, r67), t3 = _mm256_unpackhi_epi32(r45, r67);
        const __m256i ink_from = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(t0, t2), in_order);
        const __m256i opaque_from = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(t0, t2), in_order);
        const __m256i opaque_to = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(t1, t3), in_order);
        const __m256i ink_to = _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(t1, t3), in_order);
        // The rows copied, from and to apart.
        __m256i c0, c1;
        if constexpr (masked) {
            c0 = _mm256_maskload_epi32(reinterpret_cast<const int*>(copied_at), l0);
            c1 = _mm256_maskload_epi32(reinterpret_cast<const int*>(copied_at + 1), l1);
        } else {
            c0 = load(copied_at), c1 = load(copied_at + 1);
        }
        c0 = _mm256_permutevar8x32_epi32(c0, apart), c1 = _mm256_permutevar8x32_epi32(c1, apart);
        const __m256i copied_from = _mm256_permute2x128_si256(c0, c1, 0x20);
        const __m256i copied_to = _mm256_permute2x128_si256(c0, c1, 0x31);
        const __m256i first = _mm256_max_epi32(ink_from, at_left), end = _mm256_min_epi32(ink_to, at_right);
        const __m256i skip_from = _mm256_max_epi32(first, _mm256_sub_epi32(copied_from, by));
        const __m256i skip_to = _mm256_min_epi32(end, _mm256_sub_epi32(copied_to, by));
        const __m256i skipped =
            _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_sub_epi32(skip_to, skip_from), least), valid);
        counted = _mm256_add_epi32(counted, _mm256_and_si256(_mm256_sub_epi32(skip_to, skip_from), skipped));
        const __m256i lay_to = _mm256_blendv_epi8(end, skip_from, skipped);
        const __m256i then_from = _mm256_blendv_epi8(past_every, skip_to, skipped);
        const __m256i then_to = _mm256_and_si256(end, skipped);
        const __m256i laying = _mm256_and_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(lay_to, first), _mm256_cmpgt_epi32(then_to, then_from)), valid);
        work[y / 8] = static_cast<std::uint8_t>(_mm256_movemask_ps(_mm256_castsi256_ps(laying)));
        __m256i lays_0_to_3, lays_4_to_7;
        rows_of_lays(first, lay_to, then_from, then_to, lays_0_to_3, lays_4_to_7);
        const __m256i from = _mm256_add_epi32(_mm256_max_epi32(opaque_from, first), by);
        const __m256i to = _mm256_add_epi32(_mm256_min_epi32(opaque_to, end), by);
        const __m256i some = _mm256_cmpgt_epi32(to, from);
        const __m256i meet = _mm256_andnot_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(from, copied_to), _mm256_cmpgt_epi32(copied_from, to)), some);
        const __m256i new_from =
            _mm256_blendv_epi8(_mm256_blendv_epi8(copied_from, from, some), _mm256_min_epi32(copied_from, from), meet);
        const __m256i new_to =
            _mm256_blendv_epi8(_mm256_blendv_epi8(copied_to, to, some), _mm256_max_epi32(copied_to, to), meet);
        const __m256i copied_0_to_3 =
            _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(new_from, new_to, 0x20), in_order);
        const __m256i copied_4_to_7 =
            _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(new_from, new_to, 0x31), in_order);
        auto* lays_at = reinterpret_cast<__m256i*>(lays + y);
        auto* copied_out = reinterpret_cast<__m256i*>(copied + y);
        if constexpr (masked) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(lays_at), l0, lays_0_to_3);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(lays_at + 1), l1, lays_4_to_7);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(copied_out), l0, copied_0_to_3);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(copied_out + 1), l1, copied_4_to_7);
        } else {
            _mm256_storeu_si256(lays_at, lays_0_to_3);
            _mm256_storeu_si256(lays_at + 1, lays_4_to_7);
            _mm256_storeu_si256(copied_out, copied_0_to_3);
            _mm256_storeu_si256(copied_out + 1, copied_4_to_7);
        }
    };
    int y = 0;
    for (; y + 8 <= rows; y += 8) eight(y, 8, std::false_type{});
    if (y < rows) eight(y, rows - y, std::true_type{});
    alignas(32) std::array<std::uint32_t, 8> sums{};
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums.data()), counted);
    std::uint64_t left_out = 0;
    for (const std::uint32_t sum : sums) left_out += sum;
    return left_out;
}
#endif

// The groups of eight rows a draw of `rows` rows has (see skip_rows_wide).
constexpr std::size_t groups_of_eight(int rows) { return (static_cast<std::size_t>(rows) + 7) / 8; }

std::uint64_t skip_rows(const std::array<int, 4>* spans, RowCopied* copied, RowLays* lays, std::uint8_t* work, int rows,
                        int left, int right, int shift) {
#if defined(QEL_WIDE_SAMPLING)
    if (wide_sampling_on().load(std::memory_order_relaxed)) {
        return skip_rows_wide(spans, copied, lays, work, rows, left, right, shift);
    }
#endif
    return skip_rows_from(spans, copied, lays, work, rows, left, right, shift);
}

void lay_queued() {
    LayQueue& q = sampling_room().lays;
    if (q.lays.empty()) return;
    cairo_surface_t* const target = q.target;
    // Until every draw is laid, then marked before the queue lets go of the target.
    std::optional<WritingPixels> writing(std::in_place, target);
    unsigned char* const pixels = writing->data();
    const int stride = writing->stride();
    const int target_width = cairo_image_surface_get_width(target);
    const auto target_height = static_cast<std::size_t>(cairo_image_surface_get_height(target));
    if (q.copied.size() < target_height) q.copied.resize(target_height);
    std::fill(q.copied.begin() + q.top, q.copied.begin() + q.bottom, RowCopied{});
    q.lays_of_rows.resize(q.rows);
    q.working.resize(q.groups);
    // Last first: what each row leaves out, then what it copies itself, for the draws before it.
    std::size_t at = q.rows, group = q.groups;
    std::uint64_t left_out = 0;
    for (auto lay = q.lays.rbegin(); lay != q.lays.rend(); ++lay) {
        at -= static_cast<std::size_t>(lay->rows);
        group -= groups_of_eight(lay->rows);
        left_out += skip_rows(lay->kept->spans.data() + lay->row, q.copied.data() + lay->memory_top,
                              q.lays_of_rows.data() + at, q.working.data() + group, lay->rows, lay->column,
                              lay->column + lay->columns, lay->memory_left - lay->column);
    }
    drawing_context().pixels_left_out += left_out;
    // The box of all the draws in the target's memory, marked as changed at once.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const QueuedLay& lay : q.lays) {
        unsigned char* box = pixels + static_cast<std::ptrdiff_t>(lay.memory_top) * stride +
                             4 * static_cast<std::ptrdiff_t>(lay.memory_left);
        lay_kept_skipping(lay.kept, box, stride, target_width - lay.memory_left, lay.column, lay.row, lay.columns,
                          lay.rows, q.lays_of_rows.data() + at, q.working.data() + group);
        at += static_cast<std::size_t>(lay.rows);
        group += groups_of_eight(lay.rows);
        left = std::min(left, lay.memory_left), top = std::min(top, lay.memory_top);
        right = std::max(right, lay.memory_left + lay.columns), bottom = std::max(bottom, lay.memory_top + lay.rows);
        cairo_surface_destroy(lay.image);
    }
    writing->wrote(left, top, right - left, bottom - top);
    writing.reset();
    q.lays.clear();
    q.rows = 0;
    q.groups = 0;
    q.top = INT_MAX, q.bottom = INT_MIN;
    q.target = nullptr;
    cairo_surface_destroy(target);
}

// Queues a draw of a run laid from a kept placement (see lay_queued).
void queue_lay(cairo_surface_t* target, cairo_surface_t* image, const QueuedLay& lay) {
    LayQueue& q = sampling_room().lays;
    if (q.target != target || q.rows + static_cast<std::size_t>(lay.rows) > kMostQueuedRows) lay_queued();
    if (q.target == nullptr) q.target = cairo_surface_reference(target);
    q.lays.push_back(lay);
    q.lays.back().image = cairo_surface_reference(image);
    q.rows += static_cast<std::size_t>(lay.rows);
    q.groups += groups_of_eight(lay.rows);
    q.top = std::min(q.top, lay.memory_top), q.bottom = std::max(q.bottom, lay.memory_top + lay.rows);
}

// Each row's first and end pixel that is not empty, of a placement just sampled, and its longest
// stretch of opaque pixels between them (an empty one at `first` where it has none).
void find_spans(KeptPlacement& kept) {
    const int width = kept.key.width, height = kept.key.height, line_stride = kept_stride(width);
    kept.spans.resize(static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* line = kept.pixels.data() + static_cast<std::ptrdiff_t>(row) * line_stride;
        int first = 0, end = width;
        while (first < end && line[first] == 0) ++first;
        while (end > first && line[end - 1] == 0) --end;
        int best_from = first, best_to = first;
        for (int x = first; x < end;) {
            while (x < end && (line[x] >> 24) != 255) ++x;
            const int from = x;
            while (x < end && (line[x] >> 24) == 255) ++x;
            if (x - from > best_to - best_from) best_from = from, best_to = x;
        }
        kept.spans[static_cast<std::size_t>(row)] = {first, best_from, best_to, end};
    }
}

// Image coordinates in 16.16 fixed point, as pixman steps them along a row: the bilinear weights
// are their top seven bits below the point. Rounded half away from zero, as llround rounds,
// without a call into libm for each row: the entries are bounded above, so the value fits well
// within 64 bits.
inline std::int64_t sample_fixed(double value) {
    const double t = value * 65536.0;
    return static_cast<std::int64_t>(t < 0 ? t - 0.5 : t + 0.5);
}

// What a draw's placement is found from: the draw's box on the target, the path's extents it was
// cut from and the mapping of its pixels to the image's.
struct PlacementAsked {
    cairo_surface_t* image = nullptr;
    PixelBounds bounds;
    cairo_matrix_t pixel_to_image{};
    std::int64_t step_x = 0, step_y = 0;
    double scale_x = 1, scale_y = 1;
    double path_x0 = 0, path_y0 = 0, path_x1 = 0, path_y1 = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int left = 0, top = 0, width = 0, height = 0, memory_left = 0, memory_top = 0;
    unsigned alpha = 0;
};

// The part of a kept placement a draw lays, where one may be kept for it.
struct PlacementFound {
    bool wanted = false;  // unturned, of a padded copy, small and within its whole box
    bool cut = false;     // cut by the clip or the target's edges: it lays a part of a whole one
    int cut_left = 0, cut_top = 0;
    KeptPlacement* found = nullptr;
    KeptPlacement* remembered = nullptr;  // met for the first time: the entry its key was put in
};

// Whether a draw may be laid from a kept placement at all (see PlacementKey), before the clip is read.
bool placement_wanted(const PlacementAsked& a, double& whole_x0, double& whole_y0, double& whole_x1, double& whole_y1) {
    // The box the path's pixels make before the clip and the target's edges cut it.
    whole_x0 = std::floor(a.path_x0 * a.scale_x), whole_y0 = std::floor(a.path_y0 * a.scale_y);
    whole_x1 = std::ceil(a.path_x1 * a.scale_x), whole_y1 = std::ceil(a.path_y1 * a.scale_y);
    return a.bounds.padded && a.pixel_to_image.xy == 0 && a.pixel_to_image.yx == 0 && a.step_y == 0 &&
           (whole_x1 - whole_x0) * (whole_y1 - whole_y0) <= kMostKeptPixels && whole_x0 <= a.x0 && whole_y0 <= a.y0 &&
           a.x1 <= whole_x1 && a.y1 <= whole_y1;
}

// Whether two rows of `count` points stepping by `step` from `a` and from `b` lie in the same cells
// of the sampler's grid, column by column: it reads a point's pixel and bilinear weights from its
// bits above the ninth alone, so that rows whose points differ only below them sample the same
// bytes. A cut box's points start from its own first column, a whole one's from its own: the
// rounding of each start and of the step between them leaves the two a few units apart.
bool same_sample_cells(std::int64_t a, std::int64_t b, std::int64_t step, int count) {
    if (a == b) return true;
    for (int column = 0; column < count; ++column, a += step, b += step) {
        if ((a >> 9) != (b >> 9)) return false;
    }
    return true;
}

// Each row's point down the image from the first row's, `m` an unturned mapping and `px` the box's
// first column's centre, as the sampler finds them: sample_fixed(m.yx·px + m.yy·py + m.y0 − 0.5)
// at each row's centre py, less `first`, for the rows [from, height).
void row_points_one_by_one(const cairo_matrix_t& m, double px, int whole_top, int from, int height, std::int64_t first,
                           std::int64_t* rows) {
    for (int row = from; row < height; ++row) {
        const double py = whole_top + row + 0.5;
        rows[row] = sample_fixed(m.yx * px + m.yy * py + m.y0 - 0.5) - first;
    }
}

// The hash of the rows' points (see PlacementKey::rows), from five of them spread down the box:
// it only sorts placements apart, each entry's rows being compared whole, and two placements whose
// first row's point and box are the same have rows a unit apart at few rows if any. Hashing every
// row cost a sprite of a trail's first frame more than finding the rows.
std::uint64_t rows_hash_of(const std::int64_t* rows, int height) {
    if (height <= 0) return 0;
    std::uint64_t hash = static_cast<std::uint64_t>(height);
    for (const int row : {height / 4, height / 2, (3 * height) / 4, height - 1, (height * 7) / 8}) {
        hash = (hash ^ static_cast<std::uint64_t>(rows[row])) * 0x100000001B3ull;
    }
    return hash;
}

#if defined(QEL_WIDE_SAMPLING)
// The same points four rows at a time where the processor has AVX2: each the same double sums and
// products in the same order (no fused multiply-add, which this target leaves out), rounded half
// away from zero and cut to whole units as sample_fixed cuts them. A group whose points lie beyond
// 2^51 units, where the exact conversion below does not hold, is found one by one.
[[gnu::target("avx2")]] void row_points_wide(const cairo_matrix_t& m, double px, int whole_top, int height,
                                             std::int64_t first, std::int64_t* rows) {
    const __m256d across = _mm256_set1_pd(m.yx * px), down = _mm256_set1_pd(m.yy), move = _mm256_set1_pd(m.y0);
    const __m256d half = _mm256_set1_pd(0.5), unit = _mm256_set1_pd(65536.0), zero = _mm256_setzero_pd();
    // Adding 1.5 · 2^52 to a whole number below 2^51 leaves it in the mantissa's low bits exactly.
    const __m256d magic = _mm256_set1_pd(6755399441055744.0), reach = _mm256_set1_pd(2251799813685248.0);
    const __m256i magic_bits = _mm256_castpd_si256(magic);
    const __m256i first_wide = _mm256_set1_epi64x(first);
    const __m256d sign = _mm256_set1_pd(-0.0);
    int row = 0;
    for (; row + 4 <= height; row += 4) {
        const __m128i at = _mm_add_epi32(_mm_set1_epi32(whole_top + row), _mm_setr_epi32(0, 1, 2, 3));
        const __m256d py = _mm256_add_pd(_mm256_cvtepi32_pd(at), half);
        const __m256d v = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(across, _mm256_mul_pd(down, py)), move), half);
        const __m256d t = _mm256_mul_pd(v, unit);
        const __m256d rounded =
            _mm256_blendv_pd(_mm256_add_pd(t, half), _mm256_sub_pd(t, half), _mm256_cmp_pd(t, zero, _CMP_LT_OQ));
        const __m256d whole = _mm256_round_pd(rounded, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, whole), reach, _CMP_LT_OQ)) != 0xf) break;
        const __m256i units = _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(whole, magic)), magic_bits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + row), _mm256_sub_epi64(units, first_wide));
    }
    row_points_one_by_one(m, px, whole_top, row, height, first, rows);
}
#endif

// The rows' points of find_placement (below) and their hash.
std::uint64_t find_row_points(const cairo_matrix_t& m, double px, int whole_top, int height, std::int64_t first,
                              std::int64_t* rows) {
#if defined(QEL_WIDE_SAMPLING)
    if (wide_sampling_on().load(std::memory_order_relaxed)) {
        row_points_wide(m, px, whole_top, height, first, rows);
#if !defined(NDEBUG)
        std::vector<std::int64_t> one_by_one(static_cast<std::size_t>(height));
        row_points_one_by_one(m, px, whole_top, 0, height, first, one_by_one.data());
        if (!std::equal(one_by_one.begin(), one_by_one.end(), rows)) {
            std::fprintf(stderr, "a sprite's rows found four at a time are not those found one by one\n");
            std::abort();
        }
#endif
        return rows_hash_of(rows, height);
    }
#endif
    row_points_one_by_one(m, px, whole_top, 0, height, first, rows);
    return rows_hash_of(rows, height);
}

// The kept placement of a wanted draw, under the clip `clip_box` (read where `clip_read`). With
// `peek`, only one whose pixels are laid is found and nothing is remembered or counted otherwise,
// so that a draw that then goes the whole way finds the table as it was.
void find_placement(const PlacementAsked& a, double whole_x0, double whole_y0, double whole_x1, double whole_y1,
                    bool clip_read, const std::array<int, 4>& clip_box, bool peek, PlacementFound& out,
                    bool remember_cut = false) {
    // A draw cut by the clip or the target's edges lays the part of a placement kept whole that lies
    // within them (the coverage of a row is summed across the outline's whole width, and each row's
    // points are found from its own place), where its rows' points along them start where the whole
    // one's do there.
    const cairo_matrix_t& m = a.pixel_to_image;
    out.cut = a.x0 != whole_x0 || a.y0 != whole_y0 || a.x1 != whole_x1 || a.y1 != whole_y1;
    const int whole_left = static_cast<int>(whole_x0), whole_top = static_cast<int>(whole_y0);
    const int whole_width = static_cast<int>(whole_x1 - whole_x0);
    const int whole_height = static_cast<int>(whole_y1 - whole_y0);
    out.cut_left = a.left - whole_left, out.cut_top = a.top - whole_top;
    const double px = whole_left + 0.5;
    PlacementKey key;
    key.bounds = a.bounds;
    key.x = sample_fixed(m.xx * px + m.xy * (whole_top + 0.5) + m.x0 - 0.5);
    key.y = sample_fixed(m.yx * px + m.yy * (whole_top + 0.5) + m.y0 - 0.5);
    key.step_x = a.step_x;
    key.left = a.path_x0 * a.scale_x - whole_x0, key.top = a.path_y0 * a.scale_y - whole_y0;
    key.right = a.path_x1 * a.scale_x - whole_x0, key.bottom = a.path_y1 * a.scale_y - whole_y0;
    key.width = whole_width, key.height = whole_height;
    key.alpha = a.alpha;
    // The box within the clip, and the points along a cut box's rows where the whole one's are.
    bool within = clip_read && clip_box[0] <= a.memory_left && clip_box[1] <= a.memory_top &&
                  clip_box[2] >= a.memory_left + a.width && clip_box[3] >= a.memory_top + a.height;
    if (within && out.cut) {
        const double cut_px = a.left + 0.5;
        within = same_sample_cells(sample_fixed(m.xx * cut_px + m.xy * (a.top + 0.5) + m.x0 - 0.5),
                                   key.x + a.step_x * out.cut_left, a.step_x, a.width);
    }
    // Each row's points down the image as the sampler finds them: each is rounded on its own,
    // and the kept rows are this draw's only where all of them are the same.
    std::vector<std::int64_t>& rows = sampling_room().row_points;
    rows.resize(static_cast<std::size_t>(whole_height));
    key.rows = within ? find_row_points(m, px, whole_top, whole_height, key.y, rows.data()) : 0;
    // A cut draw only finds a placement kept whole; it leaves none to be kept, unless asked to
    // (`remember_cut`: its caller samples the whole placement).
    if (!within) {
        out.found = nullptr;
    } else if (peek) {
        out.found = laid_placement(a.image, key, rows);
    } else {
        out.found = kept_placement(a.image, key, rows, !out.cut || remember_cut, &out.remembered);
    }
}

// Whether a placement is a small sprite's (a trail's segment), of 64 × 64 pixels at most. A draw
// the clip cuts at such a placement met anew samples the whole of it, as one to be met again in its
// run does: a trail's copy across the arena's edge is a short run of its own, whose places the
// trail's other runs meet again whole, and a small sprite's whole costs little more to sample than
// its part to draw.
bool small_placement(double x0, double y0, double x1, double y1) {
    constexpr double kSmallPixels = 64 * 64;
    return (x1 - x0) * (y1 - y0) <= kSmallPixels;
}

// How far ahead in an open run a draw met at a new placement looks for another at the same place
// within a pixel: a trail's segments on a grid of a quarter pixel take one of sixteen such places.
constexpr std::size_t kPlacementLookAhead = 32;

// Whether a later draw of the open run shows the draw laid now's image at its size and opacity,
// whole device pixels away under `scale_x` × `scale_y`: it most likely meets the same placement
// (the key's rounding decides), so that sampling this draw into the placement's pixels at once
// spares the later one a second sampling. Where the key turns out otherwise, the pixels kept are
// still this draw's, laid as the sampler lays them.
bool placement_met_again_in_run(double scale_x, double scale_y) {
    ImageRunState& run_state = image_run_state();
    if (!run_state.open || run_state.at >= run_state.draws.size() || run_state.base.xy != 0 || run_state.base.yx != 0)
        return false;
    const RunDraw& me = run_state.draws[run_state.at];
    if (me.image == nullptr) return false;
    const std::size_t last = std::min(run_state.draws.size(), run_state.at + 1 + kPlacementLookAhead);
    for (std::size_t j = run_state.at + 1; j < last; ++j) {
        const RunDraw& later = run_state.draws[j];
        if (later.image != me.image || later.width != me.width || later.height != me.height ||
            later.alpha != me.alpha) {
            continue;
        }
        const double dx = run_state.base.xx * (later.x - me.x) * scale_x;
        const double dy = run_state.base.yy * (later.y - me.y) * scale_y;
        if (std::fabs(dx) < 1e6 && std::fabs(dy) < 1e6 && dx == std::nearbyint(dx) && dy == std::nearbyint(dy)) {
            return true;
        }
    }
    return false;
}

}  // namespace

ImageRun::ImageRun(std::vector<RunDraw> draws, const cairo_matrix_t& base) {
    ImageRunState& run_state = image_run_state();
    run_state.draws = std::move(draws);
    run_state.base = base;
    run_state.at = 0;
    run_state.target = RunTarget{};
    run_state.open = true;
    ++run_state.serial;
}

ImageRun::~ImageRun() {
    ImageRunState& run_state = image_run_state();
    lay_queued();
    run_state.open = false;
    run_state.draws.clear();
}

void ImageRun::at(std::size_t index) { image_run_state().at = index; }

void ImageRun::lay_waiting() { lay_queued(); }

bool ImageRun::open() { return image_run_state().open; }

std::uint64_t ImageRun::serial() { return image_run_state().serial; }

const cairo_matrix_t& ImageRun::base() { return image_run_state().base; }

bool use_direct_kept_draws(bool direct) { return std::exchange(drawing_context().direct_kept_draws, direct); }

std::uint64_t direct_kept_draws() { return drawing_context().direct_kept_laid; }

std::uint64_t kept_pixels_left_out() { return drawing_context().pixels_left_out; }

std::size_t kept_placements(cairo_surface_t* image) {
    const auto* kept = static_cast<const KeptPlacements*>(cairo_surface_get_user_data(image, &kKeptPlacementsKey));
    if (kept == nullptr) return 0;
    return static_cast<std::size_t>(std::count_if(kept->entries.begin(), kept->entries.end(),
                                                  [](const KeptPlacement& entry) { return entry.used != 0; }));
}

void forget_placements(cairo_surface_t* image) {
    lay_queued();
    cairo_surface_set_user_data(image, &kKeptPlacementsKey, nullptr, nullptr);
}

std::uint64_t placements_found() { return drawing_context().placements_found; }

std::size_t coverage_room_bytes() { return coverage_memory().bytes.capacity(); }

const void* ImageRun::image() {
    ImageRunState& run_state = image_run_state();
    return run_state.open && run_state.at < run_state.draws.size() ? run_state.draws[run_state.at].image : nullptr;
}

namespace {

#if defined(__SSE2__)
// The whole blocks of an output row of reduced_copy two or four columns wide, from the part's first
// column on, summed in sixteen bits a channel (a block of at most 4 × 64 pixels of 255 stays below
// 2^16) and rounded as reduced_copy rounds: the same bytes as a channel at a time. `lines` are the
// block's source rows. Returns how many blocks it wrote.
int reduce_whole_blocks(const std::uint32_t* const* lines, int block_y, int level_x, int blocks, std::uint32_t opaque,
                        int shift, std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128(), with = _mm_set1_epi32(static_cast<int>(opaque));
    const __m128i half = _mm_set1_epi16(static_cast<short>((1 << shift) >> 1)), by = _mm_cvtsi32_si128(shift);
    auto rounded = [&](__m128i sums) { return _mm_srl_epi16(_mm_add_epi16(sums, half), by); };
    int block = 0;
    if (level_x == 1) {
        // Two blocks from four pixels a row.
        for (; block + 2 <= blocks; block += 2) {
            __m128i low = zero, high = zero;
            for (int k = 0; k < block_y; ++k) {
                const __m128i v =
                    _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[k] + 2 * block)), with);
                low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
                high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
            }
            const __m128i first = _mm_add_epi16(low, _mm_srli_si128(low, 8));
            const __m128i second = _mm_add_epi16(high, _mm_srli_si128(high, 8));
            const __m128i both = rounded(_mm_unpacklo_epi64(first, second));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + block), _mm_packus_epi16(both, zero));
        }
    } else if (level_x == 2) {
        // One block from four pixels a row.
        for (; block < blocks; ++block) {
            __m128i low = zero, high = zero;
            for (int k = 0; k < block_y; ++k) {
                const __m128i v =
                    _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[k] + 4 * block)), with);
                low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
                high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
            }
            const __m128i pairs = _mm_add_epi16(low, high);
            const __m128i sums = rounded(_mm_add_epi16(pairs, _mm_srli_si128(pairs, 8)));
            out[block] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sums, zero)));
        }
    }
    return block;
}
#endif

}  // namespace

qel::CairoSurface reduced_copy(cairo_surface_t* image, PixelBounds bounds, int level_x, int level_y) {
    if (!is_rgb_image(image) || level_x < 0 || level_y < 0 || level_x > 16 || level_y > 16) return {};
    if (!within_image(image, bounds)) return {};
    const int block_x = 1 << level_x, block_y = 1 << level_y;
    const int width = (bounds.x1 - bounds.x0 + block_x - 1) / block_x;
    const int height = (bounds.y1 - bounds.y0 + block_y - 1) / block_y;
    qel::CairoSurface copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) return {};
    const unsigned char* from = cairo_image_surface_get_data(image);
    const int from_stride = cairo_image_surface_get_stride(image);
    const std::uint32_t opaque = cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
    WritingPixels writing(copy.get(), WritingPixels::Fresh{});
    unsigned char* to = writing.data();
    const int to_stride = writing.stride();
    const int shift = level_x + level_y;
    const std::uint64_t half = (std::uint64_t{1} << shift) >> 1;
    // The columns each block takes, its last ones the part's edge again where it reaches past it.
    std::vector<int> columns(static_cast<std::size_t>(width) * block_x);
    for (int i = 0; i < width * block_x; ++i)
        columns[static_cast<std::size_t>(i)] = std::min(bounds.x0 + i, bounds.x1 - 1);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 4);
    // A sprite's copy halves or quarters each row: its blocks wholly within the part are summed a
    // block at a time, those it reaches past one channel at a time.
    const bool by_blocks = (level_x == 1 || level_x == 2) && level_y <= 6;
    const int whole_blocks = by_blocks ? (bounds.x1 - bounds.x0) / block_x : 0;
    std::vector<const std::uint32_t*> lines(static_cast<std::size_t>(block_y));
    for (int row = 0; row < height; ++row) {
        for (int k = 0; k < block_y; ++k) {
            const int y = std::min(bounds.y0 + row * block_y + k, bounds.y1 - 1);
            lines[static_cast<std::size_t>(k)] =
                reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(y) * from_stride);
        }
        auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(row) * to_stride);
        int first = 0;
#if defined(__SSE2__)
        if (whole_blocks > 0) {
            for (int k = 0; k < block_y; ++k) lines[static_cast<std::size_t>(k)] += bounds.x0;
            first = reduce_whole_blocks(lines.data(), block_y, level_x, whole_blocks, opaque, shift, out);
            for (int k = 0; k < block_y; ++k) lines[static_cast<std::size_t>(k)] -= bounds.x0;
        }
#endif
        // Only the columns the blocks above left are summed here: a sprite's row leaves its last.
        std::fill(sums.begin() + static_cast<std::ptrdiff_t>(first) * 4, sums.end(), 0);
        for (int k = 0; k < block_y; ++k) {
            const std::uint32_t* line = lines[static_cast<std::size_t>(k)];
            for (int column = first; column < width; ++column) {
                std::uint64_t* sum = &sums[static_cast<std::size_t>(column) * 4];
                for (int j = 0; j < block_x; ++j) {
                    const std::uint32_t p = line[columns[static_cast<std::size_t>(column * block_x + j)]] | opaque;
                    sum[0] += p >> 24, sum[1] += (p >> 16) & 0xff, sum[2] += (p >> 8) & 0xff, sum[3] += p & 0xff;
                }
            }
        }
        for (int column = first; column < width; ++column) {
            const std::uint64_t* sum = &sums[static_cast<std::size_t>(column) * 4];
            auto channel = [&](int i) { return static_cast<std::uint32_t>((sum[i] + half) >> shift); };
            out[column] = channel(0) << 24 | channel(1) << 16 | channel(2) << 8 | channel(3);
        }
    }
    return copy;
}

qel::CairoSurface padded_copy(cairo_surface_t* image, PixelBounds bounds) {
    if (!is_rgb_image(image)) return {};
    if (!within_image(image, bounds)) return {};
    const int width = bounds.x1 - bounds.x0, height = bounds.y1 - bounds.y0;
    qel::CairoSurface copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 2, height + 2));
    if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) return {};
    const unsigned char* from = cairo_image_surface_get_data(image);
    const int from_stride = cairo_image_surface_get_stride(image);
    const std::uint32_t opaque = cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
    WritingPixels writing(copy.get(), WritingPixels::Fresh{});
    unsigned char* to = writing.data();
    const int to_stride = writing.stride();
    for (int row = 0; row < height + 2; ++row) {
        const int y = bounds.y0 + std::clamp(row - 1, 0, height - 1);
        const auto* line =
            reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(y) * from_stride) + bounds.x0;
        auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(row) * to_stride);
        out[0] = line[0] | opaque;
        for (int x = 0; x < width; ++x) out[x + 1] = line[x] | opaque;
        out[width + 1] = line[width - 1] | opaque;
    }
    return copy;
}

namespace {

bool read_clip_is_whole_pixels(cairo_t* cr, const cairo_matrix_t& device) {
    cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(cr);
    bool whole = rectangles->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < rectangles->num_rectangles; ++i) {
        const cairo_rectangle_t& rect = rectangles->rectangles[i];
        double x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
        cairo_matrix_transform_point(&device, &x0, &y0);
        cairo_matrix_transform_point(&device, &x1, &y1);
        for (const double edge : {x0, y0, x1, y1}) {
            // A clip as wide as the target reads as a huge rectangle; its edges lie beyond the pixels.
            if (std::fabs(edge) < 1e7 && std::fabs(edge - std::round(edge)) > 1e-6) whole = false;
        }
    }
    cairo_rectangle_list_destroy(rectangles);
    return whole;
}

}  // namespace

bool clip_is_whole_pixels(cairo_t* cr, const cairo_matrix_t& device) {
    WholePixelsAsked asked;
    asked.target = cairo_get_group_target(cr);
    if (asked.target != nullptr) {
        cairo_surface_get_device_scale(asked.target, &asked.scale_x, &asked.scale_y);
        cairo_surface_get_device_offset(asked.target, &asked.offset_x, &asked.offset_y);
    }
    cairo_get_matrix(cr, &asked.ctm);
    asked.device = device;
    bool whole = false;
    if (kept_whole_pixels(cr, asked, whole)) {
#if !defined(NDEBUG)
        if (read_clip_is_whole_pixels(cr, device) != whole) {
            std::fprintf(stderr, "a clip kept as on whole pixels is not the context's clip\n");
            std::abort();
        }
#endif
        return whole;
    }
    whole = read_clip_is_whole_pixels(cr, device);
    keep_whole_pixels(cr, asked, whole);
    return whole;
}

bool clip_on_whole_pixels(cairo_t* cr) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
    cairo_matrix_t to_pixels;
    cairo_matrix_init_scale(&to_pixels, scale_x, scale_y);
    cairo_identity_matrix(cr);
    const bool whole = clip_is_whole_pixels(cr, to_pixels);
    cairo_set_matrix(cr, &ctm);
    return whole;
}

bool use_pixel_writers(bool on) { return pixel_writers_in_use.exchange(on); }

namespace {

// What of `target` makes it one the writers write into: an image of ARGB32 pixels at a whole
// pixel's offset and a scale above zero.
bool plain_pixel_image(cairo_surface_t* target, PixelTarget& pixels) {
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    if (offset_x != std::floor(offset_x) || offset_y != std::floor(offset_y) || !(scale_x > 0) || !(scale_y > 0) ||
        std::fabs(offset_x) > 1e7 || std::fabs(offset_y) > 1e7) {
        return false;
    }
    pixels = {target, scale_x, scale_y, offset_x, offset_y};
    return true;
}

}  // namespace

bool plain_pixel_target(cairo_t* cr, PixelTarget& pixels) {
    if (!pixel_writers_on()) return false;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
        cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT) {
        return false;
    }
    // The target's kind, format, scale and offset are asked of cairo once for the shapes drawn
    // between two changes of what the context draws on (see clip_watch.hpp): a floor's thousands of
    // tiles each asked it four calls more than it took to write the tile.
    cairo_surface_t* const target = cairo_get_group_target(cr);
    DrawingContext& context = drawing_context();
    DrawingContext::KeptTarget& kept = context.kept_target;
    if (context.clip_watches != 0 && kept.held && kept.changes == context.clip_changes && kept.cr == cr &&
        kept.surface == target) {
#if !defined(NDEBUG)
        PixelTarget fresh;
        const bool fresh_plain = plain_pixel_image(target, fresh);
        if (fresh_plain != kept.plain ||
            (fresh_plain && (fresh.scale_x != kept.scale_x || fresh.scale_y != kept.scale_y ||
                             fresh.offset_x != kept.offset_x || fresh.offset_y != kept.offset_y))) {
            std::fprintf(stderr, "a target kept for the shapes written into pixels is not the context's target\n");
            std::abort();
        }
#endif
        if (kept.plain) pixels = {target, kept.scale_x, kept.scale_y, kept.offset_x, kept.offset_y};
        return kept.plain;
    }
    PixelTarget found;
    const bool plain = plain_pixel_image(target, found);
    if (context.clip_watches != 0) {
        kept = {cr,
                target,
                context.clip_changes,
                true,
                plain,
                found.scale_x,
                found.scale_y,
                found.offset_x,
                found.offset_y};
    }
    if (plain) pixels = found;
    return plain;
}

namespace {

bool read_clip_on_target_pixels(cairo_t* cr, const PixelTarget& on, const cairo_matrix_t& ctm,
                                std::array<int, 4>& box) {
    cairo_surface_t* const target = on.surface;
    const double scale_x = on.scale_x, scale_y = on.scale_y;
    const double offset_x = on.offset_x, offset_y = on.offset_y;
    // The clip, read under the identity: the target's units before its own scale and offset.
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
    box = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::fmax(x1, x0)),
           static_cast<int>(std::fmax(y1, y0))};
    return true;
}

}  // namespace

bool clip_on_target_pixels(cairo_t* cr, const PixelTarget& on, const cairo_matrix_t& ctm, std::array<int, 4>& box) {
    bool usable = false;
    std::array<int, 4> kept{};
    if (kept_clip(cr, on, usable, kept)) {
#if !defined(NDEBUG)
        std::array<int, 4> fresh{};
        const bool fresh_usable = read_clip_on_target_pixels(cr, on, ctm, fresh);
        if (fresh_usable != usable || (usable && fresh != kept)) {
            std::fprintf(stderr, "a clip kept for the shapes written into pixels is not the context's clip\n");
            std::abort();
        }
#endif
        // The read leaves the context's matrix set anew from `ctm`, which also sets its inverse
        // anew: a kept read leaves it so too, so that what cairo draws next is the same.
        cairo_identity_matrix(cr);
        cairo_set_matrix(cr, &ctm);
        if (usable) box = kept;
        return usable;
    }
    usable = read_clip_on_target_pixels(cr, on, ctm, kept);
    keep_clip(cr, on, usable, kept);
    if (usable) box = kept;
    return usable;
}

namespace {

// From the target's pixels (before its offset) to the image's: the pixel's own scale undone, the
// context's matrix `ctm` inverted, then user space to the image. False for a matrix that cannot be
// inverted or one too large for the sampler's fixed-point steps.
// cairo's inverse of an unturned matrix, each entry the same double: its own branch for a scale and a
// move, the library's for the rest. False where it cannot be inverted.
bool invert_as_cairo(cairo_matrix_t& m) {
    if (m.xy != 0. || m.yx != 0.) return cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS;
    m.x0 = -m.x0, m.y0 = -m.y0;
    if (m.xx != 1.) {
        if (m.xx == 0.) return false;
        m.xx = 1. / m.xx;
        m.x0 *= m.xx;
    }
    if (m.yy != 1.) {
        if (m.yy == 0.) return false;
        m.yy = 1. / m.yy;
        m.y0 *= m.yy;
    }
    return true;
}

// cairo_matrix_multiply's sums in its order, so that each entry is the same double, without a call
// into the library for each sprite.
void multiply_as_cairo(cairo_matrix_t& result, const cairo_matrix_t& a, const cairo_matrix_t& b) {
    cairo_matrix_t r;
    r.xx = a.xx * b.xx + a.yx * b.xy;
    r.yx = a.xx * b.yx + a.yx * b.yy;
    r.xy = a.xy * b.xx + a.yy * b.xy;
    r.yy = a.xy * b.yx + a.yy * b.yy;
    r.x0 = a.x0 * b.xx + a.y0 * b.xy + b.x0;
    r.y0 = a.x0 * b.yx + a.y0 * b.yy + b.y0;
    result = r;
}

bool pixel_to_image_of(const cairo_matrix_t& ctm, const cairo_matrix_t& to_image, double scale_x, double scale_y,
                       cairo_matrix_t& pixel_to_image) {
    cairo_matrix_t to_user = ctm;
    if (!invert_as_cairo(to_user)) return false;
    const cairo_matrix_t from_pixel{1 / scale_x, 0, 0, 1 / scale_y, 0, 0};
    cairo_matrix_t pixel_to_user;
    multiply_as_cairo(pixel_to_user, from_pixel, to_user);
    multiply_as_cairo(pixel_to_image, pixel_to_user, to_image);
#if !defined(NDEBUG)
    {
        cairo_matrix_t user = ctm, scale, through, image;
        const bool inverted = cairo_matrix_invert(&user) == CAIRO_STATUS_SUCCESS;
        cairo_matrix_init_scale(&scale, 1 / scale_x, 1 / scale_y);
        cairo_matrix_multiply(&through, &scale, &user);
        cairo_matrix_multiply(&image, &through, &to_image);
        if (!inverted || std::memcmp(&image, &pixel_to_image, sizeof image) != 0) {
            std::fprintf(stderr, "a sprite's mapping to its image is not the one cairo's matrices make\n");
            std::abort();
        }
    }
#endif
    for (const double entry : {pixel_to_image.xx, pixel_to_image.yx, pixel_to_image.xy, pixel_to_image.yy,
                               pixel_to_image.x0, pixel_to_image.y0}) {
        // Neither a NaN nor an infinity is within the bounds.
        if (!(std::fabs(entry) <= 1e7)) return false;
    }
    return true;
}

// Whether `shared` was found for a matrix of the same entries as `ctm` but its move.
bool same_mapping(const MappingShared& shared, const cairo_matrix_t& ctm, const cairo_matrix_t& to_image,
                  double scale_x, double scale_y) {
    auto bits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return bits(shared.ctm.xx, ctm.xx) && bits(shared.ctm.yx, ctm.yx) && bits(shared.ctm.xy, ctm.xy) &&
           bits(shared.ctm.yy, ctm.yy) && bits(shared.to_image, to_image) && bits(shared.scale_x, scale_x) &&
           bits(shared.scale_y, scale_y);
}

// Finds `shared` for `ctm`, unturned, as pixel_to_image_of finds it.
void find_mapping(MappingShared& shared, const cairo_matrix_t& ctm, const cairo_matrix_t& to_image, double scale_x,
                  double scale_y) {
    shared = MappingShared{};
    shared.ctm = ctm, shared.ctm.x0 = 0, shared.ctm.y0 = 0;
    shared.to_image = to_image, shared.scale_x = scale_x, shared.scale_y = scale_y;
    if (ctm.xy != 0. || ctm.yx != 0. || ctm.xx == 0. || ctm.yy == 0.) return;
    cairo_matrix_t to_user = shared.ctm;
    if (!invert_as_cairo(to_user)) return;
    const cairo_matrix_t from_pixel{1 / scale_x, 0, 0, 1 / scale_y, 0, 0};
    cairo_matrix_t pixel_to_user;
    multiply_as_cairo(pixel_to_user, from_pixel, to_user);
    multiply_as_cairo(shared.mapping, pixel_to_user, to_image);
    for (const double entry : {shared.mapping.xx, shared.mapping.yx, shared.mapping.xy, shared.mapping.yy}) {
        if (!(std::fabs(entry) <= 1e7)) return;
    }
    shared.to_user = to_user;
    shared.zero_x = 0. * to_user.xx + 0. * to_user.xy, shared.zero_y = 0. * to_user.yx + 0. * to_user.yy;
    shared.usable = true;
}

// pixel_to_image_of for a matrix `shared` was found for, from its move alone: the same sums of the
// same entries.
bool pixel_to_image_moved(const MappingShared& shared, const cairo_matrix_t& ctm, cairo_matrix_t& pixel_to_image) {
    if (!shared.usable) return false;
    double to_user_x = -ctm.x0, to_user_y = -ctm.y0;
    if (ctm.xx != 1.) to_user_x *= shared.to_user.xx;
    if (ctm.yy != 1.) to_user_y *= shared.to_user.yy;
    const double user_x = shared.zero_x + to_user_x, user_y = shared.zero_y + to_user_y;
    const cairo_matrix_t& t = shared.to_image;
    pixel_to_image = shared.mapping;
    pixel_to_image.x0 = user_x * t.xx + user_y * t.xy + t.x0;
    pixel_to_image.y0 = user_x * t.yx + user_y * t.yy + t.y0;
    return std::fabs(pixel_to_image.x0) <= 1e7 && std::fabs(pixel_to_image.y0) <= 1e7;
}

}  // namespace

namespace {

// Samples the whole box of the placement `keep` over nothing into its pixels, for a draw `a` cut by
// the clip or the target's edges whose rows' points start where the whole one's do (see
// find_placement): each row through the coverage of the path's outline across its whole width, as
// a draw of the whole box samples it, so that the kept pixels are those a whole draw keeps. False,
// with the placement's pixels not to be laid, where the outline is not one cover_outline_rows sums.
bool sample_whole_placement(cairo_t* cr, const PixelTarget& on, KeptPlacement& keep, const PlacementAsked& a,
                            const PlacementFound& placed, const unsigned char* pixels, int image_stride, bool opaque) {
    const int width = keep.key.width, height = keep.key.height, line_stride = kept_stride(width);
    keep.pixels.assign(static_cast<std::size_t>(line_stride) * static_cast<std::size_t>(height), 0);
    const int whole_left = a.left - placed.cut_left, whole_top = a.top - placed.cut_top;
    const int memory_left = a.memory_left - placed.cut_left, memory_top = a.memory_top - placed.cut_top;
    const cairo_matrix_t& m = a.pixel_to_image;
    const std::int64_t step_x = a.step_x, step_y = a.step_y;
    auto sink = [&](const CoverageRow& covered) {
        const int row = covered.y - memory_top, column = covered.left + covered.first - memory_left;
        std::uint32_t* out = keep.pixels.data() + static_cast<std::ptrdiff_t>(row) * line_stride + column;
        // As composite_image_through_coverage steps the points from the box's left edge.
        const double px = whole_left + 0.5, py = whole_top + row + 0.5;
        const std::int64_t vx = sample_fixed(m.xx * px + m.xy * py + m.x0 - 0.5) + step_x * column;
        const std::int64_t vy = sample_fixed(m.yx * px + m.yy * py + m.y0 - 0.5) + step_y * column;
        const unsigned char* cover = covered.bytes + covered.first;
        const int count = covered.end - covered.first;
        if (opaque) {
            lay_row<true>(out, cover, 0, count, vx, vy, step_x, step_y, pixels, image_stride, a.bounds);
        } else {
            lay_row<false>(out, cover, 0, count, vx, vy, step_x, step_y, pixels, image_stride, a.bounds);
        }
    };
    if (!cover_outline_rows(cr, on, memory_left, memory_top, memory_left + width, memory_top + height, a.alpha, sink)) {
        return false;
    }
    find_spans(keep);
    keep.laid = true;
    return true;
}

}  // namespace

bool composite_image_through_coverage(cairo_t* cr, cairo_surface_t* image, PixelBounds bounds,
                                      const cairo_matrix_t& to_image, double alpha) {
    // A run's queued draws are laid before anything else is.
    lay_queued();
    if (!is_rgb_image(image) || !(bounds.x0 < bounds.x1 && bounds.y0 < bounds.y1) || bounds.x0 < 0 || bounds.y0 < 0 ||
        bounds.x1 > cairo_image_surface_get_width(image) || bounds.y1 > cairo_image_surface_get_height(image) ||
        !(alpha >= 0 && alpha <= 1)) {
        return false;
    }
    PixelTarget on;
    if (!plain_pixel_target(cr, on)) return false;
    cairo_surface_t* const target = on.surface;
    const double scale_x = on.scale_x, scale_y = on.scale_y;
    const double offset_x = on.offset_x, offset_y = on.offset_y;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_matrix_t pixel_to_image;
    if (!pixel_to_image_of(ctm, to_image, scale_x, scale_y, pixel_to_image)) return false;

    // With the identity the path and the clip read in device units.
    cairo_identity_matrix(cr);
    cairo_matrix_t to_device;
    cairo_matrix_init(&to_device, scale_x, 0, 0, scale_y, offset_x, offset_y);
    double path_x0 = 0, path_y0 = 0, path_x1 = 0, path_y1 = 0, clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    cairo_fill_extents(cr, &path_x0, &path_y0, &path_x1, &path_y1);
    cairo_clip_extents(cr, &clip_x0, &clip_y0, &clip_x1, &clip_y1);
    const int target_width = cairo_image_surface_get_width(target);
    const int target_height = cairo_image_surface_get_height(target);
    // The box in the target's pixels before its offset, within the clip and the target's memory.
    const double x0 = std::fmax(std::floor(std::fmax(path_x0, clip_x0) * scale_x), -offset_x);
    const double y0 = std::fmax(std::floor(std::fmax(path_y0, clip_y0) * scale_y), -offset_y);
    const double x1 = std::fmin(std::ceil(std::fmin(path_x1, clip_x1) * scale_x), target_width - offset_x);
    const double y1 = std::fmin(std::ceil(std::fmin(path_y1, clip_y1) * scale_y), target_height - offset_y);
    if (!(x0 < x1 && y0 < y1)) {
        cairo_new_path(cr);
        cairo_set_matrix(cr, &ctm);
        return true;
    }
    if (!((x1 - x0) * (y1 - y0) <= kMostSampledPixels) || !clip_is_whole_pixels(cr, to_device)) {
        cairo_set_matrix(cr, &ctm);
        return false;
    }
    const int width = static_cast<int>(x1 - x0), height = static_cast<int>(y1 - y0);
    const int left = static_cast<int>(x0), top = static_cast<int>(y0);
    const int memory_left = left + static_cast<int>(offset_x), memory_top = top + static_cast<int>(offset_y);
    cairo_surface_flush(image);
    WritingPixels writing(target);
    writing.wrote(memory_left, memory_top, width, height);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    const int image_stride = cairo_image_surface_get_stride(image);
    const std::uint32_t opaque = cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
    unsigned char* target_pixels = writing.data();
    const int target_stride = writing.stride();
    auto fixed = sample_fixed;
    const std::int64_t step_x = fixed(pixel_to_image.xx), step_y = fixed(pixel_to_image.yx);
    LaidOver laid_over;
    // Lays `count` pixels of the box's row `row` from its column `column` on, through the coverage
    // `cover` of each.
    // The box's first pixel and the bytes from one of its rows to the next: the target's, or a
    // kept placement's pixels while it is sampled over nothing.
    unsigned char* box_pixels = target_pixels + static_cast<std::ptrdiff_t>(memory_top) * target_stride +
                                4 * static_cast<std::ptrdiff_t>(memory_left);
    std::ptrdiff_t box_stride = target_stride;
    auto lay_covered = [&](int row, int column, const unsigned char* cover, int count) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(box_pixels + static_cast<std::ptrdiff_t>(row) * box_stride) + column;
        // Each pixel samples the image at its centre, and the bilinear filter half a pixel up and
        // to the left of that; the points step from the box's left edge, wherever the run starts.
        const double px = left + 0.5, py = top + row + 0.5;
        std::int64_t vx =
            fixed(pixel_to_image.xx * px + pixel_to_image.xy * py + pixel_to_image.x0 - 0.5) + step_x * column;
        std::int64_t vy =
            fixed(pixel_to_image.yx * px + pixel_to_image.yy * py + pixel_to_image.y0 - 0.5) + step_y * column;
        auto lay = [&](int from, int to) {
            const std::int64_t at_x = vx + step_x * from, at_y = vy + step_y * from;
            if (opaque != 0) {
                lay_row<true>(out, cover, from, to, at_x, at_y, step_x, step_y, pixels, image_stride, bounds);
            } else {
                lay_row<false>(out, cover, from, to, at_x, at_y, step_x, step_y, pixels, image_stride, bounds);
            }
        };
        if (laid_over.count == 0) {
            lay(0, count);
            return;
        }
        // The row's stretches later draws lay opaque, in order across, then what lies between them.
        const int y = memory_top + row, x = memory_left + column;
        std::array<std::pair<int, int>, ImageRun::kLaterDraws> over{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < laid_over.count; ++i) {
            const auto& box = laid_over.boxes[i];
            if (y < box[1] || y >= box[3]) continue;
            const int from = std::max(box[0] - x, 0), to = std::min(box[2] - x, count);
            if (from >= to) continue;
            // Kept in order across as they come: there are a few.
            std::size_t k = n++;
            for (; k > 0 && over[k - 1].first > from; --k) over[k] = over[k - 1];
            over[k] = {from, to};
        }
        int at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (over[i].first > at) lay(at, over[i].first);
            at = std::max(at, over[i].second);
        }
        if (at < count) lay(at, count);
    };

    const auto alpha_byte = static_cast<unsigned>(static_cast<std::uint32_t>(alpha * 65535.0 + 0.5) >> 8);
    auto sink = [&](const CoverageRow& covered) {
        lay_covered(covered.y - memory_top, covered.left + covered.first - memory_left, covered.bytes + covered.first,
                    covered.end - covered.first);
    };

    // An unturned sprite whose box lies wholly within the clip and the target, at a placement met
    // before (see KeptPlacement), is laid from the pixels kept for it.
    KeptPlacement* keep = nullptr;
    PlacementAsked asked{image,   bounds,  pixel_to_image, step_x,      step_y,     scale_x,   scale_y, path_x0,
                         path_y0, path_x1, path_y1,        x0,          y0,         x1,        y1,      left,
                         top,     width,   height,         memory_left, memory_top, alpha_byte};
    double whole_x0 = 0, whole_y0 = 0, whole_x1 = 0, whole_y1 = 0;
    if (placement_wanted(asked, whole_x0, whole_y0, whole_x1, whole_y1)) {
        std::array<int, 4> clip_box{};
        const bool clip_read = clip_on_target_pixels(cr, on, ctm, clip_box);
        cairo_identity_matrix(cr);
        PlacementFound placed;
        find_placement(asked, whole_x0, whole_y0, whole_x1, whole_y1, clip_read, clip_box, false, placed, true);
        if (placed.cut) {
            // A cut draw at a placement met before, or to be met again later in the run, samples
            // the whole one and lays its part, as a whole draw keeps what it samples there: later
            // draws, whole or cut (the sprite's other parts, across a layer's edge), lay it too.
            // What it remembered is the whole placement's, never its own box's.
            KeptPlacement* whole = placed.found;
            if (whole == nullptr && placed.remembered != nullptr &&
                (small_placement(whole_x0, whole_y0, whole_x1, whole_y1) ||
                 placement_met_again_in_run(scale_x, scale_y))) {
                whole = placed.remembered;
            }
            if (whole != nullptr && !whole->laid) {
                placed.found = sample_whole_placement(cr, on, *whole, asked, placed, pixels, image_stride, opaque != 0)
                                   ? whole
                                   : nullptr;
            }
            placed.remembered = nullptr;
        }
        if (placed.found != nullptr && placed.found->laid) {
            ++drawing_context().placements_found;
            lay_kept(placed.found, box_pixels, box_stride, target_width - memory_left, placed.cut_left, placed.cut_top,
                     width, height);
            cairo_set_matrix(cr, &ctm);
            cairo_new_path(cr);
            return true;
        }
        if (!placed.cut) keep = placed.found;
        if (keep == nullptr && placed.remembered != nullptr && placement_met_again_in_run(scale_x, scale_y)) {
            keep = placed.remembered;
        }
    }
    if (keep != nullptr) {
        // Met a second time, or to be met again later in the run: sampled over nothing into the
        // placement's pixels, then laid from them.
        keep->pixels.assign(static_cast<std::size_t>(kept_stride(width)) * static_cast<std::size_t>(height), 0);
        unsigned char* const target_box = box_pixels;
        box_pixels = reinterpret_cast<unsigned char*>(keep->pixels.data());
        box_stride = 4 * static_cast<std::ptrdiff_t>(kept_stride(width));
        if (cover_outline_rows(cr, on, memory_left, memory_top, memory_left + width, memory_top + height, alpha_byte,
                               sink)) {
            find_spans(*keep);
            keep->laid = true;
            lay_kept(keep, target_box, target_stride, target_width - memory_left, 0, 0, width, height);
            cairo_set_matrix(cr, &ctm);
            cairo_new_path(cr);
            return true;
        }
        box_pixels = target_box;
        box_stride = target_stride;
    }

    const ImageRunState& run_state = image_run_state();
    // In a run, the pixels later draws lay opaque (see ImageRun). Pixel centres are found within a
    // margin of the samples' fixed point along a row (a step's rounding at most half a unit in
    // 65536, for each of at most 1024 pixels of a draw) and of cairo's rounding of the rectangle's
    // corners.
    if (run_state.open && run_state.at < run_state.draws.size() && bounds.padded && pixel_to_image.xy == 0 &&
        pixel_to_image.yx == 0 && pixel_to_image.xx > 0 && pixel_to_image.yy > 0 &&
        (path_x1 - path_x0) * scale_x <= 1024 && run_state.base.xy == 0 && run_state.base.yx == 0) {
        const OpaqueInside* inside = opaque_inside(image, bounds);
        const RunDraw& me = run_state.draws[run_state.at];
        const std::size_t last = std::min(run_state.draws.size(), run_state.at + 1 + ImageRun::kLaterDraws);
        // Rounded without a call into libm; a far edge counts as whole, which takes nothing from it.
        auto near_whole = [](double v) {
            if (!(std::fabs(v) < 1e12)) return true;
            const auto nearest = static_cast<double>(static_cast<std::int64_t>(v + (v < 0 ? -0.5 : 0.5)));
            return std::fabs(v - nearest) < 1e-6;
        };
        for (std::size_t b = 0; inside != nullptr && b < inside->count; ++b) {
            const std::array<int, 4>& opaque_box = inside->boxes[b];
            constexpr double kSampleMargin = 1.0 / 64, kEdgeMargin = 1.0 / 128;
            // The pixel centres, in the target's pixels before its offset, laid opaque by this draw.
            const double centre_x0 =
                std::fmax(path_x0 * scale_x + 0.5 + kEdgeMargin,
                          (opaque_box[0] + 0.5 + kSampleMargin - pixel_to_image.x0) / pixel_to_image.xx);
            const double centre_x1 =
                std::fmin(path_x1 * scale_x - 0.5 - kEdgeMargin,
                          (opaque_box[2] - 0.5 - kSampleMargin - pixel_to_image.x0) / pixel_to_image.xx);
            const double centre_y0 =
                std::fmax(path_y0 * scale_y + 0.5 + kEdgeMargin,
                          (opaque_box[1] + 0.5 + kSampleMargin - pixel_to_image.y0) / pixel_to_image.yy);
            const double centre_y1 =
                std::fmin(path_y1 * scale_y - 0.5 - kEdgeMargin,
                          (opaque_box[3] - 0.5 - kSampleMargin - pixel_to_image.y0) / pixel_to_image.yy);
            for (std::size_t j = run_state.at + 1; centre_x0 < centre_x1 && centre_y0 < centre_y1 && j < last; ++j) {
                const RunDraw& later = run_state.draws[j];
                if (later.image != me.image || later.image == nullptr || later.width != me.width ||
                    later.height != me.height || !(later.alpha >= 1)) {
                    continue;
                }
                // Its distance from this one in the target's pixels.
                const double dx = run_state.base.xx * (later.x - me.x) * scale_x;
                const double dy = run_state.base.yy * (later.y - me.y) * scale_y;
                if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e6 || std::fabs(dy) > 1e6) continue;
                // One on whole pixels is cairo's to draw, through another filter.
                if (near_whole(path_x0 + dx / scale_x) || near_whole(path_x1 + dx / scale_x) ||
                    near_whole(path_y0 + dy / scale_y) || near_whole(path_y1 + dy / scale_y) ||
                    near_whole(path_x0 * scale_x + dx) || near_whole(path_x1 * scale_x + dx) ||
                    near_whole(path_y0 * scale_y + dy) || near_whole(path_y1 * scale_y + dy)) {
                    continue;
                }
                // The pixels whose centres lie within its centres, in the target's memory.
                const double cut_x0 = std::fmax(std::ceil(centre_x0 + dx - 0.5), x0);
                const double cut_x1 = std::fmin(std::ceil(centre_x1 + dx - 0.5), x1);
                const double cut_y0 = std::fmax(std::ceil(centre_y0 + dy - 0.5), y0);
                const double cut_y1 = std::fmin(std::ceil(centre_y1 + dy - 0.5), y1);
                if (!(cut_x0 < cut_x1 && cut_y0 < cut_y1)) continue;
                laid_over.boxes[laid_over.count++] = {
                    static_cast<int>(cut_x0 + offset_x), static_cast<int>(cut_y0 + offset_y),
                    static_cast<int>(cut_x1 + offset_x), static_cast<int>(cut_y1 + offset_y)};
            }
        }
    }
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    const bool one_rectangle = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
    CoverageMemory& memory = coverage_memory();
    // Lays the box through cairo's fill of the path into a cleared A8 mask of it. False where
    // cairo could not make it.
    auto lay_through_mask = [&] {
        const int from = 0, to = height;
        cairo_path_t* path = cairo_copy_path(cr);
        if (path->status != CAIRO_STATUS_SUCCESS) {
            cairo_path_destroy(path);
            return false;
        }
        const int mask_stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
        const std::size_t mask_bytes = static_cast<std::size_t>(mask_stride) * static_cast<std::size_t>(to - from);
        if (memory.bytes.size() < mask_bytes) memory.bytes.resize(mask_bytes);
        std::memset(memory.bytes.data(), 0, mask_bytes);
        bool made = false;
        {
            qel::CairoSurface coverage(cairo_image_surface_create_for_data(memory.bytes.data(), CAIRO_FORMAT_A8, width,
                                                                           to - from, mask_stride));
            if (cairo_surface_status(coverage.get()) == CAIRO_STATUS_SUCCESS) {
                qel::CairoContext shape(create_watched(coverage.get()));
                cairo_translate(shape.get(), -x0, -y0 - from);
                cairo_scale(shape.get(), scale_x, scale_y);
                // A clip of several rectangles leaves pixels of the box out: the mask leaves them too.
                if (!one_rectangle) {
                    for (int i = 0; i < clip->num_rectangles; ++i) {
                        const cairo_rectangle_t& rect = clip->rectangles[i];
                        cairo_rectangle(shape.get(), rect.x, rect.y, rect.width, rect.height);
                    }
                    clip_watched(shape.get());
                }
                cairo_set_fill_rule(shape.get(), cairo_get_fill_rule(cr));
                cairo_set_tolerance(shape.get(), cairo_get_tolerance(cr));
                cairo_append_path(shape.get(), path);
                cairo_set_source_rgba(shape.get(), 0, 0, 0, alpha);
                // On the cleared mask a copy is a blend: cairo writes a copy's coverage straight
                // into the mask's bytes, where a blend goes through pixman row by row.
                cairo_set_operator(shape.get(), CAIRO_OPERATOR_SOURCE);
                cairo_fill(shape.get());
                made = cairo_status(shape.get()) == CAIRO_STATUS_SUCCESS;
            }
            // The mask's memory is the next image's: nothing may read it through the surface later.
            cairo_surface_finish(coverage.get());
        }
        cairo_path_destroy(path);
        if (!made) return false;
        for (int row = from; row < to; ++row) {
            const unsigned char* cover = memory.bytes.data() + static_cast<std::ptrdiff_t>(row - from) * mask_stride;
            // Only the row's run from its first covered pixel to its last is walked: a turned
            // rectangle covers about half its box.
            // The empty stretches are skipped eight bytes at a time.
            auto empty_eight = [cover](int at) {
                std::uint64_t bytes = 0;
                std::memcpy(&bytes, cover + at, sizeof bytes);
                return bytes == 0;
            };
            int first = 0, end = width;
            while (first + 8 <= end && empty_eight(first)) first += 8;
            while (first < end && cover[first] == 0) ++first;
            while (end - 8 >= first && empty_eight(end - 8)) end -= 8;
            while (end > first && cover[end - 1] == 0) --end;
            if (first == end) continue;
            lay_covered(row, first, cover + first, end - first);
        }
        return true;
    };

    // A convex outline (the rectangle of a turned or fractionally placed image) within one clipping
    // rectangle is covered row by row, each pixel by the outline's area within it, and each row's
    // inside sampled at full coverage: no mask of the whole box is cleared, filled and read again.
    const bool laid = (one_rectangle && cover_outline_rows(cr, on, memory_left, memory_top, memory_left + width,
                                                           memory_top + height, alpha_byte, sink)) ||
                      lay_through_mask();
    cairo_rectangle_list_destroy(clip);
    cairo_set_matrix(cr, &ctm);
    if (!laid) {
        writing.wrote_nothing();
        return false;
    }
    cairo_new_path(cr);
    return true;
}

namespace {

// A coordinate in cairo's path units, 24.8 fixed point, rounded as cairo rounds it (to nearest,
// ties to even, by adding a number whose last mantissa bit is a 256th). False where it lies
// beyond what the units hold.
bool path_fixed(double value, std::int32_t& out) {
    if (!(std::fabs(value) < 8388000.0)) return false;
    const double shifted = value + 26388279066624.0;  // 1.5 · 2^44
    std::uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xffffffffu));
    return true;
}

// cairo's own sums for a distance under a matrix, in its order, without a call into the library.
inline void distance_through(const cairo_matrix_t& m, double& dx, double& dy) {
    const double new_x = m.xx * dx + m.xy * dy, new_y = m.yx * dx + m.yy * dy;
    dx = new_x, dy = new_y;
}

// The sides of a rectangle width by height (see RectangleSides). False where it turns, is empty or
// lies beyond the path's units.
bool rectangle_sides(const cairo_matrix_t& ctm, const cairo_matrix_t& device, double width, double height,
                     RectangleSides& out) {
    if (ctm.xy != 0 || ctm.yx != 0 || device.xy != 0 || device.yx != 0) return false;
    auto distance = [&](double dx, double dy, std::int32_t& fx, std::int32_t& fy) {
        distance_through(ctm, dx, dy);
        distance_through(device, dx, dy);
        return path_fixed(dx, fx) && path_fixed(dy, fy);
    };
    if (!distance(width, 0, out.ax, out.ay) || !distance(0, height, out.bx, out.by) ||
        !distance(-width, 0, out.cx, out.cy) || out.ax == 0 || out.by == 0 || out.ay != 0 || out.bx != 0 ||
        out.cy != 0) {
        return false;
    }
    out.inverse = device;
    return invert_as_cairo(out.inverse);
}

// The extents cairo's fill finds of the rectangle (x, y, width, height) added under `ctm` on a
// target of device matrix `device`, read under the identity, from its sides: its corners as the
// path holds them, carried back through the device's own inverse. False where its corner lies
// beyond the path's units.
bool rectangle_fill_extents(const cairo_matrix_t& ctm, const cairo_matrix_t& device, const RectangleSides& sides,
                            double x, double y, std::array<double, 4>& extents) {
    // cairo's own sums for a point under a matrix, in its order.
    distance_through(ctm, x, y);
    x += ctm.x0, y += ctm.y0;
    distance_through(device, x, y);
    x += device.x0, y += device.y0;
    std::int32_t px = 0, py = 0;
    if (!path_fixed(x, px) || !path_fixed(y, py)) return false;
    // The corners (px, py), (px + ax, py), (px + ax, py + by) and (px + ax + cx, py + by): the sides
    // along the other axis are none (see rectangle_sides).
    const std::int64_t left = px, right = left + sides.ax, back = right + sides.cx;
    const std::int64_t top = py, bottom = top + sides.by;
    constexpr std::int64_t kMostUnits = (std::int64_t{1} << 31) - 1;
    if (std::abs(left) > kMostUnits || std::abs(right) > kMostUnits || std::abs(back) > kMostUnits ||
        std::abs(top) > kMostUnits || std::abs(bottom) > kMostUnits) {
        return false;
    }
    double x1 = static_cast<double>(std::min({left, right, back})) / 256.0;
    double x2 = static_cast<double>(std::max({left, right, back})) / 256.0;
    double y1 = static_cast<double>(std::min(top, bottom)) / 256.0;
    double y2 = static_cast<double>(std::max(top, bottom)) / 256.0;
    // An unturned box maps by its two extreme corners, scaled then moved, as cairo maps it.
    auto map_span = [](double& low, double& high, double scale, double offset) {
        if (scale != 1.) {
            const double a = low * scale, b = high * scale;
            if (a < b) {
                low = a, high = b;
            } else {
                low = b, high = a;
            }
        }
        if (offset != 0.) low += offset, high += offset;
    };
    map_span(x1, x2, sides.inverse.xx, sides.inverse.x0);
    map_span(y1, y2, sides.inverse.yy, sides.inverse.y0);
    extents = {x1, y1, x2, y2};
    return true;
}

}  // namespace

bool lay_kept_run_draw(cairo_t* cr, cairo_surface_t* image, PixelBounds bounds, const cairo_matrix_t& ctm,
                       const std::array<double, 4>& rect, const cairo_matrix_t& to_image, double alpha) {
    DrawingContext& context = drawing_context();
    ImageRunState& run_state = room(context.sampling).run;
    if (!run_state.open || !context.direct_kept_draws || !(alpha >= 0 && alpha <= 1) ||
        cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    RunTarget& run = run_state.target;
    if (image != run.image || !(bounds == run.bounds)) {
        if (!bounds.padded || !is_rgb_image(image) || !(bounds.x0 < bounds.x1 && bounds.y0 < bounds.y1) ||
            bounds.x0 < 0 || bounds.y0 < 0 || bounds.x1 > cairo_image_surface_get_width(image) ||
            bounds.y1 > cairo_image_surface_get_height(image)) {
            return false;
        }
        run.image = image, run.bounds = bounds;
    }
    if (!run.read) {
        run.read = true;
        // Read under a save of its own: setting the matrix anew would set its inverse anew too.
        const std::uint64_t saved = save_watched(cr);
        cairo_matrix_t now;
        cairo_get_matrix(cr, &now);
        run.usable = plain_pixel_target(cr, run.on);
        if (run.usable) {
            run.clip_read = clip_on_target_pixels(cr, run.on, now, run.clip_box);
            cairo_identity_matrix(cr);
            cairo_clip_extents(cr, &run.clip_x0, &run.clip_y0, &run.clip_x1, &run.clip_y1);
            cairo_matrix_t to_device;
            cairo_matrix_init(&to_device, run.on.scale_x, 0, 0, run.on.scale_y, run.on.offset_x, run.on.offset_y);
            run.clip_whole = clip_is_whole_pixels(cr, to_device);
        }
        restore_watched(cr, saved);
    }
    if (!run.usable || !run.clip_whole) return false;
    const PixelTarget& on = run.on;
    cairo_surface_t* const target = on.surface;
    const double scale_x = on.scale_x, scale_y = on.scale_y;
    const double offset_x = on.offset_x, offset_y = on.offset_y;
    // As composite_image_through_coverage finds them from the context.
    cairo_matrix_t pixel_to_image;
    bool mapped = false;
    if (ctm.xy == 0 && ctm.yx == 0) {
        if (!same_mapping(run.mapping, ctm, to_image, scale_x, scale_y)) {
            find_mapping(run.mapping, ctm, to_image, scale_x, scale_y);
        }
        mapped = pixel_to_image_moved(run.mapping, ctm, pixel_to_image);
#if !defined(NDEBUG)
        cairo_matrix_t whole{};
        const bool found = pixel_to_image_of(ctm, to_image, scale_x, scale_y, whole);
        if (found != mapped || (found && std::memcmp(&whole, &pixel_to_image, sizeof whole) != 0)) {
            std::fprintf(stderr, "a run's sprite maps to its image otherwise than its own matrix maps it\n");
            std::abort();
        }
#endif
    } else {
        mapped = pixel_to_image_of(ctm, to_image, scale_x, scale_y, pixel_to_image);
    }
    if (!mapped) return false;
    cairo_matrix_t device;
    cairo_matrix_init(&device, scale_x, 0, 0, scale_y, offset_x, offset_y);
    // The sides of the run's rectangles of this size, found for the first of them.
    const std::uint64_t rect_width = std::bit_cast<std::uint64_t>(rect[2]);
    const std::uint64_t rect_height = std::bit_cast<std::uint64_t>(rect[3]);
    if (!run.sides_known || run.sides_width != rect_width || run.sides_height != rect_height) {
        run.sides_known = true, run.sides_width = rect_width, run.sides_height = rect_height;
        run.sides_usable = rectangle_sides(run_state.base, device, rect[2], rect[3], run.sides);
    }
    std::array<double, 4> path{};
    if (!run.sides_usable || !rectangle_fill_extents(run_state.base, device, run.sides, rect[0], rect[1], path)) {
        return false;
    }
#if !defined(NDEBUG)
    {
        const std::uint64_t saved = save_watched(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect[0], rect[1], rect[2], rect[3]);
        cairo_identity_matrix(cr);
        std::array<double, 4> read{};
        cairo_fill_extents(cr, &read[0], &read[1], &read[2], &read[3]);
        cairo_new_path(cr);
        restore_watched(cr, saved);
        if (std::memcmp(read.data(), path.data(), sizeof read) != 0) {
            std::fprintf(stderr, "a rectangle's extents found for a kept sprite are not cairo's\n");
            std::abort();
        }
    }
#endif
    const double path_x0 = path[0], path_y0 = path[1], path_x1 = path[2], path_y1 = path[3];
    const int target_width = cairo_image_surface_get_width(target);
    const int target_height = cairo_image_surface_get_height(target);
    const double x0 = std::fmax(std::floor(std::fmax(path_x0, run.clip_x0) * scale_x), -offset_x);
    const double y0 = std::fmax(std::floor(std::fmax(path_y0, run.clip_y0) * scale_y), -offset_y);
    const double x1 = std::fmin(std::ceil(std::fmin(path_x1, run.clip_x1) * scale_x), target_width - offset_x);
    const double y1 = std::fmin(std::ceil(std::fmin(path_y1, run.clip_y1) * scale_y), target_height - offset_y);
    if (!(x0 < x1 && y0 < y1) || !((x1 - x0) * (y1 - y0) <= kMostSampledPixels)) return false;
    const int width = static_cast<int>(x1 - x0), height = static_cast<int>(y1 - y0);
    const int left = static_cast<int>(x0), top = static_cast<int>(y0);
    const int memory_left = left + static_cast<int>(offset_x), memory_top = top + static_cast<int>(offset_y);
    const std::int64_t step_x = sample_fixed(pixel_to_image.xx), step_y = sample_fixed(pixel_to_image.yx);
    const auto alpha_byte = static_cast<unsigned>(static_cast<std::uint32_t>(alpha * 65535.0 + 0.5) >> 8);
    const PlacementAsked asked{image,   bounds,  pixel_to_image, step_x,      step_y,     scale_x,   scale_y, path_x0,
                               path_y0, path_x1, path_y1,        x0,          y0,         x1,        y1,      left,
                               top,     width,   height,         memory_left, memory_top, alpha_byte};
    double whole_x0 = 0, whole_y0 = 0, whole_x1 = 0, whole_y1 = 0;
    if (!placement_wanted(asked, whole_x0, whole_y0, whole_x1, whole_y1)) return false;
    PlacementFound placed;
    find_placement(asked, whole_x0, whole_y0, whole_x1, whole_y1, run.clip_read, run.clip_box, true, placed);
    if (placed.found == nullptr) return false;
    QueuedLay lay;
    lay.kept = placed.found;
    lay.column = placed.cut_left, lay.row = placed.cut_top, lay.columns = width, lay.rows = height;
    lay.memory_left = memory_left, lay.memory_top = memory_top;
    queue_lay(target, image, lay);
    cairo_new_path(cr);
    ++context.direct_kept_laid;
    ++context.placements_found;
    return true;
}

}  // namespace qel_raster::detail
