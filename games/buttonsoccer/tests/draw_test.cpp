// The board's drawing: its scale on canvases of every shape, the colours of the player on turn and
// of each team, the aim arrow, the slide, the goal banner, and the catalog's texts.

#include "buttonsoccer/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "buttonsoccer/texts.hpp"
#include "fixture.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit_testing/layered_frames.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace buttonsoccer {
namespace {

namespace canvas = qel_pieces::canvas;

std::size_t fills_in(const canvas::DrawCommands& commands, Rgba colour) {
    return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
        const auto* fill = command.template get_if<canvas::Fill>();
        return fill && fill->paint == canvas::Paint(colour);
    }));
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

canvas::DrawCommands drawn(const Game& game, double w = 430, double h = 900) {
    canvas::Painter painter;
    draw_board(painter, game, {}, w, h);
    return std::move(painter.commands);
}

TEST(SoccerBoardScale, TheWholeViewFitsEveryCanvas) {
    EXPECT_NEAR(board_scale(430, 600), 600 / 47.5, 1e-12) << "height-bound";
    EXPECT_NEAR(board_scale(1000, 600), 600 / 47.5, 1e-12);
    EXPECT_EQ(board_scale(215, 1000), 10.0) << "width-bound";
    EXPECT_EQ(board_scale(0, 0), 0.0);
    EXPECT_EQ(board_scale(215, NAN), 10.0);
}

TEST(SoccerBoardColours, TheTeamToShootWearsThePlayerOnTurn) {
    struct Case {
        const char* name;
        std::uint64_t players, turn;
        Rgba background, team_a, team_b;
    };
    const Case cases[] = {
        {"player 0 of two", 2, 0, TURN_BACKGROUNDS[0], DISC_COLORS[0], DISC_COLORS[1]},
        {"player 1 of two", 2, 1, TURN_BACKGROUNDS[1], DISC_COLORS[0], DISC_COLORS[1]},
        {"player 2 of three", 3, 2, TURN_BACKGROUNDS[2], DISC_COLORS[0], DISC_COLORS[2]},
        {"player 3 of four", 4, 3, TURN_BACKGROUNDS[3], DISC_COLORS[3], DISC_COLORS[1]},
    };
    for (const Case& c : cases) {
        Game game = testing::ready(c.players);
        game.turn = c.turn;
        canvas::DrawCommands commands = drawn(game);
        ASSERT_GE(commands.size(), 2u);
        EXPECT_TRUE(commands.front().get_if<canvas::BeginLayer>()) << c.name << ": the pitch is a layer";
        const auto* first = commands[1].get_if<canvas::Fill>();
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(first->paint, canvas::Paint(c.background)) << c.name;
        EXPECT_EQ(fills_in(commands, c.background), 3u) << c.name << ": the canvas and both goal boxes";
        // Five discs each, and each goal framed in its team's colour.
        if (c.team_a == c.team_b) continue;
        EXPECT_EQ(fills_in(commands, c.team_a), 5u) << c.name;
        EXPECT_EQ(fills_in(commands, c.team_b), 5u) << c.name;
        EXPECT_EQ(strokes_in(commands, c.team_a), 1u) << c.name;
        EXPECT_EQ(strokes_in(commands, c.team_b), 1u) << c.name;
    }
}

TEST(SoccerBoardDrawing, ArrowSlideAndBanner) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        const Rgba arrow{1, 1, 1, 0.65};
        Game game = testing::ready(1);
        EXPECT_EQ(fills_in(drawn(game), arrow), 0u);
        game.selected = 3;
        game.drag = Vec2{2.4, -8.5};
        EXPECT_EQ(fills_in(drawn(game), arrow), 1u);

        // A slide halfway: 87.5 % of the way from where the bodies were.
        Game slide = testing::ready(2);
        slide.reset_from.assign(kBodies, Vec2{0, 0});
        slide.reset_progress = 0.5;
        EXPECT_NEAR(drawn_position(slide, 0).x, -4 * 0.875, 1e-12);
        EXPECT_NEAR(drawn_position(slide, 0).y, -11 * 0.875, 1e-12);

        // The banner names the credited seat by number, even the computer's.
        Game goal = testing::ready(1);
        goal.goal_age = 1.5;
        goal.last_scorer = 1;
        goal.scores[1] = 2;
        std::vector<std::string> texts = texts_in(drawn(goal));
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Player 2"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Computer"), texts.end()) << "its corner label";
        EXPECT_EQ(texts.front(), "Player 1") << "labels first";
        EXPECT_EQ(fills_in(drawn(goal), DISC_COLORS[1]), 5u + 1) << "the banner in the scorer's colour";

        // A stored scorer past the seats draws no banner and no confetti.
        Game odd = goal;
        odd.last_scorer = 7;
        Game none = goal;
        none.goal_age = 0;
        EXPECT_EQ(drawn(odd).size(), drawn(none).size());
        EXPECT_GT(drawn(goal).size(), drawn(none).size() + 200) << "confetti";

        EXPECT_EQ(texts_in(drawn(none)).back(), "Player 1's turn") << "the status line over the labels";
    });
}

// The home grid's tile is the pitch alone: the board's labels and status line, laid out for a
// screen, would overlap one another at tile size.
TEST(SoccerHomeTile, DrawsThePitchWithoutTheLabels) {
    qel_test::on_fresh_thread([] {
        const Game match = tile_match();
        canvas::Painter painter;
        draw_pitch(painter, match, {}, 180, 180);
        const canvas::DrawCommands pitch = std::move(painter.commands);
        EXPECT_TRUE(texts_in(pitch).empty());
        const canvas::DrawCommands board = drawn(match, 180, 180);
        ASSERT_GT(board.size(), pitch.size());
        EXPECT_TRUE(std::equal(pitch.begin(), pitch.end(), board.begin())) << "the board draws the pitch first";
        EXPECT_FALSE(texts_in(board).empty());
    });
}

TEST(SoccerCatalog, EveryLocaleHasEveryTextAndParses) {
    constexpr std::array<std::string_view, 13> kLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                           "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kLocales), std::vector<std::string>{});
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("de");
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(title())), "Button-Fußball");
        qel_localization::set_locale("en");
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(rules())),
                  "Drag a disc backward and release to shoot. Players take turns after all pieces stop. Score three "
                  "goals to win.");
    });
}

}  // namespace
TEST(SoccerBoardDrawing, ThePitchFromTheCanvassKeptLayerIsThePitchDrawnWhole) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game game = testing::ready(2);
        gamekit::test::LayeredCanvas canvas(240, 360);
        auto pitch = [&](canvas::Painter& painter, double width, double height) {
            draw_board(painter, game, {}, width, height);
        };
        auto two_frames = [&](const char* what, std::uint64_t repaints) {
            SCOPED_TRACE(what);
            EXPECT_EQ(canvas.frame(pitch), 0);
            EXPECT_EQ(canvas.frame(pitch), 0);
            EXPECT_EQ(canvas.repaints(), repaints);
        };
        two_frames("the first frames: the pitch painted", 1);
        game.bodies[0].p.x += 1.5;
        game.bodies.back().p.y -= 2;
        two_frames("a disc and the ball moved over it: kept", 1);
        game.turn = 1;
        two_frames("the turn passed, the pitch's colour changed: painted anew", 2);
        EXPECT_GT(canvas.inked(), 50000);
    });
}

}  // namespace buttonsoccer
