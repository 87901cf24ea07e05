// The screen's state and operations, the page and its layers, and the app shell's entry points.

#include "charades/screen.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "charades/documents.hpp"
#include "charades/draw.hpp"
#include "charades/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "qel_localization/localizer.hpp"

namespace charades {

namespace {

using gamekit::SoundEffect;

SoundEffect effect_of(Sound sound) {
    switch (sound) {
        case Sound::Select:
            return {"sounds/shared/select.wav", {{0, 6}}, 0, 1.0F};
        case Sound::Tick:
            return {"sounds/shared/tick.wav", {{0, 6}}, 0, 1.0F};
        case Sound::Start:
            return {"sounds/shared/start.wav", {{0, 1}}, 0, 1.0F};
        case Sound::Correct:
            return {"sounds/charades/correct.wav", {{0, 3}}, 0, 1.0F};
        case Sound::Pass:
            return {"sounds/charades/pass.wav", {{0, 4}}, 0, 1.0F};
        case Sound::Clock:
            return {"sounds/charades/clock.wav", {{0, 0}}, 0, 1.0F};
        case Sound::TimeUp:
            return {"sounds/charades/time_up.wav", {{0, 2}, {150, 2}, {320, 5}}, 0, 1.0F};
        case Sound::Results:
            break;
    }
    return {"sounds/charades/results.wav", {{0, 3}, {120, 0}, {240, 1}}, 0, 1.0F};
}

}  // namespace

void MotionQueue::push(Vec3 sample) {
    std::lock_guard guard(lock_);
    samples_.push_back(sample);
}

std::vector<Vec3> MotionQueue::take() {
    std::vector<Vec3> taken;
    std::lock_guard guard(lock_);
    taken.swap(samples_);
    return taken;
}

void MotionQueue::clear() { (void)take(); }

Screen::Screen(Play opened, const Settings& settings)
    : phase(static_cast<std::uint8_t>(opened.phase)),
      overlay(static_cast<std::uint8_t>(opened.overlay)),
      sounds(settings.sounds),
      vibrations(settings.vibrations),
      round_secs(settings.round_secs),
      tilt(settings.tilt) {
    *play.borrow_mut() = std::move(opened);
}

template <class Operation>
void Screen::run(Operation operation) {
    Effects effects;
    {
        auto writing = play.borrow_mut();
        effects = operation(*writing);
    }
    apply(effects);
}

void Screen::apply(const Effects& effects) {
    qel_reactive::untrack([&] {
        Phase shown_phase = Phase::Decks;
        Overlay shown_overlay = Overlay::None;
        bool tilting = false;
        {
            auto reading = play.borrow();
            shown_phase = reading->phase;
            shown_overlay = reading->overlay;
            tilting = reading->tilt_active;
        }
        if (effects.drop_samples) motion_queue->clear();
        if (effects.store_round) {
            auto reading = play.borrow();
            store_round_documents(reading->records, reading->rotation);
        }
        // A set re-runs every reader even with an unchanged value: only changes are written.
        if (phase.get_untracked() != static_cast<std::uint8_t>(shown_phase))
            phase.set(static_cast<std::uint8_t>(shown_phase));
        if (overlay.get_untracked() != static_cast<std::uint8_t>(shown_overlay)) {
            overlay.set(static_cast<std::uint8_t>(shown_overlay));
        }
        if (tilt_active.get_untracked() != tilting) tilt_active.set(tilting);
        if (effects.card_changed) card_changed.notify();
        changed.notify();
        if (effects.focus_canvas) canvas_focused.set(true);
        bool sound_on = sounds.get_untracked();
        bool vibration_on = vibrations.get_untracked();
        for (Sound sound : effects.sounds) gamekit::play_sound(sound_on, vibration_on, effect_of(sound));
    });
}

void Screen::start_deck(std::string_view id) {
    std::uint64_t seed = gamekit::seed();
    run([&](Play& state) { return state.start_deck(id, seed); });
}
void Screen::start_countdown() {
    run([](Play& state) { return state.start_countdown(); });
}
void Screen::answer(bool passed) {
    run([passed](Play& state) { return state.answer(passed); });
}
void Screen::back_to_decks() {
    run([](Play& state) { return state.back_to_decks(); });
}
void Screen::set_overlay(Overlay value) {
    run([value](Play& state) { return state.set_overlay(value); });
}
void Screen::pause() {
    run([](Play& state) { return state.pause(); });
}
void Screen::open_card(Overlay card) {
    run([card](Play& state) { return state.open_card(card); });
}
void Screen::close_card() {
    run([](Play& state) { return state.close_card(); });
}
void Screen::end_round() {
    run([](Play& state) { return state.end_round(); });
}
void Screen::on_key(std::string_view name) {
    RoundKey key = round_key(name);
    run([key](Play& state) { return state.on_key(key); });
}

bool Screen::tick(double dt) {
    bool wanted = play.borrow()->needs_ticks();
    if (!wanted) return true;
    std::vector<Vec3> samples = motion_queue->take();
    run([&](Play& state) { return state.tick(dt, samples); });
    return !play.borrow()->needs_ticks();
}

bool Screen::needs_ticks() const {
    // The signals subscribe the frame condition; the play decides it.
    (void)phase.get();
    (void)overlay.get();
    (void)tilt_active.get();
    return play.borrow()->needs_ticks();
}

void Screen::reset_hook() {
    play.borrow_mut()->reset_records();
    qel_reactive::untrack([&] { changed.notify(); });
}

void Screen::pause_hook() { pause(); }

Phase Screen::current_phase() const { return play.borrow()->phase; }

std::string Screen::current_card() const { return play.borrow()->current_card(); }

std::shared_ptr<Screen> make_screen() {
    std::optional<Settings> stored = load_settings();
    Settings settings = stored.value_or(fresh_settings());
    std::string tag = qel_localization::locale_signal().get_untracked();
    std::string_view code = deck_locale(tag);
    Records records = load_records();
    Rotation rotation = load_rotation();
    return std::make_shared<Screen>(open_play(code, settings, std::move(records), std::move(rotation)), settings);
}

std::string deck_element_id(std::string_view id) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "ch_deck:";
    for (char c : id) {
        auto byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                     byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            text.push_back(c);
        } else {
            text.push_back('%');
            text.push_back(kHex[byte >> 4]);
            text.push_back(kHex[byte & 0xF]);
        }
    }
    return text;
}

BoxedPiece open_screen() { return screen_page(make_screen()); }

BoxedPiece screen_page(std::shared_ptr<Screen> screen) {
    gamekit::preload_sounds(kGameSounds);
    gamekit::register_reset_hook(kRecordsKey, gamekit::hook_of([screen] { screen->reset_hook(); }));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [screen] { screen->play.borrow_mut()->release_hold(); });
    // Stores the settings at once (the instructions now count as shown) and after every change; the
    // round length and tilting apply from the next deck start.
    qel_reactive::Effect writer([screen] {
        Settings settings{.sounds = screen->sounds.get(),
                          .vibrations = screen->vibrations.get(),
                          .instructions_shown = true,
                          .round_secs = screen->round_secs.get(),
                          .tilt = screen->tilt.get()};
        qel_reactive::untrack([&] {
            {
                auto writing = screen->play.borrow_mut();
                writing->round_secs = settings.round_secs;
                writing->tilt = settings.tilt;
            }
            store_settings(settings);
        });
    });
    gamekit::register_pause_hook(kSettingsKey, gamekit::hook_of([screen] { screen->pause_hook(); }));

    gamekit::screen::Page parts;
    parts.background = kPageBackground;
    parts.content.push_back(gamekit::decorate::shown_while(
        [screen] { return screen->phase.get() == static_cast<std::uint8_t>(Phase::Decks); },
        [screen] { return deck_list_page(screen); }));
    parts.content.push_back(gamekit::decorate::shown_while(
        [screen] {
            std::uint8_t value = screen->phase.get();
            return value >= static_cast<std::uint8_t>(Phase::Ready) &&
                   value <= static_cast<std::uint8_t>(Phase::RoundOver);
        },
        [screen] { return play_page(screen); }));
    parts.content.push_back(gamekit::decorate::shown_while(
        [screen] { return screen->phase.get() == static_cast<std::uint8_t>(Phase::Results); },
        [screen] { return results_card(screen); }));
    parts.wants_frames = [screen] { return screen->needs_ticks(); };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& frame) {
        // The round clock follows the wall clock, however slow the frames; only a time that is not
        // a number or runs backwards counts as none.
        double dt = frame.delta.as_seconds();
        if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
        return qel_reactive::untrack([&] { return screen->tick(dt); });
    };
    parts.card = [screen] { return screen->overlay.get(); };
    parts.card_for = [screen](std::uint8_t value) { return overlay_card(screen, static_cast<Overlay>(value)); };
    parts.board_focus = screen->canvas_focused;
    parts.card_key = [screen](const qel_core::NativeEvent& event) {
        const auto* key = event.as<qel_core::event::Key>();
        if (event.kind != qel_core::EventKind::Key || key == nullptr) return;
        if (key->phase == qel_core::event::KeyPhase::Released) return;
        qel_reactive::untrack([&] { screen->on_key(key->name); });
    };
    return gamekit::screen::page(std::move(parts));
}

BoxedPiece home_tile() {
    return gamekit::decorate::canvas_of([](qel_pieces::canvas::Painter& painter, double width, double height) {
        draw_home_tile(painter, width, height, qel_localization_ui::resolve(text("ch_preview_word")));
    });
}

bool reset_records() {
    bool removed = gamekit::remove_save(kRecordsKey);
    gamekit::notify_reset(kRecordsKey);
    return removed;
}

}  // namespace charades
