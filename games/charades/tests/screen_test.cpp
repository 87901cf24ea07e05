// The charades page on the recording tree: the instructions of a first opening and the settings
// it stores, a round from the deck list through the countdown, answers by button and key, the
// pause menu and End Round to the results, the records and rotation stored and shown again, the
// app's pause and reset, and the settings card over the pause menu.

#include "charades/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charades/documents.hpp"
#include "charades/shipped_assets.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel_core/present/present.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"

namespace charades {
namespace {

using qel_test::on_fresh_thread;

inline const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

class CharadesPage : public gamekit::test::ScreenTest {
protected:
    CharadesPage() : ScreenTest("charades", kKnownSounds) {}
};

struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) { qel_test::PostQueue::get().run(); }
    ~Page() { qel_test::PostQueue::get().run(); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    void seconds(double total, double step = 1.0 / 32) {
        for (double t = 0; t < total - 1e-9; t += step) {
            now += step;
            tree.frame(now);
        }
    }
    void to_ready(std::string_view deck = "animals") {
        tap(deck_element_id(deck));
        if (shows("ch_canvas")) resize_canvas("ch_canvas", 400, 600);
    }
    void choose_round_length(std::uint64_t index) {
        for (NodeId node : all_nodes(must("ch_round_length"))) {
            if (tree.at(node).kind != "qel.picker") continue;
            tree.dispatch(node, {qel_core::EventKind::SelectionChanged, index});
            qel_reactive::flush_now();
            return;
        }
        ADD_FAILURE() << "no picker";
    }
    std::string canvas_label() {
        std::vector<std::string> found = labels("ch_canvas");
        for (const std::string& label : found) {
            if (label.starts_with("Card: ")) return label.substr(6);
        }
        return "?";
    }
};

void store_seen_settings() { store_settings(Settings{.instructions_shown = true}); }

TEST_F(CharadesPage, FirstOpeningShowsTheInstructionsAndStoresTheSettings) {
    qel_part_preferences::set(gamekit::save_key(kSettingsKey), R"({"round_secs":90})");
    on_fresh_thread([] {
        {
            Page page;
            EXPECT_TRUE(page.shows("ch_instructions_card"));
            EXPECT_TRUE(page.shows("ch_decks"));
            EXPECT_EQ(*qel_part_preferences::get(gamekit::save_key(kSettingsKey)),
                      R"({"sounds":true,"vibrations":true,"instructions_shown":true,"round_secs":90,"tilt":true})");
            page.press("ch_help_done");
            EXPECT_FALSE(page.shows("ch_instructions_card"));
            EXPECT_TRUE(page.shows("ch_deck_list"));
            page.close();
        }
        Page again;
        EXPECT_FALSE(again.shows("ch_instructions_card"));
        again.close();
    });
}

TEST_F(CharadesPage, ARoundFromTheDeckListToTheResultsAndBack) {
    store_seen_settings();
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.texts(deck_element_id("animals")),
                  (std::vector<std::string>{"Animals", "From aardvarks to zebras.", "221 cards · Best 0"}));
        page.to_ready();
        ASSERT_TRUE(page.shows("ch_start"));
        EXPECT_FALSE(page.shows("ch_correct"));
        EXPECT_EQ(page.canvas_texts("ch_canvas").front(), "Animals");
        page.press("ch_start");
        EXPECT_FALSE(page.shows("ch_start"));
        page.seconds(1.25);
        EXPECT_EQ(page.canvas_texts("ch_canvas"), (std::vector<std::string>{"Get ready", "2"}));
        page.seconds(2);
        ASSERT_TRUE(page.shows("ch_correct"));
        std::string first = page.canvas_label();
        EXPECT_NE(first, "");
        page.press("ch_correct");
        EXPECT_EQ(page.canvas_texts("ch_canvas")[0], "CORRECT!");
        std::string second = page.canvas_label();
        EXPECT_NE(second, first);
        page.seconds(0.7);
        page.key_on("ch_canvas", "ArrowUp");
        EXPECT_EQ(page.canvas_texts("ch_canvas")[0], "PASS");
        page.seconds(0.7);
        page.key_on("ch_canvas", "Enter");
        page.seconds(0.7);
        page.key_on("ch_canvas", "Escape");
        ASSERT_TRUE(page.shows("ch_pause_menu"));
        page.press("ch_end_round");
        ASSERT_TRUE(page.shows("ch_results"));
        EXPECT_EQ(page.texts("ch_score"), (std::vector<std::string>{"2"}));
        EXPECT_TRUE(page.shows("ch_new_best"));
        EXPECT_TRUE(page.has_text("ch_results", first));
        EXPECT_TRUE(page.has_text("ch_results", second));

        std::optional<Records> records = gamekit::load<Records>(kRecordsKey);
        ASSERT_TRUE(records);
        EXPECT_EQ(records->played.at("animals"), 1u);
        EXPECT_EQ(records->best.at("animals"), 2u);
        std::optional<Rotation> rotation = gamekit::load<Rotation>(kRotationKey);
        ASSERT_TRUE(rotation);
        EXPECT_EQ(rotation->decks.at("en/animals").next, 4u) << "three answered and one on screen";

        page.press("ch_to_decks");
        EXPECT_TRUE(page.shows("ch_decks"));
        EXPECT_TRUE(page.has_text(deck_element_id("animals"), "221 cards · Best 2"));
        page.close();
    });
}

// Reset Records from the deck list's own settings card: the card's rounds played and the tiles under
// it show the emptied records at once, while the card and the list stay open.
TEST_F(CharadesPage, ResetRecordsFromTheDeckListShowsOnItsTilesAtOnce) {
    namespace present = qel_core::present;
    qel::testing::ScopedEnv env;
    env.set("QEL_TEST_DIALOGS", "scripted");
    store_seen_settings();
    Records records;
    records.record_round("animals", 4);
    gamekit::store(kRecordsKey, records);
    qel_test::PostQueue& queue = qel_test::PostQueue::get();
    on_fresh_thread([&] {
        Page page;
        ASSERT_TRUE(present::set_dialog_mode(present::DialogMode::Scripted).has_value());
        const std::string meta = "ch_deck_meta:animals";
        EXPECT_EQ(page.shown_text(meta), "221 cards · Best 4");
        page.press("ch_settings");
        ASSERT_TRUE(page.shows("ch_settings_card"));
        EXPECT_EQ(page.shown_text("ch_rounds_played"), "1");
        // Answers the confirmation Reset Records asks for: 0 resets, 1 cancels.
        auto answer = [&](std::uint64_t button) {
            page.press("ch_reset_records");
            queue.run();
            auto shown = present::pending();
            ASSERT_TRUE(shown);
            EXPECT_TRUE(present::respond(shown->first, present::Response::button(button)));
            queue.run();
            qel_reactive::flush_now();
        };
        answer(1);
        EXPECT_EQ(page.shown_text(meta), "221 cards · Best 4");
        EXPECT_EQ(page.shown_text("ch_rounds_played"), "1");
        answer(0);
        EXPECT_FALSE(qel_part_preferences::get(gamekit::save_key(kRecordsKey)));
        EXPECT_EQ(page.shown_text(meta), "221 cards · Best 0");
        EXPECT_EQ(page.shown_text("ch_rounds_played"), "0") << "the open card still counts the rounds before the reset";
        page.press("ch_done");
        EXPECT_TRUE(page.shows("ch_decks"));
        EXPECT_EQ(page.shown_text(meta), "221 cards · Best 0");
        page.close();
    });
}

TEST_F(CharadesPage, TheAppsPauseAndResetOfRecords) {
    store_seen_settings();
    on_fresh_thread([] {
        Page page;
        page.to_ready("food");
        page.press("ch_start");
        page.seconds(0.5);
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        ASSERT_TRUE(page.shows("ch_pause_menu"));
        // Settings from the pause menu: the tilt switch is off limits without a sensor, and Done
        // goes back to the pause menu.
        page.press("ch_pause_settings");
        ASSERT_TRUE(page.shows("ch_settings_card"));
        EXPECT_TRUE(page.has_text("ch_settings_card", "This device has no motion sensor, so rounds use the buttons."));
        EXPECT_EQ(page.texts("ch_rounds_played"), (std::vector<std::string>{"0"}));
        page.press("ch_done");
        EXPECT_TRUE(page.shows("ch_pause_menu"));
        page.press("ch_resume");
        page.seconds(3);
        ASSERT_TRUE(page.shows("ch_correct"));
        page.press("ch_correct");
        page.key_on("ch_canvas", "Escape");
        page.press("ch_end_round");
        ASSERT_TRUE(page.shows("ch_results"));
        EXPECT_TRUE(qel_part_preferences::get(gamekit::save_key(kRecordsKey)));

        EXPECT_TRUE(reset_records());
        EXPECT_FALSE(qel_part_preferences::get(gamekit::save_key(kRecordsKey)));
        page.press("ch_to_decks");
        EXPECT_TRUE(page.has_text(deck_element_id("food"), "203 cards · Best 0"));
        // End Round before play starts leaves the round uncounted.
        page.to_ready("jobs");
        page.key_on("ch_canvas", "Escape");
        page.press("ch_end_round");
        EXPECT_TRUE(page.shows("ch_decks"));
        EXPECT_FALSE(qel_part_preferences::get(gamekit::save_key(kRecordsKey)));
        page.close();
    });
}

TEST_F(CharadesPage, ARoundLengthPickedMidRoundAppliesFromTheNextDeck) {
    store_seen_settings();
    on_fresh_thread([] {
        Page page;
        page.to_ready("music");
        page.press("ch_start");
        page.seconds(3.2);
        page.key_on("ch_canvas", "Escape");
        page.press("ch_pause_settings");
        page.choose_round_length(2);
        EXPECT_EQ(load_settings().value().round_secs, 90u);
        page.press("ch_done");
        ASSERT_TRUE(page.shows("ch_pause_menu"));
        page.press("ch_resume");
        page.seconds(0.1);
        EXPECT_EQ(page.canvas_texts("ch_canvas").front(), "1:00") << "the running round keeps its length";
        page.key_on("ch_canvas", "Escape");
        page.press("ch_end_round");
        page.press("ch_again");
        page.press("ch_start");
        page.seconds(3.2);
        EXPECT_EQ(page.canvas_texts("ch_canvas").front(), "1:30");
        page.close();
    });
}

TEST_F(CharadesPage, UnreadableRecordsStartEmptyAndTheDeckIdEscapes) {
    store_seen_settings();
    qel_part_preferences::set(gamekit::save_key(kRecordsKey), R"({"played":{}})");
    EXPECT_EQ(deck_element_id("act-it-out"), "ch_deck:act-it-out");
    EXPECT_EQ(deck_element_id("a b/ü"), "ch_deck:a%20b%2F%C3%BC");
    on_fresh_thread([] {
        Page page;
        EXPECT_TRUE(page.has_text(deck_element_id("animals"), "221 cards · Best 0"));
        EXPECT_TRUE(page.shows(deck_element_id("wardrobe")));
        page.close();
    });
}

}  // namespace
}  // namespace charades
