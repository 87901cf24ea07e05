// The screen state's operations: cards, new rounds and matches, the frame tick and the person's
// input on the board.

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "gamekit/cursor.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/sound.hpp"
#include "qel_reactive/reactive.hpp"
#include "tictactoe/draw.hpp"
#include "tictactoe/screen.hpp"
#include "tictactoe/texts.hpp"

namespace tictactoe {

namespace {

void play_sound(const ScreenState& state, std::string_view sound) {
    gamekit::play_sound_at_volume(state.sounds.get_untracked(), sound, kSoundVolume);
}

// Every card change keeps the board's focus in step: the board is active exactly while no card shows.
void settle_focus(ScreenState& state) { state.board_active.set(!state.card.showing()); }

bool marks_settled(const ScreenState& state, const Match& match) {
    return !marks_growing(state.mark_scale, match.cells);
}

}  // namespace

std::shared_ptr<ScreenState> make_state(Match match, bool sounds, bool vibrations) {
    auto state = std::make_shared<ScreenState>();
    state->players = qel_reactive::Signal<std::uint64_t>(match.players);
    state->redraw = qel_reactive::create_trigger();
    state->board_active = qel_reactive::Signal<bool>(true);
    state->sounds = qel_reactive::Signal<bool>(sounds);
    state->vibrations = qel_reactive::Signal<bool>(vibrations);
    state->selection_visible = qel_reactive::Signal<bool>(false);
    *state->game.borrow_mut() = match;
    return state;
}

void open_first_card(ScreenState& state, bool instructions_shown, bool restored) {
    if (restored) state.card.open(state.game.borrow()->finished ? Card::Result : Card::Pause);
    // Done on the instructions goes back to the card the match would have opened on.
    if (!instructions_shown) state.card.open(Card::Help);
    settle_focus(state);
}

Card card_of(const ScreenState& state) { return state.card.get_untracked(); }

void pause(ScreenState& state) {
    if (state.card.showing()) return;
    state.card.open(Card::Pause);
    settle_focus(state);
}

void resume(ScreenState& state) {
    state.card.close();
    settle_focus(state);
}

void show_card(ScreenState& state, Card card) {
    state.card.open(card);
    settle_focus(state);
}

void close_card(ScreenState& state) {
    state.card.back();
    settle_focus(state);
}

void new_round(ScreenState& state) {
    bool series_goes_on = card_of(state) == Card::Result;
    {
        auto game = state.game.borrow_mut();
        std::array<std::uint32_t, 4> wins = series_goes_on ? game->round_wins : std::array<std::uint32_t, 4>{};
        *game = Match::create(state.players.get_untracked(), wins);
    }
    state.selection = 0;
    state.mark_scale.fill(0);
    state.end_clock = 0;
    ++state.generation;
    play_sound(state, kTapSound);
    state.card.close();
    settle_focus(state);
    state.redraw.notify();
}

void new_match(ScreenState& state) {
    resume(state);
    new_round(state);
}

bool wants_ticks(const ScreenState& state) {
    state.redraw.track();
    if (state.card.get() != Card::None) return false;
    auto game = state.game.borrow();
    return game->finished || (game->players == 1 && game->turn == 1) || !marks_settled(state, *game);
}

bool tick(ScreenState& state, double dt) {
    if (!qel_reactive::untrack([&] { return wants_ticks(state); })) return true;
    bool computer_won = false;
    bool round_over = false;
    {
        auto game = state.game.borrow_mut();
        std::array<std::uint32_t, 4> before = game->scores;
        // The computer's wait takes the whole frame; growth and the end count take at most 0.1 s.
        game->computer_step(dt);
        game->record_round();
        computer_won = game->scores != before;
        grow_marks(state.mark_scale, game->cells, dt);
        if (game->finished) {
            double step = gamekit::frame_step(dt);
            state.end_clock += step;
            round_over = state.end_clock >= kResultDelay;
        }
    }
    if (computer_won) play_sound(state, kSuccessSound);
    if (round_over) {
        play_sound(state, kSuccessSound);
        state.card.open(Card::Result);
        settle_focus(state);
    }
    state.redraw.notify();
    return !qel_reactive::untrack([&] { return wants_ticks(state); });
}

void play(ScreenState& state, std::size_t cell) {
    if (card_of(state) != Card::None) return;
    bool won = false;
    {
        auto game = state.game.borrow_mut();
        Match before = *game;
        game->play(cell);
        if (*game == before) return;
        game->record_round();
        won = game->scores != before.scores;
    }
    play_sound(state, won ? kSuccessSound : kTapSound);
    state.redraw.notify();
}

namespace {

// The board as the kit's cursor keys and taps see it.
gamekit::cursor::Board cursor_board(ScreenState& state) {
    return gamekit::cursor::board_of(state, Card::Pause, pause, resume, moved_selection, play);
}

}  // namespace

void tap(ScreenState& state, double x, double y) {
    gamekit::cursor::tap(board_geometry(state.canvas_width, state.canvas_height).hit(x, y), cursor_board(state));
}

void on_key(ScreenState& state, const qel_core::event::Key& key) { gamekit::cursor::key(key, cursor_board(state)); }

std::string selection_description(const ScreenState& state) {
    state.redraw.track();
    return selection_text(*state.game.borrow(), state.selection);
}

}  // namespace tictactoe
