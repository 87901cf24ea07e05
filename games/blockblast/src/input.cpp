// The page's frame tick and the player's input: drags and keys on the board, the pointer over it,
// the pause button, and what a drop, a new game and the end of a game do beyond the board view.

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "blockblast/feedback.hpp"
#include "blockblast/save.hpp"
#include "blockblast/screen.hpp"
#include "blockblast/texts.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "qel_reactive/reactive.hpp"

namespace blockblast {

namespace {

const Namer& namer() {
    static const Namer resolve = name_text;
    return resolve;
}

void play_all(const Screen& screen, const std::vector<gamekit::SoundEffect>& sounds) {
    for (const gamekit::SoundEffect& sound : sounds) play(screen, sound);
}

std::optional<std::size_t> digit_slot(std::string_view name) {
    if (name == "1") return 0;
    if (name == "2") return 1;
    if (name == "3") return 2;
    return std::nullopt;
}

struct Step {
    int rows = 0;
    int columns = 0;
};

std::optional<Step> arrow_step(std::string_view name) {
    if (name == "ArrowLeft") return Step{0, -1};
    if (name == "ArrowRight") return Step{0, 1};
    if (name == "ArrowUp") return Step{-1, 0};
    if (name == "ArrowDown") return Step{1, 0};
    return std::nullopt;
}

// What the board does with a key other than Escape, under the caller's borrow.
KeyOutcome board_key(BoardView& view, std::string_view name) {
    if (std::optional<std::size_t> slot = digit_slot(name)) return keyboard_pick_up(view, *slot, namer());
    if (std::optional<Step> step = arrow_step(name)) return keyboard_move(view, step->rows, step->columns);
    if ((name == "Backspace" || name == "Delete") && view.hold != Hold::None) {
        return_held_piece(view);
        return KeyOutcome{KeyKind::Dropped, false, DropOutcome{DropKind::Returned, std::nullopt}};
    }
    return KeyOutcome{};
}

// `needs_frames` without subscribing: what the frame itself asks.
bool frames_needed_now(const Screen& screen) {
    return qel_reactive::untrack([&] { return needs_frames(screen); });
}

}  // namespace

Overlay overlay_of(const Screen& screen) { return screen.overlay.get_untracked(); }

void show_overlay(Screen& screen, Overlay overlay) {
    if (overlay == Overlay::None) {
        screen.overlay.close();
        // The card took the keyboard focus with it: play gives it back to the board.
        screen.board_focus.set(true);
    } else if (overlay_of(screen) != overlay) {
        // One card at a time: only the difficulty picker remembers where it came from.
        screen.overlay.close();
        screen.overlay.open(overlay);
    }
    screen.redraw.notify();
}

void play(const Screen& screen, const gamekit::SoundEffect& sound) { gamekit::screen::play(screen.feedback, sound); }

bool needs_frames(const Screen& screen) {
    screen.redraw.track();
    if (screen.overlay.get() != Overlay::None) return false;
    auto view = screen.board.borrow();
    if (animating(*view)) return true;
    // One more frame hands a settled game over to its card.
    return game_over_settled(*view) && !screen.game_over_handled;
}

bool on_frame(Screen& screen, const qel_core::frame::FrameTick& frame) {
    if (!frames_needed_now(screen)) return true;
    const double dt = gamekit::frame_step(frame.delta.as_seconds());
    TickResult result;
    bool settled = false;
    {
        auto view = screen.board.borrow_mut();
        result = tick(*view, dt);
        settled = game_over_settled(*view);
    }
    if (result.labels_changed) screen.labels.notify();
    if (result.animating) screen.redraw.notify();
    if (settled && !screen.game_over_handled) {
        screen.game_over_handled = true;
        finish_game_over(screen);
    }
    return !frames_needed_now(screen);
}

void on_board_resize(Screen& screen, double width, double height) {
    screen.board.borrow_mut()->layout = Layout::of(width, height);
}

void on_board_pan(Screen& screen, qel_core::event::GesturePhase phase, double x, double y) {
    if (overlay_of(screen) != Overlay::None) return;
    std::optional<gamekit::SoundEffect> sound;
    std::optional<DropOutcome> drop;
    {
        auto view = screen.board.borrow_mut();
        switch (phase) {
            case qel_core::event::GesturePhase::Began:
                if (begin_pointer_hold(*view, x, y, screen.mouse_seen)) sound = SOUND_LIFT;
                break;
            case qel_core::event::GesturePhase::Changed:
                if (move_pointer_hold(*view, x, y)) sound = gamekit::SOUND_TICK;
                break;
            default:
                // A drag reported in any other phase has ended too.
                drop = drop_piece(*view, namer());
                break;
        }
    }
    if (sound) play(screen, *sound);
    if (drop) play_drop_feedback(screen, *drop);
    screen.redraw.notify();
}

void on_board_key(Screen& screen, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released) return;
    if (key.name == "Escape") {
        switch (overlay_of(screen)) {
            case Overlay::Pause:
                show_overlay(screen, Overlay::None);
                break;
            case Overlay::None:
                pause(screen);
                break;
            default:
                break;
        }
        return;
    }
    if (overlay_of(screen) != Overlay::None) return;
    KeyOutcome outcome = board_key(*screen.board.borrow_mut(), key.name);
    if (outcome.kind == KeyKind::Dropped) {
        play_drop_feedback(screen, outcome.drop);
    } else {
        play_all(screen, key_sounds(outcome));
    }
    screen.redraw.notify();
}

void mark_mouse(Screen& screen) { screen.mouse_seen = true; }

void on_pause_tap(Screen& screen) {
    pause(screen);
    play(screen, gamekit::SOUND_SELECT);
}

void pause(Screen& screen) {
    if (overlay_of(screen) != Overlay::None) return;
    {
        auto view = screen.board.borrow_mut();
        if (view->game.game_over) return;
        return_held_piece(*view);
    }
    show_overlay(screen, Overlay::Pause);
}

void play_drop_feedback(Screen& screen, const DropOutcome& outcome) {
    if (outcome.kind == DropKind::Placed && outcome.placement && outcome.placement->game_over) {
        store_best(screen.board.borrow()->game.best);
    }
    play_all(screen, drop_sounds(outcome));
}

void new_game_action(Screen& screen, Difficulty difficulty) {
    std::int64_t best = 0;
    {
        auto view = screen.board.borrow_mut();
        view->restart(difficulty, gamekit::seed());
        best = view->game.best;
    }
    gamekit::remove_save(documents().save);
    screen.start_best = best;
    screen.game_over_handled = false;
    show_overlay(screen, Overlay::None);
    screen.labels.notify();
    play(screen, gamekit::SOUND_START);
}

void finish_game_over(Screen& screen) {
    std::int64_t score = 0;
    std::int64_t best = 0;
    {
        auto view = screen.board.borrow();
        score = view->game.score;
        best = view->game.best;
    }
    store_best(best);
    if (plays_record(score, best, screen.start_best)) play(screen, SOUND_RECORD);
    show_overlay(screen, Overlay::GameOver);
}

}  // namespace blockblast
