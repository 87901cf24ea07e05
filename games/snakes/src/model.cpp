#include "snakes/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "qel/panic.hpp"

namespace snakes {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Spawn {
    Vec2 pos;
    double angle;
};

// Lower right heading up, upper left heading down, upper right down, lower left up.
constexpr std::array<Spawn, kMaxSeats> kSpawns = {{
    {{290, 460}, -kPi / 2},
    {{70, 100}, kPi / 2},
    {{290, 100}, kPi / 2},
    {{70, 460}, -kPi / 2},
}};

// The computer's candidate turns, tried in this order (ties keep the earlier), and how far ahead
// it looks along each.
constexpr std::array<double, 5> kProbeOffsets = {-1.1, -0.55, 0, 0.55, 1.1};
constexpr double kLookAhead = 55;
constexpr double kProbeCap = 200;
constexpr double kProbeMargin = 18;

// Brings `value` into [0, size) the way the step wraps positions and headings.
double wrapped(double value, double size) {
    value = std::fmod(value, size);
    return value < 0 ? value + size : value;
}

// One axis of a wrapped distance: the smaller of the difference and the size minus it.
double axis_gap(double a, double b, double size) {
    double d = std::fabs(a - b);
    // Play keeps points inside the arena, where the remainder is the difference itself; a restored
    // match may hold points farther out.
    if (d >= size) d = std::fmod(d, size);
    return std::min(d, size - d);
}

double squared_gap(Vec2 a, Vec2 b) {
    const double dx = axis_gap(a.x, b.x, kArenaWidth);
    const double dy = axis_gap(a.y, b.y, kArenaHeight);
    return dx * dx + dy * dy;
}

bool bounded(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

bool plausible_point(Vec2 point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::fabs(point.x) < kMaxCoordinate &&
           std::fabs(point.y) < kMaxCoordinate;
}

// The nearest trail point of any other living snake to `point`, squared; none without one.
std::optional<double> nearest_trail(const Game& game, std::size_t seat, Vec2 point) {
    std::optional<double> nearest;
    for (std::size_t j = 0; j < game.riders.size(); ++j) {
        const Rider& other = game.riders[j];
        if (j == seat || !other.alive) continue;
        for (const Vec2& p : other.body) {
            // A point farther away along x alone than the nearest so far cannot be nearer.
            const double dx = axis_gap(point.x, p.x, kArenaWidth);
            if (nearest && dx * dx >= *nearest) continue;
            const double dy = axis_gap(point.y, p.y, kArenaHeight);
            const double d = dx * dx + dy * dy;
            if (!nearest || d < *nearest) nearest = d;
        }
    }
    return nearest;
}

// Whether the living snake `seat` touches another living snake's head or trail.
bool is_hit(const Game& game, std::size_t seat) {
    const Vec2 head = game.riders[seat].pos;
    for (std::size_t j = 0; j < game.riders.size(); ++j) {
        const Rider& other = game.riders[j];
        if (j == seat || !other.alive) continue;
        if (squared_gap(head, other.pos) < kHeadReach * kHeadReach) return true;
        for (const Vec2& p : other.body) {
            // Most points are out of reach along x alone.
            const double dx = axis_gap(head.x, p.x, kArenaWidth);
            if (dx >= kTrailReach) continue;
            const double dy = axis_gap(head.y, p.y, kArenaHeight);
            if (dx * dx + dy * dy < kTrailReach * kTrailReach) return true;
        }
    }
    return false;
}

void move_rider(Rider& rider, std::optional<Vec2> steer, std::size_t limit) {
    if (steer && std::hypot(steer->x, steer->y) > kDeadZone) rider.angle = turn_toward(rider.angle, *steer);
    rider.pos.x = wrapped(rider.pos.x + std::cos(rider.angle) * kSpeed * kStep, kArenaWidth);
    rider.pos.y = wrapped(rider.pos.y + std::sin(rider.angle) * kSpeed * kStep, kArenaHeight);
    rider.angle = wrapped(rider.angle, kTwoPi);
    // A trail is laid, and only then shortened, once the head has left the newest point behind.
    if (rider.body.empty() || wrapped_distance(rider.body.front(), rider.pos) >= kTrailSpacing) {
        rider.body.insert(rider.body.begin(), rider.pos);
        if (rider.body.size() > limit) rider.body.resize(limit);
    }
}

}  // namespace

double wrapped_distance(Vec2 a, Vec2 b) {
    return std::hypot(axis_gap(a.x, b.x, kArenaWidth), axis_gap(a.y, b.y, kArenaHeight));
}

double turn_toward(double angle, Vec2 target) {
    const double aim = std::atan2(target.y, target.x);
    double d = std::fmod(aim - angle + kPi, kTwoPi);
    if (d < 0) d += kTwoPi;
    d -= kPi;
    // The heading becomes the direction of 29 headings plus one target: a bounded, smooth turn.
    return angle + std::atan2(std::sin(d), std::cos(d) + kTurnWeight);
}

Vec2 computer_choice(const Game& game, std::size_t seat) {
    const Rider& rider = game.riders[seat];
    double best_score = -std::numeric_limits<double>::infinity();
    double best_heading = rider.angle;
    for (double offset : kProbeOffsets) {
        const double heading = rider.angle + offset;
        const Vec2 probe{rider.pos.x + kLookAhead * std::cos(heading), rider.pos.y + kLookAhead * std::sin(heading)};
        // The border counts as a wall for the computer, though crossing it is harmless.
        const double edge = std::min({probe.x, kArenaWidth - probe.x, probe.y, kArenaHeight - probe.y});
        const std::optional<double> nearest = nearest_trail(game, seat, probe);
        const double clearance = (nearest ? std::min(kProbeCap, std::sqrt(*nearest)) : kProbeCap) - kProbeMargin;
        const double score = std::min(edge, clearance) - std::fabs(offset) * 3;
        if (score > best_score) {
            best_score = score;
            best_heading = heading;
        }
    }
    return {std::cos(best_heading), std::sin(best_heading)};
}

bool Rider::is_plausible() const {
    if (!plausible_point(pos) || !std::isfinite(angle) || body.size() > kMaxBodyPoints) return false;
    return std::all_of(body.begin(), body.end(), plausible_point);
}

std::vector<Vec2> initial_body(std::size_t seat) {
    if (seat >= kMaxSeats) qel::panic("snakes: no spawn for seat " + std::to_string(seat));
    const Spawn& spawn = kSpawns[seat];
    std::vector<Vec2> body;
    for (int k = 0; k < 7; ++k) body.push_back({spawn.pos.x, spawn.pos.y - 3.0 * k * std::sin(spawn.angle)});
    return body;
}

std::vector<Rider> spawn_riders(std::size_t first, std::size_t last) {
    std::vector<Rider> riders;
    for (std::size_t seat = first; seat < last; ++seat) {
        if (seat >= kMaxSeats) qel::panic("snakes: no spawn for seat " + std::to_string(seat));
        riders.push_back(
            {.pos = kSpawns[seat].pos, .angle = kSpawns[seat].angle, .alive = true, .body = initial_body(seat)});
    }
    return riders;
}

std::uint64_t Game::humans_for(std::uint64_t players) { return std::clamp<std::uint64_t>(players, 1, kMaxSeats); }

Game Game::create(std::uint64_t players) {
    Game game;
    game.humans = humans_for(players);
    game.count = std::max<std::uint64_t>(game.humans, 2);
    game.riders = spawn_riders(0, game.count);
    return game;
}

std::size_t Game::body_limit() const {
    return static_cast<std::size_t>(std::floor(static_cast<double>(growth) * 11.0 / 3.0)) + 7;
}

void Game::step(double dt, const Sticks& sticks) {
    if (!std::isfinite(dt) || !(dt > 0) || finished) return;
    if (countdown > 0) {
        const double spent = std::min(dt, countdown);
        countdown -= spent;
        dt -= spent;
        if (dt <= 0) return;
    }
    accumulator += std::min(dt, kMaxFrame);
    const std::size_t seats = std::min<std::size_t>(riders.size(), kMaxSeats);
    std::array<bool, kMaxSeats> hit{};
    while (accumulator >= kStep) {
        accumulator -= kStep;
        ++steps;
        // A round nobody ends (two snakes that never meet) may run for hours; its clock stops at the
        // longest a stored match may hold, so closing and reopening still resumes it. Every growth
        // beat has fallen long before.
        elapsed = std::min(elapsed + kStep, kMaxElapsed);
        if (elapsed >= next_growth) {
            growth = std::min(growth + 1, kMaxGrowth);
            next_growth += 1 - std::min(elapsed, 30.0) / 75;
        }
        const std::size_t limit = body_limit();
        for (std::size_t i = 0; i < seats; ++i) {
            if (!riders[i].alive) continue;
            // A snake moved earlier in this step is already at its new place for the ones after it.
            std::optional<Vec2> steer = i < humans ? sticks[i] : std::optional<Vec2>(computer_choice(*this, i));
            move_rider(riders[i], steer, limit);
        }
        // Every verdict is taken before any is applied: a head-on meeting kills both.
        for (std::size_t i = 0; i < seats; ++i) hit[i] = riders[i].alive && is_hit(*this, i);
        std::size_t living = 0;
        for (std::size_t i = 0; i < seats; ++i) {
            if (hit[i]) riders[i].alive = false;
            if (riders[i].alive) ++living;
        }
        if (living <= 1) {
            finished = true;
            for (std::size_t i = 0; i < kMaxSeats; ++i) scores[i] = i < seats && riders[i].alive ? 1 : 0;
            return;
        }
    }
}

SeatList Game::leaders() const {
    const std::size_t seats = std::min<std::size_t>(count, kMaxSeats);
    std::uint32_t best = 0;
    for (std::size_t i = 0; i < seats; ++i) best = std::max(best, scores[i]);
    SeatList list;
    for (std::size_t i = 0; i < seats; ++i) {
        if (scores[i] == best) list.seats[list.count++] = i;
    }
    return list;
}

void Game::record_result() {
    if (!finished || recorded) return;
    const SeatList winners = leaders();
    if (winners.size() == 1 && round_wins[winners[0]] < std::numeric_limits<std::uint32_t>::max()) {
        ++round_wins[winners[0]];
    }
    recorded = true;
}

void Game::admit_stored() { accumulator = std::clamp(accumulator, 0.0, std::nextafter(kStep, 0.0)); }

bool Game::is_valid() const {
    if (humans < 1 || humans > kMaxSeats || count != std::max<std::uint64_t>(humans, 2)) return false;
    if (!bounded(elapsed, 0, kMaxElapsed) || !bounded(countdown, 0, kCountdown) || !bounded(accumulator, 0, 1)) {
        return false;
    }
    if (growth > kMaxGrowth || !std::isfinite(next_growth)) return false;
    if (riders.size() != count) return false;
    if (!std::all_of(riders.begin(), riders.end(), [](const Rider& rider) { return rider.is_plausible(); })) {
        return false;
    }
    return std::all_of(scores.begin(), scores.end(), [](std::uint32_t score) { return score <= 1; });
}

}  // namespace snakes
