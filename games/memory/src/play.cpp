#include "memory/play.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gamekit/frame_step.hpp"

namespace memory {

namespace {

// The board keeps this margin on its tighter side; its cells never grow beyond kMaxSide.
constexpr double kMargin = 12;
constexpr double kMaxSide = 120;
constexpr double kColumns = 4;
constexpr double kRows = 8;

double move_toward(double value, double target, double most) {
    if (value < target) return std::fmin(value + most, target);
    return std::fmax(value - most, target);
}

Reaction redraw() {
    Reaction reaction;
    reaction.redraw = true;
    return reaction;
}

Reaction switch_to(Phase phase) {
    Reaction reaction;
    reaction.phase = phase;
    return reaction;
}

}  // namespace

CardPosition card_position(std::uint64_t card) {
    if (card < 3) return {static_cast<double>(card) + 0.5, 0};
    if (card < 27) return {static_cast<double>((card - 3) % 4), static_cast<double>(1 + (card - 3) / 4)};
    return {static_cast<double>(card - 27) + 0.5, 7};
}

Layout Layout::of(double width, double height) {
    const double across = (width - kMargin) / kColumns;
    const double down = (height - kMargin) / kRows;
    double side = std::isnan(across) ? down : std::isnan(down) ? across : std::fmin(across, down);
    side = std::isnan(side) ? 0 : std::clamp(side, 0.0, kMaxSide);
    return {side, (width - kColumns * side) / 2, (height - kRows * side) / 2};
}

Rect Layout::cell(std::uint64_t card) const {
    const CardPosition at = card_position(card);
    return {x0 + at.column * side, y0 + at.row * side, side, side};
}

std::optional<std::uint64_t> Layout::hit(double x, double y) const {
    if (!(side > 0)) return std::nullopt;
    for (std::uint64_t card = 0; card < kCards; ++card) {
        const Rect r = cell(card);
        if (r.x <= x && x < r.x + side && r.y <= y && y < r.y + side) return card;
    }
    return std::nullopt;
}

std::size_t selection_left(std::size_t selection) { return (selection + kCards - 1) % kCards; }
std::size_t selection_right(std::size_t selection) { return (selection + 1) % kCards; }
std::size_t selection_up(std::size_t selection) { return (selection + kCards - 4) % kCards; }
std::size_t selection_down(std::size_t selection) { return (selection + 4) % kCards; }

Play Play::opened(Match match) {
    Play play;
    play.match = std::move(match);
    for (std::size_t card = 0; card < kCards; ++card) {
        if (play.match.matched[card]) play.collect[card] = kCollectGone;
    }
    return play;
}

Opening open_match(std::optional<Match> stored, std::uint64_t home_count, std::uint64_t seed, bool instructions_shown) {
    const std::uint64_t clamped = std::clamp<std::uint64_t>(home_count, 1, kMaxPlayers);
    Opening opening;
    opening.kept = stored && stored->is_valid() && stored->players == clamped;
    opening.match = opening.kept ? std::move(*stored) : Match::create(home_count, seed);
    if (!opening.kept) {
        opening.return_phase = Phase::Playing;
    } else {
        opening.return_phase = opening.match.finished ? Phase::Result : Phase::Paused;
    }
    opening.phase = instructions_shown ? opening.return_phase : Phase::Instructions;
    opening.match.record_result();
    return opening;
}

Reaction new_match(Play& play, Phase phase, std::uint64_t seed) {
    const std::array<std::uint32_t, kMaxSeats> series =
        phase == Phase::Result ? play.match.round_wins : std::array<std::uint32_t, kMaxSeats>{};
    play.match = Match::create(play.match.players, seed);
    play.match.round_wins = series;
    play.selection = 0;
    play.flip.fill(0);
    play.collect.fill(0);
    play.celebration = 0;
    Reaction reaction;
    reaction.sounds.push_back(kFlipSound);
    reaction.phase = Phase::Playing;
    reaction.redraw = true;
    return reaction;
}

gamekit::SoundEffect after_reveal(Play& play, std::uint64_t card, std::optional<std::uint64_t> first_before,
                                  const std::array<std::uint32_t, kMaxSeats>& scores_before) {
    Match& match = play.match;
    if (first_before && match.matched[card]) {
        play.collector[card] = static_cast<std::size_t>(match.turn);
        play.collector[*first_before] = static_cast<std::size_t>(match.turn);
    }
    match.record_result();
    if (match.second) return kFlipSound;
    return match.scores != scores_before ? kPairSound : kFlipSound;
}

Reaction play_card(Play& play, Phase phase, std::uint64_t card) {
    if (phase != Phase::Playing || play.match.computer_turn()) return {};
    const std::optional<std::uint64_t> first_before = play.match.first;
    const std::array<std::uint32_t, kMaxSeats> scores_before = play.match.scores;
    if (!play.match.reveal(card)) return {};
    Reaction reaction = redraw();
    reaction.sounds.push_back(after_reveal(play, card, first_before, scores_before));
    return reaction;
}

Reaction tap(Play& play, Phase phase, double x, double y) {
    const std::optional<std::uint64_t> card = Layout::of(play.board_width, play.board_height).hit(x, y);
    if (!card) return {};
    play.keyboard_mode = false;
    play.selection = static_cast<std::size_t>(*card);
    Reaction reaction = play_card(play, phase, *card);
    reaction.redraw = true;
    return reaction;
}

Reaction press_key(Play& play, Phase phase, std::string_view name) {
    if (phase == Phase::Paused && name == "Escape") return switch_to(Phase::Playing);
    if (phase != Phase::Playing) return {};
    play.keyboard_mode = true;
    const std::size_t at = play.selection;
    Reaction reaction;
    if (name == "ArrowLeft") {
        play.selection = selection_left(at);
    } else if (name == "ArrowRight") {
        play.selection = selection_right(at);
    } else if (name == "ArrowUp") {
        play.selection = selection_up(at);
    } else if (name == "ArrowDown") {
        play.selection = selection_down(at);
    } else if (name == "Enter" || name == "Return" || name == " " || name == "Space") {
        reaction = play_card(play, phase, at);
    } else if (name == "Escape" || name == "p" || name == "P") {
        reaction.phase = Phase::Paused;
    } else {
        // Tab, Home or a letter: the highlight shows at the next redraw.
        return {};
    }
    reaction.redraw = true;
    return reaction;
}

bool needs_animation(const Play& play, Phase phase) {
    if (phase != Phase::Playing) return false;
    const Match& match = play.match;
    if (match.finished || match.second || match.computer_turn()) return true;
    for (std::size_t card = 0; card < kCards; ++card) {
        const double target = match.matched[card] || match.first == card ? 1.0 : 0.0;
        if (std::fabs(play.flip[card] - target) > 0.001) return true;
        if (match.matched[card] && play.collect[card] < kCollectGone) return true;
    }
    return false;
}

Reaction animate_frame(Play& play, Phase phase, double dt) {
    if (!needs_animation(play, phase)) return {};
    Reaction reaction = redraw();
    Match& match = play.match;

    const std::optional<std::uint64_t> first_before = match.first;
    const std::array<std::uint32_t, kMaxSeats> scores_before = match.scores;
    if (const std::optional<std::uint64_t> card = match.tick(dt)) {
        reaction.sounds.push_back(after_reveal(play, *card, first_before, scores_before));
    }

    const double step = gamekit::frame_step(dt);
    bool collect_due = false;
    for (std::size_t card = 0; card < kCards; ++card) {
        if (match.matched[card]) {
            play.flip[card] = move_toward(play.flip[card], 1.0, kFlipSpeed * step);
            const double clock = play.collect[card];
            play.collect[card] = std::fmin(clock + step, kCollectGone);
            if (clock < kCollectRest && clock + step >= kCollectRest) collect_due = true;
        } else {
            const bool up = match.first == card || match.second == card;
            play.flip[card] = move_toward(play.flip[card], up ? 1.0 : 0.0, kFlipSpeed * step);
        }
    }
    if (collect_due) reaction.sounds.push_back(kCollectSound);

    if (match.finished) {
        play.celebration += step;
        if (play.celebration >= kResultDelay) {
            reaction.sounds.push_back(kPairSound);
            reaction.phase = Phase::Result;
        }
    }
    return reaction;
}

std::optional<std::size_t> status_player(const Match& match) {
    if (match.finished) return std::nullopt;
    return static_cast<std::size_t>(match.turn);
}

}  // namespace memory
