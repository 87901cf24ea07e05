#include "twentyfortyeight/draw.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace twentyfortyeight {
namespace {

namespace canvas = qel_pieces::canvas;

constexpr Rgba rgb8(int r, int g, int b) { return Rgba{r / 255.0, g / 255.0, b / 255.0, 1.0}; }

Game with_grid(Grid grid = {}) {
    Game game;
    game.grid = grid;
    return game;
}

// The board drawn on a canvas of `width` by `height`: the size comes from the arguments alone.
canvas::DrawCommands board_of(const Game& game, double width = 400, double height = 600) {
    canvas::Painter painter;
    draw_board(game, painter, width, height);
    return painter.commands;
}

struct Box {
    double x = 0, y = 0, width = 0, height = 0, radius = 0;
};

// The rounded rectangle a fill command paints.
Box rounded(const canvas::DrawCommand& command) {
    const auto* fill = command.get_if<canvas::Fill>();
    EXPECT_TRUE(fill);
    if (fill == nullptr) return {};
    const auto* shape = std::get_if<canvas::Shape::RoundedRect>(&fill->shape.payload);
    EXPECT_TRUE(shape);
    if (shape == nullptr) return {};
    return {shape->rect.x, shape->rect.y, shape->rect.width, shape->rect.height, shape->radius};
}

std::vector<const canvas::DrawText*> texts(const canvas::DrawCommands& commands) {
    std::vector<const canvas::DrawText*> found;
    for (const canvas::DrawCommand& command : commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) found.push_back(text);
    }
    return found;
}

std::string plain(std::string text) { return qel_localization::without_isolation_marks(std::move(text)); }

TEST(BoardLayout, TheBoardFitsTheCanvasButNeverShrinksBelow80) {
    struct Case {
        const char* name;
        double width, height;
        double x, y, side;
    };
    const Case cases[] = {
        {"a tall canvas: width less 32, centred vertically", 400, 600, 16, 116, 368},
        {"a low canvas: the height, centred horizontally, at the top", 400, 300, 50, 0, 300},
        {"narrower than 112: 80 and overflowing", 100, 400, 10, 160, 80},
        {"a canvas not laid out yet", 0, 0, -40, 0, 80},
    };
    for (const Case& c : cases) {
        canvas::DrawCommands commands = board_of(with_grid(), c.width, c.height);
        ASSERT_EQ(commands.size(), 18u) << c.name << ": background, board and 16 empty cells";
        Box board = rounded(commands[1]);
        EXPECT_DOUBLE_EQ(board.x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(board.y, c.y) << c.name;
        EXPECT_DOUBLE_EQ(board.width, c.side) << c.name;
        EXPECT_DOUBLE_EQ(board.radius, 8) << c.name;
        double cell = (c.side - 40) / 4;
        Box last = rounded(commands[17]);
        EXPECT_DOUBLE_EQ(last.x, c.x + 8 + 3 * (cell + 8)) << c.name;
        EXPECT_DOUBLE_EQ(last.width, cell) << c.name;
    }
}

TEST(Tiles, ColourAndNumberFollowTheValue) {
    struct Case {
        std::uint32_t value;
        Rgba fill;
        double size;  // of a 100 cell
        Rgba text;
    };
    const Rgba dark = rgb8(119, 110, 101);
    const Rgba light = rgb8(249, 246, 242);
    const Case cases[] = {
        {2, rgb8(238, 228, 218), 44, dark},    {4, rgb8(237, 224, 200), 44, dark},
        {8, rgb8(242, 177, 121), 44, light},   {64, rgb8(246, 94, 59), 38, light},
        {128, rgb8(237, 207, 114), 30, light}, {2048, rgb8(237, 194, 46), 24, light},
        {4096, rgb8(60, 58, 50), 24, light},   {6, rgb8(60, 58, 50), 44, light},
    };
    for (const Case& c : cases) {
        canvas::Painter painter;
        draw_tile(painter, c.value, 10, 20, 100, 1);
        ASSERT_EQ(painter.commands.size(), 2u);
        EXPECT_EQ(painter.commands[0].get_if<canvas::Fill>()->paint, canvas::Paint(c.fill)) << c.value;
        const auto* number = painter.commands[1].get_if<canvas::DrawText>();
        ASSERT_TRUE(number);
        EXPECT_EQ(number->text, std::to_string(c.value));
        EXPECT_NEAR(number->size, c.size, 1e-9) << c.value;
        EXPECT_EQ(number->color, c.text) << c.value;
        EXPECT_EQ(number->x, 60);
        EXPECT_EQ(number->y, 70);
        EXPECT_EQ(number->weight, canvas::FontWeight::Unset);
        EXPECT_EQ(number->horizontal_alignment, canvas::HorizontalTextAlignment::Center);
        EXPECT_EQ(number->vertical_alignment, canvas::VerticalTextAlignment::Middle);
    }
}

TEST(Tiles, MotionFollowsTheDragTheSlideAndThePop) {
    // 400 × 600: board at (16, 116), side 368, cell 82, pitch 90.
    const double bx = 16, by = 116, cell = 82, pitch = 90;
    Game game = with_grid(Grid{2, 0, 0, 0});
    game.drag(Direction::Right, 0.5);
    canvas::DrawCommands dragging = board_of(game);
    ASSERT_EQ(dragging.size(), 20u);
    EXPECT_DOUBLE_EQ(rounded(dragging[18]).x, bx + 8 + 1.5 * pitch) << "half-way from column 0 to column 3";

    game.release();
    game.anim_t = 0.5;
    canvas::DrawCommands sliding = board_of(game);
    EXPECT_DOUBLE_EQ(rounded(sliding[18]).x, bx + 8 + 0.75 * 3 * pitch) << "eased: 1 - (1 - 0.5)^2";

    // The pop at its start: the merged tile 1.18 times the cell, the new tile a point with its number
    // at full size.
    Game popping = with_grid(Grid{4, 2});
    popping.phase = Phase::Popping;
    popping.anim_t = 0;
    popping.pop_cells.push_back({0, 0});
    popping.pop_cells.push_back({0, 1});
    popping.last_spawn = Cell{0, 1};
    canvas::DrawCommands pop = board_of(popping);
    ASSERT_EQ(pop.size(), 22u);
    EXPECT_DOUBLE_EQ(rounded(pop[18]).width, 1.18 * cell);
    EXPECT_DOUBLE_EQ(rounded(pop[18]).x, bx + 8 - 0.09 * cell);
    EXPECT_DOUBLE_EQ(rounded(pop[20]).width, 0);
    EXPECT_DOUBLE_EQ(pop[21].get_if<canvas::DrawText>()->size, 0.44 * cell);
    (void)by;
}

TEST(Overlay, GameOverVeilsTheBoardKeepGoingShowsBelowItAfterAWin) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = with_grid(Grid{2});
        game.won = true;
        canvas::DrawCommands won = board_of(game);
        ASSERT_EQ(texts(won).size(), 2u);
        const canvas::DrawText* keep = texts(won).back();
        EXPECT_EQ(plain(keep->text), "Keep Going");
        EXPECT_EQ(keep->y, 116 + 368 + 28);
        EXPECT_EQ(keep->size, 16);

        game.over = true;
        canvas::DrawCommands over = board_of(game);
        ASSERT_EQ(over.size(), 18u + 2u + 2u) << "tile, veil and one text; no Keep Going";
        EXPECT_EQ(over[20].get_if<canvas::Fill>()->paint, canvas::Paint(Rgba{0.93, 0.89, 0.85, 0.72}));
        const canvas::DrawText* text = over[21].get_if<canvas::DrawText>();
        ASSERT_TRUE(text);
        EXPECT_EQ(plain(text->text), "Game Over");
        EXPECT_EQ(text->size, 30);
        EXPECT_EQ(text->y, 116 + 184 - 12);
    });
}

TEST(HomeArt, AMiniatureBoardWithTheSampleTiles) {
    canvas::Painter painter;
    draw_home_art(painter, 200, 100);
    // Background, board, 16 cells, 9 tiles of two commands each.
    ASSERT_EQ(painter.commands.size(), 2u + 16u + 18u);
    Box board = rounded(painter.commands[1]);
    EXPECT_DOUBLE_EQ(board.x, 60);
    EXPECT_DOUBLE_EQ(board.y, 10);
    EXPECT_DOUBLE_EQ(board.width, 80);
    Box first = rounded(painter.commands[2]);
    EXPECT_DOUBLE_EQ(first.x, 70);
    EXPECT_DOUBLE_EQ(first.y, 20);
    EXPECT_DOUBLE_EQ(first.width, 7.5);
    Box last_cell = rounded(painter.commands[painter.commands.size() - 3]);
    EXPECT_DOUBLE_EQ(last_cell.x, 122.5);
    EXPECT_DOUBLE_EQ(last_cell.y, 72.5);
    EXPECT_EQ(painter.commands.back().get_if<canvas::DrawText>()->text, "2048");

    canvas::Painter tiny;
    draw_home_art(tiny, 3, 100);
    EXPECT_TRUE(tiny.commands.empty());
}

TEST(UndoButton, DimmedWhenNoUndoCanBeTaken) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        for (bool enabled : {true, false}) {
            canvas::Painter painter;
            draw_undo_button(painter, 92, 44, enabled, enabled ? 3 : 0);
            ASSERT_EQ(painter.commands.size(), 2u);
            Box bar = rounded(painter.commands[0]);
            EXPECT_EQ(bar.y, 6);
            EXPECT_EQ(bar.height, 32);
            EXPECT_EQ(bar.radius, 14);
            const auto* fill = painter.commands[0].get_if<canvas::Fill>();
            EXPECT_EQ(fill->paint, canvas::Paint(Rgba{187 / 255.0, 173 / 255.0, 160 / 255.0, enabled ? 0.35 : 0.18}));
            const auto* label = painter.commands[1].get_if<canvas::DrawText>();
            EXPECT_EQ(plain(label->text), enabled ? "Undo (3)" : "Undo (0)");
            EXPECT_EQ(label->color.alpha, enabled ? 1.0 : 0.4);
            EXPECT_EQ(label->weight, canvas::FontWeight::Bold);
        }
    });
}

}  // namespace
}  // namespace twentyfortyeight
