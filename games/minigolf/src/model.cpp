#include "minigolf/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace minigolf {

namespace {

constexpr double kSearchStep = 1.0 / 120;
constexpr int kSearchSteps = 900;
constexpr double kSearchAngle = 0.055;
constexpr int kSearchSpread = 24;
constexpr std::array<double, 4> kSearchPowers = {1.5, 2.5, 3.5, 4.5};

double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Whether (dx, dy) may be shorter than `reach`: a cheap test on the squares, with room for their
// rounding, before the exact length decides. Most edges and posts are far from the ball in most
// steps, and the computer's search runs a great many steps inside one frame.
bool maybe_within(double dx, double dy, double reach) { return dx * dx + dy * dy < reach * reach * (1 + 1e-9); }

Point turned(Point p, double cos_a, double sin_a) { return {p.x * cos_a - p.y * sin_a, p.x * sin_a + p.y * cos_a}; }

// The ball moved `depth` along the normal `n` of what it touched, and reflected at full speed when
// it was running into it.
void push_out(Vec2 n, double depth, Vec2& ball, Vec2& velocity, int& hits) {
    ball.x += n.x * depth;
    ball.y += n.y * depth;
    double vn = dot(velocity, n);
    if (vn < 0) {
        velocity.x -= 2 * vn * n.x;
        velocity.y -= 2 * vn * n.y;
        ++hits;
    }
}

// One edge against the ball at the end of the move: pushed out along the normal to its nearest
// point and reflected when it was running into the edge. A ball centre on the edge has no normal
// and is left alone.
void collide_edge(Point a, Point b, Vec2& ball, Vec2& velocity, int& hits) {
    double abx = b.x - a.x;
    double aby = b.y - a.y;
    double t =
        std::clamp(((ball.x - a.x) * abx + (ball.y - a.y) * aby) / std::max(abx * abx + aby * aby, 1e-9), 0.0, 1.0);
    double dx = ball.x - (a.x + t * abx);
    double dy = ball.y - (a.y + t * aby);
    if (!maybe_within(dx, dy, kBallRadius)) return;
    double d = std::hypot(dx, dy);
    if (!(d < kBallRadius) || !(d > 1e-8)) return;
    push_out(Vec2{dx / d, dy / d}, kBallRadius - d + 0.001, ball, velocity, hits);
}

template <class PointAt>
void collide_outline(std::size_t size, PointAt point_at, Vec2& ball, Vec2& velocity, int& hits) {
    for (std::size_t i = 0; i < size; ++i) {
        collide_edge(point_at(i), point_at(i + 1 == size ? 0 : i + 1), ball, velocity, hits);
    }
}

bool near(double value) { return std::isfinite(value) && std::fabs(value) < kFar; }

bool near(const Outline& outline) {
    return std::all_of(outline.begin(), outline.end(), [](Point p) { return near(p.x) && near(p.y); });
}

}  // namespace

Game Game::create(std::uint64_t players, std::uint64_t seed, std::vector<Course> courses) {
    Game game;
    game.humans = std::clamp<std::uint64_t>(players, 1, kMaxPlayers);
    game.count = std::max<std::uint64_t>(2, game.humans);
    game.order.resize(kCourses);
    std::iota(game.order.begin(), game.order.end(), std::uint64_t{0});
    std::uint64_t x = seed == 0 ? 1 : seed;
    for (std::uint64_t k = kCourses - 1; k >= 2; --k) {
        x = x * 6364136223846793005ULL + 1;
        std::swap(game.order[k], game.order[1 + x % k]);
    }
    game.seed = x;
    game.courses = std::move(courses);
    return game;
}

const Course& Game::course() const {
    static const Course empty;
    if (round >= order.size() || order[round] >= courses.size()) return empty;
    return courses[order[round]];
}

std::vector<Feedback> Game::tick(double dt) {
    std::vector<Feedback> events;
    if (finished) return events;
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    delay = std::max(delay - dt, 0.0);

    if (sink > 0) {
        elapsed += dt;
        sink += dt;
        double pull = std::min(14 * dt, 1.0);
        ball.x += pull * (0 - ball.x);
        ball.y += pull * (hole() - ball.y);
        if (sink > kSinkTime) pass_turn(events);
        return events;
    }

    if (delay == 0 && computer_turn() && !moving) {
        Vec2 pull = computer_pull();
        if (shoot(pull.x, pull.y)) events.push_back({kShot, 0});
    }

    if (moving) {
        accumulator += std::min(dt, 0.1);
        while (accumulator >= kStep) {
            accumulator -= kStep;
            // While the ball rolls the match clock, and with it the turning walls, moves with the
            // fixed steps: were the walls turned once a frame, the same putt would end otherwise at
            // another refresh rate.
            elapsed += kStep;
            step(events, kStep);
            if (!moving || sink > 0) break;
        }
        trail.push_back(ball);
        // A longer stored trail keeps its length: one position in, one out.
        if (trail.size() > kTrailLength) trail.erase(trail.begin());
    } else {
        elapsed += dt;
    }
    return events;
}

bool Game::shoot(double dx, double dy) {
    if (moving || finished || sink > 0 || delay > 0) return false;
    if (!near(dx) || !near(dy)) return false;
    double length = std::hypot(dx, dy);
    if (length < 0.15) return false;
    double speed = 5 * std::clamp(length, 1.0, 5.0);
    Vec2 unit = Vec2{dx, dy}.normalized();
    velocity = {unit.x * speed, unit.y * speed};
    moving = true;
    bounces = 0;
    brake = 0;
    shot_age = 0;
    drag.reset();
    trail.clear();
    return true;
}

void Game::step(std::vector<Feedback>& events, double dt) {
    shot_age += dt;
    const Course& here = course();

    for (const Outline& zone : here.wind) {
        if (contains(zone, ball.x, ball.y)) {
            velocity.x += kWind.x * dt;
            velocity.y += kWind.y * dt;
            break;
        }
    }

    Vec2 from = ball;
    ball.x += velocity.x * dt;
    ball.y += velocity.y * dt;

    // The hole takes any ball whose path passes near enough, however fast.
    Vec2 path{ball.x - from.x, ball.y - from.y};
    Vec2 to_hole{0 - from.x, hole() - from.y};
    double t = std::clamp(dot(to_hole, path) / std::max(dot(path, path), 1e-9), 0.0, 1.0);
    double hx = from.x + t * path.x - 0;
    double hy = from.y + t * path.y - hole();
    if (maybe_within(hx, hy, kHoleReach) && std::hypot(hx, hy) < kHoleReach) {
        ++scores[static_cast<std::size_t>(std::min<std::uint64_t>(turn, kMaxPlayers - 1))];
        velocity = {0, 0};
        sink = 0.001;
        moving = false;
        events.push_back({kSunk, 0});
        return;
    }

    int hits = 0;
    if (std::fabs(ball.x) > kCushionX) {
        ball.x = std::clamp(ball.x, -kCushionX, kCushionX);
        velocity.x = -velocity.x;
        hits = 1;
    }
    if (std::fabs(ball.y) > kCushionY) {
        ball.y = std::clamp(ball.y, -kCushionY, kCushionY);
        velocity.y = -velocity.y;
        hits += 1;
    }

    for (const Outline& wall : here.polygons) {
        collide_outline(
            wall.size(), [&](std::size_t i) { return wall[i]; }, ball, velocity, hits);
    }
    if (!here.rotating.empty()) {
        double angle = elapsed * kTurnRate;
        double cos_a = std::cos(angle);
        double sin_a = std::sin(angle);
        for (const Outline& wall : here.rotating) {
            collide_outline(
                wall.size(), [&](std::size_t i) { return turned(wall[i], cos_a, sin_a); }, ball, velocity, hits);
        }
    }

    for (const Circle& post : here.circles) {
        Vec2 off{ball.x - post.p.x, ball.y - post.p.y};
        if (!maybe_within(off.x, off.y, post.r + kBallRadius)) continue;
        double d = off.length();
        if (!(d < post.r + kBallRadius)) continue;
        push_out(off.normalized(), post.r + kBallRadius - d + 0.001, ball, velocity, hits);
    }

    if (hits >= 1) {
        ++bounces;
        events.push_back({kBounce, velocity.length() / 25});
    }
    if (bounces >= 4) {
        brake += dt;
        double keep = std::max(0.0, 1 - 8 * dt);
        velocity.x *= keep;
        velocity.y *= keep;
    }
    if (brake > kBrakeTime || shot_age > kShotLimit) {
        moving = false;
        pass_turn(events);
    }
}

void Game::pass_turn(std::vector<Feedback>& events) {
    turn += 1;
    if (turn >= count) {
        turn = 0;
        round += 1;
        if (round >= kRounds) {
            round = kRounds - 1;
            finished = true;
            events.push_back({kTurnOver, 0});
            return;
        }
    }
    ball = {0, -hole()};
    moving = false;
    velocity = {0, 0};
    sink = 0;
    delay = kTurnDelay;
    drag.reset();
    trail.clear();
    events.push_back({kTurnOver, 0});
}

std::vector<Outline> Game::walls() const {
    const Course& here = course();
    std::vector<Outline> all = here.polygons;
    double angle = elapsed * kTurnRate;
    double cos_a = std::cos(angle);
    double sin_a = std::sin(angle);
    for (const Outline& wall : here.rotating) {
        Outline moved;
        moved.reserve(wall.size());
        for (Point p : wall) moved.push_back(turned(p, cos_a, sin_a));
        all.push_back(std::move(moved));
    }
    return all;
}

std::vector<Feedback> Game::handle_pointer(Pointer phase, double u, double v, double width, double height) {
    if (computer_turn()) return {};
    double s = board_scale(width, height);
    if (!(s > 0)) return {};
    Vec2 point{(u - 0.5) * width / s, (0.5 - v) * height / s};
    switch (phase) {
        case Pointer::Press:
            if (!moving && delay == 0 && Vec2::distance(point, ball) < 1) drag = point;
            return {};
        case Pointer::Move:
            if (drag) drag = point;
            return {};
        case Pointer::Release:
            if (!drag) return {};
            drag.reset();
            if (shoot(ball.x - point.x, ball.y - point.y)) return {Feedback{kShot, 0}};
            return {};
        case Pointer::Cancel:
            drag.reset();
            return {};
        case Pointer::Still:
            return {};
    }
    return {};
}

bool Game::is_valid() const {
    if (humans < 1 || humans > kMaxPlayers) return false;
    if (count != std::max<std::uint64_t>(2, humans)) return false;
    if (turn >= count || round >= kRounds) return false;
    if (courses.size() != kCourses || order.size() != kCourses) return false;
    if (std::any_of(order.begin(), order.end(), [](std::uint64_t i) { return i >= kCourses; })) return false;
    if (!near(ball.x) || !near(ball.y) || !near(velocity.x) || !near(velocity.y)) return false;
    if (std::any_of(scores.values.begin(), scores.values.end(), [](std::uint32_t s) { return s > kRounds; }))
        return false;
    for (double time : {elapsed, brake, sink, delay, shot_age, accumulator}) {
        if (!std::isfinite(time)) return false;
    }
    // A course out of bounds would put coordinates past any double's reach into the physics.
    return std::all_of(courses.begin(), courses.end(), is_sound);
}

Vec2 Game::computer_pull() const {
    Vec2 best{0, -3};
    double best_score = std::numeric_limits<double>::max();
    Game trial = *this;
    for (int g = -kSearchSpread; g <= kSearchSpread; ++g) {
        double angle = g * kSearchAngle;
        for (double power : kSearchPowers) {
            Vec2 pull{power * std::sin(angle), -power * std::cos(angle)};
            // Only the ball and the turn change in a trial; the courses stay shared with the copy.
            trial.humans = 2;
            trial.turn = 1;
            trial.round = round;
            trial.scores = scores;
            trial.finished = false;
            trial.ball = ball;
            trial.velocity = velocity;
            trial.moving = false;
            trial.sink = 0;
            trial.delay = 0;
            if (!trial.shoot(pull.x, pull.y)) continue;
            double score = std::numeric_limits<double>::max();
            std::vector<Feedback> events;
            for (int k = 0; k < kSearchSteps; ++k) {
                trial.step(events, kSearchStep);
                events.clear();
                if (trial.sinking()) return pull;
                double d = std::hypot(trial.ball.x, trial.ball.y - hole_y(trial.turn));
                if (!std::isnan(d)) score = std::min(score, d);
                if (!trial.moving) break;
            }
            if (score == 0) return pull;
            if (score < best_score) {
                best_score = score;
                best = pull;
            }
        }
    }
    return best;
}

double board_scale(double width, double height) { return std::fmin(width / 9.75, height / 21.2); }

bool contains(const Outline& zone, double x, double y) {
    bool inside = false;
    std::size_t n = zone.size();
    for (std::size_t i = 0; i < n; ++i) {
        Point a = zone[i];
        Point b = zone[i + 1 == n ? 0 : i + 1];
        if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x) inside = !inside;
    }
    return inside;
}

bool is_sound(const Course& course) {
    auto outlines_near = [](const std::vector<Outline>& outlines) {
        return std::all_of(outlines.begin(), outlines.end(), [](const Outline& o) { return near(o); });
    };
    // Counted outline by outline, so that a list of a great many empty outlines counts too.
    std::size_t points = 0;
    for (const std::vector<Outline>* outlines : {&course.polygons, &course.wind, &course.rotating}) {
        for (const Outline& outline : *outlines) points += std::max<std::size_t>(outline.size(), 1);
    }
    if (points > kMostCoursePoints || course.circles.size() > kMostCoursePosts) return false;
    return outlines_near(course.polygons) && outlines_near(course.wind) && outlines_near(course.rotating) &&
           std::all_of(course.circles.begin(), course.circles.end(),
                       [](const Circle& c) { return near(c.p.x) && near(c.p.y) && near(c.r) && c.r >= 0; });
}

std::vector<std::size_t> winners(const Game& game) {
    std::size_t count = static_cast<std::size_t>(std::min(game.count, kMaxPlayers));
    std::uint32_t top = 0;
    for (std::size_t i = 0; i < count; ++i) top = std::max(top, game.scores[i]);
    std::vector<std::size_t> best;
    for (std::size_t i = 0; i < count; ++i) {
        if (game.scores[i] == top) best.push_back(i);
    }
    return best;
}

}  // namespace minigolf
