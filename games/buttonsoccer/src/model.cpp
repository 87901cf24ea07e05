#include "buttonsoccer/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qel/panic.hpp"
#include "qel/saturating.hpp"

namespace buttonsoccer {

namespace {

// Where the computer aims: a point inside team A's goal.
constexpr Vec2 kComputerTarget{0, -17};
// The computer's drag length: 0.23 D + 1.4 for a disc D from its aim point, within these.
constexpr double kComputerShortest = 1.2;
constexpr double kComputerLongest = 4.0;
// A body that stops past this |y| (inside or at a goal) is put back in front of the goal line.
constexpr double kGoalAreaLine = 15.0;
constexpr double kPutBack = 14.65;

bool finite_below(double value, double limit) { return std::isfinite(value) && std::abs(value) < limit; }

bool placeable(Vec2 point) { return finite_below(point.x, kFarLimit) && finite_below(point.y, kFarLimit); }

double shot_strength(const Body& disc) { return std::clamp(disc.v.length() / kTopSpeed, 0.0, 1.0); }

}  // namespace

bool is_placeable(const Formation& formation) {
    return std::all_of(formation.points.begin(), formation.points.end(), placeable);
}

std::optional<std::vector<Formation>> read_formations(std::string_view text) {
    auto read = qel_json::read<std::vector<Formation>>(text);
    if (!read) return std::nullopt;
    if (!std::all_of(read->begin(), read->end(), is_placeable)) return std::nullopt;
    return std::move(*read);
}

Game Game::create(std::uint64_t players, std::uint64_t seed, std::optional<std::string_view> formations_file) {
    Game game;
    std::uint64_t capped = std::min(players, kMaxPlayers);
    game.humans = std::max<std::uint64_t>(capped, 1);
    game.count = std::max<std::uint64_t>(capped, 2);
    game.seed = seed;
    game.reset_layout();
    if (formations_file) {
        if (std::optional<std::vector<Formation>> read = read_formations(*formations_file)) {
            game.formations = std::move(*read);
        }
    }
    game.formation = game.formations.empty() ? 0 : seed % game.formations.size();
    game.reset_layout();
    game.reset_progress = 1.0;
    return game;
}

void Game::reset_layout() {
    reset_from.clear();
    for (const Body& body : bodies) reset_from.push_back(body.p);
    reset_progress = bodies.size() == kBodies ? 0.0 : 1.0;
    trail.clear();
    bodies.clear();
    const Formation& layout = formation < formations.size() ? formations[formation] : kDefaultFormation;
    for (Vec2 point : layout.points) bodies.push_back({.p = point, .v = {}, .mass = kDiscMass, .spin = 0});
    for (Vec2 point : layout.points)
        bodies.push_back({.p = {point.x, -point.y}, .v = {}, .mass = kDiscMass, .spin = 0});
    bodies.push_back({.p = {0, 0}, .v = {}, .mass = kBallMass, .spin = 0});
    moving = false;
    cancel_press();
}

bool Game::is_valid() const {
    if (humans < 1 || humans > kMaxPlayers) return false;
    if (count != (humans < 3 ? 2 : humans)) return false;
    if (turn >= count) return false;
    if (bodies.size() != kBodies) return false;
    for (std::size_t i = 0; i < kBodies; ++i) {
        const Body& body = bodies[i];
        if (!placeable(body.p) || !placeable(body.v)) return false;
        // No rule changes a mass: any other than the body's own is not a match that was played, and
        // an extreme one (1e308, 1e-300) overflows the collision impulse into infinities.
        if (body.mass != (i == kBall ? kBallMass : kDiscMass) || !std::isfinite(body.spin)) return false;
    }
    for (double timer : {elapsed, accumulator, settle, shot_time, goal_age, delay}) {
        if (!std::isfinite(timer)) return false;
    }
    return !selected || *selected < kDiscs;
}

std::vector<std::uint64_t> Game::winners() const {
    std::uint64_t players = std::min(count, kMaxPlayers);
    std::uint32_t best = 0;
    for (std::uint64_t p = 0; p < players; ++p) best = std::max(best, scores[p]);
    std::vector<std::uint64_t> found;
    for (std::uint64_t p = 0; p < players; ++p) {
        if (scores[p] == best) found.push_back(p);
    }
    return found;
}

bool Game::shoot(std::uint64_t disc, double dx, double dy) {
    if (disc >= kDiscs) return false;
    if (moving || goal_age > 0 || finished || delay > 0) return false;
    if (team_of_disc(disc) != team_of(turn)) return false;
    if (!finite_below(dx, kFarLimit) || !finite_below(dy, kFarLimit)) return false;
    double length = std::hypot(dx, dy);
    if (!(length > 1)) return false;
    double speed = (std::min(length, 4.0) - 1) / 3 * kTopSpeed;
    bodies[disc].v = {dx / length * speed, dy / length * speed};
    moving = true;
    cancel_press();
    shot_time = 0;
    settle = 0;
    return true;
}

std::vector<Cue> Game::step(double dt) {
    std::vector<Cue> cues;
    if (finished) return cues;
    elapsed += dt;
    reset_progress = std::min(reset_progress + 2 * dt, 1.0);
    for (TrailPoint& point : trail) point.age += dt;
    std::erase_if(trail, [](const TrailPoint& point) { return point.age >= kTrailLife; });
    if (moving) trail.push_back({.p = bodies[kBall].p, .age = 0});
    delay = std::max(delay - dt, 0.0);

    if (goal_age > 0) {
        goal_age = std::max(goal_age - dt, 0.0);
        if (goal_age > 0) return cues;
        if (std::any_of(scores.goals.begin(), scores.goals.end(), [](std::uint32_t s) { return s >= kWinningGoals; })) {
            finished = true;
            return cues;
        }
        reset_layout();
        delay = kKickOffDelay;
        cues.push_back({kTurnCue, 0});
        return cues;
    }

    if (delay == 0 && computer_to_shoot() && !moving) computer_shot(cues);

    if (moving) {
        accumulator += std::min(dt, kFrameCap);
        while (accumulator >= kStep) {
            accumulator -= kStep;
            shot_time += kStep;
            StepOutcome outcome = physics_step(cues);
            if (outcome == StepOutcome::Goal) {
                score_goal(cues);
                break;
            }
            if (outcome == StepOutcome::ShotOver) {
                end_shot(cues);
                break;
            }
        }
    }
    return cues;
}

void Game::score_goal(std::vector<Cue>& cues) {
    const double y = bodies[kBall].p.y;
    goal_side = y < 0 ? 1 : 0;
    // The goal at negative y is team A's: team A attacks the other one.
    std::uint32_t attacked_by = y > 0 ? 0 : 1;
    std::uint32_t shooter_team = team_of(turn);
    std::uint64_t scorer = turn;
    if (shooter_team != attacked_by) {
        // An own goal: the point goes to the other team's lowest-numbered player.
        scorer = shooter_team == 0 ? 1 : 0;
        if (scorer >= count) throw qel::Panic("validated game invariant");
    }
    last_scorer = scorer;
    // A stored score at the top of its range stays there rather than wrapping to 0.
    scores[scorer] = qel::saturating_add(scores[scorer], std::uint32_t{1});
    goal_age = kGoalPause;
    moving = false;
    cues.push_back({scorer == turn ? kGoalCue : kOwnGoalCue, 0});
    turn = (turn + 1) % count;
}

void Game::end_shot(std::vector<Cue>& cues) {
    for (Body& body : bodies) {
        body.v = {};
        if (std::abs(body.p.y) > kGoalAreaLine) body.p.y = std::copysign(kPutBack, body.p.y);
    }
    moving = false;
    turn = (turn + 1) % count;
    delay = kShotDelay;
    cues.push_back({kTurnCue, 0});
}

bool Game::computer_shot(std::vector<Cue>& cues) {
    const Vec2 ball = bodies[kBall].p;
    const Vec2 towards = Vec2{kComputerTarget.x - ball.x, kComputerTarget.y - ball.y}.normalized();
    const double reach = kDiscRadius + kBallRadius;
    const Vec2 aim{ball.x - reach * towards.x, ball.y - reach * towards.y};
    std::size_t shooter = 5;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t disc = 5; disc < kDiscs; ++disc) {
        double distance = Vec2::distance(bodies[disc].p, aim);
        if (distance < nearest) {
            nearest = distance;
            shooter = disc;
        }
    }
    const Vec2 from = bodies[shooter].p;
    const Vec2 direction = Vec2{aim.x - from.x, aim.y - from.y}.normalized();
    const double length = std::clamp(0.23 * nearest + 1.4, kComputerShortest, kComputerLongest);
    if (!shoot(shooter, direction.x * length, direction.y * length)) return false;
    cues.push_back({kShotCue, shot_strength(bodies[shooter])});
    return true;
}

bool Game::is_busy() const {
    return finished || moving || delay > 0 || goal_age > 0 || reset_progress < 1 || !trail.empty() ||
           computer_to_shoot();
}

double board_scale(double width, double height) {
    double by_height = height / 47.5;
    if (std::isnan(by_height)) return width / 21.5;
    return std::min(width / 21.5, by_height);
}

std::vector<Cue> Game::pointer(std::uint8_t phase, double fx, double fy, double width, double height) {
    if (finished || computer_to_shoot()) return {};
    const double s = board_scale(width, height);
    const Vec2 point{(fx - 0.5) * width / s, (0.5 - fy) * height / s};
    switch (phase) {
        case 0: {
            if (moving || delay != 0 || goal_age != 0) return {};
            selected.reset();
            const std::size_t first = first_shooting_disc();
            for (std::size_t disc = first; disc < first + 5; ++disc) {
                if (Vec2::distance(bodies[disc].p, point) < kPickReach) {
                    selected = disc;
                    break;
                }
            }
            drag = point;
            return {};
        }
        case 1:
            drag = point;
            return {};
        case 3: {
            std::optional<std::uint64_t> disc = selected;
            selected.reset();
            if (!disc) return {};
            drag.reset();
            const Vec2 at = bodies[*disc].p;
            if (!shoot(*disc, at.x - point.x, at.y - point.y)) return {};
            return {{kShotCue, shot_strength(bodies[*disc])}};
        }
        case 4:
            cancel_press();
            return {};
        default:
            return {};
    }
}

Game admitted(Game game) {
    game.accumulator = std::clamp(game.accumulator, 0.0, std::nextafter(kStep, 0.0));
    game.reset_progress = std::clamp(game.reset_progress, 0.0, 1.0);
    game.delay = std::clamp(game.delay, 0.0, kKickOffDelay);
    game.goal_age = std::clamp(game.goal_age, 0.0, kGoalPause);
    game.shot_time = std::max(game.shot_time, 0.0);
    game.settle = std::max(game.settle, 0.0);
    std::erase_if(game.trail, [](const TrailPoint& point) {
        return !(point.age >= 0 && point.age < kTrailLife) || !placeable(point.p);
    });
    // Play adds one entry a frame and drops it after 0.22 s; more than that many frames' worth
    // would only hold the first frames up while they are drawn and aged.
    if (game.trail.size() > kTrailKept) game.trail.erase(game.trail.begin(), game.trail.end() - kTrailKept);
    for (Formation& formation : game.formations) {
        if (!is_placeable(formation)) formation = kDefaultFormation;
    }
    return game;
}

}  // namespace buttonsoccer
