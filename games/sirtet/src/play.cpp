#include "sirtet/play.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sirtet {

namespace {

using gamekit::SoundEffect;

constexpr SoundEffect kLock{.path = "sounds/sirtet/lock.wav", .haptic_pattern = {{0, 1}}};
constexpr SoundEffect kClear1{.path = "sounds/sirtet/clear_1.wav", .haptic_pattern = {{0, 0}}};
constexpr SoundEffect kClear2{.path = "sounds/sirtet/clear_2.wav", .haptic_pattern = {{0, 2}, {60, 1}}};
constexpr SoundEffect kClear3{.path = "sounds/sirtet/clear_3.wav", .haptic_pattern = {{0, 3}, {120, 0}, {240, 1}}};
constexpr SoundEffect kClear4{.path = "sounds/sirtet/clear_4.wav",
                              .haptic_pattern = {{0, 3}, {100, 0}, {200, 1}, {300, 2}, {460, 3}}};
constexpr SoundEffect kRotate{.path = "sounds/sirtet/rotate.wav", .haptic_pattern = {{0, 0}}};

}  // namespace

const SoundEffect& effect(Cue cue) {
    switch (cue) {
        case Cue::Lock:
            return kLock;
        case Cue::Clear1:
            return kClear1;
        case Cue::Clear2:
            return kClear2;
        case Cue::Clear3:
            return kClear3;
        case Cue::Clear4:
            return kClear4;
        case Cue::GameOver:
            return gamekit::SOUND_OVER_ARCADE;
        case Cue::Rotate:
            return kRotate;
        case Cue::Move:
            return gamekit::SOUND_TICK;
        case Cue::PauseButton:
            return gamekit::SOUND_SELECT;
        case Cue::NewGame:
            break;
    }
    return gamekit::SOUND_START;
}

Cue clear_cue(std::uint64_t rows) {
    switch (std::clamp<std::uint64_t>(rows, 1, 4)) {
        case 1:
            return Cue::Clear1;
        case 2:
            return Cue::Clear2;
        case 3:
            return Cue::Clear3;
        default:
            return Cue::Clear4;
    }
}

std::vector<FrameAction> step_frame(Game& game, double elapsed_seconds) {
    game.tick(frame_step(elapsed_seconds));
    std::vector<GameEvent> events = std::exchange(game.events, {});
    std::vector<FrameAction> actions;
    actions.reserve(events.size() + 2);
    for (const GameEvent& event : events) {
        switch (event.kind) {
            case GameEvent::Kind::Locked:
                actions.push_back(FrameAction{FrameAction::Kind::Play, Cue::Lock, 0});
                break;
            case GameEvent::Kind::Cleared:
                actions.push_back(FrameAction{FrameAction::Kind::Play, clear_cue(event.rows), 0});
                break;
            case GameEvent::Kind::GameOver:
                actions.push_back(FrameAction{FrameAction::Kind::StoreBest, Cue::GameOver, game.best});
                actions.push_back(FrameAction{FrameAction::Kind::Play, Cue::GameOver, 0});
                actions.push_back(FrameAction{FrameAction::Kind::EnterOver, Cue::GameOver, 0});
                break;
        }
    }
    return actions;
}

double drag_cell(double board_width, double board_height) {
    double across = (board_width - 8) / 10;
    double down = (board_height - 8) / 20;
    double cell = std::isnan(down) ? across : std::min(across, down);
    if (std::isnan(cell)) return 6;
    return std::max(cell, 6.0);
}

void drag_begin(Game& game, double x, double y) {
    game.drag_column = game.pcol;
    game.drag_anchor_x = x;
    game.drag_anchor_y = y;
}

std::optional<Cue> drag_to(Game& game, double x, double y) {
    const double cell = drag_cell(game.board_width, game.board_height);

    double quotient = std::round((x - game.drag_anchor_x) / cell);
    std::int64_t columns = 0;
    if (!std::isnan(quotient)) {
        constexpr double kLow = std::numeric_limits<std::int32_t>::min();
        constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
        columns = static_cast<std::int64_t>(std::clamp(quotient, kLow, kHigh));
    }
    std::int64_t target = std::int64_t{game.drag_column} + columns;
    std::int64_t delta = target - game.pcol;
    const std::int32_t start_column = game.pcol;
    // A refused step leaves the game as it was, so every later step would be refused too.
    std::int32_t step = delta > 0 ? 1 : -1;
    for (std::int64_t i = 0; i < (delta < 0 ? -delta : delta); ++i) {
        if (!game.shift(step)) break;
    }
    bool moved_across = game.pcol != start_column;

    bool stepped_down = false;
    while (y - game.drag_anchor_y > cell) {
        stepped_down = true;
        game.drag_anchor_y += cell;
        if (!game.soft_drop()) {
            // Every further step is refused as well: move the anchor as far as they would have.
            double remaining = (y - game.drag_anchor_y) / cell;
            if (std::isfinite(remaining) && remaining > 1) game.drag_anchor_y += cell * (std::ceil(remaining) - 1);
            break;
        }
    }
    if (stepped_down || moved_across) return Cue::Move;
    return std::nullopt;
}

Cue tap(Game& game) {
    game.rotate();
    return Cue::Rotate;
}

Key key_from_name(std::string_view name) {
    if (name == "ArrowLeft") return Key::Left;
    if (name == "ArrowRight") return Key::Right;
    if (name == "ArrowUp") return Key::Up;
    if (name == "ArrowDown") return Key::Down;
    if (name == "Escape") return Key::Escape;
    return Key::Other;
}

bool key_acts(Key key, bool repeat) { return !(repeat && key == Key::Escape); }

std::optional<Cue> press_arrow(Game& game, Key key) {
    const std::uint64_t rot = game.rot;
    const std::int32_t prow = game.prow;
    const std::int32_t pcol = game.pcol;
    switch (key) {
        case Key::Left:
            game.shift(-1);
            break;
        case Key::Right:
            game.shift(1);
            break;
        case Key::Up:
            game.rotate();
            break;
        case Key::Down:
            game.soft_drop();
            break;
        case Key::Escape:
        case Key::Other:
            return std::nullopt;
    }
    if (game.rot != rot) return Cue::Rotate;
    if (game.prow != prow || game.pcol != pcol) return Cue::Move;
    return std::nullopt;
}

std::optional<Phase> toggled_pause(Phase phase, bool over) {
    if (phase == Phase::Paused) return Phase::Playing;
    if (phase == Phase::Playing && !over) return Phase::Paused;
    return std::nullopt;
}

Phase opening_phase(bool instructions_shown, std::int64_t score) {
    if (!instructions_shown) return Phase::Instructions;
    return score > 0 ? Phase::Paused : Phase::Playing;
}

Phase help_return_phase(const Game& game) { return game.score >= 1 && !game.over ? Phase::Paused : Phase::Playing; }

bool is_new_high_score(std::int64_t score, std::int64_t best) { return score > 0 && score >= best; }

}  // namespace sirtet
