#include "memory/play.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "memory/shipped_assets.hpp"
#include "model_fixture.hpp"

namespace memory {
namespace {

using testing::partner;
using testing::stranger;

std::vector<std::string> sound_names(const Reaction& reaction) {
    std::vector<std::string> names;
    for (const gamekit::SoundEffect& sound : reaction.sounds) names.emplace_back(sound.path.view());
    return names;
}

const std::string kFlip = "sounds/memory/flip.wav";
const std::string kPair = "sounds/memory/pair.wav";
const std::string kCollect = "sounds/memory/collect.wav";

TEST(MemorySounds, TheScreenPlaysExactlyTheRecipeTablesSoundsAtTheirVolumes) {
    ASSERT_EQ(kSounds.size(), kRecipeSounds.size());
    for (std::size_t i = 0; i < kSounds.size(); ++i) EXPECT_EQ(kSounds[i], kRecipeSounds[i]);
    EXPECT_EQ(kFlipSound.volume, 0.7f);
    EXPECT_EQ(kPairSound.volume, 0.7f);
    EXPECT_EQ(kCollectSound.volume, 0.5f);
}

// --- layout, taps and keys ------------------------------------------------------------------------

TEST(MemoryLayout, CellsAreCentredAndCappedForEveryCanvas) {
    const Layout wide = Layout::of(720, 520);
    EXPECT_DOUBLE_EQ(wide.side, 63.5);
    EXPECT_DOUBLE_EQ(wide.x0, 233);
    EXPECT_DOUBLE_EQ(wide.y0, 6);
    EXPECT_EQ(wide.cell(0), (Rect{233 + 0.5 * 63.5, 6, 63.5, 63.5}));
    EXPECT_EQ(wide.cell(3), (Rect{233, 6 + 63.5, 63.5, 63.5}));
    EXPECT_EQ(wide.cell(26), (Rect{233 + 3 * 63.5, 6 + 6 * 63.5, 63.5, 63.5}));
    EXPECT_EQ(wide.cell(29), (Rect{233 + 2.5 * 63.5, 6 + 7 * 63.5, 63.5, 63.5}));

    const Layout tall = Layout::of(1000, 2000);
    EXPECT_DOUBLE_EQ(tall.side, 120);
    EXPECT_DOUBLE_EQ(tall.x0, 260);
    EXPECT_DOUBLE_EQ(tall.y0, 520);

    EXPECT_FALSE(Layout::of(27, 500).drawable());
    EXPECT_TRUE(Layout::of(28, 500).drawable());
    EXPECT_FALSE(Layout::of(500, 43).drawable());
    EXPECT_EQ(Layout::of(0, 0).side, 0);
    EXPECT_EQ(Layout::of(NAN, 812).side, 100) << "a side that is not a number gives way to the other";
    EXPECT_EQ(Layout::of(NAN, NAN).side, 0);
}

TEST(MemoryLayout, TapsHitWholeCellsLeftAndTopEdgesIn) {
    const Layout layout = Layout::of(720, 520);
    const double s = layout.side;
    struct Case {
        const char* name;
        double x;
        double y;
        std::optional<std::uint64_t> card;
    };
    const Case cases[] = {
        {"card 3's top-left corner", 233, 6 + s, 3},
        {"card 3's right edge is card 4's", 233 + s, 6 + s + 1, 4},
        {"card 3's bottom edge is card 7's", 233 + 1, 6 + 2 * s, 7},
        {"the half cell left of card 0", 233 + 0.25 * s, 6 + 1, std::nullopt},
        {"card 0's left edge", 233 + 0.5 * s, 6, 0},
        {"card 2's right edge is outside", 233 + 3.5 * s, 10, std::nullopt},
        {"card 29", 233 + 3 * s, 6 + 7.5 * s, 29},
        {"the board's bottom edge", 233 + 2 * s, 6 + 8 * s, std::nullopt},
        {"the margin", 10, 10, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(layout.hit(c.x, c.y), c.card) << c.name;
    EXPECT_EQ(Layout::of(0, 0).hit(0, 0), std::nullopt) << "a canvas of size 0 hits nothing";
    EXPECT_EQ(Layout::of(20, 20).hit(10, 6.5), 1u) << "a board too small to draw still takes taps";
}

TEST(MemoryKeys, SelectionWrapsAroundTheBoard) {
    EXPECT_EQ(selection_left(0), 29u);
    EXPECT_EQ(selection_right(29), 0u);
    EXPECT_EQ(selection_down(28), 2u);
    EXPECT_EQ(selection_up(1), 27u);
    EXPECT_EQ(selection_up(10), 6u);
    EXPECT_EQ(selection_down(5), 9u);
}

TEST(MemoryKeys, WhatEachKeyDoesInEachPhase) {
    struct Case {
        const char* key;
        Phase phase;
        std::size_t selection;
        bool keyboard_mode;
        std::optional<Phase> switch_to;
        bool redraw;
    };
    const Case cases[] = {
        {"ArrowLeft", Phase::Playing, 4, true, std::nullopt, true},
        {"ArrowRight", Phase::Playing, 6, true, std::nullopt, true},
        {"ArrowUp", Phase::Playing, 1, true, std::nullopt, true},
        {"ArrowDown", Phase::Playing, 9, true, std::nullopt, true},
        {"Escape", Phase::Playing, 5, true, Phase::Paused, true},
        {"p", Phase::Playing, 5, true, Phase::Paused, true},
        {"P", Phase::Playing, 5, true, Phase::Paused, true},
        {"Tab", Phase::Playing, 5, true, std::nullopt, false},
        {"Home", Phase::Playing, 5, true, std::nullopt, false},
        {"x", Phase::Playing, 5, true, std::nullopt, false},
        {"Escape", Phase::Paused, 5, false, Phase::Playing, false},
        {"ArrowLeft", Phase::Paused, 5, false, std::nullopt, false},
        {"p", Phase::Paused, 5, false, std::nullopt, false},
        {"Escape", Phase::Result, 5, false, std::nullopt, false},
        {"Escape", Phase::Settings, 5, false, std::nullopt, false},
        {"Escape", Phase::Instructions, 5, false, std::nullopt, false},
        {"Enter", Phase::Result, 5, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        Play play = Play::opened(Match::create(2, 3));
        play.selection = 5;
        const Reaction reaction = press_key(play, c.phase, c.key);
        SCOPED_TRACE(std::string(c.key) + " in phase " + std::to_string(static_cast<int>(c.phase)));
        EXPECT_EQ(play.selection, c.selection);
        EXPECT_EQ(play.keyboard_mode, c.keyboard_mode);
        EXPECT_EQ(reaction.phase, c.switch_to);
        EXPECT_EQ(reaction.redraw, c.redraw);
        EXPECT_EQ(play.match.first, std::nullopt);
    }
}

TEST(MemoryKeys, EnterAndSpacePlayTheSelectedCardButNotForTheComputer) {
    for (const char* name : {"Enter", " "}) {
        Play play = Play::opened(Match::create(2, 3));
        play.selection = 12;
        const Reaction reaction = press_key(play, Phase::Playing, name);
        EXPECT_EQ(play.match.first, 12u) << name;
        EXPECT_EQ(sound_names(reaction), std::vector<std::string>{kFlip}) << name;
        EXPECT_TRUE(reaction.redraw);
    }
    Play play = Play::opened(Match::create(1, 3));
    play.match.turn = 1;
    play.selection = 12;
    EXPECT_TRUE(press_key(play, Phase::Playing, "Enter").sounds.empty());
    EXPECT_EQ(play.match.first, std::nullopt) << "the computer's turn takes no human card";
}

TEST(MemoryTaps, ATapSelectsThePickedCardAndDropsTheHighlight) {
    Play play = Play::opened(Match::create(1, 3));
    play.board_width = 720;
    play.board_height = 520;
    play.keyboard_mode = true;
    const Rect cell = Layout::of(720, 520).cell(8);
    Reaction reaction = tap(play, Phase::Playing, cell.x + 3, cell.y + 3);
    EXPECT_EQ(play.selection, 8u);
    EXPECT_FALSE(play.keyboard_mode);
    EXPECT_EQ(play.match.first, 8u);
    EXPECT_EQ(sound_names(reaction), std::vector<std::string>{kFlip});

    // On the computer's turn, or under a card, a tap only moves the selection.
    play = Play::opened(Match::create(1, 3));
    play.board_width = 720;
    play.board_height = 520;
    play.match.turn = 1;
    reaction = tap(play, Phase::Playing, cell.x + 3, cell.y + 3);
    EXPECT_EQ(play.selection, 8u);
    EXPECT_EQ(play.match.first, std::nullopt);
    EXPECT_TRUE(reaction.sounds.empty());
    EXPECT_TRUE(reaction.redraw);

    play.match.turn = 0;
    play.selection = 0;
    tap(play, Phase::Paused, cell.x + 3, cell.y + 3);
    EXPECT_EQ(play.selection, 8u);
    EXPECT_EQ(play.match.first, std::nullopt);

    play.selection = 0;
    EXPECT_EQ(tap(play, Phase::Playing, 1, 1), Reaction{}) << "a miss does nothing";
    EXPECT_EQ(play.selection, 0u);
}

// --- opening and new matches ----------------------------------------------------------------------

TEST(MemoryOpening, ThePhaseTable) {
    Match running = Match::create(2, 6);
    testing::collect_next_pair(running);
    Match finished = Match::create(2, 6);
    for (std::size_t pair = 0; pair < kPairs; ++pair) testing::collect_next_pair(finished);
    Match broken = running;
    broken.wait = 1.9;

    struct Case {
        const char* name;
        std::optional<Match> stored;
        std::uint64_t count;
        bool instructions_shown;
        bool kept;
        Phase phase;
        Phase return_phase;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, 2, true, false, Phase::Playing, Phase::Playing},
        {"nothing stored, first opening", std::nullopt, 2, false, false, Phase::Instructions, Phase::Playing},
        {"a match in play", running, 2, true, true, Phase::Paused, Phase::Paused},
        {"a match in play, first opening", running, 2, false, true, Phase::Instructions, Phase::Paused},
        {"a finished match", finished, 2, true, true, Phase::Result, Phase::Result},
        {"an invalid match", broken, 2, true, false, Phase::Playing, Phase::Playing},
        {"another player count", running, 3, true, false, Phase::Playing, Phase::Playing},
        {"a count above 4 against four players", Match::create(4, 1), 9, true, true, Phase::Paused, Phase::Paused},
        {"count 0 against one player", Match::create(1, 1), 0, true, true, Phase::Paused, Phase::Paused},
    };
    for (const Case& c : cases) {
        const Opening opening = open_match(c.stored, c.count, 1234, c.instructions_shown);
        EXPECT_EQ(opening.kept, c.kept) << c.name;
        EXPECT_EQ(opening.phase, c.phase) << c.name;
        EXPECT_EQ(opening.return_phase, c.return_phase) << c.name;
        if (c.kept) {
            EXPECT_EQ(opening.match.cells, c.stored->cells) << c.name;
        } else {
            EXPECT_EQ(opening.match, Match::create(c.count, 1234)) << c.name;
        }
    }

    // A finished match is credited at opening, once.
    const Opening credited = open_match(finished, 2, 1, true);
    EXPECT_EQ(credited.match.round_wins[0], 1u);
    EXPECT_TRUE(credited.match.recorded);
    EXPECT_EQ(open_match(credited.match, 2, 1, true).match.round_wins[0], 1u);

    const Play play = Play::opened(running);
    EXPECT_EQ(play.collect[partner(running, 0)], kCollectGone) << "collected cards are already gone";
    EXPECT_EQ(play.collect[stranger(running, 0)], 0);
    EXPECT_EQ(play.flip, (std::array<double, kCards>{}));
}

TEST(MemoryOpening, PlayAgainKeepsTheSeriesNewGameClearsIt) {
    Play play = Play::opened(Match::create(3, 6));
    play.match.round_wins = {2, 1, 5, 0};
    play.flip.fill(1);
    play.collect.fill(2);
    play.celebration = 2.7;
    play.selection = 17;

    Reaction again = new_match(play, Phase::Result, 99);
    EXPECT_EQ(play.match.round_wins, (std::array<std::uint32_t, 4>{2, 1, 5, 0}));
    EXPECT_EQ(play.match.players, 3u);
    EXPECT_EQ(play.match.cells, Match::create(3, 99).cells);
    EXPECT_EQ(play.flip, (std::array<double, kCards>{}));
    EXPECT_EQ(play.collect, (std::array<double, kCards>{}));
    EXPECT_EQ(play.celebration, 0);
    EXPECT_EQ(play.selection, 0u);
    EXPECT_EQ(sound_names(again), std::vector<std::string>{kFlip});
    EXPECT_EQ(again.phase, Phase::Playing);

    for (Phase from : {Phase::Playing, Phase::Paused}) {
        play.match.round_wins = {2, 1, 5, 0};
        new_match(play, from, 100);
        EXPECT_EQ(play.match.round_wins, (std::array<std::uint32_t, 4>{})) << "the series starts again";
    }
}

// --- sounds and frames ----------------------------------------------------------------------------

// Runs frames of `dt` until the predicate holds or `seconds` pass; the sounds of every frame.
std::vector<std::vector<std::string>> run_frames(Play& play, Phase& phase, double dt, double seconds) {
    std::vector<std::vector<std::string>> frames;
    for (double t = 0; t < seconds && needs_animation(play, phase); t += dt) {
        const Reaction reaction = animate_frame(play, phase, dt);
        frames.push_back(sound_names(reaction));
        if (reaction.phase) phase = *reaction.phase;
    }
    return frames;
}

TEST(MemoryFrames, FlipsPairsAndTheCollectSoundOncePerFrame) {
    Play play = Play::opened(Match::create(2, 4));
    Phase phase = Phase::Playing;
    EXPECT_FALSE(needs_animation(play, phase)) << "a board at rest takes no frames";

    const std::uint64_t a = 3;
    EXPECT_EQ(sound_names(play_card(play, phase, a)), std::vector<std::string>{kFlip});
    EXPECT_TRUE(needs_animation(play, phase));
    run_frames(play, phase, 1.0 / 60, 2);
    EXPECT_NEAR(play.flip[a], 1.0, 0.001);
    EXPECT_FALSE(needs_animation(play, phase));

    const std::uint64_t b = partner(play.match, a);
    EXPECT_EQ(sound_names(play_card(play, phase, b)), std::vector<std::string>{kPair});
    EXPECT_EQ(play.collector[a], 0u);
    EXPECT_EQ(play.collector[b], 0u);
    const auto frames = run_frames(play, phase, 0.05, 10);
    int collect_sounds = 0;
    std::size_t collect_frame = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (const std::string& name : frames[i]) {
            if (name == kCollect) {
                ++collect_sounds;
                collect_frame = i;
            }
        }
    }
    EXPECT_EQ(collect_sounds, 1) << "one sound for the two cards of the pair";
    EXPECT_NEAR(static_cast<double>(collect_frame + 1) * 0.05, 1.0, 0.051);
    EXPECT_EQ(play.collect[a], kCollectGone);
    EXPECT_FALSE(needs_animation(play, phase));

    // A mismatch: the second card's flip sound, then the timer hides it and passes the turn.
    const std::uint64_t c = stranger(play.match, a);
    const std::uint64_t d = stranger(play.match, c);
    play_card(play, phase, c);
    EXPECT_EQ(sound_names(play_card(play, phase, d)), std::vector<std::string>{kFlip});
    run_frames(play, phase, 0.1, 1.0);
    EXPECT_EQ(play.match.turn, 0u);
    run_frames(play, phase, 0.1, 5.0);
    EXPECT_EQ(play.match.turn, 1u);
    EXPECT_NEAR(play.flip[c], 0.0, 0.001);
}

TEST(MemoryFrames, TheMatchGetsTheWholeFrameTheAnimationsATenthAtMost) {
    Play play = Play::opened(Match::create(2, 4));
    play_card(play, Phase::Playing, 0);
    play_card(play, Phase::Playing, stranger(play.match, 0));
    animate_frame(play, Phase::Playing, 5.0);
    EXPECT_FALSE(play.match.mismatch_showing()) << "a long frame hides the mismatch at once";
    EXPECT_EQ(play.match.turn, 1u);
    EXPECT_DOUBLE_EQ(play.flip[0], 0.0) << "hidden before the flips moved";

    Play open = Play::opened(Match::create(2, 4));
    play_card(open, Phase::Playing, 0);
    animate_frame(open, Phase::Playing, 5.0);
    EXPECT_DOUBLE_EQ(open.flip[0], 0.2);
    animate_frame(open, Phase::Playing, NAN);
    EXPECT_DOUBLE_EQ(open.flip[0], 0.2) << "a frame time that is not a number moves nothing";

    EXPECT_EQ(animate_frame(open, Phase::Paused, 0.1), Reaction{}) << "nothing moves under a card";
    EXPECT_DOUBLE_EQ(open.flip[0], 0.2);
}

TEST(MemoryFrames, TheComputerPlaysThroughFramesWithAHumansSounds) {
    Play play = Play::opened(Match::create(1, 8));
    play.match.turn = 1;
    Phase phase = Phase::Playing;
    std::vector<std::string> sounds;
    for (int frame = 0; frame < 30; ++frame) {
        for (const std::string& name : sound_names(animate_frame(play, phase, 0.1))) sounds.push_back(name);
    }
    // Three seconds: a card at 1.0 s and at 2.0 s; no pair is known, so the second card's sound
    // tells whether it matched.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], kFlip);
    EXPECT_EQ(sounds[1], play.match.scores[1] == 1 ? kPair : kFlip);
}

TEST(MemoryFrames, TheResultCardOpensTwoPointSixSecondsAfterTheLastPair) {
    Play play = Play::opened(Match::create(2, 4));
    for (std::size_t pair = 0; pair < kPairs - 1; ++pair) testing::collect_next_pair(play.match);
    for (std::size_t card = 0; card < kCards; ++card) {
        if (play.match.matched[card]) play.collect[card] = kCollectGone;
    }
    std::uint64_t last = 0;
    while (play.match.matched[last]) ++last;
    Phase phase = Phase::Playing;
    play_card(play, phase, last);
    EXPECT_EQ(sound_names(play_card(play, phase, partner(play.match, last))), std::vector<std::string>{kPair});
    EXPECT_TRUE(play.match.finished);
    EXPECT_EQ(play.match.round_wins[0], 1u) << "credited on the reveal that finished it";

    double elapsed = 0;
    Reaction reaction;
    while (!reaction.phase && elapsed < 10) {
        reaction = animate_frame(play, phase, 0.05);
        elapsed += 0.05;
    }
    EXPECT_NEAR(elapsed, kResultDelay, 0.051);
    EXPECT_EQ(reaction.phase, Phase::Result);
    EXPECT_EQ(sound_names(reaction).back(), kPair);
    EXPECT_FALSE(needs_animation(play, Phase::Result));
}

TEST(MemoryFrames, CollectorsAreTheSeatThatKeptTheTurn) {
    Play play = Play::opened(Match::create(4, 4));
    play.match.turn = 3;
    play_card(play, Phase::Playing, 0);
    play_card(play, Phase::Playing, partner(play.match, 0));
    EXPECT_EQ(play.collector[0], 3u);
    EXPECT_EQ(play.collector[partner(play.match, 0)], 3u);
    EXPECT_EQ(status_player(play.match), 3u);
    play.match.finished = true;
    EXPECT_EQ(status_player(play.match), std::nullopt);
}

}  // namespace
}  // namespace memory
