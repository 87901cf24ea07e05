#include "pool/play.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.hpp"

namespace pool {
namespace {

using Phase = qel_core::event::TouchPhase;
using testing::table_with;

ScreenState human_table() { return make_state(Game::create(2, 17)); }

Vec2 cue_of(const ScreenState& state) { return state.game.balls[kCueBall].pos; }

TEST(PoolImpactSound, TiersAndVolumes) {
    struct Case {
        double speed;
        std::optional<std::string_view> sound;
        double volume;
    };
    for (const Case& c :
         {Case{8, std::nullopt, 0}, Case{std::nan(""), std::nullopt, 0},
          Case{100, "sounds/pool/cushion_soft.wav", 0.352}, Case{169.9, "sounds/pool/cushion_soft.wav", 0.0},
          Case{170, "sounds/pool/cushion_medium.wav", 0.0}, Case{420, "sounds/pool/cushion_firm.wav", 0.648},
          Case{900, "sounds/pool/cushion_firm.wav", 0.84}}) {
        std::optional<Cue> cue = impact_sound(Impact::Cushion, c.speed);
        ASSERT_EQ(cue.has_value(), c.sound.has_value()) << c.speed;
        if (!cue) continue;
        EXPECT_EQ(cue->sound, *c.sound) << c.speed;
        if (c.volume > 0) {
            EXPECT_NEAR(cue->volume, c.volume, 0.001) << c.speed;
        }
    }
    EXPECT_EQ(impact_sound(Impact::Ball, 300)->sound, "sounds/pool/ball_medium.wav");
}

TEST(PoolAiming, ThePressMustBeNearTheCueBallAndTheDragGivesTheStrength) {
    {
        ScreenState state = human_table();
        on_board_pointer(state, Phase::Began, {cue_of(state).x + 65, cue_of(state).y});
        EXPECT_FALSE(state.aim);
        on_board_pointer(state, Phase::Began, {cue_of(state).x + 64.9, cue_of(state).y});
        EXPECT_TRUE(state.aim);
    }
    struct Case {
        double drag;
        std::optional<double> speed;
        std::string_view sound;
    };
    for (const Case& c : {Case{3.9, std::nullopt, ""}, Case{4, 70.0, "sounds/pool/cue_soft.wav"},
                          Case{20, 90.0, "sounds/pool/cue_soft.wav"}, Case{50, 225.0, "sounds/pool/cue_medium.wav"},
                          Case{100, 450.0, "sounds/pool/cue_firm.wav"}, Case{200, 700.0, "sounds/pool/cue_firm.wav"}}) {
        ScreenState state = human_table();
        const Vec2 press{cue_of(state).x + 10, cue_of(state).y + 10};
        on_board_pointer(state, Phase::Began, press);
        on_board_pointer(state, Phase::Moved, {press.x, press.y + c.drag / 2});
        ASSERT_EQ(state.aim->current, (Vec2{press.x, press.y + c.drag / 2}));
        const std::vector<Cue> cues = on_board_pointer(state, Phase::Ended, {press.x, press.y + c.drag});
        EXPECT_FALSE(state.aim) << c.drag;
        ASSERT_EQ(state.game.moving, c.speed.has_value()) << c.drag;
        if (!c.speed) {
            EXPECT_TRUE(cues.empty());
            continue;
        }
        // Away from the drag: up the table.
        EXPECT_NEAR(state.game.balls[kCueBall].velocity.y, -*c.speed, 1e-9) << c.drag;
        ASSERT_EQ(cues.size(), 1U);
        EXPECT_EQ(cues[0].sound, c.sound) << c.drag;
    }
}

TEST(PoolAiming, WhenTheTableDoesNotTakeADrag) {
    {
        SCOPED_TRACE("a cancelled drag shoots nothing");
        ScreenState state = human_table();
        on_board_pointer(state, Phase::Began, cue_of(state));
        on_board_pointer(state, Phase::Cancelled, cue_of(state));
        EXPECT_TRUE(on_board_pointer(state, Phase::Ended, {cue_of(state).x, cue_of(state).y + 90}).empty());
        EXPECT_FALSE(state.game.moving);
    }
    {
        SCOPED_TRACE("a falling ball keeps the drag as it is, and its release still shoots");
        ScreenState state = human_table();
        on_board_pointer(state, Phase::Began, cue_of(state));
        state.falling.push_back({});
        on_board_pointer(state, Phase::Moved, {cue_of(state).x, cue_of(state).y + 40});
        EXPECT_EQ(state.aim->current, cue_of(state));
        state.falling.clear();
        on_board_pointer(state, Phase::Ended, {cue_of(state).x, cue_of(state).y + 40});
        EXPECT_TRUE(state.game.moving);
    }
    {
        SCOPED_TRACE("rolling balls and the computer's turn end the drag");
        ScreenState state = human_table();
        on_board_pointer(state, Phase::Began, cue_of(state));
        state.game.moving = true;
        on_board_pointer(state, Phase::Moved, cue_of(state));
        EXPECT_FALSE(state.aim);
        ScreenState solo = make_state(Game::create(1, 17));
        solo.game.turn = 1;
        on_board_pointer(solo, Phase::Began, cue_of(solo));
        EXPECT_FALSE(solo.aim);
    }
    {
        SCOPED_TRACE("during the countdown a drag shows but its release is refused");
        ScreenState state = human_table();
        state.game.countdown = 2;
        on_board_pointer(state, Phase::Began, cue_of(state));
        EXPECT_TRUE(state.aim);
        on_board_pointer(state, Phase::Ended, {cue_of(state).x, cue_of(state).y + 90});
        EXPECT_FALSE(state.aim);
        EXPECT_FALSE(state.game.moving);
    }
}

TEST(PoolFrames, PocketsFallingBallsAndCooldowns) {
    // Three balls one step from three pockets: one pocket sound, three falling balls.
    ScreenState state = make_state(table_with({{3, {40, 40}, {-900, -900}},
                                               {12, {320, 40}, {900, -900}},
                                               {6, {40, 520}, {-900, 900}},
                                               {10, {200, 200}, {0, 300}}}));
    state.game.moving = true;
    std::vector<Cue> cues = frame_tick(state, 1.0 / 60);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), Cue{kPocketSound, kPocketVolume}), 1);
    EXPECT_EQ(state.falling.size(), 3U);
    EXPECT_TRUE(state.game.pocket_events.empty());
    // They age and are gone at 0.66 s.
    for (int i = 0; i < 39; ++i) frame_tick(state, 1.0 / 60);
    EXPECT_EQ(state.falling.size(), 3U);
    frame_tick(state, 1.0 / 60);
    EXPECT_TRUE(state.falling.empty());

    // Two contacts 1/60 s apart: the second is silent.
    ScreenState clacks = make_state(table_with({{3, {100, 100}}, {4, {100, 300}}}));
    clacks.game.balls[kCueBall].pos = {100, 130.5};
    clacks.game.balls[kCueBall].velocity = {0, -300};
    clacks.game.balls[4].velocity = {0, -10};
    clacks.game.moving = true;
    auto ball_sounds = [](const std::vector<Cue>& cues) {
        return std::count_if(cues.begin(), cues.end(),
                             [](const Cue& c) { return c.sound.find("/ball_") != std::string_view::npos; });
    };
    EXPECT_EQ(ball_sounds(frame_tick(clacks, 1.0 / 60)), 1);
    clacks.game.balls[4].pos = {100, clacks.game.balls[kCueBall].pos.y - 29};
    clacks.game.balls[4].velocity = {0, 200};
    EXPECT_GT(clacks.ball_sound_cooldown, 0);
    EXPECT_EQ(ball_sounds(frame_tick(clacks, 1.0 / 60)), 0);
    // A frame of half a second counts as a tenth.
    const double before = clacks.game.elapsed;
    frame_tick(clacks, 0.5);
    EXPECT_NEAR(clacks.game.elapsed - before, 0.1, 1e-12);
}

TEST(PoolFrames, TheResultCardFollowsTheFinishOnceWithItsSound) {
    ScreenState state = make_state(table_with({{kBlack, {40, 40}, {-900, -900}}}));
    state.game.scores[0] = 7;
    state.game.moving = true;
    frame_tick(state, 1.0 / 60);
    ASSERT_TRUE(state.game.finished);
    EXPECT_EQ(state.game.round_wins[0], 1U);
    int success = 0;
    double clock = 0;
    while (!state.card_wanted && clock < 3) {
        const std::vector<Cue> cues = frame_tick(state, 1.0 / 60);
        success += static_cast<int>(std::count(cues.begin(), cues.end(), Cue{kSuccessSound, kPocketVolume}));
        clock += 1.0 / 60;
    }
    EXPECT_EQ(state.card_wanted, Wanted::Result);
    EXPECT_NEAR(clock, 1.3, 0.02);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(state.game.round_wins[0], 1U);
}

TEST(PoolFrames, NoFramesWhileAHumanAimsAtRest) {
    ScreenState state = human_table();
    EXPECT_FALSE(needs_ticking(state));
    state.falling.push_back({});
    EXPECT_TRUE(needs_ticking(state));
    ScreenState solo = make_state(Game::create(1, 3));
    solo.game.turn = 1;
    EXPECT_TRUE(needs_ticking(solo));
}

TEST(PoolRounds, PlayAgainKeepsTheRoundWinsAndNewGameClearsThem) {
    ScreenState state = make_state(Game::create(1, 3));
    state.game.round_wins = {2, 1, 0, 0};
    state.result_delay = 1.4;
    state.falling.push_back({});
    next_round(state, true, 44);
    EXPECT_EQ(state.game.round_wins, (std::array<std::uint32_t, 4>{2, 1, 0, 0}));
    EXPECT_EQ(state.game.humans, 1U);
    EXPECT_TRUE(state.falling.empty());
    EXPECT_EQ(state.result_delay, 0);
    next_round(state, false, 45);
    EXPECT_EQ(state.game.round_wins, (std::array<std::uint32_t, 4>{}));
    EXPECT_EQ(state.game.balls, Game::create(1, 45).balls);
}

}  // namespace
}  // namespace pool
