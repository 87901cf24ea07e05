#include "fruitmerge/draw.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_test/fresh_thread.hpp"

namespace fruitmerge {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_core::image::Image;

constexpr std::uint64_t kSheetId = 7;

std::vector<canvas::DrawImage> images_of(const canvas::Painter& painter) {
    std::vector<canvas::DrawImage> images;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* image = command.get_if<canvas::DrawImage>()) images.push_back(*image);
    }
    return images;
}

Game busy_game() {
    Game game = Game::create(3);
    game.fruits = {Fruit{.kind = 4, .p = {200, 800}}, Fruit{.kind = 9, .p = {500, 700}, .merge_age = 0}};
    game.bursts = {{{300, 300}, 5, 0.1}};
    return game;
}

TEST(FruitDrawing, FruitsNeedTheSheetTheRestDrawsWithout) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        canvas::Painter bare;
        draw_board(busy_game(), bare, std::nullopt, 800, 1000);
        EXPECT_TRUE(images_of(bare).empty());
        EXPECT_GT(bare.commands.size(), 60u);

        canvas::Painter drawn;
        draw_board(busy_game(), drawn, Image(kSheetId, {}), 800, 1000);
        // The three coming fruits, the one in hand, the two in the jar and the legend's eleven.
        std::vector<canvas::DrawImage> images = images_of(drawn);
        ASSERT_EQ(images.size(), 3u + 1 + 2 + 11);
        // The fruit in hand is see-through while the drop lock runs.
        EXPECT_DOUBLE_EQ(images[3].opacity, 0.65);
        // Kind 9 sits in column 1 of row 2; a fruit just made by a merge starts at 80 % size.
        const canvas::DrawImage& fresh = images[5];
        EXPECT_EQ(fresh.source, std::optional<canvas::Rect>(canvas::Rect{256, 512, 256, 256}));
        Mapping map = mapping_of(800, 1000);
        EXPECT_NEAR(fresh.destination.width, 0.8 * SIZES[9] * map.scale, 1e-9);
    });
}

TEST(FruitDrawing, AFinishedGameShowsNeitherGuideNorFruitInHand) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = busy_game();
        canvas::Painter running;
        draw_board(game, running, Image(kSheetId, {}), 800, 1000);
        game.finished = true;
        canvas::Painter finished;
        draw_board(game, finished, Image(kSheetId, {}), 800, 1000);
        EXPECT_EQ(images_of(running).size(), images_of(finished).size() + 1);
        EXPECT_EQ(running.commands.size(), finished.commands.size() + 24 + 4);
    });
}

TEST(FruitDrawing, TheBoardFitsTheCanvasEitherWay) {
    // Wide: the height decides the scale; tall: the width. The line stays at 0.305 of the height.
    Mapping wide = mapping_of(2000, 800);
    EXPECT_DOUBLE_EQ(wide.scale, 0.555 * 800 / 903);
    EXPECT_DOUBLE_EQ(wide.left, (2000 - 731 * wide.scale) / 2);
    EXPECT_DOUBLE_EQ(wide.top, 0.305 * 800);
    Mapping tall = mapping_of(400, 1600);
    EXPECT_DOUBLE_EQ(tall.scale, 0.909 * 400 / 731);
    EXPECT_DOUBLE_EQ(tall.left, (400 - 731 * tall.scale) / 2);
}

TEST(FruitDrawing, TheTileIsTheAccentWithFourFruitsOnceTheSheetHasLoaded) {
    canvas::Painter before;
    draw_home_tile(before, std::nullopt, 200, 100);
    EXPECT_EQ(before.commands.size(), 1u);
    canvas::Painter after;
    draw_home_tile(after, Image(kSheetId, {}), 200, 100);
    std::vector<canvas::DrawImage> images = images_of(after);
    ASSERT_EQ(images.size(), 4u);
    // Radii follow the width alone: kind 10 reaches past the tile's top and bottom.
    EXPECT_DOUBLE_EQ(images[0].destination.width, 2 * 0.34 * 200);
    EXPECT_EQ(images[0].source, std::optional<canvas::Rect>(canvas::Rect{512, 512, 256, 256}));
}

}  // namespace
TEST(FruitDrawing, TheJarAndTheBandsFromTheCanvassKeptLayersAreThemDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = busy_game();
        gamekit::test::LayeredCanvas canvas(240, 300);
        double width = 240;
        auto jar = [&](canvas::Painter& painter, double w, double h) { draw_board(game, painter, std::nullopt, w, h); };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(jar, width, 300), 0);
            EXPECT_EQ(canvas.frame_at(jar, width, 300), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        // The jar, the band of scores, buttons and coming fruit, and the legend.
        two_frames("the first frames: the jar and the two bands painted", 3);
        if (!game.fruits.empty()) game.fruits.front().p.y += 3;
        two_frames("a fruit fallen: all kept", 3);
        game.score += 40;
        two_frames("the score raised: its band painted anew", 4);
        game.swept = !game.swept;
        two_frames("the sweep spent: its band painted anew", 5);
        width = 220;
        two_frames("the window resized: all painted anew", 8);
        EXPECT_GT(canvas.inked(), 40000);
    });
}

}  // namespace fruitmerge
