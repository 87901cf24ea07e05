// The Snakes page: the card it opens on for each stored match and setting, Escape toggling only the
// pause card, a held key steering until it is let go, a seat's joystick taken by a touch, and the
// end of a round with its sounds, the results 1.3 s later and the series kept or cleared.

#include "snakes/screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "snakes/documents.hpp"
#include "snakes/play.hpp"
#include "snakes/shipped_assets.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_test/fresh_thread.hpp"

namespace snakes::page_test {
namespace {

using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);
const gamekit::GameSettings kSeen = gamekit::test::kInstructionsSeen;
const gamekit::GameSettings kUnseen = gamekit::test::kInstructionsUnseen;

class SnakesPage : public gamekit::test::ScreenTest {
protected:
    SnakesPage() : ScreenTest("snakes", kKnownSounds) {}
};

// The page on a 360 × 560 board: one arena unit a pixel.
struct Page : gamekit::test::PartyPage {
    explicit Page(std::uint64_t players = 1)
        : PartyPage(
              [players] {
                  qel_localization::set_locale("en");
                  return open_screen(players);
              },
              "snakes", 360, 560) {}
};

// A solo round in play whose person's snake drives into the computer's trail in its next step.
Game about_to_end() {
    Game game = Game::create(1);
    game.countdown = 0;
    game.riders[1].body.push_back({200, 300});
    game.riders[0].pos = {200, 290};
    game.riders[0].body = {{200, 290}};
    return game;
}

Game finished_uncounted() {
    Game game = Game::create(1);
    game.countdown = 0;
    game.finished = true;
    game.riders[0].alive = false;
    game.scores = {0, 1, 0, 0};
    game.round_wins = {0, 2, 0, 0};
    return game;
}

TEST_F(SnakesPage, TheOpeningCardFollowsTheSettingsAndTheStoredMatch) {
    Game running = Game::create(2);
    running.countdown = 1.5;
    struct Case {
        const char* name;
        gamekit::GameSettings settings;
        std::optional<Game> stored;
        std::uint64_t count;
        std::string first;
        std::string after_done;
    };
    const Case cases[] = {
        {"seen, nothing stored", kSeen, std::nullopt, 1, "none", ""},
        {"unseen, nothing stored", kUnseen, std::nullopt, 1, "help", "none"},
        {"seen, a round in play", kSeen, running, 2, "pause", ""},
        {"unseen, a round in play: Done goes to the pause card", kUnseen, running, 2, "help", "pause"},
        {"seen, finished", kSeen, finished_uncounted(), 1, "result", ""},
        {"seen, stored for two, opened for three", kSeen, running, 3, "none", ""},
        {"seen, a home count of 0 plays as 1", kSeen, finished_uncounted(), 0, "result", ""},
    };
    for (const Case& c : cases) {
        gamekit::store(kSettingsKey, c.settings);
        if (c.stored) {
            gamekit::store(kSaveKey, *c.stored);
        } else {
            gamekit::remove_save(kSaveKey);
        }
        on_fresh_thread([&] {
            Page page(c.count);
            EXPECT_EQ(page.card(), c.first) << c.name;
            if (!c.after_done.empty()) {
                page.press("snakes_help_done");
                EXPECT_EQ(page.card(), c.after_done) << c.name;
            }
            if (page.card() == "result") {
                EXPECT_TRUE(page.has_text("snakes_menu", "Computer wins!")) << c.name;
                EXPECT_TRUE(page.has_text("snakes_menu", "Computer: 3")) << c.name << ": counted at the opening";
            }
            page.close();
        });
        std::optional<gamekit::GameSettings> settings = gamekit::load<gamekit::GameSettings>(kSettingsKey);
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->instructions_shown) << c.name;
        std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->humans, Game::humans_for(c.count)) << c.name;
        if (c.first == "result") {
            EXPECT_EQ(stored->round_wins[1], 3u) << c.name << ": once, and stored so";
        }
    }
}

TEST_F(SnakesPage, EscapeTogglesOnlyThePauseCard) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none");
        page.key("Escape");
        EXPECT_EQ(page.card(), "pause");
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        page.key_on("snakes_board", "Escape", qel_core::event::KeyPhase::Repeated);
        EXPECT_EQ(page.card(), "pause") << "a repeat counts as a press";
        page.press("snakes_settings");
        page.key("Escape");
        EXPECT_EQ(page.card(), "settings");
        page.press("snakes_done");
        EXPECT_EQ(page.card(), "pause") << "Done goes back where Settings was opened";
        page.press("snakes_resume");
        page.key_on("snakes_board", "Escape", qel_core::event::KeyPhase::Released);
        EXPECT_EQ(page.card(), "none") << "letting go of Escape does nothing";
        page.close();
    });
}

TEST_F(SnakesPage, AHeldKeyOrATouchedJoystickSteersAndACardForgetsThem) {
    gamekit::store(kSettingsKey, kSeen);
    Game straight;
    Game steered;
    Game touched;
    for (int kind = 0; kind < 3; ++kind) {
        gamekit::remove_save(kSaveKey);
        on_fresh_thread([&] {
            Page page;
            page.frames(70);  // the countdown and a moment of play
            EXPECT_EQ(page.status(), "Everyone plays");
            if (kind == 1) {
                page.key_on("snakes_board", "d");
                page.frames(4);
                page.key_on("snakes_board", "d", qel_core::event::KeyPhase::Released);
            } else if (kind == 2) {
                // Seat 0's joystick at (306, 506), pulled to the right; the touch lifts under a card.
                page.tree.dispatch(page.must("snakes_board"),
                                   {qel_core::EventKind::Touches,
                                    qel_core::event::Touches{{{5, 306, 506, qel_core::event::TouchPhase::Began},
                                                              {5, 336, 506, qel_core::event::TouchPhase::Moved}}}});
                qel_reactive::flush_now();
                page.frames(4);
                page.key("Escape");
                page.press("snakes_resume");
            }
            page.frames(4);
            page.close();
        });
        std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
        ASSERT_TRUE(stored);
        (kind == 0 ? straight : kind == 1 ? steered : touched) = *stored;
    }
    EXPECT_NEAR(straight.riders[0].angle, 3 * std::numbers::pi / 2, 1e-12) << "nobody steered";
    EXPECT_GT(steered.riders[0].angle, 3 * std::numbers::pi / 2 + 0.1) << "D turned seat 0 right";
    EXPECT_GT(touched.riders[0].angle, 3 * std::numbers::pi / 2 + 0.1) << "the joystick turned it right";
    // Let go with the key, or forgotten under the card: both stop turning at once.
    EXPECT_LT(steered.riders[0].angle, 3 * std::numbers::pi / 2 + 0.035 * 30);
    EXPECT_LT(touched.riders[0].angle, 3 * std::numbers::pi / 2 + 0.035 * 30);
}

TEST_F(SnakesPage, TheRoundEndsWithAHissAndTheResultsFollowWithTheSeries) {
    gamekit::store(kSettingsKey, kSeen);
    gamekit::store(kSaveKey, about_to_end());
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "pause");
        page.press("snakes_resume");
        page.frames(2);
        EXPECT_EQ(page.status(), "Computer wins!");
        EXPECT_EQ(page.card(), "none") << "the celebration first";
        EXPECT_EQ(gamekit::test::sounds_played(kKnownSounds), (Strings{"sounds/snakes/hiss.wav"}));
        page.frames(24);
        EXPECT_EQ(page.card(), "none") << "1.2 s after the end";
        page.frames(4);
        EXPECT_EQ(page.card(), "result");
        const Strings sounds = gamekit::test::sounds_played(kKnownSounds);
        EXPECT_EQ(sounds.back(), "sounds/shared/success.wav");
        EXPECT_TRUE(page.has_text("snakes_menu", "Computer: 1"));
        EXPECT_TRUE(page.has_text("snakes_menu", "Player 1: 0"));
        page.press("snakes_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Starting in 3…");
        page.close();
    });
    std::optional<Game> again = gamekit::load<Game>(kSaveKey);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->round_wins, (std::array<std::uint32_t, 4>{0, 1, 0, 0})) << "Play Again keeps the series";
    EXPECT_FALSE(again->finished);

    gamekit::store(kSaveKey, finished_uncounted());
    on_fresh_thread([] {
        Page page;
        page.press("snakes_change_players");
        page.close();
    });
    EXPECT_EQ(gamekit::load<Game>(kSaveKey)->round_wins, (std::array<std::uint32_t, 4>{}))
        << "New Game starts the series over";
}

}  // namespace
}  // namespace snakes::page_test
