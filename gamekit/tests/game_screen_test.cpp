#include "gamekit/game_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"
#include "gamekit_testing/store.hpp"
#include "piece_fixture.hpp"

namespace gamekit::screen {
namespace {

enum class Card : std::uint8_t { None = 0, Pause = 1, Help = 2, Settings = 3, Picker = 4, Won = 5 };

TEST(CardStack, EachCardGoesBackWhereItWasOpenedFrom) {
    qel_test::on_fresh_thread([] {
        CardStack<Card> cards;
        EXPECT_FALSE(cards.showing());
        // From the board: back to the board.
        cards.open(Card::Help);
        cards.back();
        EXPECT_EQ(cards.get_untracked(), Card::None);
        // Two levels deep and back up, one at a time.
        cards.open(Card::Pause);
        cards.open(Card::Help);
        cards.open(Card::Help);  // already showing: no second step back
        EXPECT_EQ(cards.get_untracked(), Card::Help);
        cards.back();
        EXPECT_EQ(cards.get_untracked(), Card::Pause);
        cards.open(Card::Settings);
        cards.open(Card::Picker);
        cards.back();
        EXPECT_EQ(cards.get_untracked(), Card::Settings);
        cards.back();
        cards.back();
        EXPECT_EQ(cards.get_untracked(), Card::None);
        cards.back();
        EXPECT_EQ(cards.get_untracked(), Card::None) << "back on the board stays there";
        // Closing forgets the way back.
        cards.open(Card::Won);
        cards.open(Card::Picker);
        cards.close();
        EXPECT_FALSE(cards.showing());
        cards.open(Card::Pause);
        cards.back();
        EXPECT_EQ(cards.get_untracked(), Card::None);
        // Opening "no card" is closing.
        cards.open(Card::Won);
        cards.open(Card::Help);
        cards.open(Card::None);
        cards.open(Card::Pause);
        cards.back();
        EXPECT_EQ(cards.get_untracked(), Card::None);
    });
}

using FeedbackTest = test::OwnStore;

TEST_F(FeedbackTest, TheSwitchesComeFromTheDocumentAndAreKeptStored) {
    for (const char* stored :
         {R"({"sounds":false,"vibrations":true,"instructions_shown":true})", "[false,true,true]"}) {
        qel_part_preferences::set("save.game.settings", stored);
        qel_test::on_fresh_thread([] {
            qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
            Feedback feedback = qel_reactive::with_owner(owner, [] { return open_feedback("game.settings"); });
            EXPECT_FALSE(feedback.first_open);
            EXPECT_FALSE(feedback.sounds.get_untracked());
            EXPECT_TRUE(feedback.vibrations.get_untracked());
            feedback.vibrations.set(false);
            qel_reactive::flush_now();
            EXPECT_EQ(load<GameSettings>("game.settings"),
                      (GameSettings{.sounds = false, .vibrations = false, .instructions_shown = true}));
            qel_reactive::dispose_owner(owner);
            // Closed: a change is no longer written.
            feedback.sounds.set(true);
            qel_reactive::flush_now();
            EXPECT_FALSE(load<GameSettings>("game.settings")->sounds);
        });
    }
}

TEST_F(FeedbackTest, AFirstOrDamagedDocumentOpensWithTheInstructionsAndIsReplacedAtOnce) {
    for (std::optional<std::string> stored : {std::optional<std::string>(), std::optional<std::string>("{broken")}) {
        if (stored) qel_part_preferences::set("save.game.settings", *stored);
        qel_test::on_fresh_thread([] {
            qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
            Feedback feedback = qel_reactive::with_owner(owner, [] { return open_feedback("game.settings"); });
            EXPECT_TRUE(feedback.first_open);
            EXPECT_EQ(load<GameSettings>("game.settings"),
                      (GameSettings{.sounds = true, .vibrations = true, .instructions_shown = true}))
                << "the instructions count as shown from the first opening on";
            qel_reactive::dispose_owner(owner);
        });
        (void)qel_part_preferences::remove("save.game.settings");
    }
    EXPECT_EQ(qel_part_preferences::get("save.game.settings.unreadable"), std::optional<std::string>("{broken"));
}

TEST_F(FeedbackTest, AStoreOnChangeRunsAtOnceAndForEverySwitchUntilItsScopeEnds) {
    qel_test::on_fresh_thread([] {
        qel_reactive::Signal<bool> sounds(true);
        qel_reactive::Signal<bool> winnable(false);
        qel_reactive::Signal<bool> unwatched(false);
        int stores = 0;
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        qel_reactive::with_owner(owner, [&] {
            store_on_change({sounds, winnable}, [&stores, unwatched] {
                ++stores;
                (void)unwatched.get();  // read untracked: no reason to store again
            });
        });
        EXPECT_EQ(stores, 1) << "at once";
        sounds.set(false);
        qel_reactive::flush_now();
        winnable.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(stores, 3);
        unwatched.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(stores, 3) << "what the store reads is not watched";
        qel_reactive::dispose_owner(owner);
        sounds.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(stores, 3) << "closed";
    });
}

// A game's own settings record, its switches beside a setting of its own.
struct OwnSettings {
    bool sounds = true;
    bool vibrations = true;
    bool instructions_shown = false;
    std::int64_t level = 3;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("sounds", &OwnSettings::sounds),
                                qel_json::required("vibrations", &OwnSettings::vibrations),
                                qel_json::required("instructions_shown", &OwnSettings::instructions_shown),
                                qel_json::required("level", &OwnSettings::level));
    }
    friend bool operator==(const OwnSettings&, const OwnSettings&) = default;
};

TEST_F(FeedbackTest, AGamesOwnSettingsLoadElseTakeItsDefaultsWithTheAppWideSwitches) {
    qel_part_preferences::set("games.sounds", "false");
    const OwnSettings app_wide{.sounds = false, .vibrations = true, .instructions_shown = false, .level = 3};
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        OwnSettings expected;
    };
    const Case cases[] = {
        {"stored",
         R"({"sounds":true,"vibrations":false,"instructions_shown":true,"level":7})",
         {.sounds = true, .vibrations = false, .instructions_shown = true, .level = 7}},
        {"nothing stored", std::nullopt, app_wide},
        {"unreadable", R"({"sounds":true})", app_wide},
    };
    for (const Case& c : cases) {
        (void)qel_part_preferences::remove("save.game.settings");
        if (c.stored) qel_part_preferences::set("save.game.settings", *c.stored);
        qel_test::on_fresh_thread(
            [&] { EXPECT_EQ(load_settings_or_defaults<OwnSettings>("game.settings"), c.expected) << c.name; });
    }
}

// The cards of a game keep the keyboard focus among their controls, as a dialog does, and hand an
// Escape that none of their controls takes to the game (which closes its pause card with it); with
// no card the board takes the focus back.
TEST(Page, AShownCardKeepsTheFocusAndHandsItsEscapeToTheGame) {
    qel_test::PostQueue& posted = qel_test::PostQueue::get();
    qel_test::on_fresh_thread([&posted] {
        testing::Screen screen;
        qel_reactive::Signal<std::uint8_t> card(std::uint8_t{0});
        qel_reactive::Signal<bool> board_focus(true);
        std::vector<std::string> keys;
        Page parts;
        parts.content.push_back(chrome::placeholder());
        parts.card = [card] { return card.get(); };
        parts.card_for = [](std::uint8_t) -> std::optional<BoxedPiece> { return chrome::placeholder(); };
        parts.board_focus = board_focus;
        parts.card_key = [&keys](const qel_core::NativeEvent& event) {
            if (const auto* key = event.as<qel_core::event::Key>()) keys.push_back(key->name);
        };
        screen.mount(page(std::move(parts)));
        auto modal = [&] {
            std::vector<qel_core::NodeId> found;
            for (qel_core::NodeId node : screen.recording.all_elements()) {
                if (screen.at(node).modal_focus) found.push_back(node);
            }
            return found;
        };
        EXPECT_TRUE(modal().empty()) << "the board alone holds no focus trap";

        card.set(1);
        qel_reactive::flush_now();
        posted.run();
        std::vector<qel_core::NodeId> shown = modal();
        ASSERT_EQ(shown.size(), 1u) << "the card keeps the focus among its controls";
        // The card's control took the focus: the board reports it gone.
        board_focus.set(false);
        screen.recording.dispatch(shown.front(),
                                  qel_core::NativeEvent::key("Escape", 0, qel_core::event::KeyPhase::Pressed));
        EXPECT_EQ(keys, std::vector<std::string>{"Escape"});

        // Another card in its place keeps the focus the same way; no card gives it back to the board.
        card.set(2);
        qel_reactive::flush_now();
        EXPECT_EQ(modal().size(), 1u);
        card.set(0);
        qel_reactive::flush_now();
        posted.run();
        EXPECT_TRUE(modal().empty());
        EXPECT_TRUE(board_focus.get_untracked()) << "the board holds the focus again once no card shows";
    });
}

// A game that names no key handler of its own for its cards has a card's Escape heard by its board,
// as it was while the board kept the focus under the card.
TEST(Page, WithoutAKeyHandlerOfItsOwnACardHandsItsEscapeToTheBoard) {
    qel_test::PostQueue& posted = qel_test::PostQueue::get();
    qel_test::on_fresh_thread([&posted] {
        testing::Screen screen;
        qel_reactive::Signal<std::uint8_t> card(std::uint8_t{1});
        qel_reactive::Signal<bool> board_focus(true);
        std::vector<std::string> heard;
        Page parts;
        parts.content.push_back(qel_pieces::make_piece([&heard, board_focus](const qel_core::NodeId& parent) {
            qel_core::NodeId board = qel_pieces::build(decorate::focused(chrome::placeholder(), board_focus), parent);
            qel_pieces::attach_handler(board, [&heard](const qel_core::NativeEvent& event) {
                if (const auto* key = event.as<qel_core::event::Key>()) heard.push_back(key->name);
            });
            return board;
        }));
        parts.card = [card] { return card.get(); };
        parts.card_for = [](std::uint8_t) -> std::optional<BoxedPiece> { return chrome::placeholder(); };
        parts.board_focus = board_focus;
        screen.mount(page(std::move(parts)));
        posted.run();
        std::optional<qel_core::NodeId> shown;
        for (qel_core::NodeId node : screen.recording.all_elements()) {
            if (screen.at(node).modal_focus) shown = node;
        }
        ASSERT_TRUE(shown.has_value());
        screen.recording.dispatch(*shown, qel_core::NativeEvent::key("Escape", 0, qel_core::event::KeyPhase::Pressed));
        qel_reactive::flush_now();
        EXPECT_EQ(heard, std::vector<std::string>{"Escape"});
    });
}

}  // namespace
}  // namespace gamekit::screen
