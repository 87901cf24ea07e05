// The Button Soccer page on the kit's board-game screen: the rules first, a flick drawn with a
// finger and its sounds, the computer's answer, and a shot in flight paused and stored by the app
// going inactive, then resumed exactly by the next opening.

#include "buttonsoccer/screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "buttonsoccer/documents.hpp"
#include "buttonsoccer/shipped_assets.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"

namespace buttonsoccer {
namespace {

using qel_core::event::TouchPhase;
using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

class SoccerPage : public gamekit::test::ScreenTest {
protected:
    SoccerPage() : ScreenTest("buttonsoccer", kKnownSounds) {}

    static std::optional<Game> stored_match() { return gamekit::load<Game>(kMatchKey); }
};

// The page on a 400 × 950 board: 18.6 pixels a unit, the centre spot at (200, 475).
constexpr double kW = 400, kH = 950;

// Where the shipped formations file is found (an asset root in the environment), a new match's
// formation follows its seed. This seed gives the first formation, the same as the built-in one
// used where the file is not found, so the discs stand where the flicks below reach for them.
constexpr std::uint64_t kFirstFormationSeed = 5;

struct Page : gamekit::test::GamePage {
    explicit Page(std::uint64_t players)
        : GamePage(
              [players] {
                  gamekit::set_fixed_seed(kFirstFormationSeed);
                  return open_screen(players);
              },
              "buttonsoccer_board", kW, kH) {}

    std::string card() const {
        return first_shown({"board_help_card", "board_pause_card", "board_settings_card", "board_result_card"});
    }
    std::string turn() const { return value_of("buttonsoccer_board"); }

    static double px(double x) { return kW / 2 + x * board_scale(kW, kH); }
    static double py(double y) { return kH / 2 - y * board_scale(kW, kH); }
    void finger(TouchPhase phase, double x, double y) {
        tree.dispatch(must("buttonsoccer_board"),
                      {qel_core::EventKind::Touches, qel_core::event::Touches{{{1, px(x), py(y), phase}}}});
        qel_reactive::flush_now();
    }
    // A finger down on (x, y), drawn back to `to` and lifted there, in board units.
    void flick(Vec2 from, Vec2 to) {
        finger(TouchPhase::Began, from.x, from.y);
        finger(TouchPhase::Moved, (from.x + to.x) / 2, (from.y + to.y) / 2);
        finger(TouchPhase::Moved, to.x, to.y);
        finger(TouchPhase::Ended, to.x, to.y);
    }
};

TEST_F(SoccerPage, TheRulesFirstThenAFlickAndTheComputersAnswer) {
    on_fresh_thread([] {
        Page page(1);
        ASSERT_EQ(page.card(), "board_help_card");
        EXPECT_TRUE(gamekit::test::contains(page.texts("board_help_card"), "Button Soccer"));
        page.press("buttonsoccer_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.turn(), "Player 1's turn");
        EXPECT_EQ(qel_localization::without_isolation_marks(
                      *page.tree.at(page.must("buttonsoccer_board")).accessibility.label),
                  "Button Soccer");
        page.run_frames();

        // Disc 3 drawn straight back: the flick, and the turn goes to the computer once all stops.
        page.flick({2.4, -6}, {2.4, -9.5});
        EXPECT_EQ(sounds_played(), Strings{"sounds/buttonsoccer/flick.wav"});
        for (int i = 0; i < 400 && page.turn() == "Player 1's turn"; ++i) page.frame(0.05);
        EXPECT_EQ(page.turn(), "Computer's turn");
        for (int i = 0; i < 400 && page.turn() == "Computer's turn"; ++i) page.frame(0.05);
        EXPECT_EQ(page.turn(), "Player 1's turn");
        Strings played = sounds_played();
        EXPECT_GE(std::count(played.begin(), played.end(), "sounds/buttonsoccer/flick.wav"), 2)
            << "the computer's flick sounds as well";
        page.close();
    });
    std::optional<gamekit::GameSettings> settings = gamekit::load<gamekit::GameSettings>(kSettingsKey);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->instructions_shown);
}

TEST_F(SoccerPage, TheAppGoingInactiveStoresAShotInFlightAndTheNextOpeningResumesIt) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    std::optional<Game> in_flight;
    on_fresh_thread([&] {
        Page page(2);
        ASSERT_EQ(page.card(), "none");
        page.run_frames();
        page.flick({-4, -11}, {-4.5, -14.5});
        ASSERT_EQ(sounds_played(), Strings{"sounds/buttonsoccer/flick.wav"});
        page.frame(0.05);
        page.frame(0.05);
        qel_core::lifecycle::emit(qel_core::lifecycle::Phase::WillResignActive);
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "board_pause_card");
        in_flight = stored_match();
        ASSERT_TRUE(in_flight);
        EXPECT_TRUE(in_flight->moving) << "stored with the shot under way";
        EXPECT_GT(in_flight->shot_time, 0);
        // Under the card the match is frozen.
        page.frame(0.05);
        page.close();
    });
    ASSERT_TRUE(in_flight);
    EXPECT_EQ(stored_match(), in_flight) << "closing stores the same frozen match";

    on_fresh_thread([&] {
        Page page(2);
        ASSERT_EQ(page.card(), "board_pause_card");
        page.press("board_resume");
        EXPECT_EQ(page.card(), "none");
        page.frame(0.05);
        page.frame(0.05);
        // The same frames on the stored match in the model give the page's match.
        Game expected = *in_flight;
        page.close();
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->shot_time > in_flight->shot_time) << "the shot went on";
        bool compared = false;
        for (Game probe = expected; !compared && probe.shot_time < after->shot_time;) {
            probe.step(0.05);
            if (probe.shot_time == after->shot_time) {
                EXPECT_EQ(probe.bodies, after->bodies) << "resumed exactly";
                compared = true;
            }
        }
        EXPECT_TRUE(compared) << "the page stepped the stored shot by its frames";
    });
}

TEST_F(SoccerPage, AStoredMatchIsTakenOnlyForItsOwnCountOfHumans) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    Game two = Game::create(2, 5, std::nullopt);
    two.scores[1] = 2;
    gamekit::store(kMatchKey, two);
    on_fresh_thread([] {
        Page page(3);
        EXPECT_EQ(page.card(), "none") << "a new match for three";
        page.close();
    });
    ASSERT_TRUE(stored_match());
    EXPECT_EQ(stored_match()->humans, 3u);

    Game over = Game::create(2, 5, std::nullopt);
    over.scores[0] = 3;
    over.finished = true;
    gamekit::store(kMatchKey, over);
    on_fresh_thread([] {
        Page page(2);
        ASSERT_EQ(page.card(), "board_result_card");
        Strings labels = page.labels("board_result_card");
        Strings texts = page.texts("board_result_card");
        EXPECT_TRUE(gamekit::test::contains(labels, "Player 1 wins!") ||
                    gamekit::test::contains(texts, "Player 1 wins!"));
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Winner"), 1);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Finished"), 1);
        page.press("board_new_game");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.turn(), "Player 1's turn");
    });
}

TEST_F(SoccerPage, ABrokenOrUnplayableStoredMatchGivesANewOne) {
    gamekit::store(kSettingsKey, gamekit::test::kInstructionsSeen);
    Game frozen = Game::create(1, 5, std::nullopt);
    frozen.delay = 0;
    ASSERT_TRUE(frozen.shoot(3, 0, 4));
    frozen.accumulator = 1e300;
    frozen.shot_time = -1e300;
    frozen.settle = -1e300;
    for (const std::string& text : {std::string("{\"humans\":1,"), *qel_json::write(frozen)}) {
        qel_part_preferences::set("save.buttonsoccer.v2", text);
        on_fresh_thread([] {
            Page page(1);
            if (page.card() == "board_pause_card") page.press("board_resume");
            // A stored shot whose clocks could never run out still ends within its 12 s.
            for (int i = 0; i < 400 && page.tree.wants_frames() && page.turn() == "Player 1's turn"; ++i) {
                page.frame(0.05);
            }
            EXPECT_EQ(page.card(), "none");
            page.close();
        });
        std::optional<Game> after = stored_match();
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->is_valid());
        EXPECT_FALSE(after->moving);
    }
}

TEST(SoccerCues, EachKindItsSoundAndVolume) {
    std::vector<gamekit::board_game::BoardCue> cues = cues_of(std::vector<Cue>{{kShotCue, 0.5},
                                                                               {kBallHitCue, 2.0},
                                                                               {kGoalCue, 0},
                                                                               {kOwnGoalCue, 0},
                                                                               {kTurnCue, 0},
                                                                               {kWallCue, 0.01},
                                                                               {kDiscHitCue, 0.5}});
    ASSERT_EQ(cues.size(), 7u);
    EXPECT_EQ(cues[0].sound, kFlickSound);
    EXPECT_NEAR(cues[0].volume, 0.52, 1e-12);
    EXPECT_EQ(cues[1].sound, kKickSound);
    EXPECT_EQ(cues[1].volume, 0.9);
    EXPECT_EQ(cues[2].sound, kGoalSound);
    EXPECT_EQ(cues[3].sound, kOwnGoalSound);
    EXPECT_EQ(cues[4].sound, kTapSound);
    EXPECT_EQ(cues[4].volume, 0.5);
    EXPECT_EQ(cues[5].sound, kWallSound);
    EXPECT_EQ(cues[5].volume, 0.1);
    EXPECT_EQ(cues[6].sound, kDiscSound);
    for (std::size_t i : {1u, 5u, 6u}) EXPECT_TRUE(cues[i].rate_limited) << i;
    for (std::size_t i : {0u, 2u, 3u, 4u}) EXPECT_FALSE(cues[i].rate_limited) << i;
}

}  // namespace
}  // namespace buttonsoccer
