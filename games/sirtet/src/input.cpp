// The page's frame tick and the player's input: drags, taps and arrow keys on the board, Escape and
// the pause button, and the new-game action of the cards.

#include <utility>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "qel_reactive/reactive.hpp"
#include "sirtet/save.hpp"
#include "sirtet/screen.hpp"

namespace sirtet {

Phase phase_of(const Screen& screen) { return screen.phase.get_untracked(); }

void set_phase(Screen& screen, Phase phase) {
    // One card at a time: a card's way back is the phase its button names, not a trail.
    screen.phase.show(phase);
    // The card took the keyboard focus with it: play gives it back to the board.
    if (phase == Phase::Playing) screen.board_focus.set(true);
    screen.version.notify();
}

void play(const Screen& screen, Cue cue) {
    gamekit::play_sound(screen.sounds.get_untracked(), screen.vibrations.get_untracked(), effect(cue));
}

bool on_frame(Screen& screen, const qel_core::frame::FrameTick& frame) {
    if (phase_of(screen) != Phase::Playing) return true;
    std::vector<FrameAction> actions = step_frame(*screen.game.borrow_mut(), frame.delta.as_seconds());
    for (const FrameAction& action : actions) {
        switch (action.kind) {
            case FrameAction::Kind::Play:
                play(screen, action.cue);
                break;
            case FrameAction::Kind::StoreBest:
                store_best(action.best);
                break;
            case FrameAction::Kind::EnterOver:
                set_phase(screen, Phase::Over);
                break;
        }
    }
    screen.version.notify();
    return phase_of(screen) != Phase::Playing;
}

void on_board_resize(Screen& screen, double width, double height) {
    auto game = screen.game.borrow_mut();
    game->board_width = width;
    game->board_height = height;
}

void on_board_drag(Screen& screen, qel_core::event::GesturePhase phase, double x, double y) {
    if (phase_of(screen) != Phase::Playing) return;
    std::optional<Cue> cue;
    {
        auto game = screen.game.borrow_mut();
        if (phase == qel_core::event::GesturePhase::Began) {
            drag_begin(*game, x, y);
        } else {
            cue = drag_to(*game, x, y);
        }
    }
    if (cue) play(screen, *cue);
    screen.version.notify();
}

void on_board_tap(Screen& screen) {
    if (phase_of(screen) != Phase::Playing) return;
    Cue cue = tap(*screen.game.borrow_mut());
    screen.version.notify();
    play(screen, cue);
}

void on_key(Screen& screen, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released) return;
    Key pressed = key_from_name(key.name);
    if (!key_acts(pressed, key.phase == qel_core::event::KeyPhase::Repeated)) return;
    if (pressed == Key::Escape) {
        toggle_pause(screen);
        return;
    }
    if (phase_of(screen) != Phase::Playing) return;
    std::optional<Cue> cue = press_arrow(*screen.game.borrow_mut(), pressed);
    if (cue) play(screen, *cue);
    screen.version.notify();
}

void on_pause_tap(Screen& screen) {
    if (phase_of(screen) == Phase::Playing && !screen.game.borrow()->over) set_phase(screen, Phase::Paused);
    play(screen, Cue::PauseButton);
}

void toggle_pause(Screen& screen) {
    std::optional<Phase> next = toggled_pause(phase_of(screen), screen.game.borrow()->over);
    if (next) set_phase(screen, *next);
}

void new_game(Screen& screen) {
    screen.game.borrow_mut()->restart();
    gamekit::remove_save(documents().save);
    set_phase(screen, Phase::Playing);
    play(screen, Cue::NewGame);
}

}  // namespace sirtet
