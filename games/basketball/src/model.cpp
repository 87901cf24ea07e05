#include "basketball/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace basketball {

namespace {

struct Tuning {
    double rim_radius;
    double first_ready_x;
    double aim_gain;
    double spread_exponent;
    double spread;
};

// Easy, Medium, Hard.
constexpr std::array<Tuning, 3> kTuning = {{
    {1.2584, -0.84, 0.8, 1.0, 1.2},
    {1.144, -1.2549900398011133, 1.0, 0.5, 1.5},
    {1.0868, -1.7758080034852013, 1.1, 0.3333333333333333, 2.0},
}};

constexpr double kGravity = 75;
constexpr double kBallRadius = 0.65;
constexpr double kThrowPlaneZ = 7.5;
constexpr double kRimY = -0.5;
constexpr double kRimZ = 23;
constexpr double kRimTouch = 0.725;
constexpr double kBoardZ = 23.61;
constexpr double kBoardHalfWidth = 3.65;
constexpr double kBoardBottom = -2.15;
constexpr double kBoardTop = 3.35;
// The share of a ball's speed into the board that it leaves the board with.
constexpr double kBoardReturn = 0.68;
constexpr double kFloorY = -11.6;
constexpr double kWallX = 5.05;
constexpr double kNearZ = -2.5;
constexpr double kFarZ = 60;
constexpr double kFadeAge = 2.8;
constexpr double kFadePerStep = 1.0 / 108.0;
constexpr double kContact = 2 * kBallRadius;
// Upward screen distance from the resting waiting ball to the drawn rim centre.
constexpr double kRimRise = 420.35388484697444;
constexpr double kAssistAngle = 0.17453292519943295;
constexpr double kInputLimit = 10000;
// A throw leaves the hand below 190 units up at under 180 units a second, whatever the swipe; a
// stored ball is held within a margin beyond both.
constexpr double kHighestBall = 250;
constexpr double kFastestBall = 300;
// A turn of 45 s allows a throw every 0.16 s.
constexpr std::uint32_t kMostBaskets = 300;
// Far beyond any match, and far short of what the load takes back.
constexpr double kLongestMatch = 100000;

const Tuning& tuning(Difficulty difficulty) {
    const auto index = static_cast<std::size_t>(difficulty);
    return kTuning[index < kTuning.size() ? index : 1];
}

double dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool finite_below(double value, double limit) { return std::isfinite(value) && std::fabs(value) < limit; }

// Whether the straight path from `from` to `to`, which crosses the board's plane, crosses it on the
// face. Between contacts a step moves a ball along a straight line.
bool hits_board(const V3& from, const V3& to) {
    const double t = (kBoardZ - from.z) / (to.z - from.z);
    const double x = from.x + (to.x - from.x) * t;
    const double y = from.y + (to.y - from.y) * t;
    return std::fabs(x) < kBoardHalfWidth && y >= kBoardBottom && y <= kBoardTop;
}

}  // namespace

double rim_radius(Difficulty difficulty) { return tuning(difficulty).rim_radius; }

double first_ready_x(Difficulty difficulty) { return tuning(difficulty).first_ready_x; }

double ready_x_for_shot(std::uint32_t n, Difficulty difficulty) {
    double c = -0.7;
    if (n != 0) {
        const double t = static_cast<double>(n) * 0.61803398875;
        c = (t - std::trunc(t)) * 2 - 1;
    }
    const Tuning& tune = tuning(difficulty);
    const double sign = std::signbit(c) ? -1.0 : 1.0;
    return sign * std::pow(std::fabs(c), tune.spread_exponent) * tune.spread;
}

Game new_game(std::uint64_t players, Difficulty difficulty) {
    Game game;
    game.difficulty = difficulty;
    game.humans = std::clamp<std::uint64_t>(players, 1, kMaxPlayers);
    game.count = game.humans;
    game.remaining = game.count == 1 ? kSoloSeconds : kTurnSeconds;
    game.ready_x = first_ready_x(difficulty);
    return game;
}

void Game::step(double dt) {
    if (!(dt > 0) || !std::isfinite(dt) || finished) return;
    if (running) remaining = std::max(remaining - dt, 0.0);
    accumulator += std::min(dt, kMaxIntake);
    while (accumulator >= kStep && !finished) fixed_step();
}

void Game::fixed_step() {
    accumulator -= kStep;
    elapsed += kStep;
    // The ages matter only for their first seconds and stop counting long after.
    rim_age = std::min(rim_age + kStep, kLongAgo);
    ready_age = std::min(ready_age + kStep, kLongAgo);
    net_age = std::min(net_age + kStep, kLongAgo);

    if (transition > 0) {
        transition = std::max(transition - kStep, 0.0);
        const double target = (turn == 1 || turn == 2) ? std::numbers::pi : 0.0;
        rotation += (target - rotation) * (1.0 / 24.0);
        if (transition == 0) rotation = target;
        return;
    }

    // Where each ball began the step: the board holds it on that side of its face once every other
    // push of the step is done. The balls never number more than kMaxBalls (the throw refuses more,
    // and a stored match with more is not played).
    std::array<V3, kMaxBalls> starts{};
    const std::size_t held = std::min(balls.size(), kMaxBalls);
    for (std::size_t i = 0; i < held; ++i) starts[i] = balls[i].p;

    for (Ball& ball : balls) move_ball(ball);

    // Contacts between balls, in pair order with positions updated as the pass goes. Equal masses.
    for (std::size_t i = 0; i < balls.size(); ++i) {
        for (std::size_t j = i + 1; j < balls.size(); ++j) {
            Ball& a = balls[i];
            Ball& b = balls[j];
            const V3 d{b.p.x - a.p.x, b.p.y - a.p.y, b.p.z - a.p.z};
            const double dist = std::sqrt(dot(d, d));
            if (!(dist > 0.001 && dist < kContact)) continue;
            const V3 n{d.x / dist, d.y / dist, d.z / dist};
            const double w = (kContact - dist) * 0.5;
            a.p = {a.p.x - w * n.x, a.p.y - w * n.y, a.p.z - w * n.z};
            b.p = {b.p.x + w * n.x, b.p.y + w * n.y, b.p.z + w * n.z};
            const double approach = dot(V3{b.v.x - a.v.x, b.v.y - a.v.y, b.v.z - a.v.z}, n);
            if (approach < 0) {
                const double k = -0.82 * approach;
                a.v = {a.v.x - k * n.x, a.v.y - k * n.y, a.v.z - k * n.z};
                b.v = {b.v.x + k * n.x, b.v.y + k * n.y, b.v.z + k * n.z};
            }
        }
    }

    // The rim reaches behind the face's plane and a ball in contact may be pushed anywhere, so the
    // board's test in the motion alone lets the later pushes carry a ball through it: the board is
    // the last word on every ball's step.
    for (std::size_t i = 0; i < held; ++i) hold_to_board(balls[i], starts[i]);

    std::erase_if(balls, [](const Ball& ball) { return ball.fade >= 1 || ball.p.z <= kNearZ || ball.p.z >= kFarZ; });
    end_turn_if_due();
}

void Game::move_ball(Ball& ball) {
    const double radius = tuning(difficulty).rim_radius;
    ball.v.y -= kGravity * kStep;
    const V3 old = ball.p;
    ball.p = {ball.p.x + ball.v.x * kStep, ball.p.y + ball.v.y * kStep, ball.p.z + ball.v.z * kStep};
    ball.age += kStep;
    ball.spin += std::hypot(ball.v.z, ball.v.y) * kStep * 0.22;

    // The backboard's face is a plane crossing, so no speed can pass through it between steps; the
    // face is tested where the step's path crosses the plane, so a ball that meets it near an edge
    // and would end the step past that edge bounces too, and one that passes beside it does not.
    if (old.z < kBoardZ && ball.p.z >= kBoardZ && hits_board(old, ball.p)) {
        ball.p.z = kBoardZ;
        ball.v.z = -std::fabs(ball.v.z) * kBoardReturn;
        events.push_back({Event::Kind::Bounce, std::fabs(ball.v.z)});
    }

    const double d = std::hypot(ball.p.x, ball.p.z - kRimZ);
    if (d > 0.0001) {
        const V3 nearest{ball.p.x * radius / d, kRimY, kRimZ + (ball.p.z - kRimZ) * radius / d};
        const V3 off{ball.p.x - nearest.x, ball.p.y - nearest.y, ball.p.z - nearest.z};
        const double gap = std::sqrt(dot(off, off));
        if (gap > 0.0001 && gap < kRimTouch) {
            const V3 n{off.x / gap, off.y / gap, off.z / gap};
            ball.p = {nearest.x + n.x * kRimTouch, nearest.y + n.y * kRimTouch, nearest.z + n.z * kRimTouch};
            const double vn = dot(ball.v, n);
            if (vn < 0) {
                ball.v = {ball.v.x - 1.68 * vn * n.x, ball.v.y - 1.68 * vn * n.y, ball.v.z - 1.68 * vn * n.z};
                if (vn < -1) {
                    events.push_back({Event::Kind::Rim, -vn});
                    rim_age = 0;
                }
            }
        }
    }

    // The score test interpolates where the centre crossed the rim plane, so a fast ball is judged
    // where it passed, not where the step left it.
    if (!ball.scored && !ball.below && old.y > kRimY && ball.p.y <= kRimY && ball.v.y < 0) {
        const double t = (old.y - kRimY) / (old.y - ball.p.y);
        const double xc = old.x + (ball.p.x - old.x) * t;
        const double zc = old.z + (ball.p.z - old.z) * t;
        if (std::hypot(xc, zc - kRimZ) < radius - 0.325) {
            ball.scored = true;
            if (turn < kMaxPlayers && scores[turn] < std::numeric_limits<std::uint32_t>::max()) ++scores[turn];
            net_age = 0;
            events.push_back({Event::Kind::Score, 0});
            ball.v = {ball.v.x * 0.3, ball.v.y * 0.55, ball.v.z * 0.3};
        }
        ball.below = true;
    }

    if (ball.p.y < kFloorY) {
        ball.p.y = kFloorY;
        if (ball.v.y < -1.5) events.push_back({Event::Kind::Bounce, -ball.v.y});
        ball.v = {ball.v.x * 0.86, std::fabs(ball.v.y) * 0.61, ball.v.z * 0.86};
    }

    if (std::fabs(ball.p.x) > kWallX) {
        ball.p.x = std::copysign(kWallX, ball.p.x);
        ball.v.x *= -0.7;
    }

    if (ball.age > kFadeAge) ball.fade += kFadePerStep;
}

void Game::hold_to_board(Ball& ball, const V3& start) {
    // In front is up to and on the face (where a bounce leaves a ball), behind is beyond it.
    const bool was_in_front = start.z <= kBoardZ;
    if (was_in_front == (ball.p.z <= kBoardZ) || !hits_board(start, ball.p)) return;
    if (was_in_front) {
        ball.p.z = kBoardZ;
        if (ball.v.z > 0) {
            ball.v.z = -ball.v.z * kBoardReturn;
            events.push_back({Event::Kind::Bounce, -ball.v.z});
        }
    } else {
        // A ball that went over or around the board meets its back at the same plane.
        ball.p.z = std::nextafter(kBoardZ, std::numeric_limits<double>::infinity());
        if (ball.v.z < 0) {
            ball.v.z = -ball.v.z * kBoardReturn;
            events.push_back({Event::Kind::Bounce, ball.v.z});
        }
    }
}

void Game::end_turn_if_due() {
    if (!running || remaining > 0) return;
    end_wait += kStep;
    if (end_wait < kRunOut) return;
    balls.clear();
    running = false;
    end_wait = 0;
    if (turn + 1 >= count) {
        finished = true;
        events.push_back({Event::Kind::Finished, 0});
        record_result();
        return;
    }
    ++turn;
    remaining = kTurnSeconds;
    transition = kHandOver;
    ready_age = 0;
    shot_index = 0;
    ready_x = first_ready_x(difficulty);
    events.push_back({Event::Kind::TurnOver, 0});
}

bool Game::throw_ball(double x0, double y0, double x1, double y1, double duration) {
    if (finished || !(remaining > 0) || transition > 0 || !(ready_age >= kReadyDelay) || balls.size() >= kMaxBalls)
        return false;
    if (!finite_below(x0, kInputLimit) || !finite_below(y0, kInputLimit) || !finite_below(x1, kInputLimit) ||
        !finite_below(y1, kInputLimit))
        return false;
    if (!std::isfinite(duration) || !(duration > 0)) return false;
    const double rise = y0 - y1;
    if (!(rise >= 18)) return false;

    const Tuning& tune = tuning(difficulty);
    const double slope = (x1 - x0) / rise * tune.aim_gain;
    const double ideal = -(ready_x * kThrowScale) / kRimRise;
    double miss = (slope - ideal) * 15.5;
    if (std::fabs(std::atan(slope) - std::atan(ideal)) < kAssistAngle) miss *= 0.12;

    // A ball leaves within the side walls and is aimed no farther out than them: a swipe that
    // begins or ends far beyond the court would otherwise throw a ball so fast sideways that a step
    // carries it past other balls and back and forth between the walls.
    miss = std::clamp(miss, -kWallX, kWallX);
    const double px = std::clamp((x1 - 180) / kThrowScale, -kWallX, kWallX);
    const double py = (390 - y1) / kThrowScale - 6.5;
    const double apex = std::max(py + 0.5, 4.0);
    const double vy = std::sqrt((apex - py) * 2 * kGravity);
    const double flight = vy / kGravity + std::sqrt((apex + 0.5) * 2 / kGravity);
    const double speed = std::clamp(rise / duration, 180.0, 2600.0);
    const double power = std::clamp(speed / 700, 0.6, 1.0);

    Ball ball;
    ball.p = {px, py, kThrowPlaneZ};
    ball.v = {(miss - px) / flight, vy, (kRimZ - kThrowPlaneZ) / flight * power};
    balls.push_back(ball);
    running = true;
    ++shot_index;
    ready_age = 0;
    ready_x = ready_x_for_shot(shot_index, difficulty);
    events.push_back({Event::Kind::Throw, 0});
    return true;
}

bool Game::is_valid() const {
    if (humans < 1 || humans > kMaxPlayers || count != humans || turn >= count) return false;
    if (balls.size() > kMaxBalls) return false;
    for (std::uint32_t score : scores) {
        if (score > 9999) return false;
    }
    constexpr double kLimit = 1000000;
    for (double value :
         {remaining, elapsed, ready_x, ready_age, net_age, rim_age, rotation, transition, end_wait, accumulator}) {
        if (!finite_below(value, kLimit)) return false;
    }
    for (const Ball& ball : balls) {
        for (double value : {ball.p.x, ball.p.y, ball.p.z, ball.v.x, ball.v.y, ball.v.z}) {
            if (!finite_below(value, kInputLimit)) return false;
        }
        if (!std::isfinite(ball.age) || !std::isfinite(ball.spin) || !std::isfinite(ball.fade)) return false;
    }
    return true;
}

std::vector<std::size_t> Game::leaders() const {
    std::vector<std::size_t> seats;
    const std::size_t players = std::min<std::uint64_t>(count, kMaxPlayers);
    std::uint32_t top = 0;
    for (std::size_t seat = 0; seat < players; ++seat) top = std::max(top, scores[seat]);
    for (std::size_t seat = 0; seat < players; ++seat) {
        if (scores[seat] == top) seats.push_back(seat);
    }
    return seats;
}

void Game::admit_stored() {
    events.clear();
    accumulator = std::clamp(accumulator, 0.0, std::nextafter(kStep, 0.0));
    // The clocks within what play gives them: a turn's clock from its length down, the hand-over
    // and the run-out within theirs, the ages from 0 to where they stop counting, the court turned
    // between its two sides.
    remaining = std::clamp(remaining, 0.0, count == 1 ? kSoloSeconds : kTurnSeconds);
    transition = std::clamp(transition, 0.0, kHandOver);
    end_wait = std::clamp(end_wait, 0.0, kRunOut);
    for (double* age : {&ready_age, &net_age, &rim_age}) *age = std::clamp(*age, 0.0, kLongAgo);
    elapsed = std::clamp(elapsed, 0.0, kLongestMatch);
    rotation = std::clamp(rotation, 0.0, std::numbers::pi);
    ready_x = std::clamp(ready_x, -kWallX, kWallX);
    // No turn gives more baskets than it gives throws.
    for (std::uint32_t& score : scores) score = std::min(score, kMostBaskets);
    // The balls within the court and as fast as a throw or a fall from its height makes them: one
    // flung at thousands of units a second would leave the court upwards, where no load takes it
    // back, within a second.
    for (Ball& ball : balls) {
        ball.p.x = std::clamp(ball.p.x, -kWallX, kWallX);
        ball.p.y = std::clamp(ball.p.y, kFloorY, kHighestBall);
        const double speed = std::sqrt(dot(ball.v, ball.v));
        if (speed > kFastestBall) {
            const double share = kFastestBall / speed;
            ball.v = {ball.v.x * share, ball.v.y * share, ball.v.z * share};
        }
        ball.age = std::max(ball.age, 0.0);
        ball.fade = std::clamp(ball.fade, 0.0, 1.0);
    }
}

void Game::record_result() {
    if (!finished || recorded) return;
    const std::vector<std::size_t> top = leaders();
    if (top.size() == 1 && round_wins[top[0]] < std::numeric_limits<std::uint32_t>::max()) ++round_wins[top[0]];
    recorded = true;
}

}  // namespace basketball
