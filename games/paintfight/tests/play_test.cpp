#include "paintfight/play.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace paintfight {
namespace {

std::vector<std::string_view> sounds_of(const Cues& cues) {
    std::vector<std::string_view> sounds;
    for (const auto& cue : cues) sounds.push_back(cue.sound);
    return sounds;
}

TEST(FrameLoop, CountdownTicksThenPlay) {
    ScreenState state = open_state(Game::create(2));
    EXPECT_TRUE(frame_tick(state, 0).empty()) << "the first frame after a start has no time";
    state.seats.key("d", true, 2);
    int ticks = 0;
    int frame = 0;
    std::vector<int> tick_frames;
    while (state.game.countdown > 0) {
        ++frame;
        const Rider before = state.game.riders[0];
        const Cues cues = frame_tick(state, 1.0 / 60);
        if (!cues.empty()) {
            EXPECT_EQ(sounds_of(cues), std::vector<std::string_view>{kTickSound});
            EXPECT_FLOAT_EQ(static_cast<float>(cues[0].volume), 0.55f);
            ++ticks;
            tick_frames.push_back(frame);
        }
        if (state.game.countdown > 0) {
            EXPECT_EQ(state.game.riders[0], before);
        }
    }
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(tick_frames.size(), 3u);
    EXPECT_NEAR(tick_frames[0], 60, 1);
    EXPECT_NEAR(tick_frames[2], 180, 1);
    const Vec2 start = state.game.riders[0].pos;
    frame_tick(state, 1.0 / 60);
    EXPECT_GT(state.game.riders[0].pos.x, start.x);
}

TEST(FrameLoop, ResultsComeOneAndAThirdSecondsAfterTheEnd) {
    for (bool stalled : {false, true}) {
        ScreenState state = open_state(Game::create(1));
        state.game.countdown = 0;
        state.game.elapsed = 45 - 1.0 / 120;
        int frames = 0;
        std::vector<std::string_view> last;
        while (!state.wanted) {
            ++frames;
            // One stalled frame in the wait counts as 0.1 s.
            last = sounds_of(frame_tick(state, stalled && frames == 10 ? 0.5 : 1.0 / 60));
            ASSERT_LT(frames, 200);
        }
        EXPECT_TRUE(state.game.finished);
        EXPECT_EQ(state.wanted, BoardCard::GameOver);
        EXPECT_EQ(last, std::vector<std::string_view>{kSuccessSound});
        EXPECT_EQ(frames, stalled ? 73 : 78);
        // The round was counted once, for the computer that painted while the person stood.
        EXPECT_TRUE(state.game.recorded);
    }
}

TEST(FrameLoop, APickupPlucks) {
    ScreenState state = open_state(Game::create(2));
    state.game.countdown = 0;
    state.game.elapsed = 6;
    state.game.next_pickup = 100;
    state.game.pickup = Vec2{300, 500};
    state.game.riders[0].pos = {300, 490};
    state.seats.key("s", true, 2);
    const Cues cues = frame_tick(state, 1.0 / 60);
    EXPECT_EQ(sounds_of(cues), std::vector<std::string_view>{kPluckSound});
    EXPECT_GT(state.game.boosted_until[0], 10);
}

TEST(Keys, EscapeAsksForThePauseAndSeatsSteer) {
    ScreenState state = open_state(Game::create(1));
    key_input(state, "Escape", false);
    EXPECT_FALSE(state.wanted) << "Escape's release does nothing";
    key_input(state, "Escape", true);
    EXPECT_EQ(state.wanted, BoardCard::Paused);
    key_input(state, "W", true);
    key_input(state, "d", true);
    EXPECT_EQ(state.seats.sticks()[0], (Vec2{1, -1}));
    key_input(state, "ArrowDown", true);
    EXPECT_FALSE(state.seats.sticks()[1]);
}

TEST(Rounds, PlayAgainKeepsTheSeriesNewGameClearsIt) {
    ScreenState state = open_state(Game::create(3));
    state.game.round_wins = {2, 0, 1, 0};
    state.finish_time = 1.4;
    state.seats.key("w", true, 3);
    EXPECT_EQ(sounds_of(new_round(state, true)), std::vector<std::string_view>{kTapSound});
    EXPECT_EQ(state.game.round_wins, (std::array<std::uint32_t, 4>{2, 0, 1, 0}));
    EXPECT_EQ(state.game.humans, 3u);
    EXPECT_EQ(state.game.countdown, 3.0);
    EXPECT_EQ(state.finish_time, 0);
    EXPECT_FALSE(state.seats.sticks()[0]);
    new_round(state, false);
    EXPECT_EQ(state.game.round_wins, (std::array<std::uint32_t, 4>{}));

    // A finished round stored before it was counted is counted as the screen opens.
    Game stored = Game::create(2);
    stored.finished = true;
    stored.scores = {5, 9, 0, 0};
    stored.round_wins = {0, 3, 0, 0};
    EXPECT_EQ(open_state(stored).game.round_wins[1], 4u);
}

}  // namespace
}  // namespace paintfight
