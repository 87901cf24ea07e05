#include "breakout/play.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gamekit/frame_step.hpp"

namespace breakout {

EventSound event_sound(const Event& event) {
    switch (event.kind) {
        case EventKind::Launch:
            return {kLaunchSound};
        case EventKind::BrickBroken:
            if (event.multiplier >= 4) return {kBrick4Sound};
            if (event.multiplier >= 2) return {kBrick2Sound};
            return {kBrick1Sound};
        case EventKind::PaddleHit: {
            double volume = event.magnitude < 0.15 ? 1.0 : event.magnitude < 0.5 ? 0.75 : 0.5;
            return {kPaddleSound, volume, true};
        }
        case EventKind::PowerCaught:
            if (event.power == PowerKind::Life) return {kLifeSound};
            if (event.power == PowerKind::Fire) return {kSmashSound};
            return {kPowerSound};
        case EventKind::LifeLost:
            return {kLifeLostSound};
        case EventKind::LevelComplete:
            return {kLevelSound};
        case EventKind::GameOver:
            return {kGameOverSound};
    }
    return {};
}

std::vector<Event> advance_frame(Game& game, double elapsed_seconds) {
    double dt = gamekit::frame_step(elapsed_seconds);
    double k = 1 - std::exp(-kPaddleSmoothing * dt);
    game.prev_paddle = {game.paddle_x, game.paddle_y};
    game.paddle_x += k * (game.target.x - game.paddle_x);
    game.paddle_y += k * (game.target.y - game.paddle_y);
    if (!game.launched) {
        game.ball = {game.paddle_x, game.paddle_y - kBallRest, 0, 0};
        game.trail.clear();
    }
    game.step(dt);
    return std::exchange(game.events, {});
}

Phase phase_after(const std::vector<Event>& events) {
    Phase phase = Phase::Playing;
    for (const Event& event : events) {
        if (event.kind == EventKind::LevelComplete) phase = Phase::LevelComplete;
        if (event.kind == EventKind::GameOver) phase = Phase::GameOver;
    }
    return phase;
}

bool raised_best(const std::vector<Event>& events) {
    return std::any_of(events.begin(), events.end(), [](const Event& event) {
        return (event.kind == EventKind::GameOver || event.kind == EventKind::LevelComplete) && event.new_best;
    });
}

Changes refresh(Published& published, const Game& game) {
    Changes changes;
    if (game.brick_version != published.brick_version) {
        published.brick_version = game.brick_version;
        changes.bricks = true;
    }
    if (game.score != published.score || game.lives != published.lives || game.level != published.level) {
        published.score = game.score;
        published.lives = game.lives;
        published.level = game.level;
        changes.hud = true;
    }
    return changes;
}

bool pointer_move(Game& game, InputState& input, Phase phase, double x, double y, PointerPhase pointer) {
    input.mouse_seen = true;
    if (pointer == PointerPhase::Leave || phase != Phase::Playing || game.finished()) return false;
    return game.press(x, y);
}

void pan(Game& game, const InputState& input, Phase phase, double x, double y) {
    if (phase != Phase::Playing || game.finished()) return;
    game.launch();
    if (input.mouse_seen) {
        game.press(x, y);
    } else {
        game.steer(x, y, kTouchLift);
    }
}

void tap(Game& game, Phase phase) {
    if (phase == Phase::Playing) game.launch();
}

Key key_from_name(std::string_view name) {
    if (name == "Escape") return Key::Escape;
    if (name == "ArrowLeft") return Key::ArrowLeft;
    if (name == "ArrowRight") return Key::ArrowRight;
    if (name == "ArrowUp") return Key::ArrowUp;
    return Key::Other;
}

std::optional<Phase> press_key(Game& game, Phase phase, Key key) {
    switch (key) {
        case Key::Escape:
            if (phase == Phase::Playing && !game.finished()) return Phase::Paused;
            if (phase == Phase::Paused) return Phase::Playing;
            return std::nullopt;
        case Key::ArrowLeft:
            game.nudge(-kKeyNudge);
            return std::nullopt;
        case Key::ArrowRight:
            game.nudge(kKeyNudge);
            return std::nullopt;
        case Key::ArrowUp:
            game.launch();
            return std::nullopt;
        case Key::Other:
            break;
    }
    return std::nullopt;
}

std::optional<Phase> pause_tap(const Game& game, Phase phase) {
    if (phase == Phase::Playing && !game.finished()) return Phase::Paused;
    return std::nullopt;
}

bool should_pause(const Game& game, Phase phase) { return phase == Phase::Playing && game.in_flight(); }

Phase help_done_target(const Game& game) { return game.in_flight() ? Phase::Paused : Phase::Playing; }

Phase opening_phase(const gamekit::GameSettings& settings, const Game& game, bool resumed_in_flight) {
    if (!settings.instructions_shown) return Phase::Instructions;
    if (resumed_in_flight) return Phase::Paused;
    if (game.game_over) return Phase::GameOver;
    if (game.level_complete) return Phase::LevelComplete;
    return Phase::Playing;
}

}  // namespace breakout
