// The Memory page: the card it opens on for each stored match and setting, pairs and mismatches by
// tap and by key with their sounds, the computer's turn and the timer the pause card stops, the
// collect sound once a frame, the result card after the last pair with the series kept or cleared,
// and the match the page stores when it closes.

#include "memory/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "memory/descriptor.hpp"
#include "memory/documents.hpp"
#include "model_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"

namespace memory::page_test {
namespace {

using qel_test::on_fresh_thread;
using testing::partner;
using testing::stranger;
using Strings = std::vector<std::string>;

const std::string kFlip = "sounds/memory/flip.wav";
const std::string kPair = "sounds/memory/pair.wav";
const std::string kCollect = "sounds/memory/collect.wav";
constexpr std::uint64_t kSeed = 4242;

std::vector<gamekit::test::Played> played() { return gamekit::test::playing_of(kSounds); }

Strings sounds_played() {
    Strings names;
    for (const gamekit::test::Played& sound : played()) names.push_back(sound.name);
    return names;
}

std::size_t count_of(const Strings& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

const gamekit::GameSettings kSeen = gamekit::test::kInstructionsSeen;
const gamekit::GameSettings kUnseen = gamekit::test::kInstructionsUnseen;

// The deal every new match of these tests gets.
Match dealt(std::uint64_t players) { return Match::create(players, kSeed); }

// A match of `players` with `pairs` pairs collected by seat 0, the lowest cards first.
Match with_pairs(std::uint64_t players, std::size_t pairs) {
    Match match = dealt(players);
    for (std::size_t i = 0; i < pairs; ++i) testing::collect_next_pair(match);
    return match;
}

// "Row r, column c" of a card: three cards in the first and last rows, four in each row between.
std::string where(std::uint64_t card) {
    std::uint64_t row = 8;
    std::uint64_t column = card - 26;
    if (card < 3) {
        row = 1;
        column = card + 1;
    } else if (card < 27) {
        row = (card - 3) / 4 + 2;
        column = (card - 3) % 4 + 1;
    }
    return "Row " + std::to_string(row) + ", column " + std::to_string(column);
}

std::uint64_t first_unmatched(const Match& match) {
    std::uint64_t card = 0;
    while (match.matched[card]) ++card;
    return card;
}

class MemoryPage : public gamekit::test::ScreenTest {
protected:
    MemoryPage() : ScreenTest("memory", {kSounds.begin(), kSounds.end()}) {}
};

// The page on a 720 × 520 board: cells of 63.5 from (233, 6).
struct Page : gamekit::test::PartyPage {
    explicit Page(std::uint64_t players = 1) : Page([players] { return open_screen(players); }) {}
    explicit Page(const std::function<BoxedPiece()>& open)
        : PartyPage(
              [&open] {
                  gamekit::set_fixed_seed(kSeed);
                  return open();
              },
              "memory", 720, 520) {}

    // A label as last shown: its latest text update, else the text it was built with.
    std::string label(std::string_view id) const { return shown_text(id); }
    // What a screen reader hears of the player cards under `id`: each name, the score after the
    // name, and the badge.
    Strings drawn(std::string_view id) const { return heard(id); }
    void tap_at(double x, double y) {
        tree.dispatch(must("memory_board"), qel_core::NativeEvent::tap(x, y));
        qel_reactive::flush_now();
    }
    void tap_card(std::uint64_t card) {
        const Rect cell = Layout::of(720, 520).cell(card);
        tap_at(cell.x + cell.width / 2, cell.y + cell.height / 2);
    }
};

TEST_F(MemoryPage, TheOpeningCardFollowsTheSettingsAndTheStoredMatch) {
    const Match running = with_pairs(2, 2);
    Match finished = with_pairs(2, kPairs);
    Match other_count = with_pairs(1, 1);
    struct Case {
        const char* name;
        gamekit::GameSettings settings;
        std::optional<Match> stored;
        std::uint64_t count;
        std::string first;
        std::string after_done;
    };
    const Case cases[] = {
        {"seen, nothing stored", kSeen, std::nullopt, 2, "none", ""},
        {"unseen, nothing stored", kUnseen, std::nullopt, 2, "help", "none"},
        {"seen, a match in play", kSeen, running, 2, "pause", ""},
        {"unseen, a match in play: Done goes to the pause card", kUnseen, running, 2, "help", "pause"},
        {"seen, finished", kSeen, finished, 2, "result", ""},
        {"unseen, finished", kUnseen, finished, 2, "help", "result"},
        {"seen, stored for another count", kSeen, other_count, 3, "none", ""},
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
                page.press("memory_help_done");
                EXPECT_EQ(page.card(), c.after_done) << c.name;
            }
            if (page.card() == "result") {
                // The finished match stored uncounted is counted at the opening, once.
                EXPECT_TRUE(page.has_text("memory_menu", "Player 1: 1")) << c.name;
                EXPECT_TRUE(page.has_text("memory_menu", "Player 1 wins!")) << c.name;
            }
            EXPECT_TRUE(sounds_played().empty()) << c.name << ": opening plays nothing";
            page.close();
        });
        std::optional<gamekit::GameSettings> settings = gamekit::load<gamekit::GameSettings>(kSettingsKey);
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->instructions_shown) << c.name << ": stored at the first opening already";
        std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->players, std::clamp<std::uint64_t>(c.count, 1, 4)) << c.name;
        if (c.stored && c.count == c.stored->players) {
            EXPECT_EQ(stored->cells, c.stored->cells) << c.name << ": the same match stored back";
            EXPECT_EQ(stored->round_wins[0], c.stored->finished ? 1u : 0u) << c.name;
        } else {
            EXPECT_EQ(stored->cells, dealt(c.count).cells) << c.name << ": a new deal stored over the old";
        }
    }
}

TEST_F(MemoryPage, HomeCountsAreClampedAndTheComputerTakesSeatTwo) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(0);
        EXPECT_EQ(page.drawn("memory_scores"),
                  (Strings{"Player 1", "Player 1 0", "Turn", "Computer", "Computer 0", "Waiting"}));
        EXPECT_EQ(page.status(), "Player 1's turn");
        page.close();
    });
    EXPECT_EQ(gamekit::load<Match>(kSaveKey)->players, 1u);
    on_fresh_thread([] {
        Page page(9);
        EXPECT_EQ(count_of(page.drawn("memory_scores"), "Waiting"), 3u) << "four seats";
        page.close();
    });
    EXPECT_EQ(gamekit::load<Match>(kSaveKey)->players, 4u);
}

TEST_F(MemoryPage, APairKeepsTheTurnWithAPointAndItsCollectSoundPlaysOnceAFrame) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(2);
        const Match match = dealt(2);
        const std::uint64_t a = 0;
        const std::uint64_t b = stranger(match, a);
        page.tap_card(a);
        EXPECT_EQ(page.board_value(), "Row 1, column 1: Card " + std::to_string(match.cells[a] + 1));
        page.tap_card(partner(match, a));
        EXPECT_EQ(page.board_value(), where(partner(match, a)) + ": Matched");
        EXPECT_EQ(page.status(), "Player 1's turn") << "a pair keeps the turn";
        EXPECT_EQ(page.drawn("memory_scores"),
                  (Strings{"Player 1", "Player 1 1", "Turn", "Player 2", "Player 2 0", "Waiting"}));
        // A second pair at once: both pairs' clocks cross 1 s in the same frame.
        page.tap_card(b);
        page.tap_card(partner(match, b));
        EXPECT_EQ(sounds_played(), (Strings{kFlip, kPair, kFlip, kPair}));
        page.frames(18);  // the first measures no time: 0.85 s
        EXPECT_EQ(count_of(sounds_played(), kCollect), 0u);
        page.frames(4);
        EXPECT_EQ(count_of(sounds_played(), kCollect), 1u) << "one collect sound for four cards in one frame";
        EXPECT_EQ(played().back(), gamekit::test::at(kCollect, 0.5f));
        page.run_frames();
        EXPECT_FALSE(page.tree.wants_frames()) << "a board at rest asks for no frames";
        EXPECT_EQ(count_of(sounds_played(), kCollect), 1u);
        page.close();
    });
    std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->scores[0], 2u);
}

TEST_F(MemoryPage, AMismatchPassesToTheComputerWhoseTimerThePauseCardStops) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(1);
        const Match match = dealt(1);
        page.tap_card(0);
        page.tap_card(stranger(match, 0));
        EXPECT_EQ(sounds_played(), (Strings{kFlip, kFlip}));
        page.frames(30);  // 1.45 s: the mismatch still shows
        EXPECT_EQ(page.status(), "Player 1's turn");
        page.key("Escape");
        EXPECT_EQ(page.card(), "pause");
        page.frames(40);
        EXPECT_EQ(page.status(), "Player 1's turn") << "the pause card stops the timer";
        page.key("Escape");
        EXPECT_EQ(page.card(), "none") << "Escape resumes";
        page.frames(9);  // the first frame after the pause measures no time
        EXPECT_EQ(page.status(), "Computer's turn");
        EXPECT_EQ(page.drawn("memory_scores"),
                  (Strings{"Player 1", "Player 1 0", "Waiting", "Computer", "Computer 0", "Turn"}));
        // On the computer's turn a tap only moves the selection.
        page.tap_card(5);
        page.key("Enter");
        EXPECT_EQ(page.board_value(), "Row 2, column 3: Face down");
        EXPECT_EQ(sounds_played().size(), 2u);
        page.frames(21);  // 1 s: the computer's first card
        EXPECT_EQ(sounds_played().size(), 3u);
        EXPECT_EQ(sounds_played().back(), kFlip);
        EXPECT_TRUE(page.tree.wants_frames());
        page.close();
    });
}

TEST_F(MemoryPage, KeysWrapAroundTheBoardPlayAndPause) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(2);
        EXPECT_FALSE(page.shows("memory_selection"));
        page.key("ArrowLeft");
        EXPECT_TRUE(page.shows("memory_selection"));
        EXPECT_EQ(page.label("memory_selection"), "Row 8, column 3: Face down") << "0 left to 29";
        page.key("ArrowLeft");
        page.key("ArrowDown");
        EXPECT_EQ(page.board_value(), "Row 1, column 3: Face down") << "28 down to 2";
        page.key("ArrowLeft");
        page.key("ArrowUp");
        EXPECT_EQ(page.board_value(), "Row 8, column 1: Face down") << "1 up to 27";
        page.key("ArrowRight");
        page.key("Enter");
        const Match match = dealt(2);
        EXPECT_EQ(page.board_value(), "Row 8, column 2: Card " + std::to_string(match.cells[28] + 1));
        EXPECT_EQ(sounds_played(), Strings{kFlip});
        page.key("ArrowRight");
        page.key(" ");
        EXPECT_EQ(sounds_played().size(), 2u) << "Space plays like Enter";

        page.tap_card(3);
        EXPECT_FALSE(page.shows("memory_selection")) << "a tap on a card turns the highlight off";
        EXPECT_EQ(page.board_value(), "Row 2, column 1: Face down") << "refused during the mismatch, selected still";
        page.key("p");
        EXPECT_EQ(page.card(), "pause");
        page.key("p");
        EXPECT_EQ(page.card(), "pause") << "p does not resume";
        page.press("memory_settings");
        EXPECT_EQ(page.card(), "settings");
        page.key("Escape");
        EXPECT_EQ(page.card(), "settings") << "Escape does nothing on the settings card";
        page.press("memory_done");
        EXPECT_EQ(page.card(), "pause");
        page.press("memory_instructions");
        EXPECT_EQ(page.card(), "help");
        page.press("memory_help_done");
        EXPECT_EQ(page.card(), "pause");
        page.press("memory_resume");
        EXPECT_EQ(page.card(), "none");
        page.tap("memory_pause");
        EXPECT_EQ(page.card(), "pause") << "the top bar's pause button";
        page.close();
    });
}

TEST_F(MemoryPage, TapsTakeWholeCellsWithTheirLeftAndTopEdges) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(2);
        // Card 3's cell is (233, 69.5) to (296.5, 133).
        page.tap_at(233, 69.5);
        EXPECT_EQ(page.board_value().substr(0, 16), "Row 2, column 1:");
        page.tap_at(296.5, 100);
        EXPECT_EQ(page.board_value().substr(0, 16), "Row 2, column 2:") << "the right edge is the next cell's";
        page.tap_at(232.9, 100);
        EXPECT_EQ(page.board_value().substr(0, 16), "Row 2, column 2:") << "left of the board: no card";
        EXPECT_EQ(sounds_played(), (Strings{kFlip, kFlip})) << "two cards turned, the miss turned none";
        page.close();
    });
}

TEST_F(MemoryPage, TheLastPairOpensTheResultCardAndPlayAgainKeepsTheSeriesNewGameClearsIt) {
    gamekit::store(kSettingsKey, kSeen);
    Match almost = with_pairs(2, kPairs - 1);
    almost.round_wins = {2, 3, 0, 0};
    gamekit::store(kSaveKey, almost);
    on_fresh_thread([&] {
        Page page(2);
        page.press("memory_resume");
        const std::uint64_t last = first_unmatched(almost);
        page.tap_card(last);
        page.tap_card(partner(almost, last));
        EXPECT_EQ(sounds_played(), (Strings{kFlip, kPair}));
        EXPECT_EQ(page.status(), "Player 1 wins!");
        EXPECT_EQ(page.drawn("memory_scores"),
                  (Strings{"Player 1", "Player 1 15", "Winner", "Player 2", "Player 2 0", "Finished"}));
        page.frames(51);  // the first measures no time: 2.5 s
        EXPECT_EQ(page.card(), "none");
        page.frames(3);
        EXPECT_EQ(page.card(), "result");
        EXPECT_EQ(sounds_played().back(), kPair) << "the result card's sound";
        EXPECT_TRUE(page.has_text("memory_menu", "Player 1 wins!"));
        EXPECT_TRUE(page.has_text("memory_menu", "Round wins"));
        EXPECT_TRUE(page.has_text("memory_menu", "Player 1: 3"));
        EXPECT_TRUE(page.has_text("memory_menu", "Player 2: 3"));
        page.run_frames();
        EXPECT_FALSE(page.tree.wants_frames()) << "the result card stops the frames";

        page.press("memory_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Player 1's turn");
        EXPECT_EQ(sounds_played().back(), kFlip) << "a new deal";
        page.close();
    });
    std::optional<Match> again = gamekit::load<Match>(kSaveKey);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->round_wins, (std::array<std::uint32_t, 4>{3, 3, 0, 0})) << "Play Again keeps the series";
    EXPECT_EQ(again->scores, (std::array<std::uint32_t, 4>{}));

    // A finished match reopens on its result card; New Game there starts the series again.
    gamekit::store(kSaveKey, with_pairs(2, kPairs));
    on_fresh_thread([] {
        Page page(2);
        EXPECT_EQ(page.card(), "result");
        page.press("memory_change_players");
        EXPECT_EQ(page.card(), "none");
        page.close();
    });
    EXPECT_EQ(gamekit::load<Match>(kSaveKey)->round_wins, (std::array<std::uint32_t, 4>{}));
}

TEST_F(MemoryPage, ATieIsADrawWithNoRoundWin) {
    gamekit::store(kSettingsKey, kSeen);
    // Three players at 5, 5 and 4 with the last pair to Player 3.
    Match tie = dealt(3);
    for (std::size_t pair = 0; pair < kPairs - 1; ++pair) {
        tie.turn = pair % 3;
        testing::collect_next_pair(tie);
    }
    tie.turn = 2;
    gamekit::store(kSaveKey, tie);
    on_fresh_thread([&] {
        Page page(3);
        page.press("memory_resume");
        const std::uint64_t last = first_unmatched(tie);
        page.tap_card(last);
        page.tap_card(partner(tie, last));
        EXPECT_EQ(page.status(), "It's a draw!");
        EXPECT_EQ(count_of(page.drawn("memory_scores"), "Finished"), 3u);
        page.run_frames();
        EXPECT_EQ(page.card(), "result");
        EXPECT_TRUE(page.has_text("memory_menu", "It's a draw!"));
        EXPECT_TRUE(page.has_text("memory_menu", "Player 3: 0"));
        page.close();
    });
    EXPECT_EQ(gamekit::load<Match>(kSaveKey)->round_wins, (std::array<std::uint32_t, 4>{}));
}

TEST_F(MemoryPage, SoundsOffPlaysNothingAndTheSwitchesAreStored) {
    gamekit::store(kSettingsKey,
                   gamekit::GameSettings{.sounds = false, .vibrations = true, .instructions_shown = true});
    on_fresh_thread([] {
        Page page(2);
        page.tap_card(0);
        page.key("Escape");
        page.press("memory_new_game");
        EXPECT_EQ(page.card(), "none");
        EXPECT_TRUE(sounds_played().empty()) << "not even the new deal's flip";
        page.key("Escape");
        page.press("memory_settings");
        page.flip("memory_vibrations", false);
        EXPECT_TRUE(sounds_played().empty());
        page.close();
    });
    std::optional<gamekit::GameSettings> settings = gamekit::load<gamekit::GameSettings>(kSettingsKey);
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, (gamekit::GameSettings{.sounds = false, .vibrations = false, .instructions_shown = true}));
}

TEST_F(MemoryPage, ThePauseHookPausesARunningBoardAndTheMatchIsStored) {
    gamekit::store(kSettingsKey, kSeen);
    on_fresh_thread([] {
        Page page(2);
        page.tap_card(0);
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "pause");
        std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->first, 0u);
        page.close();
    });
}

TEST_F(MemoryPage, TheDescriptorOpensAgainstTheComputerWithTheFilterOff) {
    gamekit::store(kSettingsKey, kSeen);
    EXPECT_EQ(descriptor().id, "memory");
    EXPECT_TRUE(descriptor().players.offers(4, true));
    EXPECT_TRUE(descriptor().players.offers(1, false));
    on_fresh_thread([] {
        Page page([] { return descriptor().open_screen(std::nullopt); });
        EXPECT_EQ(count_of(page.drawn("memory_scores"), "Computer"), 1u);
        page.close();
    });
}

}  // namespace
}  // namespace memory::page_test
