#include "charades/round.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace charades {
namespace {

// A play of the built-in English decks, its instructions seen, on a fixed round length.
Play fresh_play(std::uint32_t round_secs = 60) {
    Settings settings{.instructions_shown = true, .round_secs = round_secs};
    return open_play("en", settings, {}, {});
}

std::size_t count(const std::vector<Sound>& sounds, Sound sound) {
    return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), sound));
}

// Frames of `dt` for `seconds`, every sound they make.
std::vector<Sound> run_for(Play& play, double seconds, double dt = 1.0 / 64) {
    std::vector<Sound> sounds;
    for (double t = 0; t < seconds - 1e-9; t += dt) {
        Effects effects = play.tick(dt, {});
        sounds.insert(sounds.end(), effects.sounds.begin(), effects.sounds.end());
    }
    return sounds;
}

Play playing(std::uint32_t round_secs = 60, std::string_view deck = "animals") {
    Play play = fresh_play(round_secs);
    (void)play.start_deck(deck, 11);
    (void)play.start_countdown();
    (void)run_for(play, 3.0);
    return play;
}

TEST(CharadesRound, DeckStartDealsAndWaitsInReady) {
    Play play = fresh_play();
    EXPECT_TRUE(play.start_deck("no-such-deck", 3).sounds.empty());
    EXPECT_EQ(play.phase, Phase::Decks);
    Effects effects = play.start_deck("animals", 3);
    EXPECT_EQ(effects.sounds, (std::vector<Sound>{Sound::Select}));
    EXPECT_TRUE(effects.focus_canvas && effects.drop_samples);
    EXPECT_EQ(play.phase, Phase::Ready);
    ASSERT_TRUE(play.round);
    EXPECT_EQ(play.round->cards.size(), 221u);
    EXPECT_EQ(play.round->dealt, 1u);
    EXPECT_EQ(play.round->round_length, 60);
    EXPECT_FALSE(play.tilt_active) << "no motion source";
    EXPECT_FALSE(play.needs_ticks()) << "Ready without tilting waits for Start";
    EXPECT_TRUE(play.motion_hold);
    play.release_hold();
}

TEST(CharadesRound, CountdownTicksThreeTimesThenPlays) {
    Play play = fresh_play();
    (void)play.start_deck("food", 5);
    EXPECT_TRUE(play.on_key(RoundKey::Enter).sounds.empty());
    EXPECT_EQ(play.phase, Phase::Countdown);
    std::vector<double> ticks;
    std::vector<Sound> all;
    double t = 0;
    while (play.phase == Phase::Countdown) {
        Effects effects = play.tick(0.01, {});
        t += 0.01;
        for (Sound sound : effects.sounds) {
            if (sound == Sound::Tick) ticks.push_back(t);
            all.push_back(sound);
        }
        ASSERT_LT(t, 4);
    }
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_NEAR(ticks[0], 0.01, 1e-9);
    EXPECT_NEAR(ticks[1], 1.01, 0.011);
    EXPECT_NEAR(ticks[2], 2.01, 0.011);
    EXPECT_EQ(all.back(), Sound::Start);
    EXPECT_NEAR(t, 3.0, 0.011);
    EXPECT_EQ(play.phase, Phase::Playing);
    EXPECT_EQ(play.round->elapsed, 0) << "the countdown does not run the round clock";
    play.release_hold();
}

TEST(CharadesRound, ThirtySecondRoundClocksTheLastTenSeconds) {
    Play play = playing(30);
    std::vector<Sound> sounds = run_for(play, 30.0);
    EXPECT_EQ(count(sounds, Sound::Clock), 10u);
    EXPECT_EQ(count(sounds, Sound::TimeUp), 1u);
    EXPECT_EQ(play.phase, Phase::RoundOver);
    EXPECT_EQ(play.round->remaining(), 0);
    std::vector<Sound> after = run_for(play, 1.6);
    EXPECT_EQ(play.phase, Phase::Results);
    EXPECT_EQ(count(after, Sound::Results), 1u);
    EXPECT_EQ(play.records.played.at("animals"), 1u);
}

TEST(CharadesRound, SecondAnswerInsideTheBannerIsIgnored) {
    Play play = playing();
    std::string first = play.current_card();
    Effects correct = play.on_key(RoundKey::ArrowDown);
    EXPECT_EQ(correct.sounds, (std::vector<Sound>{Sound::Correct}));
    EXPECT_TRUE(correct.card_changed);
    EXPECT_EQ(play.banner, Banner::Correct);
    EXPECT_EQ(play.banner_word, first);
    (void)run_for(play, 0.5);
    EXPECT_TRUE(play.on_key(RoundKey::ArrowUp).sounds.empty());
    EXPECT_TRUE(play.answer(true).sounds.empty());
    EXPECT_EQ(play.round->answers.size(), 1u);
    (void)run_for(play, 0.2);
    EXPECT_EQ(play.banner, Banner::None);
    EXPECT_EQ(play.on_key(RoundKey::Backspace).sounds, (std::vector<Sound>{Sound::Pass}));
    EXPECT_EQ(play.round->answers.size(), 2u);
    EXPECT_TRUE(play.round->answers[1].passed);
    play.release_hold();
}

TEST(CharadesRound, LastCardShowsItsBannerThenRunsOutOfCards) {
    Play play = fresh_play();
    play.decks.push_back(parse_deck("tiny", "Owl\n"));
    (void)play.start_deck("tiny", 1);
    (void)play.start_countdown();
    (void)run_for(play, 3.0);
    (void)play.answer(false);
    (void)run_for(play, 0.6);
    EXPECT_EQ(play.phase, Phase::Playing) << "the banner is seen in full";
    (void)run_for(play, 0.1);
    EXPECT_EQ(play.phase, Phase::RoundOver);
    EXPECT_GT(play.round->remaining(), 0);
    (void)run_for(play, 1.6);
    EXPECT_EQ(play.phase, Phase::Results);
    EXPECT_TRUE(play.new_best);
    EXPECT_EQ(play.records.best_of("tiny"), 1u);
    // The same score again is no new best.
    (void)play.start_deck("tiny", 2);
    (void)play.start_countdown();
    (void)run_for(play, 3.0);
    (void)play.answer(false);
    (void)run_for(play, 0.7 + 1.6);
    EXPECT_EQ(play.phase, Phase::Results);
    EXPECT_FALSE(play.new_best);

    // An empty deck goes straight to the round's end at the first tick of play.
    play.decks.push_back(parse_deck("none", "# title: None\n"));
    (void)play.start_deck("none", 1);
    EXPECT_EQ(play.round->dealt, 0u);
    (void)play.start_countdown();
    (void)run_for(play, 3.0 + 1.0 / 64);
    EXPECT_EQ(play.phase, Phase::RoundOver);
    play.release_hold();
}

TEST(CharadesRound, EndRoundCountsOnlyWhilePlaying) {
    for (Phase from : {Phase::Ready, Phase::Countdown}) {
        Play play = fresh_play();
        (void)play.start_deck("jobs", 9);
        if (from == Phase::Countdown) (void)play.start_countdown();
        (void)play.pause();
        Effects effects = play.end_round();
        EXPECT_FALSE(effects.store_round);
        EXPECT_EQ(play.phase, Phase::Decks);
        EXPECT_EQ(play.overlay, Overlay::None);
        EXPECT_TRUE(play.records.played.empty());
        EXPECT_TRUE(play.rotation.decks.contains("en/jobs")) << "the deal made the entry; nothing stores it";
        EXPECT_FALSE(play.motion_hold);
    }
    Play play = playing(60, "jobs");
    (void)play.answer(false);
    (void)play.pause();
    Effects effects = play.end_round();
    EXPECT_TRUE(effects.store_round);
    EXPECT_EQ(play.phase, Phase::Results);
    EXPECT_EQ(play.overlay, Overlay::None);
    EXPECT_EQ(play.records.played.at("jobs"), 1u);
    EXPECT_EQ(play.records.best_of("jobs"), 1u);
    EXPECT_TRUE(play.new_best);
    // Two cards were dealt: the answered one and the one on screen.
    EXPECT_EQ(play.rotation.decks.at("en/jobs").next, 2u);
}

TEST(CharadesRound, PauseFreezesTheRoundAndOnlyInTheRoundPhases) {
    Play play = playing();
    (void)run_for(play, 5);
    double elapsed = play.round->elapsed;
    (void)play.on_key(RoundKey::Escape);
    EXPECT_EQ(play.overlay, Overlay::PauseMenu);
    EXPECT_FALSE(play.needs_ticks());
    (void)run_for(play, 5);
    EXPECT_EQ(play.round->elapsed, elapsed);
    EXPECT_TRUE(play.answer(false).sounds.empty()) << "no answers under a card";
    // Settings from the pause menu returns to it; Escape there does nothing.
    (void)play.open_card(Overlay::SettingsCard);
    (void)play.on_key(RoundKey::Escape);
    EXPECT_EQ(play.overlay, Overlay::SettingsCard);
    (void)play.close_card();
    EXPECT_EQ(play.overlay, Overlay::PauseMenu);
    Effects resumed = play.on_key(RoundKey::Escape);
    EXPECT_EQ(play.overlay, Overlay::None);
    EXPECT_TRUE(resumed.drop_samples && resumed.focus_canvas);
    (void)run_for(play, 1);
    EXPECT_NEAR(play.round->elapsed, elapsed + 1, 1e-9);

    // The app's pause: only from Ready to Playing, never over a card.
    struct Case {
        Phase phase;
        Overlay overlay;
        Overlay after;
    };
    for (Case each :
         {Case{Phase::Decks, Overlay::None, Overlay::None}, Case{Phase::Ready, Overlay::None, Overlay::PauseMenu},
          Case{Phase::Countdown, Overlay::None, Overlay::PauseMenu},
          Case{Phase::Playing, Overlay::None, Overlay::PauseMenu}, Case{Phase::RoundOver, Overlay::None, Overlay::None},
          Case{Phase::Results, Overlay::None, Overlay::None},
          Case{Phase::Playing, Overlay::SettingsCard, Overlay::SettingsCard}}) {
        Play state = fresh_play();
        state.phase = each.phase;
        state.overlay = each.overlay;
        (void)state.pause();
        EXPECT_EQ(state.overlay, each.after) << static_cast<int>(each.phase);
    }
    play.release_hold();
}

TEST(CharadesRound, CardsFromTheDeckListCloseToNothing) {
    Play play = fresh_play();
    (void)play.open_card(Overlay::SettingsCard);
    EXPECT_EQ(play.return_overlay, Overlay::None);
    (void)play.close_card();
    EXPECT_EQ(play.overlay, Overlay::None);
    Settings unseen{};
    EXPECT_EQ(open_play("en", unseen, {}, {}).overlay, Overlay::InstructionsCard);
}

TEST(CharadesRound, KeysByPhase) {
    Play play = fresh_play();
    (void)play.on_key(RoundKey::Space);
    EXPECT_EQ(play.phase, Phase::Decks);
    (void)play.start_deck("kids", 2);
    (void)play.on_key(RoundKey::ArrowDown);
    EXPECT_EQ(play.phase, Phase::Ready);
    (void)play.on_key(RoundKey::Space);
    EXPECT_EQ(play.phase, Phase::Countdown);
    (void)play.on_key(RoundKey::Enter);
    EXPECT_EQ(play.phase, Phase::Countdown);
    (void)run_for(play, 3);
    EXPECT_EQ(play.on_key(RoundKey::Space).sounds, (std::vector<Sound>{Sound::Correct}));
    EXPECT_EQ(round_key(" "), RoundKey::Space);
    EXPECT_EQ(round_key("Return"), RoundKey::Enter);
    EXPECT_EQ(round_key("a"), RoundKey::Other);
    play.release_hold();
}

TEST(CharadesRound, TiltingWithoutSamplesFallsBackToTheButtons) {
    Play play = fresh_play();
    play.motion_available = true;
    (void)play.start_deck("animals", 4);
    ASSERT_TRUE(play.tilt_active);
    EXPECT_TRUE(play.needs_ticks());
    (void)run_for(play, 2.0 + 1.0 / 64);
    EXPECT_FALSE(play.tilt_active);
    EXPECT_EQ(play.phase, Phase::Ready);

    // Held upright for 0.6 s starts the countdown; a nod then answers.
    Play tilted = fresh_play();
    tilted.motion_available = true;
    (void)tilted.start_deck("animals", 4);
    std::vector<Vec3> upright(2, Vec3{0, 9.81, 0});
    for (int i = 0; i < 40 && tilted.phase == Phase::Ready; ++i) (void)tilted.tick(1.0 / 60, upright);
    EXPECT_EQ(tilted.phase, Phase::Countdown);
    EXPECT_EQ(tilted.quadrant, 0);
    (void)run_for(tilted, 3);
    ASSERT_EQ(tilted.phase, Phase::Playing);
    std::vector<Vec3> nod(3, Vec3{0, 3, -9.3});
    Effects effects = tilted.tick(1.0 / 60, nod);
    EXPECT_EQ(effects.sounds, (std::vector<Sound>{Sound::Correct}));
    EXPECT_EQ(tilted.round->answers.size(), 1u);
    play.release_hold();
    tilted.release_hold();
}

}  // namespace
}  // namespace charades
