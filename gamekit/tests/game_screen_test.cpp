#include "gamekit/game_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/store.hpp"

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
    qel_part_preferences::set("save.game.settings", R"({"sounds":false,"vibrations":true,"instructions_shown":true})");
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

}  // namespace
}  // namespace gamekit::screen
