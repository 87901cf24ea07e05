// The Whack-a-Mole page: the card it opens on for each stored match and setting, hits, misses and the
// dirt by touch and by key with their sounds, the countdown's ticks, the computer's points, the
// result card 1.1 s after the finish with the series kept or cleared, and the match stored on close.

#include "moles/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "moles/draw.hpp"
#include "qel_test/fresh_thread.hpp"

namespace moles::page_test {
namespace {

using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

constexpr std::uint64_t kSeed = 4242;
constexpr double kWidth = 720;
constexpr double kHeight = 600;
const std::vector<std::string_view> kOwnSounds = {kHitSound, kMissSound, kDirtSound};

Strings sounds_played() { return gamekit::test::sounds_played(gamekit::test::known_sounds(kOwnSounds)); }

std::size_t count_of(const Strings& names, std::string_view name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

class MolesPage : public gamekit::test::ScreenTest {
protected:
    MolesPage() : ScreenTest("moles", gamekit::test::known_sounds(kOwnSounds)) {}
};

struct Page : gamekit::test::PartyPage {
    explicit Page(std::uint64_t players = 1)
        : PartyPage(
              [players] {
                  gamekit::set_fixed_seed(kSeed);
                  return open_screen(players);
              },
              "moles", kWidth, kHeight) {}

    // A finger on the middle of hole `hole`.
    void touch_hole(std::size_t hole) {
        const FieldLayout layout = field_layout(kWidth, kHeight);
        touch_at("moles_board", layout.x0 + (HOLES[hole].x + 0.5) * layout.cell,
                 layout.y0 + (HOLES[hole].y + 0.5) * layout.cell);
    }
};

Match playing(std::uint64_t players) {
    Match match = Match::create(players, kSeed, {});
    match.countdown = 0;
    return match;
}

std::size_t hole_of(const Match& match, std::uint8_t value) {
    return static_cast<std::size_t>(std::find(match.cells.begin(), match.cells.end(), value) - match.cells.begin());
}

TEST_F(MolesPage, TheOpeningCardFollowsTheSettingsAndTheStoredMatch) {
    Match finished = playing(2);
    finished.scores[0] = 30;
    finished.finished = true;
    struct Case {
        const char* name;
        gamekit::GameSettings settings;
        std::optional<Match> stored;
        std::uint64_t count;
        std::string first;
        std::string after_done;
    };
    const Case cases[] = {
        {"seen, nothing stored", gamekit::test::kInstructionsSeen, std::nullopt, 2, "none", ""},
        {"unseen, nothing stored", gamekit::test::kInstructionsUnseen, std::nullopt, 2, "help", "none"},
        {"seen, a match in play", gamekit::test::kInstructionsSeen, playing(2), 2, "pause", ""},
        {"unseen, in play: Done goes to the pause card", gamekit::test::kInstructionsUnseen, playing(2), 2, "help",
         "pause"},
        {"seen, finished", gamekit::test::kInstructionsSeen, finished, 2, "result", ""},
        {"seen, stored for three players, two asked", gamekit::test::kInstructionsSeen, playing(3), 2, "none", ""},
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
                page.press("moles_help_done");
                EXPECT_EQ(page.card(), c.after_done) << c.name;
            }
            if (page.card() == "result") {
                // The finished match stored uncounted is counted at the opening, once.
                EXPECT_TRUE(page.has_text("moles_menu", "Player 1: 1")) << c.name;
                EXPECT_TRUE(page.has_text("moles_menu", "Player 1 wins!")) << c.name;
            }
            page.close();
        });
        std::optional<gamekit::GameSettings> settings = gamekit::load<gamekit::GameSettings>(kSettingsKey);
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->instructions_shown) << c.name;
        std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->players, c.count) << c.name;
    }
}

TEST_F(MolesPage, TheCountdownTicksThenTouchesHitMissAndScuff) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    on_fresh_thread([] {
        Page page(2);
        EXPECT_EQ(page.status(), "Starting in 3…");
        EXPECT_EQ(page.heard("moles_scores"),
                  (Strings{"Player 1", "Player 1 0", "Playing", "Player 2", "Player 2 0", "Playing"}));
        // A tap in the countdown is ignored; the dirt is silent then too.
        page.touch_at("moles_board", 2, 2);
        EXPECT_TRUE(sounds_played().empty());
        page.frames(70, 0.05);
        EXPECT_EQ(count_of(sounds_played(), kTapSound), 3U) << "three ticks, the last as play begins";
        EXPECT_EQ(page.status(), "Everyone plays · First to 30 · Tap your color");
        // The dirt between the holes scuffs.
        page.touch_at("moles_board", 2, 2);
        EXPECT_EQ(count_of(sounds_played(), kDirtSound), 1U);
    });
}

TEST_F(MolesPage, HitsByTouchAndByKeysScoreForTheMolesColour) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    Match ready = playing(2);
    ready.cells.fill(0);
    ready.cells[4] = 2;
    ready.mole_age[4] = 0.5;
    ready.cells[0] = 1;
    ready.mole_age[0] = 0.05;
    gamekit::store(kSaveKey, ready);
    on_fresh_thread([] {
        Page page(2);
        ASSERT_EQ(page.card(), "pause");
        page.press("moles_resume");
        page.touch_hole(4);
        EXPECT_EQ(count_of(sounds_played(), kHitSound), 1U);
        EXPECT_EQ(page.heard("moles_scores"),
                  (Strings{"Player 1", "Player 1 0", "Playing", "Player 2", "Player 2 1", "Playing"}));
        // A mole younger than 0.12 s is a miss, and the mole stays.
        page.touch_hole(0);
        EXPECT_EQ(count_of(sounds_played(), kMissSound), 1U);
        // The keys: the cursor frame shows and the selection line names the hole.
        page.key("ArrowRight");
        EXPECT_EQ(page.shown_text("moles_selection").substr(0, 17), "Row 1, column 3: ");
        page.key("ArrowLeft");
        page.key("ArrowLeft");
        EXPECT_EQ(page.shown_text("moles_selection").substr(0, 17), "Row 7, column 3: ");
        // P pauses; Escape on the pause card resumes.
        page.key("p");
        EXPECT_EQ(page.card(), "pause");
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        page.close();
    });
    std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->scores[1], 1U);
}

TEST_F(MolesPage, TheResultFollowsTheFinishAndPlayAgainKeepsTheSeries) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    Match last_point = playing(1);
    last_point.scores[0] = 29;
    last_point.cells.fill(0);
    last_point.cells[6] = 1;
    last_point.mole_age[6] = 0.5;
    last_point.cells[2] = 2;
    last_point.mole_age[2] = 0.1;
    last_point.round_wins = {2, 1, 0, 0};
    gamekit::store(kSaveKey, last_point);
    on_fresh_thread([] {
        Page page(1);
        page.press("moles_resume");
        page.touch_hole(6);
        EXPECT_EQ(page.status(), "Player 1 wins!");
        page.frames(8, 0.1);
        EXPECT_EQ(page.card(), "none") << "the celebration plays first";
        page.frames(6, 0.1);
        EXPECT_EQ(page.card(), "result");
        EXPECT_TRUE(page.has_text("moles_menu", "Player 1: 3"));
        EXPECT_TRUE(page.has_text("moles_menu", "Computer: 1"));
        page.press("moles_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Starting in 3…");
        page.key("Escape");
        page.press("moles_new_game");
        page.close();
    });
    std::optional<Match> stored = gamekit::load<Match>(kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->round_wins, (std::array<std::uint32_t, kColours>{})) << "New Game starts the series over";
    EXPECT_EQ(stored->players, 1U);
}

// The frame step alone: puffs fade by the clamped step, the computer's point rings, and the result is
// asked for once 1.1 s have passed since the finish.
TEST(MolesFrame, PuffsFadeComputerPointsRingAndTheResultWaits) {
    ScreenState state = make_state(playing(1));
    state.puffs[3] = 1;
    (void)frame_tick(state, 0.5);
    EXPECT_NEAR(state.puffs[3], 1 - 0.1 / kPuffTime, 1e-12);
    state.match.cells.fill(0);
    state.match.cells[5] = 2;
    state.match.mole_age[5] = 0.9;
    const Cues cues = frame_tick(state, 0.1);
    EXPECT_NE(std::find(cues.begin(), cues.end(), gamekit::board_game::BoardCue{.sound = kSuccessSound, .volume = 0.7}),
              cues.end());
    state.match.scores[1] = 30;
    state.match.finished = true;
    for (int frame = 0; frame < 10; ++frame) (void)frame_tick(state, 0.1);
    EXPECT_FALSE(state.wanted) << "1.0 s after the finish";
    (void)frame_tick(state, 0.1);
    (void)frame_tick(state, 0.1);
    EXPECT_EQ(state.wanted, gamekit::board_game::BoardCard::GameOver);
    // Two fingers on one mole: the first scores, the second misses.
    ScreenState two = make_state(playing(2));
    const std::size_t hole = hole_of(two.match, 1);
    two.match.mole_age[hole] = 0.5;
    const FieldLayout layout = field_layout(kWidth, kHeight);
    const double x = layout.x0 + (HOLES[hole].x + 0.5) * layout.cell;
    const double y = layout.y0 + (HOLES[hole].y + 0.5) * layout.cell;
    EXPECT_EQ(touch_input(two, x, y, kWidth, kHeight).front().sound, kHitSound);
    EXPECT_EQ(touch_input(two, x, y, kWidth, kHeight).front().sound, kMissSound);
    EXPECT_EQ(two.match.scores[0], 1U);
}

}  // namespace
}  // namespace moles::page_test
