#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "gamekit_testing/layered_frames.hpp"
#include "matchthree/helpers.hpp"
#include "matchthree/screen.hpp"
#include "matchthree/theme/jewels.hpp"
#include "matchthree/theme/stones.hpp"
#include "qel_test/fresh_thread.hpp"

namespace matchthree {
namespace {

// The layers of a list, each with its marks.
std::vector<std::vector<qel_pieces::canvas::DrawCommand>> layers_of(const qel_pieces::canvas::Painter& painter) {
    std::vector<std::vector<qel_pieces::canvas::DrawCommand>> layers;
    bool inside = false;
    for (const qel_pieces::canvas::DrawCommand& command : painter.commands) {
        if (command.get_if<qel_pieces::canvas::BeginLayer>()) {
            layers.emplace_back();
            inside = true;
        }
        if (inside) layers.back().push_back(command);
        if (command.get_if<qel_pieces::canvas::EndLayer>()) inside = false;
    }
    return layers;
}

const char* name_of(const theme::BoardTheme* look) { return look == &theme::jewels::THEME ? "jewels" : "stones"; }

TEST(MatchThreeBoard, TheTilesFromTheCanvassKeptLayerAreTheTilesDrawnWhole) {
    qel_test::on_fresh_thread([] {
        for (const theme::BoardTheme* look : {&theme::jewels::THEME, &theme::stones::THEME}) {
            SCOPED_TRACE(name_of(look));
            Game game = Game::new_level(3, 0x5eed);
            const fx::Ambient effects;
            const fx::Fx bursts;
            double clock = 0.5;
            std::size_t cursor = 10;
            gamekit::test::LayeredCanvas canvas(300, 320);
            // Reduced motion: the candies stand still, so what is painted anew is what the test changes.
            auto board = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
                draw_board(BoardScene{.game = game,
                                      .look = *look,
                                      .still = true,
                                      .stones = look == &theme::stones::THEME,
                                      .clock = clock,
                                      .cursor = cursor,
                                      .effects = effects,
                                      .bursts = bursts},
                           painter, width, height);
            };
            double width = 300;
            std::uint64_t painted = canvas.repaints();
            auto two_frames = [&](const char* what) {
                SCOPED_TRACE(what);
                EXPECT_EQ(canvas.frame_at(board, width, 320), 0);
                EXPECT_EQ(canvas.frame_at(board, width, 320), 0);
                std::uint64_t now = canvas.repaints() - painted;
                painted = canvas.repaints();
                return now;
            };
            // Candies standing still look alike wherever they lie: one picture per kind of candy.
            const std::uint64_t every_layer = two_frames("the first frames: the board and every kind of candy painted");
            EXPECT_GT(every_layer, 20u);
            clock += 0.3;
            EXPECT_EQ(two_frames("the clock moved: kept"), 0u);
            cursor = 11;
            EXPECT_EQ(two_frames("the cursor moved: the tiles painted anew"), 1u);
            game.frost[20] = 2;
            EXPECT_EQ(two_frames("ice laid: the tiles painted anew"), 1u);
            width = 280;
            EXPECT_EQ(two_frames("the window resized: everything painted anew"), every_layer);
            EXPECT_GT(canvas.inked(), 60000);
        }
    });
}

// On a board whose cells are a whole number of pixels across, the tiles of a colour and the parts
// of the jewels of a colour share their pictures: the first frames paint those once per kind
// rather than once per cell, each frame is the frame drawn whole, and a cursor moved paints the
// board's picture anew from the kept tiles' pictures, no tile's.
TEST(MatchThreeBoard, OnCellsWholePixelsApartAlikePartsShareTheirPictures) {
    qel_test::on_fresh_thread([] {
        for (const theme::BoardTheme* look : {&theme::jewels::THEME, &theme::stones::THEME}) {
            SCOPED_TRACE(name_of(look));
            const Game game = Game::new_level(0, 0x5eed);
            const fx::Ambient effects;
            const fx::Fx bursts;
            std::size_t cursor = 10;
            // 584 pixels leave a board of 560, seven cells of 80.
            gamekit::test::LayeredCanvas canvas(584, 584);
            ASSERT_EQ(board_geometry(584, 584).cell, 80);
            auto board = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
                draw_board(BoardScene{.game = game,
                                      .look = *look,
                                      .still = true,
                                      .stones = look == &theme::stones::THEME,
                                      .clock = 0.5,
                                      .cursor = cursor,
                                      .effects = effects,
                                      .bursts = bursts},
                           painter, width, height);
            };
            EXPECT_EQ(canvas.frame(board), 0);
            EXPECT_EQ(canvas.frame(board), 0);
            // The board's picture, one per tile colour, and each jewel's whole picture, but the two
            // parts it is painted from only once per colour of the six.
            if (look == &theme::jewels::THEME) {
                EXPECT_LE(canvas.repaints(), 1 + 2 + kCells + 2 * 6);
            }
            const std::uint64_t painted = canvas.repaints();
            cursor = 11;
            EXPECT_EQ(canvas.frame(board), 0);
            EXPECT_EQ(canvas.frame(board), 0);
            EXPECT_EQ(canvas.repaints() - painted, 1u) << "the cursor moved: only the board's picture painted anew";
            EXPECT_GT(canvas.inked(), 300000);
        }
    });
}

// A jewel's shimmer swells its glow in every frame; its halo is drawn where the jewel shows, so its
// kept picture stays: once the shimmer plays, no frame paints a picture anew (the clock held, so
// that no facet steps), and each frame is the frame drawn whole.
TEST(MatchThreeBoard, AShimmerSwellsItsJewelsGlowWithoutPaintingItsPictureAnew) {
    qel_test::on_fresh_thread([] {
        const Game game = Game::new_level(0, 0x5eed);
        fx::Ambient effects;
        effects.intensity = 1;
        fx::Shimmer shimmer;
        shimmer.cell = 24;
        shimmer.x = 3.5;
        shimmer.y = 3.5;
        shimmer.r = shimmer.a = 1;
        shimmer.age = 0.5;
        shimmer.duration = 4;
        effects.shimmers.push_back(shimmer);
        const fx::Fx bursts;
        gamekit::test::LayeredCanvas canvas(584, 584);
        auto board = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
            draw_board(BoardScene{.game = game,
                                  .look = theme::jewels::THEME,
                                  .clock = 2.5,
                                  .cursor = kCells,
                                  .effects = effects,
                                  .bursts = bursts},
                       painter, width, height);
        };
        ASSERT_EQ(canvas.frame(board), 0);
        ASSERT_EQ(canvas.frame(board), 0);
        const std::uint64_t painted = canvas.repaints();
        for (int n = 0; n < 30; ++n) {
            effects.shimmers.front().age += 1.0 / 60;
            ASSERT_EQ(canvas.frame(board), 0) << "frame " << n;
        }
        EXPECT_EQ(canvas.repaints(), painted) << "a picture painted anew while the glow swelled";
    });
}

// A game at 60 frames a second, each frame through the layers the canvas keeps beside the same frame
// drawn whole: the board idling with its twinkles, shimmers or tide, then a swap and the clears and
// falls it sets off. Idle, most of the candies are shown from their pictures.
TEST(MatchThreeBoard, FramesOfPlayThroughKeptLayersAreTheFramesDrawnWhole) {
    qel_test::on_fresh_thread([] {
        for (const theme::BoardTheme* look : {&theme::jewels::THEME, &theme::stones::THEME}) {
            SCOPED_TRACE(name_of(look));
            const bool stones = look == &theme::stones::THEME;
            const Theme theme = stones ? Theme::Stones : Theme::Jewels;
            Game game = Game::new_level(0, 0x5eed);
            fx::Ambient effects;
            fx::set_calm(effects, stones);
            fx::Fx bursts;
            bursts.calm = stones;
            std::optional<std::vector<IdleCandy>> candies = idle_candies(game, 0, kCells, theme);
            const MoveStep* step = nullptr;
            double step_time = 0;
            double clock = 0;
            gamekit::test::LayeredCanvas canvas(320, 320);
            auto board = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
                draw_board(BoardScene{.game = game,
                                      .step = step,
                                      .step_time = step_time,
                                      .look = *look,
                                      .stones = stones,
                                      .clock = clock,
                                      .cursor = kCells,
                                      .effects = effects,
                                      .bursts = bursts},
                           painter, width, height);
            };
            std::vector<std::vector<qel_pieces::canvas::DrawCommand>> last;
            std::size_t changed = 0, layers = 0;
            auto frame = [&] {
                clock += 1.0 / 60;
                fx::tick(effects, candies, 1.0 / 60, 7);
                fx::update(bursts, 1.0 / 60);
                qel_pieces::canvas::Painter painter;
                board(painter, 320, 320);
                auto now = layers_of(painter);
                for (const auto& layer : now)
                    changed += std::find(last.begin(), last.end(), layer) == last.end() ? 1 : 0;
                layers += now.size();
                last = std::move(now);
                return canvas.frame(board);
            };
            // Long enough for the first shimmers to start and the first wave to come in.
            for (int n = 0; n < 90; ++n) {
                clock += 1.0 / 60;
                fx::tick(effects, candies, 1.0 / 60, 7);
            }
            ASSERT_EQ(frame(), 0) << "the first frame";
            changed = layers = 0;
            for (int n = 0; n < 30; ++n) ASSERT_EQ(frame(), 0) << "idle frame " << n;
            // An idle frame draws anew a small part of the board's layers: the jewels' facets each
            // step at their own moment, a stone's wetness moves in steps.
            const double share = static_cast<double>(changed) / static_cast<double>(layers);
            EXPECT_GT(layers / 30, stones ? 45u : 140u);
            EXPECT_LT(share, stones ? 0.25 : 0.15);

            auto swap = game.find_move();
            ASSERT_TRUE(swap.has_value());
            Game after = game;
            SwapResult result = after.resolve_swap(swap->first, swap->second);
            ASSERT_GE(result.steps.size(), 3u);
            std::vector<MoveStepKind> kinds;
            for (const MoveStep& played : result.steps) {
                step = &played;
                kinds.push_back(played.kind);
                for (step_time = 0; step_time < step_duration(played.kind, false); step_time += 1.0 / 30) {
                    ASSERT_EQ(frame(), 0) << "step " << kinds.size() << " at " << step_time;
                }
            }
            EXPECT_EQ(kinds.front(), MoveStepKind::Swap);
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), MoveStepKind::Clear), kinds.end());
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), MoveStepKind::Fall), kinds.end());
            step = nullptr;
            game = after;
            candies = idle_candies(game, 0, kCells, theme);
            for (int n = 0; n < 10; ++n) ASSERT_EQ(frame(), 0) << "idle again, frame " << n;
            EXPECT_GT(canvas.inked(), 70000);
        }
    });
}

// Through a fall, each candy is its picture at rest in its cell, shown where the smooth fall has it
// and swollen by the jewels' wobble (every jewel wobbles; only the stones that fall move): after the
// first frames nothing is painted anew (the clock held, so that no facet steps), and every frame is
// the frame drawn whole.
TEST(MatchThreeBoard, AFallShowsEveryCandyFromItsPictureWhereTheFallHasIt) {
    qel_test::on_fresh_thread([] {
        for (const theme::BoardTheme* look : {&theme::jewels::THEME, &theme::stones::THEME}) {
            SCOPED_TRACE(name_of(look));
            const bool stones = look == &theme::stones::THEME;
            Game game = Game::new_level(0, 0x5eed);
            auto swap = game.find_move();
            ASSERT_TRUE(swap.has_value());
            SwapResult result = game.resolve_swap(swap->first, swap->second);
            auto fall = std::find_if(result.steps.begin(), result.steps.end(),
                                     [](const MoveStep& s) { return s.kind == MoveStepKind::Fall; });
            ASSERT_NE(fall, result.steps.end());
            const fx::Ambient effects;
            const fx::Fx bursts;
            double step_time = 0;
            auto board = [&](qel_pieces::canvas::Painter& painter, double width, double height) {
                draw_board(BoardScene{.game = game,
                                      .step = &*fall,
                                      .step_time = step_time,
                                      .look = *look,
                                      .stones = stones,
                                      .clock = 2.5,
                                      .cursor = kCells,
                                      .effects = effects,
                                      .bursts = bursts},
                           painter, width, height);
            };
            gamekit::test::LayeredCanvas canvas(320, 320);
            const double duration = step_duration(MoveStepKind::Fall, false);
            const Geometry g = board_geometry(320, 320);
            std::uint64_t painted = 0;
            for (int n = 0; step_time < duration; ++n, step_time += 1.0 / 60) {
                ASSERT_EQ(canvas.frame(board), 0) << "frame " << n;
                // The tiles, met in the first frame, get their picture in the second.
                if (n <= 1) painted = canvas.repaints();
                EXPECT_EQ(canvas.repaints(), painted) << "frame " << n << ": a candy painted anew";
                // Where the candies show: the centres of the layers in motion, moved, are the moving
                // candies' places at this point of the fall.
                const double t = step_time / duration;
                const std::vector<MovingCandy> smooth = moving_candies(*fall, 1 - std::pow(1 - t, 3));
                qel_pieces::canvas::Painter painter;
                board(painter, 320, 320);
                std::size_t moved = 0;
                // A layer may be drawn around the origin and placed by a translation before it.
                std::vector<std::pair<double, double>> placed{{0, 0}};
                for (const qel_pieces::canvas::DrawCommand& command : painter.commands) {
                    if (command.get_if<qel_pieces::canvas::Save>()) placed.push_back(placed.back());
                    if (command.get_if<qel_pieces::canvas::Restore>() && placed.size() > 1) placed.pop_back();
                    if (const auto* moved_by = command.get_if<qel_pieces::canvas::Transform>()) {
                        ASSERT_EQ(moved_by->a, 1);
                        ASSERT_EQ(moved_by->b, 0);
                        ASSERT_EQ(moved_by->c, 0);
                        ASSERT_EQ(moved_by->d, 1);
                        placed.back().first += moved_by->e;
                        placed.back().second += moved_by->f;
                    }
                    const auto* layer = command.get_if<qel_pieces::canvas::BeginLayer>();
                    if (layer == nullptr || layer->motion.still()) continue;
                    const double x = placed.back().first + layer->bounds.x + layer->bounds.width / 2 + layer->motion.dx;
                    const double y =
                        placed.back().second + layer->bounds.y + layer->bounds.height / 2 + layer->motion.dy;
                    // The cells of this board are not whole pixels across: a candy rests on its
                    // cell's centre rounded to whole pixels from the board's corner.
                    const bool found = std::any_of(smooth.begin(), smooth.end(), [&](const MovingCandy& m) {
                        return std::abs(g.x + m.x * g.cell - x) <= 0.5 && std::abs(g.y + m.y * g.cell - y) <= 0.5;
                    });
                    EXPECT_TRUE(found) << "a candy shown at " << x << ", " << y;
                    const double wobble = 1 + look->swap_wobble * std::sin(2 * std::numbers::pi * t);
                    EXPECT_NEAR(layer->motion.scale, wobble, 1e-12);
                    ++moved;
                }
                if (n > 0 && n < 15) {
                    EXPECT_GE(moved, stones ? 3u : 40u) << "frame " << n;
                }
            }
            EXPECT_GT(canvas.inked(), 70000);
        }
    });
}

}  // namespace
}  // namespace matchthree
