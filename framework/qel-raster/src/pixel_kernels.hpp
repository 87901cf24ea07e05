#pragma once
// The compositing arithmetic the pixel writers share, on premultiplied ARGB32 pixels, as pixman
// does it for cairo: a writer lays the bytes cairo would only while each step rounds as pixman's
// does. Multiplying by an alpha, x·a/255 for 8-bit x and a, rounds to the nearest (pixman's
// MUL_UN8: t = x·a + 128, then (t + t/256) / 256), in three forms that give the same bytes: the
// portable one on a channel, a pair of channels (0x00XX00YY) or a pixel, SSE2's on the eight 16-bit
// lanes of a register and AVX2's on sixteen, each lane one channel (0 to 255).

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QEL_PIXEL_KERNELS_AVX2 1
#endif

namespace qel_raster::detail {

// x·a/255, rounded to the nearest.
constexpr std::uint32_t times_channel(std::uint32_t x, std::uint32_t a) {
    const std::uint32_t t = x * a + 0x80u;
    return (t + (t >> 8)) >> 8;
}

// x·a/255 rounded as cairo rounds a mask's coverage through an opacity (from 0x7f up rather than
// from 0x80): the nearest, or one below it for a few x·a just above a half.
constexpr std::uint32_t times_channel_from_7f(std::uint32_t x, std::uint32_t a) {
    const std::uint32_t t = x * a + 0x7fu;
    return (t + (t >> 8)) >> 8;
}

// The two channels of `pair` (0x00XX00YY) each times `a`.
constexpr std::uint32_t times_pair(std::uint32_t pair, std::uint32_t a) {
    std::uint32_t t = pair * a + 0x00800080u;
    t = ((t >> 8) & 0x00ff00ffu) + t;
    return (t >> 8) & 0x00ff00ffu;
}

// The four channels of a pixel each times `a`.
constexpr std::uint32_t times_alpha(std::uint32_t pixel, std::uint32_t a) {
    return times_pair((pixel >> 8) & 0x00ff00ffu, a) << 8 | times_pair(pixel & 0x00ff00ffu, a);
}

// The sum of two pairs, each channel held at 255.
constexpr std::uint32_t saturated_pair_sum(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a + b;
    t |= 0x01000100u - ((t >> 8) & 0x00ff00ffu);
    return t & 0x00ff00ffu;
}

// The channel-wise sum of two pixels, each channel held at 255.
constexpr std::uint32_t saturated_sum(std::uint32_t a, std::uint32_t b) {
    return saturated_pair_sum((a >> 8) & 0x00ff00ffu, (b >> 8) & 0x00ff00ffu) << 8 |
           saturated_pair_sum(a & 0x00ff00ffu, b & 0x00ff00ffu);
}

// `source` drawn over `under` (OVER): source + under·(255 − source's alpha)/255.
constexpr std::uint32_t over_pixel(std::uint32_t source, std::uint32_t under) {
    const std::uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (source == 0) return under;
    return saturated_sum(source, times_alpha(under, 255 - alpha));
}

// The colour `source` laid through a coverage `m` over `under`, as pixman lays a solid colour
// through an A8 mask: the colour times the coverage, drawn over.
constexpr std::uint32_t colour_through(std::uint32_t source, std::uint32_t m, std::uint32_t under) {
    return over_pixel(m == 255 ? source : times_alpha(source, m), under);
}

#if defined(__SSE2__)
// Each 16-bit lane x times the same lane of a, by 257/65536 for 1/255: for t = x·a + 128 below
// 65536, (t·257) >> 16 is (t + t/256) / 256.
[[gnu::always_inline]] inline __m128i times_lanes(__m128i x, __m128i a) {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x101));
}
#endif

#if defined(QEL_PIXEL_KERNELS_AVX2)
// The same on sixteen lanes, in code built for AVX2 alone: only where wide_loops() says so.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wide_times_lanes(__m256i x, __m256i a) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80)),
                              _mm256_set1_epi16(0x101));
}
#endif

// `count` premultiplied pixels of `in` laid over those of `out`, with `over_pixel`'s bytes: eight at
// a time where `wide` (the chooser's answer, wide_loops.hpp, which the caller holds), four at a time
// where SSE2 is, those all transparent left as they are and those all opaque copied. Inlined where
// it is used: a table of cards lays thousands of short runs a frame, and a call would cost more
// than the run.
#if defined(QEL_PIXEL_KERNELS_AVX2)
// The wide form: returns how many it laid, the rest (fewer than eight) being the narrow loop's.
[[gnu::target("avx2"), gnu::always_inline]] inline int over_steps_wide(std::uint32_t* out, const std::uint32_t* in,
                                                                       int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i full = _mm256_set1_epi16(0xff);
    // Each 16-bit lane of an unpacked pair of pixels given its pixel's alpha.
    const __m256i alpha_lanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                                 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    auto times_kept = [&](__m256i under, __m256i source) __attribute__((target("avx2"), always_inline)) {
        return wide_times_lanes(under, _mm256_xor_si256(_mm256_shuffle_epi8(source, alpha_lanes), full));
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

// Built for AVX2 alone, so called rather than inlined into the portable caller.
[[gnu::target("avx2")]] inline int over_row_wide(std::uint32_t* out, const std::uint32_t* in, int count) {
    return over_steps_wide(out, in, count);
}
#endif

[[gnu::always_inline]] inline void over_row(std::uint32_t* out, const std::uint32_t* in, int count, bool wide) {
    int i = 0;
#if defined(QEL_PIXEL_KERNELS_AVX2)
    if (count >= 8 && wide) i = over_row_wide(out, in, count);
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // The alpha of each pixel in all four of its 16-bit lanes, less than 255.
    auto kept = [](__m128i x) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff);
        return _mm_xor_si128(a, _mm_set1_epi16(0xff));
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
        const __m128i low = times_lanes(_mm_unpacklo_epi8(under, zero), kept(_mm_unpacklo_epi8(source, zero)));
        const __m128i high = times_lanes(_mm_unpackhi_epi8(under, zero), kept(_mm_unpackhi_epi8(source, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(source, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i) out[i] = over_pixel(in[i], out[i]);
}

// Colour through coverage -------------------------------------------------------------------------
// What the writers lay a colour through a shape's coverage with, as pixman lays a solid colour (or
// an image) through an A8 mask under OVER: the colour times the coverage, then over the pixel.

// The premultiplied colour `source` through coverage `m` (1 to 255): its alpha-green and red-blue
// pairs and what it keeps of the pixel under it.
struct CoveredColour {
    std::uint32_t ag, rb, keep;
};
constexpr CoveredColour covered_colour(std::uint32_t source, std::uint32_t m) {
    std::uint32_t ag = (source >> 8) & 0x00ff00ffu, rb = source & 0x00ff00ffu;
    if (m != 255) ag = times_pair(ag, m), rb = times_pair(rb, m);
    return {ag, rb, 255 - (ag >> 16)};
}

// The covered colour over the pixel `d`: the bytes of `colour_through`.
constexpr std::uint32_t over_covered(const CoveredColour& colour, std::uint32_t d) {
    return saturated_pair_sum(colour.ag, times_pair((d >> 8) & 0x00ff00ffu, colour.keep)) << 8 |
           saturated_pair_sum(colour.rb, times_pair(d & 0x00ff00ffu, colour.keep));
}

// The colour through coverage `m` over `count` pixels of a row that all take it: the inside of an
// outline, where the sums of a row's coverage change nothing. The arithmetic of `over_covered`,
// four pixels at a time.
inline void colour_through_run(std::uint32_t* out, int count, std::uint32_t source, std::uint32_t m) {
    const CoveredColour colour = covered_colour(source, m);
    int column = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour.ag << 8 | colour.rb)), zero);
    const __m128i kept = _mm_set1_epi16(static_cast<short>(colour.keep));
    // x·keep/255 rounded as times_pair rounds it; the sum of two bytes is held at 255 by the pack.
    auto times_keep = [&](__m128i x) { return times_lanes(x, kept); };
    for (; column + 4 <= count; column += 4) {
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + column));
        const __m128i low = _mm_add_epi16(pairs, times_keep(_mm_unpacklo_epi8(under, zero)));
        const __m128i high = _mm_add_epi16(pairs, times_keep(_mm_unpackhi_epi8(under, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), _mm_packus_epi16(low, high));
    }
    // The last few (a ring's short runs are no more) one at a time in the same register.
    for (; column < count; ++column) {
        const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out[column])), zero);
        out[column] = static_cast<std::uint32_t>(
            _mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(pairs, times_keep(under)), zero)));
    }
#endif
    for (; column < count; ++column) out[column] = over_covered(colour, out[column]);
}

// The colour over `count` pixels of a row, each through its own coverage in `cover` (0 to 255), as
// pixman lays a solid colour through an A8 mask: the arithmetic of `over_covered`, four pixels at a
// time. A coverage of 0 keeps the pixel and one of 255 lays the colour as it is, so a polygon's row
// is laid whole, its edges, inside and the gaps beside it alike, with no test a pixel. Made once for
// a shape's colour and laid along each of its rows: a small polygon's rows are a pixel or two wide,
// and the colour's registers would cost more than their pixels if made again for each.
class ColourThroughCoverage {
public:
    explicit ColourThroughCoverage(std::uint32_t source)
        : source_(source),
          opaque_(source >> 24 == 255)
#if defined(__SSE2__)
          ,
          colour_(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(source)), _mm_setzero_si128())),
          solid_(_mm_set1_epi32(static_cast<int>(source)))
#endif
    {
    }

    // Inlined where it is used: a kept coverage lays a short run a row (a jewel's facet, a few
    // pixels across), and a call each row would cost more than the run.
    [[gnu::always_inline]] void lay(std::uint32_t* out, const unsigned char* cover, int count) const {
        int column = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; column + 4 <= count; column += 4) {
            std::uint32_t four = 0;
            std::memcpy(&four, cover + column, sizeof four);
            if (four == 0) continue;
            auto* at = reinterpret_cast<__m128i*>(out + column);
            if (four == 0xFFFFFFFFu && opaque_) {
                _mm_storeu_si128(at, solid_);
                continue;
            }
            __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
            m = _mm_unpacklo_epi16(m, m);
            const __m128i under = _mm_loadu_si128(at);
            const __m128i low = over_two(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi32(m, m));
            const __m128i high = over_two(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi32(m, m));
            _mm_storeu_si128(at, _mm_packus_epi16(low, high));
        }
        // The last few one at a time in the same register.
        for (; column < count; ++column) {
            const std::uint32_t m = cover[column];
            if (m == 0) continue;
            const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out[column])), zero);
            out[column] = static_cast<std::uint32_t>(
                _mm_cvtsi128_si32(_mm_packus_epi16(over_two(under, _mm_set1_epi16(static_cast<short>(m))), zero)));
        }
#endif
        for (; column < count; ++column) {
            if (cover[column] != 0) out[column] = over_covered(covered_colour(source_, cover[column]), out[column]);
        }
    }

private:
#if defined(__SSE2__)
    // x·m/255 rounded as times_pair rounds it, each lane by its own m.
    static __m128i times(__m128i x, __m128i m) { return times_lanes(x, m); }
    // Two pixels' covered colour over the two pixels under them, `m` each one's coverage in its lanes.
    __m128i over_two(__m128i under, __m128i m) const {
        const __m128i covered = times(colour_, m);
        const __m128i keep =
            _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(covered, 0xFF), 0xFF));
        return _mm_add_epi16(covered, times(under, keep));
    }
#endif

    std::uint32_t source_;
    bool opaque_;
#if defined(__SSE2__)
    __m128i colour_, solid_;
#endif
};

#if defined(QEL_PIXEL_KERNELS_AVX2)
// A colour laid over the target's pixels through coverage bytes, as ColourThroughCoverage and the
// rounds' writers lay it, eight pixels a register where the processor has AVX2: its registers made once
// for all the rows or runs of a draw, which the compiler otherwise makes again for each. The same
// arithmetic in each lane, so the same bytes.
struct WideCoveredColour {
    bool opaque;
    __m256i zero, lanes, colour, solid, keep_all, half, spread, most;
    // Each pixel's coverage byte into the 16-bit lanes of its four channels, as the unpacks hold the
    // pixels: the low one pixels 0 and 1 (4 and 5 in the upper half), the high one 2 and 3 (6 and 7).
    __m256i low_lanes, high_lanes;

    [[gnu::target("avx2"), gnu::always_inline]] explicit WideCoveredColour(std::uint32_t source)
        : opaque(source >> 24 == 255),
          zero(_mm256_setzero_si256()),
          lanes(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
          colour(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(source)), _mm256_setzero_si256())),
          solid(_mm256_set1_epi32(static_cast<int>(source))),
          keep_all(_mm256_set1_epi16(static_cast<short>(255 - (source >> 24)))),
          half(_mm256_set1_epi16(0x80)),
          spread(_mm256_set1_epi16(0x101)),
          most(_mm256_set1_epi16(255)),
          low_lanes(_mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 4, -1, 4, -1, 4, -1, 4, -1,
                                     5, -1, 5, -1, 5, -1, 5, -1)),
          high_lanes(_mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1, 6, -1, 6, -1, 6, -1, 6,
                                      -1, 7, -1, 7, -1, 7, -1, 7, -1)) {
        // Held for every row: left to itself the compiler makes them again in each.
        __asm__("" : "+x"(zero), "+x"(lanes), "+x"(colour), "+x"(solid));
        __asm__("" : "+x"(half), "+x"(spread), "+x"(most));
        __asm__("" : "+x"(low_lanes), "+x"(high_lanes));
    }

    // x·m/255 in each 16-bit lane, rounded as times_pair rounds it.
    [[gnu::target("avx2"), gnu::always_inline]] __m256i times(__m256i x, __m256i m) const {
        return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, m), half), spread);
    }

    // The colour over eight pixels wholly covered.
    [[gnu::target("avx2"), gnu::always_inline]] __m256i full_over(__m256i under) const {
        const __m256i low = _mm256_add_epi16(colour, times(_mm256_unpacklo_epi8(under, zero), keep_all));
        const __m256i high = _mm256_add_epi16(colour, times(_mm256_unpackhi_epi8(under, zero), keep_all));
        return _mm256_packus_epi16(low, high);
    }

    // Two pixels' covered colour over the two under them, `m` each one's coverage in its lanes.
    [[gnu::target("avx2"), gnu::always_inline]] __m256i over_two(__m256i under, __m256i m) const {
        const __m256i covered = times(colour, m);
        const __m256i keep =
            _mm256_sub_epi16(most, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(covered, 0xFF), 0xFF));
        return _mm256_add_epi16(covered, times(under, keep));
    }

    // The colour over eight pixels, each through its byte of `eight`.
    [[gnu::target("avx2"), gnu::always_inline]] __m256i edge_over(__m256i under, std::uint64_t eight) const {
        const __m256i m = _mm256_set1_epi64x(static_cast<long long>(eight));
        const __m256i low = over_two(_mm256_unpacklo_epi8(under, zero), _mm256_shuffle_epi8(m, low_lanes));
        const __m256i high = over_two(_mm256_unpackhi_epi8(under, zero), _mm256_shuffle_epi8(m, high_lanes));
        return _mm256_packus_epi16(low, high);
    }

    // Lays the colour over the pixels [column, end) of `out`, each through its byte of `bytes`, the
    // last few through a mask, so that no pixel outside them is read or written. The bytes up to
    // eight past `end` are read and dropped.
    [[gnu::target("avx2"), gnu::always_inline]] void lay(std::uint32_t* out, const unsigned char* bytes, int column,
                                                         int end) const {
        for (; column + 8 <= end; column += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, bytes + column, sizeof eight);
            if (eight == 0) continue;
            auto* at = reinterpret_cast<__m256i*>(out + column);
            if (eight == ~std::uint64_t{0} && opaque) {
                _mm256_storeu_si256(at, solid);
                continue;
            }
            _mm256_storeu_si256(at, edge_over(_mm256_loadu_si256(at), eight));
        }
        if (column < end) {
            const int rest = end - column;
            std::uint64_t eight = 0;
            std::memcpy(&eight, bytes + column, sizeof eight);
            eight &= ~std::uint64_t{0} >> (64 - 8 * rest);
            if (eight == 0) return;
            const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lanes);
            auto* at = reinterpret_cast<int*>(out + column);
            _mm256_maskstore_epi32(at, inside, edge_over(_mm256_maskload_epi32(at, inside), eight));
        }
    }
};
#endif

// Each of `count` pixels of `out` takes its own colour of `in` (premultiplied) through its
// coverage in `cover` (0 to 255), as pixman lays an image through an A8 mask: the colour's channels
// times the coverage, then over the pixel with the arithmetic of `over_covered`. Four at a time
// where SSE is there.
inline void colours_through_coverage(std::uint32_t* out, const std::uint32_t* in, const unsigned char* cover,
                                     int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    auto over_two = [&](__m128i source, __m128i under, __m128i m) {
        const __m128i covered = times_lanes(source, m);
        const __m128i keep = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(covered, 0xFF), 0xFF));
        return _mm_add_epi16(covered, times_lanes(under, keep));
    };
    for (; i + 4 <= count; i += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, cover + i, sizeof four);
        if (four == 0) continue;
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        auto* at = reinterpret_cast<__m128i*>(out + i);
        __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
        m = _mm_unpacklo_epi16(m, m);
        const __m128i under = _mm_loadu_si128(at);
        const __m128i low =
            over_two(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi32(m, m));
        const __m128i high =
            over_two(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi32(m, m));
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
        if (cover[i] != 0) out[i] = over_covered(covered_colour(in[i], cover[i]), out[i]);
    }
}

}  // namespace qel_raster::detail
