#include "sirtet/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "qel_localization/localizer.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_test/fresh_thread.hpp"

namespace sirtet {
namespace {

namespace canvas = qel_pieces::canvas;
using canvas::DrawCommand;

// The pieces of the list a test looks at.
struct Block {
    double x, y, size, radius;
    Rgba colour;
};

const canvas::Fill* fill_of(const DrawCommand& command) { return command.get_if<canvas::Fill>(); }

Rgba colour_of(const canvas::Fill& fill) { return std::get<canvas::Color>(fill.paint.payload).resolve(); }

std::optional<Block> block_of(const DrawCommand& command) {
    const canvas::Fill* fill = fill_of(command);
    if (!fill || fill->shape.kind != canvas::Shape::Kind::RoundedRect || fill->paint.tag != canvas::Paint::Tag::Color) {
        return std::nullopt;
    }
    const auto& rect = std::get<canvas::Shape::RoundedRect>(fill->shape.payload);
    return Block{rect.rect.x, rect.rect.y, rect.rect.width, rect.radius, colour_of(*fill)};
}

std::vector<const canvas::DrawText*> texts_of(const canvas::Painter& painter) {
    std::vector<const canvas::DrawText*> texts;
    for (const DrawCommand& command : painter.commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) texts.push_back(text);
    }
    return texts;
}

Game sized_game(double width, double height) {
    Game game = Game::fresh(1);
    game.board_width = width;
    game.board_height = height;
    return game;
}

// The board's commands without the marks of the layer the canvas keeps (checked on their own).
canvas::Painter board_at(const Game& game, double width, double height) {
    canvas::Painter painter;
    draw_board(game, painter, width, height);
    std::erase_if(painter.commands, [](const canvas::DrawCommand& command) {
        return command.get_if<canvas::BeginLayer>() != nullptr || command.get_if<canvas::EndLayer>() != nullptr;
    });
    return painter;
}

canvas::Painter board(const Game& game) { return board_at(game, game.board_width, game.board_height); }

TEST(SirtetDraw, PieceColours) {
    const int expected[7][3] = {{48, 214, 232}, {238, 205, 43}, {172, 97, 209}, {45, 210, 100},
                                {228, 68, 68},  {73, 118, 223}, {238, 134, 43}};
    for (std::uint64_t kind = 0; kind < 7; ++kind) {
        Rgba c = piece_color(kind);
        EXPECT_EQ(std::lround(c.red * 255), expected[kind][0]) << kind;
        EXPECT_EQ(std::lround(c.green * 255), expected[kind][1]) << kind;
        EXPECT_EQ(std::lround(c.blue * 255), expected[kind][2]) << kind;
        EXPECT_EQ(c.alpha, 1);
    }
    EXPECT_EQ(piece_color(9), piece_color(6));
}

TEST(SirtetDraw, TheWellOnA300By500Board) {
    BoardGeometry well = BoardGeometry::of(300, 500);
    EXPECT_DOUBLE_EQ(well.cell, 24.6);
    EXPECT_DOUBLE_EQ(well.x, 27);
    EXPECT_DOUBLE_EQ(well.y, 4);

    Game game = sized_game(300, 500);
    game.prow = 5;
    canvas::Painter painter = board(game);
    ASSERT_GE(painter.commands.size(), 4u);
    const auto& floor = std::get<canvas::Shape::RoundedRect>(fill_of(painter.commands[1])->shape.payload);
    EXPECT_DOUBLE_EQ(floor.rect.x, 24);
    EXPECT_DOUBLE_EQ(floor.rect.y, 1);
    EXPECT_DOUBLE_EQ(floor.rect.x + floor.rect.width, 276);
    EXPECT_DOUBLE_EQ(floor.rect.y + floor.rect.height, 499);
    EXPECT_EQ(floor.radius, 6);
    const canvas::Fill* glow = fill_of(painter.commands[2]);
    ASSERT_EQ(glow->paint.tag, canvas::Paint::Tag::Linear);
    const auto& gradient = std::get<canvas::LinearGradient>(glow->paint.payload);
    EXPECT_EQ(std::vector<double>({gradient.start_x, gradient.start_y, gradient.end_x, gradient.end_y}),
              (std::vector<double>{0.5, 0, 0.5, 1}));
    ASSERT_EQ(gradient.stops.size(), 3u);
    EXPECT_EQ(gradient.stops[1].offset, 0.6);
    const auto* outline = painter.commands[3].get_if<canvas::Stroke>();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->style, canvas::StrokeStyle{});
    EXPECT_EQ(std::get<canvas::Shape::RoundedRect>(outline->shape.payload).radius, 5.5);

    // Empty well: background, well, glow, outline, then the ghost and the piece.
    EXPECT_EQ(painter.commands.size(), 4u + 8u);
    std::optional<Block> first = block_of(painter.commands[4]);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->radius, 0.18 * 24.6, 1e-12);
    EXPECT_NEAR(first->size, 22.6, 1e-12);

    game.banner = ClearBanner{1, 0.9};
    canvas::Painter with_banner = board(game);
    auto texts = texts_of(with_banner);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_DOUBLE_EQ(texts[4]->x, 150);
    EXPECT_DOUBLE_EQ(texts[4]->y, 396);
}

TEST(SirtetDraw, SmallCanvasesKeepTheMinimumCell) {
    BoardGeometry narrow = BoardGeometry::of(50, 400);
    EXPECT_EQ(narrow.cell, 6);
    EXPECT_EQ(narrow.x, -5) << "sticks out on both sides";
    BoardGeometry low = BoardGeometry::of(200, 100);
    EXPECT_EQ(low.cell, 6);
    EXPECT_EQ(low.y, 0) << "starts at the top edge";
    EXPECT_EQ(BoardGeometry::of(0, 0).cell, 6);
}

TEST(SirtetDraw, TheGhostLiesUnderThePieceAndIsDrawnFirst) {
    Game game = sized_game(208, 408);  // cell 20, well at (4, 4)
    game.kind = 1;                     // O: columns 4-5
    game.prow = 3;
    EXPECT_EQ(landing_row(game), 18);
    canvas::Painter painter = board(game);
    ASSERT_EQ(painter.commands.size(), 12u);
    Rgba colour = piece_color(1);
    for (int i = 0; i < 4; ++i) {
        std::optional<Block> ghost = block_of(painter.commands[4 + i]);
        std::optional<Block> piece = block_of(painter.commands[8 + i]);
        EXPECT_EQ(ghost->colour, (Rgba{colour.red, colour.green, colour.blue, 0.16}));
        EXPECT_EQ(piece->colour, colour);
        EXPECT_EQ(ghost->y - piece->y, 15 * 20);
        EXPECT_EQ(ghost->x, piece->x);
    }
    EXPECT_EQ(block_of(painter.commands[8])->x, 4 + 4 * 20 + 1);

    // At spawn the O's upper blocks are above the well: two blocks of each.
    game.prow = -1;
    EXPECT_EQ(board(game).commands.size(), 4u + 4u + 2u);

    // A piece that cannot fall: its ghost is at its own place, drawn first and covered.
    game.prow = 18;
    canvas::Painter grounded = board(game);
    EXPECT_EQ(block_of(grounded.commands[4])->y, block_of(grounded.commands[8])->y);
}

TEST(SirtetDraw, ClearingRowsAreWhiteWithoutThePiece) {
    Game game = sized_game(208, 408);
    game.grid[19 * kColumns + 0] = 3;
    game.grid[10 * kColumns + 2] = 8;   // any other value takes the last colour
    game.grid[11 * kColumns + 2] = -7;  // any negative value is empty
    game.clearing = {17};
    canvas::Painter painter = board(game);
    ASSERT_EQ(painter.commands.size(), 4u + 10u + 2u);
    // Rows from the top: row 10, the ten cells of row 17, row 19.
    EXPECT_EQ(block_of(painter.commands[4])->colour, piece_color(6));
    for (int i = 0; i < 10; ++i) {
        std::optional<Block> block = block_of(painter.commands[5 + i]);
        EXPECT_EQ(block->colour, (Rgba{1, 1, 1, 1}));
        EXPECT_EQ(block->x, 4 + i * 20 + 1);
        EXPECT_EQ(block->y, 4 + 17 * 20 + 1);
    }
    EXPECT_EQ(block_of(painter.commands[15])->colour, piece_color(3));
}

TEST(SirtetDraw, BannerFadesAndFourRowsAreGold) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = sized_game(208, 408);
        game.clearing = {19};
        struct Case {
            ClearBanner banner;
            std::string text;
            double fade;
            Rgba colour;
        };
        const Case cases[] = {
            {{1, 0.9}, "SINGLE", 1.0, {1, 1, 1, 1}},
            {{2, 0.1}, "DOUBLE", 0.3, {1, 1, 1, 1}},
            {{3, 1.0}, "TRIPLE", 1.0, {1, 1, 1, 1}},
            {{4, 0.2}, "SIRTET!", 0.6, {1, 0.84, 0.25, 1}},
        };
        for (const Case& c : cases) {
            game.banner = c.banner;
            canvas::Painter painter = board(game);
            auto texts = texts_of(painter);
            ASSERT_EQ(texts.size(), 5u);
            const double x = 104, y = 4 + 400 - 100;
            const double offsets[4][2] = {{-1.5, 0}, {1.5, 0}, {0, -1.5}, {0, 1.5}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(texts[i]->x, x + offsets[i][0]);
                EXPECT_EQ(texts[i]->y, y + offsets[i][1]);
                EXPECT_NEAR(texts[i]->color.alpha, 0.55 * c.fade, 1e-12);
                EXPECT_EQ(texts[i]->color.blue, 1.0);
            }
            EXPECT_NE(texts[4]->text.find(c.text), std::string::npos) << texts[4]->text;
            EXPECT_NEAR(texts[4]->color.alpha, c.fade, 1e-12);
            EXPECT_EQ(texts[4]->color.green, c.colour.green);
            EXPECT_EQ(texts[4]->weight, canvas::FontWeight::Black);
            EXPECT_EQ(texts[4]->size, 30);
            EXPECT_EQ(texts[4]->horizontal_alignment, canvas::HorizontalTextAlignment::Center);
            EXPECT_EQ(texts[4]->vertical_alignment, canvas::VerticalTextAlignment::Middle);
        }
    });
}

TEST(SirtetDraw, TheGameOverVeil) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = sized_game(208, 408);
        game.over = true;
        game.banner = ClearBanner{2, 0.5};
        canvas::Painter painter = board(game);
        ASSERT_EQ(painter.commands.size(), 4u + 5u + 2u) << "no piece, no ghost; the banner under the veil";
        const canvas::Fill* veil = fill_of(painter.commands[9]);
        ASSERT_TRUE(veil);
        EXPECT_EQ(veil->shape, canvas::Shape::rect(0, 0, 208, 408));
        EXPECT_EQ(colour_of(*veil), (Rgba{0, 0, 0.05, 0.6}));
        const auto* text = painter.commands[10].get_if<canvas::DrawText>();
        ASSERT_TRUE(text);
        EXPECT_NE(text->text.find("Game Over"), std::string::npos);
        EXPECT_EQ(std::pair(text->x, text->y), std::pair(104.0, 204.0 - 16));
        EXPECT_EQ(text->size, 32);
        EXPECT_EQ(text->weight, canvas::FontWeight::Unset);
    });
}

TEST(SirtetDraw, AnEqualStateGivesAnEqualList) {
    Game game = sized_game(640, 800);
    game.grid[19 * kColumns + 4] = 2;
    game.banner = ClearBanner{3, 0.4};
    game.prow = 4;
    EXPECT_EQ(board(game).commands, board(game).commands);
    Game moved = game;
    moved.pcol += 1;
    EXPECT_NE(board(game).commands, board(moved).commands);
}

// The well follows the size the board is drawn at, never the size the game recorded for its drag:
// one game drawn at several sizes (none of them the recorded one) lays its piece out on each.
TEST(SirtetDraw, TheWellIsLaidOutForTheSizeDrawnAt) {
    Game game = sized_game(208, 408);
    game.kind = 1;  // O: columns 4-5, rows 0-1 of its box
    game.prow = 3;
    const std::pair<double, double> sizes[] = {{300, 500}, {600, 1000}, {50, 400}, {0, 0}};
    for (auto [width, height] : sizes) {
        canvas::Painter painter = board_at(game, width, height);
        const BoardGeometry well = BoardGeometry::of(width, height);
        ASSERT_EQ(painter.commands.size(), 12u) << width;
        EXPECT_EQ(fill_of(painter.commands[0])->shape, canvas::Shape::rect(0, 0, width, height));
        const auto& floor = std::get<canvas::Shape::RoundedRect>(fill_of(painter.commands[1])->shape.payload);
        EXPECT_EQ(std::pair(floor.rect.x, floor.rect.y), std::pair(well.x - 3, well.y - 3)) << width;
        // The piece's four blocks, after the ghost's.
        const std::int64_t cells[4][2] = {{3, 4}, {3, 5}, {4, 4}, {4, 5}};
        for (int i = 0; i < 4; ++i) {
            const auto& shape = fill_of(painter.commands[8 + static_cast<std::size_t>(i)])->shape;
            EXPECT_EQ(shape, well.block(cells[i][0], cells[i][1])) << width << " block " << i;
        }
    }
}

TEST(SirtetDraw, ThePreview) {
    canvas::Painter painter;
    draw_next_preview(painter, 1, 100, 60);  // g = 20, box at (10, 10)
    ASSERT_EQ(painter.commands.size(), 4u);
    const double xs[] = {30.5, 50.5, 30.5, 50.5};
    const double ys[] = {10.5, 10.5, 30.5, 30.5};
    for (int i = 0; i < 4; ++i) {
        std::optional<Block> block = block_of(painter.commands[i]);
        EXPECT_EQ(std::pair(block->x, block->y), std::pair(xs[i], ys[i]));
        EXPECT_EQ(block->size, 19);
        EXPECT_EQ(block->radius, 2);
        EXPECT_EQ(block->colour, piece_color(1));
    }
    canvas::Painter unsized;
    draw_next_preview(unsized, 0, 0, 0);
    EXPECT_EQ(unsized.commands.size(), 4u) << "drawn degenerate until the size arrives";
}

TEST(SirtetDraw, TheTileIcon) {
    canvas::Painter painter;
    draw_tile_art(painter, 80, 100);  // s = 10, origin (0, 10)
    ASSERT_EQ(painter.commands.size(), 19u);
    std::optional<Block> red = block_of(painter.commands[7]);  // (7, 7) of kind 4
    EXPECT_EQ(std::pair(red->x, red->y), std::pair(71.0, 81.0));
    EXPECT_EQ(red->size, 8);
    EXPECT_NEAR(red->radius, 1.8, 1e-12);
    EXPECT_EQ(red->colour, piece_color(4));
    for (auto [w, h] : {std::pair(3.0, 100.0), std::pair(100.0, 3.9), std::pair(0.0, 0.0)}) {
        canvas::Painter tiny;
        draw_tile_art(tiny, w, h);
        EXPECT_TRUE(tiny.commands.empty()) << w << "x" << h;
    }
}

TEST(SirtetDraw, TheWellFromTheCanvassKeptLayerIsTheWellDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = sized_game(200, 300);
        for (std::int64_t column = 0; column < kColumns - 1; ++column) {
            game.grid[static_cast<std::size_t>((kRows - 1) * kColumns + column)] = static_cast<std::int8_t>(column % 7);
        }
        gamekit::test::LayeredCanvas canvas(200, 300);
        auto drawing = [&](canvas::Painter& painter, double width, double height) {
            draw_board(game, painter, width, height);
        };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame(drawing), 0);
            EXPECT_EQ(canvas.frame(drawing), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the well painted", 1);
        game.prow += 2;
        game.pcol -= 1;
        two_frames("the piece fallen and moved over it: kept", 1);
        game.grid[0] = 4;
        two_frames("a block locked: painted anew", 2);
        EXPECT_GT(canvas.inked(), 40000);
    });
}

}  // namespace
}  // namespace sirtet
