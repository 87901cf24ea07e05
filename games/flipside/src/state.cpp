// The screen state's operations: placing discs, the cards, new games, the frame tick and the
// person's input on the board.

#include <algorithm>
#include <cmath>
#include <utility>

#include "flipside/computer.hpp"
#include "flipside/draw.hpp"
#include "flipside/screen.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/cursor.hpp"
#include "gamekit/sound.hpp"
#include "qel_reactive/reactive.hpp"

namespace flipside {

namespace {

void play(const ScreenState& state, const gamekit::SoundEffect& effect) {
    gamekit::play_sound(state.sounds.get_untracked(), state.vibrations.get_untracked(), effect);
}

void play_place(const ScreenState& state) {
    gamekit::play_sound_at_volume(state.sounds.get_untracked(), kPlaceSound, 0.6F);
}

void settle_focus(ScreenState& state) { state.board_active.set(!state.card.showing()); }

bool person_to_move(const SaveState& game) { return game.mode == kTwoPlayers || game.board.turn == kBlack; }

}  // namespace

std::shared_ptr<ScreenState> make_state(const SaveState& game, bool sounds, bool vibrations, std::uint64_t difficulty,
                                        bool count_given) {
    auto state = std::make_shared<ScreenState>();
    state->redraw = qel_reactive::create_trigger();
    state->board_active = qel_reactive::Signal<bool>(true);
    state->sounds = qel_reactive::Signal<bool>(sounds);
    state->vibrations = qel_reactive::Signal<bool>(vibrations);
    state->difficulty = qel_reactive::Signal<std::uint64_t>(difficulty);
    state->chosen_mode = qel_reactive::Signal<std::optional<std::uint64_t>>(game.mode);
    state->chosen_difficulty = qel_reactive::Signal<std::optional<std::uint64_t>>(difficulty);
    state->count_given = count_given;
    state->previous_black = game.board.black;
    *state->game.borrow_mut() = game;
    return state;
}

Card card_of(const ScreenState& state) { return state.card.get_untracked(); }

void place(ScreenState& state, std::uint64_t square) {
    bool played = false;
    {
        auto game = state.game.borrow_mut();
        Board before = game->board;
        PlayResult result = game->board.play(square);
        played = result.played;
        if (played) {
            state.previous_black = before.black;
            state.flipped = result.flipped;
            state.last_move = square;
            state.anim_time = 0;
            state.computer_wait = 0;
            state.passed = game->board.turn == before.turn && !game->board.is_over();
        }
    }
    if (!played) {
        play(state, gamekit::SOUND_WARNING);
        return;
    }
    play_place(state);
    state.redraw.notify();
}

void human_place(ScreenState& state, std::uint64_t square) {
    if (card_of(state) != Card::None || state.anim_time < kFlipTime) return;
    if (!person_to_move(*state.game.borrow())) return;
    place(state, square);
}

void pause(ScreenState& state) {
    if (state.card.showing()) return;
    state.card.open(Card::Pause);
    settle_focus(state);
    play(state, gamekit::SOUND_SELECT);
}

void resume(ScreenState& state) {
    state.card.close();
    settle_focus(state);
    play(state, gamekit::SOUND_SELECT);
}

void show_card(ScreenState& state, Card card) {
    if (card == Card::NewGame && state.count_given) {
        std::uint64_t mode = state.game.borrow()->mode;
        new_game(state, mode, state.difficulty.get_untracked());
        return;
    }
    if (card == Card::NewGame) {
        state.chosen_mode.set(state.game.borrow()->mode);
        state.chosen_difficulty.set(state.difficulty.get_untracked());
    }
    state.card.open(card);
    settle_focus(state);
    play(state, gamekit::SOUND_SELECT);
}

void close_card(ScreenState& state) {
    state.card.back();
    settle_focus(state);
    play(state, gamekit::SOUND_SELECT);
}

void new_game(ScreenState& state, std::uint64_t mode, std::uint64_t difficulty) {
    std::uint64_t seed = gamekit::seed();
    *state.game.borrow_mut() = SaveState::create(mode, difficulty, seed);
    state.difficulty.set(difficulty);
    state.selection = 19;
    state.previous_black = START_BLACK;
    state.flipped = 0;
    state.last_move.reset();
    state.passed = false;
    state.anim_time = 1.0;
    state.computer_wait = 0;
    state.card.close();
    settle_focus(state);
    play(state, gamekit::SOUND_SELECT);
    play(state, gamekit::SOUND_START);
    state.redraw.notify();
}

bool wants_ticks(const ScreenState& state) {
    state.redraw.track();
    if (state.card.get() != Card::None) return false;
    if (state.anim_time < kAnimationTime) return true;
    auto game = state.game.borrow();
    if (person_to_move(*game)) return game->board.is_over();
    return true;
}

bool tick(ScreenState& state, double dt) {
    if (!qel_reactive::untrack([&] { return wants_ticks(state); })) return true;
    double step = gamekit::frame_step(dt);
    if (state.anim_time < kAnimationTime) {
        state.anim_time += step;
        state.redraw.notify();
    } else if (state.game.borrow()->board.is_over()) {
        state.card.open(Card::Result);
        settle_focus(state);
        play(state, gamekit::SOUND_SELECT);
        play(state, gamekit::SOUND_OVER_PUZZLE);
    } else {
        state.computer_wait += step;
        if (state.computer_wait >= kComputerWait) {
            std::optional<std::uint64_t> square = choose_move(*state.game.borrow_mut());
            if (square) place(state, *square);
        }
    }
    return !qel_reactive::untrack([&] { return wants_ticks(state); });
}

namespace {

// The board as the kit's cursor keys and taps see it. The outline is drawn on the board at all
// times, so neither a key nor a tap shows or hides it.
gamekit::cursor::Board cursor_board(ScreenState& state) {
    Card shown = state.card.get_untracked();
    return {
        .card_showing = shown != Card::None,
        .pause_showing = shown == Card::Pause,
        .pause = [&state] { pause(state); },
        .resume = [&state] { resume(state); },
        .show_ring = [](bool) {},
        .move = [&state](gamekit::cursor::Arrow arrow) { state.selection = moved_selection(state.selection, arrow); },
        .select = [&state](std::uint64_t cell) { state.selection = cell; },
        .play = [&state] { human_place(state, state.selection); },
        .redraw = [&state] { state.redraw.notify(); },
    };
}

}  // namespace

void tap(ScreenState& state, double x, double y) {
    // While the computer is to move a tap leaves even the outline where it is.
    if (!person_to_move(*state.game.borrow())) return;
    gamekit::cursor::tap(board_geometry(state.canvas_width, state.canvas_height).hit(x, y), cursor_board(state));
}

void on_key(ScreenState& state, const qel_core::event::Key& key) { gamekit::cursor::key(key, cursor_board(state)); }

}  // namespace flipside
