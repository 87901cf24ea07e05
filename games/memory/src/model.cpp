#include "memory/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "gamekit/random.hpp"

namespace memory {

namespace {

constexpr std::uint32_t kCounterMax = std::numeric_limits<std::uint32_t>::max();

void count_up(std::uint32_t& counter) {
    if (counter != kCounterMax) ++counter;
}

// A frame time the timer may add: finite and not below zero (negative zero adds nothing).
bool usable(double dt) { return std::isfinite(dt) && dt >= 0.0; }

}  // namespace

std::uint64_t xorshift_step(std::uint64_t& state) { return gamekit::random::draw(state); }

Match Match::create(std::uint64_t requested_players, std::uint64_t seed) {
    Match match;
    match.players = requested_players == 0 ? 1 : std::min(requested_players, kMaxPlayers);
    match.rng = seed | 1;
    const std::uint64_t left_out = xorshift_step(match.rng) % kFaces;
    std::size_t card = 0;
    for (std::uint8_t face = 0; face < kFaces; ++face) {
        if (face == left_out) continue;
        match.cells[card++] = face;
        match.cells[card++] = face;
    }
    for (std::size_t i = kCards - 1; i >= 1; --i) {
        const std::size_t j = static_cast<std::size_t>(xorshift_step(match.rng) % (i + 1));
        std::swap(match.cells[i], match.cells[j]);
    }
    return match;
}

std::size_t Match::seats() const {
    return players >= 2 && players <= kMaxPlayers ? static_cast<std::size_t>(players) : 2;
}

bool Match::reveal(std::uint64_t card) {
    if (card >= kCards || finished || second || matched[card] || first == card) return false;
    seen[card] = true;
    if (!first) {
        first = card;
        return true;
    }
    count_up(moves);
    const std::uint64_t other = *first;
    if (cells[card] == cells[other]) {
        matched[card] = true;
        matched[other] = true;
        ++scores[turn];
        first.reset();
        finished = std::all_of(matched.begin(), matched.end(), [](bool m) { return m; });
        return true;
    }
    second = card;
    wait = 0.0;
    return true;
}

std::optional<std::uint64_t> Match::tick(double dt) {
    if (finished) return std::nullopt;
    if (second) {
        if (!usable(dt)) return std::nullopt;
        wait += dt;
        if (wait >= kMismatchTime) {
            first.reset();
            second.reset();
            wait = 0.0;
            turn = (turn + 1) % seats();
        }
        return std::nullopt;
    }
    if (!computer_turn() || !usable(dt)) return std::nullopt;
    wait += dt;
    if (wait < kComputerPause) return std::nullopt;
    wait = 0.0;
    std::optional<std::uint64_t> card = choose_computer_card();
    if (card && reveal(*card)) return card;
    return std::nullopt;
}

std::optional<std::uint64_t> Match::choose_computer_card() {
    const CardList candidates = face_down_cells();
    if (first) {
        for (std::uint64_t card : candidates) {
            if (seen[card] && cells[card] == cells[*first]) return card;
        }
    } else {
        for (std::uint64_t p : candidates) {
            if (!seen[p]) continue;
            for (std::uint64_t q : candidates) {
                if (q != p && seen[q] && cells[q] == cells[p]) return p;
            }
        }
    }
    CardList unseen;
    for (std::uint64_t card : candidates) {
        if (!seen[card]) unseen.push_back(card);
    }
    const CardList& pool = unseen.empty() ? candidates : unseen;
    if (pool.empty()) return std::nullopt;
    return pool[static_cast<std::size_t>(xorshift_step(rng) % pool.size())];
}

void Match::record_result() {
    if (!finished || recorded) return;
    const SeatList leading = leaders();
    if (leading.size() == 1) count_up(round_wins[leading[0]]);
    recorded = true;
}

SeatList Match::leaders(std::uint32_t best, std::size_t n) const {
    SeatList result;
    for (std::size_t seat = 0; seat < std::min(n, kMaxSeats); ++seat) {
        if (scores[seat] == best) result.push_back(seat);
    }
    return result;
}

std::uint32_t Match::best_score() const {
    std::uint32_t best = 0;
    for (std::size_t seat = 0; seat < seats(); ++seat) best = std::max(best, scores[seat]);
    return best;
}

CardList Match::face_down_cells() const {
    CardList result;
    for (std::uint64_t card = 0; card < kCards; ++card) {
        if (!matched[card] && first != card) result.push_back(card);
    }
    return result;
}

bool Match::is_valid() const {
    if (players < 1 || players > kMaxPlayers || turn >= seats()) return false;
    if (!std::isfinite(wait) || wait < 0.0 || wait > kMismatchTime) return false;
    if ((first && *first >= kCards) || (second && *second >= kCards)) return false;

    std::array<std::uint32_t, kFaces> on_cards{};
    std::array<std::uint32_t, kFaces> matched_cards{};
    for (std::size_t card = 0; card < kCards; ++card) {
        if (cells[card] >= kFaces) return false;
        ++on_cards[cells[card]];
        if (matched[card]) ++matched_cards[cells[card]];
    }
    for (std::size_t face = 0; face < kFaces; ++face) {
        if (on_cards[face] != 0 && on_cards[face] != 2) return false;
        if (matched_cards[face] != 0 && matched_cards[face] != on_cards[face]) return false;
    }

    if (first && matched[*first]) return false;
    if (second) {
        if (!first || *second == *first || cells[*second] == cells[*first] || matched[*second]) return false;
    }

    std::uint64_t score_sum = 0;
    for (std::uint32_t score : scores) {
        if (score > kPairs) return false;
        score_sum += score;
    }
    const auto matched_count = static_cast<std::uint64_t>(std::count(matched.begin(), matched.end(), true));
    if (2 * score_sum != matched_count) return false;
    return finished == (matched_count == kCards);
}

}  // namespace memory
