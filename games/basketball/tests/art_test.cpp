#include "basketball/art.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "basketball/canvases.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace basketball {
namespace {

namespace canvas = qel_pieces::canvas;
using canvas::DrawCommand;
using Tag = DrawCommand::Tag;
using qel_core::image::Image;

constexpr std::uint64_t kSheetId = 7;

std::vector<std::string> texts_of(const Painter& painter) {
    std::vector<std::string> texts;
    for (const DrawCommand& command : painter.commands) {
        if (command.tag == Tag::DrawText) texts.push_back(std::get<canvas::DrawText>(command.payload).text);
    }
    return texts;
}

std::vector<canvas::DrawImage> images_of(const Painter& painter) {
    std::vector<canvas::DrawImage> images;
    for (const DrawCommand& command : painter.commands) {
        if (command.tag == Tag::DrawImage) images.push_back(std::get<canvas::DrawImage>(command.payload));
    }
    return images;
}

std::vector<canvas::Transform> transforms_of(const Painter& painter) {
    std::vector<canvas::Transform> found;
    for (const DrawCommand& command : painter.commands) {
        if (command.tag == Tag::Transform) found.push_back(std::get<canvas::Transform>(command.payload));
    }
    return found;
}

Painter art(const Game& game, const std::optional<Image>& image, double visible = 360,
            std::optional<DesignPoint> swipe = std::nullopt) {
    Painter painter;
    draw_court_art(painter, game, image, swipe, visible);
    return painter;
}

TEST(Fit, FillsTheHeightAndCentresAcross) {
    struct Case {
        double width, height, s, ox, oy;
    };
    const Case cases[] = {
        {720, 780, 1, 180, 0},
        {360, 1560, 2, -180, 0},
        {1280, 800, 800.0 / 780, (1280 - 360 * 800.0 / 780) / 2, 0},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CourtFit fit = court_fit(c.width, c.height);
        EXPECT_DOUBLE_EQ(fit.s, c.s) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(fit.ox, c.ox) << c.width << "x" << c.height;
        EXPECT_NEAR(fit.oy, c.oy, 1e-9) << c.width << "x" << c.height;
    }
    // Turned half a turn, the court's top middle lands at its bottom middle.
    const CourtFit fit = court_fit(720, 780);
    const DesignPoint top = court_to_canvas(fit, std::numbers::pi, {180, 0});
    EXPECT_NEAR(top.x, fit.ox + 180, 1e-9);
    EXPECT_NEAR(top.y, fit.oy + 780, 1e-9);
}

TEST(Fit, TheCanvasTransformIsTheCourtTurnedAboutItsCentre) {
    qel_test::on_fresh_thread([] {
        Game game = new_game(2, Difficulty::Medium);
        game.rotation = std::numbers::pi;
        Painter painter;
        draw_court_canvas(painter, game, std::nullopt, std::nullopt, 0, 720, 780);
        const canvas::Transform t = transforms_of(painter).at(0);
        // The court point (180, 0) maps to (ox + 180 s, oy + 780 s).
        EXPECT_NEAR(t.a * 180 + t.c * 0 + t.e, 180 + 180, 1e-9);
        EXPECT_NEAR(t.b * 180 + t.d * 0 + t.f, 780, 1e-9);
    });
}

TEST(Fit, BeforeTheCanvasHasASizeOnlyTheCelebrationIsDrawn) {
    qel_test::on_fresh_thread([] {
        Game game = new_game(1, Difficulty::Medium);
        Painter empty;
        draw_court_canvas(empty, game, std::nullopt, std::nullopt, 0, 0, 0);
        EXPECT_TRUE(empty.commands.empty());
        game.finished = true;
        Painter finished;
        draw_court_canvas(finished, game, std::nullopt, std::nullopt, 0.5, 0, 0);
        Painter celebration;
        const std::vector<std::size_t> winner = {0};
        gamekit::draw_celebration(celebration, winner, 0, 0, 0.5);
        EXPECT_EQ(finished.commands, celebration.commands);
    });
}

TEST(Lattice, CoversTheVisibleRangeWithLinesAndKnots) {
    Painter painter;
    draw_lattice(painter, canvas::Shape::rect(0, 236, 360, 231), {.x_min = 0, .x_max = 360, .colour = {1, 1, 1, 1}});
    std::size_t lines = 0;
    std::vector<double> knots;
    for (const DrawCommand& command : painter.commands) {
        if (command.tag == Tag::Stroke) ++lines;
        if (command.tag == Tag::Fill) {
            const auto& shape = std::get<canvas::Fill>(command.payload).shape;
            const auto& ellipse = std::get<canvas::Shape::Ellipse>(shape.payload);
            if (ellipse.rect.y == 254 - 3.4) knots.push_back(ellipse.rect.x + 3.4);
        }
    }
    // Lines for i = -8 to 17, two each; knot columns at 15, 52, ..., 348 in each of six rows.
    EXPECT_EQ(lines, 2u * 26);
    ASSERT_EQ(knots.size(), 10u);
    EXPECT_DOUBLE_EQ(knots.front(), 15);
    EXPECT_DOUBLE_EQ(knots.back(), 348);
}

TEST(Balls, AreDrawnFarthestFirstWithEqualDepthsInListOrder) {
    std::vector<Ball> balls = {Ball{.p = {0, 0, 10}, .spin = 1}, Ball{.p = {0, 0, 30}},
                               Ball{.p = {0, 0, 10}, .spin = 2}, Ball{.p = {0, 0, 22.5}}};
    const std::vector<const Ball*> order = depth_order(balls);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], &balls[1]);
    EXPECT_EQ(order[1], &balls[3]);
    EXPECT_EQ(order[2], &balls[0]);
    EXPECT_EQ(order[3], &balls[2]);
}

TEST(Balls, SpinPicksTheSpriteFrame) {
    EXPECT_EQ(spin_frame(-1), 0u);
    EXPECT_EQ(spin_frame(0), 0u);
    EXPECT_EQ(spin_frame(2 * std::numbers::pi / 24 * 5.5), 5u);
    EXPECT_EQ(spin_frame(2 * std::numbers::pi + 1e-9), 0u);
    EXPECT_EQ(spin_frame(std::nan("")), 0u);
}

TEST(Scene, BallsBeyondTheRimAreDrawnBeforeItAndTheNearOnesAfter) {
    qel_test::on_fresh_thread([] {
        Game game = new_game(1, Difficulty::Medium);
        game.remaining = 0;  // no waiting ball
        game.balls = {Ball{.p = {0, 0, 12}}, Ball{.p = {0, 0, 22.5}, .fade = 0.5}};
        Painter painter = art(game, Image(kSheetId, {}));
        std::vector<canvas::DrawImage> images = images_of(painter);
        ASSERT_EQ(images.size(), 2u);
        // The one at 22.5 comes first (behind the rim), at half opacity.
        EXPECT_DOUBLE_EQ(images[0].opacity, 0.5);
        EXPECT_DOUBLE_EQ(images[1].opacity, 1);
        // Its shadow is at alpha 0.09.
        bool half_shadow = false;
        for (const DrawCommand& command : painter.commands) {
            if (command.tag != Tag::Fill) continue;
            const auto& paint = std::get<canvas::Fill>(command.payload).paint;
            if (const auto* colour = std::get_if<canvas::Color>(&paint.payload)) {
                const auto* rgba = std::get_if<canvas::Rgba>(&colour->payload);
                if (rgba && std::fabs(rgba->alpha - 0.09) < 1e-12) half_shadow = true;
            }
        }
        EXPECT_TRUE(half_shadow);
    });
}

TEST(Scene, WithoutTheSheetNoBallIsDrawnButEverythingElseIs) {
    qel_test::on_fresh_thread([] {
        Game game = new_game(1, Difficulty::Medium);
        game.balls = {Ball{.p = {0, 0, 12}}};
        Painter without = art(game, std::nullopt);
        EXPECT_TRUE(images_of(without).empty());
        EXPECT_FALSE(without.commands.empty());
        Painter with = art(game, Image(kSheetId, {}));
        EXPECT_EQ(images_of(with).size(), 2u);  // the ball and the waiting ball
    });
}

TEST(Scene, TextsFollowTheClockTheTurnAndTheLastBasket) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        struct Case {
            const char* name;
            void (*prepare)(Game&);
            std::vector<std::string> texts;
        };
        const Case cases[] = {
            {"before the first throw", [](Game&) {}, {"45", "Player 1", "0", "Swipe the ball toward the hoop"}},
            {"a clock of 29.2 shows 30",
             [](Game& g) {
                 g.remaining = 29.2;
                 g.running = true;
             },
             {"30", "Player 1", "0"}},
            {"just after a basket",
             [](Game& g) {
                 g.net_age = 0.1;
                 g.running = true;
                 g.scores[0] = 3;
             },
             {"45", "+1", "Player 1", "3"}},
            {"during the hand-over", [](Game& g) { g.transition = 0.5; }, {"45", "Player 1", "0"}},
            {"a finished match",
             [](Game& g) {
                 g.remaining = 0;
                 g.finished = true;
             },
             {"0", "Player 1", "0"}},
        };
        for (const Case& c : cases) {
            Game game = new_game(1, Difficulty::Medium);
            c.prepare(game);
            std::vector<std::string> shown;
            for (std::string text : texts_of(art(game, std::nullopt))) {
                shown.push_back(qel_localization::without_isolation_marks(text));
            }
            EXPECT_EQ(shown, c.texts) << c.name;
        }
    });
}

TEST(Scene, FourPlayersHangTheirTabsAtBothEdgesAndOnlyTheTurnIsOutlined) {
    qel_test::on_fresh_thread([] {
        Game game = new_game(4, Difficulty::Medium);
        game.turn = 2;
        game.running = true;
        Painter painter = art(game, std::nullopt, 300);
        // Visible 300: left 30, right 330. Tabs of the even seats at x 268, of the odd at x 22.
        std::vector<std::pair<double, double>> tabs;
        std::size_t outlines = 0;
        for (const DrawCommand& command : painter.commands) {
            const canvas::Shape* shape = nullptr;
            if (command.tag == Tag::Fill) shape = &std::get<canvas::Fill>(command.payload).shape;
            if (command.tag == Tag::Stroke) shape = &std::get<canvas::Stroke>(command.payload).shape;
            if (!shape) continue;
            const auto* rounded = std::get_if<canvas::Shape::RoundedRect>(&shape->payload);
            if (!rounded) continue;
            if (command.tag == Tag::Fill && rounded->radius == 19.5)
                tabs.emplace_back(rounded->rect.x, rounded->rect.y);
            if (command.tag == Tag::Stroke && rounded->radius == 20) ++outlines;
        }
        EXPECT_EQ(tabs, (std::vector<std::pair<double, double>>{{268, 12}, {22, 12}, {268, 55}, {22, 55}}));
        EXPECT_EQ(outlines, 1u);
    });
}

TEST(Scene, TheNetDrawsItsRingsAndStringsAndTheRimRestsAfterAShake) {
    Painter net;
    draw_net(net, Difficulty::Medium, true, 10);
    EXPECT_EQ(net.commands.size(), 8u + 7u);
    qel_test::on_fresh_thread([] {
        Game game = new_game(1, Difficulty::Hard);
        game.rim_age = 0.25;
        bool rim_at_rest = false;
        for (const DrawCommand& command : art(game, std::nullopt).commands) {
            if (command.tag != Tag::Stroke) continue;
            const auto* ellipse =
                std::get_if<canvas::Shape::Ellipse>(&std::get<canvas::Stroke>(command.payload).shape.payload);
            if (ellipse && std::fabs(ellipse->rect.y - (245 - 8 * 0.95)) < 1e-12) rim_at_rest = true;
        }
        EXPECT_TRUE(rim_at_rest);
    });
}

TEST(Tile, ShowsTheCourtFromItsCornerAtTheTilesScale) {
    qel_test::on_fresh_thread([] {
        Painter painter;
        draw_tile(painter, tile_game(), Image(kSheetId, {}), 120, 160);
        const canvas::Transform t = transforms_of(painter).at(0);
        EXPECT_DOUBLE_EQ(t.a, 0.5);
        EXPECT_DOUBLE_EQ(t.e, -30);
        EXPECT_DOUBLE_EQ(t.f, -60);
        // The held ball is drawn at the tile's swipe point.
        std::vector<canvas::DrawImage> images = images_of(painter);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NEAR(images[0].destination.x + images[0].destination.width / 2, 215, 1e-9);
        EXPECT_NEAR(images[0].destination.y + images[0].destination.height / 2, 220, 1e-9);
    });
}

TEST(Sheet, TheShippedBallSheetHoldsTwentyFourFramesOf192) {
    std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/basketball/ball.png", std::ios::binary);
    std::vector<unsigned char> head(24);
    file.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_EQ(file.gcount(), 24);
    auto word = [&](std::size_t at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    // The PNG header's width and height: eight frames across, three down.
    EXPECT_EQ(word(16), 8u * 192);
    EXPECT_EQ(word(20), 3u * 192);
}

TEST(BasketballArt, TheCourtFromTheCanvassKeptLayerIsTheCourtDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = new_game(2, Difficulty::Medium);
        game.running = true;
        game.balls.push_back(Ball{.p = {-1, 1, 12}, .v = {0.5, 8, 6}, .spin = 0.4});
        gamekit::test::LayeredCanvas canvas(420, 500);
        double width = 420;
        auto court = [&](canvas::Painter& painter, double w, double h) {
            draw_court_canvas(painter, game, std::nullopt, std::nullopt, 0, w, h);
        };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(court, width, 500), 0);
            EXPECT_EQ(canvas.frame_at(court, width, 500), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the court's and the two halves of the net's pictures painted", 3);
        game.step(0.25);
        two_frames("the clouds drifting and the ball flying before the kept court and net", 3);
        game.turn = 1;
        two_frames("the next player's turn: the court in its colours", 4);
        game.net_age = 0.2;
        two_frames("the net swinging at a score", 6);
        width = 400;
        // The court is painted anew for its new width; the net's halves, the same but moved by
        // whole pixels, are shown from their pictures moved.
        two_frames("the window resized", 7);
        EXPECT_GT(canvas.inked(), 150000);
    });
}

}  // namespace
}  // namespace basketball
