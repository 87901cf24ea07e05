#include "paintfight/play.hpp"

#include <cmath>
#include <utility>

#include "gamekit/frame_step.hpp"

namespace paintfight {

namespace {

constexpr double kSoundVolume = 0.55;
constexpr double kSuccessVolume = 0.75;
constexpr double kNewRoundVolume = 0.7;

}  // namespace

ScreenState open_state(Game game) {
    game.record_result();
    ScreenState state;
    state.game = std::move(game);
    return state;
}

Cues frame_tick(ScreenState& state, double dt) {
    Game& game = state.game;
    const double before = std::ceil(game.countdown);
    game.step(state.seats.sticks(), dt);
    game.record_result();
    const double capped = gamekit::frame_step(dt);
    Cues cues;
    if (game.picked_up) {
        cues.push_back({.sound = kPluckSound, .volume = kSoundVolume});
    } else if (std::ceil(game.countdown) != before) {
        cues.push_back({.sound = kTickSound, .volume = kSoundVolume});
    }
    if (game.finished) {
        state.finish_time += capped;
        if (state.finish_time >= RESULTS_DELAY) {
            cues.push_back({.sound = kSuccessSound, .volume = kSuccessVolume});
            state.wanted = BoardCard::GameOver;
        }
    }
    return cues;
}

Cues key_input(ScreenState& state, std::string_view name, bool pressed) {
    if (name == "Escape") {
        if (pressed) state.wanted = BoardCard::Paused;
        return {};
    }
    state.seats.key(name, pressed, static_cast<std::size_t>(state.game.humans));
    return {};
}

Cues touch_input(ScreenState& state, std::span<const qel_core::event::TouchPoint> points) {
    state.seats.touch(points, static_cast<std::size_t>(state.game.humans));
    return {};
}

Cues new_round(ScreenState& state, bool series_goes_on) {
    const auto kept = series_goes_on ? state.game.round_wins : std::array<std::uint32_t, kMaxSeats>{};
    state.game = Game::create(state.game.humans);
    state.game.round_wins = kept;
    state.finish_time = 0;
    state.wanted.reset();
    state.seats.release_all();
    return {{.sound = kTapSound, .volume = kNewRoundVolume}};
}

}  // namespace paintfight
