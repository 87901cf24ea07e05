#include "breakout/draw.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "qel_test/fresh_thread.hpp"

namespace breakout {
namespace {

namespace canvas = qel_pieces::canvas;

const LaunchHints kHints{"TAP TO LAUNCH", "DRAG TO MOVE PADDLE"};

std::vector<const canvas::DrawText*> texts(const canvas::Painter& painter) {
    std::vector<const canvas::DrawText*> found;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* text = command.get_if<canvas::DrawText>()) found.push_back(text);
    }
    return found;
}

const canvas::Rect* rect_of(const canvas::DrawCommand& command) {
    const canvas::Shape* shape = nullptr;
    if (const auto* fill = command.get_if<canvas::Fill>()) shape = &fill->shape;
    if (const auto* stroke = command.get_if<canvas::Stroke>()) shape = &stroke->shape;
    if (shape == nullptr) return nullptr;
    if (const auto* rounded = std::get_if<canvas::Shape::RoundedRect>(&shape->payload)) return &rounded->rect;
    if (const auto* ellipse = std::get_if<canvas::Shape::Ellipse>(&shape->payload)) return &ellipse->rect;
    return std::get_if<canvas::Rect>(&shape->payload);
}

Rgba colour_of(const canvas::DrawCommand& command) {
    const auto* fill = command.get_if<canvas::Fill>();
    return std::get<canvas::Color>(fill->paint.payload).resolve();
}

// A game with every brick knocked out but `index`, on a 400 × 700 field.
Game lone_brick(std::size_t index, Brick brick) {
    Game game = Game::create(1);
    for (Brick& other : game.bricks) other.hp = 0;
    game.bricks[index] = brick;
    return game;
}

// The wall's commands without the marks of its rows' layers (checked on their own).
void paint_wall(const Game& game, canvas::Painter& painter) {
    paint_bricks(game, painter);
    std::erase_if(painter.commands, [](const canvas::DrawCommand& command) {
        return command.get_if<canvas::BeginLayer>() != nullptr || command.get_if<canvas::EndLayer>() != nullptr;
    });
}

TEST(BreakoutDraw, BackgroundIsAGradientAndAGlow) {
    canvas::Painter painter;
    paint_background(painter, 800, 600);
    ASSERT_EQ(painter.commands.size(), 2u);
    const auto* fill = painter.commands[1].get_if<canvas::Fill>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->paint.tag, canvas::Paint::Tag::Radial);
    EXPECT_EQ(*rect_of(painter.commands[1]), (canvas::Rect{120, 50, 560, 560}));
}

TEST(BreakoutDraw, TheControlZoneNeedsRoom) {
    Game game = lone_brick(0, {kNoPower, 0, 1});
    canvas::Painter zone;
    paint_wall(game, zone);
    EXPECT_EQ(zone.commands.size(), 3u);
    EXPECT_EQ(*rect_of(zone.commands[0]), (canvas::Rect{1, 343, 398, 356}));

    for (double w : {4.0, 0.0}) {
        Game narrow = Game::create(1);
        for (Brick& brick : narrow.bricks) brick.power = kNoPower;
        narrow.resize(w, 700);
        canvas::Painter painter;
        paint_wall(narrow, painter);
        EXPECT_EQ(painter.commands.size(), 80u * 3) << "only the bricks, no panel, at width " << w;
    }
}

TEST(BreakoutDraw, BricksDarkenByTheHitsTheyCanStillTake) {
    struct Case {
        std::uint8_t hp, max_hp;
        double shade;
        std::size_t commands;
    };
    for (const Case& c : {Case{3, 3, 0.35, 4}, Case{2, 3, 0.175, 4}, Case{1, 3, 0, 4}, Case{1, 1, 0, 3}}) {
        Game game = lone_brick(0, {kNoPower, c.hp, c.max_hp});
        game.resize(4, 700);  // no zone panel
        canvas::Painter painter;
        paint_wall(game, painter);
        ASSERT_EQ(painter.commands.size(), c.commands) << int(c.hp) << "/" << int(c.max_hp);
        Rgba body = colour_of(painter.commands[0]);
        EXPECT_NEAR(body.red, 0.9 - c.shade, 1e-12);
        EXPECT_NEAR(body.green, std::max(0.2 - c.shade, 0.0), 1e-12);
    }
}

TEST(BreakoutDraw, CarriersShowTheirBandOutlineAndIcon) {
    const std::size_t icon_commands[] = {3, 3, 1, 2, 10};
    for (std::uint8_t kind = 0; kind < kPowerKindCount; ++kind) {
        Game game = lone_brick(12, {kind, 1, 1});
        game.resize(4, 700);
        canvas::Painter painter;
        paint_wall(game, painter);
        EXPECT_EQ(painter.commands.size(), 3 + 2 + icon_commands[kind]) << int(kind);
    }
    Game none = lone_brick(12, {kNoPower, 1, 1});
    none.resize(4, 700);
    canvas::Painter painter;
    paint_wall(none, painter);
    EXPECT_EQ(painter.commands.size(), 3u);
}

TEST(BreakoutDraw, TimerPillsComboBadgeAndLaunchHints) {
    Game game = Game::create(1);
    canvas::Painter waiting;
    paint_moving(game, waiting, kHints);
    std::vector<const canvas::DrawText*> hints = texts(waiting);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0]->text, "TAP TO LAUNCH");
    EXPECT_EQ(hints[0]->y, 370);
    EXPECT_EQ(hints[1]->text, "DRAG TO MOVE PADDLE");

    game.launch();
    game.slow_timer = 6.5;
    canvas::Painter slow;
    paint_moving(game, slow, kHints);
    ASSERT_EQ(texts(slow).size(), 1u) << "no hints once launched; the slow pill's label";
    EXPECT_EQ(texts(slow)[0]->text, "S");
    EXPECT_EQ(texts(slow)[0]->x, 21);

    game.slow_timer = 0;
    game.wide_timer = 7;
    game.fire_timer = 4;
    game.combo = 9;
    canvas::Painter busy;
    paint_moving(game, busy, kHints);
    std::vector<const canvas::DrawText*> labels = texts(busy);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->text, "W");
    EXPECT_EQ(labels[1]->text, "★");
    EXPECT_EQ(labels[1]->x, 90 + 13);
    EXPECT_EQ(labels[2]->text, "x4");

    game.combo = 1;
    game.game_over = true;
    game.launched = false;
    canvas::Painter over;
    paint_moving(game, over, kHints);
    EXPECT_EQ(texts(over).size(), 2u) << "the two pills only: no badge at 1, no hints after the game";
}

TEST(BreakoutDraw, BallsTakeTheFireLookOverTheSlowOne) {
    canvas::Painter both;
    paint_ball(both, 5, 5, 10, 20);
    ASSERT_EQ(both.commands.size(), 3u);
    EXPECT_EQ(*rect_of(both.commands[0]), (canvas::Rect{10 - 17.5, 20 - 17.5, 35, 35}));
    EXPECT_EQ(colour_of(both.commands[2]).blue, 0.3);
    canvas::Painter plain;
    paint_ball(plain, 0, 0, 10, 20);
    EXPECT_EQ(colour_of(plain.commands[2]).blue, 1);
    EXPECT_NEAR(colour_of(plain.commands[0]).alpha, 0.45 * 0.22, 1e-12);
}

TEST(BreakoutDraw, LivesAreDotsCentredInTheDisplay) {
    canvas::Painter five;
    paint_lives(five, 62, 22, 5);
    ASSERT_EQ(five.commands.size(), 5u);
    EXPECT_EQ(*rect_of(five.commands[0]), (canvas::Rect{-2, 6, 10, 10}));
    EXPECT_EQ(rect_of(five.commands[4])->x + 10, 64) << "66 wide, centred: the outer dots are cut by 2";
    for (std::int32_t none : {0, -1}) {
        canvas::Painter empty;
        paint_lives(empty, 62, 22, none);
        EXPECT_TRUE(empty.commands.empty());
    }
}

TEST(BreakoutDraw, TheHomeTileIsTheSameEveryTime) {
    Game demo = demo_game();
    EXPECT_EQ(demo.paddle_y, 233);
    EXPECT_EQ(demo.ball, (Ball{156.8, 187, 120, -280}));
    EXPECT_EQ(demo.level, 2);
    EXPECT_EQ(demo.bricks[0].max_hp, 2);
    EXPECT_EQ(demo.destroyed_bricks(), 24u);
    EXPECT_EQ(demo.bricks[26].power, static_cast<std::uint8_t>(PowerKind::Multi));
    EXPECT_EQ(demo.wall_hint.side, WallSide::None) << "the ball meets the top first";

    canvas::Painter first;
    tile_scene(first, 140, 160);
    canvas::Painter second;
    tile_scene(second, 140, 160);
    EXPECT_EQ(first.commands, second.commands);
    EXPECT_TRUE(first.commands.front().get_if<canvas::Save>());
    const auto* scale = first.commands[1].get_if<canvas::Transform>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(texts(first).size(), 1u) << "the combo badge, no launch hints";

    canvas::Painter tiny;
    tile_scene(tiny, 3, 100);
    EXPECT_TRUE(tiny.commands.empty());
}

TEST(BreakoutDraw, TheWallFromTheCanvassKeptLayersIsTheWallDrawnWhole) {
    qel_test::on_fresh_thread([] {
        Game game = Game::create(1);
        game.resize(400, 700);
        gamekit::test::LayeredCanvas canvas(400, 700);
        auto wall = [&](canvas::Painter& painter, double, double) { paint_bricks(game, painter); };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame(wall), 0);
            EXPECT_EQ(canvas.frame(wall), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the zone and every row painted", kRows + 1);
        game.bricks[3 * kColumns + 4].hp = 0;
        two_frames("a brick broken: its row painted anew", kRows + 2);
        game.bricks[6 * kColumns].max_hp = 3;
        game.bricks[6 * kColumns].hp = 2;
        two_frames("a brick cracked: its row painted anew", kRows + 3);
        EXPECT_GT(canvas.inked(), 20000);
    });
}

}  // namespace
}  // namespace breakout
