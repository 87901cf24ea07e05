#include "sirtet/play.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sirtet {
namespace {

using Action = FrameAction::Kind;

// A T in the middle of an empty well, on a board whose drag cell is 20.
Game board_game() {
    Game game = Game::fresh(1);
    game.kind = 2;
    game.prow = 2;
    game.pcol = 3;
    game.board_width = 208;
    game.board_height = 408;
    return game;
}

TEST(SirtetFrame, TheTimeStepIsCappedAndNeverNegative) {
    const std::pair<double, double> cases[] = {
        {0.016, 0.016},
        {0.1, 0.1},
        {2.0, 0.1},
        {0.0, 0.0},
        {-1.0, 0.0},
        {std::nan(""), 0.0},
        {std::numeric_limits<double>::infinity(), 0.1},
    };
    for (auto [elapsed, step] : cases) EXPECT_EQ(frame_step(elapsed), step) << elapsed;

    Game game = board_game();
    step_frame(game, 2.0);
    EXPECT_NEAR(game.gravity_elapsed, 0.1, 1e-12) << "a 2 s frame advances the game by 0.1 s";
    step_frame(game, 0.0);
    EXPECT_NEAR(game.gravity_elapsed, 0.1, 1e-12) << "the first frame after a resume adds nothing";
}

TEST(SirtetFrame, OneFramesEventsInOrder) {
    // A T that cannot fall, and an I that finds no room after it.
    Game game = board_game();
    game.next = 0;
    game.prow = -1;
    game.score = 70;
    game.best = 60;
    for (std::int32_t column : {3, 4, 5}) game.grid[1 * kColumns + column] = 1;
    game.gravity_elapsed = 0.79;
    std::vector<FrameAction> actions = step_frame(game, 0.05);
    EXPECT_EQ(actions, (std::vector<FrameAction>{
                           {Action::Play, Cue::Lock, 0},
                           {Action::StoreBest, Cue::GameOver, 60},
                           {Action::Play, Cue::GameOver, 0},
                           {Action::EnterOver, Cue::GameOver, 0},
                       }));
    EXPECT_TRUE(game.events.empty()) << "the frame took the events";
    EXPECT_TRUE(step_frame(game, 0.05).empty());
}

TEST(SirtetFrame, ClearsPlayTheirSoundWhenTheRowsFill) {
    Game game = board_game();
    for (std::int32_t column = 0; column < kColumns; ++column) {
        if (column < 3 || column > 5) game.grid[19 * kColumns + column] = 4;
    }
    game.prow = 18;  // the T's lower row fills row 19
    game.gravity_elapsed = 0.8;
    EXPECT_EQ(step_frame(game, 0.0), (std::vector<FrameAction>{{Action::Play, Cue::Clear1, 0}}));
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(step_frame(game, 0.1).empty()) << "nothing when the row goes";
    EXPECT_EQ(game.lines, 1);

    EXPECT_EQ(clear_cue(2), Cue::Clear2);
    EXPECT_EQ(clear_cue(3), Cue::Clear3);
    EXPECT_EQ(clear_cue(4), Cue::Clear4);
    EXPECT_EQ(clear_cue(6), Cue::Clear4) << "a restored well can clear more than four";
}

TEST(SirtetFrame, CuesAndTheirEffects) {
    struct Case {
        Cue cue;
        std::string path;
        std::size_t pulses;
    };
    const Case cases[] = {
        {Cue::Lock, "sounds/sirtet/lock.wav", 1},          {Cue::Clear1, "sounds/sirtet/clear_1.wav", 1},
        {Cue::Clear2, "sounds/sirtet/clear_2.wav", 2},     {Cue::Clear3, "sounds/sirtet/clear_3.wav", 3},
        {Cue::Clear4, "sounds/sirtet/clear_4.wav", 5},     {Cue::GameOver, "sounds/shared/over_arcade.wav", 3},
        {Cue::Rotate, "sounds/sirtet/rotate.wav", 1},      {Cue::Move, "sounds/shared/tick.wav", 1},
        {Cue::PauseButton, "sounds/shared/select.wav", 1}, {Cue::NewGame, "sounds/shared/start.wav", 1},
    };
    for (const Case& c : cases) {
        const gamekit::SoundEffect& sound = effect(c.cue);
        EXPECT_EQ(sound.path.view(), c.path);
        EXPECT_EQ(sound.haptic_pattern.pulses().size(), c.pulses) << c.path;
        EXPECT_EQ(sound.delay_ms, 0u);
        EXPECT_EQ(sound.volume, 1.0f);
    }
    EXPECT_EQ(effect(Cue::Clear4).haptic_pattern.pulses().back(), (gamekit::HapticPulse{460, 3}));
}

TEST(SirtetDrag, TheCellComesFromTheBoardSize) {
    EXPECT_EQ(drag_cell(208, 408), 20);
    EXPECT_DOUBLE_EQ(drag_cell(300, 500), 24.6);
    EXPECT_EQ(drag_cell(100, 100), 6) << "(100 - 8) / 20 = 4.6 is below the minimum";
    EXPECT_EQ(drag_cell(0, 0), 6);
    EXPECT_EQ(drag_cell(208, std::nan("")), 20);
    EXPECT_EQ(drag_cell(std::nan(""), std::nan("")), 6);
}

TEST(SirtetDrag, AcrossFollowsTheFingerFromWhereTheDragBegan) {
    Game game = board_game();
    drag_begin(game, 100, 100);
    EXPECT_EQ(drag_to(game, 100 + 2.4 * 20, 100), Cue::Move);
    EXPECT_EQ(game.pcol, 5);
    EXPECT_EQ(drag_to(game, 100 + 0.6 * 20, 100), Cue::Move) << "0.6 rounds to one column from the start";
    EXPECT_EQ(game.pcol, 4);
    EXPECT_EQ(drag_to(game, 100 + 0.6 * 20, 100), std::nullopt) << "no change, no sound";
    EXPECT_EQ(drag_to(game, 100 - 0.5 * 20, 100), Cue::Move) << "halves round away from zero";
    EXPECT_EQ(game.pcol, 2);

    // Far past the wall: the piece stops there, however far the finger goes.
    EXPECT_EQ(drag_to(game, 1e12, 100), Cue::Move);
    EXPECT_EQ(game.pcol, 7);
    EXPECT_EQ(drag_to(game, std::nan(""), 100), Cue::Move) << "no number: back to the start column";
    EXPECT_EQ(game.pcol, 3);
    EXPECT_EQ(game.score, 0);
}

TEST(SirtetDrag, DownIsRelativeAndStepsWholeCells) {
    Game game = board_game();
    drag_begin(game, 50, 100);
    EXPECT_EQ(drag_to(game, 50, 100 + 3.5 * 20), Cue::Move);
    EXPECT_EQ(std::pair(game.prow, game.score), std::pair(5, std::int64_t{3}));
    EXPECT_EQ(game.drag_anchor_y, 160);
    EXPECT_EQ(drag_to(game, 50, 100 + 4.2 * 20), Cue::Move);
    EXPECT_EQ(std::pair(game.prow, game.score), std::pair(6, std::int64_t{4}));
    EXPECT_EQ(drag_to(game, 50, 100), std::nullopt) << "moving back up does nothing";
    EXPECT_EQ(game.prow, 6);
    EXPECT_EQ(drag_to(game, 50, 100 + 5.5 * 20), Cue::Move) << "down again from the anchor, not the start";
    EXPECT_EQ(game.prow, 7);
}

TEST(SirtetDrag, ABlockedPieceBuildsNoBacklog) {
    Game game = board_game();
    game.prow = 18;  // on the floor
    drag_begin(game, 50, 0);
    EXPECT_EQ(drag_to(game, 50, 10 * 20 + 5), Cue::Move) << "the steps were tried";
    EXPECT_EQ(game.prow, 18);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.drag_anchor_y, 200) << "the anchor moved a cell per step";
    game.prow = 10;
    EXPECT_EQ(drag_to(game, 50, 10 * 20 + 25), Cue::Move);
    EXPECT_EQ(game.prow, 11) << "one new cell, one row";

    // A far drag ends promptly with the anchor as far as the steps would have taken it.
    game.prow = 18;
    drag_begin(game, 50, 0);
    EXPECT_EQ(drag_to(game, 50, 1e9 + 7), Cue::Move);
    EXPECT_NEAR(game.drag_anchor_y, 1e9, 1e-3);
}

TEST(SirtetDrag, NothingMovesDuringTheClearingPause) {
    Game game = board_game();
    game.clearing = {19};
    game.clear_timer = kClearPause;
    drag_begin(game, 0, 0);
    EXPECT_EQ(drag_to(game, 0, 3.5 * 20), Cue::Move) << "the down steps are tried";
    EXPECT_EQ(drag_to(game, 2 * 20, 3.5 * 20), std::nullopt);
    EXPECT_EQ(std::tuple(game.prow, game.pcol, game.score), std::tuple(2, 3, std::int64_t{0}));
}

TEST(SirtetControls, ArrowsTapAndThePauseKey) {
    struct Case {
        std::string key;
        Key parsed;
        std::optional<Cue> cue;
    };
    const Case cases[] = {
        {"ArrowLeft", Key::Left, Cue::Move}, {"ArrowRight", Key::Right, Cue::Move}, {"ArrowUp", Key::Up, Cue::Rotate},
        {"ArrowDown", Key::Down, Cue::Move}, {"Escape", Key::Escape, std::nullopt}, {"a", Key::Other, std::nullopt},
    };
    for (const Case& c : cases) {
        Game game = board_game();
        EXPECT_EQ(key_from_name(c.key), c.parsed);
        EXPECT_EQ(press_arrow(game, c.parsed), c.cue) << c.key;
    }
    Game game = board_game();
    press_arrow(game, Key::Down);
    EXPECT_EQ(game.score, 1);

    // A turn that is refused: the key is silent, the tap still sounds.
    Game walled = board_game();
    walled.clearing = {19};
    EXPECT_EQ(press_arrow(walled, Key::Up), std::nullopt);
    EXPECT_EQ(tap(walled), Cue::Rotate);
    EXPECT_EQ(walled.rot, 0u);
    Game free = board_game();
    EXPECT_EQ(tap(free), Cue::Rotate);
    EXPECT_EQ(free.rot, 1u);
    game.pcol = -1;
    game.kind = 1;
    EXPECT_EQ(press_arrow(game, Key::Left), std::nullopt) << "blocked at the wall";
}

TEST(SirtetControls, OnlyThePressOfEscapeActs) {
    EXPECT_TRUE(key_acts(Key::Escape, false));
    EXPECT_FALSE(key_acts(Key::Escape, true));
    for (Key arrow : {Key::Left, Key::Right, Key::Up, Key::Down}) {
        EXPECT_TRUE(key_acts(arrow, false));
        EXPECT_TRUE(key_acts(arrow, true)) << "arrows repeat";
    }
}

TEST(SirtetControls, Phases) {
    EXPECT_EQ(toggled_pause(Phase::Paused, false), Phase::Playing);
    EXPECT_EQ(toggled_pause(Phase::Playing, false), Phase::Paused);
    EXPECT_EQ(toggled_pause(Phase::Playing, true), std::nullopt);
    for (Phase phase : {Phase::Over, Phase::Settings, Phase::Instructions}) {
        EXPECT_EQ(toggled_pause(phase, false), std::nullopt);
    }

    EXPECT_EQ(opening_phase(false, 250), Phase::Instructions) << "the instructions win over the pause card";
    EXPECT_EQ(opening_phase(true, 0), Phase::Playing);
    EXPECT_EQ(opening_phase(true, 1), Phase::Paused);

    Game game = board_game();
    EXPECT_EQ(help_return_phase(game), Phase::Playing);
    game.score = 1;
    EXPECT_EQ(help_return_phase(game), Phase::Paused);
    game.over = true;
    EXPECT_EQ(help_return_phase(game), Phase::Playing);

    EXPECT_FALSE(is_new_high_score(0, 0));
    EXPECT_TRUE(is_new_high_score(500, 500)) << "equalling an earlier best";
    EXPECT_TRUE(is_new_high_score(600, 500));
    EXPECT_FALSE(is_new_high_score(400, 500));
}

}  // namespace
}  // namespace sirtet
