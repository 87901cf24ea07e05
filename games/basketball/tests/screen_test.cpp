// The Basketball page: the card it opens on for the stored match and settings, a swipe on the board
// that throws with its sounds, Escape and the card buttons, the result card after the last turn, and
// the match the page stores when it closes.

#include "basketball/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "basketball/documents.hpp"
#include "basketball/shipped_assets.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_test/fresh_thread.hpp"

namespace basketball {
namespace {

using qel_core::event::GesturePhase;
using qel_test::on_fresh_thread;

const std::vector<std::string_view> kKnown = gamekit::test::known_sounds(kRecipeSounds);

class BasketballPage : public gamekit::test::ScreenTest {
protected:
    BasketballPage() : ScreenTest("basketball", kKnown) {}
    void SetUp() override {
        ScreenTest::SetUp();
        // The spawn sound follows a throw after a delay; here it plays at once.
        qel_reactive::install_delayed_poster([](std::uint32_t, qel_reactive::Task task) { task(); });
    }
};

// The page on a board of 360 by 780: one canvas unit a design unit.
struct Page : gamekit::test::PartyPage {
    explicit Page(std::uint64_t players = 1)
        : PartyPage([players] { return open_screen(players); }, "basketball", 360, 780) {}
    // A drag from the waiting ball `rise` units up, as the mouse gives it.
    void swipe(const Game& game, double rise) {
        const double x = 180 + game.ready_x * kThrowScale;
        drag_on("basketball_board", GesturePhase::Began, x, kReadyScreenY, 0, 0);
        drag_on("basketball_board", GesturePhase::Changed, x, kReadyScreenY - rise / 2, 0, -rise / 2);
        drag_on("basketball_board", GesturePhase::Ended, x, kReadyScreenY - rise, 0, -rise);
    }
};

TEST_F(BasketballPage, OpensOnTheCardTheStoreCallsFor) {
    on_fresh_thread([] {
        {
            Page first;
            EXPECT_EQ(first.card(), "help");
            first.press("basketball_help_done");
            EXPECT_EQ(first.card(), "none");
            first.close();
        }
        // The first opening stored the settings with the instructions seen, and Medium.
        EXPECT_EQ(gamekit::load<gamekit::GameSettings>(kSettingsKey)->instructions_shown, true);
        EXPECT_EQ(gamekit::load<Difficulty>(kDifficultyKey), Difficulty::Medium);
        Page again;
        EXPECT_EQ(again.card(), "pause");
        Game finished = new_game(1, Difficulty::Medium);
        finished.finished = true;
        gamekit::store(kSaveKey, finished);
        Page done;
        EXPECT_EQ(done.card(), "result");
    });
}

TEST_F(BasketballPage, ASwipeThrowsAndTheClosingPageStoresTheMatch) {
    on_fresh_thread([] {
        gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
        {
            Page page;
            ASSERT_EQ(page.card(), "none");
            // The waiting ball needs its moment on the court first.
            page.frames(6, 0.05);
            Game game = new_game(1, Difficulty::Medium);
            page.swipe(game, 200);
            page.frames(3, 0.016);
            const std::vector<std::string> sounds = gamekit::test::sounds_played(kKnown);
            EXPECT_TRUE(gamekit::test::contains(sounds, "sounds/basketball/throw.wav"));
            page.key("Escape");
            EXPECT_EQ(page.card(), "pause");
            page.key("Escape");
            EXPECT_EQ(page.card(), "none");
            page.close();
        }
        std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->shot_index, 1u);
        EXPECT_TRUE(stored->running);
        EXPECT_EQ(stored->balls.size(), 1u);
        // Opened for another count, the stored match waits for the next save.
        Page other(3);
        EXPECT_EQ(other.card(), "none");
        EXPECT_EQ(gamekit::load<Game>(kSaveKey)->humans, 1u);
    });
}

TEST_F(BasketballPage, TheLastTurnEndsOnTheResultCardAndPlayAgainKeepsTheSeries) {
    on_fresh_thread([] {
        gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
        Game ending = new_game(2, Difficulty::Medium);
        ending.turn = 1;
        ending.running = true;
        ending.remaining = 0.01;
        ending.scores = {1, 4, 0, 0};
        ending.round_wins = {2, 0, 0, 0};
        gamekit::store(kSaveKey, ending);
        Page page(2);
        ASSERT_EQ(page.card(), "pause");
        page.press("basketball_resume");
        page.frames(80, 0.05);
        ASSERT_EQ(page.card(), "result");
        EXPECT_TRUE(gamekit::test::contains(gamekit::test::sounds_played(kKnown), "sounds/basketball/finish.wav"));
        EXPECT_TRUE(page.has_text("basketball_menu", "Player 2 wins!"));
        EXPECT_TRUE(page.has_text("basketball_menu", "Player 2: 1"));
        page.press("basketball_play_again");
        EXPECT_EQ(page.card(), "none");
        page.key("Escape");
        page.press("basketball_new_game");
        page.close();
        EXPECT_EQ(gamekit::load<Game>(kSaveKey)->round_wins, (std::array<std::uint32_t, 4>{}));
    });
}

}  // namespace
}  // namespace basketball
