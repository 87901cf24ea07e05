// The Same Thing page on the kit's board-game screen: what opens first, the stored match it takes
// or refuses, presses of both players at once and their sounds, the difficulty row, the result card
// and the next match.

#include "samething/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "samething/draw.hpp"

namespace samething {
namespace {

using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;
using qel_core::event::TouchPhase;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds({});

Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

const std::string kMatchEntry = "save." + std::string(kMatchKey);

class SameThingPage : public gamekit::test::ScreenTest {
protected:
    SameThingPage() : ScreenTest("samething", kKnownSounds) {}

    static void store_match(const Game& game) { gamekit::store(kMatchKey, to_save(game)); }
    static std::optional<Game> stored_match() {
        auto saved = gamekit::test::stored_document<SavedMatch>(kMatchEntry);
        return saved ? std::optional<Game>(from_save(*saved)) : std::nullopt;
    }
    static void instructions_seen() { gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen); }
};

using testing::wrong_picture;

// A finger `id` on `picture` of `player`'s card.
qel_core::event::TouchPoint point_on(const Game& game, std::size_t player, std::uint8_t picture, std::uint64_t id,
                                     TouchPhase phase = TouchPhase::Began) {
    auto [x, y] = testing::picture_point(game, player, picture);
    return {id, x, y, phase};
}

struct Page : gamekit::test::PageDriver {
    explicit Page(std::uint64_t players) : PageDriver([players] { return open_screen(players); }) {
        resize_canvas("samething_board", testing::kW, testing::kH);
    }
    std::string card() const {
        return first_shown({"board_help_card", "board_pause_card", "board_settings_card", "board_result_card"});
    }
    void touches(std::vector<qel_core::event::TouchPoint> points) {
        tree.dispatch(must("samething_board"), {qel_core::EventKind::Touches, qel_core::event::Touches{points}});
        qel_reactive::flush_now();
    }
    void advance(int count, double seconds = 1.0 / 60) {
        for (int i = 0; i < count; ++i) {
            now += seconds;
            tree.frame(now);
        }
    }
    std::string value() const { return qel_localization::without_isolation_marks(value_of("samething_board")); }
    bool says(std::string_view card_id, const std::string& text) const {
        Strings all = labels(card_id);
        return std::find(all.begin(), all.end(), text) != all.end() || has_text(card_id, text);
    }
};

TEST_F(SameThingPage, TheFirstOpeningShowsTheRulesThenPlaysAgainstTheComputer) {
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "board_help_card");
        page.press("samething_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(
            qel_localization::without_isolation_marks(*page.tree.at(page.must("samething_board")).accessibility.label),
            "Same Thing");
        EXPECT_EQ(page.value(), "Player 1: 0 · Computer: 0");
        EXPECT_FALSE(qel_part_preferences::get(kMatchEntry)) << "nothing stored before closing";
        page.close();
    });
    std::optional<Game> stored = stored_match();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->humans, 1u);
    EXPECT_TRUE(gamekit::load<gamekit::GameSettings>(kSettingsKey)->instructions_shown);
}

TEST_F(SameThingPage, AStoredMatchIsTakenOnlyForItsOwnPlayerCount) {
    Game solo = Game::create(1, 41);
    solo.scores = {3, 2};
    Game finished = Game::create(2, 42);
    finished.scores = {10, 7};
    Game refused = solo;
    refused.difficulty = 3;
    struct Case {
        const char* name;
        Game stored;
        std::uint64_t players;
        std::string card;
        bool taken;
        std::uint64_t humans;
    };
    const Case cases[] = {
        {"running, same count", solo, 1, "board_pause_card", true, 1},
        {"finished", finished, 2, "board_result_card", true, 2},
        {"stored for one, opened for two", solo, 2, "none", false, 2},
        {"stored for two, opened for three", finished, 3, "none", false, 2},
        {"opened for none", solo, 0, "none", false, 1},
        {"readable but refused", refused, 1, "none", false, 1},
    };
    for (const Case& c : cases) {
        instructions_seen();
        store_match(c.stored);
        on_fresh_thread([&] {
            Page page(c.players);
            EXPECT_EQ(page.card(), c.card) << c.name;
            EXPECT_EQ(stored_match(), c.stored) << c.name << ": the entry stays until the next write";
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after) << c.name;
        if (c.taken) {
            EXPECT_EQ(*after, c.stored) << c.name;
        } else {
            EXPECT_EQ(after->humans, c.humans) << c.name;
            EXPECT_EQ(after->scores, (std::array<std::uint8_t, 2>{0, 0})) << c.name;
        }
    }
}

TEST_F(SameThingPage, AnUnreadableMatchIsDiscardedAndANewOneStarts) {
    instructions_seen();
    qel_part_preferences::set(kMatchEntry, R"({"humans":1,"difficulty":1})");
    on_fresh_thread([] {
        Page page(1);
        EXPECT_EQ(page.card(), "none");
        EXPECT_FALSE(qel_part_preferences::get(kMatchEntry));
        EXPECT_EQ(page.value(), "Player 1: 0 · Computer: 0");
    });
}

TEST_F(SameThingPage, BothPlayersPressAtOnce) {
    instructions_seen();
    Game game = Game::create(2, 77);
    game.deal_age = 1;
    store_match(game);
    on_fresh_thread([&] {
        Page page(2);
        page.touches({point_on(game, 0, game.answer, 1)});
        EXPECT_TRUE(sounds_played().empty()) << "a press under the pause card does nothing";
        page.press("board_resume");
        // Two fingers, one on each card, in one event: each misses, each gives the other a point.
        page.touches({point_on(game, 0, wrong_picture(game, 0), 1), point_on(game, 1, wrong_picture(game, 1), 2)});
        EXPECT_EQ(sounds_played(), (Strings{std::string(kWrongSound), std::string(kWrongSound)}));
        EXPECT_EQ(page.value(), "Player 1: 1 · Player 2: 1");
        // Locked out, the same fingers do nothing until the lock-out ran out.
        page.touches({point_on(game, 0, game.answer, 1, TouchPhase::Ended), point_on(game, 0, game.answer, 3)});
        EXPECT_EQ(page.value(), "Player 1: 1 · Player 2: 1");
        page.advance(1);
        page.advance(30);
        page.touches({point_on(game, 1, game.answer, 4)});
        EXPECT_EQ(sounds_played().back(), std::string(kRightSound));
        EXPECT_EQ(page.value(), "Player 1: 1 · Player 2: 2");
        page.close();
    });
}

TEST_F(SameThingPage, TheDifficultyRowForOneHumanAndNewGameKeepsIt) {
    instructions_seen();
    on_fresh_thread([] {
        Page page(2);
        page.tap("samething_pause");
        page.press("board_settings");
        EXPECT_FALSE(page.says("board_settings_card", "Computer difficulty"));
        page.close();
    });
    Game hard = Game::create(1, 5);
    hard.set_difficulty(2);
    hard.scores = {4, 4};
    store_match(hard);
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "board_pause_card");
        page.press("board_settings");
        EXPECT_TRUE(page.says("board_settings_card", "Computer difficulty"));
        page.press("board_settings_done");
        page.press("board_new_game");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.value(), "Player 1: 0 · Computer: 0");
        page.close();
    });
    std::optional<Game> again = stored_match();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->difficulty, 2u);
    EXPECT_GE(again->cpu_wait, 1.8);
    EXPECT_LE(again->cpu_wait, 4.29);
}

TEST_F(SameThingPage, TheResultCardFollowsTheWinningPointAfterOneAndAHalfSeconds) {
    instructions_seen();
    Game game = Game::create(2, 9);
    game.deal_age = 1;
    game.scores = {9, 6};
    store_match(game);
    on_fresh_thread([&] {
        Page page(2);
        page.press("board_resume");
        page.advance(1);
        page.touches({point_on(game, 0, game.answer, 1)});
        EXPECT_EQ(page.value(), "Player 1 wins!");
        page.advance(80);
        EXPECT_EQ(page.card(), "none") << "1.33 s after the point";
        page.advance(12);
        ASSERT_EQ(page.card(), "board_result_card");
        EXPECT_TRUE(page.says("board_result_card", "Player 1 wins!"));
        Strings labels = page.labels("board_result_card");
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Winner"), 1);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Finished"), 1);
        page.close();
    });
    std::optional<Game> stored = stored_match();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->scores, (std::array<std::uint8_t, 2>{10, 6}));
    EXPECT_EQ(stored->reveal, kRevealTime) << "the board stays as it was at the winning point";
}

TEST(SameThingCues, APointWonAndAWrongPickSoundAtTheirVolumes) {
    using Cues = std::vector<gamekit::board_game::BoardCue>;
    EXPECT_EQ(outcome_cues(Outcome::Right), (Cues{{.sound = "sounds/shared/success.wav", .volume = 0.7}}));
    EXPECT_EQ(outcome_cues(Outcome::Wrong), (Cues{{.sound = "sounds/shared/warning.wav", .volume = 0.75}}));
    EXPECT_EQ(outcome_cues(Outcome::Nothing), Cues{});
}

}  // namespace
}  // namespace samething
