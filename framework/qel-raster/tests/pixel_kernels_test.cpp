// The shared compositing arithmetic against its definition, for every pair of bytes, in each of its
// forms: a writer that lays a byte one off cairo's shows as a seam or a halo in a frame.

#include "pixel_kernels.hpp"
#include "wide_loops.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace qel_raster::detail {
namespace {

// x·a/255 to the nearest: never a tie, as 2·x·a is even and 255 odd.
std::uint32_t nearest(std::uint32_t x, std::uint32_t a) { return (2 * x * a + 255) / 510; }

TEST(PixelKernels, EveryByteTimesEveryAlphaRoundsToTheNearestInEveryForm) {
    for (std::uint32_t x = 0; x < 256; ++x) {
        for (std::uint32_t a = 0; a < 256; ++a) {
            const std::uint32_t expected = nearest(x, a);
            ASSERT_EQ(times_channel(x, a), expected) << x << " x " << a;
            // Each channel of a pair and of a pixel on its own, whatever its neighbours hold.
            ASSERT_EQ(times_pair(x << 16 | (255 - x), a), expected << 16 | nearest(255 - x, a));
            const std::uint32_t pixel = x << 24 | (255 - x) << 16 | (x ^ 0x5a) << 8 | (x * 7 & 0xff);
            const std::uint32_t want =
                expected << 24 | nearest(255 - x, a) << 16 | nearest(x ^ 0x5a, a) << 8 | nearest(x * 7 & 0xff, a);
            ASSERT_EQ(times_alpha(pixel, a), want) << std::hex << pixel << " x " << a;
        }
    }
}

TEST(PixelKernels, TheWideFormsLayTheBytesOfThePortableOne) {
    std::vector<std::uint16_t> xs, as;
    for (std::uint32_t x = 0; x < 256; ++x) {
        for (std::uint32_t a = 0; a < 256; ++a) xs.push_back(static_cast<std::uint16_t>(x)), as.push_back(a);
    }
#if defined(__SSE2__)
    for (std::size_t i = 0; i < xs.size(); i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&xs[i]));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&as[i]));
        std::uint16_t out[8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), times_lanes(x, a));
        for (std::size_t k = 0; k < 8; ++k) ASSERT_EQ(out[k], times_channel(xs[i + k], as[i + k]));
    }
#endif
#if defined(QEL_PIXEL_KERNELS_AVX2)
    if (!avx2_loops()) GTEST_SKIP() << "the processor runs no AVX2 loops here";
    [&]() __attribute__((target("avx2"))) {
        for (std::size_t i = 0; i < xs.size(); i += 16) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&xs[i]));
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&as[i]));
            std::uint16_t out[16];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), wide_times_lanes(x, a));
            for (std::size_t k = 0; k < 16; ++k) ASSERT_EQ(out[k], times_channel(xs[i + k], as[i + k]));
        }
    }
    ();
#endif
}

// Cairo's mask through an opacity rounds from 0x7f: it differs from the nearest only by one, and
// only below it.
TEST(PixelKernels, TheMaskRoundingIsTheNearestOrOneBelowIt) {
    int below = 0;
    for (std::uint32_t x = 0; x < 256; ++x) {
        for (std::uint32_t a = 0; a < 256; ++a) {
            const std::uint32_t nearest_byte = nearest(x, a), mask_byte = times_channel_from_7f(x, a);
            ASSERT_TRUE(mask_byte == nearest_byte || mask_byte + 1 == nearest_byte) << x << " x " << a;
            below += mask_byte != nearest_byte;
        }
    }
    EXPECT_GT(below, 0);
}

TEST(PixelKernels, OverAndThroughACoverageFollowTheirDefinition) {
    const std::uint32_t pixels[] = {0x00000000u, 0xff000000u, 0xffffffffu, 0x80402010u, 0x7f7f7f7fu,
                                    0x01010101u, 0xfe10e0c0u, 0x40404000u, 0xc0c08000u, 0x20000020u};
    for (std::uint32_t source : pixels) {
        for (std::uint32_t under : pixels) {
            std::uint32_t want = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t s = source >> shift & 0xff, d = under >> shift & 0xff;
                want |= std::min(255u, s + nearest(d, 255 - (source >> 24))) << shift;
            }
            EXPECT_EQ(over_pixel(source, under), want) << std::hex << source << " over " << under;
            for (std::uint32_t m : {0u, 1u, 128u, 254u, 255u}) {
                EXPECT_EQ(colour_through(source, m, under), over_pixel(times_alpha(source, m), under));
            }
        }
    }
}

// Rows of every length up to a few wide steps, of clear, opaque and translucent pixels mixed in
// runs (the wide and SSE2 loops copy or skip a step whose pixels are all opaque or all clear).
TEST(PixelKernels, ARowLaidOverIsEachPixelDrawnOverInEveryForm) {
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int count = 0; count <= 37; ++count) {
        for (int run = 0; run < 4; ++run) {
            std::vector<std::uint32_t> in(count), under(count);
            for (int i = 0; i < count; ++i) {
                const std::uint32_t kind = (i / 4 + run) % 4, alpha = next() >> 24;
                const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : alpha;
                // Premultiplied: no channel above the alpha.
                std::uint32_t pixel = a << 24;
                for (int shift = 0; shift < 24; shift += 8) pixel |= (a == 0 ? 0 : (next() >> 24) % (a + 1)) << shift;
                in[i] = pixel;
                under[i] = 0xff000000u | (next() & 0xffffffu);
            }
            std::vector<std::uint32_t> want(count);
            for (int i = 0; i < count; ++i) want[i] = over_pixel(in[i], under[i]);
            for (bool wide : {false, avx2_loops()}) {
                std::vector<std::uint32_t> out = under;
                over_row(out.data(), in.data(), count, wide);
                ASSERT_EQ(out, want) << count << " pixels, wide " << wide;
            }
        }
    }
}

// Every form of a colour through coverage lays `colour_through`'s bytes: a solid colour through one
// coverage along a run, through each pixel's own coverage (clear, whole and partial runs mixed, so
// that the steps the loops skip or copy are met), and each pixel's own colour through its coverage,
// over translucent pixels, for rows of every length up to a few steps.
TEST(PixelKernels, AColourThroughCoverageIsColourThroughInEveryForm) {
    std::uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto premultiplied = [&](std::uint32_t a) {
        std::uint32_t pixel = a << 24;
        for (int shift = 0; shift < 24; shift += 8) pixel |= (a == 0 ? 0 : (next() >> 24) % (a + 1)) << shift;
        return pixel;
    };
    for (int count = 0; count <= 21; ++count) {
        for (int run = 0; run < 6; ++run) {
            const std::uint32_t source = premultiplied(run % 3 == 0 ? 255 : next() >> 24);
            std::vector<std::uint32_t> under(count), colours(count);
            std::vector<unsigned char> cover(count);
            for (int i = 0; i < count; ++i) {
                under[i] = premultiplied(next() >> 24);
                colours[i] = premultiplied(next() >> 24);
                const int kind = (i / 4 + run) % 3;
                cover[i] = static_cast<unsigned char>(kind == 0 ? 0 : kind == 1 ? 255 : next() >> 24);
            }
            const std::uint32_t m = run < 3 ? 255 : 1 + (next() >> 24) % 254;
            std::vector<std::uint32_t> out = under;
            colour_through_run(out.data(), count, source, m);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], colour_through(source, m, under[i])) << "a run of " << count << ", pixel " << i;
                ASSERT_EQ(over_covered(covered_colour(source, m), under[i]), colour_through(source, m, under[i]));
            }
            out = under;
            ColourThroughCoverage(source).lay(out.data(), cover.data(), count);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], colour_through(source, cover[i], under[i]))
                    << "a row of " << count << ", pixel " << i;
            }
            out = under;
            colours_through_coverage(out.data(), colours.data(), cover.data(), count);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], colour_through(colours[i], cover[i], under[i]))
                    << "colours along " << count << ", pixel " << i;
            }
        }
    }
}

}  // namespace
}  // namespace qel_raster::detail
