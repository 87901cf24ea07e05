// The screen state's operations: the phase and the cards, new matches, the frame tick and the
// player's input on the board. The board's rules are `play`'s; this file only borrows the board for
// one step at a time and then plays the sounds, switches the phase and redraws.

#include <memory>

#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "memory/screen.hpp"
#include "memory/texts.hpp"
#include "qel_reactive/reactive.hpp"

namespace memory {

namespace {

void play_sound(const ScreenState& state, const gamekit::SoundEffect& sound) {
    // The vibration switch is kept and stored, but this platform has nothing to vibrate.
    (void)state.vibrations.get_untracked();
    gamekit::play_sound_at_volume(state.sounds.get_untracked(), sound.path.view(), sound.volume);
}

// The board has the keyboard exactly while play runs.
void settle_focus(ScreenState& state) { state.board_focus.set(phase_of(state) == Phase::Playing); }

}  // namespace

std::shared_ptr<ScreenState> make_state(const Opening& opening, bool sounds, bool vibrations) {
    auto state = std::make_shared<ScreenState>();
    state->redraw = qel_reactive::create_trigger();
    state->board_focus = qel_reactive::Signal<bool>(true);
    state->player_count = opening.match.players;
    state->sounds = qel_reactive::Signal<bool>(sounds);
    state->vibrations = qel_reactive::Signal<bool>(vibrations);
    *state->board.borrow_mut() = Play::opened(opening.match);
    // The instructions open over the card the page would have shown without them, so Done leads there.
    if (opening.phase == Phase::Instructions && opening.return_phase != Phase::Playing) {
        state->phase.open(opening.return_phase);
    }
    if (opening.phase != Phase::Playing) state->phase.open(opening.phase);
    settle_focus(*state);
    return state;
}

Phase phase_of(const ScreenState& state) { return state.phase.get_untracked(); }

void set_phase(ScreenState& state, Phase phase) {
    if (phase == Phase::Playing) {
        state.phase.close();
    } else {
        state.phase.open(phase);
    }
    settle_focus(state);
}

void react(ScreenState& state, const Reaction& reaction) {
    for (const gamekit::SoundEffect& sound : reaction.sounds) play_sound(state, sound);
    if (reaction.phase) set_phase(state, *reaction.phase);
    if (reaction.redraw) state.redraw.notify();
}

void pause_game(ScreenState& state) {
    if (phase_of(state) == Phase::Playing) set_phase(state, Phase::Paused);
}

void resume(ScreenState& state) { set_phase(state, Phase::Playing); }

void open_card(ScreenState& state, Phase phase) { set_phase(state, phase); }

void close_card(ScreenState& state) {
    state.phase.back();
    settle_focus(state);
}

void restart(ScreenState& state) {
    // Play first, so the new match is dealt outside the result card and the series starts again.
    set_phase(state, Phase::Playing);
    play_again(state);
}

void play_again(ScreenState& state) {
    const Phase phase = phase_of(state);
    const std::uint64_t seed = gamekit::seed();
    Reaction reaction;
    {
        auto board = state.board.borrow_mut();
        reaction = new_match(*board, phase, seed);
    }
    react(state, reaction);
}

bool wants_frames(const ScreenState& state) {
    state.redraw.track();
    const Phase phase = state.phase.get();
    return needs_animation(*state.board.borrow(), phase);
}

bool on_frame(ScreenState& state, const qel_core::frame::FrameTick& frame) {
    Reaction reaction;
    {
        auto board = state.board.borrow_mut();
        reaction = animate_frame(*board, phase_of(state), frame.delta.as_seconds());
    }
    react(state, reaction);
    return !needs_animation(*state.board.borrow(), phase_of(state));
}

void on_tap(ScreenState& state, double x, double y) {
    Reaction reaction;
    {
        auto board = state.board.borrow_mut();
        reaction = tap(*board, phase_of(state), x, y);
    }
    react(state, reaction);
}

void on_key(ScreenState& state, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released) return;
    Reaction reaction;
    {
        // Every key in play turns the highlight on; a key that does nothing else (Tab, a letter)
        // shows it at the next redraw.
        auto board = state.board.borrow_mut();
        reaction = press_key(*board, phase_of(state), key.name);
    }
    react(state, reaction);
}

std::string selection_description(const ScreenState& state) {
    state.redraw.track();
    return card_description(*state.board.borrow());
}

}  // namespace memory
