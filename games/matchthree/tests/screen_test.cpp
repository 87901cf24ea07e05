#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qel_localization/localizer.hpp"
#include "qel_test/fresh_thread.hpp"
#include "page_reading.hpp"
#include "screen_fixture.hpp"

namespace matchthree::testing {
namespace {

using qel_core::event::GesturePhase;
using qel_test::on_fresh_thread;
using Names = std::vector<std::string>;

using gamekit::test::contains;

// --- the page ---------------------------------------------------------------------------------------

TEST_F(MatchThreePageTest, TheFirstVisitShowsTheRulesOnceAndStoresTheSettingsAtOnce) {
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "mt_help");
        EXPECT_FALSE(page.tree.wants_frames()) << "no frames under a card";
        EXPECT_EQ(sounds_played(), (Names{"sounds/shared/select.wav"}));
        EXPECT_EQ(
            prefs::get("save.matchthree.settings"),
            std::optional<std::string>(
                R"({"shell":{"sounds":true,"vibrations":true,"instructions_shown":true},"reduced":false,"theme":"jewels"})"));
        page.press("mt_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(shown(page, "mt_level"), "01  /  Classic");
        EXPECT_EQ(page.counter("mt_moves"), "22");
        EXPECT_EQ(page.counter("mt_goal"), "0 / 1");
        page.close();
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none") << "the rules show on the first visit only";
    });
}

TEST_F(MatchThreePageTest, TapThenRightNeighbourSwapsStoresAndPlaysOutTheCascade) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "none");
        page.tap_cell(2);
        page.tap_cell(3);
        EXPECT_EQ(page.counter("mt_moves"), "21");
        ASSERT_TRUE(stored_game());
        EXPECT_EQ(stored_game()->game.moves, 21u) << "stored after the swap";
        EXPECT_TRUE(contains(sounds_played(), "sounds/matchthree/swap.wav"));
        EXPECT_EQ(shown(page, "mt_status"), "Matching…");
        page.frames(80);
        EXPECT_NE(page.counter("mt_score"), "0");
        EXPECT_EQ(shown(page, "mt_status"), "Swap neighbors to match three or more");
    });
}

TEST_F(MatchThreePageTest, SelectionRulesHolesAndPauseKeys) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        page.tap_cell(6);
        page.tap_cell(7);  // column 0 of the next row: index one apart, not neighbours
        EXPECT_EQ(page.counter("mt_moves"), "22") << "only the selection moved";
        page.tap_cell(7);  // deselects
        page.key("p");
        EXPECT_EQ(page.card(), "mt_pause_card");
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        page.key("Escape");
        EXPECT_EQ(page.card(), "mt_pause_card");
        page.tap("mt_levels");
        EXPECT_EQ(page.card(), "mt_levels_card");
        EXPECT_EQ(page.texts("mt_stage:2").back(), "Locked");
        page.tap("mt_map_done");
        EXPECT_EQ(page.card(), "mt_pause_card") << "Done goes back where the map came from";
        page.tap("mt_settings");
        page.tap("mt_settings_done");
        EXPECT_EQ(page.card(), "mt_pause_card");
        page.tap("mt_resume");
        EXPECT_EQ(page.card(), "none");
        page.tap("mt_map");
        EXPECT_EQ(page.card(), "mt_levels_card");
        page.tap("mt_map_done");
        EXPECT_EQ(page.card(), "none") << "opened from the board, back to it";
    });
}

// The board's resize reaches the pointer: at the new size a tap finds the cells drawn there.
TEST_F(MatchThreePageTest, AfterAResizeTapsFindTheCellsDrawnAtTheNewSize) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        page.resize_canvas("mt_board", 900, 600);
        Geometry g = board_geometry(900, 600);
        for (std::size_t cell : {std::size_t{2}, std::size_t{3}}) {
            double x = g.x + (static_cast<double>(cell % kColumns) + 0.5) * g.cell;
            double y = g.y + (static_cast<double>(cell / kColumns) + 0.5) * g.cell;
            page.tree.dispatch(page.must("mt_board"), qel_core::NativeEvent::tap(x, y));
            qel_reactive::flush_now();
        }
        EXPECT_EQ(page.counter("mt_moves"), "21") << "2 and 3 swapped";
    });
}

TEST_F(MatchThreePageTest, KeysPlayHintThenEnter) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        page.key("h");
        EXPECT_TRUE(contains(sounds_played(), "sounds/shared/hint.wav"));
        page.key("Enter");
        EXPECT_EQ(page.counter("mt_moves"), "21") << "the hinted swap was played";
    });
}

TEST_F(MatchThreePageTest, ADragSwapsAndATapRightAfterItIsIgnored) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        double cell = 376.0 / 7;
        double x = centre_x(3);
        double y = centre_y(3);
        page.drag_on("mt_board", GesturePhase::Began, x + 4, y, 4, 0);
        page.drag_on("mt_board", GesturePhase::Changed, x - 0.5 * cell, y, -0.5 * cell, 0);
        page.drag_on("mt_board", GesturePhase::Ended, x - 0.5 * cell, y, -0.5 * cell, 0);
        EXPECT_EQ(page.counter("mt_moves"), "21") << "dragged 3 onto 2";
        page.tap_cell(20);
        page.tap_cell(21);
        EXPECT_EQ(page.counter("mt_moves"), "21");
    });
}

TEST_F(MatchThreePageTest, AThemeChangeIsStoredAndKeptAcrossOpenings) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        page.key("p");
        page.tap("mt_settings");
        EXPECT_EQ(page.card(), "mt_settings_card");
        page.select("mt_theme", 1);
        EXPECT_NE(prefs::get("save.matchthree.settings")->find(R"("theme":"stones")"), std::string::npos);
        page.close();
    });
    on_fresh_thread([] {
        Page page;
        page.key("p");
        page.tap("mt_settings");
        EXPECT_EQ(page.picked("mt_theme"), 1);
    });
}

TEST_F(MatchThreePageTest, ALevelSavedAfterItsLastMoveEndsOnReopeningUnderReducedMotion) {
    store_settings(true);
    Game game = one_swap_board();
    game.moves = 0;
    store_game(game);
    on_fresh_thread([] {
        Page page;
        EXPECT_TRUE(page.tree.wants_frames()) << "a finished level needs a frame to open its card";
        page.frames(3);
        EXPECT_EQ(page.card(), "mt_result");
        EXPECT_EQ(page.texts("mt_result").front(), "Out of moves");
        Names played = sounds_played();
        ASSERT_GE(played.size(), 2u);
        EXPECT_EQ(played[played.size() - 2], "sounds/shared/select.wav");
        EXPECT_EQ(played.back(), "sounds/shared/letdown.wav");
        page.tap("mt_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("mt_moves"), "22");
    });
}

TEST_F(MatchThreePageTest, WinningOpensTheLevelEndWithStarsAndUnlocksTheNext) {
    store_settings(true);
    Game game = one_swap_board();
    game.score = LEVELS[0].points - 1;
    store_game(game);
    on_fresh_thread([] {
        Page page;
        page.tap_cell(2);
        page.tap_cell(3);
        page.frames(40);
        EXPECT_EQ(page.card(), "mt_result");
        EXPECT_EQ(page.texts("mt_stars").front(), "\u2605\u2605\u2605");
        EXPECT_TRUE(contains(sounds_played(), "sounds/matchthree/victory.wav"));
        ASSERT_TRUE(stored_game());
        EXPECT_EQ(stored_game()->stars[0], 3);
        page.tap("mt_next");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(shown(page, "mt_level"), "02  /  Corners");
        EXPECT_EQ(stored_game()->game.level, 1u) << "stored at the level start";
    });
}

TEST_F(MatchThreePageTest, TheMedalsConfettiKeepsFramesComingWithMotion) {
    store_settings(false);
    Game game = one_swap_board();
    game.score = LEVELS[0].points - 1;
    store_game(game);
    on_fresh_thread([] {
        Page page;
        page.tap_cell(2);
        page.tap_cell(3);
        page.frames(200);
        EXPECT_EQ(page.card(), "mt_result");
        EXPECT_TRUE(page.tree.wants_frames()) << "the confetti falls";
        page.tap("mt_result_map");
        EXPECT_EQ(page.card(), "mt_levels_card");
        EXPECT_EQ(page.texts("mt_stage:1").back(), "\u2605\u2605\u2605");
        EXPECT_NE(page.texts("mt_stage:2").back(), "Locked") << "the next level is open";
        page.tap("mt_map_done");
        EXPECT_EQ(page.card(), "mt_result") << "back to the level end";
    });
}

// --- the record, without a page ------------------------------------------------------------------

class MatchThreeScreenTest : public MatchThreePageTest {};

TEST_F(MatchThreeScreenTest, GeometryAndHitTests) {
    on_fresh_thread([] {
        Geometry wide = board_geometry(200, 100);
        EXPECT_DOUBLE_EQ(wide.side, 76);
        EXPECT_DOUBLE_EQ(wide.x, 62);
        EXPECT_DOUBLE_EQ(wide.y, 12);
        Geometry big = board_geometry(1000, 1000);
        EXPECT_DOUBLE_EQ(big.side, 560) << "at most 560";
        EXPECT_DOUBLE_EQ(big.x, 220);
        auto owner = qel_reactive::create_child_owner();
        auto screen = bare_screen(one_swap_board(), owner);
        qel_pieces::canvas::Painter painter;
        draw_board(*screen, painter, 30, 30);
        EXPECT_TRUE(painter.commands.empty()) << "cells under 2 units draw nothing";
        draw_board(*screen, painter, kCanvas, kCanvas);
        EXPECT_FALSE(painter.commands.empty());
        EXPECT_EQ(cell_at(*screen, 13, 13), std::optional<std::size_t>(0));
        EXPECT_EQ(cell_at(*screen, 11, 13), std::nullopt);
        EXPECT_EQ(cell_at(*screen, 388, 200), std::nullopt) << "the far edge is outside";
        EXPECT_EQ(drag_cell_at(std::nullopt, *screen, 11 - 376.0 / 14 + 2, 13), std::optional<std::size_t>(0))
            << "half a cell outside still picks the edge cell";
        EXPECT_EQ(drag_cell_at(std::nullopt, *screen, 12 - 376.0 / 7, 13), std::nullopt);
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreeScreenTest, MovesColoursStatusLineSummaryAndLevelLine) {
    on_fresh_thread([] {
        qel_localization::set_locale("en");
        auto owner = qel_reactive::create_child_owner();
        auto screen = bare_screen(board(1), owner);
        const Rgba white{1, 1, 1, 1}, amber{1, 196.0 / 255, 107.0 / 255, 1}, red{1, 79.0 / 255, 99.0 / 255, 1};
        auto plain_text = [](const std::string& text) { return qel_localization::without_isolation_marks(text); };
        auto colour_at = [&](std::uint32_t moves) {
            screen->save.borrow_mut()->game.moves = moves;
            return status_value_color(*screen, 1, white);
        };
        EXPECT_EQ(colour_at(11), white);
        EXPECT_EQ(colour_at(10), amber);
        EXPECT_EQ(colour_at(6), amber);
        EXPECT_EQ(colour_at(0), white);
        screen->clock = 0.75 / 1.4;  // the pulse at its trough: sin = −1
        EXPECT_EQ(colour_at(5), red);
        screen->clock = 0.25 / 1.4;
        EXPECT_NE(colour_at(5), red) << "pulsing";
        screen->reduced.set(true);
        EXPECT_EQ(colour_at(5), red) << "steady under Reduce motion";
        EXPECT_EQ(plain_text(status_line(*screen)), "Only 5 moves left!");
        EXPECT_EQ(status_line_color(*screen), red);
        screen->save.borrow_mut()->game.moves = 1;
        EXPECT_EQ(status_line(*screen), "Last move!");
        screen->save.borrow_mut()->game.moves = 0;
        EXPECT_EQ(status_line(*screen), "Swap neighbors to match three or more");
        EXPECT_EQ(level_line(*screen), "02  /  Corners");
        EXPECT_EQ(status_value(*screen, 2), "0 / 2");
        auto [summary, lavender] = goal_summary(*screen);
        EXPECT_EQ(plain_text(summary), "Still needed: 1600 points, 18 red circles");
        EXPECT_EQ(lavender, (Rgba{212.0 / 255, 200.0 / 255, 233.0 / 255, 1}));
        screen->save.borrow_mut()->game.score = 1600;
        EXPECT_EQ(plain_text(goal_summary(*screen).first), "Score reached! Still needed to win: 18 red circles");
        EXPECT_EQ(goal_summary(*screen).second, amber);
        EXPECT_EQ(goal_count(*screen, 2), "") << "no third goal";
        EXPECT_EQ(goal_name(*screen, 2), "Score");
        screen->save.borrow_mut()->game.collected = 18;
        EXPECT_EQ(goal_summary(*screen).first, "All goals complete!");
        screen->save.borrow_mut()->game.moves = 3;
        screen->reduced.set(false);
        EXPECT_EQ(colour_at(3), red) << "every goal met: steady";
        qel_reactive::dispose_owner(owner);
    });
}

// The header's values are plain decimal numbers in every language: a goal's count beside the score
// reads as the score does, not in the locale's digits with grouping ("١٬٦٠٠" beside "22" in Arabic).
TEST_F(MatchThreeScreenTest, TheHeaderShowsItsNumbersInPlainDecimalInEveryLanguage) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        auto screen = bare_screen(board(1), owner);
        screen->save.borrow_mut()->game.score = 1234;
        screen->save.borrow_mut()->game.moves = 22;
        for (const char* locale : {"en", "ar", "hi", "de"}) {
            qel_localization::set_locale(locale);
            EXPECT_TRUE(level_line(*screen).starts_with("02  /  ")) << locale;
            EXPECT_EQ(status_value(*screen, 0), "1234") << locale;
            EXPECT_EQ(status_value(*screen, 1), "22") << locale;
            EXPECT_EQ(qel_localization::without_isolation_marks(goal_count(*screen, 0)), "1234 / 1600") << locale;
            EXPECT_EQ(qel_localization::without_isolation_marks(goal_count(*screen, 1)), "0 / 18") << locale;
        }
        // The status line's count beside them too, with the plural form it takes.
        qel_localization::set_locale("ar");
        screen->save.borrow_mut()->game.moves = 4;
        EXPECT_EQ(qel_localization::without_isolation_marks(status_line(*screen)), "بقيت 4 حركات فقط!");
        screen->save.borrow_mut()->game.moves = 2;
        EXPECT_EQ(qel_localization::without_isolation_marks(status_line(*screen)), "بقيت حركتان فقط!");
        MoveStep wave = MoveStep::snapshot(screen->save.borrow()->game, MoveStepKind::Clear);
        wave.wave = 3;
        screen->steps.push_back(wave);
        EXPECT_EQ(qel_localization::without_isolation_marks(status_line(*screen)), "سلسلة ×3");
        screen->steps.clear();
        qel_localization::set_locale("en");
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreeScreenTest, CursorKeysLocksAndAHeldDragCancelledByACard) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        auto screen = bare_screen(one_swap_board(), owner);
        screen->cursor = 3;
        on_board_key(*screen, "ArrowUp");
        EXPECT_EQ(screen->cursor, 45u);
        screen->cursor = 7;
        on_board_key(*screen, "ArrowLeft");
        EXPECT_EQ(screen->cursor, 13u);
        on_board_key(*screen, "ArrowRight");
        EXPECT_EQ(screen->cursor, 7u);
        on_board_key(*screen, "Home");
        EXPECT_EQ(screen->cursor, 0u);
        auto holed = bare_screen(board(1), owner);
        ASSERT_TRUE(is_hole(1, 0));
        holed->cursor = 9;
        on_board_tap(*holed, 0);
        EXPECT_EQ(holed->cursor, 9u) << "a hole changes nothing";
        EXPECT_FALSE(holed->has_selection);
        Game before = screen->save.borrow()->game;
        start_level(*screen, 3);
        EXPECT_EQ(screen->save.borrow()->game, before) << "level 4 is locked while level 3 has no star";
        screen->save.borrow_mut()->stars[2] = 1;
        start_level(*screen, 3);
        EXPECT_EQ(screen->save.borrow()->game.level, 3u);
        EXPECT_EQ(screen->cursor, 2u) << "the first cell of the diamond";

        auto held = bare_screen(one_swap_board(), owner);
        held->has_selection = true;
        on_board_drag(*held, GesturePhase::Began, centre_x(3), centre_y(3), 0, 0);
        EXPECT_EQ(held->drag.state, 0u);
        set_overlay(*held, Card::Pause);
        EXPECT_EQ(held->drag.state, 2u) << "the card cancels the drag";
        EXPECT_FALSE(held->has_selection);
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreeScreenTest, DragThresholds) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        double cell = 376.0 / 7;
        auto short_drag = bare_screen(one_swap_board(), owner);
        on_board_drag(*short_drag, GesturePhase::Began, centre_x(3), centre_y(3), 0, 0);
        on_board_drag(*short_drag, GesturePhase::Ended, centre_x(3) - 0.1 * cell, centre_y(3), -0.1 * cell, 0);
        EXPECT_EQ(short_drag->release.state, 2u) << "not moved: no snap-back";
        EXPECT_EQ(short_drag->save.borrow()->game.moves, 22u);
        auto nudge = bare_screen(one_swap_board(), owner);
        on_board_drag(*nudge, GesturePhase::Began, centre_x(3), centre_y(3), 0, 0);
        on_board_drag(*nudge, GesturePhase::Ended, centre_x(3) - 0.13 * cell, centre_y(3), -0.13 * cell, 0);
        EXPECT_EQ(nudge->release.state, 0u) << "moved, previewing nothing: it snaps back";
        EXPECT_DOUBLE_EQ(nudge->busy_until, 0.15);
        EXPECT_EQ(nudge->save.borrow()->game.moves, 22u);

        auto scrolled = bare_screen(one_swap_board(), owner);
        on_board_scroll(*scrolled, GesturePhase::Changed, -30, 0);
        EXPECT_EQ(scrolled->drag.state, 2u) << "no scroll before its start";
        scrolled->cursor = 3;
        on_board_scroll(*scrolled, GesturePhase::Began, 0, 0);
        on_board_scroll(*scrolled, GesturePhase::Changed, -0.3 * cell, 0);
        on_board_scroll(*scrolled, GesturePhase::Changed, -0.3 * cell, 0);
        EXPECT_EQ(scrolled->drag.state, 1u);
        EXPECT_EQ(scrolled->drag.target, 2u);
        on_board_scroll(*scrolled, GesturePhase::Ended, 0, 0);
        EXPECT_EQ(scrolled->save.borrow()->game.moves, 21u) << "a scroll drags the cursor's candy";
        qel_reactive::dispose_owner(owner);
    });
}

// Ticks of `dt` until the steps are played out; the time they took.
double play_out(Screen& screen, double dt) {
    double elapsed = 0;
    for (int i = 0; i < 2000 && !screen.steps.empty(); ++i) {
        frame_tick(screen, dt);
        elapsed += dt;
    }
    return elapsed;
}

TEST_F(MatchThreeScreenTest, StepDurationsShakeAndFlash) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        auto screen = bare_screen(one_swap_board(), owner);
        try_swap(*screen, 2, 3);
        ASSERT_GE(screen->steps.size(), 3u);
        double least = 0;
        for (const MoveStep& step : screen->steps) least += step_duration(step.kind, false);
        EXPECT_GE(least, 0.18 + 0.28 + 0.32);
        double took = play_out(*screen, 0.01);
        EXPECT_GE(took + 1e-9, least);
        EXPECT_LT(took, least + 0.01 * 6);

        auto refused = bare_screen(one_swap_board(), owner);
        try_swap(*refused, 4, 5);
        ASSERT_EQ(refused->steps.size(), 2u);
        EXPECT_NEAR(play_out(*refused, 0.01), 0.36, 0.015);
        EXPECT_EQ(refused->save.borrow()->game.moves, 22u) << "no match, no move spent";

        auto still = bare_screen(one_swap_board(), owner, true);
        try_swap(*still, 2, 3);
        std::size_t steps = still->steps.size();
        EXPECT_NEAR(play_out(*still, 0.01), 0.04 * static_cast<double>(steps), 0.01 * static_cast<double>(steps));
        EXPECT_TRUE(still->bursts.particles.empty()) << "no sparks under Reduce motion";
        EXPECT_EQ(still->shake, 0);
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreeScreenTest, EnteringTheLastFiveMovesFlashesRedOnce) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        Game six = one_swap_board();
        six.moves = 6;
        auto screen = bare_screen(six, owner);
        try_swap(*screen, 2, 3);
        EXPECT_DOUBLE_EQ(screen->flash, 0.45);
        EXPECT_EQ(screen->flash_color, (Rgba{1, 79.0 / 255, 99.0 / 255, 1}));
        Game five = one_swap_board();
        five.moves = 5;
        auto later = bare_screen(five, owner);
        try_swap(*later, 2, 3);
        EXPECT_EQ(later->flash, 0) << "from 5 to 4: no flash";
        auto still = bare_screen(six, owner, true);
        try_swap(*still, 2, 3);
        EXPECT_EQ(still->flash, 0) << "none under Reduce motion";
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreeScreenTest, ShakeAndFlashByDepthSpecialsAndTheme) {
    on_fresh_thread([] {
        auto owner = qel_reactive::create_child_owner();
        struct Case {
            std::uint32_t wave;
            Special special;
            Theme theme;
            double shake;
            double flash;
        };
        for (const Case& c :
             {Case{1, Special::Plain, Theme::Jewels, 0, 0}, Case{2, Special::Plain, Theme::Jewels, 2, 0},
              Case{3, Special::Plain, Theme::Jewels, 4, 0.22}, Case{3, Special::Plain, Theme::Stones, 0, 0.055},
              Case{1, Special::Rainbow, Theme::Jewels, 6, 0.55}, Case{1, Special::Row, Theme::Jewels, 6, 0.35}}) {
            Game game = one_swap_board();
            game.grid[at(3, 3)] = Candy{1, c.special};
            auto screen = bare_screen(game, owner);
            screen->theme.set(c.theme);
            MoveStep swap = MoveStep::snapshot(game, MoveStepKind::Swap);
            MoveStep clear = MoveStep::snapshot(game, MoveStepKind::Clear);
            clear.wave = c.wave;
            clear.cleared = {at(3, 2), at(3, 3), at(3, 4)};
            screen->steps = {swap, clear};
            frame_tick(*screen, 0.1);
            frame_tick(*screen, 0.1);
            ASSERT_EQ(screen->steps.front().kind, MoveStepKind::Clear);
            EXPECT_DOUBLE_EQ(screen->shake, c.shake) << "wave " << c.wave;
            EXPECT_NEAR(screen->flash, c.flash, 1e-9) << "wave " << c.wave;
        }
        qel_reactive::dispose_owner(owner);
    });
}

TEST_F(MatchThreeScreenTest, AThemeChangeEmptiesTheBursts) {
    store_settings();
    store_game(one_swap_board());
    on_fresh_thread([] {
        Page page;
        page.tap_cell(2);
        page.tap_cell(3);
        page.frames(8);
        page.key("p");
        page.tap("mt_settings");
        page.select("mt_theme", 1);
        page.tap("mt_settings_done");
        page.tap("mt_resume");
        EXPECT_TRUE(page.tree.wants_frames()) << "the queued steps resume";
        page.frames(80);
        EXPECT_NE(page.counter("mt_score"), "0");
    });
}

}  // namespace
}  // namespace matchthree::testing
