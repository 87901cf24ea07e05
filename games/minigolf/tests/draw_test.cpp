// The board's pictures: the scale and the frame, the course's parts, the ball, the panels and the
// tile.

#include "minigolf/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "gamekit/canvas.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace minigolf {
namespace {

namespace canvas = qel_pieces::canvas;

canvas::DrawCommands board_of(const Game& game, double w, double h) {
    canvas::Painter painter;
    draw_board(painter, game, w, h);
    return painter.commands;
}

std::vector<canvas::Shape> fills_in(const canvas::DrawCommands& commands, Rgba colour) {
    std::vector<canvas::Shape> found;
    for (const auto& command : commands) {
        const auto* fill = command.get_if<canvas::Fill>();
        if (fill && fill->paint == canvas::Paint(colour)) found.push_back(fill->shape);
    }
    return found;
}

std::size_t strokes_in(const canvas::DrawCommands& commands, Rgba colour) {
    return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
        const auto* stroke = command.template get_if<canvas::Stroke>();
        return stroke && stroke->paint == canvas::Paint(colour);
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

canvas::Rect rect_of(const canvas::Shape& shape) {
    if (const auto* rect = std::get_if<canvas::Rect>(&shape.payload)) return *rect;
    if (const auto* ellipse = std::get_if<canvas::Shape::Ellipse>(&shape.payload)) return ellipse->rect;
    return {};
}

constexpr Rgba kWhite = canvas::rgb(255, 255, 255);

TEST(MiniGolfBoardScale, TheNarrowerSideDecides) {
    EXPECT_EQ(board_scale(975, 2120), 100);
    EXPECT_EQ(board_scale(975, 1000), 1000 / 21.2);
    EXPECT_EQ(board_scale(0, 0), 0);
    EXPECT_EQ(board_scale(975, std::nan("")), 100);

    // The surface of a 975 × 2120 canvas: 5.16 × 14.06 units round the centre, in player 1's colour.
    qel_test::on_fresh_thread([] {
        Game game = testing::on_course({});
        auto surfaces = fills_in(board_of(game, 975, 2120), SURFACE_COLOURS[0]);
        ASSERT_EQ(surfaces.size(), 1u);
        canvas::Rect surface = rect_of(surfaces[0]);
        EXPECT_NEAR(surface.x, 487.5 - 258, 1e-9);
        EXPECT_NEAR(surface.y, 1060 - 703, 1e-9);
        EXPECT_NEAR(surface.width, 516, 1e-9);
        EXPECT_NEAR(surface.height, 1406, 1e-9);
        game.turn = 1;
        EXPECT_EQ(fills_in(board_of(game, 975, 2120), SURFACE_COLOURS[1]).size(), 1u);
        // Before the first layout every shape has no size.
        for (const canvas::Shape& shape : fills_in(board_of(game, 0, 0), canvas::rgb(0, 0, 0)))
            EXPECT_EQ(rect_of(shape).width, 0);
    });
}

TEST(MiniGolfCourse, StreaksOnlyOnWindyCourses) {
    qel_test::on_fresh_thread([] {
        const Rgba streak = canvas::with_alpha(kWhite, 0.5);
        Game calm = testing::on_course({.polygons = {testing::box(-1, 1, 1, 2)}});
        EXPECT_EQ(strokes_in(board_of(calm, 400, 800), streak), 0u);
        // A zone far from the ball still draws all sixteen, over the whole course.
        Game windy = testing::on_course({.wind = {testing::box(2, 6, 2.5, 6.5)}});
        EXPECT_EQ(strokes_in(board_of(windy, 400, 800), streak), 16u);
        // They drift with the clock.
        canvas::DrawCommands before = board_of(windy, 400, 800);
        windy.elapsed = 0.1;
        EXPECT_NE(board_of(windy, 400, 800), before);
    });
}

TEST(MiniGolfCourse, WallsPostsTrailAimAndTheSinkingBall) {
    qel_test::on_fresh_thread([] {
        const Rgba face = canvas::rgb(251, 247, 244);
        Game game = testing::on_course(
            {.polygons = {testing::box(-1, 1, 1, 2), {}}, .circles = {{{1, -1}, 0.4}}, .rotating = {{{0, 0}, {1, 0}}}});
        canvas::DrawCommands plain = board_of(game, 975, 2120);
        // Three walls (the empty one a path that only closes) and one post face.
        EXPECT_EQ(fills_in(plain, face).size(), 4u);
        EXPECT_EQ(strokes_in(plain, canvas::rgb(0, 0, 0)), 3u);

        // One trail point is an invisible dot; sixteen end with the largest.
        game.trail = {{0, 0}};
        EXPECT_EQ(board_of(game, 975, 2120).size(), plain.size() + 1);
        game.trail.assign(16, Vec2{0, 0});
        auto dots = fills_in(board_of(game, 975, 2120), canvas::with_alpha(kWhite, 0.15 * 15 / 16));
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_NEAR(rect_of(dots[0]).width, 2 * 26 * 15.0 / 16, 1e-9);
        game.trail.clear();

        // The aim: a triangle pointing the way the ball goes.
        game.drag = Vec2{0, -8};
        auto arrows = fills_in(board_of(game, 975, 2120), canvas::with_alpha(kWhite, 0.55));
        ASSERT_EQ(arrows.size(), 1u);
        const auto& triangle = std::get<canvas::Shape::Polygon>(arrows[0].payload);
        ASSERT_EQ(triangle.points.size(), 3u);
        EXPECT_NEAR(triangle.points[0].y, 1060 - 100 * -2, 1e-9) << "the tip 3 units above the ball";
        game.drag = game.ball;
        EXPECT_EQ(fills_in(board_of(game, 975, 2120), canvas::with_alpha(kWhite, 0.55)).size(), 1u)
            << "a degenerate arrow";
        game.drag.reset();

        // The ball: 0.7 units across, shrinking to nothing over the sinking.
        auto ball_width = [&](const Game& g) {
            auto whites = fills_in(board_of(g, 975, 2120), kWhite);
            return rect_of(whites.back()).width;
        };
        EXPECT_NEAR(ball_width(game), 2 * 0.54 * 70, 1e-9);
        game.sink = 0.3;
        EXPECT_NEAR(ball_width(game), 2 * 0.54 * 35, 1e-9);
        game.sink = 0.7;
        EXPECT_EQ(ball_width(game), 0);
    });
}

TEST(MiniGolfPanels, NamesScoresAndTheTurn) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game solo = Game::create(1, 1, testing::empty_courses());
        solo.scores[1] = 3;
        EXPECT_EQ(texts_in(board_of(solo, 400, 800)),
                  (std::vector<std::string>{"Player 1", "0", "Computer", "3", "Player 1's turn"}));
        solo.turn = 1;
        canvas::DrawCommands board = board_of(solo, 400, 800);
        EXPECT_EQ(texts_in(board).back(), "Computer's turn");
        // White on the frame's black top band, 8 to 8.45 units above the centre.
        const auto* line = board.back().get_if<canvas::DrawText>();
        ASSERT_TRUE(line);
        double s = board_scale(400, 800);
        EXPECT_GT(line->y, 400 - 8.45 * s);
        EXPECT_LT(line->y, 400 - 8 * s);
        // Player 0 bottom right, 1 top left, 2 top right, 3 bottom left, 5 pixels past the sides.
        Game four = Game::create(4, 1, testing::empty_courses());
        canvas::Painter painter;
        draw_party_status(painter, four, 400, 800);
        auto rims = fills_in(painter.commands, canvas::rgb(0, 0, 0));
        ASSERT_EQ(rims.size(), 4u);
        auto at = [&](std::size_t i) { return std::get<canvas::Shape::RoundedRect>(rims[i].payload).rect; };
        EXPECT_EQ(at(0).x, 400 - 90 + 5);
        EXPECT_EQ(at(0).y, 800 - 46);
        EXPECT_EQ(at(1).x, -5);
        EXPECT_EQ(at(1).y, 7);
        EXPECT_EQ(at(2).x, 315);
        EXPECT_EQ(at(3).y, 754);
        EXPECT_EQ(strokes_in(painter.commands, gamekit::PLAYER_COLORS[0]), 1u) << "the player in turn outlined";
    });
}

TEST(MiniGolfHomeTile, CourseTwoMagnified) {
    qel_test::on_fresh_thread([] {
        std::vector<Course> courses = testing::empty_courses();
        courses[2].circles = {{{0, 0}, 0.5}};
        Game tile = preview_match(courses);
        EXPECT_EQ(tile.course(), courses[2]);
        canvas::Painter painter;
        draw_home_tile(painter, tile, 200, 200);
        const auto* zoom = painter.commands.at(1).get_if<canvas::Transform>();
        ASSERT_TRUE(zoom);
        EXPECT_EQ(zoom->a, 1.7);
        EXPECT_EQ(zoom->e, -70);
        EXPECT_LT(painter.commands.size(), 60u) << "a cheap tile";
    });
}

}  // namespace
}  // namespace minigolf
