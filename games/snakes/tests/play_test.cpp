#include "snakes/play.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace snakes {
namespace {

using Cues = std::vector<Cue>;

// A two-seat round in play, the snakes far apart.
Play in_play() {
    Play play = Play::of(Game::create(2));
    play.game.countdown = 0;
    play.game.humans = 2;
    return play;
}

// Seat 1 placed to crash into seat 0's trail in the next step.
void doom_seat_one(Play& play) {
    play.game.riders[0].body.push_back({200, 300});
    play.game.riders[1].pos = {200, 290};
    play.game.riders[1].angle = -std::numbers::pi / 2;
    play.game.riders[1].body = {{200, 290}};
}

TEST(SnakesFrame, TheCountdownTicksEachSecondAndNothingElseSounds) {
    Play play = Play::of(Game::create(1));
    std::vector<Cues> heard;
    for (int frame = 0; frame < 40; ++frame) heard.push_back(play.frame(0.1));
    std::size_t ticks = 0;
    for (const Cues& cues : heard) {
        for (const Cue& cue : cues) {
            EXPECT_EQ(cue.sound, kTickSound);
            EXPECT_EQ(cue.volume, 0.55);
            ++ticks;
        }
    }
    EXPECT_EQ(ticks, 3u) << "3 to 2, 2 to 1, and play starting";
    EXPECT_GT(play.game.steps, 0u);
}

TEST(SnakesFrame, OneSoundAFrameAndGrowthSoundsSpacedApart) {
    // A crash in the frame of a growth beat: only the hiss.
    Play play = in_play();
    play.game.next_growth = 0;
    doom_seat_one(play);
    EXPECT_EQ(play.frame(kStep), (Cues{{kHissSound}}));
    EXPECT_EQ(play.game.growth, 1u);
    EXPECT_EQ(play.sound_timer, kSoundSpacing);

    // A beat 0.05 s after the last sound is silent, though it still happens.
    Play growing = in_play();
    growing.sound_timer = 0.1;
    growing.game.next_growth = 0.04;
    Cues all;
    for (int i = 0; i < 6; ++i) {
        const Cues cues = growing.frame(kStep);
        all.insert(all.end(), cues.begin(), cues.end());
    }
    EXPECT_EQ(growing.game.growth, 1u);
    EXPECT_TRUE(all.empty());
    growing.sound_timer = 0;
    growing.game.next_growth = growing.game.elapsed + 0.01;
    EXPECT_TRUE(growing.frame(kStep).empty()) << "no beat in this step yet";
    EXPECT_EQ(growing.frame(kStep), (Cues{{kGrowthSound}}));
}

TEST(SnakesFrame, BurstsRunAndTheResultsFollow1Point3SecondsAfterTheEnd) {
    Play play = in_play();
    doom_seat_one(play);
    play.frame(kStep);
    ASSERT_TRUE(play.game.finished);
    EXPECT_TRUE(play.game.recorded);
    EXPECT_EQ(play.game.round_wins[0], 1u);
    EXPECT_NEAR(play.bursts[1], kStep, 1e-12);
    EXPECT_EQ(play.bursts[0], 0);
    // A long stall counts 0.1 s for the clocks.
    play.frame(1.0);
    EXPECT_NEAR(play.bursts[1], kStep + 0.1, 1e-12);
    EXPECT_FALSE(play.wanted);
    Cues last;
    int frames = 0;
    while (!play.wanted && frames < 100) {
        last = play.frame(0.1);
        ++frames;
    }
    EXPECT_EQ(play.wanted, Card::Results);
    EXPECT_EQ(last, (Cues{{kSuccessSound, 0.75}}));
    EXPECT_NEAR(play.finish_time, 1.3, 0.1);
    EXPECT_GE(play.finish_time, 1.3);
    EXPECT_EQ(play.bursts[1], 1.0);
    EXPECT_EQ(play.game.round_wins[0], 1u) << "counted once";
}

TEST(SnakesFrame, EscapeAsksForThePauseAndNewRoundsKeepOrClearTheSeries) {
    Play play = in_play();
    play.key("Escape", false);
    EXPECT_FALSE(play.wanted) << "letting go of Escape does nothing";
    play.key("Escape", true);
    EXPECT_EQ(play.wanted, Card::Paused);
    play.key("w", true);
    EXPECT_EQ(play.joysticks.sticks()[0], (Vec2{0, -1}));

    play.game.round_wins = {2, 5, 0, 0};
    play.finish_time = 1.4;
    play.bursts = {1, 0.5, 0, 0};
    play.sound_timer = 0.05;
    EXPECT_EQ(play.new_game(true), (Cues{{kTapSound, 0.7}}));
    EXPECT_EQ(play.game.round_wins, (std::array<std::uint32_t, 4>{2, 5, 0, 0}));
    EXPECT_EQ(play.game.humans, 2u) << "the same people";
    EXPECT_EQ(play.game.countdown, 3.0);
    EXPECT_EQ(play.finish_time, 0);
    EXPECT_EQ(play.bursts, (std::array<double, 4>{}));
    EXPECT_EQ(play.sound_timer, 0.05) << "the sound spacing goes on";
    play.new_game(false);
    EXPECT_EQ(play.game.round_wins, (std::array<std::uint32_t, 4>{}));
}

}  // namespace
}  // namespace snakes
