#include "pool/play.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "gamekit/frame_step.hpp"

namespace pool {

namespace {

constexpr double kQuietestImpact = 8;
constexpr double kSoftBelow = 170;
constexpr double kMediumBelow = 420;
constexpr double kBallCooldown = 0.035;
constexpr double kCushionCooldown = 0.055;

constexpr std::array<std::array<std::string_view, 3>, 3> kImpactSounds = {{
    {"sounds/pool/ball_soft.wav", "sounds/pool/ball_medium.wav", "sounds/pool/ball_firm.wav"},
    {"sounds/pool/cue_soft.wav", "sounds/pool/cue_medium.wav", "sounds/pool/cue_firm.wav"},
    {"sounds/pool/cushion_soft.wav", "sounds/pool/cushion_medium.wav", "sounds/pool/cushion_firm.wav"},
}};

void add(std::vector<Cue>& cues, std::optional<Cue> cue) {
    if (cue) cues.push_back(*cue);
}

}  // namespace

std::optional<Cue> impact_sound(Impact kind, double speed) {
    if (!std::isfinite(speed) || !(speed > kQuietestImpact)) return std::nullopt;
    const std::size_t tier = speed < kSoftBelow ? 0 : speed < kMediumBelow ? 1 : 2;
    const double volume = std::pow(std::min(speed / kFastestShot, 1.0), 0.65) * 0.68 + 0.16;
    return Cue{kImpactSounds[static_cast<std::size_t>(kind)][tier], volume};
}

ScreenState make_state(Game game) {
    ScreenState state;
    state.game = std::move(game);
    state.game.record_result();
    return state;
}

bool needs_ticking(const ScreenState& state) {
    const Game& game = state.game;
    return game.finished || game.moving || game.computers_turn() || !state.falling.empty();
}

std::vector<Cue> frame_tick(ScreenState& state, double dt) {
    std::vector<Cue> cues;
    if (!needs_ticking(state)) return cues;
    dt = gamekit::frame_step(dt);

    for (FallingBall& ball : state.falling) ball.age += dt;
    std::erase_if(state.falling, [](const FallingBall& ball) { return ball.age >= kFallingLife; });

    Game& game = state.game;
    game.step(dt);
    game.record_result();

    std::vector<PocketEvent> dropped = std::exchange(game.pocket_events, {});
    if (!dropped.empty()) {
        // One pocket sound however many balls dropped in the frame.
        cues.push_back({kPocketSound, kPocketVolume});
        for (const PocketEvent& event : dropped) state.falling.push_back({event, 0});
    }
    // Only the computer's shot gets here: the step clears the strike before the computer shoots,
    // and a person's shot sounds at the release.
    if (game.cue_strike > 0) add(cues, impact_sound(Impact::Cue, game.cue_strike));

    double ball_wait = std::max(state.ball_sound_cooldown - dt, 0.0);
    double cushion_wait = std::max(state.cushion_sound_cooldown - dt, 0.0);
    if (game.peak_ball_impact > kQuietestImpact && ball_wait == 0) {
        add(cues, impact_sound(Impact::Ball, game.peak_ball_impact));
        ball_wait = kBallCooldown;
    }
    if (game.peak_cushion_impact > kQuietestImpact && cushion_wait == 0) {
        add(cues, impact_sound(Impact::Cushion, game.peak_cushion_impact));
        cushion_wait = kCushionCooldown;
    }
    state.ball_sound_cooldown = ball_wait;
    state.cushion_sound_cooldown = cushion_wait;

    if (game.finished && !state.card_wanted) {
        state.result_delay += dt;
        if (state.result_delay >= kResultCardDelay) {
            cues.push_back({kSuccessSound, kPocketVolume});
            state.card_wanted = Wanted::Result;
        }
    }
    return cues;
}

std::vector<Cue> on_board_pointer(ScreenState& state, qel_core::event::TouchPhase phase, Vec2 at) {
    using Phase = qel_core::event::TouchPhase;
    std::vector<Cue> cues;
    // A ball still dropping holds the drag as it is: its later release still shoots.
    if (!state.falling.empty()) return cues;
    Game& game = state.game;
    if (game.moving || game.computers_turn()) {
        state.aim.reset();
        return cues;
    }
    switch (phase) {
        case Phase::Began:
            if (!state.aim && Vec2::distance(at, game.balls[kCueBall].pos) < kGrabDistance) {
                state.aim = AimDrag{at, at};
            }
            break;
        case Phase::Moved:
        case Phase::Unchanged:
            if (state.aim) state.aim->current = at;
            break;
        case Phase::Ended:
            if (state.aim) {
                const Vec2 aim{state.aim->start.x - at.x, state.aim->start.y - at.y};
                state.aim.reset();
                if (game.shoot(aim)) add(cues, impact_sound(Impact::Cue, game.cue_strike));
            }
            break;
        case Phase::Cancelled:
            state.aim.reset();
            break;
    }
    return cues;
}

void next_round(ScreenState& state, bool series_goes_on, std::uint64_t seed) {
    const std::array<std::uint32_t, 4> kept = series_goes_on ? state.game.round_wins : std::array<std::uint32_t, 4>{};
    Game game = Game::create(state.game.humans, seed);
    game.round_wins = kept;
    state = ScreenState{};
    state.game = std::move(game);
}

std::optional<std::size_t> heading_player(const ScreenState& state) {
    if (state.game.finished) return std::nullopt;
    return static_cast<std::size_t>(state.game.turn);
}

}  // namespace pool
