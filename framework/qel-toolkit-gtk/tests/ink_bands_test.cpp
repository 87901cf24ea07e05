// The bands a canvas's frame is handed to GTK as: every pixel with ink lies in one of them, they
// never overlap, and they hold little besides the ink.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "qel_toolkit_gtk/canvas.hpp"

namespace qel_toolkit_gtk {
namespace {

struct Image {
    int width, height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
    Image(int w, int h, std::size_t extra = 0)
        : width(w), height(h), stride(static_cast<std::size_t>(w) * 4 + extra), bytes(stride * h) {}
    void set(int x, int y, std::uint32_t pixel) {
        std::memcpy(bytes.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, &pixel, 4);
    }
    std::uint32_t at(int x, int y) const {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, bytes.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, 4);
        return pixel;
    }
    std::vector<InkBand> bands() const { return ink_bands(bytes.data(), stride, width, height); }
};

bool inside(const InkBand& band, int x, int y) {
    return x >= band.left && x < band.right && y >= band.top && y < band.bottom;
}

// Every inked pixel in exactly one band, the bands top first and apart, at most 8, each within the
// image and holding ink.
void expect_sound(const Image& image, const std::vector<InkBand>& bands) {
    ASSERT_LE(bands.size(), 8u);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const InkBand& band = bands[i];
        EXPECT_TRUE(band.top >= 0 && band.top < band.bottom && band.bottom <= image.height) << i;
        EXPECT_TRUE(band.left >= 0 && band.left < band.right && band.right <= image.width) << i;
        if (i > 0) {
            EXPECT_LT(bands[i - 1].bottom, band.top) << i;
        }
        bool inked = false;
        for (int y = band.top; y < band.bottom && !inked; ++y) {
            for (int x = band.left; x < band.right && !inked; ++x) inked = image.at(x, y) != 0;
        }
        EXPECT_TRUE(inked) << i;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == 0) continue;
            int holding = 0;
            for (const InkBand& band : bands) holding += inside(band, x, y) ? 1 : 0;
            ASSERT_EQ(holding, 1) << x << ", " << y;
        }
    }
}

TEST(InkBands, NoInkNoBandAndAFullImageOneBandOfItAll) {
    Image clear(70, 40, 8);
    EXPECT_TRUE(clear.bands().empty());
    Image full(70, 40, 8);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 70; ++x) full.set(x, y, 0x01000000u);
    }
    EXPECT_EQ(full.bands(), (std::vector<InkBand>{{0, 40, 0, 70}}));
}

TEST(InkBands, ABandIsItsInkAndAPixelOfClearAroundItWhereTheImageHasOne) {
    Image image(100, 80);
    // Two spots far apart, the second at the image's edge, and a faint pixel: any byte is ink.
    image.set(10, 5, 0xFFFFFFFFu);
    image.set(30, 7, 0x00000001u);
    image.set(99, 79, 0x10101010u);
    EXPECT_EQ(image.bands(), (std::vector<InkBand>{{4, 9, 9, 32}, {78, 80, 98, 100}}));
    // Fewer than 16 clear rows between two runs: one band.
    Image close(100, 80);
    close.set(50, 10, 0xFF000000u);
    close.set(20, 25, 0xFF000000u);
    EXPECT_EQ(close.bands(), (std::vector<InkBand>{{9, 27, 19, 52}}));
}

TEST(InkBands, SparseFramesAreCoveredByAFewBandsApart) {
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int width = 1 + static_cast<int>(random() % 300), height = 1 + static_cast<int>(random() % 300);
        Image image(width, height, random() % 3 * 4);
        // A few spots, some stripes of rows close together (more runs than bands), pixels at edges.
        const int spots = static_cast<int>(random() % 40);
        for (int i = 0; i < spots; ++i) {
            const int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
            const int size = 1 + static_cast<int>(random() % 12);
            for (int dy = 0; dy < size && y + dy < height; ++dy) {
                for (int dx = 0; dx < size && x + dx < width; ++dx) {
                    image.set(x + dx, y + dy, static_cast<std::uint32_t>(random()) | 1u);
                }
            }
        }
        expect_sound(image, image.bands());
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
