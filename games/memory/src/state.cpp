// The game's steps on the open page. The board's rules are `play`'s; this file hands each step the
// board and turns its reaction into the sounds and the card the kit plays and shows.

#include <cstdint>
#include <utility>
#include <vector>

#include "memory/screen.hpp"
#include "memory/texts.hpp"

namespace memory {

ScreenState make_state(Match match) {
    match.record_result();
    return {.board = Play::opened(std::move(match)), .phase_wanted = std::nullopt};
}

Cues react(ScreenState& state, const Reaction& reaction) {
    Cues cues;
    // Nothing vibrates on this platform: the switch is only kept and stored.
    for (const gamekit::SoundEffect& sound : reaction.sounds) {
        cues.push_back({.sound = sound.path.view(), .volume = sound.volume});
    }
    if (reaction.phase) state.phase_wanted = reaction.phase;
    return cues;
}

Cues handle_tap(ScreenState& state, double x, double y, double width, double height) {
    // Taps are tested against the board as last drawn.
    state.board.board_width = width;
    state.board.board_height = height;
    return react(state, tap(state.board, Phase::Playing, x, y));
}

Cues handle_key(ScreenState& state, const qel_core::event::Key& key) {
    // Every key in play turns the highlight on; a key that does nothing else (Tab, a letter) shows it
    // at the next redraw.
    return react(state, press_key(state.board, Phase::Playing, key.name));
}

Cues on_frame(ScreenState& state, double dt) { return react(state, animate_frame(state.board, Phase::Playing, dt)); }

Cues play_again(ScreenState& state, bool series_goes_on, std::uint64_t seed) {
    Reaction reaction = new_match(state.board, series_goes_on ? Phase::Result : Phase::Playing, seed);
    // The kit closes the card itself.
    reaction.phase.reset();
    return react(state, reaction);
}

Cues restart(ScreenState& state, std::uint64_t seed) { return play_again(state, false, seed); }

bool pause_game(const ScreenState& state) {
    (void)state;
    return true;
}

bool pause_on_background(const ScreenState& state) { return pause_game(state); }

std::vector<std::uint64_t> scores_snapshot(const ScreenState& state) {
    const Match& match = state.board.match;
    std::vector<std::uint64_t> shown{match.players, match.turn, match.finished ? 1U : 0U};
    shown.insert(shown.end(), match.scores.begin(), match.scores.end());
    for (std::size_t seat : match.leaders()) shown.push_back(seat);
    return shown;
}

std::string selection_description(const ScreenState& state) { return card_description(state.board); }

std::optional<std::string> selection_label(const ScreenState& state) {
    if (!state.board.keyboard_mode) return std::nullopt;
    return selection_description(state);
}

Match save_match(const ScreenState& state) { return state.board.match; }

}  // namespace memory
