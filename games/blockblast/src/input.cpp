// The page's frames and the player's input: drags and keys on the board, the pointer over it, and
// what a drop, a new game and the end of a game do beyond the board view.

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "blockblast/feedback.hpp"
#include "blockblast/save.hpp"
#include "blockblast/screen.hpp"
#include "blockblast/texts.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"

namespace blockblast {

namespace {

const Namer& namer() {
    static const Namer resolve = name_text;
    return resolve;
}

std::vector<BoardCue> cues_of(const std::vector<gamekit::SoundEffect>& sounds) {
    std::vector<BoardCue> cues;
    cues.reserve(sounds.size());
    for (const gamekit::SoundEffect& sound : sounds) cues.push_back(cue(sound));
    return cues;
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

// What the board does with a key other than Escape.
KeyOutcome board_key(BoardView& view, std::string_view name) {
    if (std::optional<std::size_t> slot = digit_slot(name)) return keyboard_pick_up(view, *slot, namer());
    if (std::optional<Step> step = arrow_step(name)) return keyboard_move(view, step->rows, step->columns);
    if ((name == "Backspace" || name == "Delete") && view.hold != Hold::None) {
        return_held_piece(view);
        return KeyOutcome{KeyKind::Dropped, false, DropOutcome{DropKind::Returned, std::nullopt}};
    }
    return KeyOutcome{};
}

}  // namespace

BoardCue cue(const gamekit::SoundEffect& sound) { return {.sound = sound.path.view(), .effect = sound}; }

bool needs_frames(const Screen& screen) {
    if (animating(screen.board)) return true;
    // One more frame hands a settled game over to its card.
    return game_over_settled(screen.board) && !screen.game_over_handled;
}

std::vector<BoardCue> on_frame(Screen& screen, double dt) {
    (void)tick(screen.board, dt);
    if (game_over_settled(screen.board) && !screen.game_over_handled) {
        screen.game_over_handled = true;
        return finish_game_over(screen);
    }
    return {};
}

std::vector<BoardCue> on_board_pointer(Screen& screen, const BoardPointer& pointer, BoardCard shown) {
    using Kind = BoardPointer::Kind;
    if (pointer.kind == Kind::Hover) {
        // Leaving (also sent when the board is disabled) is no sign of a mouse.
        if (pointer.hover != qel_core::event::HoverPhase::Left) mark_mouse(screen);
        return {};
    }
    if (pointer.kind != Kind::Drag || shown != BoardCard::None) return {};
    return on_board_pan(screen, pointer.drag, pointer.x, pointer.y);
}

std::vector<BoardCue> on_board_pan(Screen& screen, qel_core::event::GesturePhase phase, double x, double y) {
    BoardView& view = screen.board;
    switch (phase) {
        case qel_core::event::GesturePhase::Began:
            if (begin_pointer_hold(view, x, y, screen.mouse_seen)) return {cue(SOUND_LIFT)};
            return {};
        case qel_core::event::GesturePhase::Changed:
            if (move_pointer_hold(view, x, y)) return {cue(gamekit::SOUND_TICK)};
            return {};
        default:
            // A drag reported in any other phase has ended too.
            break;
    }
    const DropOutcome drop = drop_piece(view, namer());
    return play_drop_feedback(screen, drop);
}

void mark_mouse(Screen& screen) { screen.mouse_seen = true; }

std::vector<BoardCue> on_board_key(Screen& screen, const qel_core::event::Key& key) {
    KeyOutcome outcome = board_key(screen.board, key.name);
    if (outcome.kind == KeyKind::Dropped) return play_drop_feedback(screen, outcome.drop);
    return cues_of(key_sounds(outcome));
}

bool pause(const Screen& screen) { return !screen.board.game.game_over; }

bool on_pause_tap(const Screen& screen) { return pause(screen); }

std::vector<BoardCue> play_drop_feedback(const Screen& screen, const DropOutcome& outcome) {
    if (outcome.kind == DropKind::Placed && outcome.placement && outcome.placement->game_over) {
        store_best(screen.board.game.best);
    }
    return cues_of(drop_sounds(outcome));
}

void new_game_action(const BoardScreen& screen, Difficulty difficulty) {
    screen.change<Screen>([difficulty](Screen& shown) {
        shown.board.restart(difficulty, gamekit::seed());
        shown.start_best = shown.board.game.best;
        shown.game_over_handled = false;
        shown.asked.reset();
    });
    gamekit::remove_save(documents().save);
    screen.show(board_card(Overlay::None));
    screen.play(cue(gamekit::SOUND_START));
}

std::vector<BoardCue> finish_game_over(Screen& screen) {
    const std::int64_t score = screen.board.game.score;
    const std::int64_t best = screen.board.game.best;
    store_best(best);
    screen.asked = Overlay::GameOver;
    if (plays_record(score, best, screen.start_best)) return {cue(SOUND_RECORD)};
    return {};
}

}  // namespace blockblast
