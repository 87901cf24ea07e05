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

bool needs_frames(const Session& session) {
    if (animating(session.board)) return true;
    // One more frame hands a settled game over to its card.
    return game_over_settled(session.board) && !session.game_over_handled;
}

std::vector<BoardCue> on_frame(Session& session, double dt) {
    (void)tick(session.board, dt);
    if (game_over_settled(session.board) && !session.game_over_handled) {
        session.game_over_handled = true;
        return finish_game_over(session);
    }
    return {};
}

std::vector<BoardCue> on_board_pointer(Session& session, const BoardPointer& pointer, BoardCard shown) {
    using Kind = BoardPointer::Kind;
    if (pointer.kind == Kind::Hover) {
        // Leaving (also sent when the board is disabled) is no sign of a mouse.
        if (pointer.hover != qel_core::event::HoverPhase::Left) session.mouse_seen = true;
        return {};
    }
    if (pointer.kind != Kind::Drag || shown != BoardCard::None) return {};
    BoardView& view = session.board;
    switch (pointer.drag) {
        case qel_core::event::GesturePhase::Began:
            if (begin_pointer_hold(view, pointer.x, pointer.y, session.mouse_seen)) return {cue(SOUND_LIFT)};
            return {};
        case qel_core::event::GesturePhase::Changed:
            if (move_pointer_hold(view, pointer.x, pointer.y)) return {cue(gamekit::SOUND_TICK)};
            return {};
        default:
            // A drag reported in any other phase has ended too.
            break;
    }
    const DropOutcome drop = drop_piece(view, namer());
    return drop_feedback(session, drop);
}

std::vector<BoardCue> on_board_key(Session& session, const qel_core::event::Key& key) {
    KeyOutcome outcome = board_key(session.board, key.name);
    if (outcome.kind == KeyKind::Dropped) return drop_feedback(session, outcome.drop);
    return cues_of(key_sounds(outcome));
}

bool pauses(const Session& session) { return !session.board.game.game_over; }

std::vector<BoardCue> drop_feedback(const Session& session, const DropOutcome& outcome) {
    if (outcome.kind == DropKind::Placed && outcome.placement && outcome.placement->game_over) {
        store_best(session.board.game.best);
    }
    return cues_of(drop_sounds(outcome));
}

void new_game_action(const BoardScreen& screen, Difficulty difficulty) {
    screen.change<Session>([difficulty](Session& session) {
        session.board.restart(difficulty, gamekit::seed());
        session.start_best = session.board.game.best;
        session.game_over_handled = false;
        session.asked.reset();
    });
    gamekit::remove_save(documents().save);
    screen.show(BoardCard::None);
    screen.play(cue(gamekit::SOUND_START));
}

std::vector<BoardCue> finish_game_over(Session& session) {
    const std::int64_t score = session.board.game.score;
    const std::int64_t best = session.board.game.best;
    store_best(best);
    session.asked = BoardCard::GameOver;
    if (plays_record(score, best, session.start_best)) return {cue(SOUND_RECORD)};
    return {};
}

}  // namespace blockblast
