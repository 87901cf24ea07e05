#include "charades/round.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace charades {

namespace {

bool in_play_phases(Phase phase) {
    return phase == Phase::Ready || phase == Phase::Countdown || phase == Phase::Playing;
}

Effects with_sound(Sound sound) {
    Effects effects;
    effects.sounds.push_back(sound);
    return effects;
}

}  // namespace

RoundKey round_key(std::string_view name) {
    if (name == " " || name == "Space") return RoundKey::Space;
    if (name == "Enter" || name == "Return") return RoundKey::Enter;
    if (name == "ArrowDown") return RoundKey::ArrowDown;
    if (name == "ArrowUp") return RoundKey::ArrowUp;
    if (name == "Backspace") return RoundKey::Backspace;
    if (name == "Escape") return RoundKey::Escape;
    return RoundKey::Other;
}

void Effects::merge(Effects other) {
    sounds.insert(sounds.end(), other.sounds.begin(), other.sounds.end());
    store_round = store_round || other.store_round;
    focus_canvas = focus_canvas || other.focus_canvas;
    drop_samples = drop_samples || other.drop_samples;
    card_changed = card_changed || other.card_changed;
}

Play open_play(std::string_view code, const Settings& settings, Records records, Rotation rotation) {
    Play play;
    play.deck_code = code;
    play.decks = load_decks(code);
    play.round_secs = settings.round_secs;
    play.tilt = settings.tilt;
    play.records = std::move(records);
    play.rotation = std::move(rotation);
    if (!settings.instructions_shown) play.overlay = Overlay::InstructionsCard;
    return play;
}

const Deck* Play::find_deck(std::string_view id) const {
    auto found = std::find_if(decks.begin(), decks.end(), [&](const Deck& deck) { return deck.id == id; });
    return found == decks.end() ? nullptr : &*found;
}

std::string Play::current_card() const {
    if (!round) return {};
    const std::string* card = round->current();
    return card ? *card : std::string();
}

Effects Play::start_deck(std::string_view id, std::uint64_t round_seed) {
    const Deck* found = find_deck(id);
    if (found == nullptr) return {};
    Deck copy = *found;
    std::vector<std::size_t> order = deal_order(rotation, deck_code, copy.id, copy.card_count(), round_seed);
    Round fresh;
    fresh.cards.reserve(order.size());
    for (std::size_t index : order) fresh.cards.push_back(copy.words[index]);
    fresh.dealt = fresh.cards.empty() ? 0 : 1;
    fresh.round_length = static_cast<double>(round_secs);
    round = std::move(fresh);
    deck = std::move(copy);
    seed = round_seed;
    new_best = false;
    tilt_active = tilt && motion_available;
    detector = TiltDetector{};
    banner_word.clear();
    banner = Banner::None;
    banner_left = 0;
    steady_time = 0;
    countdown_shown = 0;
    motion_seen = false;
    quadrant = 0;
    motion_hold_take();
    if (motion_hold) motion_hold_release();
    motion_hold = true;
    phase_time = 0;
    phase = Phase::Ready;
    Effects effects = with_sound(Sound::Select);
    effects.drop_samples = true;
    effects.focus_canvas = true;
    return effects;
}

Effects Play::start_countdown() {
    countdown_shown = 4;
    phase_time = 0;
    phase = Phase::Countdown;
    // The keys play the round from here on, however Start was given (a button keeps the focus).
    Effects effects;
    effects.focus_canvas = true;
    return effects;
}

Effects Play::start_play() {
    detector.neutral = detector.has_vector ? std::clamp(detector.pitch(), -kUpright, kUpright) : 0;
    detector.steady = 0;
    detector.armed = true;
    phase_time = 0;
    phase = Phase::Playing;
    Effects effects = with_sound(Sound::Start);
    effects.card_changed = true;
    return effects;
}

Effects Play::answer(bool passed) {
    if (phase != Phase::Playing || overlay != Overlay::None || banner != Banner::None || !round) return {};
    std::string word = current_card();
    if (!round->answer(passed)) return {};
    banner = passed ? Banner::Pass : Banner::Correct;
    banner_left = kBannerTime;
    banner_word = std::move(word);
    Effects effects = with_sound(passed ? Sound::Pass : Sound::Correct);
    effects.card_changed = true;
    effects.focus_canvas = true;
    return effects;
}

Effects Play::round_over() {
    phase_time = 0;
    phase = Phase::RoundOver;
    return with_sound(Sound::TimeUp);
}

Effects Play::finish_round() {
    if (!round) return {};
    Effects effects;
    if (deck) {
        std::uint32_t correct = round->correct();
        bool raised = records.record_round(deck->id, correct);
        new_best = correct > 0 && raised;
        advance_rotation(rotation, deck_code, deck->id, deck->card_count(), seed, round->dealt);
    }
    effects.store_round = true;
    release_hold();
    banner = Banner::None;
    banner_left = 0;
    effects.merge(set_overlay(Overlay::None));
    phase_time = 0;
    phase = Phase::Results;
    effects.sounds.push_back(Sound::Results);
    return effects;
}

Effects Play::back_to_decks() {
    release_hold();
    round.reset();
    Effects effects = set_overlay(Overlay::None);
    phase_time = 0;
    phase = Phase::Decks;
    return effects;
}

Effects Play::set_overlay(Overlay value) {
    overlay = value;
    Effects effects;
    if (value == Overlay::None) {
        effects.drop_samples = true;
        effects.focus_canvas = true;
    }
    return effects;
}

Effects Play::pause() {
    if (overlay != Overlay::None || !in_play_phases(phase)) return {};
    overlay = Overlay::PauseMenu;
    return {};
}

Effects Play::open_card(Overlay card) {
    return_overlay = overlay;
    return set_overlay(card);
}

Effects Play::close_card() {
    Overlay value = std::exchange(return_overlay, Overlay::None);
    return set_overlay(value);
}

Effects Play::end_round() { return phase == Phase::Playing ? finish_round() : back_to_decks(); }

Effects Play::on_key(RoundKey key) {
    if (key == RoundKey::Escape && overlay == Overlay::PauseMenu) return set_overlay(Overlay::None);
    if (overlay != Overlay::None) return {};
    switch (phase) {
        case Phase::Ready:
            if (key == RoundKey::Space || key == RoundKey::Enter) return start_countdown();
            if (key == RoundKey::Escape) return pause();
            break;
        case Phase::Playing:
            if (key == RoundKey::Space || key == RoundKey::Enter || key == RoundKey::ArrowDown) return answer(false);
            if (key == RoundKey::ArrowUp || key == RoundKey::Backspace) return answer(true);
            if (key == RoundKey::Escape) return pause();
            break;
        case Phase::Countdown:
            if (key == RoundKey::Escape) return pause();
            break;
        case Phase::Decks:
        case Phase::RoundOver:
        case Phase::Results:
            break;
    }
    return {};
}

bool Play::needs_ticks() const {
    if (overlay != Overlay::None) return false;
    return phase == Phase::Countdown || phase == Phase::Playing || phase == Phase::RoundOver ||
           (phase == Phase::Ready && tilt_active);
}

Effects Play::tick(double dt, std::span<const Vec3> samples) {
    if (!needs_ticks()) return {};
    phase_time += dt;
    std::vector<Gesture> gestures;
    if (tilt_active) {
        double share = samples.empty() ? 0 : dt / static_cast<double>(samples.size());
        for (Vec3 sample : samples) {
            Gesture gesture = detector.feed(sample, share);
            if (gesture != Gesture::None) gestures.push_back(gesture);
        }
        if (!samples.empty()) {
            motion_seen = true;
            const Vec3& v = detector.vector;
            if (detector.has_vector && std::hypot(v.x, v.y) >= 0.5) {
                if (std::fabs(v.y) >= std::fabs(v.x)) {
                    quadrant = v.y < 0 ? 0 : 2;
                } else {
                    quadrant = v.x < 0 ? 1 : 3;
                }
            }
        }
    }
    Effects effects;
    switch (phase) {
        case Phase::Ready: {
            if (!tilt_active) break;
            if (phase_time >= kMotionWait && !motion_seen) tilt_active = false;
            if (detector.has_vector && std::fabs(detector.pitch()) <= kUpright) {
                steady_time += dt;
                if (steady_time >= kSteadyStart) effects.merge(start_countdown());
            } else {
                steady_time = 0;
            }
            break;
        }
        case Phase::Countdown: {
            double remaining = kCountdown - phase_time;
            if (remaining <= 0) {
                effects.merge(start_play());
                break;
            }
            auto shown = static_cast<std::uint32_t>(std::ceil(remaining));
            if (shown < countdown_shown) {
                countdown_shown = shown;
                effects.sounds.push_back(Sound::Tick);
            }
            break;
        }
        case Phase::Playing: {
            if (banner != Banner::None) {
                banner_left -= dt;
                if (banner_left <= 0) {
                    banner = Banner::None;
                    banner_left = 0;
                }
            }
            if (banner == Banner::None) {
                for (Gesture gesture : gestures) {
                    effects.merge(answer(gesture == Gesture::Pass));
                    if (banner != Banner::None) break;
                }
            }
            if (!round) break;
            double before = std::max(round->round_length - round->elapsed, 0.0);
            bool played_clock = false;
            if (before > 0) {
                round->elapsed += std::max(dt, 0.0);
                double after = std::max(round->round_length - round->elapsed, 0.0);
                if (after <= 0) {
                    effects.merge(round_over());
                    break;
                }
                if (std::ceil(after) < std::ceil(before) && std::ceil(after) <= 10) {
                    effects.sounds.push_back(Sound::Clock);
                    played_clock = true;
                }
            }
            if (played_clock) break;
            // The last answer's banner is seen in full before the round ends.
            if ((before <= 0 || round->out_of_cards()) && banner == Banner::None) effects.merge(round_over());
            break;
        }
        case Phase::RoundOver:
            if (phase_time >= kRoundOverTime) effects.merge(finish_round());
            break;
        case Phase::Decks:
        case Phase::Results:
            break;
    }
    return effects;
}

void Play::reset_records() { records = Records{}; }

void Play::release_hold() {
    if (!motion_hold) return;
    motion_hold_release();
    motion_hold = false;
}

}  // namespace charades
