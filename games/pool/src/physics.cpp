// One fixed step of the table: motion, pockets, cushions, rolling and friction per ball in number
// order, then one pass of contacts over every pair, then the test for rest that ends the shot.

#include <algorithm>
#include <cmath>

#include "pool/model.hpp"

namespace pool {

namespace {

constexpr double kRebound = 0.88;
// Rolling friction: 65 units/s² taken off the speed each step.
constexpr double kFriction = 65.0 / 120.0;
constexpr double kFrictionFloor = 0.001;
constexpr double kTransfer = 0.96;
constexpr double kSeparationSlack = 0.001;
constexpr double kCoincident = 0.001;
constexpr double kRestSpeed = 1;

// The first pocket whose centre lies closer than the capture distance.
int capturing_pocket(Vec2 pos) {
    for (std::size_t i = 0; i < kPockets.size(); ++i) {
        if (Vec2::distance(pos, kPockets[i]) < kPocketCapture) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void Game::substep() {
    for (std::uint32_t n = 0; n < balls.size(); ++n) {
        Ball& ball = balls[n];
        if (ball.pocketed) continue;
        const Vec2 old = ball.pos;
        ball.pos.x += ball.velocity.x * kStepLength;
        ball.pos.y += ball.velocity.y * kStepLength;
        if (const int pocket = capturing_pocket(ball.pos); pocket >= 0) {
            ball.orientation = roll(ball.orientation, ball.pos.x - old.x, ball.pos.y - old.y);
            pocket_events.push_back({ball.orientation, ball.pos, ball.velocity, n, static_cast<std::uint32_t>(pocket)});
            ball.pocketed = true;
            ball.velocity = {};
            pot(n);
            continue;
        }
        // Strict tests: a ball lying on a line is not bounced.
        if (ball.pos.x < kCushionMin || ball.pos.x > kCushionMaxX) {
            peak_cushion_impact = std::max(peak_cushion_impact, std::abs(ball.velocity.x));
            ball.velocity.x = -kRebound * ball.velocity.x;
            ball.pos.x = std::clamp(ball.pos.x, kCushionMin, kCushionMaxX);
        }
        if (ball.pos.y < kCushionMin || ball.pos.y > kCushionMaxY) {
            peak_cushion_impact = std::max(peak_cushion_impact, std::abs(ball.velocity.y));
            ball.velocity.y = -kRebound * ball.velocity.y;
            ball.pos.y = std::clamp(ball.pos.y, kCushionMin, kCushionMaxY);
        }
        ball.orientation = roll(ball.orientation, ball.pos.x - old.x, ball.pos.y - old.y);
        const double speed = std::hypot(ball.velocity.x, ball.velocity.y);
        const double keep = std::max((speed - kFriction) / std::max(speed, kFrictionFloor), 0.0);
        ball.velocity.x *= keep;
        ball.velocity.y *= keep;
    }

    for (std::size_t i = 0; i < balls.size(); ++i) {
        if (balls[i].pocketed) continue;
        for (std::size_t j = i + 1; j < balls.size(); ++j) {
            if (balls[j].pocketed) continue;
            Ball& a = balls[i];
            Ball& b = balls[j];
            const double d = Vec2::distance(a.pos, b.pos);
            if (!(d < kContactDistance)) continue;
            const Vec2 normal = d < kCoincident ? Vec2{1, 0} : Vec2{(b.pos.x - a.pos.x) / d, (b.pos.y - a.pos.y) / d};
            const double push = (kContactDistance - d) * 0.5 + kSeparationSlack;
            a.pos.x -= push * normal.x;
            a.pos.y -= push * normal.y;
            b.pos.x += push * normal.x;
            b.pos.y += push * normal.y;
            const double closing = (a.velocity.x - b.velocity.x) * normal.x + (a.velocity.y - b.velocity.y) * normal.y;
            if (!(closing > 0)) continue;
            peak_ball_impact = std::max(peak_ball_impact, closing);
            const double change = kTransfer * closing;
            a.velocity.x -= change * normal.x;
            a.velocity.y -= change * normal.y;
            b.velocity.x += change * normal.x;
            b.velocity.y += change * normal.y;
        }
    }

    for (const Ball& ball : balls) {
        // A speed that is not a number counts as moving.
        if (!ball.pocketed && !(std::hypot(ball.velocity.x, ball.velocity.y) < kRestSpeed)) return;
    }
    moving = false;
    for (Ball& ball : balls) ball.velocity = {};
    settle_shot();
}

}  // namespace pool
