// What the page's controls, keys and clock do to the shared record: each action runs one model
// operation inside the completion step, then redraws and plays its sound.

#include "sudoku/screen.hpp"

#include <algorithm>
#include <string>

#include "gamekit/clock.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "sudoku/save.hpp"

namespace sudoku {

namespace {

void play(const Screen& screen, const gamekit::SoundEffect& sound) {
    gamekit::play_sound(screen.sounds.get_untracked(), screen.vibrations.get_untracked(), sound);
}

// A game in progress is paused exactly while a card covers it; a finished one keeps its flag.
void settle_pause(Screen& screen) {
    auto game = screen.game.borrow_mut();
    if (game->complete || game->given_up) return;
    game->paused = screen.phase.showing();
}

// Runs `operation` on the game; when it solved the puzzle, the records are stored, the result card
// opens and the solved sound plays. Answers what the operation answered.
template <class Operation>
auto completing(Screen& screen, Operation operation) {
    bool was_complete = false;
    auto run = [&] {
        auto game = screen.game.borrow_mut();
        was_complete = game->complete;
        return operation(*game);
    };
    auto result = run();
    bool solved = false;
    {
        auto game = screen.game.borrow();
        if (!was_complete && game->complete) {
            gamekit::store(kRecordsKey, Records::from_game(*game));
            solved = true;
        }
    }
    if (solved) {
        screen.phase.open(Phase::Finished);
        play(screen, kSolvedSound);
    }
    screen.board_changed.notify();
    return result;
}

// An operation that always plays its sound, changed or not.
template <class Operation>
void always(Screen& screen, Operation operation, const gamekit::SoundEffect& sound) {
    completing(screen, [&](Game& game) {
        operation(game);
        return true;
    });
    play(screen, sound);
}

}  // namespace

void on_digit(Screen& screen, std::uint8_t digit) {
    bool clears = false;
    {
        auto game = screen.game.borrow();
        if (game->selected) {
            std::size_t cell = *game->selected;
            clears = !game->original[cell] && game->values[cell] == digit;
        }
    }
    bool changed = completing(screen, [digit](Game& game) { return game.enter_digit(digit); });
    if (changed) play(screen, clears ? kClearSound : kPlaceSound);
}

void on_erase(Screen& screen) {
    if (completing(screen, [](Game& game) { return game.erase(); })) play(screen, kClearSound);
}

void on_toggle_notes(Screen& screen) {
    always(
        screen,
        [](Game& game) {
            if (!game.complete && !game.given_up && !game.paused) game.notes_mode = !game.notes_mode;
        },
        kNotesSound);
}

void on_hint(Screen& screen) {
    always(
        screen, [](Game& game) { game.hint(); }, gamekit::SOUND_HINT);
}

void on_undo(Screen& screen) {
    always(
        screen, [](Game& game) { game.undo(); }, kUndoSound);
}

void on_redo(Screen& screen) {
    always(
        screen, [](Game& game) { game.redo(); }, kRedoSound);
}

void on_set_checkpoint(Screen& screen) {
    always(
        screen, [](Game& game) { game.set_checkpoint(); }, kCheckpointSound);
}

void on_commit_checkpoint(Screen& screen) {
    always(
        screen, [](Game& game) { game.commit_checkpoint(); }, gamekit::SOUND_SUCCESS);
}

void on_revert_checkpoint(Screen& screen) {
    always(
        screen, [](Game& game) { game.revert_checkpoint(); }, gamekit::SOUND_LETDOWN);
}

void on_give_up(Screen& screen) {
    completing(screen, [](Game& game) {
        game.give_up();
        return true;
    });
    screen.phase.close();
    settle_pause(screen);
    screen.board_changed.notify();
    screen.keyboard_focus.set(true);
    play(screen, gamekit::SOUND_OVER_PUZZLE);
}

void on_new_game(Screen& screen, Difficulty difficulty) {
    screen.difficulty.set(difficulty);
    {
        auto game = screen.game.borrow_mut();
        generate_puzzle(*game, difficulty, gamekit::seed());
        gamekit::store(kSaveKey, SaveState::from_game(*game));
    }
    screen.phase.close();
    settle_pause(screen);
    screen.board_changed.notify();
    screen.keyboard_focus.set(true);
    play(screen, gamekit::SOUND_START);
}

void on_cell_tap(Screen& screen, std::size_t cell) {
    {
        auto game = screen.game.borrow_mut();
        if (!game->in_play() || cell >= kCells) return;
        game->selected = cell;
    }
    screen.board_changed.notify();
    play(screen, gamekit::SOUND_TICK);
}

void pause(Screen& screen) {
    if (screen.phase.showing()) return;
    screen.phase.open(Phase::Paused);
    settle_pause(screen);
    screen.board_changed.notify();
}

void resume(Screen& screen) {
    screen.phase.close();
    settle_pause(screen);
    screen.board_changed.notify();
    screen.keyboard_focus.set(true);
}

void open_card(Screen& screen, Phase phase) {
    screen.phase.open(phase);
    settle_pause(screen);
    screen.board_changed.notify();
}

void close_card(Screen& screen) {
    screen.phase.back();
    settle_pause(screen);
    screen.board_changed.notify();
    if (!screen.phase.showing()) screen.keyboard_focus.set(true);
}

namespace {

bool is_digit_key(const std::string& name) { return name.size() == 1 && name[0] >= '0' && name[0] <= '9'; }

void move_cursor(Screen& screen, int dx, int dy) {
    bool moved = completing(screen, [dx, dy](Game& game) {
        if (!game.in_play()) return false;
        std::optional<std::size_t> before = game.selected;
        int column = before ? static_cast<int>(*before % 9) : 4;
        int row = before ? static_cast<int>(*before / 9) : 4;
        column = std::clamp(column + dx, 0, 8);
        row = std::clamp(row + dy, 0, 8);
        game.selected = static_cast<std::size_t>(row * 9 + column);
        return before != game.selected;
    });
    if (moved) play(screen, gamekit::SOUND_TICK);
}

}  // namespace

void on_key(Screen& screen, const qel_core::event::Key& key) {
    using qel_core::event::KeyPhase;
    if (key.phase == KeyPhase::Released) return;
    // A held digit or Escape would flip the cell or the pause card at the repeat rate.
    const bool repeat = key.phase == KeyPhase::Repeated;
    if (key.name == "Escape") {
        if (repeat) return;
        Phase shown = screen.phase.get_untracked();
        if (shown == Phase::Paused) {
            resume(screen);
        } else if (shown == Phase::Playing) {
            pause(screen);
            play(screen, gamekit::SOUND_SELECT);
        }
        return;
    }
    if (screen.phase.showing()) return;
    if (is_digit_key(key.name)) {
        if (repeat) return;
        if (key.name == "0") {
            on_erase(screen);
        } else {
            on_digit(screen, static_cast<std::uint8_t>(key.name[0] - '0'));
        }
    } else if (key.name == "Backspace" || key.name == "Delete") {
        on_erase(screen);
    } else if (key.name == "ArrowLeft") {
        move_cursor(screen, -1, 0);
    } else if (key.name == "ArrowRight") {
        move_cursor(screen, 1, 0);
    } else if (key.name == "ArrowUp") {
        move_cursor(screen, 0, -1);
    } else if (key.name == "ArrowDown") {
        move_cursor(screen, 0, 1);
    }
}

bool clock_runs(Screen& screen) { return !screen.phase.showing() && screen.game.borrow()->in_play(); }

bool on_clock_tick(Screen& screen, double seconds) {
    bool second_passed = false;
    if (clock_runs(screen)) {
        auto game = screen.game.borrow_mut();
        std::uint64_t before = whole_seconds(game->elapsed_secs);
        game->elapsed_secs += std::max(seconds, 0.0);
        second_passed = whole_seconds(game->elapsed_secs) != before;
    }
    if (second_passed) screen.clock_changed.notify();
    return !clock_runs(screen);
}

std::string time_text(std::uint64_t seconds) {
    return gamekit::clock_text(seconds, {.hours = true, .two_digit_minutes = true});
}

}  // namespace sudoku
