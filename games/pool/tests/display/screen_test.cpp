// The pool page on the kit's party board: the card it opens on, the players the home count gives,
// a drag that shoots and the computer that answers, Escape and the pause card that freezes play, and
// the match it stores and resumes.

#include "pool/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "pool/documents.hpp"
#include "pool/play.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_test/fresh_thread.hpp"

namespace pool {
namespace {

using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;

class PoolPage : public gamekit::test::ScreenTest {
protected:
    PoolPage() : ScreenTest("pool", {std::begin(kSounds), std::end(kSounds)}) {}
};

// The page on a 360 × 560 board: the table at scale 1, table units are board units.
struct Page : gamekit::test::PartyPage {
    explicit Page(std::uint64_t players = 1)
        : PartyPage([players] { return open_screen(players); }, "pool", 360, 560) {}

    void touch(TouchPhase phase, double x, double y) {
        tree.dispatch(must("pool_board"), {qel_core::EventKind::Touches, qel_core::event::Touches{{{1, x, y, phase}}}});
        qel_reactive::flush_now();
    }
    // A drag back from the cue ball at its start, `back` units towards the bottom rail, released.
    void shoot(double back) {
        touch(TouchPhase::Began, 180, 410);
        touch(TouchPhase::Moved, 180, 410 + back / 2);
        touch(TouchPhase::Ended, 180, 410 + back);
    }
    // Whether the player cards or their captions show `text`.
    bool names(const std::string& text) const {
        std::vector<std::string> shown = texts("pool_scores");
        for (std::string& name : heard("pool_scores")) shown.push_back(std::move(name));
        return gamekit::test::contains(shown, text);
    }
};

TEST_F(PoolPage, TheFirstOpeningShowsTheRulesThenPlays) {
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "help");
        page.press("pool_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Player 1's turn");
        EXPECT_TRUE(page.names("Computer"));
        EXPECT_TRUE(page.names("Solids · 1–7"));
        EXPECT_TRUE(page.names("Stripes · 9–15"));
    });
}

TEST_F(PoolPage, TheHomeCountGivesTheComputerOrASecondPerson) {
    on_fresh_thread([] {
        gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
        for (std::uint64_t count : {0U, 1U, 2U, 4U}) {
            Page page(count);
            EXPECT_EQ(page.card(), "none") << count;
            EXPECT_EQ(page.names("Computer"), count <= 1) << count;
            EXPECT_EQ(page.names("Player 2"), count >= 2) << count;
        }
    });
}

TEST_F(PoolPage, ADragShootsAndTheComputerAnswersButNotUnderThePauseCard) {
    on_fresh_thread([] {
        gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
        // The rack is laid from the match's seed: from this one the break pockets nothing, so the
        // turn passes; a seed from the clock would now and then hand the player another shot.
        gamekit::set_fixed_seed(7);
        Page page;
        page.shoot(100);
        EXPECT_EQ(page.status(), "Player 1's turn · Balls rolling…");
        // The balls roll out; with no solid down the computer is at the table.
        for (int i = 0; i < 400 && page.status() != "Computer's turn"; ++i) page.frames(1, 1.0 / 30);
        ASSERT_EQ(page.status(), "Computer's turn");
        page.key("Escape");
        EXPECT_EQ(page.card(), "pause");
        // Paused: the computer's wait does not run.
        page.frames(60, 1.0 / 30);
        page.press("pool_resume");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Computer's turn");
        page.frames(30, 1.0 / 30);
        EXPECT_EQ(page.status(), "Computer's turn · Balls rolling…");
        page.close();
        std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->turn, 1U);
        EXPECT_TRUE(stored->moving);
    });
}

TEST_F(PoolPage, AStoredMatchResumesBehindThePauseOrResultCard) {
    on_fresh_thread([] {
        gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
        Game running = Game::create(1, 77);
        running.scores = {3, 2, 0, 0};
        gamekit::store(kSaveKey, running);
        {
            Page page(1);
            EXPECT_EQ(page.card(), "pause");
            // Heard as whose score it is, then the score.
            EXPECT_TRUE(page.names("Player 1 3"));
        }
        {
            // Made for one person: a page for two starts afresh, and leaves the stored one until it closes.
            Page page(2);
            EXPECT_EQ(page.card(), "none");
            EXPECT_FALSE(page.names("Player 1 3"));
            EXPECT_EQ(gamekit::load<Game>(kSaveKey), running);
        }
        Game finished = Game::create(2, 77);
        finished.finished = true;
        finished.winner = 1;
        finished.scores = {2, 7, 0, 0};
        gamekit::store(kSaveKey, finished);
        for (int opening = 0; opening < 2; ++opening) {
            Page page(2);
            EXPECT_EQ(page.card(), "result");
            EXPECT_TRUE(gamekit::test::contains(page.texts("pool_menu"), "Player 2 wins!"));
            page.close();
            EXPECT_EQ(gamekit::load<Game>(kSaveKey)->round_wins[1], 1U) << "counted once";
        }
    });
}

}  // namespace
}  // namespace pool
