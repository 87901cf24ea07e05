#include "pool/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "gamekit/canvas.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_test/fresh_thread.hpp"

namespace pool {
namespace {

using canvas::DrawCommand;

std::size_t points_of(const canvas::Path& path) { return path.elements.size(); }

TEST(PoolDrawing, CapOutlinesFacingAtTheLimbAndHidden) {
    const double c = 0.89;
    const double h = std::sqrt(1 - c * c);
    // Facing the viewer: the whole boundary, closed.
    std::optional<canvas::Path> facing = cap_outline({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0, 0, 10, c);
    ASSERT_TRUE(facing);
    EXPECT_EQ(points_of(*facing), 48U + 1);
    // Edge-on: half the boundary kept, two crossings on the limb and the limb between them.
    std::optional<canvas::Path> limb = cap_outline({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 0, 10, c);
    ASSERT_TRUE(limb);
    double farthest = 0;
    for (const canvas::PathEl& el : limb->elements) {
        farthest = std::max(farthest, std::hypot(el.values[0], el.values[1]));
        // Nothing drawn outside the ball.
        EXPECT_LE(std::hypot(el.values[0], el.values[1]), 10 + 1e-9);
    }
    EXPECT_NEAR(farthest, 10, 1e-9);
    EXPECT_GT(points_of(*limb), 24U);
    // Its axis just less than the cap's reach behind the limb: a sliver still shows; just more:
    // wholly behind, nothing.
    auto tilted = [&](double z) {
        const double across = std::sqrt(1 - z * z);
        return cap_outline({across, 0, z}, {-z, 0, across}, {0, 1, 0}, 0, 0, 10, c);
    };
    EXPECT_TRUE(tilted(-h + 0.01));
    EXPECT_FALSE(tilted(-h - 0.01));
    EXPECT_FALSE(cap_outline({0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0, 0, 10, c));
}

TEST(PoolDrawing, NetStrandsAreCutToThePocketsMouth) {
    // Each strand's outline lies within the mouth and covers what the strand covers there, measured
    // on a fine grid: through it, out of it from either end (the outline then starts outside and
    // the cut's arc closes it), grazing its edge, wholly within and wholly outside.
    const Vec2 centre{2, -1};
    constexpr double r = 10;
    struct Case {
        Vec2 a, b;
    };
    for (const Case& c :
         {Case{{-3, 0}, {5, 1}}, Case{{-20, 0}, {22, -2}}, Case{{2, -1}, {2, 19}}, Case{{2, 19}, {2, -1}},
          Case{{-20, 8.6}, {24, 8.6}}, Case{{-18, -20}, {22, 18}}, Case{{20, 20}, {30, 30}}}) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
        const double width = 0.8;
        const std::vector<canvas::Point> outline = strand_within(c.a, c.b, width, centre, r);
        double area = 0;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const canvas::Point& p = outline[i];
            const canvas::Point& q = outline[(i + 1) % outline.size()];
            area += p.x * q.y - q.x * p.y;
            EXPECT_LE(std::hypot(p.x - centre.x, p.y - centre.y), r + 1e-9);
        }
        area = std::fabs(area) / 2;
        const double length = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
        const double ux = (c.b.x - c.a.x) / length, uy = (c.b.y - c.a.y) / length;
        constexpr int kSteps = 2000;
        constexpr double kStep = 2 * r / kSteps;
        double covered = 0;
        for (int i = 0; i < kSteps; ++i) {
            for (int k = 0; k < kSteps; ++k) {
                const double x = centre.x - r + (i + 0.5) * kStep, y = centre.y - r + (k + 0.5) * kStep;
                const double along = (x - c.a.x) * ux + (y - c.a.y) * uy;
                const double across = -(x - c.a.x) * uy + (y - c.a.y) * ux;
                if (std::hypot(x - centre.x, y - centre.y) < r && along >= 0 && along <= length &&
                    std::fabs(across) <= width / 2) {
                    covered += kStep * kStep;
                }
            }
        }
        EXPECT_NEAR(area, covered, 0.005 + 0.005 * covered);
        EXPECT_EQ(outline.empty(), covered == 0);
    }
}

TEST(PoolDrawing, TheTableFitsCentred) {
    struct Case {
        double width, height;
        TableFit fit;
    };
    for (const Case& c : {Case{720, 560, {1, 180, 0}}, Case{360, 1120, {1, 0, 280}}, Case{180, 280, {0.5, 0, 0}},
                          Case{0, 560, {0, 0, 280}}}) {
        const TableFit fit = table_fit(c.width, c.height);
        EXPECT_EQ(fit.scale, c.fit.scale) << c.width << "×" << c.height;
        EXPECT_EQ(fit.x, c.fit.x);
        EXPECT_EQ(fit.y, c.fit.y);
    }
    canvas::Painter none;
    draw_table(none, Game::create(2, 1), {}, std::nullopt, 0, 0, {});
    EXPECT_TRUE(none.commands.empty());
}

// The count of texts in a drawing: the numbers printed on the balls.
std::size_t texts(const canvas::Painter& painter) {
    return static_cast<std::size_t>(
        std::count_if(painter.commands.begin(), painter.commands.end(),
                      [](const DrawCommand& c) { return c.tag == DrawCommand::Tag::DrawText; }));
}

TEST(PoolDrawing, NumbersPrintOnlyOnSpotsThatFaceTheViewer) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const BallNumbers numbers = ball_numbers();
        canvas::Painter front;
        draw_ball(front, 11, kIdentity, true, 100, 100, 15, 0, numbers);
        EXPECT_EQ(texts(front), 1U);
        // Turned a quarter about the vertical: both spots edge-on, slivers without a number.
        const double s = std::sqrt(0.5);
        canvas::Painter edge;
        draw_ball(edge, 11, {0, s, 0, s}, true, 100, 100, 15, 0, numbers);
        EXPECT_EQ(texts(edge), 0U);
        canvas::Painter cue;
        draw_ball(cue, kCueBall, kIdentity, true, 100, 100, 15, 0, numbers);
        EXPECT_EQ(texts(cue), 0U);
        canvas::Painter gone;
        draw_ball(gone, 3, kIdentity, true, 100, 100, 0.2, 0, numbers);
        EXPECT_TRUE(gone.commands.empty());
    });
}

TEST(PoolDrawing, ReducedMotionFacesEveryNumberAndFadesPottedBallsAtThePocket) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        ScreenState state = make_state(Game::create(2, 1));
        const double s = std::sqrt(0.5);
        for (Ball& ball : state.game.balls) ball.orientation = {0, s, 0, s};
        state.game.balls[4].pocketed = true;
        state.falling.push_back({{kIdentity, {40, 40}, {-300, -300}, 4, 0}, 0.1});
        canvas::Painter still;
        draw_board(still, state, 360, 560, true);
        // Fifteen numbered balls on the table and the one fading at its pocket.
        EXPECT_EQ(texts(still), 15U);
        canvas::Painter rolled;
        draw_board(rolled, state, 360, 560, false);
        EXPECT_LT(texts(rolled), 15U);
        // Past 0.22 s the potted ball is gone from the reduced view.
        state.falling[0].age = 0.25;
        canvas::Painter later;
        draw_board(later, state, 360, 560, true);
        EXPECT_EQ(texts(later), 14U);
    });
}

TEST(PoolDrawing, TalliesShowTheGroupCounts) {
    qel_test::on_fresh_thread([] {
        Game game = Game::create(2, 1);
        game.scores = {7, 2, 0, 0};
        canvas::Painter painter;
        draw_table(painter, game, {}, std::nullopt, 360, 560, {});
        std::size_t solids = 0;
        std::size_t stripes = 0;
        for (const DrawCommand& command : painter.commands) {
            const auto* fill = std::get_if<canvas::Fill>(&command.payload);
            if (fill == nullptr || fill->paint.tag != canvas::Paint::Tag::Color) continue;
            const canvas::Color& colour = std::get<canvas::Color>(fill->paint.payload);
            if (colour == canvas::Color::literal(gamekit::PLAYER_COLORS[0])) ++solids;
            if (colour == canvas::Color::literal(gamekit::PLAYER_COLORS[1])) ++stripes;
        }
        EXPECT_EQ(solids, 7U);
        EXPECT_EQ(stripes, 2U);
    });
}

// Each command `matches` takes, with how many clips were in force when it was drawn.
std::vector<std::size_t> clips_under(const canvas::Painter& painter,
                                     const std::function<bool(const DrawCommand&)>& matches) {
    std::vector<std::size_t> open{0};
    std::vector<std::size_t> found;
    for (const DrawCommand& command : painter.commands) {
        if (command.tag == DrawCommand::Tag::Save) open.push_back(open.back());
        if (command.tag == DrawCommand::Tag::Restore) open.pop_back();
        if (command.tag == DrawCommand::Tag::Clip) ++open.back();
        if (matches(command)) found.push_back(open.back());
    }
    return found;
}

std::vector<std::size_t> clips_under_strokes(const canvas::Painter& painter, double width) {
    return clips_under(painter, [width](const DrawCommand& command) {
        const auto* stroke = command.get_if<canvas::Stroke>();
        return stroke != nullptr && stroke->style.width == width;
    });
}

TEST(PoolDrawing, TheCueAndTheGuideReachPastTheRails) {
    qel_test::on_fresh_thread([] {
        Game game = Game::create(2, 1);
        game.balls[kCueBall].pos = {60, 300};
        // Dragged 100 units to the left: the cue lies from x = 11 to x = -75, across the left rail.
        canvas::Painter painter;
        draw_table(painter, game, {}, Vec2{100, 0}, 720, 560, {});
        // The ghost ring's stroke, and the cue's two lines and the guide line, filled as outlines,
        // are drawn under no clip; every other outline (the pockets' nets and stitches, the balls'
        // spots and stripes) under the table's.
        EXPECT_EQ(clips_under_strokes(painter, 1.5), std::vector<std::size_t>{0});
        const std::vector<std::size_t> outlines = clips_under(painter, [](const DrawCommand& command) -> bool {
            const auto* fill = command.get_if<canvas::Fill>();
            return fill != nullptr && fill->shape.kind == canvas::Shape::Kind::Polygon;
        });
        EXPECT_GE(outlines.size(), 6U * (9 + 17) + 3);
        EXPECT_EQ(std::count(outlines.begin(), outlines.end(), 0U), 3);
        // The cue's dark edge among them.
        const canvas::Color cue = canvas::Color::literal(canvas::rgb(40, 32, 42));
        const std::vector<std::size_t> cue_lines = clips_under(painter, [&cue](const DrawCommand& command) -> bool {
            const auto* fill = command.get_if<canvas::Fill>();
            const auto* colour = fill != nullptr ? std::get_if<canvas::Color>(&fill->paint.payload) : nullptr;
            return colour != nullptr && *colour == cue && fill->shape.kind == canvas::Shape::Kind::Polygon;
        });
        EXPECT_EQ(cue_lines, std::vector<std::size_t>{0});
    });
}

TEST(PoolDrawing, TheTileShowsTheFrontOfTheRack) {
    const Game tile = tile_match(5);
    EXPECT_EQ(tile.balls[kCueBall].pos, (Vec2{145, 335}));
    EXPECT_EQ(tile.balls[kBlack].pos.y, Game::create(2, 5).balls[kBlack].pos.y + 70);
    canvas::Painter painter;
    draw_tile_table(painter, tile, 0, 0, false);
    EXPECT_TRUE(painter.commands.empty());
    // What lies outside the tile's window is not drawn: no pocket, and only the balls near the middle.
    qel_test::on_fresh_thread([&] {
        canvas::Painter tile_painter;
        draw_tile_table(tile_painter, tile, 200, 200, false);
        canvas::Painter table_painter;
        draw_table(table_painter, tile, {}, std::nullopt, 360, 560, {});
        EXPECT_LT(tile_painter.commands.size(), table_painter.commands.size() / 2);
        EXPECT_GT(texts(tile_painter), 2U);
    });
}

TEST(PoolDrawing, TheTableFromTheCanvassKeptLayersIsTheTableDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        ScreenState state = make_state(Game::create(2, 3));
        const double s = std::sqrt(0.5);
        for (std::uint32_t n = 1; n < kBallCount; n += 2) state.game.balls[n].orientation = {0, s, 0, s};
        state.aim = AimDrag{{state.game.balls[kCueBall].pos.x, state.game.balls[kCueBall].pos.y + 20},
                            {state.game.balls[kCueBall].pos.x + 30, state.game.balls[kCueBall].pos.y + 120}};
        gamekit::test::LayeredCanvas canvas(540, 420);
        auto board = [&](canvas::Painter& painter, double width, double height) {
            draw_board(painter, state, width, height, false);
        };
        double width = 540;
        // The frame a change comes in is drawn in place, the next from the pictures painted then;
        // each the same to the pixel as the table drawn whole.
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(board, width, 420), 0);
            EXPECT_EQ(canvas.frame_at(board, width, 420), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the table's and its six pockets' pictures and each ball's painted", 23);
        state.aim->current.y += 15;
        two_frames("the cue drawn back: all kept", 23);
        state.game.balls[5].pos.x += 4;
        two_frames("a ball rolled: that ball painted anew", 24);
        state.game.balls[3].pocketed = true;
        state.game.scores[0] = 1;
        two_frames("a ball pocketed and tallied: the table painted anew, its pockets and the balls kept", 25);
        state.falling.push_back({{kIdentity, kPockets[2], {-120, 30}, 3, 2}, kNetSwingStart + 0.05});
        two_frames("a ball dropping swings its pocket's net: that pocket, the table and the dropping ball painted anew",
                   28);
        state.falling.back().age += 1.0 / 60;
        two_frames("the net swung on, the ball dropped further", 31);
        const BallNumbers english = ball_numbers();
        qel_localization::set_locale("hi");
        const std::uint64_t numbered = ball_numbers() != english ? 14 + 1 : 0;
        two_frames("another language's digits on the fourteen numbered balls and the one dropping", 31 + numbered);
        width = 500;
        // Narrower at the same height, the table keeps its size and only moves by whole pixels:
        // every picture is shown moved.
        two_frames("the window resized", 31 + numbered);
        // Rolling: every numbered ball moves by a part of a pixel and turns a little each frame, so
        // each is drawn in place, its number filled from the glyphs' outlines under the turn.
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            for (std::uint32_t n = 1; n < kBallCount; ++n) {
                Ball& ball = state.game.balls[n];
                if (ball.pocketed) continue;
                ball.pos.x += 0.37;
                ball.pos.y -= 0.21;
                ball.orientation = roll(ball.orientation, 0.37, -0.21);
            }
            EXPECT_EQ(canvas.frame_at(board, width, 420), 0);
        }
        EXPECT_GT(canvas.inked(), 100000);
    });
}

}  // namespace
}  // namespace pool
