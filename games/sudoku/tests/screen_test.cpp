#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/present/present.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"
#include "screen_fixture.hpp"

namespace sudoku::testing {
namespace {

using qel_core::event::KeyPhase;
using qel_test::on_fresh_thread;
namespace present = qel_core::present;

TEST_F(PageTest, TheFirstOpeningShowsTheHelpOverAStoppedGameOnlyOnce) {
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "su_instructions_card");
        EXPECT_TRUE(page.shows("su_pause_cover")) << "the game is paused under the help";
        EXPECT_FALSE(page.tree.wants_frames()) << "the clock stands still under the help";
        std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey);
        ASSERT_TRUE(stored) << "the settings are stored as the page opens";
        EXPECT_TRUE(stored->instructions_shown);
        EXPECT_EQ(stored->default_difficulty, Difficulty::Medium);

        page.press("su_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_FALSE(page.shows("su_pause_cover"));
        EXPECT_TRUE(page.tree.wants_frames()) << "the clock runs once the help is closed";
        page.key("ArrowUp");
        EXPECT_TRUE(played("sounds/shared/tick.wav")) << "the keys reach the board again";
        page.close();
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("su_difficulty"), "Medium");
        EXPECT_EQ(page.counter("su_time"), "00:00");
    });
}

// Each path through the cards, from a running Easy game; `presses` are element ids to press, or a
// key name after "key:".
TEST_F(PageTest, CardsOpenAndReturnWhereTheyCameFrom) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string card;
        bool paused;
    };
    const std::vector<Case> cases = {
        {"pause, settings, done", {"key:Escape", "su_settings", "su_done"}, "su_pause_menu", true},
        {"pause, instructions, done", {"key:Escape", "su_instructions", "su_help_done"}, "su_pause_menu", true},
        {"pause, new game, cancel", {"key:Escape", "su_new_game", "su_cancel"}, "su_pause_menu", true},
        {"pause, resume", {"key:Escape", "su_resume"}, "none", false},
        {"escape twice", {"key:Escape", "key:Escape"}, "none", false},
        {"escape on settings", {"key:Escape", "su_settings", "key:Escape"}, "su_settings_card", true},
        {"escape on the picker", {"key:Escape", "su_new_game", "key:Escape"}, "su_difficulty_picker", true},
        {"new game from pause", {"key:Escape", "su_new_game", "su_diff_hard"}, "none", false},
    };
    for (const Case& c : cases) {
        store_seen();
        store_game(fresh_game(Difficulty::Easy));
        on_fresh_thread([&] {
            Page page;
            for (const std::string& step : c.steps) {
                if (step.starts_with("key:")) {
                    page.key(step.substr(4).c_str());
                } else if (step.starts_with("su_diff_")) {
                    page.tap(step);
                } else {
                    page.press(step);
                }
            }
            EXPECT_EQ(page.card(), c.card) << c.name;
            EXPECT_EQ(page.shows("su_pause_cover"), c.paused) << c.name;
            EXPECT_EQ(page.tree.wants_frames(), c.card == "none") << c.name << ": the clock runs only in play";
        });
    }
}

TEST_F(PageTest, ANewGameFromThePauseCardStartsTheChosenPuzzleAndStoresIt) {
    store_seen(Difficulty::Medium);
    on_fresh_thread([] {
        gamekit::set_fixed_seed(99);
        Page page;
        page.tap("su_pause");
        EXPECT_TRUE(played("sounds/shared/select.wav"));
        page.press("su_new_game");
        page.tap("su_diff_expert");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("su_difficulty"), "Expert");
        EXPECT_TRUE(played("sounds/shared/start.wav"));
        std::optional<Game> stored = stored_game();
        ASSERT_TRUE(stored) << "the new game is stored at once";
        EXPECT_EQ(stored->difficulty, Difficulty::Expert);
        EXPECT_EQ(gamekit::load<Settings>(kSettingsKey)->default_difficulty, Difficulty::Expert)
            << "the chosen difficulty becomes the default";
    });
}

TEST_F(PageTest, SolvingStoresTheRecordsAndShowsTheResultOnce) {
    store_seen();
    Game game = nearly_solved(fresh_game(Difficulty::Easy), 1);
    game.elapsed_secs = 754;
    const std::size_t last = first_open(game);
    const auto answer = static_cast<char>('0' + game.solution[last]);
    store_game(game);
    gamekit::store(kRecordsKey, Records{BestTimes{{800, 0, 0, 0}}, 2});
    on_fresh_thread([&] {
        Page page;
        page.tap("su_cell:" + std::to_string(last));
        const char name[2] = {answer, 0};
        page.key(name);
        EXPECT_EQ(page.card(), "su_solved");
        EXPECT_TRUE(page.shows("su_new_best")) << "754 s beats 800 s";
        EXPECT_EQ(page.texts("su_solved_time").back(), "12:34");
        EXPECT_TRUE(played("sounds/sudoku/solved.wav"));
        std::optional<Records> records = gamekit::load<Records>(kRecordsKey);
        ASSERT_TRUE(records);
        EXPECT_EQ(records->solved, 3u);
        EXPECT_EQ(records->best[0], 754u);
        EXPECT_FALSE(page.tree.wants_frames()) << "the clock stops on a solved puzzle";

        // The result card stays with its way back: Play Again, Cancel, the result again.
        page.press("su_play_again");
        EXPECT_EQ(page.card(), "su_difficulty_picker");
        page.press("su_cancel");
        EXPECT_EQ(page.card(), "su_solved");
        // A key on the solved board does nothing more.
        page.key("Escape");
        EXPECT_EQ(page.card(), "su_solved");
        EXPECT_EQ(gamekit::load<Records>(kRecordsKey)->solved, 3u) << "the records are stored once";
    });
}

// The stars lead, the best line follows the time, and Close Game is `su_quit` as on the pause card.
TEST_F(PageTest, TheResultCardShowsStarsTitleTimeBestLineAndButtonsInOrder) {
    struct Case {
        const char* name;
        std::uint64_t best_before;
        const char* best_line;
        const char* best_id;
    };
    const Case cases[] = {
        {"a new best", 800, "New Best Time!", "su_new_best"},
        {"the best stands", 700, "Best: 11:40", "su_best"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_seen();
        Game game = nearly_solved(fresh_game(Difficulty::Easy), 1);
        game.elapsed_secs = 754.6;
        const std::size_t last = first_open(game);
        store_game(game);
        gamekit::store(kRecordsKey, Records{BestTimes{{c.best_before, 0, 0, 0}}, 2});
        on_fresh_thread([&] {
            Page page;
            page.tap("su_cell:" + std::to_string(last));
            const char name[2] = {static_cast<char>('0' + game.solution[last]), 0};
            page.key(name);
            ASSERT_EQ(page.card(), "su_solved");
            EXPECT_EQ(page.texts("su_solved"), (std::vector<std::string>{"⭐⭐⭐", "Puzzle Solved!", "Time", "12:34",
                                                                         c.best_line, "Play Again", "Close Game"}));
            EXPECT_TRUE(page.shows(c.best_id));
            EXPECT_TRUE(page.shows("su_quit"));
            EXPECT_EQ(page.texts("su_quit"), std::vector<std::string>{"Close Game"});
        });
    }
}

TEST_F(PageTest, GivingUpGoesThroughTheAlertAndWritesNoRecords) {
    qel::testing::ScopedEnv env;
    env.set("QEL_TEST_DIALOGS", "scripted");
    store_seen();
    store_game(fresh_game(Difficulty::Medium));
    gamekit::store(kRecordsKey, Records{BestTimes{{0, 100, 0, 0}}, 1});
    qel_test::PostQueue& queue = qel_test::PostQueue::get();
    on_fresh_thread([&] {
        Page page;
        ASSERT_TRUE(present::set_dialog_mode(present::DialogMode::Scripted).has_value());
        page.key("Escape");
        page.press("su_give_up");
        queue.run();
        auto shown = present::pending();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(present::respond(shown->first, present::Response::button(1)));
        queue.run();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "su_pause_menu") << "Cancel leaves the pause card";
        EXPECT_NE(page.counter("su_time"), "GAME OVER");

        page.press("su_give_up");
        queue.run();
        shown = present::pending();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(present::respond(shown->first, present::Response::button(0)));
        queue.run();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("su_time"), "GAME OVER");
        EXPECT_TRUE(played("sounds/shared/over_puzzle.wav"));
        EXPECT_FALSE(page.tree.wants_frames()) << "the clock stops after giving up";
        EXPECT_EQ(gamekit::load<Records>(kRecordsKey), (Records{BestTimes{{0, 100, 0, 0}}, 1}));

        // The pause card of a given-up game has no Give Up, and Resume leaves it.
        page.tap("su_pause");
        EXPECT_EQ(page.card(), "su_pause_menu");
        EXPECT_FALSE(page.shows("su_give_up"));
        page.press("su_resume");
        EXPECT_EQ(page.card(), "none");
    });
}

TEST_F(PageTest, TheAppPauseHookPausesARunningGameAndStoresIt) {
    store_seen();
    store_game(fresh_game(Difficulty::Easy));
    on_fresh_thread([] {
        Page page;
        page.key("ArrowDown");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "su_pause_menu");
        EXPECT_FALSE(page.tree.wants_frames());
        ASSERT_TRUE(stored_game());
        // Over another card the hook changes nothing.
        page.press("su_settings");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "su_settings_card");
    });
}

TEST_F(PageTest, ResettingTheRecordsShowsZeroAtOnce) {
    store_seen();
    gamekit::store(kRecordsKey, Records{BestTimes{{59, 3600, 754, 0}}, 5});
    on_fresh_thread([] {
        Page page;
        page.key("Escape");
        page.press("su_settings");
        EXPECT_EQ(page.shown_text("su_best_time:0"), "00:59");
        EXPECT_EQ(page.shown_text("su_best_time:1"), "1:00:00");
        EXPECT_EQ(page.shown_text("su_best_time:2"), "12:34");
        EXPECT_EQ(page.shown_text("su_best_time:3"), "\u2014");
        EXPECT_EQ(page.shown_text("su_puzzles_solved"), "5");
        EXPECT_TRUE(reset_records());
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "su_settings_card");
        for (const char* id : {"su_best_time:0", "su_best_time:1", "su_best_time:2"})
            EXPECT_EQ(page.shown_text(id), "\u2014") << id;
        EXPECT_EQ(page.shown_text("su_puzzles_solved"), "0");
        page.close();
        EXPECT_FALSE(gamekit::load<Records>(kRecordsKey)) << "the page does not write them back";
    });
}

// Key presses and repeats from a fresh Easy game with the cursor on an open cell.
TEST_F(PageTest, KeysActOnTheBoard) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, KeyPhase>> keys;
        // The open cell's digit afterwards ("" for empty) and whether the cursor moved off it.
        bool placed;
        int history;
    };
    const std::vector<Case> cases = {
        {"a digit places", {{"D", KeyPhase::Pressed}}, true, 1},
        {"a digit twice takes it back", {{"D", KeyPhase::Pressed}, {"D", KeyPhase::Pressed}}, false, 2},
        {"a held digit acts once",
         {{"D", KeyPhase::Pressed}, {"D", KeyPhase::Repeated}, {"D", KeyPhase::Repeated}},
         true,
         1},
        {"a release does nothing", {{"D", KeyPhase::Released}}, false, 0},
        {"0 erases", {{"D", KeyPhase::Pressed}, {"0", KeyPhase::Pressed}}, false, 2},
        {"Backspace erases", {{"D", KeyPhase::Pressed}, {"Backspace", KeyPhase::Pressed}}, false, 2},
        {"a repeated Delete erases", {{"D", KeyPhase::Pressed}, {"Delete", KeyPhase::Repeated}}, false, 2},
        {"other keys do nothing",
         {{"a", KeyPhase::Pressed}, {"Enter", KeyPhase::Pressed}, {"Tab", KeyPhase::Pressed}},
         false,
         0},
    };
    Game game = fresh_game(Difficulty::Easy);
    const std::size_t open = first_open(game);
    const char digit[2] = {static_cast<char>('0' + game.solution[open]), 0};
    for (const Case& c : cases) {
        store_seen();
        store_game(game);
        on_fresh_thread([&] {
            Page page;
            page.tap("su_cell:" + std::to_string(open));
            for (auto [name, phase] : c.keys) page.key(std::string(name) == "D" ? digit : name, phase);
            EXPECT_EQ(page.cell(open), c.placed ? std::string(digit) : "") << c.name;
            page.close();
            std::optional<Game> stored = stored_game();
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->history.size(), static_cast<std::size_t>(c.history)) << c.name;
        });
    }
}

TEST_F(PageTest, ArrowsMoveTheCursorFromTheCentreAndStopAtTheEdge) {
    // A puzzle whose cells right of the centre (row 4, columns 5 and 8) are open.
    std::uint64_t seed = 1;
    while (fresh_game(Difficulty::Easy, seed).original[41] || fresh_game(Difficulty::Easy, seed).original[44]) ++seed;
    const Game game = fresh_game(Difficulty::Easy, seed);
    store_seen();
    store_game(game);
    on_fresh_thread([&] {
        Page page;
        page.key("ArrowRight");
        EXPECT_EQ(sounds_played().size(), 1u);
        page.key("1");
        EXPECT_EQ(page.cell(41), "1") << "no cursor: the arrow starts from the centre, one step right";
        page.key("Backspace");
        page.key("ArrowRight", KeyPhase::Repeated);
        page.key("ArrowRight", KeyPhase::Repeated);
        page.key("ArrowRight", KeyPhase::Repeated);
        EXPECT_EQ(sounds_played().size(), 6u) << "arrows repeat";
        page.key("ArrowRight");
        EXPECT_EQ(sounds_played().size(), 6u) << "column 8 is the edge: no move, no sound";
        page.key("2");
        EXPECT_EQ(page.cell(44), "2");
        page.key("Escape");
        page.key("ArrowLeft");
        page.key("Escape");
        page.key("3");
        EXPECT_EQ(page.cell(44), "3") << "no arrow moves the cursor under the pause card";
    });
}

// In Arabic the page mirrors, but the board keeps column 0 at the left, where the arrows count from,
// and the keypad reads 1 2 3 from the left: every cell and key lays out left to right.
TEST_F(PageTest, InARightToLeftLanguageTheBoardAndKeypadStayLeftToRight) {
    store_seen();
    on_fresh_thread([] {
        // The direction the program takes from the language it starts in.
        qel_localization::set_locale("ar");
        qel_core::set_layout_rtl(true);
        Page page;
        EXPECT_TRUE(page.tree.is_right_to_left(page.must("su_notes"))) << "the rest of the page mirrors";
        for (const char* id : {"su_board", "su_keypad"}) {
            for (NodeId node : page.all_nodes(page.must(id))) {
                ASSERT_FALSE(page.tree.is_right_to_left(node)) << id << " lays out right to left";
            }
        }
        qel_localization::set_locale("en");
        qel_core::set_layout_rtl(false);
    });
}

TEST_F(PageTest, TheClockCountsWholeSecondsAndNothingUnderACard) {
    store_seen();
    Game game = fresh_game(Difficulty::Easy);
    game.elapsed_secs = 59;
    store_game(game);
    on_fresh_thread([] {
        Page page;
        page.frame_after(0);
        for (int i = 0; i < 9; ++i) page.frame_after(0.1);
        EXPECT_EQ(page.counter("su_time"), "00:59") << "59.9 s";
        page.key("Escape");
        for (int i = 0; i < 20; ++i) page.frame_after(0.5);
        page.key("Escape");
        EXPECT_EQ(page.counter("su_time"), "00:59") << "nothing is counted under the pause card";
        page.frame_after(0.2);
        page.frame_after(0.15);
        EXPECT_EQ(page.counter("su_time"), "01:00") << "the fraction is kept across the pause";
        page.close();
        EXPECT_EQ(stored_game()->elapsed_secs, 60);
    });
}

TEST_F(PageTest, TheLayoutSwitchKeepsGamePhaseAndCard) {
    store_seen();
    Game game = fresh_game(Difficulty::Hard);
    store_game(game);
    on_fresh_thread([&] {
        Page page;
        page.tap("su_cell:" + std::to_string(first_open(game)));
        page.key("Escape");
        page.press("su_settings");
        qel_core::ambient::force_size_classes(
            {qel_core::ambient::HeightClass::Compact, qel_core::ambient::WidthClass::Medium});
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "su_settings_card");
        page.press("su_done");
        EXPECT_EQ(page.card(), "su_pause_menu");
        page.press("su_resume");
        EXPECT_EQ(page.counter("su_difficulty"), "Hard");
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            page.resize_canvas("su_cell:" + std::to_string(cell), 30, 30);
            EXPECT_EQ(page.cell(cell), game.values[cell] ? std::to_string(game.values[cell]) : "") << cell;
        }
        qel_core::ambient::clear_size_class_override();
    });
}

TEST_F(PageTest, SettingsAreStoredAtOpeningAndOnEachChange) {
    on_fresh_thread([] {
        Page page;
        std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->sounds);
        page.press("su_help_done");
        page.key("Escape");
        page.press("su_settings");
        // The Sounds switch flipped off, the digit font set to Lexend (the third).
        NodeId toggle = page.must("su_sounds");
        page.tree.dispatch(toggle, {qel_core::EventKind::SwitchFlipped, false});
        qel_reactive::flush_now();
        EXPECT_FALSE(gamekit::load<Settings>(kSettingsKey)->sounds);
        const std::size_t heard = sounds_played().size();
        for (NodeId node : page.all_nodes(page.must("su_digit_font"))) {
            if (page.tree.at(node).kind != "qel.picker") continue;
            page.tree.dispatch(node, {qel_core::EventKind::SelectionChanged, std::uint64_t{2}});
            qel_reactive::flush_now();
        }
        EXPECT_EQ(gamekit::load<Settings>(kSettingsKey)->digit_font, DigitFont::Lexend);
        page.press("su_done");
        page.press("su_new_game");
        page.tap("su_diff_hard");
        stored = gamekit::load<Settings>(kSettingsKey);
        EXPECT_EQ(stored->default_difficulty, Difficulty::Hard);
        EXPECT_FALSE(stored->sounds);
        EXPECT_EQ(stored->digit_font, DigitFont::Lexend);
        EXPECT_EQ(sounds_played().size(), heard) << "sounds are off: the new game starts in silence";
    });
}

TEST_F(PageTest, CellAndKeyLabelsFollowTheirPlaceAndTheLocale) {
    store_seen();
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.label_of("su_cell:0"), "Row 1, column 1");
        EXPECT_EQ(page.label_of("su_cell:11"), "Row 2, column 3");
        EXPECT_EQ(page.label_of("su_cell:80"), "Row 9, column 9");
        EXPECT_EQ(page.label_of("su_key:5"), "Enter 5");
        EXPECT_EQ(page.label_of("su_hint"), "Hint (3)");
        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        EXPECT_EQ(page.label_of("su_key:5"), "5 eingeben");
        qel_localization::set_locale("en");
    });
}

TEST_F(PageTest, TheNotesAndHintLabelsFollowTheButtons) {
    store_seen();
    store_game(fresh_game(Difficulty::Medium));
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.label_of("su_notes"), "Notes");
        page.tap("su_notes");
        EXPECT_EQ(page.label_of("su_notes"), "Notes ✓");
        EXPECT_TRUE(played("sounds/sudoku/notes.wav"));
        for (int i = 0; i < 3; ++i) page.tap("su_hint");
        EXPECT_EQ(page.label_of("su_hint"), "Hint (0)");
        page.tap("su_hint");
        EXPECT_EQ(sounds_played().size(), 5u) << "a refused hint still sounds";
    });
}

TEST_F(PageTest, UndoRedoAndTheCheckpointSwapTheirSlots) {
    store_seen();
    Game game = fresh_game(Difficulty::Easy);
    const std::size_t open = first_open(game);
    store_game(game);
    on_fresh_thread([&] {
        Page page;
        page.tap("su_cell:" + std::to_string(open));
        page.tap("su_key:1");
        EXPECT_FALSE(page.shows("su_redo"));
        page.tap("su_undo");
        EXPECT_TRUE(page.shows("su_redo")) << "a redo is possible: the pair shows";
        page.tap("su_redo");
        EXPECT_FALSE(page.shows("su_redo"));
        EXPECT_EQ(page.cell(open), "1");

        page.tap("su_checkpoint");
        EXPECT_TRUE(page.shows("su_commit"));
        EXPECT_TRUE(page.shows("su_revert"));
        page.tap("su_key:2");
        EXPECT_EQ(page.cell(open), "2");
        page.tap("su_revert");
        EXPECT_EQ(page.cell(open), "1") << "revert takes the board back to the checkpoint";
        EXPECT_TRUE(page.shows("su_checkpoint"));
        EXPECT_TRUE(played("sounds/sudoku/checkpoint.wav"));
        EXPECT_TRUE(played("sounds/shared/letdown.wav"));
    });
}

TEST_F(PageTest, ACorruptSaveFallsBackWithoutLosingTheOtherDocuments) {
    store_seen(Difficulty::Hard);
    gamekit::store(kRecordsKey, Records{BestTimes{{120, 0, 0, 0}}, 4});
    qel_part_preferences::set(gamekit::save_key(kSaveKey), "{\"values\":[1,2");
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("su_difficulty"), "Hard") << "a new game on the default difficulty";
        page.key("Escape");
        page.press("su_settings");
        EXPECT_EQ(page.shown_text("su_puzzles_solved"), "4");
        page.close();
    });
    EXPECT_EQ(qel_part_preferences::get(gamekit::save_key(kSaveKey) + ".unreadable"),
              std::optional<std::string>("{\"values\":[1,2"));
    on_fresh_thread([] {
        EXPECT_EQ(gamekit::load<Records>(kRecordsKey), (Records{BestTimes{{120, 0, 0, 0}}, 4}));
        EXPECT_TRUE(stored_game()) << "the new game took the save's place";
    });
}

TEST_F(PageTest, ASaveThatFailsTheChecksIsDropped) {
    store_seen(Difficulty::Easy);
    SaveState bad = SaveState::from_game(fresh_game(Difficulty::Expert));
    bad.values.resize(80);
    gamekit::store(kSaveKey, bad);
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.counter("su_difficulty"), "Easy");
    });
}

TEST(TimeText, WholeSecondsAsMinutesOrHours) {
    EXPECT_EQ(time_text(0), "00:00");
    EXPECT_EQ(time_text(59), "00:59");
    EXPECT_EQ(time_text(754), "12:34");
    EXPECT_EQ(time_text(3599), "59:59");
    EXPECT_EQ(time_text(3600), "1:00:00");
    EXPECT_EQ(time_text(3729), "1:02:09");
    EXPECT_EQ(whole_seconds(3599.9), 3599u);
    EXPECT_EQ(whole_seconds(-2), 0u);
    EXPECT_EQ(whole_seconds(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(whole_seconds(1e30), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace sudoku::testing
