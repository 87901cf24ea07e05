// A frame cut into pieces: the frame's own pixels by the ink of each square of its grid, on the
// colour its first record paints it whole in, and each square compared with the frame before.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "canvas_fixture.hpp"
#include "image_sampling.hpp"
#include "qel_draw/draw.hpp"
#include "qel_raster/composition.hpp"

namespace qel_raster {
namespace {

using testing::ListBuilder;

constexpr double kFillRect = 0;
constexpr double kBlend = 25;
// The squares' side, and a frame a little wider and taller than one square: two squares across and
// two down, the second ones narrow.
constexpr int kSide = kFrameSquare;
constexpr int kWidth = kSide + 44, kHeight = kSide + 72;

struct Cut {
    Composition composition;
    qel::CairoSurface flat;
};

class Frames {
public:
    Frames(int width, int height)
        : images_{qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
                  qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))},
          width_(width),
          height_(height) {}

    // The list drawn on a clear image (the two take turns, as the memory holds the last), cut.
    Cut cut(const DrawList& list) {
        cairo_surface_t* image = images_[turn_++ % 2].get();
        qel::CairoContext cr(cairo_create(image));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
        Composition composition = compose_draw_list(cr.get(), list, 1, layers_,
                                                    paints_whole_frame_opaque(list, 1, width_, height_), &memory_);
        qel::CairoSurface flat = flatten(composition);
        return {std::move(composition), std::move(flat)};
    }

    // The list drawn whole, as a canvas that cuts nothing shows it.
    std::vector<std::uint32_t> whole(const DrawList& list) const {
        testing::Canvas canvas(width_, height_);
        canvas.replay(list);
        return pixels(canvas.surface());
    }

    static std::vector<std::uint32_t> pixels(cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(out.data() + static_cast<std::size_t>(y) * width,
                        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface),
                        static_cast<std::size_t>(width) * 4);
        }
        return out;
    }

private:
    qel::CairoSurface images_[2];
    LayerCache layers_;
    FrameMemory memory_;
    int turn_ = 0;
    int width_, height_;
};

std::vector<PixelRect> own_pieces(const Composition& composition) {
    std::vector<PixelRect> rects;
    for (const FramePiece& piece : composition.pieces) {
        if (!piece.kept()) rects.push_back(piece.shown);
    }
    return rects;
}

TEST(FrameSquares, EachSquareIsHandedByItsInkAndAPixelAroundItWithinTheSquare) {
    Frames frames(kWidth, kHeight);
    // Nothing drawn: nothing handed.
    Cut clear = frames.cut(ListBuilder().build());
    EXPECT_FALSE(clear.composition.ground);
    EXPECT_TRUE(clear.composition.pieces.empty());

    // A spot in the first square, a pixel in the corner of the second, and a bar across the line
    // between the two squares of the second row.
    const DrawList list = ListBuilder()
                              .op(kFillRect, {10, 20, 5, 4, 0, 0, 1, testing::kRed})
                              .op(kFillRect, {kSide - 8, kSide + 22, 20, 3, 0, 0, 1, testing::kGreen})
                              .op(kFillRect, {kWidth - 1, 0, 1, 1, 0, 0, 1, testing::kBlue})
                              .build();
    Cut cut = frames.cut(list);
    EXPECT_FALSE(cut.composition.ground);
    EXPECT_EQ(own_pieces(cut.composition),
              (std::vector<PixelRect>{
                  {9, 19, 7, 6}, {kWidth - 2, 0, 2, 2}, {kSide - 9, kSide + 21, 9, 5}, {kSide, kSide + 21, 13, 5}}));
    for (const FramePiece& piece : cut.composition.pieces) {
        EXPECT_TRUE(!piece.unchanged && !piece.opaque);
        EXPECT_EQ(piece.square, frame_square(kWidth, piece.shown.x, piece.shown.y));
    }
    EXPECT_EQ(Frames::pixels(cut.flat.get()), frames.whole(list));

    // A square filled opaque is handed opaque; the next holds three columns and a clear one.
    const DrawList block = ListBuilder().op(kFillRect, {0, 0, kSide + 3, kSide, 0, 0, 1, testing::kRed}).build();
    Cut filled = frames.cut(block);
    ASSERT_EQ(own_pieces(filled.composition), (std::vector<PixelRect>{{0, 0, kSide, kSide}, {kSide, 0, 4, kSide}}));
    EXPECT_TRUE(filled.composition.pieces[0].opaque);
    EXPECT_FALSE(filled.composition.pieces[1].opaque);
    EXPECT_EQ(Frames::pixels(filled.flat.get()), frames.whole(block));
}

TEST(FrameSquares, AFieldOfOneColourIsTheGroundAndOnlyWhatLiesOnItIsHanded) {
    Frames frames(kWidth, kHeight);
    const double field = 0xFF204060u;
    const DrawList list = ListBuilder()
                              .op(kFillRect, {0, 0, kWidth, kHeight, 0, 0, 1, field})
                              .op(kFillRect, {200, 30, 10, 10, 0, 0, 1, 0x80FFFFFFu})
                              .build();
    Cut cut = frames.cut(list);
    ASSERT_TRUE(cut.composition.ground);
    EXPECT_EQ(*cut.composition.ground, 0xFF204060u);
    EXPECT_EQ(own_pieces(cut.composition), (std::vector<PixelRect>{{199, 29, 12, 12}}));
    // Opaque: the see-through square was laid on the field.
    EXPECT_TRUE(cut.composition.pieces[0].opaque);
    EXPECT_EQ(Frames::pixels(cut.flat.get()), frames.whole(list));

    // A field that does not reach every pixel, or is see-through, or is cut through later, is no
    // ground: the frame is handed as any other.
    const DrawList short_of_it = ListBuilder().op(kFillRect, {0, 0, kWidth - 0.5, kHeight, 0, 0, 1, field}).build();
    const DrawList see_through = ListBuilder().op(kFillRect, {0, 0, kWidth, kHeight, 0, 0, 1, 0xF0204060u}).build();
    const DrawList cut_through = ListBuilder()
                                     .op(kFillRect, {0, 0, kWidth, kHeight, 0, 0, 1, field})
                                     .op(kBlend, {static_cast<double>(qel_draw::canvas::BlendMode::DestinationOut)})
                                     .op(kFillRect, {10, 10, 20, 20, 0, 0, 1, testing::kBlack})
                                     .build();
    for (const DrawList* other : {&short_of_it, &see_through, &cut_through}) {
        EXPECT_FALSE(paints_whole_frame_opaque(*other, 1, kWidth, kHeight));
        Cut plain = frames.cut(*other);
        EXPECT_FALSE(plain.composition.ground);
        EXPECT_EQ(Frames::pixels(plain.flat.get()), frames.whole(*other));
    }
    // At twice the pixels the field must cover them all.
    EXPECT_TRUE(paints_whole_frame_opaque(list, 2, 2 * kWidth, 2 * kHeight));
    EXPECT_FALSE(paints_whole_frame_opaque(list, 2, 2 * kWidth + 1, 2 * kHeight));
}

TEST(FrameSquares, ASquareWithThePixelsOfTheFrameBeforeIsMarkedUnchanged) {
    Frames frames(kWidth, kHeight);
    // A marker in the first square, a ball in the first of the second row.
    auto scene = [](double ball_x, double field) {
        return ListBuilder()
            .op(kFillRect, {0, 0, kWidth, kHeight, 0, 0, 1, field})
            .op(kFillRect, {20, 20, 30, 30, 0, 0, 1, testing::kWhite})
            .op(kFillRect, {ball_x, kSide + 20, 12, 12, 0, 0, 1, testing::kRed})
            .build();
    };
    const int ball_square = frame_square(kWidth, 0, kSide);
    auto unchanged = [](const Cut& cut) {
        std::vector<int> squares;
        for (const FramePiece& piece : cut.composition.pieces) {
            if (piece.unchanged) squares.push_back(piece.square);
        }
        return squares;
    };
    // The first frame has nothing to be compared with.
    EXPECT_TRUE(unchanged(frames.cut(scene(140, 0xFF102030u))).empty());
    // The same again: every square is as it was. The ball moved within the second row: the marker's
    // square is unchanged, the ball's is not.
    Cut same = frames.cut(scene(140, 0xFF102030u));
    EXPECT_EQ(unchanged(same), (std::vector<int>{0, ball_square}));
    const DrawList moved = scene(160, 0xFF102030u);
    Cut next = frames.cut(moved);
    EXPECT_EQ(unchanged(next), (std::vector<int>{0}));
    EXPECT_EQ(Frames::pixels(next.flat.get()), frames.whole(moved));
    // Another field colour: the marker's pixels are the same, but its square no longer lies on
    // the same ground.
    EXPECT_TRUE(unchanged(frames.cut(scene(160, 0xFF102031u))).empty());
}

constexpr double kFillEllipse = 3;
constexpr double kLayer = 26, kLayerEnd = 27;

// A canvas in play: its frames cut as the canvas cuts them, each against the same frame drawn whole.
// The pieces are laid as a renderer lays them that is handed only what the pieces marked opaque
// leave uncovered (`flatten`), so a piece marked opaque that is not shows through as it would on
// screen.
void expect_cut_as_drawn_whole(Frames& frames, const DrawList& list, const char* what) {
    Cut cut = frames.cut(list);
    EXPECT_EQ(Frames::pixels(cut.flat.get()), frames.whole(list)) << what;
    // A piece of the frame's own marked opaque is so in every pixel it shows.
    for (const FramePiece& piece : cut.composition.pieces) {
        if (!piece.opaque || piece.kept()) continue;
        cairo_surface_t* image = piece.pixels.get();
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        int clear = 0;
        for (int y = piece.shown.y; y < piece.shown.y + piece.shown.height; ++y) {
            for (int x = piece.shown.x; x < piece.shown.x + piece.shown.width; ++x) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, data + y * stride + x * 4, 4);
                clear += pixel >> 24 != 0xFF ? 1 : 0;
            }
        }
        EXPECT_EQ(clear, 0) << what << ": a square marked opaque at (" << piece.shown.x << ", " << piece.shown.y
                            << ") holds see-through pixels";
    }
}

TEST(FrameSquares, AKeptPictureOnAFieldShowsThroughTheSquareDrawnAroundIt) {
    // A field, a lasting red layer, and two white dots whose square's ink spans the layer: the
    // layer's picture stands for its pixels, which the square then holds clear, from the first frame.
    constexpr int kFieldWidth = 300, kFieldHeight = 200;
    Frames frames(kFieldWidth, kFieldHeight);
    const DrawList list = ListBuilder()
                              .op(kFillRect, {0, 0, kFieldWidth, kFieldHeight, 0, 0, 1, 0xFF2E6B3Au})
                              .op(kLayer, {100, 60, 40, 40, 0, 0, 0, 1})
                              .op(kFillRect, {100, 60, 40, 40, 0, 0, 1, testing::kRed})
                              .op(kLayerEnd)
                              .op(kFillEllipse, {20, 20, 4, 4, 0, 0, 1, testing::kWhite})
                              .op(kFillEllipse, {200, 150, 4, 4, 0, 0, 1, testing::kWhite})
                              .build();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Cut cut = frames.cut(list);
        ASSERT_TRUE(cut.composition.ground);
        ASSERT_FALSE(cut.composition.pieces.empty());
        EXPECT_TRUE(cut.composition.pieces.front().kept());
        const std::vector<PixelRect> own = own_pieces(cut.composition);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0], (PixelRect{19, 19, 186, 136}));
        EXPECT_FALSE(cut.composition.pieces.back().opaque);
        EXPECT_EQ(Frames::pixels(cut.flat.get()), frames.whole(list));
    }
}

// A small generator of the same numbers on every run.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13, state_ ^= state_ >> 7, state_ ^= state_ << 17;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return static_cast<double>(next() % 1000) < p * 1000; }
    double colour(bool opaque) {
        const std::uint32_t alpha = opaque ? 0xFFu : static_cast<std::uint32_t>(40 + below(216));
        return static_cast<double>(alpha << 24 | static_cast<std::uint32_t>(next() & 0xFFFFFF));
    }

private:
    std::uint64_t state_;
};

TEST(FrameSquares, FramesWithKeptLayersOnAFieldAreCutAsTheyAreDrawnWhole) {
    // Two squares across and two down, the second ones narrow.
    constexpr int kFieldWidth = kSide + 60, kFieldHeight = kSide + 30;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Dice dice(seed);
        Frames frames(kFieldWidth, kFieldHeight);
        const double field = dice.colour(true);
        // Layers that last, stand still or move by whole units, opaque or see-through, some holding
        // a round of their own; things drawn anew over and between them.
        struct Layer {
            double x, y, w, h, colour;
            bool lasting, round, moves;
        };
        std::vector<Layer> layers(static_cast<std::size_t>(1 + dice.below(4)));
        for (Layer& layer : layers) {
            layer = {static_cast<double>(dice.below(kFieldWidth - 20)),
                     static_cast<double>(dice.below(kFieldHeight - 20)),
                     static_cast<double>(8 + dice.below(120)),
                     static_cast<double>(8 + dice.below(120)),
                     dice.colour(dice.chance(0.7)),
                     dice.chance(0.6),
                     dice.chance(0.4),
                     dice.chance(0.4)};
        }
        for (int frame = 0; frame < 6; ++frame) {
            ListBuilder list;
            list.op(kFillRect, {0, 0, kFieldWidth, kFieldHeight, 0, 0, 1, field});
            for (Layer& layer : layers) {
                if (layer.moves) layer.x += dice.below(3) - 1, layer.y += dice.below(5) - 2;
                list.op(kLayer, {layer.x, layer.y, layer.w, layer.h, 0, 0, 0, layer.lasting ? 1.0 : 0.0})
                    .op(kFillRect, {layer.x, layer.y, layer.w, layer.h, 0, 0, 1, layer.colour});
                if (layer.round) {
                    list.op(kFillEllipse, {layer.x + 3, layer.y + 2.5, layer.w / 2, layer.h / 2, 0, 0, 1,
                                           static_cast<double>(0xC0FFFFFFu)});
                }
                list.op(kLayerEnd);
            }
            for (int dot = dice.below(5); dot > 0; --dot) {
                const double size = 1 + dice.below(30) / 3.0;
                list.op(dice.chance(0.5) ? kFillEllipse : kFillRect,
                        {dice.below(kFieldWidth * 4) / 4.0, dice.below(kFieldHeight * 4) / 4.0, size, size, 0, 0, 1,
                         dice.colour(dice.chance(0.5))});
            }
            expect_cut_as_drawn_whole(frames, list.build(), "a frame");
        }
    }
}

TEST(FrameSquares, AFieldIsTheGroundOnlyWhereCairoPaintsItWhole) {
    constexpr int kFieldWidth = 64, kFieldHeight = 48;
    const double field = 0xFF3050A0u;
    // Whether the field covers the frame: a box reaching past it however far does; one whose edge
    // is no number (infinity less infinity) has no place and is not drawn.
    struct Case {
        const char* what;
        double x, y, w, h;
        bool covers;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"far wider than the frame", 0, 0, 1e8, 100, true},
        {"from far before it", -1e9, -1e9, 2e9, 2e9, true},
        {"beyond any size cairo holds", -1e300, -1e300, 1e301, 1e301, true},
        {"infinitely wide", 0, 0, inf, 100, true},
        {"from minus infinity", -inf, 0, inf, 100, false},
        {"of no number", 0, 0, kNaN, 100, false},
    };
    for (const Case& c : cases) {
        const DrawList list = ListBuilder()
                                  .op(kFillRect, {c.x, c.y, c.w, c.h, 0, 0, 1, field})
                                  .op(kFillRect, {10, 10, 5, 5, 0, 0, 1, testing::kWhite})
                                  .build();
        const bool opaque = paints_whole_frame_opaque(list, 1, kFieldWidth, kFieldHeight);
        // An image holding an earlier frame, left as it is where the list paints it whole.
        qel::CairoSurface stale(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFieldWidth, kFieldHeight));
        {
            qel::CairoContext cr(cairo_create(stale.get()));
            cairo_set_source_rgba(cr.get(), 0.9, 0.1, 0.1, 1);
            cairo_paint(cr.get());
        }
        for (const bool writers : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (writers ? ", writers on" : ", writers off"));
            detail::use_pixel_writers(writers);
            qel::CairoSurface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFieldWidth, kFieldHeight));
            {
                qel::CairoContext cr(cairo_create(target.get()));
                cairo_set_source_surface(cr.get(), stale.get(), 0, 0);
                cairo_set_operator(cr.get(), opaque ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_CLEAR);
                cairo_paint(cr.get());
            }
            LayerCache layers;
            Composition composition;
            {
                qel::CairoContext cr(cairo_create(target.get()));
                composition = compose_draw_list(cr.get(), list, 1, layers, opaque);
            }
            testing::Canvas whole(kFieldWidth, kFieldHeight);
            whole.replay(list);
            EXPECT_EQ(Frames::pixels(flatten(composition).get()), Frames::pixels(whole.surface()));
            // A field this large is painted as any field: over every pixel, both ways.
            EXPECT_EQ(opaque, c.covers);
            const testing::Pixel corner = c.covers ? testing::Pixel{255, 0x30, 0x50, 0xA0} : testing::kClear;
            EXPECT_EQ(whole.at(kFieldWidth - 1, kFieldHeight - 1), corner);
        }
        detail::use_pixel_writers(true);
    }
}

}  // namespace
}  // namespace qel_raster
