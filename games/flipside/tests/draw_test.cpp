#include "flipside/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"

namespace flipside {
namespace {

namespace canvas = qel_pieces::canvas;

TEST(FlipsideBoardGeometry, SizesFromTheCanvas) {
    BoardGeometry small = board_geometry(48, 48);
    EXPECT_EQ(small.side, 32);
    EXPECT_EQ(small.cell, 4);
    BoardGeometry large = board_geometry(1000, 700);
    EXPECT_EQ(large.side, 560);
    EXPECT_EQ(large.cell, 70);
    EXPECT_EQ(large.x0, 220);
    EXPECT_EQ(large.y0, 70);
    EXPECT_EQ(board_geometry(200, std::numeric_limits<double>::quiet_NaN()).side, 184);
    EXPECT_EQ(board_geometry(10, 10).side, 0);

    // The small board draws nothing, yet its taps still find squares.
    canvas::Painter painter;
    draw_board(painter, Board::start(), BoardView{}, 48, 48);
    EXPECT_TRUE(painter.commands.empty());
    EXPECT_EQ(small.hit(small.x0 + 1, small.y0 + 1), 0u);
    EXPECT_EQ(small.hit(small.x0 + 31, small.y0 + 31), 63u);
}

TEST(FlipsideBoardGeometry, TapEdges) {
    BoardGeometry g = board_geometry(1000, 700);  // cell 70 at (220, 70)
    struct Case {
        double x;
        double y;
        std::optional<std::uint64_t> square;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {220, 70, 0},
        {220 + 8 * 70, 100, std::nullopt},
        {219.99, 100, std::nullopt},
        {779.99, 629.99, 63},
        {300, 630, std::nullopt},
        {300, 69.9, std::nullopt},
        {290, 140, 9},
        {nan, 100, std::nullopt},
        {300, std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(g.hit(c.x, c.y), c.square) << c.x << ", " << c.y;
    EXPECT_EQ(board_geometry(0, 0).hit(0, 0), std::nullopt);
}

TEST(FlipsideSelection, ArrowsWrapWithinTheRowAndTheColumn) {
    EXPECT_EQ(moved_selection(8, Arrow::Left), 15u);
    EXPECT_EQ(moved_selection(15, Arrow::Right), 8u);
    EXPECT_EQ(moved_selection(3, Arrow::Up), 59u);
    EXPECT_EQ(moved_selection(60, Arrow::Down), 4u);
    EXPECT_EQ(moved_selection(19, Arrow::Right), 20u);
    EXPECT_EQ(moved_selection(19, Arrow::Down), 27u);
}

TEST(FlipsideDrawBoard, TheFlipSqueezesAndSwitchesColour) {
    Board before = Board::start();
    Board after = before;
    PlayResult played = after.play(19);
    ASSERT_EQ(played.flipped, std::uint64_t{1} << 27);
    const double d = 0.76 * 70;
    auto paint_at = [&](double t) {
        canvas::Painter painter;
        BoardView view;
        view.previous_black = before.black;
        view.flipped = played.flipped;
        view.anim_time = t;
        view.last_move = 19;
        draw_board(painter, after, view, 1000, 700);
        return painter;
    };
    // Square 27's disc: the ellipse of the disc's height at the top of that square's disc, centred
    // in it (its shadow lies lower).
    auto flipping_disc = [&](const canvas::Painter& painter) {
        const canvas::Fill* found = nullptr;
        for (const auto& command : painter.commands) {
            const auto* fill = command.get_if<canvas::Fill>();
            if (!fill || !std::get_if<canvas::Shape::Ellipse>(&fill->shape.payload)) continue;
            const canvas::Rect& rect = std::get<canvas::Shape::Ellipse>(fill->shape.payload).rect;
            if (rect.height != d || std::abs(rect.y - (70 + 3 * 70 + (70 - d) / 2)) > 1e-9 ||
                std::abs(rect.x + rect.width / 2 - (220 + 3.5 * 70)) > 1e-9)
                continue;
            EXPECT_EQ(found, nullptr) << "one disc on square 27";
            found = fill;
        }
        return found;
    };
    const canvas::Paint black_disc(Rgba{24 / 255.0, 34 / 255.0, 37 / 255.0, 1});
    const canvas::Paint white_disc(Rgba{244 / 255.0, 238 / 255.0, 218 / 255.0, 1});

    canvas::Painter early = paint_at(0.10);
    const canvas::Fill* disc = flipping_disc(early);
    ASSERT_TRUE(disc);
    double width = std::get<canvas::Shape::Ellipse>(disc->shape.payload).rect.width;
    EXPECT_NEAR(width, d * std::abs(std::cos(0.10 / 0.32 * std::numbers::pi)), 1e-9);
    EXPECT_LT(width, d);
    EXPECT_EQ(disc->paint, white_disc) << "the old colour until 0.16 s";

    canvas::Painter middle = paint_at(0.16);
    disc = flipping_disc(middle);
    ASSERT_TRUE(disc);
    EXPECT_NEAR(std::get<canvas::Shape::Ellipse>(disc->shape.payload).rect.width, 0.06 * d, 1e-9);
    EXPECT_EQ(disc->paint, black_disc);

    canvas::Painter done = paint_at(0.32);
    disc = flipping_disc(done);
    ASSERT_TRUE(disc);
    EXPECT_DOUBLE_EQ(std::get<canvas::Shape::Ellipse>(disc->shape.payload).rect.width, d);
}

TEST(FlipsideDrawBoard, HintsSelectionAndTheLastMove) {
    canvas::Painter painter;
    BoardView view;
    view.previous_black = START_BLACK;
    view.show_hints = true;
    view.show_selection = true;
    view.selection = 19;
    draw_board(painter, Board::start(), view, 1000, 700);
    const double cell = 70;
    std::size_t dots = 0;
    std::size_t outlines = 0;
    for (const auto& command : painter.commands) {
        if (const auto* fill = command.get_if<canvas::Fill>()) {
            const auto* e = std::get_if<canvas::Shape::Ellipse>(&fill->shape.payload);
            if (e && std::abs(e->rect.width - 0.24 * cell) < 1e-9) ++dots;
        }
        if (const auto* stroke = command.get_if<canvas::Stroke>()) {
            const auto* r = std::get_if<canvas::Shape::RoundedRect>(&stroke->shape.payload);
            if (r) {
                ++outlines;
                EXPECT_EQ(r->rect, (canvas::Rect{220 + 3 * cell + 2, 70 + 2 * cell + 2, cell - 4, cell - 4}));
            }
        }
    }
    EXPECT_EQ(dots, 4u);
    EXPECT_EQ(outlines, 1u);
    // The layer around 1 frame, 64 squares filled and outlined, 4 discs of shadow + fill + outline,
    // 4 dots, 1 outline.
    EXPECT_EQ(painter.commands.size(), 2u + 1u + 128u + 12u + 4u + 1u);
}

TEST(FlipsideHomeTile, TheSameDemonstrationEveryTime) {
    Board board = demo_board();
    EXPECT_EQ(board, demo_board());
    EXPECT_EQ(Board::count(board.black | board.white), 24u) << "20 discs placed";
    canvas::Painter painter;
    draw_home_tile(painter, board, 48, 48);
    EXPECT_EQ(painter.commands.size(), 1u) << "the background alone";
    canvas::Painter full;
    draw_home_tile(full, board, 300, 200);
    EXPECT_EQ(full.commands.size(), 1u + 2u + 1u + 128u + 3u * 24u) << "no dots, selection or last move";
}

TEST(FlipsideDrawBoard, TheBoardFromTheCanvassKeptLayerIsTheBoardDrawnWhole) {
    Board before = Board::start();
    Board after = before;
    PlayResult played = after.play(19);
    BoardView view;
    view.previous_black = before.black;
    view.flipped = played.flipped;
    view.last_move = 19;
    view.show_hints = true;
    view.show_selection = true;
    view.selection = 27;
    view.anim_time = 0.05;
    gamekit::test::LayeredCanvas canvas(300, 260);
    auto drawing = [&](canvas::Painter& painter, double width, double height) {
        draw_board(painter, after, view, width, height);
    };
    auto two_frames = [&](const char* what, std::uint64_t repaints) {
        SCOPED_TRACE(what);
        EXPECT_EQ(canvas.frame(drawing), 0);
        EXPECT_EQ(canvas.frame(drawing), 0);
        EXPECT_EQ(canvas.repaints(), repaints);
    };
    two_frames("the first frames of the flip: the board and the still discs painted", 1);
    view.anim_time = 0.2;
    two_frames("the flipped disc turning over them, selected: kept", 1);
    view.anim_time = 0.4;
    two_frames("the flip over: painted anew with the disc at rest", 2);
    view.selection = 28;
    two_frames("the selection moved: painted anew", 3);
    EXPECT_GT(canvas.inked(), 50000);
}

}  // namespace
}  // namespace flipside
