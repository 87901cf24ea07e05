#include "blockblast/draw.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "qel_test/fresh_thread.hpp"

namespace blockblast {
namespace {

namespace canvas = qel_pieces::canvas;

std::string no_text(std::string_view key, std::optional<std::int64_t> n) {
    return std::string(key) + (n ? std::to_string(*n) : "");
}

std::vector<const canvas::Fill*> fills(const Painter& painter) {
    std::vector<const canvas::Fill*> found;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* fill = command.get_if<canvas::Fill>()) found.push_back(fill);
    }
    return found;
}

canvas::Rect rect_of(const canvas::Fill& fill) { return std::get<canvas::Shape::RoundedRect>(fill.shape.payload).rect; }

Rgba colour_of(const canvas::Fill& fill) { return std::get<Rgba>(std::get<canvas::Color>(fill.paint.payload).payload); }

BoardView draw_view(const Grid& grid, Tray tray) {
    Game game = Game::create(9, Difficulty::Normal);
    game.grid = grid;
    game.tray = tray;
    BoardView view = BoardView::at_rest(game, 5);
    view.layout = Layout::of(400, 600);
    view.appear_clocks = {kAppearTime, kAppearTime, kAppearTime};
    return view;
}

TEST(BlockBlastDrawBlock, ThreeFillsInsideTheCellOrNothing) {
    Painter painter;
    draw_block(painter, 12, 10, 20, 40, 0.5, 1);
    std::vector<const canvas::Fill*> body = fills(painter);
    ASSERT_EQ(body.size(), 3u);
    // Gap max(2, 0.8) on each side: a 36-unit square at (12, 22).
    const canvas::Rect square = rect_of(*body[0]);
    EXPECT_DOUBLE_EQ(square.x, 12);
    EXPECT_DOUBLE_EQ(square.y, 22);
    EXPECT_DOUBLE_EQ(square.width, 36);
    EXPECT_EQ(colour_of(*body[0]), (Rgba{0.08, 0.5, 0.7, 0.5})) << "colour 12 AND 7 is cyan";
    EXPECT_DOUBLE_EQ(rect_of(*body[1]).height, 0.86 * 36);
    EXPECT_EQ(colour_of(*body[2]), (Rgba{1, 1, 1, 0.15}));

    Painter none;
    draw_block(none, 0, 0, 0, 40, 0, 1);
    draw_block(none, 0, 0, 0, 2, 1, 1);  // inner side 0.4
    draw_block(none, 0, 0, 0, 40, 1, 0.01);
    EXPECT_TRUE(none.commands.empty());
}

TEST(BlockBlastPaintBoard, TrayPiecesThatFitNowhereAreDimmedUntilTheGameEnds) {
    Grid checkerboard{};
    for (std::size_t i = 0; i < 64; ++i) checkerboard[i].filled = (i / 8 + i % 8) % 2 == 0;
    BoardView view = draw_view(checkerboard, {Piece{0, 2}, Piece{9, 3}, std::nullopt});
    auto tray_alphas = [](const BoardView& v) {
        Painter painter;
        paint_board(painter, v);
        std::vector<double> alphas;
        for (const canvas::Fill* fill : fills(painter)) {
            const canvas::Rect r = rect_of(*fill);
            if (r.y > v.layout.tray_y && fill->paint.tag == canvas::Paint::Tag::Color && colour_of(*fill).red < 0.9) {
                alphas.push_back(colour_of(*fill).alpha);
            }
        }
        return alphas;
    };
    EXPECT_EQ(tray_alphas(view), (std::vector<double>{1, 0.32, 0.32, 0.32, 0.32}));
    view.game.game_over = true;
    EXPECT_EQ(tray_alphas(view), (std::vector<double>{1, 1, 1, 1, 1}));
}

TEST(BlockBlastPaintBoard, TheSameViewPaintsTheSameList) {
    BoardView view = draw_view(Grid{}, {Piece{10, 1}, Piece{4, 2}, Piece{25, 3}});
    ASSERT_EQ(keyboard_pick_up(view, 1, no_text).kind, KeyKind::Selected);
    Painter first;
    Painter second;
    paint_board(first, view);
    paint_board(second, view);
    EXPECT_EQ(first.commands, second.commands);
}

// Painted on a layout, the board canvas is the one of a view laid out that way, whatever layout
// the view keeps for its handlers: with a carried piece, one flying back and a pop-up, all of them
// placed by the layout.
TEST(BlockBlastPaintBoard, APaintingFollowsTheLayoutItIsGivenNotTheViews) {
    BoardView view = draw_view(Grid{}, {Piece{10, 1}, Piece{4, 2}, Piece{25, 3}});
    view.hold = Hold::Pointer;
    view.held_slot = 1;
    view.pick_progress = kPickTime / 2;
    view.pointer_x = 200;
    view.pointer_y = 150;
    view.returns.push_back(Return{2, 60, 80, 30, kReturnTime / 3});
    view.texts.push_back(FloatingText{"+10", 120, 140, 0.2, 1});
    for (const Layout& layout : {Layout::of(720, 640), Layout::of(300, 900)}) {
        BoardView laid_out = view;
        laid_out.layout = layout;
        Painter given;
        paint_board(given, view, layout);
        Painter own;
        paint_board(own, laid_out);
        EXPECT_EQ(given.commands, own.commands) << layout.canvas_w;
        Painter at_rest;
        paint_board(at_rest, view);
        EXPECT_NE(given.commands, at_rest.commands) << layout.canvas_w;
    }
}

TEST(BlockBlastPaintBoard, PreviewGhostAndLineVeil) {
    Grid grid{};
    for (int c = 0; c < 7; ++c) grid[c] = Cell{1, 5};
    BoardView view = draw_view(grid, {Piece{0, 6}, std::nullopt, std::nullopt});
    view.hold = Hold::Keyboard;
    view.held_slot = 0;
    view.key_row = 0;
    view.key_col = 7;
    update_preview(view);
    ASSERT_TRUE(view.preview_valid);
    Painter painter;
    paint_board(painter, view);
    int recoloured = 0;
    int ghost = 0;
    int veils = 0;
    for (const canvas::Fill* fill : fills(painter)) {
        if (fill->paint.tag != canvas::Paint::Tag::Color) continue;
        const Rgba c = colour_of(*fill);
        if (c == Rgba{0.44, 0.2, 0.74, 1}) ++recoloured;  // the row drawn in the carried piece's colour
        if (c == Rgba{0.44, 0.2, 0.74, 0.42}) ++ghost;
        if (c.red == 1 && c.green == 1 && c.blue == 1 && c.alpha >= 0.1 && c.alpha < 0.2) ++veils;
    }
    EXPECT_EQ(recoloured, 7 + 1) << "the row, and the carried piece itself";
    EXPECT_EQ(ghost, 1);
    EXPECT_GE(veils, 8);
}

// The panel and its cells are kept as a layer: what the canvas shows from it is what the list
// draws, the veil pulsing over a preview repaints nothing, and a move of the preview repaints it.
TEST(BlockBlastPaintBoard, TheKeptBoardShowsWhatIsDrawnAndRepaintsWithThePreview) {
    qel_test::on_fresh_thread([] {
        Grid grid{};
        for (int c = 0; c < 7; ++c) grid[c] = Cell{1, 5};
        BoardView view = draw_view(grid, {Piece{0, 6}, Piece{10, 1}, std::nullopt});
        gamekit::test::LayeredCanvas canvas(400, 600);
        auto board = [&](canvas::Painter& painter, double, double) { paint_board(painter, view); };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame(board), 0);
            EXPECT_EQ(canvas.frame(board), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames", 1);
        view.hold = Hold::Keyboard;
        view.held_slot = 0;
        view.key_row = 0;
        view.key_col = 7;
        update_preview(view);
        ASSERT_TRUE(view.preview_valid);
        two_frames("a preview lights its row", 2);
        view.elapsed += 0.1;
        two_frames("the veil pulses over the kept board", 2);
        view.key_row = 3;
        update_preview(view);
        two_frames("the preview moved", 3);
        EXPECT_GT(canvas.inked(), 100000);
    });
}

TEST(BlockBlastPaintBoard, ARestoredFinishedGameIsDimmedAtOnce) {
    Grid grid{};
    grid[0] = Cell{1, 1};
    grid[63] = Cell{1, 2};
    BoardView view = draw_view(grid, {Piece{10, 1}, std::nullopt, std::nullopt});
    view.game.game_over = true;
    view.game_over_anim = false;
    Painter painter;
    paint_board(painter, view);
    int dimmed = 0;
    for (const canvas::Fill* fill : fills(painter)) {
        if (fill->paint.tag == canvas::Paint::Tag::Color && colour_of(*fill) == Rgba{0.04, 0.04, 0.1, 0.62}) ++dimmed;
    }
    EXPECT_EQ(dimmed, 2);

    // Animated: the bottom row darkens first.
    view.game_over_anim = true;
    view.game_over_clock = 0.5;
    Painter early;
    paint_board(early, view);
    int partly = 0;
    for (const canvas::Fill* fill : fills(early)) {
        if (fill->paint.tag == canvas::Paint::Tag::Color && colour_of(*fill).red == 0.04) ++partly;
    }
    EXPECT_EQ(partly, 1);
}

TEST(BlockBlastPaintBoard, APerfectClearFrame) {
    Grid grid{};
    for (int c = 0; c < 7; ++c) grid[c] = Cell{1, 5};
    BoardView view = draw_view(grid, {Piece{0, 6}, Piece{0, 2}, Piece{0, 3}});
    view.layout = Layout::of(1280, 800);
    view.hold = Hold::Keyboard;
    view.key_col = 7;
    update_preview(view);
    ASSERT_EQ(drop_piece(view, no_text).kind, DropKind::Placed);
    EXPECT_EQ(view.particles.size(), kConfettiCount);
    tick(view, 0.3);
    Painter painter;
    paint_board(painter, view);
    std::size_t texts = 0;
    for (const canvas::DrawCommand& command : painter.commands) texts += command.get_if<canvas::DrawText>() != nullptr;
    EXPECT_EQ(texts, 2u + 6u) << "the pop-up with its shadow, the praise with its glow and shadow";
}

TEST(BlockBlastTileIcon, TooSmallDrawsNothingAndTheBoardIsEightySixPercent) {
    Painter tiny;
    tile_icon_draw(tiny, 3, 100);
    EXPECT_TRUE(tiny.commands.empty());
    Painter tile;
    tile_icon_draw(tile, 100, 100);
    std::vector<const canvas::Fill*> all = fills(tile);
    ASSERT_GE(all.size(), 2u);
    const canvas::Rect panel = rect_of(*all[1]);
    EXPECT_DOUBLE_EQ(panel.width, 86 + 6);
    EXPECT_DOUBLE_EQ(panel.x, 7 - 3);
    // 33 blocks of three fills, 31 empty cells, the backdrop, the panel and the half-seen block.
    EXPECT_EQ(all.size(), 33u * 3 + 31 + 2 + 3);
}

}  // namespace
}  // namespace blockblast
