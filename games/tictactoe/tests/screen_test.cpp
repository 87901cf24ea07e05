// The Tic-Tac-Toe page: the card it opens on, taps and keys on the board, the computer's answer after
// its wait (frozen by the pause card), the result card and the series, the sounds, and the match the
// page stores when it closes.

#include "tictactoe/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"
#include "tictactoe/descriptor.hpp"
#include "tictactoe/documents.hpp"

namespace tictactoe {
namespace {

using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

const std::vector<std::string_view> kKnownSounds(gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end());

Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

const gamekit::GameSettings kSeen = gamekit::test::kInstructionsSeen;
const gamekit::GameSettings kUnseen = gamekit::test::kInstructionsUnseen;

// A match with the marks placed as given (1 crosses, 2 rings), `turn` following the count.
Match with_cells(std::uint64_t players, const Cells& cells) {
    Match match = Match::create(players);
    match.cells = cells;
    match.moves = static_cast<std::uint32_t>(std::count_if(cells.begin(), cells.end(), [](auto v) { return v != 0; }));
    match.turn = match.moves % 2;
    return match;
}

class TicTacToePage : public gamekit::test::ScreenTest {
protected:
    TicTacToePage() : ScreenTest("tictactoe", kKnownSounds) {}
};

// The page on a 400 × 600 board: cells of 88 from (68, 168).
struct Page : gamekit::test::PartyPage {
    explicit Page(std::uint64_t players = 1) : Page([players] { return open_screen(players); }) {}
    explicit Page(const std::function<BoxedPiece()>& open) : PartyPage(open, "tictactoe", 400, 600) {}

    void tap_cell(std::size_t cell) {
        double x = 68 + 88 * (static_cast<double>(cell % 3) + 0.5);
        double y = 168 + 88 * (static_cast<double>(cell / 3) + 0.5);
        touch_at("tictactoe_board", x, y);
    }
};

TEST_F(TicTacToePage, TheFirstOpeningShowsTheRulesAndStoresThemAsSeen) {
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "help");
        EXPECT_TRUE(page.has_text("tictactoe_help", "Tic-Tac-Toe"));
        std::optional<gamekit::GameSettings> stored = gamekit::load<gamekit::GameSettings>(kSettingsKey);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->instructions_shown);
        page.press("tictactoe_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Player 1's turn");
        EXPECT_TRUE(sounds_played().empty()) << "opening plays nothing";
    });
}

TEST_F(TicTacToePage, TheOpeningCardFollowsTheSettingsAndTheStoredMatch) {
    Match unfinished = with_cells(1, {1, 2, 0, 0, 0, 0, 0, 0, 0});
    Match finished = with_cells(2, {1, 1, 1, 2, 2, 0, 0, 0, 0});
    finished.turn = 0;
    finished.finished = true;
    finished.scores = {1, 0, 0, 0};
    finished.round_wins = {2, 1, 0, 0};
    struct Case {
        const char* name;
        gamekit::GameSettings settings;
        std::optional<Match> stored;
        std::uint64_t count;
        std::string first;
        std::string after_done;
    };
    const Case cases[] = {
        {"seen, nothing stored", kSeen, std::nullopt, 1, "none", ""},
        {"seen, unfinished", kSeen, unfinished, 1, "pause", ""},
        {"unseen, unfinished: Done goes to the pause card", kUnseen, unfinished, 1, "help", "pause"},
        {"seen, finished", kSeen, finished, 2, "result", ""},
        {"unseen, finished", kUnseen, finished, 3, "help", "result"},
        {"seen, stored for another count", kSeen, unfinished, 2, "none", ""},
    };
    for (const Case& c : cases) {
        gamekit::store(kSettingsKey, c.settings);
        if (c.stored) gamekit::store(kSaveKey, *c.stored);
        on_fresh_thread([&] {
            Page page(c.count);
            EXPECT_EQ(page.card(), c.first) << c.name;
            if (!c.after_done.empty()) {
                page.press("tictactoe_help_done");
                EXPECT_EQ(page.card(), c.after_done) << c.name;
            }
            if (page.card() == "result") {
                // The round stored uncounted is counted at open: 3 for player 1.
                EXPECT_TRUE(page.has_text("tictactoe_menu", "Player 1: 3")) << c.name;
            }
            page.close();
        });
    }
}

TEST_F(TicTacToePage, TheComputerAnswersAfterItsWaitWhichThePauseCardFreezes) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page;
        page.tap_cell(0);
        EXPECT_EQ(page.status(), "Computer's turn");
        EXPECT_EQ(sounds_played(), Strings{"sounds/shared/tap.wav"});
        // The first frame of a run of frames measures no time.
        page.frames(5);  // 0.2 s waited
        page.key("Escape");
        EXPECT_EQ(page.card(), "pause");
        page.frames(20);
        EXPECT_EQ(page.status(), "Computer's turn") << "the pause card stops the wait";
        page.press("tictactoe_resume");
        page.frames(5);
        EXPECT_EQ(page.status(), "Computer's turn") << "0.4 s waited";
        page.frames(2);  // 0.45 s is reached within these (frame times add up in binary fractions)
        EXPECT_EQ(page.status(), "Player 1's turn");
        // The corner opening is answered in the centre.
        page.key("ArrowRight");
        page.key("ArrowDown");
        EXPECT_EQ(page.board_value(), "Row 2, column 2: Ring");
        EXPECT_EQ(sounds_played(), Strings{"sounds/shared/tap.wav"}) << "a ring that does not win is silent";
        page.run_frames();
        EXPECT_FALSE(page.tree.wants_frames()) << "an idle board asks for no frames";
    });
}

TEST_F(TicTacToePage, KeysMoveTheSelectionPlayAndPause) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(2);
        EXPECT_FALSE(page.shows("tictactoe_selection"));
        page.key("ArrowLeft");
        EXPECT_TRUE(page.shows("tictactoe_selection"));
        EXPECT_EQ(page.board_value(), "Row 3, column 3: Empty");
        page.key("Return");
        EXPECT_EQ(page.board_value(), "Row 3, column 3: Cross");
        EXPECT_EQ(page.status(), "Player 2's turn");
        page.key("ArrowUp");
        page.key(" ");
        EXPECT_EQ(page.board_value(), "Row 2, column 3: Ring");
        page.tap_cell(5);  // occupied: the selection moves and hides, nothing is played
        EXPECT_FALSE(page.shows("tictactoe_selection"));
        EXPECT_EQ(page.status(), "Player 1's turn");
        page.key("p");
        EXPECT_EQ(page.card(), "pause");
        page.key("p");
        EXPECT_EQ(page.card(), "pause") << "P does not resume";
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        // Settings from the pause card: Done goes back to it.
        page.key("Escape");
        page.press("tictactoe_settings");
        EXPECT_EQ(page.card(), "settings");
        page.press("tictactoe_done");
        EXPECT_EQ(page.card(), "pause");
        page.press("tictactoe_instructions");
        EXPECT_EQ(page.card(), "help");
        page.press("tictactoe_help_done");
        EXPECT_EQ(page.card(), "pause");
    });
}

TEST_F(TicTacToePage, AWinShowsTheResultAfterItsDelayAndPlayAgainKeepsTheSeries) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(2);
        for (std::size_t cell : {0, 3, 1, 4}) page.tap_cell(cell);
        EXPECT_EQ(sounds_played().size(), 4U);
        page.tap_cell(2);
        EXPECT_EQ(sounds_played().back(), "sounds/shared/success.wav") << "the winning mark";
        EXPECT_EQ(page.status(), "Player 1 wins!");
        page.frames(22);  // the first measures no time
        EXPECT_EQ(page.card(), "none") << "1.05 s";
        page.frames(1);
        EXPECT_EQ(page.card(), "result");
        EXPECT_EQ(sounds_played().size(), 6U);
        EXPECT_EQ(sounds_played().back(), "sounds/shared/success.wav") << "the result card";
        EXPECT_TRUE(page.has_text("tictactoe_menu", "Player 1 wins!"));
        EXPECT_TRUE(page.has_text("tictactoe_menu", "Player 1: 1"));

        page.press("tictactoe_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Player 1's turn");
        EXPECT_EQ(sounds_played().back(), "sounds/shared/tap.wav");
        page.key("Escape");
        page.press("tictactoe_new_game");
        page.close();
    });
    std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->round_wins, (std::array<std::uint32_t, 4>{0, 0, 0, 0})) << "New Game clears the series";
}

TEST_F(TicTacToePage, ADrawTapsAndAComputerWinSucceeds) {
    gamekit::store(kSettingsKey, kSeen);
    // Eight marks down, the ninth (cell 8) draws.
    gamekit::store(kSaveKey, with_cells(2, {1, 2, 1, 1, 2, 2, 2, 1, 0}));
    on_fresh_thread([] {
        Page page(2);
        page.press("tictactoe_resume");
        page.tap_cell(8);
        EXPECT_EQ(sounds_played(), Strings{"sounds/shared/tap.wav"});
        EXPECT_EQ(page.status(), "It's a draw!");
        page.run_frames();
        EXPECT_EQ(page.card(), "result");
        page.close();
    });
    // The computer to move with a win at cell 2.
    Match threat = with_cells(1, {2, 2, 0, 1, 1, 0, 1, 0, 0});
    threat.turn = 1;
    gamekit::store(kSaveKey, threat);
    on_fresh_thread([] {
        Page page(1);
        page.press("tictactoe_resume");
        page.frames(12);
        EXPECT_EQ(page.status(), "Computer wins!");
        EXPECT_EQ(sounds_played(), Strings{"sounds/shared/success.wav"});
        page.close();
    });
    std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->finished);
    EXPECT_EQ(stored->round_wins[1], 1U);
}

TEST_F(TicTacToePage, TheDescriptorOpensAgainstTheComputerWithTheFilterOff) {
    gamekit::store(kSettingsKey, kSeen);
    EXPECT_EQ(descriptor().id, "tictactoe");
    on_fresh_thread([] {
        Page page([] { return descriptor().open_screen(std::nullopt); });
        page.resize_canvas("tictactoe_board", 400, 600);
        page.tree.dispatch(page.must("tictactoe_board"),
                           {qel_core::EventKind::Touches,
                            qel_core::event::Touches{{{1, 200, 300, qel_core::event::TouchPhase::Began}}}});
        qel_reactive::flush_now();
        EXPECT_EQ(page.board_value(), "Row 2, column 2: Cross");
        page.close();
    });
}

}  // namespace
}  // namespace tictactoe
