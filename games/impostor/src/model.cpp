#include "impostor/model.hpp"

#include "gamekit/frame_step.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

namespace impostor {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::vector<const Category*> eligible_categories(const std::vector<Category>& words, const Settings& settings) {
    std::vector<const Category*> eligible;
    for (const Category& category : words) {
        if (!category.words.empty() && contains(settings.enabled, category.id)) eligible.push_back(&category);
    }
    return eligible;
}

Game Game::new_game(std::uint64_t home_players, std::uint64_t seed) {
    Game game;
    game.count = std::clamp(home_players, kMinPlayers, kMaxPlayers);
    game.selected_players = home_players;
    game.names.assign(game.count, std::string());
    game.scores.assign(game.count, 0);
    game.seed = seed == 0 ? 1 : seed;
    return game;
}

std::uint32_t Game::draw() {
    seed = seed * kMultiplier + kIncrement;
    return static_cast<std::uint32_t>(seed >> 32);
}

bool Game::start_round(const std::vector<Category>& words, const Settings& settings) {
    std::vector<const Category*> eligible = eligible_categories(words, settings);
    if (eligible.empty()) return false;
    const Category& chosen = *eligible[draw() % eligible.size()];
    std::size_t index = draw() % chosen.words.size();
    if (chosen.words.size() >= 2 && chosen.words[index] == previous_word) index = (index + 1) % chosen.words.size();
    word = chosen.words[index];
    previous_word = word;
    category = chosen.title;

    std::vector<std::uint64_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    for (std::uint64_t k = count - 1; k >= 1; --k) std::swap(order[k], order[draw() % (k + 1)]);
    std::uint64_t wanted = std::min(std::clamp<std::uint64_t>(settings.roles, 1, 2), count - 1);
    impostors.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(wanted));

    turn = 0;
    ++round;
    caught = false;
    seen = false;
    holding = false;
    phase = Phase::Reveal;
    hold_time = 0;
    reveal_progress = 0;
    return true;
}

bool Game::vote(std::uint64_t player) {
    if (phase != Phase::Voting || player >= count || !has_round()) return false;
    caught = is_impostor(player);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (is_impostor(i) != caught) ++scores[i];
    }
    phase = Phase::Result;
    return true;
}

void Game::press() {
    if (!has_round()) return;
    holding = true;
    hold_time = 0;
}

void Game::release() {
    holding = false;
    hold_time = 0;
    reveal_progress = 0;
}

bool Game::advance_hold(double dt) {
    if (phase != Phase::Reveal || !holding) return false;
    double step = gamekit::frame_step(dt);
    hold_time += step;
    reveal_progress = std::min(1.0, reveal_progress + kRevealRate * step);
    if (hold_time >= kSeenAfter && !seen) {
        seen = true;
        return true;
    }
    return false;
}

bool Game::pass_device() {
    if (phase != Phase::Reveal || !seen || holding || !has_round()) return false;
    cancel_hold();
    seen = false;
    if (++turn >= count) {
        turn = 0;
        phase = Phase::Discussion;
    }
    return true;
}

void Game::finish_discussion() { phase = Phase::Voting; }

void Game::set_player_count(std::uint64_t players, const std::vector<Category>& words, const Settings& settings) {
    count = std::clamp(players, kMinPlayers, kMaxPlayers);
    names.resize(count);
    scores.resize(count, 0);
    // Without a new round the old one may name players that are gone: keep it only while it fits.
    if (!start_round(words, settings)) {
        if (turn >= count) turn = 0;
        std::erase_if(impostors, [this](std::uint64_t i) { return i >= count; });
    }
}

void Game::cancel_hold() {
    holding = false;
    hold_time = 0;
    reveal_progress = 0;
}

bool Game::is_impostor(std::uint64_t player) const { return contains(impostors, player); }

std::vector<std::uint64_t> Game::winners() const {
    std::vector<std::uint64_t> winners;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (is_impostor(i) != caught) winners.push_back(i);
    }
    return winners;
}

Game Game::snapshot() const {
    Game stored = *this;
    stored.cancel_hold();
    return stored;
}

}  // namespace impostor
