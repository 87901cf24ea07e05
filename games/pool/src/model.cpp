#include "pool/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "gamekit/random.hpp"

namespace pool {

namespace {

// Neighbouring rack balls sit 30.02 apart: 0.02 more than touching, so the break starts clean.
constexpr double kRackPitch = 15.01;
constexpr double kRackRowStep = 25.998082621608845;
constexpr double kRackApexY = 153;

// The re-spot grid, scanned row by row from the bottom, left to right.
constexpr double kRespotBottom = 509;
constexpr double kRespotTop = 84;
constexpr double kRespotLeft = 45;
constexpr double kRespotRight = 295;
constexpr double kRespotPitch = 25;
constexpr double kRespotClearance = 32;

// The computer's aim.
constexpr double kPocketWeight = 0.4;
constexpr Vec2 kComputerDefaultAim{0, -100};

// The aiming guide.
constexpr int kGuideSteps = 699;

bool finite_in(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

bool bounded(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::abs(v.x) < 10000 && std::abs(v.y) < 10000;
}

// Play keeps a ball's centre on the cushion lines or within them, but for the contact pass that
// ends a step: it may push a ball past a line (the next step puts it back), by at most half a contact
// distance for one pair, which the rail's 26 units still hold. A centre off the table was never
// played there: a shot would not reach it, and drawn it lies outside the table.
bool on_table(Vec2 p) { return p.x >= 0 && p.x <= kTableWidth && p.y >= 0 && p.y <= kTableHeight; }

// Energy never grows on the table, so no two balls close faster than √2 × 700 units/s: 8.25 units in
// one step, taken back by the contact pass that ends the same step. Centres closer than a radius, one
// inside the other ball, were never left by play; resumed, the first step would fling them apart.
constexpr double kClosestCentres = kBallRadius;

}  // namespace

Vec2 rack_spot(std::size_t spot) {
    std::size_t row = 0;
    while (spot > row) {
        spot -= row + 1;
        ++row;
    }
    const double k = static_cast<double>(row);
    const double j = static_cast<double>(spot);
    return {180 + (2 * j - k) * kRackPitch, kRackApexY - k * kRackRowStep};
}

std::optional<std::uint32_t> group_of(std::uint32_t number) {
    if (number >= 1 && number <= 7) return 0;
    if (number >= 9 && number <= 15) return 1;
    return std::nullopt;
}

Game Game::create(std::uint64_t humans, std::uint64_t seed) {
    std::uint64_t state = seed | 1;
    const std::uint32_t corner_solid = static_cast<std::uint32_t>(gamekit::random::draw(state) % 7 + 1);
    const std::uint32_t corner_stripe = static_cast<std::uint32_t>(gamekit::random::draw(state) % 7 + 9);
    std::array<std::uint32_t, 12> rest{};
    std::size_t filled = 0;
    for (std::uint32_t n = 1; n <= 15; ++n) {
        if (n != kBlack && n != corner_solid && n != corner_stripe) rest[filled++] = n;
    }
    std::uint64_t r = 0;
    for (std::size_t i = 11; i >= 1; --i) {
        r = gamekit::random::draw(state);
        std::swap(rest[i], rest[r % (i + 1)]);
    }
    const bool stripe_left = ((r ^ (r >> 7)) & 1) != 0;

    std::array<std::uint32_t, 15> on_spot{};
    on_spot[4] = kBlack;
    on_spot[10] = stripe_left ? corner_stripe : corner_solid;
    on_spot[14] = stripe_left ? corner_solid : corner_stripe;
    std::size_t next = 0;
    for (std::size_t spot = 0; spot < on_spot.size(); ++spot) {
        if (spot == 4 || spot == 10 || spot == 14) continue;
        on_spot[spot] = rest[next++];
    }

    Game game;
    game.humans = humans <= 1 ? 1 : 2;
    game.count = 2;
    game.balls.assign(kBallCount, Ball{});
    game.balls[kCueBall].pos = kCueStart;
    for (std::size_t spot = 0; spot < on_spot.size(); ++spot) game.balls[on_spot[spot]].pos = rack_spot(spot);
    return game;
}

bool Game::shoot(Vec2 aim) {
    if (finished || moving || countdown > 0) return false;
    if (!std::isfinite(aim.x) || !std::isfinite(aim.y)) return false;
    if (std::abs(aim.x) >= kLargestAimComponent || std::abs(aim.y) >= kLargestAimComponent) return false;
    const double length = std::hypot(aim.x, aim.y);
    if (length < kShortestAim) return false;
    const double speed = std::clamp(kSpeedPerUnit * length, kSlowestShot, kFastestShot);
    balls[kCueBall].velocity = {aim.x / length * speed, aim.y / length * speed};
    cue_strike = speed;
    moving = true;
    scratch = false;
    shot_score = 0;
    black_early = false;
    return true;
}

void Game::pot(std::uint32_t number) {
    if (number == kCueBall) {
        scratch = true;
        return;
    }
    if (number == kBlack) {
        black_early = scores[turn] != kGroupSize;
        return;
    }
    const std::optional<std::uint32_t> group = group_of(number);
    if (!group) return;
    scores[*group] += 1;
    if (*group == turn) shot_score += 1;
}

void Game::settle_shot() {
    if (balls[kBlack].pocketed) {
        finished = true;
        winner = scratch || black_early ? 1 - turn : turn;
    }
    if (scratch) {
        balls[kCueBall].pocketed = false;
        respot_cue();
    }
    if (shot_score == 0 || scratch) turn = 1 - turn;
    ai_wait = 0;
}

void Game::respot_cue() {
    for (double y = kRespotBottom; y >= kRespotTop; y -= kRespotPitch) {
        for (double x = kRespotLeft; x <= kRespotRight; x += kRespotPitch) {
            const Vec2 spot{x, y};
            bool free = true;
            for (std::size_t i = 1; i < balls.size() && free; ++i) {
                if (balls[i].pocketed) continue;
                // A distance that is not a number counts as a ball in the way.
                free = Vec2::distance(balls[i].pos, spot) > kRespotClearance;
            }
            if (free) {
                balls[kCueBall].pos = spot;
                return;
            }
        }
    }
    balls[kCueBall].pos = kCueFallback;
}

std::vector<std::size_t> Game::winners() const {
    if (winner) return {static_cast<std::size_t>(*winner)};
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, scores.size()));
    std::uint32_t best = 0;
    for (std::size_t i = 0; i < n; ++i) best = std::max(best, scores[i]);
    std::vector<std::size_t> leaders;
    for (std::size_t i = 0; i < n; ++i) {
        if (scores[i] == best) leaders.push_back(i);
    }
    return leaders;
}

void Game::record_result() {
    if (!finished || recorded) return;
    const std::vector<std::size_t> won = winners();
    if (won.size() == 1 && won[0] < round_wins.size() &&
        round_wins[won[0]] < std::numeric_limits<std::uint32_t>::max()) {
        round_wins[won[0]] += 1;
    }
    recorded = true;
}

bool Game::is_valid() const {
    if (humans < 1 || humans > 2 || count != 2 || turn > 1) return false;
    if (!finite_in(elapsed, 0, 3600) || !finite_in(countdown, 0, 3) || !finite_in(accumulator, 0, 1) ||
        !finite_in(ai_wait, 0, 1)) {
        return false;
    }
    if (balls.size() != kBallCount) return false;
    for (const Ball& ball : balls) {
        if (!bounded(ball.pos) || !bounded(ball.velocity)) return false;
        double norm = 0;
        for (double c : ball.orientation) {
            if (!std::isfinite(c)) return false;
            norm += c * c;
        }
        if (!(std::abs(norm - 1) < 0.001)) return false;
    }
    // A pocketed ball keeps where it was captured, which play never reads again.
    for (std::size_t i = 0; i < balls.size(); ++i) {
        if (balls[i].pocketed) continue;
        if (!on_table(balls[i].pos)) return false;
        for (std::size_t j = i + 1; j < balls.size(); ++j) {
            if (!balls[j].pocketed && Vec2::distance(balls[i].pos, balls[j].pos) < kClosestCentres) return false;
        }
    }
    // The shot that drops the black ends the match as it settles.
    if (balls[kBlack].pocketed && !moving && !finished) return false;
    if (winner && *winner > 1) return false;
    for (std::uint32_t score : scores) {
        if (score > 15) return false;
    }
    return shot_score <= 15;
}

void Game::admit() {
    if (!moving && balls.size() == kBallCount && balls[kCueBall].pocketed) {
        balls[kCueBall].pocketed = false;
        balls[kCueBall].velocity = {};
        respot_cue();
    }
}

bool Game::computers_turn() const { return humans == 1 && turn == 1 && !finished; }

std::size_t Game::step(double dt) {
    pocket_events.clear();
    peak_ball_impact = 0;
    peak_cushion_impact = 0;
    cue_strike = 0;
    if (!(std::isfinite(dt) && dt > 0) || finished) return 0;
    if (countdown > 0) {
        const double spent = std::min(dt, countdown);
        countdown -= spent;
        dt -= spent;
        if (dt <= 0) return 0;
    }
    elapsed += dt;
    accumulator += std::min(dt, kMaxFrame);
    std::size_t physics = 0;
    while (accumulator >= kStepLength && !finished) {
        if (moving && physics == kMaxStepsPerCall) break;
        accumulator -= kStepLength;
        if (moving) {
            substep();
            ++physics;
        }
    }
    if (!finished && !moving && computers_turn()) {
        ai_wait += dt;
        if (ai_wait >= kComputerWait) {
            ai_wait = 0;
            shoot(computer_aim(*this));
        }
    }
    return physics;
}

Vec2 aim_point(std::span<const Ball> balls, Vec2 aim) {
    const double length = std::max(std::hypot(aim.x, aim.y), 0.001);
    const Vec2 d{aim.x / length, aim.y / length};
    const Vec2 c = balls[kCueBall].pos;
    for (int i = 1; i <= kGuideSteps; ++i) {
        const Vec2 p{c.x + i * d.x, c.y + i * d.y};
        if (p.x >= kCushionMaxX || p.y >= kCushionMaxY || p.x <= kCushionMin || p.y <= kCushionMin) return p;
        for (std::size_t n = 1; n < balls.size(); ++n) {
            if (!balls[n].pocketed && Vec2::distance(balls[n].pos, p) <= kContactDistance) return p;
        }
    }
    return c;
}

Vec2 computer_aim(const Game& game) { return aim_for(game, 1); }

Vec2 aim_for(const Game& game, std::size_t player) {
    struct Choice {
        double cost;
        Vec2 aim;
    };
    const Vec2 c = game.balls[kCueBall].pos;
    std::vector<Choice> choices;
    auto consider = [&](std::uint32_t target) {
        const Ball& ball = game.balls[target];
        if (ball.pocketed) return;
        for (const Vec2& pocket : kPockets) {
            const double d = std::max(Vec2::distance(ball.pos, pocket), 1.0);
            const Vec2 contact{ball.pos.x - (pocket.x - ball.pos.x) / d * kContactDistance,
                               ball.pos.y - (pocket.y - ball.pos.y) / d * kContactDistance};
            choices.push_back({Vec2::distance(c, contact) + kPocketWeight * d, {contact.x - c.x, contact.y - c.y}});
        }
    };
    const std::uint32_t first = player == 0 ? 1 : 9;
    if (game.scores[player == 0 ? 0 : 1] == kGroupSize) {
        consider(kBlack);
    } else {
        for (std::uint32_t n = first; n < first + kGroupSize; ++n) consider(n);
    }
    // Stable: of equal costs the first considered stays first.
    std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) { return a.cost < b.cost; });
    for (const Choice& choice : choices) {
        const double length = std::hypot(choice.aim.x, choice.aim.y);
        if (!std::isfinite(length)) continue;
        if (length >= kShortestAim) return choice.aim;
        // Resting against the target in line with the pocket: the same shot at the shortest length
        // (a hair over, so the rounding of the scaled vector cannot fall below it).
        if (length > 1e-9) {
            const double stretch = (kShortestAim + 1e-9) / length;
            return {choice.aim.x * stretch, choice.aim.y * stretch};
        }
    }
    return kComputerDefaultAim;
}

Quaternion roll(const Quaternion& q, double dx, double dy) {
    const double length = std::hypot(dx, dy);
    if (!(length >= 1e-10)) return q;
    const double half = length / (2 * kBallRadius);
    const double s = std::sin(half);
    const double c = std::cos(half);
    const double ax = -dy / length * s;
    const double ay = dx / length * s;
    const auto [x, y, z, w] = q;
    Quaternion next{c * x + ax * w + ay * z, c * y + ay * w - ax * z, c * z + ax * y - ay * x, c * w - ax * x - ay * y};
    const double norm = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] + next[3] * next[3]);
    if (norm > 0 && std::isfinite(norm)) {
        for (double& v : next) v /= norm;
    }
    return next;
}

}  // namespace pool
