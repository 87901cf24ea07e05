#include "mines/play.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mines {
namespace {

std::vector<std::string> paths(const Reaction& reaction) {
    std::vector<std::string> found;
    for (const gamekit::SoundEffect& sound : reaction.sounds) found.emplace_back(sound.path.view());
    return found;
}

// An Easy round on a 376 by 376 canvas: 40-unit cells from (8, 8).
Play easy_round(std::uint64_t seed = 5) {
    Play play;
    play.area_width = 376;
    play.area_height = 376;
    new_game(play, Difficulty::Easy, seed);
    play.layout = Layout::of(376, 376, 9, 9);
    return play;
}

double centre(std::uint64_t index) { return 8 + 40 * static_cast<double>(index) + 20; }

TEST(MinesPlay, AReleaseAndTheTapOfOnePressActOnceInEitherOrder) {
    for (bool release_first : {true, false}) {
        SCOPED_TRACE(release_first ? "release first" : "tap first");
        Play play = easy_round();
        press_at(play, centre(4), centre(4));
        EXPECT_EQ(play.view().pressed, 40u);
        Reaction first =
            release_first ? release_at(play, centre(4), centre(4), false) : tap_at(play, centre(4), centre(4), false);
        EXPECT_EQ(paths(first).front(), "sounds/mines/reveal.wav");
        std::uint64_t opened = play.board.revealed;
        Reaction second =
            release_first ? tap_at(play, centre(4), centre(4), false) : release_at(play, centre(4), centre(4), false);
        EXPECT_TRUE(second.sounds.empty());
        EXPECT_EQ(play.board.revealed, opened);
    }
}

TEST(MinesPlay, ALongPressFlagsAndItsReleaseDoesNothing) {
    Play play = easy_round();
    press_at(play, centre(0), centre(0));
    frame_tick(play, 0.2, false);
    EXPECT_EQ(play.board.flags, 0u);
    Reaction held = frame_tick(play, 0.16, false);
    EXPECT_EQ(paths(held), (std::vector<std::string>{"sounds/mines/flag.wav"}));
    EXPECT_EQ(play.board.state[0], CellState::Flagged);
    EXPECT_TRUE(release_at(play, centre(0), centre(0), false).sounds.empty());
    EXPECT_TRUE(tap_at(play, centre(0), centre(0), false).sounds.empty());
    EXPECT_EQ(play.board.state[0], CellState::Flagged);
    EXPECT_FALSE(play.board.laid);

    // A press dragged away is neither a tap nor a long press; in flag mode the long press reveals.
    press_at(play, centre(8), centre(8));
    drag_by(play, 13, 0);
    frame_tick(play, 1, false);
    EXPECT_TRUE(release_at(play, centre(8), centre(8), false).sounds.empty());
    press_at(play, centre(8), centre(8));
    frame_tick(play, 0.4, true);
    EXPECT_TRUE(play.board.laid);
}

TEST(MinesPlay, TheClockRunsFromTheFirstRevealToTheEnd) {
    Play play = easy_round();
    EXPECT_FALSE(needs_frames(play));
    frame_tick(play, 1, false);
    EXPECT_EQ(play.board.elapsed, 0);
    tap_cell(play, 40, false);
    EXPECT_TRUE(needs_frames(play));
    EXPECT_TRUE(frame_tick(play, 0.5, false).changed);
    frame_tick(play, 0.7, false);
    EXPECT_DOUBLE_EQ(play.board.elapsed, 1.2);
    EXPECT_EQ(play.shown_second, 1u);
    frame_tick(play, -3, false);
    EXPECT_DOUBLE_EQ(play.board.elapsed, 1.2);
}

TEST(MinesPlay, EndCardsOpenAfterTheirDelaysAndRoundsCountOnce) {
    // Lost on the first mine after the opening.
    Play play = easy_round();
    tap_cell(play, 40, false);
    std::uint64_t mine = 0;
    while (!play.board.mine[mine]) ++mine;
    play.board.elapsed = 12;
    Reaction boom = tap_cell(play, mine, false);
    EXPECT_EQ(paths(boom), (std::vector<std::string>{"sounds/mines/boom.wav"}));
    EXPECT_TRUE(boom.round_recorded);
    EXPECT_EQ(play.effects.particles.size(), kSparkCount);
    EXPECT_FALSE(frame_tick(play, 0.1, false).overlay);
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(frame_tick(play, 0.1, false).overlay) << i;
    EXPECT_EQ(frame_tick(play, 0.1, false).overlay, Overlay::Lost);
    EXPECT_EQ(play.records.played[Difficulty::Easy], 1u);
    EXPECT_EQ(play.records.won[Difficulty::Easy], 0u);
    EXPECT_TRUE(pause(play, Overlay::None).sounds.empty());

    // Won twice in the same time: a best, then no new best.
    for (int round = 0; round < 2; ++round) {
        new_game(play, Difficulty::Easy, 9);
        tap_cell(play, 40, false);
        play.board.elapsed = 30;
        Reaction last;
        for (std::uint64_t cell = 0; cell < play.board.cells(); ++cell)
            if (!play.board.mine[cell] && play.board.state[cell] == CellState::Hidden)
                last = tap_cell(play, cell, false);
        EXPECT_EQ(paths(last), (std::vector<std::string>{"sounds/mines/win.wav"}));
        EXPECT_EQ(play.new_best, round == 0);
        // Frames older than 0.1 s count as 0.1 s for the animations.
        for (int i = 0; i < 12; ++i) EXPECT_FALSE(frame_tick(play, 0.25, false).overlay) << i;
        EXPECT_EQ(frame_tick(play, 0.1, false).overlay, Overlay::Won);
    }
    EXPECT_EQ(play.records.played[Difficulty::Easy], 3u);
    EXPECT_EQ(play.records.won[Difficulty::Easy], 2u);
    EXPECT_EQ(play.records.best[Difficulty::Easy], 30.0);
}

TEST(MinesPlay, SoundsOfMoves) {
    Play play = easy_round(7);
    Reaction first = tap_cell(play, 40, false);
    std::vector<std::string> expected = {"sounds/mines/reveal.wav"};
    if (play.board.revealed > 4) expected.push_back("sounds/mines/reveal.wav");
    if (play.board.revealed > 8) expected.push_back("sounds/mines/reveal.wav");
    EXPECT_EQ(paths(first), expected);
    if (first.sounds.size() == 3) {
        EXPECT_EQ(first.sounds[1].delay_ms, 80u);
        EXPECT_EQ(first.sounds[2].volume, 0.275f);
    }
    // A number that cannot chord warns; a tap on a flag is silent.
    std::uint64_t number = 0;
    while (!(play.board.state[number] == CellState::Revealed && play.board.adjacent[number] > 0)) ++number;
    EXPECT_EQ(paths(tap_cell(play, number, false)), (std::vector<std::string>{"sounds/shared/warning.wav"}));
    std::uint64_t covered = 0;
    while (play.board.state[covered] != CellState::Hidden) ++covered;
    EXPECT_EQ(paths(tap_cell(play, covered, true)), (std::vector<std::string>{"sounds/mines/flag.wav"}));
    EXPECT_TRUE(tap_cell(play, covered, false).sounds.empty());
    EXPECT_EQ(paths(alt_cell(play, covered, false)), (std::vector<std::string>{"sounds/mines/unflag.wav"}));
}

TEST(MinesPlay, KeysMoveTheCursorWithWrapAndPauseOrResume) {
    Play play = easy_round();
    EXPECT_EQ(play.view().cursor, std::nullopt);
    on_key(play, Overlay::None, "ArrowRight", false);
    EXPECT_EQ(play.press.cursor, 41u);
    play.press.cursor = 0;
    on_key(play, Overlay::None, "ArrowLeft", false);
    EXPECT_EQ(play.press.cursor, 80u);
    play.press.cursor = 3;
    on_key(play, Overlay::None, "ArrowUp", false);
    EXPECT_EQ(play.press.cursor, 75u);
    on_key(play, Overlay::None, "ArrowDown", false);
    EXPECT_EQ(play.press.cursor, 3u);
    EXPECT_FALSE(on_key(play, Overlay::None, "Tab", false).changed);

    on_key(play, Overlay::None, "F", false);
    EXPECT_EQ(play.board.state[3], CellState::Flagged);
    on_key(play, Overlay::None, " ", false);
    EXPECT_EQ(play.board.state[3], CellState::Flagged);

    play.press.cursor.reset();
    Reaction paused = on_key(play, Overlay::None, "Escape", false);
    EXPECT_EQ(paused.overlay, Overlay::Pause);
    EXPECT_EQ(play.press.cursor, 40u);
    EXPECT_EQ(on_key(play, Overlay::Pause, "Escape", false).overlay, Overlay::None);
    EXPECT_FALSE(on_key(play, Overlay::Settings, "Escape", false).overlay);
    EXPECT_FALSE(on_key(play, Overlay::Settings, "ArrowLeft", false).changed);
}

TEST(MinesPlay, ANewGameTurnsTheLongSideAcrossOnAWideArea) {
    Play play;
    play.area_width = 1000;
    play.area_height = 600;
    new_game(play, Difficulty::Medium, 3);
    EXPECT_EQ(play.board.cols, 15u);
    play.area_width = 630;
    new_game(play, Difficulty::Hard, 3);
    EXPECT_EQ(play.board.cols, 12u);
    EXPECT_EQ(play.difficulty, Difficulty::Hard);
}

}  // namespace
}  // namespace mines
