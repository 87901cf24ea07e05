#include <gtest/gtest.h>

#include <cstdint>

#include "gamekit_testing/layered_frames.hpp"
#include "matchthree/screen.hpp"
#include "matchthree/theme/jewels.hpp"
#include "matchthree/theme/stones.hpp"
#include "qel_test/fresh_thread.hpp"

namespace matchthree {
namespace {

TEST(MatchThreeBoard, TheTilesFromTheCanvassKeptLayerAreTheTilesDrawnWhole) {
    qel_test::on_fresh_thread([] {
        for (const theme::BoardTheme* look : {&theme::jewels::THEME, &theme::stones::THEME}) {
            SCOPED_TRACE(look == &theme::jewels::THEME ? "jewels" : "stones");
            Game game = Game::new_level(3, 0x5eed);
            const fx::Ambient effects;
            const fx::Fx bursts;
            double clock = 0.5;
            std::size_t cursor = 10;
            gamekit::test::LayeredCanvas canvas(300, 320);
            auto board = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
                draw_board(BoardScene{.game = game,
                                      .look = *look,
                                      .stones = look == &theme::stones::THEME,
                                      .clock = clock,
                                      .cursor = cursor,
                                      .effects = effects,
                                      .bursts = bursts},
                           painter, width, height);
            };
            double width = 300;
            std::uint64_t painted = canvas.repaints();
            auto two_frames = [&](const char* what, std::uint64_t repaints) {
                SCOPED_TRACE(what);
                EXPECT_EQ(canvas.frame_at(board, width, 320), 0);
                EXPECT_EQ(canvas.frame_at(board, width, 320), 0);
                EXPECT_EQ(canvas.repaints() - painted, repaints);
            };
            two_frames("the first frames: the frame and the tiles painted", 1);
            clock += 0.3;
            two_frames("the candies twinkling over them: kept", 1);
            cursor = 11;
            two_frames("the cursor moved: painted anew", 2);
            game.frost[20] = 2;
            two_frames("ice laid: painted anew", 3);
            width = 280;
            two_frames("the window resized: painted anew", 4);
            EXPECT_GT(canvas.inked(), 60000);
        }
    });
}

}  // namespace
}  // namespace matchthree
