// A kept picture laid at rest on the target's own pixels, written straight into them. cairo lays
// such a picture through a rectangle fill with the picture as its source: several thousand
// instructions of set-up a picture (its clip, its composite rectangles, pixman's choice of loop)
// before pixman's loop, which a board of fifty resting pieces pays fifty times a frame. Here the
// clip is read once, and each pixel takes what pixman's OVER gives it: the source plus the target
// times the source's remaining alpha, with pixman's rounding and its sum held at 255 a channel, so
// the pixels are the same as cairo's.
//
// A picture in motion moved by a part of a pixel and not scaled is sampled between its pixels with
// the same two weights across and the same two down at every pixel, which pixman works out again
// for each one in its general loop. Here they are worked out once, as pixman does (the fraction
// held to 7 bits, each row weighed down and then across, the sum cut rather than rounded), and the
// sampled row laid by the same OVER.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QEL_WIDE_LAYING 1
#endif

#include "image_sampling.hpp"
#include "pixel_kernels.hpp"
#include "replay_internal.hpp"
#include "wide_loops.hpp"

namespace qel_raster::detail {

namespace {

#if defined(QEL_WIDE_LAYING)
// Told once as the library loads, where a function's own static would be checked at each of the
// rows a frame lays (thousands). A row laid before then takes the narrow path, which lays the same
// bytes.
const bool kWideLaying = avx2_loops();

inline bool wide_laying() { return kWideLaying; }
#else
inline bool wide_laying() { return false; }
#endif

// The weights of a picture sampled between its pixels, in 128ths, as pixman's bilinear filter
// holds them.
constexpr int kWeightBits = 7;
constexpr int kWeightRange = 1 << kWeightBits;

// One pixel sampled between four: the channels of each column weighed down, then the two across,
// the sum cut to its whole levels.
inline std::uint32_t between_pixel(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, int wx,
                                   int wy) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto at = [shift](std::uint32_t p) { return static_cast<int>((p >> shift) & 0xffu); };
        const int left = at(tl) * (kWeightRange - wy) + at(bl) * wy;
        const int right = at(tr) * (kWeightRange - wy) + at(br) * wy;
        const int value = (left * (kWeightRange - wx) + right * wx) >> (2 * kWeightBits);
        out |= static_cast<std::uint32_t>(value) << shift;
    }
    return out;
}

#if defined(QEL_WIDE_LAYING)
// Eight pixels at a time where the processor has AVX2; returns how many it sampled.
[[gnu::target("avx2")]] int between_row_wide(std::uint32_t* out, const std::uint32_t* top, const std::uint32_t* bottom,
                                             int count, int wx, int wy) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i up = _mm256_set1_epi16(static_cast<short>(kWeightRange - wy));
    const __m256i down = _mm256_set1_epi16(static_cast<short>(wy));
    const __m256i across = _mm256_set1_epi32(wx << 16 | (kWeightRange - wx));
    auto column = [&](__m256i t, __m256i b) __attribute__((target("avx2"), always_inline)) {
        return _mm256_add_epi16(_mm256_mullo_epi16(t, up), _mm256_mullo_epi16(b, down));
    };
    // Two pixels' left and right columns, in 16-bit lanes, weighed across into their levels.
    auto weigh = [&](__m256i left, __m256i right) __attribute__((target("avx2"), always_inline)) {
        const __m256i low = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(left, right), across), 14);
        const __m256i high = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(left, right), across), 14);
        return _mm256_packs_epi32(low, high);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i tl = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i tr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i + 1));
        const __m256i bl = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i br = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i + 1));
        const __m256i low = weigh(column(_mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(bl, zero)),
                                  column(_mm256_unpacklo_epi8(tr, zero), _mm256_unpacklo_epi8(br, zero)));
        const __m256i high = weigh(column(_mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(bl, zero)),
                                   column(_mm256_unpackhi_epi8(tr, zero), _mm256_unpackhi_epi8(br, zero)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    return i;
}
#endif

// `count` pixels sampled between rows `top` and `bottom` of a picture, each from the column under
// it and the next; four at a time where SSE2 is. Reads one column past the last.
void between_row(std::uint32_t* out, const std::uint32_t* top, const std::uint32_t* bottom, int count, int wx, int wy) {
    int i = 0;
#if defined(QEL_WIDE_LAYING)
    if (count >= 8 && wide_laying()) i = between_row_wide(out, top, bottom, count, wx, wy);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_set1_epi16(static_cast<short>(kWeightRange - wy));
    const __m128i down = _mm_set1_epi16(static_cast<short>(wy));
    const __m128i across = _mm_set1_epi32(wx << 16 | (kWeightRange - wx));
    auto column = [&](__m128i t, __m128i b) { return _mm_add_epi16(_mm_mullo_epi16(t, up), _mm_mullo_epi16(b, down)); };
    auto weigh = [&](__m128i left, __m128i right) {
        const __m128i low = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(left, right), across), 14);
        const __m128i high = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(left, right), across), 14);
        return _mm_packs_epi32(low, high);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i tl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i tr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i + 1));
        const __m128i bl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i br = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i + 1));
        const __m128i low = weigh(column(_mm_unpacklo_epi8(tl, zero), _mm_unpacklo_epi8(bl, zero)),
                                  column(_mm_unpacklo_epi8(tr, zero), _mm_unpacklo_epi8(br, zero)));
        const __m128i high = weigh(column(_mm_unpackhi_epi8(tl, zero), _mm_unpackhi_epi8(bl, zero)),
                                   column(_mm_unpackhi_epi8(tr, zero), _mm_unpackhi_epi8(br, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) out[i] = between_pixel(top[i], top[i + 1], bottom[i], bottom[i + 1], wx, wy);
}

// A number in pixman's 16.16, rounded to the nearest as cairo rounds it (half to even).
inline std::int64_t to_fixed(double value) { return static_cast<std::int64_t>(std::nearbyint(value * 65536)); }

// Pixman's 3x3 product of a 16.16 matrix and point, rounded as pixman rounds it; the point's third
// coordinate is 1.
inline std::int64_t fixed_product(const std::int64_t (&row)[3], std::int64_t x, std::int64_t y) {
    const std::int64_t whole = row[0] * (x >> 16) + row[1] * (y >> 16) + row[2];
    const std::int64_t part = row[0] * (x & 0xffff) + row[1] * (y & 0xffff);
    return whole + ((part + 0x8000) >> 16);
}

// The samples a scaled picture takes along one axis: for each of the target's pixels from the
// first, the picture's pixel before it and the next one's weight, in 128ths.
struct Samples {
    std::vector<int> at;
    std::vector<std::uint32_t> weights;  // (128 - w) in the low half, w in the high half
};

#if defined(QEL_WIDE_LAYING)
// `across_row` eight pixels at a time where the processor has AVX2, two to a register; the bytes
// are the same. Returns how many it weighed.
[[gnu::target("avx2")]] int across_row_wide(std::uint32_t* out, const std::uint16_t* column, const int* at,
                                            const std::uint32_t* weights, int count) {
    const __m256i pair_weights = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i in_order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Pixels k and k + 1, each the picture's two columns under it weighed across, in 32-bit channels.
    auto two = [&](int k) __attribute__((target("avx2"), always_inline)) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4 * at[k]));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4 * at[k + 1]));
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
        const __m256i lanes = _mm256_unpacklo_epi16(both, _mm256_srli_si256(both, 8));
        const __m256i weight = _mm256_permutevar8x32_epi32(
            _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + k))), pair_weights);
        return _mm256_srli_epi32(_mm256_madd_epi16(lanes, weight), 14);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Packed in lanes as pixels 0, 2, 4, 6 and 1, 3, 5, 7, then put in their order.
        const __m256i low = _mm256_packs_epi32(two(i), two(i + 2));
        const __m256i high = _mm256_packs_epi32(two(i + 4), two(i + 6));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), in_order));
    }
    return i;
}

// `down_row` eight pixels at a time where the processor has AVX2; returns how many it weighed.
[[gnu::target("avx2")]] int down_row_wide(std::uint16_t* out, const std::uint32_t* top, const std::uint32_t* bottom,
                                          int count, int wy) {
    const __m256i up = _mm256_set1_epi16(static_cast<short>(kWeightRange - wy));
    const __m256i down = _mm256_set1_epi16(static_cast<short>(wy));
    auto four = [&](int k) __attribute__((target("avx2"), always_inline)) {
        const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k),
                            _mm256_add_epi16(_mm256_mullo_epi16(t, up), _mm256_mullo_epi16(b, down)));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        four(i);
        four(i + 4);
    }
    return i;
}
#endif

#if defined(__SSE2__)
// One row of a scaled picture: `count` pixels, each weighed across from the row `column` (the
// picture's two rows already weighed down into 16-bit channels, four to a pixel).
void across_row(std::uint32_t* out, const std::uint16_t* column, const int* at, const std::uint32_t* weights,
                int count) {
    int i = 0;
#if defined(QEL_WIDE_LAYING)
    if (count >= 8 && wide_laying()) i = across_row_wide(out, column, at, weights, count);
#endif
    auto one = [&](int k) {
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4 * at[k]));
        const __m128i lanes = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
        return _mm_srli_epi32(_mm_madd_epi16(lanes, _mm_set1_epi32(static_cast<int>(weights[k]))), 14);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i low = _mm_packs_epi32(one(i), one(i + 1));
        const __m128i high = _mm_packs_epi32(one(i + 2), one(i + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i) {
        const __m128i v = _mm_packs_epi32(one(i), one(i));
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    }
}

// The picture's rows `top` and `bottom` weighed down into 16-bit channels for `count` pixels.
void down_row(std::uint16_t* out, const std::uint32_t* top, const std::uint32_t* bottom, int count, int wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_set1_epi16(static_cast<short>(kWeightRange - wy));
    const __m128i down = _mm_set1_epi16(static_cast<short>(wy));
    int i = 0;
#if defined(QEL_WIDE_LAYING)
    if (count >= 8 && wide_laying()) i = down_row_wide(out, top, bottom, count, wy);
#endif
    for (; i + 4 <= count; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), up),
                                          _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), down));
        const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), up),
                                           _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), down));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 8), high);
    }
    for (; i < count; ++i) {
        for (int shift = 0, k = 0; shift < 32; shift += 8, ++k) {
            out[4 * i + k] = static_cast<std::uint16_t>(((top[i] >> shift) & 0xffu) * (kWeightRange - wy) +
                                                        ((bottom[i] >> shift) & 0xffu) * wy);
        }
    }
}
#endif

// Where the ink of a row begins and ends.
PictureRow row_spans(const std::uint32_t* row, int width) {
    PictureRow spans;
    int begin = 0, end = width;
    while (begin < end && row[begin] == 0) ++begin;
    while (end > begin && row[end - 1] == 0) --end;
    if (begin < end) spans.ink_begin = begin, spans.ink_end = end;
    return spans;
}

#if defined(QEL_WIDE_LAYING)
// The same eight pixels at a time; the spans are the same.
[[gnu::target("avx2")]] PictureRow row_spans_wide(const std::uint32_t* row, int width) {
    PictureRow spans;
    const __m256i zero = _mm256_setzero_si256();
    // A bit for each of the eight pixels from `at` that holds ink.
    auto inked = [&](int at) __attribute__((target("avx2"), always_inline)) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at));
        return ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, zero)))) & 0xffu;
    };
    int begin = 0, end = width;
    for (; end - begin >= 8; begin += 8) {
        if (const unsigned bits = inked(begin)) {
            begin += __builtin_ctz(bits);
            break;
        }
    }
    while (begin < end && row[begin] == 0) ++begin;
    if (begin == end) return spans;
    for (; end - begin >= 8; end -= 8) {
        if (const unsigned bits = inked(end - 8)) {
            end -= __builtin_clz(bits) - 24;
            break;
        }
    }
    while (end > begin && row[end - 1] == 0) --end;
    spans.ink_begin = begin, spans.ink_end = end;
    return spans;
}

// A row's columns [from, to) laid by its spans: the clear ones left as they are, the ink
// blended in whole steps of eight from its first pixel (or, near the row's end, back from its
// last), the step past its end taking in clear pixels, so that the row ends in no pixel-by-pixel
// tail; four and one at a time past its last whole step where the row is too short for either
// (the processor's masked stores cost more than that on some machines).
[[gnu::target("avx2"), gnu::always_inline]] inline void lay_spans_wide(std::uint32_t* out, const std::uint32_t* in,
                                                                       int from, int to, const PictureRow& row) {
    const int ink_begin = std::clamp(row.ink_begin, from, to), ink_end = std::clamp(row.ink_end, ink_begin, to);
    if (ink_begin == ink_end) return;
    auto* const row_out = out - from;
    const auto* const row_in = in - from;
    const int steps = (ink_end - ink_begin + 7) & ~7;
    if (ink_begin + steps <= to) {
        over_steps_wide(row_out + ink_begin, row_in + ink_begin, steps);
    } else if (ink_end - steps >= from) {
        over_steps_wide(row_out + ink_end - steps, row_in + ink_end - steps, steps);
    } else {
        over_row(row_out + ink_begin, row_in + ink_begin, ink_end - ink_begin, wide_laying());
    }
}

[[gnu::target("avx2")]] void lay_span_wide(std::uint32_t* out, const std::uint32_t* in, int from, int to,
                                           const PictureRow& row) {
    lay_spans_wide(out, in, from, to, row);
}

// `count` rows of a picture laid by their spans `rows`, each from its column `from` to `to`:
// `out` and `in` point at the first row's column `from`.
[[gnu::target("avx2")]] void lay_rows_wide(std::uint32_t* out, std::ptrdiff_t stride, const std::uint32_t* in,
                                           std::ptrdiff_t in_stride, const PictureRow* rows, int count, int from,
                                           int to) {
    for (int k = 0; k < count; ++k) {
        lay_spans_wide(
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(out) + k * stride),
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(in) + k * in_stride), from,
            to, rows[k]);
    }
}

// `count` rows of `width` pixels of a picture laid over the target, `out` and `in` pointing at
// the first row's first pixel, in one loop: a frame lays thousands of a new picture's rows whose
// ink is not noted yet, and each call would cost more than a short row's laying.
[[gnu::target("avx2")]] void over_rows_wide(unsigned char* out, std::ptrdiff_t stride, const unsigned char* in,
                                            std::ptrdiff_t in_stride, int count, int width) {
    for (int k = 0; k < count; ++k) {
        auto* to = reinterpret_cast<std::uint32_t*>(out + k * stride);
        const auto* from = reinterpret_cast<const std::uint32_t*>(in + k * in_stride);
        // The fewer than eight left are the narrow loop's.
        const int laid = over_steps_wide(to, from, width);
        over_row(to + laid, from + laid, width - laid, wide_laying());
    }
}
#endif

// The picture's columns whose samples take some ink from row `row` and, where it is weighed in,
// the row after it: from the column before the first inked one where the next is weighed in too,
// to the last inked one. None where both are clear.
std::optional<std::pair<int, int>> sampled_ink(const PictureRow* rows, int row, bool below, bool beside) {
    int begin = 0, end = 0;
    bool any = false;
    for (int at = row; at <= (below ? row + 1 : row); ++at) {
        const PictureRow& spans = rows[at];
        if (spans.ink_begin >= spans.ink_end) continue;
        begin = any ? std::min(begin, spans.ink_begin) : spans.ink_begin;
        end = any ? std::max(end, spans.ink_end) : spans.ink_end;
        any = true;
    }
    if (!any) return std::nullopt;
    return std::pair{beside ? begin - 1 : begin, end};
}

// The rows of a picture kept for laying: found at its second laying, as a picture laid once (one
// of a frame's fading sparks) would pay for finding them without laying them again.
struct KeptRows {
    int laid = 0;
    std::vector<PictureRow> rows;
};

void free_kept_rows(void* kept) { delete static_cast<KeptRows*>(kept); }

const cairo_user_data_key_t kKeptRowsKey{};

KeptRows* kept_rows_of(cairo_surface_t* picture) {
    return static_cast<KeptRows*>(cairo_surface_get_user_data(picture, &kKeptRowsKey));
}

bool attach_kept_rows(cairo_surface_t* picture, KeptRows* kept) {
    if (cairo_surface_set_user_data(picture, &kKeptRowsKey, kept, free_kept_rows) == CAIRO_STATUS_SUCCESS) return true;
    delete kept;
    return false;
}

}  // namespace

// Declared for the other writers of pixels: a glow's raster laid over the target.
void lay_row_over(std::uint32_t* out, const std::uint32_t* in, int count) { over_row(out, in, count, wide_laying()); }

std::vector<PictureRow> find_picture_rows(cairo_surface_t* picture) {
    std::vector<PictureRow> rows;
    if (picture == nullptr || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) {
        return rows;
    }
    cairo_surface_flush(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    if (data == nullptr) return rows;
    const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
#if defined(QEL_WIDE_LAYING)
        if (wide_laying()) {
            rows[static_cast<std::size_t>(y)] = row_spans_wide(row, width);
            continue;
        }
#endif
        rows[static_cast<std::size_t>(y)] = row_spans(row, width);
    }
    return rows;
}

void note_picture_rows(cairo_surface_t* picture) {
    std::vector<PictureRow> found = find_picture_rows(picture);
    if (found.empty()) return;
    attach_kept_rows(picture, new KeptRows{2, std::move(found)});
}

void keep_picture_rows(cairo_surface_t* picture) {
    if (picture == nullptr || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
        kept_rows_of(picture) != nullptr) {
        return;
    }
    attach_kept_rows(picture, new KeptRows{});
}

const PictureRow* noted_picture_rows(cairo_surface_t* picture) {
    const KeptRows* kept = kept_rows_of(picture);
    return kept != nullptr && !kept->rows.empty() ? kept->rows.data() : nullptr;
}

const PictureRow* picture_rows_for_laying(cairo_surface_t* picture) {
    KeptRows* kept = kept_rows_of(picture);
    if (kept == nullptr) return nullptr;
    if (kept->rows.empty() && ++kept->laid >= 2) kept->rows = find_picture_rows(picture);
    return kept->rows.empty() ? nullptr : kept->rows.data();
}

void lay_picture_row(std::uint32_t* out, const std::uint32_t* in, int from, int to, const PictureRow& row) {
#if defined(QEL_WIDE_LAYING)
    if (wide_laying()) {
        lay_span_wide(out, in, from, to, row);
        return;
    }
#endif
    const int ink_begin = std::clamp(row.ink_begin, from, to), ink_end = std::clamp(row.ink_end, ink_begin, to);
    over_row(out + (ink_begin - from), in + (ink_begin - from), ink_end - ink_begin, wide_laying());
}

bool PictureLaying::begin(cairo_t* cr, cairo_surface_t* picture) {
    target_ = nullptr;
    if (!pixel_writers_on() || cairo_status(cr) != CAIRO_STATUS_SUCCESS || picture == nullptr ||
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
    // The clip in the target's memory pixels: one rectangle on whole pixels, or nothing at all,
    // which lays nothing.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    std::array<int, 4> clip{};
    if (!clip_on_target_pixels(cr, PixelTarget{target, scale_x, scale_y, offset_x, offset_y}, ctm, clip)) return false;
    writing_.emplace(target);
    writing_->wrote_nothing();
    cairo_surface_flush(picture);
    pixels_ = writing_->data();
    source_ = cairo_image_surface_get_data(picture);
    if (pixels_ == nullptr || source_ == nullptr) return false;
    stride_ = writing_->stride();
    source_stride_ = cairo_image_surface_get_stride(picture);
    source_width_ = cairo_image_surface_get_width(picture);
    source_height_ = cairo_image_surface_get_height(picture);
    offset_x_ = static_cast<int>(offset_x), offset_y_ = static_cast<int>(offset_y);
    double picture_scale_x = 1, picture_scale_y = 1;
    cairo_surface_get_device_scale(picture, &picture_scale_x, &picture_scale_y);
    unscaled_ = scale_x == 1 && scale_y == 1 && picture_scale_x == 1 && picture_scale_y == 1;
    x0_ = clip[0], y0_ = clip[1], x1_ = clip[2], y1_ = clip[3];
    target_ = target;
    picture_ = picture;
    rows_ = picture_rows_for_laying(picture);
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
#if defined(QEL_WIDE_LAYING)
    // A picture whose rows were noted is laid by their ink, its rows in one loop.
    if (!copy && rows_ != nullptr && wide_laying()) {
        if (pt < pb && pl < pr) {
            const auto from = static_cast<int>(pl - px);
            lay_rows_wide(reinterpret_cast<std::uint32_t*>(pixels_ + pt * stride_) + pl, stride_,
                          reinterpret_cast<const std::uint32_t*>(source_ + (pt - py) * source_stride_) + from,
                          source_stride_, rows_ + (pt - py), static_cast<int>(pb - pt), from,
                          from + static_cast<int>(pr - pl));
        }
        writing_->mark(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
        return;
    }
#endif
#if defined(QEL_WIDE_LAYING)
    if (!copy && rows_ == nullptr && wide_laying()) {
        if (pt < pb && pl < pr) {
            over_rows_wide(pixels_ + pt * stride_ + pl * 4, stride_,
                           source_ + (pt - py) * source_stride_ + (pl - px) * 4, source_stride_,
                           static_cast<int>(pb - pt), static_cast<int>(pr - pl));
        }
        writing_->mark(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
        return;
    }
#endif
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
        } else if (rows_ != nullptr) {
            const auto from = static_cast<int>(pl - px);
            lay_picture_row(out + pl, in, from, from + count, rows_[row - py]);
        } else {
            over_row(out + pl, in, count, wide_laying());
        }
    }
    writing_->mark(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
}

bool PictureLaying::lay_moved(double sample_x, double sample_y) {
    if (target_ == nullptr || !unscaled_) return false;
    const int width = source_width_, height = source_height_;
    auto source_row = [this](std::int64_t row) {
        return reinterpret_cast<const std::uint32_t*>(source_ + row * source_stride_);
    };
    // Cairo lays the rectangle's soft edges with the picture's outermost pixels weighed by how much
    // of each target pixel the rectangle covers. Where those are all clear, every pixel this lays
    // lies wholly within the rectangle, and those around it are left as they are.
    for (const int row : {0, height - 1}) {
        const std::uint32_t* in = source_row(row);
        if (std::any_of(in, in + width, [](std::uint32_t p) { return p != 0; })) return false;
    }
    for (int row = 1; row < height - 1; ++row) {
        if (source_row(row)[0] != 0 || source_row(row)[width - 1] != 0) return false;
    }
    // The translation to the picture's pixels from the target's memory, summed as cairo sums it.
    const double to_x = static_cast<double>(-offset_x_) + sample_x, to_y = static_cast<double>(-offset_y_) + sample_y;
    if (!(std::fabs(to_x) < 1e7 && std::fabs(to_y) < 1e7)) return false;
    // The picture's pixel under each of the target's, in 16.16, and the fraction's weight in 7 bits.
    // Moved by less than half of cairo's 1/256 from whole pixels both ways, cairo takes the nearest
    // pixel instead, with nothing sampled between.
    std::int64_t fixed_x = 0, fixed_y = 0;
    const double near_x = std::nearbyint(to_x * 256), near_y = std::nearbyint(to_y * 256);
    if (std::fmod(near_x, 256) == 0 && std::fmod(near_y, 256) == 0) {
        fixed_x = static_cast<std::int64_t>(near_x) * 256, fixed_y = static_cast<std::int64_t>(near_y) * 256;
    } else {
        fixed_x = static_cast<std::int64_t>(std::nearbyint(to_x * 65536));
        fixed_y = static_cast<std::int64_t>(std::nearbyint(to_y * 65536));
    }
    const std::int64_t shift_x = fixed_x >> 16, shift_y = fixed_y >> 16;
    const int wx = static_cast<int>((fixed_x >> (16 - kWeightBits)) & (kWeightRange - 1));
    const int wy = static_cast<int>((fixed_y >> (16 - kWeightBits)) & (kWeightRange - 1));
    // The target's pixels whose samples reach within the clear edge: the picture's column (and row)
    // under each from the first to the last but one, the next one read beside it.
    const std::int64_t l = std::max<std::int64_t>(x0_, -shift_x), r = std::min<std::int64_t>(x1_, width - 1 - shift_x);
    const std::int64_t t = std::max<std::int64_t>(y0_, -shift_y), b = std::min<std::int64_t>(y1_, height - 1 - shift_y);
    if (l >= r || t >= b) return true;
    constexpr int kChunk = 256;
    std::uint32_t sampled[kChunk];
    for (std::int64_t row = t; row < b; ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(pixels_ + row * stride_);
        const std::uint32_t* top = source_row(row + shift_y) + shift_x;
        // Where the rows were noted, only the pixels that sample some ink are laid: the others
        // are clear, which leaves the target as it is.
        std::int64_t from = l, to = r;
        if (rows_ != nullptr) {
            const std::optional<std::pair<int, int>> ink =
                sampled_ink(rows_, static_cast<int>(row + shift_y), wy != 0, wx != 0);
            if (!ink) continue;
            from = std::max<std::int64_t>(l, ink->first - shift_x);
            to = std::min<std::int64_t>(r, ink->second - shift_x);
            if (from >= to) continue;
        }
        if (wx == 0 && wy == 0) {
            if (rows_ != nullptr) {
                lay_picture_row(out + from, top + from, static_cast<int>(from + shift_x),
                                static_cast<int>(to + shift_x), rows_[row + shift_y]);
            } else {
                over_row(out + l, top + l, static_cast<int>(r - l), wide_laying());
            }
            continue;
        }
        const std::uint32_t* bottom = source_row(row + shift_y + 1) + shift_x;
        for (std::int64_t x = from; x < to; x += kChunk) {
            const int count = static_cast<int>(std::min<std::int64_t>(kChunk, to - x));
            between_row(sampled, top + x, bottom + x, count, wx, wy);
            over_row(out + x, sampled, count, wide_laying());
        }
    }
    writing_->mark(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
    return true;
}

bool PictureLaying::lay_in_motion(const Motion& motion) {
    if (target_ == nullptr || !unscaled_) return false;
    // The matrices cairo's context holds for the fill, made by the same steps: the context's
    // inverse as it is moved, scaled and moved back, the pattern's set at the source, read through
    // the picture's device offset, then through the inverse.
    cairo_matrix_t inverse, step, pattern;
    cairo_matrix_init_identity(&inverse);
    cairo_matrix_init_translate(&step, -(motion.cx + motion.dx), -(motion.cy + motion.dy));
    cairo_matrix_multiply(&inverse, &inverse, &step);
    cairo_matrix_init_scale(&step, 1 / motion.scale, 1 / motion.scale);
    cairo_matrix_multiply(&inverse, &inverse, &step);
    cairo_matrix_init_translate(&step, motion.cx, motion.cy);
    cairo_matrix_multiply(&inverse, &inverse, &step);
    double picture_x = 0, picture_y = 0;
    cairo_surface_get_device_offset(picture_, &picture_x, &picture_y);
    cairo_matrix_init_translate(&pattern, -motion.source_x, -motion.source_y);
    cairo_matrix_init_translate(&step, picture_x, picture_y);
    cairo_matrix_multiply(&pattern, &pattern, &step);
    cairo_matrix_multiply(&pattern, &inverse, &pattern);
    if (motion.scale == 1) return lay_moved(pattern.x0, pattern.y0);
#if !defined(__SSE2__)
    return false;
#else
    if (!(motion.scale >= 0.5 && motion.scale <= 2)) return false;
    const int width = source_width_, height = source_height_;
    if (width < 5 || height < 5) return false;
    auto source_row = [this](std::int64_t row) {
        return reinterpret_cast<const std::uint32_t*>(source_ + row * source_stride_);
    };
    // Cairo lays the rectangle's soft edges with the picture's pixels near its edge weighed by how
    // much of each target pixel the rectangle covers. Where the two outermost rings are clear,
    // every target pixel this lays with any ink lies wholly within the rectangle.
    for (const int row : {0, 1, height - 2, height - 1}) {
        const std::uint32_t* in = source_row(row);
        if (std::any_of(in, in + width, [](std::uint32_t p) { return p != 0; })) return false;
    }
    for (int row = 2; row < height - 2; ++row) {
        const std::uint32_t* in = source_row(row);
        if ((in[0] | in[1] | in[width - 2] | in[width - 1]) != 0) return false;
    }
    // Into the target's memory, then split as cairo splits it for pixman: a whole offset and the
    // rest in 16.16, that rest put right at the middle of what is laid so pixman's rounded matrix
    // agrees with cairo's there.
    cairo_matrix_t to_memory;
    cairo_matrix_init_translate(&to_memory, -offset_x_, -offset_y_);
    cairo_matrix_t m = pattern;
    if (offset_x_ != 0 || offset_y_ != 0) cairo_matrix_multiply(&m, &to_memory, &m);
    if (!(std::fabs(m.x0) < 1e6 && std::fabs(m.y0) < 1e6)) return false;
    int whole_x = 0, whole_y = 0;
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        double tx = m.x0, ty = m.y0, norm = std::fmax(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < __DBL_EPSILON__) continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                const double new_norm = std::fmax(std::fabs(x), std::fabs(y));
                if (norm > new_norm) {
                    norm = new_norm;
                    tx = x;
                    ty = y;
                }
            }
        }
        tx = std::floor(tx);
        ty = std::floor(ty);
        whole_x = static_cast<int>(-tx);
        whole_y = static_cast<int>(-ty);
        cairo_matrix_translate(&m, tx, ty);
    }
    // What cairo composites: the rectangle's box rounded out to whole pixels, within the clip.
    cairo_matrix_t ctm;
    cairo_matrix_init_translate(&ctm, motion.cx + motion.dx, motion.cy + motion.dy);
    cairo_matrix_init_scale(&step, motion.scale, motion.scale);
    cairo_matrix_multiply(&ctm, &step, &ctm);
    cairo_matrix_init_translate(&step, -motion.cx, -motion.cy);
    cairo_matrix_multiply(&ctm, &step, &ctm);
    double left = motion.left, top = motion.top;
    cairo_matrix_transform_point(&ctm, &left, &top);
    double across = width, down = height;
    cairo_matrix_transform_distance(&ctm, &across, &down);
    auto to_path = [](double v) { return static_cast<std::int64_t>(std::nearbyint(v * 256)); };
    const std::int64_t path_left = to_path(left + offset_x_), path_top = to_path(top + offset_y_);
    const std::int64_t path_right = path_left + to_path(across), path_bottom = path_top + to_path(down);
    auto floor_pixel = [](std::int64_t v) { return v >> 8; };
    auto ceil_pixel = [](std::int64_t v) { return (v + 255) >> 8; };
    const std::int64_t box_x0 = std::max<std::int64_t>(floor_pixel(std::min(path_left, path_right)), x0_);
    const std::int64_t box_y0 = std::max<std::int64_t>(floor_pixel(std::min(path_top, path_bottom)), y0_);
    const std::int64_t box_x1 = std::min<std::int64_t>(ceil_pixel(std::max(path_left, path_right)), x1_);
    const std::int64_t box_y1 = std::min<std::int64_t>(ceil_pixel(std::max(path_top, path_bottom)), y1_);
    if (box_x0 >= box_x1 || box_y0 >= box_y1) return true;
    const double centre_x = static_cast<double>(box_x0) + static_cast<double>(box_x1 - box_x0) / 2.;
    const double centre_y = static_cast<double>(box_y0) + static_cast<double>(box_y1 - box_y0) / 2.;
    std::int64_t row_x[3] = {to_fixed(m.xx), to_fixed(m.xy), to_fixed(m.x0)};
    std::int64_t row_y[3] = {to_fixed(m.yx), to_fixed(m.yy), to_fixed(m.y0)};
    if (row_x[1] != 0 || row_y[0] != 0 || row_x[0] <= 0 || row_y[1] <= 0) return false;
    cairo_matrix_t back = m;
    if (cairo_matrix_invert(&back) == CAIRO_STATUS_SUCCESS) {
        for (int round = 0; round < 5; ++round) {
            const std::int64_t fx = to_fixed(centre_x), fy = to_fixed(centre_y);
            double x = static_cast<double>(fixed_product(row_x, fx, fy)) / 65536.0;
            double y = static_cast<double>(fixed_product(row_y, fx, fy)) / 65536.0;
            cairo_matrix_transform_point(&back, &x, &y);
            x -= centre_x;
            y -= centre_y;
            cairo_matrix_transform_distance(&m, &x, &y);
            const std::int64_t ex = to_fixed(x), ey = to_fixed(y);
            row_x[2] -= ex;
            row_y[2] -= ey;
            if (ex == 0 && ey == 0) break;
        }
    }
    // Each of the target's pixels sampled where pixman samples it: its centre through the 16.16
    // matrix, less half a pixel, the whole part the picture's pixel and the next 7 bits the weight.
    // Only those sampling within the clear rings are laid; the rest take nothing.
    // From one pixel to the next the product grows by the matrix's scale exactly, as pixman steps it.
    auto samples = [](const std::int64_t(&row)[3], std::int64_t from, std::int64_t to, std::int64_t whole, int size,
                      bool across_axis, Samples& out, std::int64_t& first) {
        first = to;
        out.at.reserve(static_cast<std::size_t>(to - from));
        out.weights.reserve(static_cast<std::size_t>(to - from));
        const std::int64_t centre = (from + whole) * 65536 + 32768;
        std::int64_t at = (across_axis ? fixed_product(row, centre, 0) : fixed_product(row, 0, centre)) - 32768;
        const std::int64_t step = across_axis ? row[0] : row[1];
        for (std::int64_t i = from; i < to; ++i, at += step) {
            const std::int64_t pixel = at >> 16;
            if (pixel < 1) continue;
            if (pixel > size - 3) break;
            if (out.at.empty()) first = i;
            const auto weight = static_cast<std::uint32_t>((at >> (16 - kWeightBits)) & (kWeightRange - 1));
            out.at.push_back(static_cast<int>(pixel));
            out.weights.push_back(weight << 16 | (kWeightRange - weight));
        }
    };
    Samples columns, rows;
    std::int64_t first_column = 0, first_row = 0;
    samples(row_x, box_x0, box_x1, whole_x, width, true, columns, first_column);
    samples(row_y, box_y0, box_y1, whole_y, height, false, rows, first_row);
    if (columns.at.empty() || rows.at.empty()) return true;
    const int count = static_cast<int>(columns.at.size());
    const int from = columns.at.front(), span = columns.at.back() + 2 - from;
    std::vector<int> at(columns.at.size());
    for (std::size_t k = 0; k < at.size(); ++k) at[k] = columns.at[k] - from;
    std::vector<std::uint16_t> column(static_cast<std::size_t>(span + 2) * 4);
    std::vector<std::uint32_t> sampled(static_cast<std::size_t>(count));
    // For each of the picture's columns from `from` - 1 to the last sampled and the one after, the
    // first of the target's pixels sampling it or one after it, so that a row's ink is found
    // among them at once.
    std::vector<int> first_at;
    if (rows_ != nullptr) {
        first_at.resize(static_cast<std::size_t>(span + 2));
        int k = 0;
        for (int p = 0; p < span + 2; ++p) {
            while (k < count && columns.at[static_cast<std::size_t>(k)] < from - 1 + p) ++k;
            first_at[static_cast<std::size_t>(p)] = k;
        }
    }
    auto first_sampling = [&](int p) {
        const int index = std::clamp(p - (from - 1), 0, span + 1);
        return first_at[static_cast<std::size_t>(index)];
    };
    for (std::size_t k = 0; k < rows.at.size(); ++k) {
        const int pixel = rows.at[k];
        const int wy = static_cast<int>(rows.weights[k] >> 16);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels_ + (first_row + static_cast<std::int64_t>(k)) * stride_);
        if (rows_ == nullptr) {
            down_row(column.data(), source_row(pixel) + from, source_row(pixel + 1) + from, span, wy);
            across_row(sampled.data(), column.data(), at.data(), columns.weights.data(), count);
            over_row(out + first_column, sampled.data(), count, wide_laying());
            continue;
        }
        // Where the rows were noted, only the target's pixels sampling some ink are laid: those
        // whose column, or the next, lies within the ink of either row sampled.
        const std::optional<std::pair<int, int>> ink = sampled_ink(rows_, pixel, wy != 0, true);
        if (!ink) continue;
        const int first = first_sampling(ink->first), last = first_sampling(ink->second);
        if (first >= last) continue;
        const int low = at[static_cast<std::size_t>(first)], high = at[static_cast<std::size_t>(last - 1)] + 2;
        down_row(column.data() + 4 * low, source_row(pixel) + from + low, source_row(pixel + 1) + from + low,
                 high - low, wy);
        across_row(sampled.data(), column.data(), at.data() + first, columns.weights.data() + first, last - first);
        over_row(out + first_column + first, sampled.data(), last - first, wide_laying());
    }
    writing_->mark(static_cast<int>(first_column), static_cast<int>(first_row), count,
                   static_cast<int>(rows.at.size()));
    return true;
#endif
}

}  // namespace qel_raster::detail
