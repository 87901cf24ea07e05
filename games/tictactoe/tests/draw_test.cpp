#include "tictactoe/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "gamekit/canvas.hpp"
#include "qel_test/fresh_thread.hpp"

namespace tictactoe {
namespace {

namespace canvas = qel_pieces::canvas;

TEST(TicTacToeBoardGeometry, SizesFromTheCanvas) {
    BoardGeometry small = board_geometry(300, 200);
    EXPECT_NEAR(small.cell, 62.6667, 1e-3);
    EXPECT_NEAR(small.x0, 56, 1e-9);
    EXPECT_NEAR(small.y0, 6, 1e-9);

    BoardGeometry large = board_geometry(1000, 800);
    EXPECT_EQ(large.cell, 120);
    EXPECT_EQ(large.x0, 320);
    EXPECT_EQ(large.y0, 220);

    EXPECT_EQ(board_geometry(300, std::numeric_limits<double>::quiet_NaN()).cell, 66);
    EXPECT_EQ(board_geometry(0, 0).cell, 0);
}

TEST(TicTacToeBoardGeometry, HitTestEdges) {
    BoardGeometry g = board_geometry(1000, 800);  // cell 120 at (320, 220)
    struct Case {
        double x;
        double y;
        std::optional<std::size_t> cell;
    };
    const Case cases[] = {
        {320, 220, 0},
        {440, 230, 1},  // exactly on the line between columns 0 and 1
        {439.999, 230, 0},
        {680, 230, std::nullopt},  // the right edge
        {679.9, 579.9, 8},
        {500, 580, std::nullopt},  // the bottom edge
        {319.9, 300, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 300, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(g.hit(c.x, c.y), c.cell) << c.x << ", " << c.y;

    // A 20-high canvas paints nothing, yet its small board still takes taps.
    BoardGeometry tiny = board_geometry(300, 20);
    EXPECT_NEAR(tiny.cell, 8.0 / 3.0, 1e-9);
    EXPECT_EQ(tiny.hit(tiny.x0 + 1, tiny.y0 + 1), 0u);
    Match match = Match::create(2);
    canvas::Painter painter;
    draw_board(painter, match, true, 0, {}, nullptr, 300, 20);
    EXPECT_TRUE(painter.commands.empty());
}

TEST(TicTacToeSelection, ArrowsWrapModuloNine) {
    EXPECT_EQ(moved_selection(0, Arrow::Left), 8u);
    EXPECT_EQ(moved_selection(0, Arrow::Up), 6u);
    EXPECT_EQ(moved_selection(8, Arrow::Right), 0u);
    EXPECT_EQ(moved_selection(3, Arrow::Left), 2u);
    EXPECT_EQ(moved_selection(1, Arrow::Up), 7u);
    EXPECT_EQ(moved_selection(7, Arrow::Down), 1u);
    EXPECT_EQ(moved_selection(4, Arrow::Down), 7u);
}

TEST(TicTacToeMarkGrowth, AtMostFiveTimesTheCappedDelta) {
    Cells cells{};
    cells[0] = kCross;
    std::array<double, 9> scale{};
    scale[1] = 1.0;  // a mark taken away by a new round shrinks
    grow_marks(scale, cells, 0.5);
    EXPECT_DOUBLE_EQ(scale[0], 0.5) << "a long frame counts as 0.1 s";
    EXPECT_DOUBLE_EQ(scale[1], 0.5);
    EXPECT_TRUE(marks_growing(scale, cells));
    grow_marks(scale, cells, std::numeric_limits<double>::quiet_NaN());
    grow_marks(scale, cells, -1);
    EXPECT_DOUBLE_EQ(scale[0], 0.5);
    grow_marks(scale, cells, 0.1);
    EXPECT_DOUBLE_EQ(scale[0], 1.0);
    EXPECT_DOUBLE_EQ(scale[1], 0.0);
    EXPECT_FALSE(marks_growing(scale, cells));
}

// The commands of one kind, in order.
template <class Command>
std::vector<const Command*> all_of(const canvas::Painter& painter) {
    std::vector<const Command*> found;
    for (const auto& command : painter.commands) {
        if (const auto* c = command.get_if<Command>()) found.push_back(c);
    }
    return found;
}

TEST(TicTacToeDrawBoard, BackgroundMarksHighlightGridAndWinningLine) {
    qel_test::on_fresh_thread([] {
        qel_core::image::Image cross(11, {});
        qel_core::image::Image ring(12, {});
        std::vector<double> asked;
        MarkImages marks = [&](std::size_t sprite, double display_width) -> std::optional<qel_core::image::Image> {
            asked.push_back(display_width);
            return sprite == 0 ? cross : ring;
        };
        Match match = Match::create(2);
        for (std::size_t cell : {0, 3, 1, 4, 2}) match.play(cell);
        std::array<double, 9> scale{};
        scale.fill(1.0);
        scale[2] = 0.5;
        canvas::Painter painter;
        draw_board(painter, match, true, 4, scale, marks, 1000, 800);

        auto fills = all_of<canvas::Fill>(painter);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(std::get<canvas::Rect>(fills[0]->shape.payload), (canvas::Rect{0, 0, 1000, 800}));
        auto images = all_of<canvas::DrawImage>(painter);
        ASSERT_EQ(images.size(), 5u);
        EXPECT_EQ(asked, std::vector<double>(5, 96.0));
        EXPECT_EQ(images[0]->image_id, 11u);
        EXPECT_EQ(images[0]->destination, (canvas::Rect{332, 232, 96, 96}));
        EXPECT_EQ(images[2]->destination, (canvas::Rect{620 - 24, 280 - 24, 48, 48})) << "cell 2 half grown";
        EXPECT_EQ(images[3]->image_id, 12u);
        auto strokes = all_of<canvas::Stroke>(painter);
        ASSERT_EQ(strokes.size(), 6u) << "highlight, four grid lines, the winning line";
        // Inset past the half of the 16.8-wide grid lines that falls into the cell.
        const auto highlight = std::get<canvas::Shape::RoundedRect>(strokes[0]->shape.payload);
        EXPECT_EQ(highlight.radius, 8);
        EXPECT_NEAR(highlight.rect.x, 450.4, 1e-9);
        EXPECT_NEAR(highlight.rect.y, 350.4, 1e-9);
        EXPECT_NEAR(highlight.rect.width, 99.2, 1e-9);
        EXPECT_NEAR(highlight.rect.height, 99.2, 1e-9);
        EXPECT_DOUBLE_EQ(strokes[1]->style.width, 0.14 * 120);
        EXPECT_EQ(std::get<canvas::Shape::Line>(strokes[5]->shape.payload), (canvas::Shape::Line{380, 280, 620, 280}));
        EXPECT_DOUBLE_EQ(strokes[5]->style.width, 0.09 * 120);
        // The grid is drawn after the marks and the highlight.
        EXPECT_TRUE(painter.commands.back().get_if<canvas::Stroke>());
    });
}

// The grid is drawn over the highlight, so a highlight under a grid line does not show: on the
// centre cell, with lines on all four sides, it once vanished whole.
TEST(TicTacToeDrawBoard, TheHighlightOfEveryCellShowsBesideTheGrid) {
    Match match = Match::create(2);
    for (auto [width, height] : {std::pair{1000.0, 800.0}, std::pair{710.0, 542.0}, std::pair{300.0, 200.0}}) {
        for (std::size_t cell = 0; cell < 9; ++cell) {
            canvas::Painter painter;
            draw_board(painter, match, true, cell, {}, nullptr, width, height);
            auto strokes = all_of<canvas::Stroke>(painter);
            ASSERT_EQ(strokes.size(), 5u) << "the highlight, then the four grid lines";
            const auto ring = std::get<canvas::Shape::RoundedRect>(strokes[0]->shape.payload).rect;
            const double reach = strokes[0]->style.width / 2;
            const double left = ring.x - reach;
            const double top = ring.y - reach;
            const double right = ring.x + ring.width + reach;
            const double bottom = ring.y + ring.height + reach;
            for (std::size_t k = 1; k < strokes.size(); ++k) {
                const auto line = std::get<canvas::Shape::Line>(strokes[k]->shape.payload);
                const double half = strokes[k]->style.width / 2;
                const bool vertical = line.x1 == line.x2;
                // The band the line covers, and whether it reaches into the highlight's box.
                const double low = (vertical ? line.x1 : line.y1) - half;
                const double high = (vertical ? line.x1 : line.y1) + half;
                const bool crosses = vertical ? (low < right && high > left) : (low < bottom && high > top);
                EXPECT_FALSE(crosses) << "cell " << cell << " at " << width << " x " << height << ": grid line " << k
                                      << " covers the highlight";
            }
        }
    }
}

TEST(TicTacToeDrawBoard, BackgroundFollowsTheTurnAndMissingImagesDrawNoMark) {
    Match match = Match::create(1);
    match.play(0);
    canvas::Painter painter;
    MarkImages none = [](std::size_t, double) { return std::optional<qel_core::image::Image>{}; };
    draw_board(painter, match, false, 0, {}, none, 300, 200);
    auto fills = all_of<canvas::Fill>(painter);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->paint, canvas::Paint(kRingTurnBackground));
    EXPECT_TRUE(all_of<canvas::DrawImage>(painter).empty());
    EXPECT_EQ(all_of<canvas::Stroke>(painter).size(), 4u) << "the grid alone";
}

TEST(TicTacToeDrawBoard, TheCelebrationComesOnceTheRoundIsOver) {
    Match match = Match::create(2);
    canvas::Painter running;
    paint_board(running, match, false, 0, {}, nullptr, 0.5, 1000, 800);
    canvas::Painter board_only;
    draw_board(board_only, match, false, 0, {}, nullptr, 1000, 800);
    EXPECT_EQ(running.commands, board_only.commands);

    for (std::size_t cell : {0, 1, 2, 4, 3, 5, 7, 6, 8}) match.play(cell);
    ASSERT_TRUE(match.finished);
    canvas::Painter drawn;
    paint_board(drawn, match, false, 0, {}, nullptr, 0.5, 1000, 800);
    canvas::Painter confetti;
    gamekit::draw_confetti(confetti, 1000, 800, 0.5);
    canvas::Painter expected;
    draw_board(expected, match, false, 0, {}, nullptr, 1000, 800);
    expected.commands.insert(expected.commands.end(), confetti.commands.begin(), confetti.commands.end());
    EXPECT_EQ(drawn.commands, expected.commands) << "a draw: confetti without a glow";
}

TEST(TicTacToeHomeTile, FillThenTheStretchedBanner) {
    qel_test::on_fresh_thread([] {
        canvas::Painter before;
        draw_home_tile(before, std::nullopt, 200, 100);
        ASSERT_EQ(before.commands.size(), 1u);
        qel_core::image::Image banner(5, {});
        canvas::Painter after;
        draw_home_tile(after, banner, 200, 100);
        ASSERT_EQ(after.commands.size(), 2u);
        EXPECT_EQ(after.commands[1].get_if<canvas::DrawImage>()->destination, (canvas::Rect{0, 0, 200, 100}));
    });
}

}  // namespace
}  // namespace tictactoe
