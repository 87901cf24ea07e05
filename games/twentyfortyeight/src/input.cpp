// The player's input on the page: drags and arrow keys move the tiles, Escape and the pause button
// open the pause card, the undo button and the difficulty card change the game.

#include <cmath>
#include <string_view>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "twentyfortyeight/save.hpp"
#include "twentyfortyeight/screen.hpp"

namespace twentyfortyeight {

namespace {

// A drag shorter than this previews nothing.
constexpr double kDeadZone = 6;
// The drag length that carries the tiles all the way.
constexpr double kFullSlide = 96;
// An ended drag at least this long that had nothing to move was a blocked swipe.
constexpr double kBlockedSwipe = kCommitProgress * kFullSlide;

double drag_distance(double dx, double dy) {
    // fmax skips a NaN component, so a drag with no vertical reading is measured horizontally.
    return std::fmax(std::fabs(dx), std::fabs(dy));
}

Direction drag_direction(double dx, double dy) {
    // A tie counts as vertical.
    if (std::fabs(dx) > std::fabs(dy)) return dx >= 0 ? Direction::Right : Direction::Left;
    return dy >= 0 ? Direction::Down : Direction::Up;
}

std::optional<Direction> arrow_direction(std::string_view name) {
    if (name == "ArrowLeft") return Direction::Left;
    if (name == "ArrowRight") return Direction::Right;
    if (name == "ArrowUp") return Direction::Up;
    if (name == "ArrowDown") return Direction::Down;
    return std::nullopt;
}

}  // namespace

const gamekit::SoundEffect& moved_sound(std::uint32_t largest_merge) {
    if (largest_merge == 0) return kSlideSound;
    if (largest_merge < 64) return kSmallMergeSound;
    if (largest_merge < 512) return kMergeMediumSound;
    return kMergeLargeSound;
}

void show_dialog(Screen& screen, Dialog dialog) {
    screen.cards.open(dialog);
    screen.redraw.notify();
}

void dialog_back(Screen& screen) {
    screen.cards.back();
    screen.redraw.notify();
}

void close_dialogs(Screen& screen) {
    screen.cards.close();
    screen.redraw.notify();
}

void on_pan(Screen& screen, qel_core::event::GesturePhase phase, double dx, double dy) {
    if (screen.cards.showing()) return;
    bool blocked = false;
    {
        auto game = screen.game.borrow_mut();
        double distance = drag_distance(dx, dy);
        if (phase == qel_core::event::GesturePhase::Began) {
            game->cancel_drag();
        } else if (phase == qel_core::event::GesturePhase::Changed) {
            if (distance < kDeadZone) {
                game->drag_progress = 0;
            } else {
                game->drag(drag_direction(dx, dy), distance / kFullSlide);
            }
        } else {
            blocked = !game->pending && game->phase == Phase::Idle && distance >= kBlockedSwipe && !game->over;
            game->release();
        }
    }
    if (blocked) gamekit::screen::play(screen.feedback, gamekit::SOUND_WARNING);
    screen.redraw.notify();
}

void on_key(Screen& screen, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released) return;
    if (key.name == "Escape") {
        toggle_pause(screen);
        return;
    }
    if (screen.cards.showing()) return;
    std::optional<Direction> direction = arrow_direction(key.name);
    if (!direction) return;
    {
        auto game = screen.game.borrow_mut();
        // A key during an animation is dropped, not queued.
        if (game->phase == Phase::Idle) {
            game->cancel_drag();
            game->drag(*direction, 1.0);
            game->release();
        }
    }
    screen.redraw.notify();
}

void on_pause_tap(Screen& screen) {
    bool over = screen.game.borrow()->over;
    if (!screen.cards.showing() && !over) show_dialog(screen, Dialog::Pause);
    gamekit::screen::play(screen.feedback, gamekit::SOUND_SELECT);
}

void toggle_pause(Screen& screen) {
    Dialog current = screen.cards.get_untracked();
    if (current == Dialog::Pause) {
        close_dialogs(screen);
    } else if (current == Dialog::None && !screen.game.borrow()->over) {
        show_dialog(screen, Dialog::Pause);
    }
}

void undo(Screen& screen) {
    bool done = screen.game.borrow_mut()->take_back();
    if (!done) {
        gamekit::screen::play(screen.feedback, gamekit::SOUND_WARNING);
        return;
    }
    screen.redraw.notify();
    gamekit::screen::play(screen.feedback, kUndoSound);
}

void new_game(Screen& screen, Difficulty difficulty) {
    SaveState saved = [&] {
        auto game = screen.game.borrow_mut();
        game->restart(difficulty);
        return game->to_save(gamekit::seed());
    }();
    // Stored at once in place of the finished game: removing the old one first and saving the new one
    // only later would lose both if the program ended in between.
    gamekit::store(documents().save, saved);
    close_dialogs(screen);
    gamekit::screen::play(screen.feedback, gamekit::SOUND_START);
}

}  // namespace twentyfortyeight
