#include "dotsboxes/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dotsboxes/texts.hpp"
#include "fixture.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace dotsboxes {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_core::event::TouchPhase;

constexpr double kW = 400, kH = 800;

const canvas::Fill* fill_at(const canvas::DrawCommands& commands, std::size_t index) {
    return commands.at(index).get_if<canvas::Fill>();
}

std::vector<const canvas::Stroke*> strokes_in(const canvas::DrawCommands& commands, Rgba colour) {
    std::vector<const canvas::Stroke*> found;
    for (const auto& command : commands) {
        const auto* stroke = command.get_if<canvas::Stroke>();
        if (stroke && stroke->paint == canvas::Paint(colour)) found.push_back(stroke);
    }
    return found;
}

std::vector<const canvas::Fill*> fills_of(const canvas::DrawCommands& commands, Rgba colour) {
    std::vector<const canvas::Fill*> found;
    for (const auto& command : commands) {
        const auto* fill = command.get_if<canvas::Fill>();
        if (fill && fill->paint == canvas::Paint(colour)) found.push_back(fill);
    }
    return found;
}

std::size_t fills_in(const canvas::DrawCommands& commands, Rgba colour) {
    return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
        const auto* fill = command.template get_if<canvas::Fill>();
        return fill && fill->paint == canvas::Paint(colour);
    }));
}

std::vector<std::string> texts_in(const canvas::DrawCommands& commands) {
    std::vector<std::string> texts;
    for (const auto& command : commands) {
        if (const auto* text = command.get_if<canvas::DrawText>())
            texts.push_back(qel_localization::without_isolation_marks(text->text));
    }
    return texts;
}

TEST(DotsBoxesLayout, TallWideAndLowCanvases) {
    // Tall: the width decides.
    EXPECT_EQ(Layout::of(400, 800), (Layout{360, 72, 20, 220}));
    // Wide: the height less 120 decides, less the dots' reach past the grid.
    Layout wide = Layout::of(1280, 520);
    EXPECT_NEAR(wide.side, 400 / 1.064, 1e-9);
    EXPECT_NEAR(wide.cell, 80 / 1.064, 1e-9);
    EXPECT_NEAR(wide.x0, (1280 - wide.side) / 2, 1e-9);
    EXPECT_NEAR(wide.y0 - 0.16 * wide.cell, 60, 1e-9) << "the top dots' edge 60 below the top";
    // Low: no board at all.
    Layout low = Layout::of(600, 100);
    EXPECT_EQ(low.side, 0);
    EXPECT_EQ(low.cell, 0);
    EXPECT_EQ(Layout::of(0, 0), Layout{});
}

// The middle of an edge on the 400 × 800 canvas (cell 72 from (20, 220)).
std::pair<double, double> midpoint(std::uint32_t edge) {
    Layout layout = Layout::of(kW, kH);
    EdgeEnds ends = edge_ends(edge);
    return {layout.dot_x((ends.x1 + ends.x2) / 2.0), layout.dot_y((ends.y1 + ends.y2) / 2.0)};
}

TEST(DotsBoxesInput, TheNearestFreeEdgeWithinReach) {
    Game game = Game::create(2, 1);
    for (std::uint32_t edge : {0u, 17u, 30u, 45u, 59u}) {
        auto [x, y] = midpoint(edge);
        EXPECT_EQ(edge_at(game, x, y, kW, kH), edge);
    }
    // Edge 0 runs along y = 220 from x = 20 to 92; 0.28 cell is 20.16. Above the top row only edge
    // 0 is near.
    EXPECT_EQ(edge_at(game, 56, 220 - 20.1, kW, kH), 0u);
    EXPECT_EQ(edge_at(game, 56, 220 - 20.17, kW, kH), std::nullopt);
    EXPECT_EQ(edge_at(game, 2000, 2000, kW, kH), std::nullopt);

    // A taken line nearer than a free one: the free one.
    testing::draw_lines(game, {5});
    EXPECT_EQ(edge_at(game, 56, 292 - 3, kW, kH), std::nullopt);  // only edge 5 near, and taken
    EXPECT_EQ(edge_at(game, 56, 292 - 17, kW, kH), std::nullopt);
    // Edge 5 (taken) lies 5 away, edge 36 (free, down x = 20 from 292) 10 away.
    EXPECT_EQ(edge_at(game, 30, 297, kW, kH), 36u);
    // At a dot between free edges, all at distance 0: the lowest index. Dot (1, 1) joins 5
    // (taken), 6, 31 and 37.
    EXPECT_EQ(edge_at(game, 92, 292, kW, kH), 6u);
    // No board, no edge.
    EXPECT_EQ(edge_at(game, 0, 0, 600, 100), std::nullopt);
}

TEST(DotsBoxesInput, OnlyAReleaseOnAHumansTurnDrawsALine) {
    Game game = Game::create(1, 1);
    game.delay = 0;
    auto [x, y] = midpoint(17);
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Unchanged, TouchPhase::Cancelled}) {
        EXPECT_TRUE(handle_pointer(game, phase, x / kW, y / kH, kW, kH).empty());
    }
    EXPECT_EQ(game.edges[17], kFree);
    EXPECT_EQ(handle_pointer(game, TouchPhase::Ended, x / kW, y / kH, kW, kH), (std::vector<Cue>{{kLineCue, 0}}));
    EXPECT_EQ(game.edges[17], 0);
    // The computer's turn: nothing, even with the lock over.
    game.delay = 0;
    auto [x2, y2] = midpoint(18);
    EXPECT_TRUE(handle_pointer(game, TouchPhase::Ended, x2 / kW, y2 / kH, kW, kH).empty());
    EXPECT_EQ(game.edges[18], kFree);

    // Two humans take turns; a tap during the lock or far from every line does nothing.
    Game two = Game::create(2, 1);
    testing::draw_lines(two, {0, 5, 30});
    const Game locked = two;
    auto [bx, by] = midpoint(31);
    EXPECT_TRUE(handle_pointer(two, TouchPhase::Ended, bx / kW, by / kH, kW, kH).empty());
    EXPECT_EQ(two, locked);
    two.delay = 0;
    EXPECT_TRUE(handle_pointer(two, TouchPhase::Ended, 0.99, 0.01, kW, kH).empty());
    EXPECT_EQ(two.edges, locked.edges);
    EXPECT_EQ(handle_pointer(two, TouchPhase::Ended, bx / kW, by / kH, kW, kH), (std::vector<Cue>{{kBoxCue, 0}}));
    EXPECT_EQ(two.boxes[0], 1);
}

TEST(DotsBoxesDraw, BackgroundBoxesAndLinesFollowTheMatch) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = Game::create(2, 1);
        testing::draw_lines(game, {0, 5, 30, 31});  // player 1 closes box 0 with edge 31
        canvas::Painter painter;
        draw_board(painter, game, kW, kH);
        const canvas::DrawCommands& commands = painter.commands;
        // Background and band in player 1's colours, in the layer of what stands still.
        ASSERT_NE(commands.at(0).get_if<canvas::BeginLayer>(), nullptr);
        ASSERT_NE(fill_at(commands, 1), nullptr);
        EXPECT_EQ(fill_at(commands, 1)->paint, canvas::Paint(LINE_COLORS[1]));
        EXPECT_EQ(fill_at(commands, 2)->paint, canvas::Paint(BAND_TINTS[1]));
        // The box just closed has no size yet; the last line has no length.
        ASSERT_EQ(fills_of(commands, LINE_COLORS[1]).size(), 2u);
        EXPECT_EQ(fills_of(commands, LINE_COLORS[1])[1]->shape, canvas::Shape::rect(56, 256, 0, 0));
        std::vector<const canvas::Stroke*> ones = strokes_in(commands, LINE_COLORS[1]);
        ASSERT_EQ(ones.size(), 2u);  // edges 5 and 31
        EXPECT_EQ(ones[1]->shape, canvas::Shape::line(92, 220, 92, 220));
        EXPECT_EQ(strokes_in(commands, LINE_COLORS[0]).size(), 2u);
        EXPECT_EQ(strokes_in(commands, Rgba{1, 1, 1, 1}).size(), 56u);
        EXPECT_EQ(fills_in(commands, Rgba{0, 0, 0, 1}), 36u + 2u);  // dots and two card rims

        // Halfway through: the line at its full length at 0.18, the box at 0.22.
        game.pulse = 0.09;
        canvas::Painter half;
        draw_board(half, game, kW, kH);
        EXPECT_EQ(strokes_in(half.commands, LINE_COLORS[1])[1]->shape, canvas::Shape::line(92, 220, 92, 256));
        game.pulse = 0.22;
        canvas::Painter full;
        draw_board(full, game, kW, kH);
        EXPECT_EQ(fills_of(full.commands, LINE_COLORS[1])[1]->shape, canvas::Shape::rect(20, 220, 72, 72));

        std::vector<std::string> texts = texts_in(commands);
        EXPECT_EQ(texts, (std::vector<std::string>{"Player 1", "0", "Player 2", "1", "Player 2's turn"}));
    });
}

// Through a line's growth and the growth of the two boxes it closes, on a canvas whose dots fall
// between pixels: every frame through the canvas's kept layers is the frame drawn whole, what stands
// still is painted once for the whole growth, and the grown line and boxes drawn over it show the
// same pixels as the same match drawn with nothing growing, all in one layer in the board's order.
TEST(DotsBoxesDraw, WhatALinesGrowthLeavesStillIsKeptAndTheGrownBoardIsTheSame) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        constexpr int kWidth = 437, kHeight = 613;
        Game game = Game::create(2, 1);
        // Boxes 6 and 7 each lack only their shared side, edge 38; other lines around them.
        testing::draw_lines(game, {6, 11, 7, 12, 37, 39, 0, 20, 45, 50});
        game.delay = 0;
        game.play_edge(38);
        ASSERT_EQ(game.last, 38u);
        ASSERT_NE(game.boxes[6], kFree);
        ASSERT_NE(game.boxes[7], kFree);
        gamekit::test::LayeredCanvas canvas(kWidth, kHeight);
        auto drawing = [&](canvas::Painter& painter, double width, double height) {
            draw_board(painter, game, width, height);
        };
        for (double pulse = 0; pulse <= 0.3; pulse += 1.0 / 60) {
            SCOPED_TRACE(pulse);
            game.pulse = pulse;
            EXPECT_EQ(canvas.frame(drawing), 0);
        }
        EXPECT_EQ(canvas.repaints(), 1u);
        EXPECT_GT(canvas.inked(), kWidth * kHeight - 10);

        auto pixels = [&](const Game& shown) {
            canvas::Painter painter;
            draw_board(painter, shown, kWidth, kHeight);
            return gamekit::test::pixels_of(painter, kWidth, kHeight);
        };
        Game settled = game;
        settled.last.reset();
        EXPECT_TRUE(pixels(game) == pixels(settled));
    });
}

TEST(DotsBoxesDraw, OneCornerCardPerPlayer) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        canvas::Painter two;
        draw_player_cards(two, Game::create(1, 1), kW, kH);
        EXPECT_EQ(texts_in(two.commands), (std::vector<std::string>{"Player 1", "0", "Computer", "0"}));
        EXPECT_EQ(fill_at(two.commands, 0)->shape, canvas::Shape::rounded_rect(19.5, 400 - 90 - 7, 800 - 46, 90, 39));
        ASSERT_NE(fill_at(two.commands, 5), nullptr);
        EXPECT_EQ(fill_at(two.commands, 5)->shape, canvas::Shape::rounded_rect(19.5, 7, 7, 90, 39));
        // The player to move is outlined in their colour.
        EXPECT_EQ(strokes_in(two.commands, gamekit::PLAYER_COLORS[0]).size(), 1u);

        canvas::Painter four;
        Game game = Game::create(4, 1);
        game.turn = 2;
        draw_player_cards(four, game, 200, 500);
        std::vector<std::string> texts = texts_in(four.commands);
        EXPECT_EQ(texts.size(), 8u);
        EXPECT_EQ(texts[6], "Player 4");
        // Narrow canvases shrink the cards to 23 % of the width: player 2 top right, 3 bottom left.
        EXPECT_EQ(strokes_in(four.commands, gamekit::PLAYER_COLORS[2]).size(), 1u);
        bool top_right = false, bottom_left = false;
        for (const auto& command : four.commands) {
            const auto* fill = command.get_if<canvas::Fill>();
            if (!fill) continue;
            top_right = top_right || fill->shape == canvas::Shape::rounded_rect(19.5, 200 - 46 - 7, 7, 46, 39);
            bottom_left = bottom_left || fill->shape == canvas::Shape::rounded_rect(19.5, 7, 500 - 46, 46, 39);
        }
        EXPECT_TRUE(top_right);
        EXPECT_TRUE(bottom_left);
    });
}

// The corner cards once hung 5 units past the canvas's edges (cut by the window) and covered the
// corner dots, and the turn line sat 100 down, on the first row of boxes, whenever the canvas was
// about as high as wide (the program's own window among them).
TEST(DotsBoxesDraw, TheCardsAndTheTurnLineLeaveTheGridClear) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const std::pair<double, double> sizes[] = {{710, 723}, {710, 600}, {1280, 520},
                                                   {400, 800}, {360, 640}, {1900, 1000}};
        for (auto [w, h] : sizes) {
            canvas::Painter painter;
            draw_board(painter, Game::create(4, 1), w, h);
            const Layout layout = Layout::of(w, h);
            const double radius = 0.16 * layout.cell;
            // The grid with its dots: no card or text may reach into it.
            const canvas::Rect grid{layout.x0 - radius, layout.y0 - radius, layout.side + 2 * radius,
                                    layout.side + 2 * radius};
            std::size_t cards = 0;
            const canvas::DrawText* turn = nullptr;
            for (const auto& command : painter.commands) {
                if (const auto* text = command.get_if<canvas::DrawText>()) turn = text;
                const auto* fill = command.get_if<canvas::Fill>();
                const auto* card = fill ? std::get_if<canvas::Shape::RoundedRect>(&fill->shape.payload) : nullptr;
                if (card == nullptr || card->radius != 19.5 || fill->paint != canvas::Paint(Rgba{0, 0, 0, 1})) continue;
                ++cards;
                const canvas::Rect& r = card->rect;
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h)
                    << w << " x " << h << ": a card at " << r.x << ", " << r.y << " leaves the canvas";
                // A corner dot is the grid's nearest point to a corner card: clear of it either way.
                const bool apart = r.x + r.width <= grid.x || r.x >= grid.x + grid.width || r.y + r.height <= grid.y ||
                                   r.y >= grid.y + grid.height;
                EXPECT_TRUE(apart) << w << " x " << h << ": a card at " << r.x << ", " << r.y << " covers the grid";
            }
            EXPECT_EQ(cards, 4u);
            ASSERT_NE(turn, nullptr);
            EXPECT_EQ(qel_localization::without_isolation_marks(turn->text), "Player 1's turn");
            // A line of 16-unit text reaches less than 12 above and below its middle.
            EXPECT_LE(turn->y + 12, grid.y) << w << " x " << h << ": the turn line lies on the grid";
        }
    });
}

TEST(DotsBoxesDraw, AnUnsizedCanvasDrawsWithoutFailing) {
    canvas::Painter painter;
    draw_board(painter, Game::create(2, 1), 0, 0);
    EXPECT_FALSE(painter.commands.empty());
}

TEST(DotsBoxesDraw, TheHomeTileShowsThePreviewMatch) {
    Game preview = preview_match();
    EXPECT_EQ(preview.scores[0], 0u);
    EXPECT_EQ(preview.scores[1], 3u);
    EXPECT_EQ(preview.boxes[0], 1);
    EXPECT_EQ(preview.boxes[1], 1);
    EXPECT_EQ(preview.boxes[5], 1);
    EXPECT_EQ(preview.turn, 1u);
    EXPECT_EQ(preview.last, 37u);
    EXPECT_EQ(preview.pulse, 0.0);

    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        canvas::Painter painter;
        draw_home_tile(painter, 180, 200);
        const canvas::DrawCommands& commands = painter.commands;
        ASSERT_GE(commands.size(), 3u);
        EXPECT_TRUE(commands.front().get_if<canvas::Save>() != nullptr);
        EXPECT_TRUE(commands.back().get_if<canvas::Restore>() != nullptr);
        EXPECT_EQ(commands[1], canvas::DrawCommand(canvas::Transform{0.5, 0, 0, 0.5, 0, -95}));
        EXPECT_TRUE(commands[2].get_if<canvas::BeginLayer>() != nullptr);
        ASSERT_NE(fill_at(commands, 3), nullptr);
        EXPECT_EQ(fill_at(commands, 3)->paint, canvas::Paint(LINE_COLORS[1]));
        // Ten lines, the last (edge 37) still without length: nine show.
        std::vector<const canvas::Stroke*> drawn = strokes_in(commands, LINE_COLORS[0]);
        std::vector<const canvas::Stroke*> ones = strokes_in(commands, LINE_COLORS[1]);
        drawn.insert(drawn.end(), ones.begin(), ones.end());
        EXPECT_EQ(drawn.size(), 10u);
        // Boxes 0 and 1 at full size, box 5 (beside edge 37) not yet.
        EXPECT_EQ(fills_in(commands, LINE_COLORS[1]), 1u + 3u);
    });
}

}  // namespace
}  // namespace dotsboxes
