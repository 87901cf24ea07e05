// The bodies' motion after a shot, one fixed step at a time. The order inside a step is part of
// the behaviour: motion and walls for every body, then three passes over all pairs, then the goal
// test, then the settle test. Walls are not applied again after the passes, so a push apart may
// leave a body a hair beyond a wall until the next step.

#include <algorithm>
#include <cmath>

#include "buttonsoccer/model.hpp"

namespace buttonsoccer {

namespace {

constexpr double kDiscDamping = 0.99584200184511;
constexpr double kBallDamping = 0.9970875826732489;
constexpr double kSlowSpeed = 2.0;
constexpr double kSlowDamping = 0.989370790564071;
constexpr double kStopSpeed = 0.08;
constexpr double kWallRestitution = 0.8;
constexpr double kSideNetRestitution = 0.7;
constexpr double kImpactCueSpeed = 0.8;
constexpr double kWallCueDivisor = 30;
constexpr double kContactCueDivisor = 35;
constexpr double kSeparationSlack = 0.0001;
constexpr double kCoincident = 1e-7;
constexpr double kCollisionFactor = 1.82;
constexpr int kCollisionPasses = 3;
constexpr double kGoalTestHalfWidth = 3.2;
constexpr double kGoalTestDepth = 17.1;
constexpr double kSettleSpeed = 0.15;
constexpr double kSettleTime = 0.2;
constexpr double kShotTimeLimit = 12.0;

// Reverses and damps an outward velocity component after its position was clamped to the limit
// on the side of `position`; a fast enough impact sounds.
void bounce(double position, double& velocity, double restitution, bool sounds, std::vector<Cue>& cues) {
    if (velocity == 0 || std::signbit(velocity) != std::signbit(position)) return;
    if (sounds && std::abs(velocity) > kImpactCueSpeed)
        cues.push_back({kWallCue, std::abs(velocity) / kWallCueDivisor});
    velocity = -restitution * velocity;
}

void move(Body& body, double r, std::vector<Cue>& cues) {
    const Vec2 before = body.p;
    body.p.x += body.v.x * kStep;
    body.p.y += body.v.y * kStep;
    body.spin += body.v.length() * kStep / r;
    const double damping = r == kBallRadius ? kBallDamping : kDiscDamping;
    body.v.x *= damping;
    body.v.y *= damping;
    if (body.v.length() < kSlowSpeed) {
        body.v.x *= kSlowDamping;
        body.v.y *= kSlowDamping;
    }
    if (body.v.length() < kStopSpeed) body.v = {};

    const double side = kSideWall - r;
    if (std::abs(body.p.x) > side) {
        body.p.x = std::clamp(body.p.x, -side, side);
        bounce(body.p.x, body.v.x, kWallRestitution, true, cues);
    }

    const double mouth = kMouthHalfWidth - r;
    double end = kEndLine - r;
    if (std::abs(body.p.x) < mouth) {
        end = kGoalBack - r;
    } else if (std::abs(body.p.y) > kEndLine && std::abs(before.y) > kEndLine && std::abs(before.x) < kMouthHalfWidth) {
        // Already inside a goal and moved sideways into its side net: it stays in the goal.
        body.p.x = std::copysign(mouth, body.p.x);
        bounce(body.p.x, body.v.x, kSideNetRestitution, false, cues);
        end = kGoalBack - r;
    }
    if (std::abs(body.p.y) > end) {
        body.p.y = std::clamp(body.p.y, -end, end);
        bounce(body.p.y, body.v.y, kWallRestitution, true, cues);
    }
}

void collide(Body& a, Body& b, bool with_ball, std::vector<Cue>& cues) {
    const double contact = with_ball ? kDiscRadius + kBallRadius : 2 * kDiscRadius;
    const Vec2 d{b.p.x - a.p.x, b.p.y - a.p.y};
    const double g = d.length();
    if (!(g < contact)) return;
    const Vec2 n = g > kCoincident ? Vec2{d.x / g, d.y / g} : Vec2{1, 0};
    const double w = 1 / a.mass + 1 / b.mass;
    const double s = (contact - g + kSeparationSlack) / w;
    a.p.x -= n.x * s / a.mass;
    a.p.y -= n.y * s / a.mass;
    b.p.x += n.x * s / b.mass;
    b.p.y += n.y * s / b.mass;
    const double u = (b.v.x - a.v.x) * n.x + (b.v.y - a.v.y) * n.y;
    if (!(u < 0)) return;
    const double j = -kCollisionFactor * u / w;
    a.v.x -= n.x * j / a.mass;
    a.v.y -= n.y * j / a.mass;
    b.v.x += n.x * j / b.mass;
    b.v.y += n.y * j / b.mass;
    if (std::abs(u) > kImpactCueSpeed) {
        cues.push_back({with_ball ? kBallHitCue : kDiscHitCue, std::abs(u) / kContactCueDivisor});
    }
}

}  // namespace

StepOutcome Game::physics_step(std::vector<Cue>& cues) {
    for (std::size_t i = 0; i < bodies.size(); ++i) move(bodies[i], radius_of(i), cues);
    for (int pass = 0; pass < kCollisionPasses; ++pass) {
        for (std::size_t i = 0; i + 1 < bodies.size(); ++i) {
            for (std::size_t j = i + 1; j < bodies.size(); ++j) collide(bodies[i], bodies[j], j == kBall, cues);
        }
    }
    const Vec2 ball = bodies[kBall].p;
    if (std::abs(ball.x) < kGoalTestHalfWidth && std::abs(ball.y) > kGoalTestDepth) return StepOutcome::Goal;
    bool still = true;
    for (const Body& body : bodies) still = still && body.v.length() < kSettleSpeed;
    settle = still ? settle + kStep : 0;
    if (shot_time > kShotTimeLimit || settle > kSettleTime) return StepOutcome::ShotOver;
    return StepOutcome::Continue;
}

}  // namespace buttonsoccer
