#include "paintfight/model.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace paintfight {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kQuarter = std::numbers::pi / 4;

// Every rider starts facing the arena's centre.
constexpr std::array<Rider, kMaxSeats> kSpawns = {
    Rider{{290, 415}, -3 * kQuarter},
    Rider{{70, 145}, kQuarter},
    Rider{{290, 145}, 3 * kQuarter},
    Rider{{70, 415}, -kQuarter},
};

// The roller's half extents along the heading and across it.
constexpr double kRollerAlong = 7;
constexpr double kRollerAcross = 29;
// Cells searched to each side of the rider's cell: enough for the roller's farthest corner.
constexpr int kRollerWindow = 16;

constexpr std::array<double, 5> kProbeOffsets = {-1.1, -0.55, 0, 0.55, 1.1};
constexpr double kProbeReach = 55;
constexpr double kWallClearance = 30;
constexpr double kOwnFloor = -30;
constexpr double kOtherFloor = 25;

// The star's hollows and how far its points reach beyond them.
constexpr double kSplashInner = 70;
constexpr double kSplashPoints = 250;

constexpr double kCellWidth = ARENA_WIDTH / GRID_COLUMNS;
constexpr double kCellHeight = ARENA_HEIGHT / GRID_ROWS;

bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

bool plausible(Vec2 point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::abs(point.x) < 10000 && std::abs(point.y) < 10000;
}

bool steers(const std::optional<Vec2>& stick) { return stick && stick->length() > kDeadZone; }

std::size_t grid_index(std::size_t column, std::size_t row) { return row * GRID_COLUMNS + column; }

void roll(Game& game, std::size_t seat) {
    const Rider& rider = game.riders[seat];
    const double fc = rider.pos.x / ARENA_WIDTH * GRID_COLUMNS;
    const double fr = rider.pos.y / ARENA_HEIGHT * GRID_ROWS;
    const int c0 = static_cast<int>(fc);
    const int r0 = static_cast<int>(fr);
    const double cosine = std::cos(rider.angle);
    const double sine = std::sin(rider.angle);
    const auto colour = static_cast<std::uint8_t>(seat + 1);
    const int last_column = static_cast<int>(GRID_COLUMNS) - 1;
    const int last_row = static_cast<int>(GRID_ROWS) - 1;
    for (int r = std::max(r0 - kRollerWindow, 0); r <= std::min(r0 + kRollerWindow, last_row); ++r) {
        const double dy = (r - fr) * kCellHeight;
        for (int c = std::max(c0 - kRollerWindow, 0); c <= std::min(c0 + kRollerWindow, last_column); ++c) {
            const double dx = (c - fc) * kCellWidth;
            if (std::abs(dx * cosine + dy * sine) <= kRollerAlong &&
                std::abs(dy * cosine - dx * sine) <= kRollerAcross) {
                game.paint[grid_index(static_cast<std::size_t>(c), static_cast<std::size_t>(r))] = colour;
            }
        }
    }
}

void collect(Game& game, std::size_t seat, double now) {
    if (!game.pickup || Vec2::distance(*game.pickup, game.riders[seat].pos) >= kPickupReach) return;
    game.pickup.reset();
    if (game.pickup_burst) {
        game.burst = Burst{game.riders[seat].pos, now, seat};
        splash(game, game.riders[seat].pos, seat);
    } else {
        game.boosted_until[seat] = now + kBoostSeconds;
    }
    game.next_pickup = now + kPickupPause;
    game.picked_up = true;
}

void move_riders(Game& game, const Sticks& sticks, double now) {
    for (std::size_t seat = 0; seat < game.count; ++seat) {
        Vec2 v;
        if (seat < game.humans) {
            if (!sticks[seat]) continue;
            v = *sticks[seat];
        } else {
            const double heading = computer_heading(game, seat);
            v = {std::cos(heading), std::sin(heading)};
        }
        if (!(v.length() > kDeadZone)) continue;
        Rider& rider = game.riders[seat];
        const double heading = std::atan2(v.y, v.x);
        const double speed = game.boosted_until[seat] > now ? kBoostSpeed : kSpeed;
        rider.pos.x = std::clamp(rider.pos.x + speed * std::cos(heading) * STEP_SECONDS, 0.0, ARENA_WIDTH);
        rider.pos.y = std::clamp(rider.pos.y + speed * std::sin(heading) * STEP_SECONDS, 0.0, ARENA_HEIGHT);
        double angle = std::fmod(heading, kTwoPi);
        if (angle < 0) angle += kTwoPi;
        rider.angle = angle;
    }
}

// The seats paint in an order that turns with the step count, so no seat always has the last word
// where two rollers meet.
void paint_riders(Game& game, const Sticks& sticks, double now) {
    const std::size_t first = static_cast<std::size_t>(game.steps % game.count);
    for (std::size_t k = 0; k < game.count; ++k) {
        const std::size_t seat = (first + k) % game.count;
        if (seat < game.humans && !steers(sticks[seat])) continue;
        roll(game, seat);
        collect(game, seat, now);
    }
}

void place_pickup(Game& game, double now) {
    const auto n = static_cast<std::uint64_t>(std::floor(now / kPickupPause));
    game.pickup_burst = n % 2 == 0;
    game.pickup = Vec2{90.0 + 90.0 * static_cast<double>(n % 3), 175.0 + 210.0 * static_cast<double>(n % 2)};
}

}  // namespace

Game Game::create(std::uint64_t players) {
    Game game;
    game.humans = players == 0 ? 1 : std::min<std::uint64_t>(players, kMaxSeats);
    game.count = std::max<std::uint64_t>(game.humans, 2);
    game.riders.assign(kSpawns.begin(), kSpawns.begin() + static_cast<std::ptrdiff_t>(game.count));
    game.paint.assign(CELL_COUNT, 0);
    return game;
}

std::vector<std::size_t> Game::leaders() const {
    const std::size_t seats = std::min<std::uint64_t>(count, kMaxSeats);
    std::uint32_t best = 0;
    for (std::size_t seat = 0; seat < seats; ++seat) best = std::max(best, scores[seat]);
    std::vector<std::size_t> seats_at_best;
    for (std::size_t seat = 0; seat < seats; ++seat) {
        if (scores[seat] == best) seats_at_best.push_back(seat);
    }
    return seats_at_best;
}

void Game::record_result() {
    if (!finished || recorded) return;
    const std::vector<std::size_t> best = leaders();
    if (best.size() == 1 && round_wins[best[0]] != std::numeric_limits<std::uint32_t>::max()) ++round_wins[best[0]];
    recorded = true;
}

void Game::admit_stored() { accumulator = std::clamp(accumulator, 0.0, std::nextafter(STEP_SECONDS, 0.0)); }

bool Game::is_valid() const {
    if (humans < 1 || humans > kMaxSeats || count != std::max<std::uint64_t>(humans, 2)) return false;
    // The round's clock stops at its end: a stored clock beyond it is no round that was played.
    if (!within(elapsed, 0, ROUND_SECONDS) || !within(countdown, 0, kCountdownSeconds) || !within(accumulator, 0, 1)) {
        return false;
    }
    if (riders.size() != count) return false;
    for (const Rider& rider : riders) {
        if (!plausible(rider.pos) || !std::isfinite(rider.angle)) return false;
    }
    if (paint.size() != CELL_COUNT) return false;
    if (std::any_of(paint.begin(), paint.end(), [this](std::uint8_t cell) { return cell > count; })) return false;
    if (std::any_of(scores.begin(), scores.end(), [](std::uint32_t score) { return score > CELL_COUNT; })) return false;
    if (pickup && !(within(pickup->x, 0, ARENA_WIDTH) && within(pickup->y, 0, ARENA_HEIGHT))) return false;
    if (burst && !(plausible(burst->centre) && within(burst->time, 0, ROUND_SECONDS) && burst->owner < count)) {
        return false;
    }
    if (!within(next_pickup, 0, 3600)) return false;
    return std::all_of(boosted_until.begin(), boosted_until.end(), [](double until) { return within(until, 0, 3600); });
}

void Game::step(const Sticks& sticks, double dt) {
    if (!(std::isfinite(dt) && dt > 0) || finished) return;
    picked_up = false;
    if (countdown > 0) {
        const double taken = std::min(dt, countdown);
        countdown -= taken;
        dt -= taken;
        if (!(dt > 0)) return;
    }
    // The round clock runs on real time; only the simulation is capped.
    elapsed += dt;
    accumulator += std::min(dt, kMaxSimulated);
    // What the last frame collects is stamped within the round, never past its end.
    const double now = std::min(elapsed, ROUND_SECONDS);
    while (accumulator >= STEP_SECONDS) {
        accumulator -= STEP_SECONDS;
        ++steps;
        move_riders(*this, sticks, now);
        paint_riders(*this, sticks, now);
    }
    if (!pickup && now < kLastPickup && now >= next_pickup) place_pickup(*this, now);
    count_area(*this);
    if (now >= ROUND_SECONDS) {
        elapsed = ROUND_SECONDS;
        finished = true;
    }
}

double probe_score(const Game& game, std::size_t seat, double offset) {
    const Rider& rider = game.riders[seat];
    const double heading = rider.angle + offset;
    const Vec2 q{rider.pos.x + kProbeReach * std::cos(heading), rider.pos.y + kProbeReach * std::sin(heading)};
    // Probes beyond the arena read its edge cells.
    const auto column = std::min<std::size_t>(
        static_cast<std::size_t>(std::floor(std::max(q.x / ARENA_WIDTH * GRID_COLUMNS, 0.0))), GRID_COLUMNS - 1);
    const auto row = std::min<std::size_t>(
        static_cast<std::size_t>(std::floor(std::max(q.y / ARENA_HEIGHT * GRID_ROWS, 0.0))), GRID_ROWS - 1);
    const double clearance = std::min({q.x, ARENA_WIDTH - q.x, q.y, ARENA_HEIGHT - q.y, kWallClearance});
    const bool own = game.paint[grid_index(column, row)] == seat + 1;
    return clearance + (own ? kOwnFloor : kOtherFloor) - std::abs(offset);
}

double computer_heading(const Game& game, std::size_t seat) {
    double best_offset = kProbeOffsets[0];
    double best = probe_score(game, seat, best_offset);
    for (std::size_t i = 1; i < kProbeOffsets.size(); ++i) {
        const double score = probe_score(game, seat, kProbeOffsets[i]);
        // Ties go to the earlier probe.
        if (score > best) {
            best = score;
            best_offset = kProbeOffsets[i];
        }
    }
    return game.riders[seat].angle + best_offset;
}

void splash(Game& game, Vec2 centre, std::size_t owner) {
    const auto colour = static_cast<std::uint8_t>(owner + 1);
    const double cos_turn = std::cos(static_cast<double>(owner));
    const double sin_turn = std::sin(static_cast<double>(owner));
    // No cell beyond the points' reach or inside the hollows needs the star's angle.
    constexpr double kOuter = kSplashInner + kSplashPoints;
    for (std::size_t r = 0; r < GRID_ROWS; ++r) {
        const double dy = (static_cast<double>(r) + 0.5) * kCellHeight - centre.y;
        if (std::abs(dy) >= kOuter) continue;
        for (std::size_t c = 0; c < GRID_COLUMNS; ++c) {
            const double dx = (static_cast<double>(c) + 0.5) * kCellWidth - centre.x;
            const double squared = dx * dx + dy * dy;
            if (squared >= kOuter * kOuter) continue;
            bool inside = squared < kSplashInner * kSplashInner;
            if (!inside) {
                // cos(11θ + u) from the cell's direction z = e^{iθ}: z^11 by squaring, then turned by u.
                const std::complex<double> z = std::complex<double>(dx, dy) / std::sqrt(squared);
                const std::complex<double> z2 = z * z;
                const std::complex<double> z8 = (z2 * z2) * (z2 * z2);
                const std::complex<double> z11 = z8 * z2 * z;
                const double base = 0.5 * (z11.real() * cos_turn - z11.imag() * sin_turn) + 0.5;
                const double w = base * base * base * base * base;
                const double reach = kSplashInner + kSplashPoints * w;
                inside = squared < reach * reach;
            }
            if (inside) game.paint[grid_index(c, r)] = colour;
        }
    }
}

void count_area(Game& game) {
    game.scores.fill(0);
    for (std::uint8_t cell : game.paint) {
        if (cell > 0 && cell <= kMaxSeats) ++game.scores[cell - 1];
    }
}

}  // namespace paintfight
