#include "fruitduel/model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fruitduel/decoy.hpp"
#include "fruitduel/geometry.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/random.hpp"

namespace fruitduel {

namespace {

// By difficulty: the shortest an untouched item stays with one human, the computer's reaction
// band, and how far its decisions spread above even odds.
struct Level {
    double shortest_item;
    double reaction_low;
    double reaction_high;
    double decision_spread;
};
constexpr std::array<Level, 3> kLevels = {{
    {2.0, 0.1, 0.4, 0.2},
    {1.0, 0.4, 0.7, 0.3},
    {0.5, 0.7, 1.0, 0.4},
}};

const Level& level_of(std::uint64_t difficulty) { return kLevels[std::min<std::uint64_t>(difficulty, 2)]; }

bool finite_below(Vec2 v, double limit) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::abs(v.x) < limit && std::abs(v.y) < limit;
}

}  // namespace

Game Game::new_match(std::uint64_t players, std::uint64_t seed) {
    Game game;
    game.humans = std::clamp<std::uint64_t>(players, 1, kMaxPlayers);
    game.count = std::max<std::uint64_t>(game.humans, 2);
    game.seed = seed == 0 ? 1 : seed;
    game.next_item();
    return game;
}

Game new_game(std::uint64_t players, std::uint64_t seed, std::uint64_t difficulty) {
    Game game = Game::new_match(players, seed);
    game.difficulty = difficulty;
    game.next_item();
    return game;
}

double Game::draw_fraction() { return gamekit::random::fraction(gamekit::random::draw(seed)); }

void Game::next_item() {
    std::uint64_t kinds = item <= 5 ? 5 : 6;
    auto k = static_cast<std::uint64_t>(draw_fraction() * static_cast<double>(kinds));
    // Skipping the current kind: the same item never comes twice in a row.
    item = k < item ? k : k + 1;
    item_age = 0;
    item_angle = std::floor(draw_fraction() * 360);
    split_offset = {0, 0};
    const Level& level = level_of(difficulty);
    double shortest = humans == 1 ? level.shortest_item : 1.0;
    item_duration = shortest + (3 - shortest) * draw_fraction();
    first.reset();
    played = {};
    reset_in = 0;
    split_age = -1;
    split_rotation = 0;

    // The computer answers faster the further the human is ahead.
    double lead = (static_cast<double>(scores[0]) - static_cast<double>(scores[1])) / 5;
    double o = std::clamp((lead + 1) / 2, 0.0, 1.0);
    double skill = level.reaction_low + o * (level.reaction_high - level.reaction_low);
    cpu_wait = 0.75 - 0.45 * skill + (draw_fraction() - 0.5) * 0.1;
    double p = 0.5 + draw_fraction() * level.decision_spread;
    bool right = p > draw_fraction();
    cpu_will_tap = is_decoy(item) ? !right : right;
}

bool Game::is_valid() const {
    if (humans < 1 || humans > kMaxPlayers || count != std::max<std::uint64_t>(humans, 2)) return false;
    if (difficulty > 2 || item > 5) return false;
    if (std::any_of(scores.begin(), scores.end(), [](std::uint32_t s) { return s > kWinningScore; })) return false;
    if (first && *first >= count) return false;
    for (const Sword& sword : swords) {
        if (!std::isfinite(sword.age) || sword.age < 0) return false;
        if (!std::isfinite(sword.hit_age) || sword.hit_age < 0 || sword.hit_age > sword.age) return false;
        if (!finite_below(sword.contact, 10000)) return false;
    }
    if (!finite_below(split_offset, 10000)) return false;
    for (double clock : {item_age, item_duration, reset_in, split_age, split_rotation, cpu_wait, accumulator}) {
        if (!std::isfinite(clock)) return false;
    }
    return true;
}

Corners corners(double width, double height) {
    // A height that is not a number leaves the width's unit.
    double e = std::fmax(std::fmin(0.13 * width, 0.065 * height), 32.0);
    return {.unit = e,
            .centres = {{{width - 1.12 * e, height - 1.4 * e},
                         {1.12 * e, 1.4 * e},
                         {width - 1.12 * e, 1.4 * e},
                         {1.12 * e, height - 1.4 * e}}}};
}

void Game::start_swing(std::uint64_t player, std::vector<BoardEvent>& events) {
    played[player] = true;
    if (!first) {
        first = player;
        reset_in = kRoundCountdown;
    }
    swords[player] = Sword{.age = 0, .active = true, .failed = is_decoy(item), .hit = false, .hit_age = 0};
    events.push_back({kSwingEvent, 0});
}

std::vector<BoardEvent> Game::tap(int phase, double fx, double fy, double width, double height) {
    std::vector<BoardEvent> events;
    if (phase != 0 || humans == 0) return events;
    Vec2 press{fx * width, fy * height};
    Corners layout = corners(width, height);
    std::uint64_t humans_playing = std::min(humans, kMaxPlayers);
    for (std::uint64_t player = 0; player < humans_playing; ++player) {
        // Written so that a press at no number lies on no button.
        if (!(Vec2::distance(press, layout.centres[player]) <= 1.18 * layout.unit)) continue;
        // The first button under the press decides alone.
        if (player >= count || finished || played[player] || swords[player].active) return events;
        start_swing(player, events);
        return events;
    }
    return events;
}

std::vector<BoardEvent> Game::update(double dt) {
    std::vector<BoardEvent> events;
    if (!std::isfinite(dt) || dt <= 0) return events;
    accumulator += gamekit::frame_step(dt);
    while (accumulator >= STEP) {
        accumulator -= STEP;
        step(events);
    }
    return events;
}

void Game::step(std::vector<BoardEvent>& events) {
    item_age += STEP;
    if (split_age >= 0) {
        split_age += STEP;
        double spin = 1 - std::min(2.5 * split_age, 1.0);
        split_rotation += spin * spin * 900 * STEP;
    }
    std::uint64_t players = std::min(count, kMaxPlayers);
    for (std::uint64_t player = 0; player < players; ++player) {
        if (swords[player].active) step_sword(player, events);
    }
    if (finished) return;

    if (humans == 1 && cpu_will_tap && item_age >= cpu_wait) {
        cpu_will_tap = false;
        // A computer whose sword still recovers skips this item.
        if (count >= 2 && !played[1] && !swords[1].active) start_swing(1, events);
    }
    if (first) {
        reset_in -= STEP;
        if (reset_in <= 0 && !sword_still_swinging()) next_item();
    } else if (item_age >= item_duration) {
        next_item();
    }
}

bool Game::sword_still_swinging() const {
    return std::any_of(swords.begin(), swords.end(),
                       [](const Sword& s) { return s.active && !s.hit && s.age <= kSwingEnd; });
}

void Game::step_sword(std::uint64_t player, std::vector<BoardEvent>& events) {
    Sword& sword = swords[player];
    sword.age += STEP;
    if (!sword.hit && sword.age >= kSwingStart && sword.age <= kSwingEnd) {
        if (!sword.failed) {
            if (blade_touches_fruit(player, swing_angle(sword, sword.age))) {
                sword.hit = true;
                sword.hit_age = sword.age;
                if (first == player && split_age < 0) score_cut(player, events);
            }
        } else {
            double alpha = item_angle * std::numbers::pi / 180;
            double s = std::sin(alpha);
            double c = std::cos(alpha);
            if (std::optional<Vec2> contact =
                    decoy::blade_hits_decoy(s, c, swing_angle(sword, sword.age), item, player)) {
                // The moment of the strike, to within a 256th of a step; the point is the latest that hit.
                double lo = sword.age - STEP;
                double hi = sword.age;
                for (int halving = 0; halving < 8; ++halving) {
                    double mid = (lo + hi) / 2;
                    if (auto point = decoy::blade_hits_decoy(s, c, swing_angle(sword, mid), item, player)) {
                        contact = point;
                        hi = mid;
                    } else {
                        lo = mid;
                    }
                }
                sword.hit_age = lo;
                sword.contact = *contact;
                sword.hit = true;
                events.push_back({kClangEvent, 0});
            }
        }
    }
    if (sword.age >= (sword.failed ? kWrongActive : kRightActive)) sword.active = false;
}

void Game::score_cut(std::uint64_t player, std::vector<BoardEvent>& events) {
    Sword& sword = swords[player];
    scores[player] += 1;
    split_age = 0;
    Vec2 now = blade_point(player, swing_angle(sword, sword.age), kBladeReference);
    Vec2 before = blade_point(player, swing_angle(sword, sword.age - STEP), kBladeReference);
    Vec2 v{now.x - before.x, now.y - before.y};
    double scale = kSplitLength / std::max(v.length(), 1e-8);
    split_offset = {v.x * scale, v.y * scale};
    events.push_back({kCutEvent, 0});
    if (scores[player] >= kWinningScore) finished = true;
}

}  // namespace fruitduel
