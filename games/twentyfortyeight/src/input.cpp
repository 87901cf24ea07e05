// The player's input on the page: drags and arrow keys move the tiles, the undo button and the
// difficulty card change the game.

#include <cmath>
#include <string_view>
#include <vector>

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

BoardCue cue_of(const gamekit::SoundEffect& effect) {
    return {.sound = effect.path.view(), .volume = static_cast<double>(effect.volume), .effect = effect};
}

std::vector<BoardCue> on_pan(Game& game, qel_core::event::GesturePhase phase, double dx, double dy) {
    double distance = drag_distance(dx, dy);
    if (phase == qel_core::event::GesturePhase::Began) {
        game.cancel_drag();
    } else if (phase == qel_core::event::GesturePhase::Changed) {
        if (distance < kDeadZone) {
            game.drag_progress = 0;
        } else {
            game.drag(drag_direction(dx, dy), distance / kFullSlide);
        }
    } else {
        bool blocked = !game.pending && game.phase == Phase::Idle && distance >= kBlockedSwipe && !game.over;
        game.release();
        if (blocked) return {cue_of(gamekit::SOUND_WARNING)};
    }
    return {};
}

void on_key(Game& game, const qel_core::event::Key& key) {
    std::optional<Direction> direction = arrow_direction(key.name);
    // A key during an animation is dropped, not queued.
    if (!direction || game.phase != Phase::Idle) return;
    game.cancel_drag();
    game.drag(*direction, 1.0);
    game.release();
}

void undo(const BoardScreen& screen) {
    bool done = false;
    screen.change<Session>([&](Session& session) { done = session.game.take_back(); });
    screen.play(cue_of(done ? kUndoSound : gamekit::SOUND_WARNING));
}

void new_game(const BoardScreen& screen, Difficulty difficulty) {
    SaveState saved;
    screen.change<Session>([&](Session& session) {
        session.game.restart(difficulty);
        saved = session.game.to_save(gamekit::seed());
    });
    // Stored at once in place of the finished game: removing the old one first and saving the new one
    // only later would lose both if the program ended in between.
    gamekit::store(documents().save, saved);
    screen.show(BoardCard::None);
    screen.play(cue_of(gamekit::SOUND_START));
}

}  // namespace twentyfortyeight
