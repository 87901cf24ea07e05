// The Paint Fight page on the kit's board screen: the card it opens on for each stored round and
// setting, the corner joystick and the held keys steering seats through the board's own events, the
// pause by Escape and by the app, the results after the round with the series kept or cleared, and
// the round it stores when it closes.

#include "paintfight/screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "paintfight/documents.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_test/fresh_thread.hpp"

namespace paintfight::page_test {
namespace {

using qel_core::event::KeyPhase;
using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

const gamekit::GameSettings kSeen = gamekit::test::kInstructionsSeen;
const gamekit::GameSettings kUnseen = gamekit::test::kInstructionsUnseen;

class PaintFightPage : public gamekit::test::ScreenTest {
protected:
    PaintFightPage() : ScreenTest("paintfight", gamekit::test::known_sounds({})) {}
};

// The page on a 720 × 700 board: the arena at scale 1.25 from (135, 0).
struct Page : gamekit::test::PartyPage {
    explicit Page(std::uint64_t players = 1)
        : PartyPage([players] { return open_screen(players); }, "paintfight", 720, 700) {}

    void touch(std::uint64_t id, double x, double y, TouchPhase phase) {
        qel_core::event::Touches touches;
        touches.points.push_back({.id = id, .x = x, .y = y, .phase = phase});
        tree.dispatch(must("paintfight_board"), {qel_core::EventKind::Touches, std::move(touches)});
        qel_reactive::flush_now();
    }
    void key_phase(const char* name, KeyPhase phase) { key_on("paintfight_board", name, phase); }
};

Game in_play(std::uint64_t players) {
    Game game = Game::create(players);
    game.countdown = 0;
    game.elapsed = 12;
    return game;
}

TEST_F(PaintFightPage, TheOpeningCardFollowsTheSettingsAndTheStoredRound) {
    Game finished = in_play(2);
    finished.finished = true;
    finished.elapsed = 45;
    finished.scores = {10, 30, 0, 0};
    finished.round_wins = {0, 2, 0, 0};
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
        {"seen, a round in play", kSeen, in_play(2), 2, "pause", ""},
        {"unseen, a round in play", kUnseen, in_play(2), 2, "help", "pause"},
        {"seen, finished", kSeen, finished, 2, "result", ""},
        {"a round of two opened for three", kSeen, in_play(2), 3, "none", ""},
        {"home count 0 plays like 1", kSeen, in_play(1), 0, "pause", ""},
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
                page.press("paintfight_help_done");
                EXPECT_EQ(page.card(), c.after_done) << c.name;
            }
            if (page.card() == "result") {
                // The finished round stored uncounted is counted at the opening, once.
                EXPECT_TRUE(page.has_text("paintfight_menu", "Player 2: 3")) << c.name;
                EXPECT_TRUE(page.has_text("paintfight_menu", "Player 2 wins!")) << c.name;
            }
            page.close();
        });
        EXPECT_TRUE(gamekit::load<gamekit::GameSettings>(kSettingsKey)->instructions_shown) << c.name;
        const std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->humans, std::clamp<std::uint64_t>(c.count, 1, 4)) << c.name;
        if (c.stored && c.stored->humans == stored->humans) {
            EXPECT_EQ(stored->elapsed, c.stored->elapsed) << c.name << ": the same round stored back";
        } else {
            EXPECT_EQ(stored->elapsed, 0) << c.name << ": a new round";
        }
    }
}

TEST_F(PaintFightPage, AJoystickAndHeldKeysSteerThroughTheBoard) {
    gamekit::store(kSettingsKey, kSeen);
    gamekit::store(kSaveKey, in_play(2));
    on_fresh_thread([] {
        Page page(2);
        page.press("paintfight_resume");
        ASSERT_EQ(page.card(), "none");
        // Seat 0's joystick centre lies at (517.5, 632.5): dragged 37.5 pixels right, 30 units.
        page.touch(1, 517.5, 632.5, TouchPhase::Began);
        page.touch(1, 555, 632.5, TouchPhase::Moved);
        // Seat 1 by the arrow held down, then let go.
        page.key_phase("ArrowDown", KeyPhase::Pressed);
        page.frames(11, 0.05);
        page.key_phase("ArrowDown", KeyPhase::Released);
        page.touch(1, 555, 632.5, TouchPhase::Ended);
        page.frames(4, 0.05);
        page.close();
    });
    const std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
    ASSERT_TRUE(stored);
    const Game start = in_play(2);
    // Half a second at 100 units a second: right for seat 0, down for seat 1, then both stopped.
    EXPECT_NEAR(stored->riders[0].pos.x - start.riders[0].pos.x, 50, 1.0);
    EXPECT_NEAR(stored->riders[0].pos.y, start.riders[0].pos.y, 1e-9);
    EXPECT_NEAR(stored->riders[1].pos.y - start.riders[1].pos.y, 50, 1.0);
    EXPECT_GT(stored->scores[0], 0u);
    EXPECT_GT(stored->scores[1], 0u);
}

TEST_F(PaintFightPage, EscapeAndTheAppPauseAndTheStoredRoundIsThePausedOne) {
    gamekit::store(kSettingsKey, kSeen);
    gamekit::remove_save(kSaveKey);
    on_fresh_thread([] {
        Page page(1);
        page.frames(30, 0.05);
        page.key("Escape");
        EXPECT_EQ(page.card(), "pause");
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        page.frames(50, 0.05);
        qel_core::lifecycle::emit(qel_core::lifecycle::Phase::WillResignActive);
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "pause");
        const std::optional<Game> paused = gamekit::load<Game>(kSaveKey);
        ASSERT_TRUE(paused);
        EXPECT_EQ(paused->countdown, 0);
        EXPECT_GT(paused->elapsed, 0.5);
        // Paused, frames pass without counting.
        page.frames(20, 0.05);
        page.close();
        EXPECT_EQ(gamekit::load<Game>(kSaveKey), paused);
    });
}

TEST_F(PaintFightPage, ResultsAfterTheRoundThenPlayAgainOrANewSeries) {
    gamekit::store(kSettingsKey, kSeen);
    Game last_second = in_play(1);
    last_second.elapsed = 44.95;
    last_second.round_wins = {0, 4, 0, 0};
    gamekit::store(kSaveKey, last_second);
    on_fresh_thread([] {
        Page page(1);
        page.press("paintfight_resume");
        page.frames(20, 0.05);
        EXPECT_EQ(page.card(), "none") << "the celebration runs for 1.3 s first";
        page.frames(10, 0.05);
        EXPECT_EQ(page.card(), "result");
        EXPECT_TRUE(page.has_text("paintfight_menu", "Computer wins!"));
        EXPECT_TRUE(page.has_text("paintfight_menu", "Computer: 5"));
        page.press("paintfight_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Starting in 3…");
        page.close();
    });
    EXPECT_EQ(gamekit::load<Game>(kSaveKey)->round_wins[1], 5u) << "Play Again keeps the series";
    gamekit::store(kSaveKey, last_second);
    on_fresh_thread([] {
        Page page(1);
        page.press("paintfight_resume");
        page.frames(30, 0.05);
        ASSERT_EQ(page.card(), "result");
        page.press("paintfight_change_players");
        page.close();
    });
    EXPECT_EQ(gamekit::load<Game>(kSaveKey)->round_wins, (std::array<std::uint32_t, 4>{})) << "New Game clears it";
}

}  // namespace
}  // namespace paintfight::page_test
