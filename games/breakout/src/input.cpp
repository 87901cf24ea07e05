// The page's phases, its frame tick, the sounds of the game's events, the player's input on the field
// and the pause button, the cards' New Game and Next Level, and the kit's pause and reset hooks.

#include <array>
#include <vector>

#include "breakout/documents.hpp"
#include "breakout/screen.hpp"
#include "gamekit/sound.hpp"
#include "qel_reactive/reactive.hpp"

namespace breakout {

namespace {

using gamekit::SoundEffect;

// The game's own effects with their vibration patterns; the paddle's sound is played by volume.
constexpr std::array<SoundEffect, 7> kEffects = {{
    {.path = kBrick1Sound, .haptic_pattern = {{0, 1}}},
    {.path = kBrick2Sound, .haptic_pattern = {{0, 2}, {60, 1}}},
    {.path = kBrick4Sound, .haptic_pattern = {{0, 3}, {120, 0}, {240, 1}}},
    {.path = kPowerSound, .haptic_pattern = {{0, 3}}},
    {.path = kSmashSound, .haptic_pattern = {{0, 2}, {60, 1}}},
    {.path = kLifeSound, .haptic_pattern = {{0, 3}, {120, 0}, {240, 1}}},
    {.path = kLevelSound, .haptic_pattern = {{0, 3}, {100, 0}, {200, 1}, {300, 2}, {460, 3}}},
}};
constexpr std::array<SoundEffect, 3> kSharedEffects = {gamekit::SOUND_PLUCK, gamekit::SOUND_LETDOWN,
                                                       gamekit::SOUND_OVER_ARCADE};

const SoundEffect* effect_of(std::string_view path) {
    for (const SoundEffect& effect : kEffects) {
        if (effect.path.view() == path) return &effect;
    }
    for (const SoundEffect& effect : kSharedEffects) {
        if (effect.path.view() == path) return &effect;
    }
    return nullptr;
}

void play_effect(const ScreenState& screen, const SoundEffect& effect) {
    gamekit::play_sound(screen.sounds.get_untracked(), screen.vibrations.get_untracked(), effect);
}

// Compares the game with what the brick layer and the status row last showed and redraws them where
// it changed.
void refresh_caches(ScreenState& screen) {
    Changes changes = refresh(screen.published, *screen.game.borrow());
    if (changes.bricks) screen.bricks_trigger.notify();
    if (changes.hud) screen.hud_trigger.notify();
}

// Keys, drags and taps change only the game's target or launch: the next frame shows them.
void after_input(ScreenState& screen) { screen.frame_trigger.notify(); }

}  // namespace

Phase phase_of(const ScreenState& screen) { return screen.phase.get_untracked(); }

bool is_playing(const ScreenState& screen) { return phase_of(screen) == Phase::Playing; }

void set_phase(ScreenState& screen, Phase phase) {
    if (phase == Phase::Playing) {
        screen.phase.close();
        // The card took the keyboard focus with it: play gives it back to the field.
        screen.board_focus.set(true);
    } else if (phase_of(screen) != phase) {
        // One card at a time: a card's way back is the phase its button names, not a trail.
        screen.phase.close();
        screen.phase.open(phase);
    }
    screen.frame_trigger.notify();
    refresh_caches(screen);
}

void play_event(const ScreenState& screen, const Event& event) {
    EventSound sound = event_sound(event);
    if (sound.by_volume) {
        gamekit::play_sound_at_volume(screen.sounds.get_untracked(), sound.path, static_cast<float>(sound.volume));
    } else if (const SoundEffect* effect = effect_of(sound.path)) {
        play_effect(screen, *effect);
    }
}

bool frame_tick(ScreenState& screen, const qel_core::frame::FrameTick& frame) {
    if (!is_playing(screen)) return true;
    std::vector<Event> events;
    std::int64_t best = 0;
    {
        auto game = screen.game.borrow_mut();
        events = advance_frame(*game, frame.delta.as_seconds());
        best = game->best;
    }
    for (const Event& event : events) {
        play_event(screen, event);
        if (event.kind == EventKind::LevelComplete) set_phase(screen, Phase::LevelComplete);
        if (event.kind == EventKind::GameOver) set_phase(screen, Phase::GameOver);
    }
    // The step raised the best as the game or the level ended: kept at once, so a kill before the
    // next save still finds it.
    if (raised_best(events)) store_best(best);
    screen.frame_trigger.notify();
    refresh_caches(screen);
    return !is_playing(screen);
}

void on_pointer_move(ScreenState& screen, double x, double y, PointerPhase pointer) {
    bool inside = pointer_move(*screen.game.borrow_mut(), screen.input, phase_of(screen), x, y, pointer);
    if (inside != screen.pointer_in_zone.get_untracked()) screen.pointer_in_zone.set(inside);
    after_input(screen);
}

void on_pan(ScreenState& screen, double x, double y) {
    pan(*screen.game.borrow_mut(), screen.input, phase_of(screen), x, y);
    after_input(screen);
}

void on_tap(ScreenState& screen) {
    tap(*screen.game.borrow_mut(), phase_of(screen));
    after_input(screen);
}

void on_key(ScreenState& screen, const qel_core::event::Key& key) {
    if (key.phase == qel_core::event::KeyPhase::Released) return;
    std::optional<Phase> next = press_key(*screen.game.borrow_mut(), phase_of(screen), key_from_name(key.name));
    if (next) {
        set_phase(screen, *next);
    } else {
        after_input(screen);
    }
}

void on_pause_tap(ScreenState& screen) {
    std::optional<Phase> next = pause_tap(*screen.game.borrow(), phase_of(screen));
    if (next) set_phase(screen, *next);
    play_effect(screen, gamekit::SOUND_SELECT);
}

void new_game(ScreenState& screen) {
    screen.game.borrow_mut()->new_match();
    set_phase(screen, Phase::Playing);
    play_effect(screen, gamekit::SOUND_START);
}

void next_level(ScreenState& screen) {
    screen.game.borrow_mut()->next_level();
    set_phase(screen, Phase::Playing);
    play_effect(screen, gamekit::SOUND_START);
}

void pause_hook(ScreenState& screen) {
    if (should_pause(*screen.game.borrow(), phase_of(screen))) set_phase(screen, Phase::Paused);
}

void reset_hook(ScreenState& screen) {
    screen.game.borrow_mut()->best = 0;
    screen.frame_trigger.notify();
}

}  // namespace breakout
