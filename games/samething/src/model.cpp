#include "samething/model.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "qel/panic.hpp"

namespace samething {

namespace {

template <class List>
void shuffle_with(Game& game, List& list) {
    for (std::size_t i = list.size() - 1; i >= 1; --i) {
        std::size_t j = game.next_below(i + 1);
        std::swap(list[i], list[j]);
    }
}

bool within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

Game Game::create(std::uint64_t players, std::uint64_t seed) {
    Game game;
    game.humans = std::clamp<std::uint64_t>(players, 1, 2);
    game.difficulty = 1;
    game.seed = seed;
    game.deal();
    return game;
}

Game Game::again(const Game& previous, std::uint64_t players, std::uint64_t seed) {
    Game game = create(players, seed);
    game.difficulty = std::min<std::uint64_t>(previous.difficulty, 2);
    game.cpu_wait = game.draw_wait();
    return game;
}

std::uint64_t Game::next_below(std::uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 32) % n;
}

double Game::draw_wait() {
    double base = kComputerWait[std::min<std::uint64_t>(difficulty, 2)];
    return base + static_cast<double>(next_below(250)) / 100.0;
}

void Game::deal() {
    std::array<std::uint8_t, kPictures> pictures{};
    std::iota(pictures.begin(), pictures.end(), std::uint8_t{0});
    shuffle_with(*this, pictures);
    answer = pictures[7];
    std::copy_n(pictures.begin(), kSlots, cards[0].begin());
    std::copy_n(pictures.begin() + 7, kSlots, cards[1].begin());
    shuffle_with(*this, cards[0]);
    shuffle_with(*this, cards[1]);
    deal_age = 0;
    cooldown = {0, 0};
    misses = {std::nullopt, std::nullopt};
    cpu_wait = draw_wait();
}

Outcome Game::pick(std::uint64_t player, std::uint64_t slot) {
    if (player > 1 || slot >= kSlots) return Outcome::Nothing;
    if (is_over() || reveal > 0 || cooldown[player] > 0) return Outcome::Nothing;
    if (cards[player][slot] == answer) {
        ++scores[player];
        last = player;
        reveal = kRevealTime;
        return Outcome::Right;
    }
    std::uint64_t other = 1 - player;
    ++scores[other];
    last = other;
    misses[player] = slot;
    cooldown[player] = kLockOut;
    return Outcome::Wrong;
}

Outcome Game::tick(double dt) {
    if (is_over()) return Outcome::Nothing;
    deal_age = std::min(deal_age + dt, kMaxDealAge);
    for (double& left : cooldown) left = std::max(left - dt, 0.0);
    if (reveal > 0) {
        reveal = std::max(reveal - dt, 0.0);
        if (reveal == 0) deal();
        return Outcome::Nothing;
    }
    if (humans != 1) return Outcome::Nothing;
    cpu_wait -= dt;
    if (cpu_wait > 0) return Outcome::Nothing;
    std::uint64_t roll = next_below(100);
    const Card& own = cards[1];
    auto found = std::find(own.begin(), own.end(), answer);
    if (found == own.end()) qel::panic("dealt cards share their answer");
    auto right = static_cast<std::uint64_t>(found - own.begin());
    std::uint64_t chosen = right;
    if (roll < kComputerErrors[std::min<std::uint64_t>(difficulty, 2)]) chosen = (right + 1 + next_below(7)) % kSlots;
    cpu_wait = draw_wait();
    if (cooldown[1] > 0) return Outcome::Nothing;
    return pick(1, chosen);
}

void Game::set_difficulty(std::uint64_t d) {
    if (humans != 1 || d > 2) return;
    difficulty = d;
    cpu_wait = draw_wait();
}

bool Game::wants_frames() const {
    return is_over() || humans == 1 || reveal > 0 || cooldown[0] > 0 || cooldown[1] > 0 || deal_age < kDealIn;
}

bool Game::is_valid() const {
    if (humans < 1 || humans > 2 || difficulty > 2 || last > 1) return false;
    if (scores[0] > kWinningScore || scores[1] > kWinningScore) return false;
    if (scores[0] == kWinningScore && scores[1] == kWinningScore) return false;
    for (const Card& card : cards) {
        for (std::size_t i = 0; i < kSlots; ++i) {
            if (card[i] >= kPictures) return false;
            if (std::find(card.begin() + static_cast<std::ptrdiff_t>(i) + 1, card.end(), card[i]) != card.end())
                return false;
        }
    }
    auto on = [](const Card& card, std::uint8_t picture) {
        return std::find(card.begin(), card.end(), picture) != card.end();
    };
    if (!on(cards[0], answer) || !on(cards[1], answer)) return false;
    auto shared = std::count_if(cards[0].begin(), cards[0].end(), [&](std::uint8_t p) { return on(cards[1], p); });
    if (shared != 1) return false;
    for (const auto& miss : misses) {
        if (miss && *miss > 7) return false;
    }
    // NaN fails every comparison, so `within` refuses it.
    if (!within(cooldown[0], 0, kLockOut) || !within(cooldown[1], 0, kLockOut)) return false;
    if (!within(reveal, 0, kRevealTime) || !within(deal_age, 0, kMaxDealAge)) return false;
    return std::isfinite(cpu_wait);
}

std::vector<std::size_t> winners(const Game& game) {
    std::uint8_t best = std::max(game.scores[0], game.scores[1]);
    std::vector<std::size_t> result;
    for (std::size_t p = 0; p < 2; ++p) {
        if (game.scores[p] == best) result.push_back(p);
    }
    return result;
}

}  // namespace samething
