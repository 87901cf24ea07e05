#include "basketball/play.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "basketball/documents.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/sound.hpp"
#include "qel/saturating.hpp"
#include "qel_reactive/reactive.hpp"

namespace basketball {

namespace {

constexpr std::string_view kBounceSounds[] = {
    kSounds[0], kSounds[1], kSounds[2], kSounds[3], kSounds[4], kSounds[5], kSounds[6],
};
constexpr std::string_view kRimSound = "sounds/basketball/rim.wav";
constexpr std::string_view kThrowSound = "sounds/basketball/throw.wav";
constexpr std::string_view kSpawnSound = "sounds/basketball/spawn.wav";
constexpr std::string_view kScoreSound = "sounds/basketball/score.wav";
constexpr std::string_view kTurnSound = "sounds/basketball/turn.wav";
constexpr std::string_view kFinishSound = "sounds/basketball/finish.wav";

// The slowest swipe that throws, in design units per second upwards.
constexpr double kThrowSpeed = 100;
// How far back the speed of a release is measured.
constexpr double kSpeedWindow = 0.1;

void play(const Screen& screen, const SoundCall& call) {
    const bool on = screen.sounds.get_untracked();
    if (call.delay_ms == 0) {
        gamekit::play_sound_at_volume(on, call.path, call.volume);
    } else {
        gamekit::play_sound_after(on, call.path, call.delay_ms, call.volume);
    }
    // The Vibrations switch is read at each sound; nothing on this platform vibrates.
    (void)screen.vibrations.get_untracked();
}

void drop_swipe(Screen& screen) {
    screen.drag.reset();
    screen.trail.borrow_mut()->clear();
}

}  // namespace

double ready_screen_x(const Game& game) { return 180 + game.ready_x * kThrowScale; }

std::vector<std::size_t> leaders(const Game& game) { return game.leaders(); }

void set_phase(Screen& screen, Phase phase) {
    drop_swipe(screen);
    screen.phase.set(phase);
    screen.playing.set(phase == Phase::Playing);
    screen.redraw.notify();
}

void open_overlay(Screen& screen, Phase target) {
    screen.return_phase = screen.phase.get_untracked();
    set_phase(screen, target);
}

void close_overlay(Screen& screen) { set_phase(screen, screen.return_phase); }

void resume(Screen& screen) { set_phase(screen, Phase::Playing); }

void new_series(Screen& screen) {
    set_phase(screen, Phase::Playing);
    new_match(screen);
}

void next_match(Screen& screen) { new_match(screen); }

void new_match(Screen& screen) {
    const bool series_goes_on = screen.phase.get_untracked() == Phase::GameOver;
    const Difficulty difficulty = screen.difficulty.get_untracked();
    {
        auto game = screen.game.borrow_mut();
        std::array<std::uint32_t, kMaxPlayers> kept{};
        if (series_goes_on) kept = game->round_wins;
        *game = new_game(screen.players.get_untracked(), difficulty);
        game->round_wins = kept;
    }
    screen.finish_time = 0;
    play(screen, {kThrowSound, 0.7f});
    set_phase(screen, Phase::Playing);
}

void pause_hook(Screen& screen) {
    if (screen.phase.get_untracked() == Phase::Playing) set_phase(screen, Phase::Paused);
}

void handle_key(Screen& screen, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released || key.name != "Escape") return;
    const Phase phase = screen.phase.get_untracked();
    if (phase == Phase::Playing) {
        set_phase(screen, Phase::Paused);
    } else if (phase == Phase::Paused) {
        set_phase(screen, Phase::Playing);
    }
}

void handle_swipe(Screen& screen, std::span<const qel_core::event::TouchPoint> points) {
    using qel_core::event::TouchPhase;
    if (screen.phase.get_untracked() != Phase::Playing) return;
    const double s = screen.canvas_height / 780;
    if (!(s > 0)) return;
    const double ox = (screen.canvas_width - 360 * s) / 2;
    const double oy = (screen.canvas_height - 780 * s) / 2;
    for (const qel_core::event::TouchPoint& point : points) {
        double cx = (point.x - ox) / s;
        double cy = (point.y - oy) / s;
        const double now = screen.clock();
        {
            auto game = screen.game.borrow();
            // The second and third players sit across the table: the court is turned for them.
            if (game->turn == 1 || game->turn == 2) {
                cx = 360 - cx;
                cy = 780 - cy;
            }
            if (point.phase == TouchPhase::Began && !screen.drag && !game->finished && game->remaining > 0 &&
                game->transition <= 0 && game->ready_age >= kReadyDelay && game->balls.size() < kMaxBalls &&
                std::hypot(cx - ready_screen_x(*game), cy - kReadyScreenY) < kGrabDistance) {
                screen.drag = Swipe{cx, cy, cx, cy, point.id, now};
                *screen.trail.borrow_mut() = {Sample{cx, cy, now}};
                (void)screen.vibrations.get_untracked();
            }
        }
        if (!screen.drag || screen.drag->pointer != point.id) continue;
        {
            auto trail = screen.trail.borrow_mut();
            trail->push_back({cx, cy, now});
            while (trail->size() >= 3 && (*trail)[1].t < now - kSpeedWindow) trail->erase(trail->begin());
        }
        if (point.phase == TouchPhase::Ended) {
            const Swipe swipe = *screen.drag;
            screen.drag.reset();
            Sample reference{swipe.start_x, swipe.start_y, swipe.start_time};
            if (auto trail = screen.trail.borrow(); !trail->empty()) reference = trail->front();
            const double speed = (reference.y - cy) / std::max(now - reference.t, 0.016);
            if (speed > kThrowSpeed) {
                const double duration = std::max(std::max(swipe.start_y - cy, 18.0) / speed, 0.016);
                screen.game.borrow_mut()->throw_ball(swipe.start_x, swipe.start_y, cx, cy, duration);
            }
        } else if (point.phase == TouchPhase::Cancelled) {
            screen.drag.reset();
        } else {
            screen.drag->x = cx;
            screen.drag->y = cy;
        }
    }
    screen.redraw.notify();
}

std::string_view bounce_sound(double elapsed) {
    const auto n = qel::saturating_cast<std::uint64_t>(elapsed * 31);
    return kBounceSounds[n % 7];
}

float impact_volume(double speed) { return static_cast<float>(std::min(std::max(speed / 35, 0.12), 0.85)); }

std::vector<SoundCall> advance_frame(Screen& screen, double dt) {
    std::vector<SoundCall> calls;
    if (screen.phase.get_untracked() != Phase::Playing) return calls;
    (void)screen.game.borrow();
    screen.game.borrow_mut()->step(dt);
    const double dc = gamekit::frame_step(dt);
    screen.bounce_cooldown = std::max(screen.bounce_cooldown - dc, 0.0);

    std::vector<Event> events;
    double elapsed = 0;
    {
        auto game = screen.game.borrow_mut();
        events = std::exchange(game->events, {});
        elapsed = game->elapsed;
    }
    for (const Event& event : events) {
        switch (event.kind) {
            case Event::Kind::Throw:
                calls.push_back({kThrowSound, 0.3f});
                calls.push_back({kSpawnSound, 0.18f, 90});
                break;
            case Event::Kind::Bounce:
            case Event::Kind::Rim:
                if (screen.bounce_cooldown > 0) break;
                calls.push_back(
                    {event.kind == Event::Kind::Rim ? kRimSound : bounce_sound(elapsed), impact_volume(event.value)});
                screen.bounce_cooldown = kBounceGap;
                break;
            case Event::Kind::Score:
                calls.push_back({kScoreSound, 0.65f});
                break;
            case Event::Kind::TurnOver:
            case Event::Kind::Finished:
                // A swipe begun for the turn that ended is not thrown into the next one.
                screen.drag.reset();
                calls.push_back({kTurnSound, 0.7f});
                break;
        }
    }

    if (screen.game.borrow()->finished) {
        screen.finish_time += dc;
        if (screen.finish_time >= kResultDelay) {
            calls.push_back({kFinishSound, 0.75f});
            set_phase(screen, Phase::GameOver);
        }
    }
    screen.redraw.notify();
    return calls;
}

bool frame_tick(Screen& screen, const qel_core::frame::FrameTick& frame) {
    return qel_reactive::untrack([&] {
        if (screen.phase.get_untracked() != Phase::Playing) return true;
        for (const SoundCall& call : advance_frame(screen, frame.delta.as_seconds())) play(screen, call);
        return screen.phase.get_untracked() != Phase::Playing;
    });
}

void settings_effect(Screen& screen) {
    const Difficulty chosen = screen.difficulty.get();
    qel_reactive::untrack([&] {
        if (screen.game.borrow()->difficulty != chosen) {
            drop_swipe(screen);
            {
                auto game = screen.game.borrow_mut();
                game->difficulty = chosen;
                game->ready_x = ready_x_for_shot(game->shot_index, chosen);
            }
            screen.redraw.notify();
        }
        gamekit::store(kDifficultyKey, chosen);
    });
    const gamekit::GameSettings settings{
        .sounds = screen.sounds.get(), .vibrations = screen.vibrations.get(), .instructions_shown = true};
    qel_reactive::untrack([&] { gamekit::store(kSettingsKey, settings); });
}

Opening read_opening(std::uint64_t players) {
    Opening opening;
    if (std::optional<gamekit::GameSettings> stored = gamekit::load<gamekit::GameSettings>(kSettingsKey)) {
        opening.settings = *stored;
    } else {
        opening.settings = gamekit::default_feedback();
        opening.settings.instructions_shown = false;
    }
    const std::uint64_t seats = std::clamp<std::uint64_t>(players, 1, kMaxPlayers);
    std::optional<Game> kept = gamekit::load<Game>(kSaveKey);
    // A match for another number of players, or one that breaks the rules, is left in the store
    // for the next save to replace.
    if (kept && !(kept->is_valid() && kept->humans == seats)) kept.reset();
    const Difficulty difficulty = gamekit::load<Difficulty>(kDifficultyKey).value_or(Difficulty::Medium);
    if (kept) {
        opening.game = std::move(*kept);
        opening.game.admit_stored();
        opening.return_phase = opening.game.finished ? Phase::GameOver : Phase::Paused;
    } else {
        opening.game = new_game(seats, difficulty);
        opening.return_phase = Phase::Playing;
    }
    opening.phase = opening.settings.instructions_shown ? opening.return_phase : Phase::Instructions;
    opening.game.record_result();
    return opening;
}

ScreenPtr make_screen(Opening opening) {
    auto screen = std::make_shared<Screen>();
    screen->players.set(opening.game.humans);
    screen->phase.set(opening.phase);
    screen->playing.set(opening.phase == Phase::Playing);
    screen->sounds.set(opening.settings.sounds);
    screen->vibrations.set(opening.settings.vibrations);
    screen->difficulty.set(opening.game.difficulty);
    *screen->game.borrow_mut() = std::move(opening.game);
    screen->return_phase = opening.return_phase;
    return screen;
}

}  // namespace basketball
