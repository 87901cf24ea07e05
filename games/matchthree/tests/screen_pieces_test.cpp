// The pieces around the board as a player and assistive technology meet them: the goal chips and
// their slots, the texts as labels with their colours, the buttons of the cards and under the board,
// the level end's goal rows, and what is spoken of the board and the counters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gamekit/screen_hooks.hpp"
#include "matchthree/theme/jewels.hpp"
#include "qel_test/fresh_thread.hpp"
#include "page_reading.hpp"
#include "screen_fixture.hpp"

namespace matchthree::testing {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_test::on_fresh_thread;

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kRed{1, 79.0 / 255, 99.0 / 255, 1};
constexpr Rgba kAmber{1, 196.0 / 255, 107.0 / 255, 1};
constexpr Rgba kMint{135.0 / 255, 244.0 / 255, 209.0 / 255, 1};
constexpr Rgba kLavender{212.0 / 255, 200.0 / 255, 233.0 / 255, 1};
constexpr Rgba kStatusGrey{194.0 / 255, 179.0 / 255, 213.0 / 255, 1};

std::optional<Rgba> colour_of(const Shown& shown) {
    if (!shown.colour) return std::nullopt;
    if (const auto* rgba = std::get_if<Rgba>(&shown.colour->payload)) return *rgba;
    return std::nullopt;
}

// Which of the three slots of a goal list show a chip.
std::vector<bool> slots(const Page& page, const std::string& prefix) {
    std::vector<bool> shown;
    for (int g = 0; g < 3; ++g) shown.push_back(page.shows(prefix + ":" + std::to_string(g)));
    return shown;
}

TEST_F(MatchThreePageTest, AGoalSlotShowsItsChipOnlyWhileTheLevelHasThatGoal) {
    store_settings();
    store_game(board(0), Stars{1, 1, 1, 1, 1, 0});
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(slots(page, "mt_goal_row"), (std::vector<bool>{true, false, false}))
            << "the first level: points only";
        EXPECT_EQ(shown(page, "mt_goal_row:0"), "0 / 1200");
        EXPECT_EQ(colour_of(shown_label(page, "mt_goal_row:0")), kWhite);
        page.key("p");
        page.tap("mt_levels");
        page.tap("mt_stage:6");
        ASSERT_EQ(page.card(), "none");
        EXPECT_EQ(slots(page, "mt_goal_row"), (std::vector<bool>{true, true, true})) << "the last level: three goals";
        EXPECT_EQ(shown(page, "mt_goal_row:1"), "0 / 28");
        page.key("p");
        page.tap("mt_levels");
        page.tap("mt_stage:2");
        EXPECT_EQ(slots(page, "mt_goal_row"), (std::vector<bool>{true, true, false})) << "fewer goals, fewer chips";
    });
}

TEST_F(MatchThreePageTest, TheTextsAroundTheBoardAreLabelsInTheirColours) {
    store_settings();
    Game low = board(1);
    low.moves = 5;
    store_game(low);
    on_fresh_thread([] {
        Page page;
        struct Case {
            const char* id;
            std::string text;
            Rgba colour;
        };
        for (const Case& c : {Case{"mt_level", "02  /  Corners", Rgba{1, 1, 1, 0.8}},
                              Case{"mt_to_go", "Still needed: 1600 points, 18 red circles", kLavender},
                              Case{"mt_status", "Only 5 moves left!", kRed}}) {
            Shown label = shown_label(page, c.id);
            ASSERT_TRUE(label.found) << c.id << " is no label";
            EXPECT_EQ(label.text, c.text) << c.id;
            EXPECT_EQ(colour_of(label), c.colour) << c.id;
        }
        EXPECT_EQ(spoken(page, "mt_moves").value, std::optional<std::string>("5"));
        EXPECT_EQ(spoken(page, "mt_moves").label, std::optional<std::string>("Moves left"));
        EXPECT_EQ(spoken(page, "mt_goal").value, std::optional<std::string>("0 / 2"));
        page.close();
    });
    Game reached = board(1);
    reached.score = 1600;
    store_game(reached);
    on_fresh_thread([] {
        Page page;
        Shown summary = shown_label(page, "mt_to_go");
        EXPECT_EQ(summary.text, "Score reached! Still needed to win: 18 red circles");
        EXPECT_EQ(colour_of(summary), kAmber);
        EXPECT_EQ(shown(page, "mt_status"), "Swap neighbors to match three or more");
        EXPECT_EQ(colour_of(shown_label(page, "mt_status")), kStatusGrey);
        EXPECT_EQ(colour_of(shown_label(page, "mt_goal_row:0")), kMint) << "a met goal's count";
    });
}

TEST_F(MatchThreePageTest, TheBoardIsDescribedAndTheButtonsAreLabelledPlates) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        Spoken board = spoken(page, "mt_board");
        EXPECT_EQ(board.label, std::optional<std::string>("Match Three board. Arrows move the cursor; Enter selects or "
                                                          "swaps; H shows a legal swap."));
        EXPECT_EQ(board.value, std::nullopt) << "only the counters carry a value";
        for (const auto& [id, caption] : {std::pair{"mt_hint", "Hint"}, std::pair{"mt_map", "Levels"}}) {
            EXPECT_TRUE(shown_label(page, id).found) << id;
            EXPECT_EQ(shown(page, id), caption);
            EXPECT_EQ(spoken(page, id).label, std::optional<std::string>(caption));
        }
        page.key("p");
        ASSERT_EQ(page.card(), "mt_pause_card");
        for (const auto& [id, caption] :
             {std::pair{"mt_resume", "Resume"}, std::pair{"mt_levels", "Levels"},
              std::pair{"mt_restart", "Replay level"}, std::pair{"mt_settings", "Settings"},
              std::pair{"mt_instructions", "Instructions"}, std::pair{"mt_close", "Close Game"}}) {
            EXPECT_EQ(page.tree.at(page.must(id)).kind, "qel.label") << id;
            EXPECT_EQ(shown(page, id), caption);
            EXPECT_EQ(spoken(page, id).label, std::optional<std::string>(caption)) << id;
            // Drawn, and still announced as the buttons they are.
            EXPECT_EQ(spoken(page, id).role_kind, qel_spec::AccessibleRole::Button) << id;
        }
        for (qel_core::NodeId node : page.all_nodes(page.must("mt_pause_card"))) {
            EXPECT_NE(page.tree.at(node).kind, "qel.button") << "the card's buttons are decorated labels";
        }
        bool closed = false;
        qel_reactive::with_owner(page.owner,
                                 [&] { gamekit::on_close_game(gamekit::hook_of([&closed] { closed = true; })); });
        page.tap("mt_close");
        EXPECT_TRUE(closed) << "Close Game leaves through the close-game hook";
        page.tap("mt_settings");
        ASSERT_EQ(page.card(), "mt_settings_card");
        EXPECT_EQ(page.tree.at(page.must("mt_settings_done")).kind, "qel.label");
        EXPECT_EQ(page.texts("mt_settings_card").front(), "Settings");
        page.tap("mt_settings_done");
        EXPECT_EQ(page.card(), "mt_pause_card");
    });
}

TEST_F(MatchThreePageTest, TheThemePickerOffersBothAndChoosingTheCurrentOneStoresAgain) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        page.key("p");
        page.tap("mt_settings");
        ASSERT_EQ(page.card(), "mt_settings_card");
        std::vector<std::string> labels;
        for (qel_core::NodeId node : page.all_nodes(page.must("mt_theme"))) {
            if (const auto* props = page.tree.props_as<qel_pieces::inputs::PickerProps>(node)) labels = props->labels;
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"Be Jewelled", "Sea Stones"}));
        prefs::remove("save.matchthree.settings");
        page.select("mt_theme", 0);
        EXPECT_NE(prefs::get("save.matchthree.settings").value_or("").find(R"("theme":"jewels")"), std::string::npos)
            << "the theme already shown, chosen again, is stored";
    });
}

TEST_F(MatchThreePageTest, ALostLevelEndListsItsGoalsAsLiveChipsAWonOneNone) {
    store_settings(true);
    Game lost = board(1);
    lost.moves = 0;
    lost.score = 1600;
    lost.collected = 5;
    store_game(lost);
    on_fresh_thread([] {
        Page page;
        page.frames(3);
        ASSERT_EQ(page.card(), "mt_result");
        EXPECT_EQ(slots(page, "mt_result_goal_row"), (std::vector<bool>{true, true, false}));
        EXPECT_EQ(shown(page, "mt_result_goal_row:0"), "1600 / 1600");
        EXPECT_EQ(colour_of(shown_label(page, "mt_result_goal_row:0")), kMint);
        EXPECT_EQ(shown(page, "mt_result_goal_row:1"), "5 / 18");
        EXPECT_EQ(colour_of(shown_label(page, "mt_result_goal_row:1")), kWhite);
        EXPECT_FALSE(page.shows("mt_next")) << "no next level after a loss";
        page.close();
    });
    Game won = board(0);
    won.score = LEVELS[0].points;
    store_game(won);
    on_fresh_thread([] {
        Page page;
        page.frames(3);
        ASSERT_EQ(page.card(), "mt_result");
        EXPECT_EQ(slots(page, "mt_result_goal_row"), (std::vector<bool>{false, false, false}));
        EXPECT_TRUE(page.shows("mt_next"));
    });
}

// --- the chips' drawings ------------------------------------------------------------------------

std::vector<canvas::Shape> filled(const canvas::Painter& painter) {
    std::vector<canvas::Shape> shapes;
    for (const canvas::DrawCommand& command : painter.commands) {
        if (const auto* fill = command.get_if<canvas::Fill>()) shapes.push_back(fill->shape);
    }
    return shapes;
}

TEST(MatchThreeGoalChip, TheBarFillsByProgressAndGlowsWhenMet) {
    using canvas::Shape;
    struct Case {
        std::optional<GoalProgress> goal;
        std::vector<Shape> shapes;
    };
    Shape track = Shape::rounded_rect(4, 0, 2, 110, 8);
    for (const Case& c : {
             Case{GoalProgress{3, 10, GoalKind::Score}, {track, Shape::rounded_rect(4, 0, 2, 33, 8)}},
             Case{GoalProgress{0, 10, GoalKind::Collect}, {track}},
             Case{GoalProgress{1, 1000, GoalKind::Frost}, {track, Shape::rounded_rect(4, 0, 2, 8, 8)}},
             Case{GoalProgress{12, 10, GoalKind::Score}, {Shape::rounded_rect(8, -2, 0, 114, 12), track}},
             Case{std::nullopt, {}},
         }) {
        canvas::Painter painter;
        draw_goal_bar(painter, 110, 12, c.goal);
        EXPECT_EQ(filled(painter), c.shapes) << (c.goal ? c.goal->have : 0);
    }
}

TEST(MatchThreeGoalChip, TheIconGetsItsBadgeWhenTheGoalIsMet) {
    const theme::BoardTheme& look = theme::jewels::THEME;
    canvas::Painter open;
    draw_goal_icon(open, 22, 22, GoalProgress{3, 10, GoalKind::Score}, look);
    ASSERT_EQ(open.commands.size(), 1u) << "the star alone";
    canvas::Painter met;
    draw_goal_icon(met, 22, 22, GoalProgress{10, 10, GoalKind::Score}, look);
    ASSERT_EQ(met.commands.size(), 3u) << "the star, the badge and its check";
    EXPECT_EQ(filled(met).back(), canvas::Shape::ellipse(11.5, 11.5, 11, 11));
    canvas::Painter none;
    draw_goal_icon(none, 22, 22, std::nullopt, look);
    EXPECT_TRUE(none.commands.empty());
}

// --- the board's cells and the home tile -----------------------------------------------------------

TEST_F(MatchThreePageTest, IceIsAFrostedSheetWithARimAndACrystalPerLayer) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        Game game = board(0);
        game.frost[at(1, 1)] = 2;
        game.frost[at(5, 5)] = 1;
        auto screen = bare_screen(game, owner);
        screen->cursor = kCells;
        canvas::Painter painter;
        draw_board(*screen, painter, kCanvas, kCanvas);
        const Rgba rim{220.0 / 255, 235.0 / 255, 1, 0.7};
        std::vector<double> rims;
        std::vector<canvas::Point> tips;
        for (const canvas::DrawCommand& command : painter.commands) {
            if (const auto* stroke = command.get_if<canvas::Stroke>()) {
                const auto* colour = std::get_if<canvas::Color>(&stroke->paint.payload);
                if (colour && std::get<Rgba>(colour->payload) == rim) rims.push_back(stroke->style.width);
            } else if (const auto* fill = command.get_if<canvas::Fill>()) {
                const auto* polygon = std::get_if<canvas::Shape::Polygon>(&fill->shape.payload);
                const auto* colour = std::get_if<canvas::Color>(&fill->paint.payload);
                if (polygon && polygon->points.size() == 12 && colour &&
                    std::get<Rgba>(colour->payload) == Rgba{1, 1, 1, 0.6})
                    tips.push_back(polygon->points.front());
            }
        }
        EXPECT_EQ(rims, (std::vector<double>{3, 1})) << "a double layer has the thicker rim";
        // A crystal's first point is its top tip, straight above its centre, 0.8 down the cell.
        double cell = 376.0 / 7;
        auto has_tip = [&](double column, double row) {
            return std::any_of(tips.begin(), tips.end(), [&](const canvas::Point& p) {
                return std::abs(p.x - (12 + cell * column)) < 1e-9 &&
                       std::abs(p.y - (12 + cell * (row + 0.8) - 0.09 * cell)) < 1e-9;
            });
        };
        EXPECT_TRUE(has_tip(1.2, 1));
        EXPECT_TRUE(has_tip(1.8, 1)) << "the second layer's crystal";
        EXPECT_TRUE(has_tip(5.2, 5));
        EXPECT_FALSE(has_tip(5.8, 5)) << "one layer, one crystal";
        qel_reactive::dispose_owner(owner);
    });
}

// The board is drawn for the size it is handed, from the scene gathered before, and drawing writes
// nothing back; a tap at a size finds the cell drawn there at that size.
TEST_F(MatchThreePageTest, EachSizeDrawsItsOwnBoardWhereATapFindsIt) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        auto screen = bare_screen(one_swap_board(), owner);
        screen->clock = 0.7;
        auto drawn = [&](double w, double h) {
            canvas::Painter painter;
            draw_board(*screen, painter, w, h);
            return painter.commands;
        };
        const std::vector<canvas::DrawCommand> small = drawn(kCanvas, kCanvas);
        const std::vector<canvas::DrawCommand> large = drawn(900, 700);
        EXPECT_EQ(screen->canvas_w, kCanvas) << "drawing recorded no size";
        EXPECT_NE(large, small);
        EXPECT_EQ(drawn(kCanvas, kCanvas), small) << "drawing at another size left the screen as it was";
        const std::size_t cell = at(3, 4);
        for (auto [w, h] : {std::pair{kCanvas, kCanvas}, std::pair{900.0, 700.0}}) {
            Geometry g = board_geometry(w, h);
            double x = g.x + static_cast<double>(cell % kColumns) * g.cell;
            double y = g.y + static_cast<double>(cell / kColumns) * g.cell;
            canvas::Shape tile = canvas::Shape::rounded_rect(g.cell * 0.16, x + 1.5, y + 1.5, g.cell - 3, g.cell - 3);
            // Drawn where it lies, or about its cell's corner moved there.
            canvas::Shape placed_tile = canvas::Shape::rounded_rect(g.cell * 0.16, 1.5, 1.5, g.cell - 3, g.cell - 3);
            std::vector<canvas::DrawCommand> commands = drawn(w, h);
            std::vector<std::pair<double, double>> moved{{0, 0}};
            bool found = false;
            for (const canvas::DrawCommand& command : commands) {
                if (command.get_if<canvas::Save>()) moved.push_back(moved.back());
                if (command.get_if<canvas::Restore>() && moved.size() > 1) moved.pop_back();
                if (const auto* by = command.get_if<canvas::Transform>()) {
                    moved.back().first += by->e;
                    moved.back().second += by->f;
                }
                const auto* fill = command.get_if<canvas::Fill>();
                if (fill == nullptr) continue;
                found = found || (moved.back() == std::pair{0.0, 0.0} && fill->shape == tile) ||
                        (moved.back() == std::pair{x, y} && fill->shape == placed_tile);
            }
            EXPECT_TRUE(found) << w;
            // As the canvas's resize reports it.
            screen->canvas_w = w;
            screen->canvas_h = h;
            EXPECT_EQ(cell_at(*screen, x + g.cell / 2, y + g.cell / 2), std::optional<std::size_t>(cell)) << w;
        }
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreePageTest, WithoutMotionAClearingStepDrawsItsBoardAsItStands) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        Game game = one_swap_board();
        auto playing = bare_screen(game, owner, true);
        MoveStep clear = MoveStep::snapshot(game, MoveStepKind::Clear);
        clear.wave = 1;
        clear.points = 30;
        clear.cleared = {at(0, 1), at(0, 2), at(0, 3)};
        playing->steps = {clear};
        playing->step_time = 0.2;
        auto resting = bare_screen(game, owner, true);
        canvas::Painter during;
        draw_board(*playing, during, kCanvas, kCanvas);
        canvas::Painter at_rest;
        draw_board(*resting, at_rest, kCanvas, kCanvas);
        ASSERT_EQ(during.commands.size(), at_rest.commands.size() + 2) << "the board, then the points and their shadow";
        EXPECT_TRUE(std::equal(at_rest.commands.begin(), at_rest.commands.end(), during.commands.begin()))
            << "the cleared candies stand, unanimated";
        const auto* points = during.commands.back().get_if<canvas::DrawText>();
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->text, "+30");
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreePageTest, UnderReduceMotionTheBoardDrawsTheSameAtEveryMoment) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        auto draw_at = [&](bool reduced, double clock) {
            auto screen = bare_screen(one_swap_board(), owner, reduced);
            screen->has_selection = true;
            screen->selected = at(2, 2);
            screen->hint = Hint{true, at(4, 4), at(4, 5)};
            screen->clock = clock;
            canvas::Painter painter;
            draw_board(*screen, painter, kCanvas, kCanvas);
            return painter.commands;
        };
        EXPECT_EQ(draw_at(true, 0), draw_at(true, 1.3)) << "no pulse, no twinkle";
        EXPECT_NE(draw_at(false, 0), draw_at(false, 1.3)) << "the marks and the selected candy pulse";
        qel_reactive::dispose_owner(owner);
    });
}

TEST(MatchThreeHomeTile, ThreeSpecialsOnTheDiagonalKeepTheirColours) {
    Game dealt = Game::new_level(0, 15);
    Game tile = home_tile_game();
    for (std::size_t i = 0; i < kCells; ++i) {
        ASSERT_TRUE(tile.grid[i]) << "level 0 fills every cell";
        EXPECT_EQ(tile.grid[i]->color, dealt.grid[i]->color) << i;
        Special expected = i == 16   ? Special::Row
                           : i == 24 ? Special::Rainbow
                           : i == 32 ? Special::Wrapped
                                     : dealt.grid[i]->special;
        EXPECT_EQ(tile.grid[i]->special, expected) << i;
    }
}

// --- the moves cell's pulse ------------------------------------------------------------------------

TEST_F(MatchThreePageTest, TheMovesCellPulsesOnlyOverItsLastFiveMovesWithAGoalOpen) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        auto screen = bare_screen(board(0), owner);
        screen->clock = 0.25 / 1.4;  // the crest: sin = 1
        auto scale_at = [&](std::uint32_t moves) {
            screen->save.borrow_mut()->game.moves = moves;
            return pulse_moves_scale(*screen);
        };
        EXPECT_DOUBLE_EQ(scale_at(6), 1);
        EXPECT_DOUBLE_EQ(scale_at(0), 1);
        EXPECT_DOUBLE_EQ(scale_at(5), 1.12);
        EXPECT_DOUBLE_EQ(scale_at(1), 1.12);
        screen->clock = 0.75 / 1.4;  // the trough
        EXPECT_NEAR(scale_at(3), 1, 1e-12);
        screen->clock = 0.25 / 1.4;
        screen->reduced.set(true);
        EXPECT_DOUBLE_EQ(scale_at(3), 1) << "still under Reduce motion";
        screen->reduced.set(false);
        screen->save.borrow_mut()->game.score = LEVELS[0].points;
        EXPECT_DOUBLE_EQ(scale_at(3), 1) << "every goal met";
        qel_reactive::dispose_owner(owner);
    });
}

}  // namespace
}  // namespace matchthree::testing
