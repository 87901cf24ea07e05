#include "mines/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "mines/documents.hpp"

namespace mines {
namespace {

namespace canvas = qel_pieces::canvas;

constexpr Rgba kExploded{0.82, 0.2, 0.24, 1};
constexpr Rgba kMine{0.04, 0.05, 0.09, 1};
constexpr Rgba kWrongCloth{0.6, 0.6, 0.65, 0.9};
constexpr Rgba kCloth{0.93, 0.31, 0.34, 1.0};
constexpr Rgba kCross{1, 0.4, 0.4, 0.95};
constexpr Rgba kCovered{43 / 255.0, 52 / 255.0, 79 / 255.0, 1};

// A laid 4 by 3 field from a picture: '*' a mine, 'F' a flag on a safe cell, 'X' a flag on a mine.
Board field(std::vector<std::string_view> rows) {
    SaveState save;
    save.cols = 4;
    save.rows = rows.size();
    save.laid = true;
    for (std::string_view row : rows) {
        for (char c : row) {
            save.mine.push_back(c == '*' || c == 'X');
            save.state.push_back(c == 'F' || c == 'X' ? 1 : 0);
            save.mines += c == '*' || c == 'X';
        }
    }
    return Board::from_save(save)->first;
}

std::size_t fills_in(const canvas::DrawCommands& commands, Rgba colour) {
    return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
        const auto* fill = command.template get_if<canvas::Fill>();
        return fill && fill->paint == canvas::Paint(colour);
    }));
}

std::size_t strokes_in(const canvas::DrawCommands& commands, Rgba colour) {
    return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
        const auto* stroke = command.template get_if<canvas::Stroke>();
        return stroke && stroke->paint == canvas::Paint(colour);
    }));
}

canvas::DrawCommands cell_of(const Board& board, const Effects& effects, std::uint64_t cell) {
    canvas::Painter painter;
    draw_cell(painter, board, effects.motion_by_cell(board.cells()).at(cell), Layout{40, 0, 0}, cell, {});
    return painter.commands;
}

TEST(MinesLayout, CentresTheGridAndKeepsCellsBetween6And54) {
    EXPECT_EQ(Layout::of(376, 376, 9, 9), (Layout{40, 8, 8}));
    EXPECT_EQ(Layout::of(2000, 2000, 9, 9).cell, 54);
    Layout tiny = Layout::of(50, 50, 9, 9);
    EXPECT_EQ(tiny.cell, 6);
    EXPECT_EQ(tiny.x, -2);
    EXPECT_EQ(Layout::of(376, NAN, 9, 9).cell, 40);
    Layout layout{40, 8, 8};
    EXPECT_EQ(layout.hit(8, 8, 9, 9), 0u);
    EXPECT_EQ(layout.hit(368 - 0.01, 48.5, 9, 9), 17u);
    EXPECT_EQ(layout.hit(7.9, 50, 9, 9), std::nullopt);
    EXPECT_EQ(layout.hit(368, 50, 9, 9), std::nullopt);
}

TEST(MinesDraw, ALostBoardShowsItsMinesAndGreysWrongFlags) {
    Board board = field({"*X..", "F...", "...*"});
    board.reveal(6);
    ASSERT_FALSE(board.finished());
    board.reveal(11);
    ASSERT_EQ(board.exploded, 11u);
    canvas::Painter painter;
    Layout layout = paint_board(painter, 400, 300, board, Effects{}, {});
    EXPECT_EQ(layout, Layout::of(400, 300, 4, 3));
    // The exploded mine on red, the unflagged mine shown, the right flag kept, the wrong one grey and crossed.
    EXPECT_EQ(fills_in(painter.commands, kExploded), 1u);
    EXPECT_EQ(fills_in(cell_of(board, {}, 11), kExploded), 1u);
    EXPECT_EQ(fills_in(cell_of(board, {}, 0), kMine), 1u);
    EXPECT_EQ(fills_in(cell_of(board, {}, 1), kCloth), 1u);
    EXPECT_EQ(fills_in(cell_of(board, {}, 1), kMine), 0u);
    EXPECT_EQ(fills_in(cell_of(board, {}, 4), kWrongCloth), 1u);
    EXPECT_EQ(strokes_in(cell_of(board, {}, 4), kCross), 2u);
    EXPECT_EQ(fills_in(painter.commands, kWrongCloth), 1u);
    EXPECT_EQ(strokes_in(painter.commands, kCross), 2u);

    // Before the loss the same flag is red and no mine shows.
    Board playing = field({"*X..", "F...", "...*"});
    EXPECT_EQ(fills_in(cell_of(playing, {}, 4), kCloth), 1u);
    EXPECT_EQ(fills_in(cell_of(playing, {}, 0), kMine), 0u);
}

TEST(MinesDraw, OpenedCellsRippleOutwardFromTheTap) {
    Board board = field({"....", "....", "...*"});
    Outcome outcome = board.reveal(0);
    Effects effects;
    effects.start(outcome, 0, board.cols, Layout{40, 0, 0});
    ASSERT_EQ(effects.openings.size(), outcome.opened.size());
    // Cell 2 is two steps away: covered until 0.032 s, half gone at 0.032 + 0.09 s, done at 0.212 s.
    auto cover_of = [&](std::uint64_t cell) -> std::optional<Rgba> {
        for (const auto& command : cell_of(board, effects, cell)) {
            const auto* fill = command.get_if<canvas::Fill>();
            if (!fill) continue;
            const auto& colour = std::get<canvas::Color>(fill->paint.payload);
            const Rgba& rgba = std::get<Rgba>(colour.payload);
            if (rgba.red == kCovered.red && rgba.green == kCovered.green) return rgba;
        }
        return std::nullopt;
    };
    effects.tick(0.03);
    EXPECT_EQ(cover_of(2)->alpha, 1.0);
    EXPECT_FALSE(cover_of(0).has_value() && cover_of(0)->alpha == 1.0);
    effects.tick(0.092);
    EXPECT_NEAR(cover_of(2)->alpha, 0.25, 1e-9);
    effects.tick(0.091);
    EXPECT_FALSE(cover_of(2));
    effects.tick(1);
    EXPECT_TRUE(effects.openings.empty());
}

// The per-frame table of what moves on each cell: the first running entry of a cell counts, a cell
// without one keeps its resting look, and an entry beyond the board is passed over.
TEST(MinesEffects, EachCellTakesItsFirstRunningAnimation) {
    Effects effects;
    effects.flag_pops = {{2, 0.13}, {2, 0.0}, {99, 0.0}};
    effects.openings = {{5, 0.5, 0.59}, {5, 0.0, 0.0}, {7, 0.0, 0.18}, {7, 0.0, 0.09}, {42, 0.0, 0.0}};
    std::vector<CellMotion> motion = effects.motion_by_cell(12);
    ASSERT_EQ(motion.size(), 12u);
    EXPECT_DOUBLE_EQ(motion[2].flag, 0.5);
    EXPECT_EQ(motion[3], CellMotion{});
    EXPECT_NEAR(*motion[5].opening, 0.5, 1e-12) << "the first entry, not the later one";
    EXPECT_NEAR(*motion[7].opening, 0.5, 1e-12) << "a finished entry gives way to a running one";
    EXPECT_FALSE(motion[0].opening);
}

TEST(MinesEffects, SparksAreSeededAndFallAway) {
    Board board = field({"*...", "....", "...."});
    board.reveal(0);
    Outcome boom;
    boom.exploded = 0;
    Effects effects;
    effects.start(boom, 0, 4, Layout{40, 10, 20});
    ASSERT_EQ(effects.particles.size(), kSparkCount);
    EXPECT_EQ(effects.particles[0].x, 30);
    EXPECT_EQ(effects.particles[0].y, 40);
    Effects again;
    again.add_sparks(0, 30, 40);
    for (std::size_t i = 0; i < kSparkCount; ++i) {
        EXPECT_EQ(again.particles[i].vx, effects.particles[i].vx);
        EXPECT_GE(effects.particles[i].life, 0.5);
        EXPECT_LT(effects.particles[i].life, 0.9);
    }
    double vy = effects.particles[0].vy;
    effects.tick(0.1);
    EXPECT_NEAR(effects.particles[0].vy, vy + 90, 1e-9);
    EXPECT_TRUE(effects.animating());
    effects.tick(0.9);
    EXPECT_TRUE(effects.particles.empty());
    EXPECT_NEAR(effects.explosion->age, 1.0, 1e-12);
}

TEST(MinesDraw, TheShakeStopsAfterAnExplosionAndTheRingFades) {
    Board board = field({"*...", "....", "...."});
    board.reveal(0);
    auto offset = [&](double age) {
        Effects effects;
        effects.explosion = Effects::Explosion{0, age};
        canvas::Painter painter;
        paint_board(painter, 400, 300, board, effects, {});
        for (const auto& command : painter.commands)
            if (const auto* t = command.get_if<canvas::Transform>()) return std::pair{t->e, t->f};
        return std::pair{std::nan(""), std::nan("")};
    };
    EXPECT_NE(offset(0.1).first, 0);
    EXPECT_EQ(offset(0.45), (std::pair{0.0, 0.0}));
    // Whole units all along, so that the board's kept picture can be shown moved, and never more
    // than half a unit from the smooth wiggle.
    for (double age = 0; age < 0.45; age += 0.004) {
        SCOPED_TRACE(age);
        const double k = 1 - age / 0.45;
        const auto [dx, dy] = offset(age);
        EXPECT_EQ(dx, std::round(dx));
        EXPECT_EQ(dy, std::round(dy));
        EXPECT_LE(std::fabs(dx - k * 7 * std::sin(46 * age)), 0.5);
        EXPECT_LE(std::fabs(dy - k * 5 * std::cos(46 * age * 1.7)), 0.5);
    }
}

TEST(MinesDraw, HomeTileSizesItsBoardByTheShortSide) {
    canvas::Painter painter;
    draw_home_tile(painter, 200, 100);
    const auto* plate =
        std::get_if<canvas::Shape::RoundedRect>(&painter.commands[1].get_if<canvas::Fill>()->shape.payload);
    ASSERT_TRUE(plate);
    EXPECT_NEAR(plate->rect.x, 53, 1e-9);
    EXPECT_NEAR(plate->rect.y, 3, 1e-9);
    EXPECT_NEAR(plate->rect.width, 94, 1e-9);
    EXPECT_EQ(fills_in(painter.commands, kCloth), 2u);
    EXPECT_EQ(fills_in(painter.commands, kMine), 1u);
    canvas::Painter unsized;
    draw_home_tile(unsized, 0, 0);
    EXPECT_NEAR(std::get<canvas::Shape::RoundedRect>(unsized.commands[1].get_if<canvas::Fill>()->shape.payload).rect.x,
                -7.5, 1e-9);
}

}  // namespace
// The board at rest, on a canvas whose cells fall between pixels, drawn as the canvas draws it is the
// same to the pixel as its panel with every cell drawn whole in turn, whatever each cell shows: open
// with and without a number, covered, flagged, pressed, under the cursor, the mine set off, the
// other mines and a wrong flag shown.
TEST(MinesDraw, TheBoardAtRestIsItsCellsDrawnOneByOne) {
    Board board = field({"*..F", "....", "..*.", "X...", "....", ".*.."});
    board.reveal(5);
    board.reveal(2 * 4 + 3);
    board.reveal(0);
    ASSERT_TRUE(board.exploded.has_value());
    const BoardView view{.pressed = 15, .cursor = 6};
    constexpr int kWidth = 331, kHeight = 287;
    const Layout layout = Layout::of(kWidth, kHeight, board.cols, board.rows);
    ASSERT_NE(layout.cell, std::floor(layout.cell));
    const Effects rest;
    canvas::Painter drawn;
    paint_board(drawn, kWidth, kHeight, board, rest, view);
    // The same panel, then each cell whole, in the order of the cells.
    canvas::Painter one_by_one;
    const auto first_repeat = std::find_if(drawn.commands.begin(), drawn.commands.end(), [](const auto& command) {
        return command.template get_if<canvas::RepeatBox>();
    });
    ASSERT_NE(first_repeat, drawn.commands.end());
    one_by_one.commands.assign(drawn.commands.begin(), first_repeat);
    const std::vector<CellMotion> motion = rest.motion_by_cell(board.cells());
    for (std::uint64_t cell = 0; cell < board.cells(); ++cell)
        draw_cell(one_by_one, board, motion[cell], layout, cell, view);
    canvas::end_layer(one_by_one);
    canvas::restore(one_by_one);
    const std::vector<unsigned char> board_pixels = gamekit::test::pixels_of(drawn, kWidth, kHeight);
    const std::vector<unsigned char> cell_pixels = gamekit::test::pixels_of(one_by_one, kWidth, kHeight);
    EXPECT_EQ(std::mismatch(board_pixels.begin(), board_pixels.end(), cell_pixels.begin()).first - board_pixels.begin(),
              static_cast<std::ptrdiff_t>(board_pixels.size()));
    EXPECT_LT(drawn.commands.size(), one_by_one.commands.size());
}

TEST(MinesDraw, TheBoardFromTheCanvassKeptLayerIsTheBoardDrawnWhole) {
    Board board = Board::create(9, 9, 10, 11);
    const Layout layout = Layout::of(300, 300, board.cols, board.rows);
    Effects effects;
    std::uint64_t start = 0;
    while (board.mine[start] || board.adjacent[start] != 0) ++start;
    effects.start(board.reveal(start), start, board.cols, layout);
    std::uint64_t flagged = 80;
    while (board.state[flagged] != CellState::Hidden) --flagged;
    effects.start(board.toggle_flag(flagged), flagged, board.cols, layout);
    BoardView view{.pressed = std::nullopt, .cursor = 3};
    gamekit::test::LayeredCanvas canvas(300, 300);
    auto drawing = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        paint_board(painter, width, height, board, effects, view);
    };
    auto two_frames = [&](const char* what, std::uint64_t repaints) {
        SCOPED_TRACE(what);
        EXPECT_EQ(canvas.frame(drawing), 0);
        EXPECT_EQ(canvas.frame(drawing), 0);
        EXPECT_EQ(canvas.repaints(), repaints);
    };
    effects.tick(0.05);
    two_frames("the ripple and the flag running: the cells at rest painted", 1);
    effects.tick(0.05);
    two_frames("the ripple on over them: kept", 1);
    effects.tick(3);
    two_frames("every cell at rest: painted anew with them all", 2);
    view.cursor = 4;
    two_frames("the cursor moved: painted anew", 3);
    std::uint64_t mine = 0;
    while (!board.mine[mine] || board.state[mine] != CellState::Hidden) ++mine;
    effects.start(board.reveal(mine), mine, board.cols, layout);
    effects.tick(0.02);
    two_frames("a mine set off, the board shaking: the board with its mines painted", 4);
    // Every frame of the shake moves the board by whole pixels, here in part past the canvas's
    // edge: its picture is shown moved, the same to the pixel as the board drawn there, and is
    // never painted again.
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        effects.tick(1.0 / 60);
        EXPECT_EQ(canvas.frame(drawing), 0);
    }
    EXPECT_EQ(canvas.repaints(), 4u);
    EXPECT_GT(canvas.inked(), 60000);
}

// At its largest cells every square lies on whole units and each cell at rest is a layer of the
// board's: cells that look alike show one picture, a reveal paints the board anew from them, and
// every frame is the board drawn whole.
TEST(MinesDraw, OnWholeUnitsCellsThatLookAlikeShareAPictureAndShowAsTheBoardDrawnWhole) {
    Board board = Board::create(9, 9, 10, 11);
    std::uint64_t start = 0;
    while (board.mine[start] || board.adjacent[start] != 0) ++start;
    board.reveal(start);
    std::uint64_t flagged = 80;
    while (board.state[flagged] != CellState::Hidden) --flagged;
    board.toggle_flag(flagged);
    const Effects still;
    BoardView view{.pressed = std::nullopt, .cursor = 3};
    gamekit::test::LayeredCanvas canvas(520, 520);
    ASSERT_EQ(Layout::of(520, 520, board.cols, board.rows).cell, 54);
    auto drawing = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        paint_board(painter, width, height, board, still, view);
    };
    EXPECT_EQ(canvas.frame(drawing), 0);
    EXPECT_EQ(canvas.frame(drawing), 0);
    const std::uint64_t first = canvas.repaints();
    EXPECT_LT(first, 16u) << "one picture a look of the 81 cells, and the board's";
    // A cell opened whose count another open cell shows already: the board alone painted anew.
    std::uint64_t next = 0;
    auto shown = [&](std::uint32_t count) {
        for (std::uint64_t cell = 0; cell < board.cells(); ++cell) {
            if (cell != 3 && board.state[cell] == CellState::Revealed && board.adjacent[cell] == count) return true;
        }
        return false;
    };
    while (next < board.cells() && !(board.state[next] == CellState::Hidden && !board.mine[next] && next != 3 &&
                                     board.adjacent[next] != 0 && shown(board.adjacent[next]))) {
        ++next;
    }
    ASSERT_LT(next, board.cells());
    board.reveal(next);
    EXPECT_EQ(canvas.frame(drawing), 0);
    EXPECT_EQ(canvas.frame(drawing), 0);
    EXPECT_EQ(canvas.repaints(), first + 1);
    std::uint64_t mine = 0;
    while (!board.mine[mine] || board.state[mine] != CellState::Hidden) ++mine;
    board.reveal(mine);
    EXPECT_EQ(canvas.frame(drawing), 0);
    EXPECT_EQ(canvas.frame(drawing), 0);
    EXPECT_GT(canvas.inked(), 200000);
}

}  // namespace mines
