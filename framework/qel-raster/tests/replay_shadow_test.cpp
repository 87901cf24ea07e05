// Shadows and the alpha blur behind them.

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"

namespace qel_raster {
namespace {

using testing::Canvas;
using testing::kBlack;
using testing::kRed;
using testing::ListBuilder;

struct Image {
    int width, height, stride;
    std::vector<std::uint8_t> pixels;
    Image(int w, int h, int s) : width(w), height(h), stride(s), pixels(static_cast<std::size_t>(s * h), 0) {}
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * stride + x)]; }
    int total() const { return std::accumulate(pixels.begin(), pixels.end(), 0); }
};

TEST(BlurAlpha, SmallSigmaSpreadsAPointAsAGaussian) {
    Image image(21, 21, 24);
    image.at(10, 10) = 255;
    image.at(22, 3) = 99;  // stride padding: outside the image, never read or written
    blur_alpha(image.pixels, image.width, image.height, image.stride, 1);
    // 255 × 0.3989 rounds to 102 along the row, then 102 × 0.3989 to 41 down the column.
    EXPECT_EQ(image.at(10, 10), 41);
    EXPECT_EQ(image.at(9, 10), image.at(11, 10));
    EXPECT_EQ(image.at(10, 9), image.at(9, 10));
    EXPECT_GT(image.at(10, 10), image.at(11, 10));
    EXPECT_GT(image.at(12, 10), 0);
    EXPECT_EQ(image.at(14, 10), 0);  // the kernel reaches ceil(3 sigma) = 3
    EXPECT_EQ(image.at(22, 3), 99);
    EXPECT_NEAR(image.total() - 99, 255, 12);
}

TEST(BlurAlpha, LargeSigmaUsesThreeBoxPassesThatKeepFlatAreasAndReachThreeHalfWidths) {
    // sigma 4: box width n = 8, reaches (4, 3), (3, 4), (4, 4): 11 pixels each way at most.
    Image image(80, 80, 80);
    for (int y = 20; y < 60; ++y) {
        for (int x = 20; x < 60; ++x) image.at(x, y) = 255;
    }
    blur_alpha(image.pixels, 80, 80, 80, 4);
    EXPECT_EQ(image.at(40, 40), 255);
    EXPECT_GT(image.at(10, 40), 0);
    EXPECT_EQ(image.at(8, 40), 0);
    EXPECT_EQ(image.at(40, 8), 0);
    EXPECT_EQ(image.at(0, 0), 0);
    for (int x = 8; x < 40; ++x) EXPECT_LE(image.at(x, 40), image.at(x + 1, 40)) << x;
    EXPECT_NEAR(image.total(), 255 * 1600, 255 * 16);
}

TEST(BlurAlpha, DoesNothingWithoutAUsableImageOrSigma) {
    struct Case {
        const char* name;
        int width, height, stride;
        double sigma;
        std::size_t size;
    };
    std::vector<Case> cases = {
        {"sigma 0", 8, 8, 8, 0, 64},
        {"sigma NaN", 8, 8, 8, std::nan(""), 64},
        {"no width", 0, 8, 8, 1, 64},
        {"negative height", 8, -1, 8, 1, 64},
        {"buffer too short", 8, 8, 8, 1, 63},
        {"stride below width", 8, 8, 4, 1, 64},
        {"box sigma, buffer too short", 8, 8, 8, 5, 63},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels(c.size, 0);
        pixels[27] = 200;
        std::vector<std::uint8_t> before = pixels;
        blur_alpha(pixels, c.width, c.height, c.stride, c.sigma);
        EXPECT_EQ(pixels, before) << c.name;
    }
}

TEST(Shadows, ZeroBlurIsASharpCopyMovedByTheOffset) {
    Canvas canvas;
    canvas.replay(ListBuilder().op(24, {10, 10, 0, 0, 0, 0, 0, kBlack}).op(0, {20, 20, 30, 30, 0, 0, 0, kRed}));
    EXPECT_EQ(canvas.at(25, 25), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(55, 55), testing::kOpaqueBlack);
    EXPECT_EQ(canvas.at(55, 25), testing::kClear);
    EXPECT_EQ(canvas.at(15, 15), testing::kClear);
    EXPECT_EQ(canvas.ink_extent().x1, 60);
}

TEST(Shadows, ColourWithoutAlphaTurnsTheShadowOff) {
    Canvas canvas;
    canvas.replay(ListBuilder()
                      .op(24, {10, 10, 0, 0, 0, 0, 0, kBlack})
                      .op(24, {10, 10, 0, 0, 0, 0, 0, 0x00FF0000u})
                      .op(0, {20, 20, 30, 30, 0, 0, 0, kRed}));
    EXPECT_EQ(canvas.at(55, 55), testing::kClear);
}

TEST(Shadows, EveryDrawingRecordCastsOneAtEachOffset) {
    Canvas canvas;
    canvas.replay(ListBuilder()
                      .op(24, {0, 30, 0, 0, 0, 0, 0, kBlack})
                      .op(20, {2})
                      .op(21, {0, 0, 50, 0})
                      .op(6, {10, 10, 30, 10, 0, 0, 4, kRed}));
    for (int x : {20, 70}) {
        EXPECT_EQ(canvas.at(x, 10), testing::kOpaqueRed) << x;
        EXPECT_EQ(canvas.at(x, 40), testing::kOpaqueBlack) << x;
    }
}

// The blur is measured in the units the list was drawn in: on a context the caller scaled by 2
// it spreads twice as many device pixels as on an unscaled one.
TEST(Shadows, BlurFollowsTheScaleOfTheContext) {
    auto spread = [](double caller_scale, double replay_scale) {
        Canvas canvas(120, 120);
        cairo_scale(canvas.cr(), caller_scale, caller_scale);
        double side = 40 / caller_scale;
        canvas.replay(ListBuilder()
                          .op(24, {0, 0, 4, 0, 0, 0, 0, kBlack})
                          .op(0, {40 / caller_scale, 40 / caller_scale, side, side, 0, 0, 0, kRed}),
                      replay_scale);
        return 40 - canvas.ink_extent().x0;
    };
    int unscaled = spread(1, 1);
    EXPECT_GE(unscaled, 3);
    EXPECT_LE(unscaled, 5);
    int scaled = spread(2, 1);
    EXPECT_GE(scaled, 2 * unscaled - 1);
    EXPECT_LE(scaled, 2 * unscaled + 2);
    // The replay scale raises the mask's resolution, not the blur's size in user units.
    EXPECT_NEAR(spread(1, 2), unscaled, 1);
}

// Past the cap a blur spreads no further, so it costs no more. The shape lies off the canvas and only
// the blurred edge of its shadow, moved onto the canvas, shows.
TEST(Shadows, ABlurBeyondTheCapIsDrawnAsTheCap) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    auto draw = [](double blur, double replay_scale) {
        auto canvas = std::make_unique<Canvas>(100, 20);
        canvas->replay(
            ListBuilder().op(24, {1050, 0, blur, 0, 0, 0, 0, kBlack}).op(0, {-3000, -3000, 2000, 6000, 0, 0, 0, kRed}),
            replay_scale);
        return canvas;
    };
    for (double replay_scale : {1.0, 2.0}) {
        double cap = kMaxShadowBlurRadius / replay_scale;
        auto capped = draw(cap, replay_scale);
        // The edge is soft: half-way on the edge, darker inside it, lighter outside.
        EXPECT_NEAR(capped->alpha(50, 10), 128, 12) << replay_scale;
        EXPECT_GT(capped->alpha(0, 10), capped->alpha(50, 10) + 30) << replay_scale;
        EXPECT_LT(capped->alpha(99, 10), capped->alpha(50, 10) - 30) << replay_scale;
        EXPECT_LT(draw(cap / 2, replay_scale)->alpha(99, 10), capped->alpha(99, 10) - 20) << replay_scale;
        for (double blur : {cap * 4, 1e6, kInf}) {
            auto beyond = draw(blur, replay_scale);
            for (int x = 0; x < 100; ++x) {
                ASSERT_EQ(beyond->at(x, 10), capped->at(x, 10)) << "blur " << blur << " at " << x;
            }
        }
    }
}

TEST(Shadows, OnlyTheVisiblePartOfAHugeShapeIsBlurred) {
    // The shape's full mask would be far above the size limit; what shows through the clip is not.
    Canvas canvas;
    canvas.replay(
        ListBuilder().op(24, {20, 0, 2, 0, 0, 0, 0, kBlack}).op(0, {-1e5, -1e5, 1e5 + 50, 2e5, 0, 0, 0, kRed}));
    EXPECT_EQ(canvas.at(25, 50), testing::kOpaqueRed);
    EXPECT_EQ(canvas.at(60, 50), testing::kOpaqueBlack);
    EXPECT_EQ(canvas.at(90, 50), testing::kClear);
}

TEST(Shadows, AShapeTooLargeEvenWhenClippedIsDrawnWithoutShadow) {
    Canvas canvas(100, 100);
    cairo_scale(canvas.cr(), 1e-3, 1e-3);  // the visible area spans 1e5 by 1e5 user units
    canvas.replay(ListBuilder().op(24, {0, 0, 2, 0, 0, 0, 0, kBlack}).op(0, {0, 0, 5e4, 5e4, 0, 0, 0, kRed}), 1e3);
    EXPECT_EQ(canvas.at(25, 25), testing::kOpaqueRed);
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
}

}  // namespace
}  // namespace qel_raster
