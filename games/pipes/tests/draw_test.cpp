#include "pipes/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "qel_test/fresh_thread.hpp"

#include "fixture.hpp"

namespace pipes {
namespace {

namespace canvas = qel_pieces::canvas;

canvas::DrawCommands draw(const Board& board, const BoardView& view, double width, double height) {
    canvas::Painter painter;
    draw_board(painter, board, board.flood(), view, width, height);
    // The tiles' drawing, without the marks of the layers the canvas keeps them in.
    canvas::DrawCommands drawn;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (!command.get_if<canvas::BeginLayer>() && !command.get_if<canvas::EndLayer>()) drawn.push_back(command);
    }
    return drawn;
}

using testing::board_of;

const canvas::Fill& fill_at(const canvas::DrawCommand& command) {
    static const canvas::Fill none;
    const auto* fill = command.get_if<canvas::Fill>();
    EXPECT_NE(fill, nullptr);
    return fill ? *fill : none;
}
const canvas::Stroke& stroke_at(const canvas::DrawCommand& command) {
    static const canvas::Stroke none;
    const auto* stroke = command.get_if<canvas::Stroke>();
    EXPECT_NE(stroke, nullptr);
    return stroke ? *stroke : none;
}
double alpha_of(const canvas::Paint& paint) {
    const auto& colour = std::get<canvas::Color>(paint.payload);
    return std::get<canvas::Rgba>(colour.payload).alpha;
}

// The line shapes of the stroked commands, in order.
struct Line {
    double x1, y1, x2, y2, width;
};
std::vector<Line> lines(const canvas::DrawCommands& commands) {
    std::vector<Line> found;
    for (const auto& command : commands) {
        const auto* stroke = command.get_if<canvas::Stroke>();
        if (!stroke) continue;
        const auto* line = std::get_if<canvas::Shape::Line>(&stroke->shape.payload);
        if (!line) continue;
        found.push_back({line->x1, line->y1, line->x2, line->y2, stroke->style.width});
    }
    return found;
}

TEST(PipesDraw, GeometryOnThreeCanvases) {
    // 300 × 300, 5 × 5: side 284, cell 56.8, origin (8, 8); the source tile's face starts at 121.6 + 1.
    Geometry g = Geometry::of(300, 300, 5);
    EXPECT_DOUBLE_EQ(g.side, 284);
    EXPECT_DOUBLE_EQ(g.cell, 56.8);
    EXPECT_DOUBLE_EQ(g.left, 8);
    EXPECT_DOUBLE_EQ(g.left + 2 * g.cell, 121.6);
    // 1000 × 800 clamps to 560: a 7 × 7 board has cells of 80 from (220, 120).
    Geometry big = Geometry::of(1000, 800, 7);
    EXPECT_EQ(big, (Geometry{560, 220, 120, 80}));
    canvas::DrawCommands commands = draw(Board::create(7, 1), {}, 1000, 800);
    ASSERT_FALSE(commands.empty());
    const auto& face = fill_at(commands.front());
    EXPECT_EQ(face.shape, canvas::Shape::rounded_rect(8, 221, 121, 78, 78));
    // 40 × 40 with 9 × 9 (cells of 2.67) draws nothing; nor does an empty board.
    EXPECT_TRUE(draw(Board::create(9, 1), {}, 40, 40).empty());
    EXPECT_TRUE(draw(Board{}, {}, 400, 400).empty());
}

TEST(PipesDraw, ArmsHubsAndEndCaps) {
    qel_test::on_fresh_thread([] {
        // A 3 × 3 board on 316 × 316: cell 100 from (8, 8). The source is a cross; tile 1 an end cap.
        Board board = board_of(3, {0, 4, 0, 0, 15, 0, 0, 0, 0});
        canvas::DrawCommands commands = draw(board, {}, 316, 316);
        std::vector<Line> all = lines(commands);
        // Tile 1: one arm (outline then pipe). The source: four arms, north, east, south, west.
        ASSERT_EQ(all.size(), 10U);
        EXPECT_NEAR(all[0].x1, 158, 1e-9);
        EXPECT_NEAR(all[0].y2, 108, 1e-9) << "tile 1's south arm ends on its bottom edge";
        EXPECT_DOUBLE_EQ(all[0].width, 24);
        EXPECT_DOUBLE_EQ(all[1].width, 16);
        EXPECT_NEAR(all[2].y2, 108, 1e-9) << "the source's north arm first";
        EXPECT_NEAR(all[4].x2, 208, 1e-9) << "then east";
        EXPECT_NEAR(all[8].x2, 108, 1e-9) << "west last";

        // The end cap's ring follows its hub; the cross has none, and its hub is gold and larger.
        int rings = 0;
        for (const auto& command : commands) {
            const auto* stroke = command.get_if<canvas::Stroke>();
            if (stroke && std::holds_alternative<canvas::Shape::Ellipse>(stroke->shape.payload)) {
                ++rings;
                EXPECT_EQ(stroke->shape, canvas::Shape::ellipse(158 - 11, 58 - 11, 22, 22));
            }
        }
        EXPECT_EQ(rings, 1);
        bool gold_hub = false;
        for (const auto& command : commands) {
            const auto* fill = command.get_if<canvas::Fill>();
            if (fill && fill->shape == canvas::Shape::ellipse(158 - 18, 158 - 18, 36, 36)) gold_hub = true;
        }
        EXPECT_TRUE(gold_hub);
    });
}

TEST(PipesDraw, TheTurnSweepsClockwise) {
    Board board = board_of(3, {0, 0, 0, 0, 2, 0, 0, 0, 0});  // the source, turned from north to east
    auto arm_end = [&](double elapsed) {
        BoardView view;
        view.turn = TurnAnimation{4, 1, elapsed};
        view.turn_elapsed = elapsed;
        std::vector<Line> all = lines(draw(board, view, 316, 316));
        EXPECT_EQ(all.size(), 2U);
        return std::pair{all[1].x2 - 158, all[1].y2 - 158};
    };
    auto [x0, y0] = arm_end(0);
    EXPECT_NEAR(x0, 0, 1e-9);
    EXPECT_NEAR(y0, -50, 1e-9);
    auto [xh, yh] = arm_end(0.08);
    EXPECT_NEAR(xh, 50 * std::sqrt(0.5), 1e-9) << "45 degrees clockwise at half time";
    EXPECT_NEAR(yh, -50 * std::sqrt(0.5), 1e-9);
    auto [x1, y1] = arm_end(0.5);
    EXPECT_NEAR(x1, 50, 1e-9) << "a quarter turn on, in line with the new mask";
    EXPECT_NEAR(y1, 0, 1e-9);
}

// The glow alpha of each tile's wave frame, none for a tile without one.
std::vector<double> glows(const Board& board, double solved_elapsed) {
    canvas::Painter painter;
    draw_board(painter, board, board.flood(),
               BoardView{.show_selection = false,
                         .selected = 0,
                         .turn = std::nullopt,
                         .turn_elapsed = 0,
                         .solved_elapsed = solved_elapsed},
               316, 316);
    std::vector<double> found;
    for (const auto& command : painter.commands) {
        const auto* stroke = command.get_if<canvas::Stroke>();
        if (stroke && stroke->style.width == 3) found.push_back(alpha_of(stroke->paint));
    }
    return found;
}

TEST(PipesDraw, TheWaveRunsOutFromTheSource) {
    // A solved straight line of distances 0..2 along the middle row, the rest branching off it.
    Board board = board_of(3, {6, 14, 12, 7, 15, 13, 3, 11, 9});
    ASSERT_TRUE(board.flood().is_solved());
    // Distances: source 0, its four neighbours 1, corners 2; the largest is 2.
    std::vector<double> at0 = glows(board, 0);
    ASSERT_EQ(at0.size(), 1U) << "only the source glows at 0 s";
    EXPECT_DOUBLE_EQ(at0[0], 1.0);
    std::vector<double> at_half = glows(board, 0.5);
    ASSERT_EQ(at_half.size(), 4U) << "the four tiles at half the largest distance";
    for (double alpha : at_half) EXPECT_DOUBLE_EQ(alpha, 1.0);
    EXPECT_EQ(glows(board, 0.2).size(), 1U) << "the source's last moment, not yet its neighbours";
    EXPECT_EQ(glows(board, 0.8).size(), 4U) << "the corners, not the half-way tiles";
    EXPECT_TRUE(glows(board, 1.31).empty());
    EXPECT_TRUE(glows(board_of(3, {6, 14, 12, 7, 15, 13, 3, 11, 13}), 0).empty()) << "unsolved: no wave";
}

// Every tile is kept as a layer: what the canvas shows from them is what the list draws, and the
// wave, the selection and a turn repaint the tiles they touch alone.
TEST(PipesDraw, KeptTilesShowWhatIsDrawnAndRepaintAsTheyChange) {
    qel_test::on_fresh_thread([] {
        Board board = board_of(3, {6, 14, 12, 7, 15, 13, 3, 11, 9});
        board.locked[2] = true;
        const Flood flood = board.flood();
        BoardView view{
            .show_selection = true, .selected = 0, .turn = std::nullopt, .turn_elapsed = 0, .solved_elapsed = 0};
        gamekit::test::LayeredCanvas canvas(317, 283);
        auto tiles = [&](canvas::Painter& painter, double width, double height) {
            draw_board(painter, board, flood, view, width, height);
        };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_LE(canvas.frame(tiles), 1);
            EXPECT_LE(canvas.frame(tiles), 1);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: every tile painted", 9);
        view.solved_elapsed = 0.5;
        two_frames("the wave on from the source to its four neighbours", 14);
        view.selected = 8;
        two_frames("the selection moved from one corner to the other", 16);
        view.turn = TurnAnimation{4, board.tiles[4], 0};
        view.turn_elapsed = 0.05;
        two_frames("the middle tile turning", 17);
        EXPECT_GT(canvas.inked(), 40000);
    });
}

TEST(PipesDraw, PadlockUnderTheSelectionFrame) {
    // The last tile, so its commands end the list: tile 8 at (208, 208), cell 100.
    Board board = board_of(3, {0, 0, 0, 0, 2, 0, 0, 0, 8});
    board.locked[8] = true;
    canvas::DrawCommands commands = draw(
        board,
        BoardView{.show_selection = true, .selected = 8, .turn = std::nullopt, .turn_elapsed = 0, .solved_elapsed = 0},
        316, 316);
    ASSERT_GE(commands.size(), 3U);
    const double o = 22;
    const double lx = 208 + 100 - o - 5;
    const auto& shackle = stroke_at(commands[commands.size() - 3]);
    EXPECT_EQ(shackle.shape, canvas::Shape::rounded_rect(0.2 * o, lx + 0.22 * o, 213, 0.56 * o, 0.7 * o));
    EXPECT_DOUBLE_EQ(shackle.style.width, 1.5);
    const auto& body = fill_at(commands[commands.size() - 2]);
    EXPECT_EQ(body.shape, canvas::Shape::rounded_rect(0.12 * o, lx, 213 + 0.4 * o, o, 0.65 * o));
    const auto& frame = stroke_at(commands.back());
    EXPECT_EQ(frame.shape, canvas::Shape::rounded_rect(5, 210, 210, 96, 96));
    EXPECT_DOUBLE_EQ(frame.style.width, 2);
}

TEST(PipesDraw, HomeTile) {
    Board board = home_board();
    EXPECT_EQ(board.tiles, (std::vector<std::uint8_t>{12, 12, 6, 10, 9,  5, 5,  3, 12, 1,  5, 3, 8,
                                                      3,  12, 3, 10, 12, 6, 13, 4, 10, 11, 9, 2}));
    Flood flood = board.flood();
    EXPECT_EQ(flood.reached, 4U);
    EXPECT_EQ(flood.open_ends, 8U);
    for (std::uint64_t tile : {12, 11, 6, 1}) EXPECT_TRUE(flood.distance[tile].has_value()) << tile;

    canvas::Painter painter;
    draw_home_tile(painter, 200, 200);
    ASSERT_FALSE(painter.commands.empty());
    EXPECT_EQ(fill_at(painter.commands.front()).shape, canvas::Shape::rect(0, 0, 200, 200));
    canvas::Painter again;
    draw_home_tile(again, 200, 200);
    EXPECT_EQ(again.commands, painter.commands) << "the picture never changes";
}

}  // namespace
}  // namespace pipes
