#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "fixtures.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_part_sound/sound.hpp"
#include "solitaire/shipped_assets.hpp"
#include "qel_core/present/present.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"
#include "solitaire/records.hpp"
#include "solitaire/save.hpp"
#include "solitaire/screen.hpp"
#include "solitaire/storage.hpp"

namespace solitaire {
namespace {

namespace prefs = qel_part_preferences;
namespace present = qel_core::present;

using qel_test::on_fresh_thread;
using testing::card;
using testing::suit_run;

class PageTest : public gamekit::test::ScreenTest {
protected:
    PageTest() : ScreenTest("solitaire", gamekit::test::known_sounds(kRecipeSounds)) {}

    void SetUp() override {
        ScreenTest::SetUp();
        // The table's focus binding and an answered alert post to the UI loop, which these tests
        // run themselves; delayed sounds are dropped.
        static const bool delayed = [] {
            qel_reactive::install_delayed_poster([](std::uint32_t, qel_reactive::Task) {});
            return true;
        }();
        (void)delayed;
    }

    static void store_settings_seen() {
        prefs::set("save.solitaire.settings",
                   R"({"sounds":false,"vibrations":true,"instructions_shown":true,"winnable":false})");
    }
    static std::optional<Stats> stored_stats() { return gamekit::load<Stats>(kStatsKey); }
};

struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) { resize_canvas("sol_canvas", 720, 600); }
    // What was posted and never run goes while the page's runtime is still there.
    ~Page() {
        std::lock_guard lock(qel_test::PostQueue::get().mutex);
        qel_test::PostQueue::get().tasks.clear();
    }

    void run_posted() {
        qel_test::PostQueue::get().run();
        qel_reactive::flush_now();
    }
    bool says(std::string_view id, std::string_view words) const {
        for (const std::string& shown : texts(id))
            if (shown.find(words) != std::string::npos) return true;
        return false;
    }

    std::string card() const {
        return first_shown({"sol_pause_menu", "sol_win_card", "sol_stuck_card", "sol_draw_picker", "sol_settings_card",
                            "sol_instructions_card"});
    }
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
};

Game won_game() {
    Table table;
    for (std::uint8_t suit = 0; suit < 4; ++suit) table.foundations[suit] = suit_run(suit, 0, 12);
    Game game = Game::start(table, DrawMode::Three, true);
    game.won = true;
    game.moves = 120;
    game.score = 900;
    game.elapsed = 200;
    return game;
}

TEST_F(PageTest, FirstOpeningShowsTheInstructionsThenDealsTurnOne) {
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "sol_instructions_card");
        const std::optional<Settings> settings = gamekit::load<Settings>(kSettingsKey);
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->instructions_shown);
        EXPECT_TRUE(settings->winnable);
        page.press("sol_help_done");
        EXPECT_EQ(page.card(), "none");
        page.run_frames();
        EXPECT_EQ(page.counter("sol_moves"), "0");
        page.close();
        // Closed with the deal installed: the game is stored, Turn One.
        std::optional<SaveState> saved = load_saved_game(kGameKey);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->mode, DrawMode::One);
        EXPECT_EQ(saved->moves, 0u);
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none") << "the instructions show only once";
    });
}

TEST_F(PageTest, ARestoredWonGameShowsTheWinCardAndIsNotCountedAgain) {
    store_settings_seen();
    Stats stats;
    stats.played[DrawMode::Three] = 4;
    stats.won[DrawMode::Three] = 2;
    gamekit::store(kStatsKey, stats);
    save_game(kGameKey, std::make_unique<Game>(won_game()).get());
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "sol_win_card");
        EXPECT_EQ(page.counter("sol_moves"), "120");
        // The record line names the statistics as they were stored.
        EXPECT_TRUE(page.says("sol_record", "Won 2 of 4")) << ::testing::PrintToString(page.texts("sol_record"));
        page.run_frames();
        EXPECT_EQ(stored_stats()->won[DrawMode::Three], 2u);
        // A new game from the card does not count the won game as abandoned.
        page.press("sol_play_again");
        EXPECT_EQ(page.card(), "sol_draw_picker");
        page.tap("sol_draw_1");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(stored_stats()->played[DrawMode::Three], 4u);
        EXPECT_FALSE(load_saved_game(kGameKey)) << "a new game removes the stored one";
    });
}

TEST_F(PageTest, AStoredNullDealsAFreshGame) {
    store_settings_seen();
    prefs::set("save.solitaire.v1", "null");
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        page.run_frames();
        EXPECT_EQ(page.counter("sol_moves"), "0");
        EXPECT_FALSE(prefs::get("save.solitaire.v1.unreadable")) << "null is no damage";
    });
}

TEST_F(PageTest, ResettingTheStatisticsReachesTheOpenPageOrTheStore) {
    store_settings_seen();
    Stats stats;
    stats.played[DrawMode::One] = 9;
    stats.streak = 3;
    gamekit::store(kStatsKey, stats);
    on_fresh_thread([] {
        EXPECT_TRUE(reset_records());
        EXPECT_FALSE(stored_stats());
    });
    gamekit::store(kStatsKey, stats);
    on_fresh_thread([] {
        Page page;
        EXPECT_TRUE(reset_records());
        qel_reactive::flush_now();
        EXPECT_FALSE(stored_stats());
        // The open page forgot its copy: a new game stores the cleared statistics.
        page.tap("sol_pause");
        page.press("sol_new_game");
        page.tap("sol_draw_1");
        ASSERT_TRUE(stored_stats());
        EXPECT_EQ(stored_stats()->played[DrawMode::One], 0u);
        EXPECT_EQ(stored_stats()->streak, 0u);
    });
}

TEST_F(PageTest, TheResetAlertAsksFirstAndClearsTheRecordsOfTheOpenScreen) {
    store_settings_seen();
    Stats stats;
    stats.played[DrawMode::One] = 9;
    stats.won[DrawMode::One] = 4;
    stats.streak = 3;
    stats.best_time[DrawMode::One] = 95;
    gamekit::store(kStatsKey, stats);
    on_fresh_thread([] {
        ASSERT_TRUE(present::set_dialog_mode(present::DialogMode::Scripted));
        Page page;
        page.tap("sol_pause");
        page.press("sol_settings");
        ASSERT_EQ(page.card(), "sol_settings_card");
        EXPECT_TRUE(page.says("sol_settings_card", "1:35"));
        auto answer = [&](const present::Response& response) {
            page.press("sol_reset_stats");
            auto shown = present::pending();
            ASSERT_TRUE(shown);
            const auto& alert = std::get<present::Alert>(shown->second.form);
            EXPECT_EQ(alert.title, "Reset Statistics?");
            EXPECT_EQ(alert.message, std::optional<std::string>(
                                         "This will permanently reset every Solitaire win, streak and best time."));
            ASSERT_EQ(alert.buttons.size(), 2u);
            EXPECT_EQ(alert.buttons[0].label, "Reset");
            EXPECT_EQ(alert.buttons[0].role, present::ButtonRole::Destructive);
            EXPECT_EQ(alert.buttons[1].label, "Cancel");
            EXPECT_EQ(alert.buttons[1].role, present::ButtonRole::Cancel);
            ASSERT_TRUE(present::respond(shown->first, response));
            page.run_posted();
            EXPECT_FALSE(present::pending());
            EXPECT_EQ(page.card(), "sol_settings_card") << "the alert leaves the card where it was";
        };
        // Cancel, and closing the alert, keep both the stored and the held statistics.
        answer(present::Response::button(1));
        answer(present::Response::dismissed());
        ASSERT_TRUE(stored_stats());
        EXPECT_EQ(stored_stats()->played[DrawMode::One], 9u);
        page.press("sol_done");
        page.press("sol_settings");
        EXPECT_TRUE(page.says("sol_settings_card", "1:35"));

        // Reset: the stored document goes and the open screen forgets its copy, though the card that
        // is showing keeps the numbers it was built with.
        answer(present::Response::button(0));
        EXPECT_FALSE(stored_stats());
        EXPECT_TRUE(page.says("sol_settings_card", "1:35"));
        page.press("sol_done");
        page.press("sol_settings");
        EXPECT_FALSE(page.says("sol_settings_card", "1:35"));
        EXPECT_TRUE(page.says("sol_settings_card", "\u2014"));
        page.press("sol_done");
        page.press("sol_new_game");
        page.tap("sol_draw_1");
        ASSERT_TRUE(stored_stats());
        EXPECT_EQ(stored_stats()->played[DrawMode::One], 0u);
        EXPECT_EQ(stored_stats()->streak, 0u);
    });
}

TEST_F(PageTest, EscapeTogglesThePauseMenu) {
    store_settings_seen();
    on_fresh_thread([] {
        Page page;
        page.key_on("sol_canvas", "Escape");
        EXPECT_EQ(page.card(), "sol_pause_menu");
        page.key_on("sol_canvas", "Escape", qel_core::event::KeyPhase::Repeated);
        EXPECT_EQ(page.card(), "sol_pause_menu") << "a held Escape does not flicker the menu";
        page.key_on("sol_canvas", "Escape");
        EXPECT_EQ(page.card(), "none");
        page.tap("sol_pause");
        page.press("sol_settings");
        EXPECT_EQ(page.card(), "sol_settings_card");
        page.press("sol_done");
        EXPECT_EQ(page.card(), "sol_pause_menu");
        // The instructions over a deal without a move have nothing to go back to.
        page.press("sol_instructions");
        page.press("sol_help_done");
        EXPECT_EQ(page.card(), "none");
        // With a move made they return to the pause menu.
        page.run_frames();
        page.key_on("sol_canvas", "0");
        ASSERT_EQ(page.counter("sol_moves"), "1");
        page.tap("sol_pause");
        page.press("sol_instructions");
        page.press("sol_help_done");
        EXPECT_EQ(page.card(), "sol_pause_menu");
    });
}

}  // namespace
}  // namespace solitaire
