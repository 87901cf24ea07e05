#include "memory/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gamekit/canvas.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "gamekit_testing/stand_in_images.hpp"
#include "model_fixture.hpp"
#include "qel_test/fresh_thread.hpp"

namespace memory {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_test::on_fresh_thread;

constexpr std::uint64_t kFacesId = 501;
constexpr std::uint64_t kBackId = 502;

CardArt loaded_art() { return CardArt{Image(kFacesId, {}), Image(kBackId, {})}; }

std::vector<const canvas::DrawImage*> images(const canvas::Painter& painter) {
    std::vector<const canvas::DrawImage*> found;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* image = command.get_if<canvas::DrawImage>()) found.push_back(image);
    }
    return found;
}

int count_strokes(const canvas::Painter& painter) {
    int strokes = 0;
    for (const canvas::DrawCommand& command : painter.commands) strokes += command.get_if<canvas::Stroke>() != nullptr;
    return strokes;
}

canvas::Rect fill_rect(const canvas::DrawCommand& command) {
    return std::get<canvas::Rect>(command.get_if<canvas::Fill>()->shape.payload);
}

TEST(MemoryDraw, TheBoardOnTheSeatsTintWithEveryCardsBack) {
    on_fresh_thread([] {
        Play play = Play::opened(Match::create(4, 2));
        play.match.turn = 2;
        canvas::Painter painter;
        draw_board(painter, play, loaded_art(), 720, 520);
        ASSERT_GE(painter.commands.size(), 3u);
        EXPECT_TRUE(painter.commands[0].get_if<canvas::BeginLayer>());
        EXPECT_EQ(fill_rect(painter.commands[1]), (canvas::Rect{0, 0, 720, 520}));
        EXPECT_EQ(painter.commands[1].get_if<canvas::Fill>()->paint, canvas::Paint(BOARD_TINTS[2]));
        EXPECT_EQ(fill_rect(painter.commands[2]), (canvas::Rect{233, 6, 254, 508})) << "the panel";
        const auto drawn = images(painter);
        ASSERT_EQ(drawn.size(), kCards);
        for (const canvas::DrawImage* image : drawn) {
            EXPECT_EQ(image->image_id, kBackId);
            EXPECT_EQ(image->source, std::nullopt);
        }
        EXPECT_EQ(count_strokes(painter), 0) << "no highlight outside keyboard mode";
    });
}

TEST(MemoryDraw, TooSmallACanvasDrawsNothingAndMissingArtLeavesShadows) {
    on_fresh_thread([] {
        const Play play = Play::opened(Match::create(2, 2));
        for (auto [width, height] : {std::pair{27.0, 500.0}, std::pair{500.0, 43.0}, std::pair{0.0, 0.0}}) {
            canvas::Painter painter;
            draw_board(painter, play, loaded_art(), width, height);
            EXPECT_TRUE(painter.commands.empty()) << width << " × " << height;
        }
        canvas::Painter painter;
        draw_board(painter, play, CardArt{}, 720, 520);
        EXPECT_TRUE(images(painter).empty());
        // The layer of tint, panel, then per card save, transform, shadow, restore.
        EXPECT_EQ(painter.commands.size(), 2 + 2 + 4 * kCards);
    });
}

TEST(MemoryDraw, TurningCardsLieAboveRestingOnesAndGoneCardsAreSkipped) {
    on_fresh_thread([] {
        Play play = Play::opened(Match::create(2, 2));
        play.match.reveal(20);
        play.flip[20] = 0.75;
        play.flip[21] = 0.25;
        const std::uint64_t gone = 0;
        play.collect[gone] = kCollectGone;
        play.keyboard_mode = true;
        play.selection = gone;
        canvas::Painter painter;
        draw_board(painter, play, loaded_art(), 720, 520);
        const auto drawn = images(painter);
        ASSERT_EQ(drawn.size(), kCards - 1);
        EXPECT_EQ(count_strokes(painter), 0) << "no highlight on a card that left the board";
        // Cards 20 and 21 turn: drawn after every resting card (29 included), in card order. Card 20
        // is past half a turn and shows its face tile; card 21 still shows its back.
        const canvas::DrawImage* twenty = drawn[drawn.size() - 2];
        EXPECT_EQ(twenty->image_id, kFacesId);
        const std::uint8_t face = play.match.cells[20];
        EXPECT_EQ(twenty->source, (canvas::Rect{128.0 * (face % 4), 128.0 * (face / 4), 128, 128}));
        EXPECT_EQ(drawn.back()->image_id, kBackId);
        const Layout layout = Layout::of(720, 520);
        const CardPose pose = card_pose(play, layout, 720, 520, 21);
        EXPECT_EQ(drawn.back()->destination,
                  (canvas::Rect{-pose.width / 2, -pose.height / 2, pose.width, pose.height}));
    });
}

TEST(MemoryDraw, TheHighlightSitsOnTheSelectedCell) {
    on_fresh_thread([] {
        Play play = Play::opened(Match::create(2, 2));
        play.keyboard_mode = true;
        play.selection = 3;
        canvas::Painter painter;
        draw_board(painter, play, loaded_art(), 720, 520);
        ASSERT_EQ(count_strokes(painter), 1);
        for (const canvas::DrawCommand& command : painter.commands) {
            if (const auto* stroke = command.get_if<canvas::Stroke>()) {
                const auto& shape = std::get<canvas::Shape::RoundedRect>(stroke->shape.payload);
                EXPECT_EQ(shape.radius, 8);
                EXPECT_EQ(shape.rect, (canvas::Rect{235, 6 + 63.5 + 2, 59.5, 59.5}));
                EXPECT_EQ(stroke->style.width, 2);
                EXPECT_EQ(stroke->paint, canvas::Paint(kSelectionHighlight));
            }
        }
    });
}

TEST(MemoryDraw, PosesFlipTiltAndFlyToTheCollectorsSide) {
    Play play = Play::opened(Match::create(4, 2));
    const Layout layout = Layout::of(720, 520);
    const CardPose resting = card_pose(play, layout, 720, 520, 5);
    EXPECT_DOUBLE_EQ(resting.centre_x, 233 + 2.5 * 63.5);
    EXPECT_DOUBLE_EQ(resting.centre_y, 6 + 1.5 * 63.5);
    EXPECT_DOUBLE_EQ(resting.height, 63.5 * 0.83);
    EXPECT_DOUBLE_EQ(resting.width, resting.height);
    EXPECT_FALSE(resting.face_up);

    play.flip[5] = 0.5;
    const CardPose edge_on = card_pose(play, layout, 720, 520, 5);
    EXPECT_NEAR(edge_on.width, edge_on.height * 0.02, 1e-9) << "a sliver at half turn";
    EXPECT_DOUBLE_EQ(edge_on.height, 63.5 * 0.83 * 1.3);
    EXPECT_TRUE(edge_on.face_up);

    for (std::uint64_t card : {0u, 1u, 2u, 16u, 29u}) {
        EXPECT_EQ(card_pose(play, layout, 720, 520, card).tilt, static_cast<double>((14 * card) % 17) - 8);
    }
    EXPECT_EQ(card_pose(play, layout, 720, 520, 0).tilt, -8);
    EXPECT_EQ(card_pose(play, layout, 720, 520, 1).tilt, 6);

    // In the middle at 1.8, then off: down for seats 0 and 3, up for 1 and 2.
    play.flip[5] = 1;
    play.collect[5] = kCollectMiddle;
    const CardPose middle = card_pose(play, layout, 720, 520, 5);
    EXPECT_DOUBLE_EQ(middle.centre_x, 360 + 63.5 * 0.5 * 0.35);
    EXPECT_DOUBLE_EQ(middle.centre_y, 260);
    play.collect[5] = kCollectGone;
    for (std::size_t seat = 0; seat < 4; ++seat) {
        play.collector[5] = seat;
        const CardPose off = card_pose(play, layout, 720, 520, 5);
        const bool down = seat == 0 || seat == 3;
        EXPECT_EQ(off.centre_y > 520, down) << seat;
        EXPECT_EQ(off.centre_y < 0, !down) << seat;
    }
}

TEST(MemoryDraw, AFinishedMatchCelebratesAndTheStatusTurnsWhite) {
    on_fresh_thread([] {
        Play play = Play::opened(Match::create(2, 2));
        EXPECT_EQ(status_color(play.match), gamekit::PLAYER_COLORS[0]);
        play.match.turn = 1;
        EXPECT_EQ(status_color(play.match), gamekit::PLAYER_COLORS[1]);

        canvas::Painter running;
        paint_board(running, play, loaded_art(), 720, 520);
        for (std::size_t pair = 0; pair < kPairs; ++pair) testing::collect_next_pair(play.match);
        play.collect.fill(kCollectGone);
        play.celebration = 1;
        canvas::Painter finished;
        paint_board(finished, play, loaded_art(), 720, 520);
        EXPECT_GT(finished.commands.size(), 100u) << "confetti over the emptied board";
        EXPECT_EQ(status_color(play.match), (Rgba{1, 1, 1, 1}));
    });
}

TEST(MemoryDraw, TheHomeTileShowsTheBannerOnceLoaded) {
    on_fresh_thread([] {
        canvas::Painter bare;
        draw_home_art(bare, std::nullopt, 200, 150);
        ASSERT_EQ(bare.commands.size(), 1u);
        EXPECT_EQ(bare.commands[0].get_if<canvas::Fill>()->paint, canvas::Paint(kScreenBackground));
        canvas::Painter with_banner;
        draw_home_art(with_banner, Image(kBackId, {}), 200, 150);
        const auto drawn = images(with_banner);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0]->destination, (canvas::Rect{0, 0, 200, 150}));
    });
}

TEST(MemoryDraw, TheBoardFromTheCanvassKeptLayerIsTheBoardDrawnWhole) {
    on_fresh_thread([] {
        const gamekit::test::StandInImages art{
            {kFacesId, 4 * static_cast<int>(kFaceTile), 4 * static_cast<int>(kFaceTile)},
            {kBackId, 96, 96, 0xc04050ff}};
        Play play = Play::opened(Match::create(2, 5));
        play.flip[3] = 0.4;
        gamekit::test::LayeredCanvas canvas(360, 260);
        auto board = [&](canvas::Painter& painter, double width, double height) {
            paint_board(painter, play, loaded_art(), width, height);
        };
        double width = 360;
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame_at(board, width, 260), 0);
            EXPECT_EQ(canvas.frame_at(board, width, 260), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the table and the still cards painted", 1);
        play.flip[3] = 0.7;
        two_frames("the turning card drawn over them: kept", 1);
        play.flip[3] = 1;
        play.flip[9] = 0.2;
        two_frames("another card lifted from the table: painted anew", 2);
        play.match.turn = 1;
        two_frames("the turn passed, the tint changed: painted anew", 3);
        width = 320;
        two_frames("the window resized: painted anew", 4);
        EXPECT_GT(canvas.inked(), 80000);
    });
}

}  // namespace
}  // namespace memory
