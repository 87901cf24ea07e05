#include "mines/play.hpp"

#include <cmath>
#include <utility>

#include "gamekit/frame_step.hpp"

namespace mines {

namespace {

gamekit::SoundEffect echo(const gamekit::SoundEffect& sound, std::uint32_t delay_ms, float volume) {
    gamekit::SoundEffect later = sound;
    later.delay_ms = delay_ms;
    later.volume = volume;
    return later;
}

std::uint32_t whole_seconds(double seconds) {
    double whole = std::floor(seconds);
    if (!(whole > 0)) return 0;
    if (whole >= 4294967295.0) return 0xffffffffu;
    return static_cast<std::uint32_t>(whole);
}

// The cell the keyboard acts on: the cursor, or the middle cell while it is hidden.
std::uint64_t cursor_cell(const Play& play) { return play.press.cursor.value_or(play.board.cells() / 2); }

std::uint64_t wrapped(std::int64_t cell, std::uint64_t cells) {
    auto n = static_cast<std::int64_t>(cells);
    return static_cast<std::uint64_t>(((cell % n) + n) % n);
}

Reaction redraw(std::optional<Overlay> overlay = std::nullopt,
                std::optional<gamekit::SoundEffect> sound = std::nullopt) {
    Reaction reaction;
    if (sound) reaction.sounds.push_back(*sound);
    reaction.changed = true;
    reaction.overlay = overlay;
    return reaction;
}

}  // namespace

void Reaction::merge(Reaction other) {
    for (gamekit::SoundEffect& sound : other.sounds) sounds.push_back(sound);
    round_recorded = round_recorded || other.round_recorded;
    changed = changed || other.changed;
    if (other.overlay) overlay = other.overlay;
}

BoardView Play::view() const {
    BoardView view;
    if (press.shown()) view.pressed = press.cell;
    view.cursor = press.cursor;
    return view;
}

Reaction new_game(Play& play, Difficulty difficulty, std::uint64_t seed) {
    BoardSize size = board_size(difficulty, is_landscape(play.area_width, play.area_height));
    play.board = Board::create(size.cols, size.rows, size.mines, seed);
    play.difficulty = difficulty;
    play.effects.clear();
    play.press = Press{};
    play.recorded = false;
    play.new_best = false;
    play.shown_second = 0xffffffffu;
    return redraw(Overlay::None, gamekit::SOUND_START);
}

Reaction apply_outcome(Play& play, std::uint64_t cell, const Outcome& outcome) {
    Reaction reaction;
    if (outcome.ignored) {
        // A number that cannot chord answers; anything else ignored stays silent.
        const Board& board = play.board;
        if (cell < board.cells() && board.state[cell] == CellState::Revealed && board.adjacent[cell] > 0 &&
            !board.finished())
            reaction.sounds.push_back(gamekit::SOUND_WARNING);
        return reaction;
    }
    play.effects.start(outcome, cell, play.board.cols, play.layout);
    if (outcome.flagged) reaction.sounds.push_back(kFlagSound);
    if (outcome.unflagged) reaction.sounds.push_back(kUnflagSound);
    if (outcome.exploded || outcome.won) {
        reaction.sounds.push_back(outcome.won ? kWinSound : kBoomSound);
        if (!play.recorded) {
            play.recorded = true;
            play.new_best = play.records.record(play.difficulty, outcome.won, play.board.elapsed);
            reaction.round_recorded = true;
        }
    } else if (!outcome.opened.empty()) {
        reaction.sounds.push_back(outcome.chorded ? kChordSound : kRevealSound);
        if (outcome.opened.size() > 4) reaction.sounds.push_back(echo(kRevealSound, 80, 0.55f));
        if (outcome.opened.size() > 8) reaction.sounds.push_back(echo(kRevealSound, 150, 0.275f));
    }
    reaction.changed = true;
    return reaction;
}

Reaction tap_cell(Play& play, std::uint64_t cell, bool flag_mode) {
    Outcome outcome = flag_mode ? play.board.toggle_flag(cell) : play.board.reveal(cell);
    return apply_outcome(play, cell, outcome);
}

Reaction alt_cell(Play& play, std::uint64_t cell, bool flag_mode) { return tap_cell(play, cell, !flag_mode); }

void press_at(Play& play, double x, double y) {
    std::optional<std::uint64_t> cell = play.layout.hit(x, y, play.board.cols, play.board.rows);
    play.press.cell = cell.value_or(0);
    play.press.tap = cell ? Press::Tap::Pending : Press::Tap::None;
    play.press.hold = 0;
    play.press.cancelled = false;
}

void drag_by(Play& play, double dx, double dy) {
    if (play.press.tap == Press::Tap::Pending && (std::fabs(dx) > kPressSlop || std::fabs(dy) > kPressSlop))
        play.press.cancelled = true;
}

Reaction release_at(Play& play, double x, double y, bool flag_mode) {
    Reaction reaction = redraw();
    if (play.press.tap != Press::Tap::Pending || play.press.cancelled) return reaction;
    play.press.tap = Press::Tap::Handled;
    if (std::optional<std::uint64_t> cell = play.layout.hit(x, y, play.board.cols, play.board.rows)) {
        play.press.cursor.reset();
        reaction.merge(tap_cell(play, *cell, flag_mode));
    }
    return reaction;
}

Reaction tap_at(Play& play, double x, double y, bool flag_mode) {
    switch (play.press.tap) {
        case Press::Tap::Handled:
            // The release already acted on this press.
            play.press.tap = Press::Tap::None;
            return {};
        case Press::Tap::Pending:
            play.press.tap = Press::Tap::Handled;
            break;
        case Press::Tap::None:
            break;
    }
    Reaction reaction = redraw();
    if (std::optional<std::uint64_t> cell = play.layout.hit(x, y, play.board.cols, play.board.rows)) {
        play.press.cursor.reset();
        reaction.merge(tap_cell(play, *cell, flag_mode));
    }
    return reaction;
}

Reaction pause(const Play& play, Overlay overlay) {
    if (overlay != Overlay::None || play.board.finished()) return {};
    return redraw(Overlay::Pause, gamekit::SOUND_SELECT);
}

Reaction on_key(Play& play, Overlay overlay, std::string_view key, bool flag_mode) {
    if (overlay == Overlay::Pause && key == "Escape") return redraw(Overlay::None);
    if (overlay != Overlay::None || play.board.cells() == 0) return {};
    const std::uint64_t at = cursor_cell(play);
    const auto signed_at = static_cast<std::int64_t>(at);
    const auto cols = static_cast<std::int64_t>(play.board.cols);
    Reaction reaction;
    std::uint64_t cursor = at;
    if (key == " " || key == "Space" || key == "Enter" || key == "Return") {
        reaction = tap_cell(play, at, flag_mode);
    } else if (key == "f" || key == "F") {
        reaction = alt_cell(play, at, flag_mode);
    } else if (key == "ArrowLeft") {
        cursor = wrapped(signed_at - 1, play.board.cells());
    } else if (key == "ArrowRight") {
        cursor = wrapped(signed_at + 1, play.board.cells());
    } else if (key == "ArrowUp") {
        cursor = wrapped(signed_at - cols, play.board.cells());
    } else if (key == "ArrowDown") {
        cursor = wrapped(signed_at + cols, play.board.cells());
    } else if (key == "Escape") {
        reaction = pause(play, overlay);
    } else {
        return {};
    }
    play.press.cursor = cursor;
    reaction.changed = true;
    return reaction;
}

Reaction frame_tick(Play& play, double dt, bool flag_mode) {
    Reaction reaction;
    if (play.clock_running()) {
        play.board.elapsed += std::fmax(dt, 0.0);
        std::uint32_t second = whole_seconds(play.board.elapsed);
        if (second != play.shown_second) {
            play.shown_second = second;
            reaction.changed = true;
        }
    }
    bool was_moving = play.effects.animating();
    play.effects.tick(gamekit::frame_step(dt));
    if (play.press.shown()) {
        play.press.hold += dt;
        if (play.press.hold >= kLongPress) {
            play.press.tap = Press::Tap::Handled;
            reaction.merge(alt_cell(play, play.press.cell, flag_mode));
        }
    }
    if (play.effects.explosion && play.effects.explosion->age >= kLostCardDelay) {
        reaction.overlay = Overlay::Lost;
        reaction.changed = true;
    } else if (play.effects.win && play.effects.win->age >= kWonCardDelay) {
        reaction.overlay = Overlay::Won;
        reaction.changed = true;
    }
    if (was_moving || play.effects.animating() || play.effects.explosion || play.effects.win) reaction.changed = true;
    return reaction;
}

bool needs_frames(const Play& play) {
    return play.clock_running() || play.effects.animating() || play.effects.explosion.has_value() ||
           play.effects.win.has_value() || play.press.shown();
}

}  // namespace mines
