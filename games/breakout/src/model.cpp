#include "breakout/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "gamekit/random.hpp"

namespace breakout {

namespace {

constexpr std::array<Rgba, kPowerKindCount> kPowerColours = {{
    {0.3, 0.72, 0.95, 1},
    {0.95, 0.4, 0.85, 1},
    {0.55, 0.55, 1.0, 1},
    {0.42, 0.88, 0.45, 1},
    {1.0, 0.55, 0.2, 1},
}};

constexpr Rgba kHitWhite{1, 1, 1, 1};
constexpr Rgba kLifeSparks{0.42, 0.88, 0.45, 1};
constexpr Rgba kFireSparks{1.0, 0.55, 0.2, 1};

// A ball moves at most this far per sub-step (less than its radius) unless it is very fast.
constexpr double kSubStep = 6.3;
constexpr int kMaxSubSteps = 8;
constexpr double kCapsuleFall = 130;
constexpr double kSparkGravity = 240;
constexpr double kPopupRise = 60;
// A paddle's hit sends the ball off at the level's base speed plus this much per fallen brick, and
// a paddle driving into the ball adds at most this share of that speed (going up, and going down).
constexpr double kSpeedPerFallenBrick = 1.5;
constexpr double kUpDriveShare = 0.6;
constexpr double kDownDriveShare = 0.8;

}  // namespace

Rgba power_colour(PowerKind kind) { return kPowerColours[static_cast<std::size_t>(kind) % kPowerKindCount]; }

std::uint8_t hit_points(std::int32_t level, std::size_t row) {
    if (row == 0) return level >= 4 ? 3 : level >= 2 ? 2 : 1;
    if (row == 1) return level >= 3 ? 2 : 1;
    return 1;
}

double base_speed_of(std::int32_t level) { return 320 + 25 * (static_cast<double>(level) - 1); }

bool speed_in_play(double vx, double vy, std::int32_t level) {
    const double base = base_speed_of(std::max(level, 1));
    const double fastest = (1 + kDownDriveShare) * (base + kSpeedPerFallenBrick * static_cast<double>(kBrickCount));
    const double speed = std::hypot(vx, vy);
    // The margins only absorb rounding: sin and cos of an angle times a speed give back that speed
    // to within a few units in the last place.
    return std::isfinite(speed) && speed >= base * (1 - 1e-9) && speed <= fastest * (1 + 1e-9);
}

bool heading_in_play(double vx, double vy) {
    // Walls and bricks only mirror a ball and a paddle's hit sends it at most 1.0925 from the
    // vertical, but a ball Multi splits off turns 0.32 further, becomes the main ball when the main
    // one is lost, and a second Multi splits it again: two splits take a hit of about 0.93 to the
    // horizontal itself. What keeps a ball off it is only that sin and cos are taken of a double, and
    // no double is a quarter turn: the least vertical share of its speed a split leaves a ball is
    // the cosine of the double nearest to one, 6.1e-17. Less than that, straight across above all,
    // play never gave a ball.
    static const double least_share = std::cos(std::numbers::pi / 2);
    const double speed = std::hypot(vx, vy);
    return vy != 0 && std::fabs(vy) >= speed * least_share * (1 - 1e-9);
}

std::uint64_t xorshift(std::uint64_t& state) { return gamekit::random::draw(state); }

std::int64_t add_saturating(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

Bricks collect_bricks(std::int32_t level, const std::vector<std::size_t>& carriers, std::uint64_t& rng) {
    Bricks bricks{};
    for (std::size_t i = 0; i < kBrickCount; ++i) {
        Brick& brick = bricks[i];
        brick.hp = brick.max_hp = hit_points(level, i / kColumns);
        if (std::find(carriers.begin(), carriers.end(), i) != carriers.end()) {
            brick.power = static_cast<std::uint8_t>(xorshift(rng) % kPowerKindCount);
        } else {
            brick.power = kNoPower;
        }
    }
    return bricks;
}

Game Game::create(std::uint64_t seed) {
    Game game;
    game.rng = seed;
    game.build_level();
    game.rest_paddle_and_ball();
    return game;
}

std::uint64_t Game::draw() { return xorshift(rng); }

std::uint64_t Game::draw_below(std::uint64_t n) { return draw() % n; }

double Game::draw_unit() { return gamekit::random::fraction(draw()); }

void Game::build_level() {
    std::size_t count = static_cast<std::size_t>(draw_below(3)) + 2;
    std::vector<std::size_t> carriers;
    carriers.reserve(count);
    while (carriers.size() < count) {
        auto index = static_cast<std::size_t>(draw_below(kBrickCount));
        if (std::find(carriers.begin(), carriers.end(), index) == carriers.end()) carriers.push_back(index);
    }
    bricks = collect_bricks(level, carriers, rng);
    ++brick_version;
}

void Game::clear_motion() {
    extra_balls.clear();
    trail.clear();
    power_ups.clear();
    particles.clear();
    popups.clear();
    wide_timer = slow_timer = fire_timer = 0;
    combo = 0;
    combo_timer = 0;
    paddle_width = kPaddleWidth;
    wall_hint = {};
}

void Game::rest_paddle_and_ball() {
    launched = false;
    paddle_y = rest_line();
    prev_paddle = target = {paddle_x, paddle_y};
    ball = {paddle_x, paddle_y - kBallRest, 0, 0};
    trail.clear();
}

void Game::start_level(std::int32_t next) {
    level = next;
    level_complete = false;
    base_speed = base_speed_of(level);
    clear_motion();
    build_level();
    rest_paddle_and_ball();
}

void Game::next_level() { start_level(level < std::numeric_limits<std::int32_t>::max() ? level + 1 : level); }

void Game::new_match() {
    score = 0;
    lives = kStartLives;
    level = 1;
    game_over = level_complete = false;
    base_speed = base_speed_of(1);
    clear_motion();
    build_level();
    rest_paddle_and_ball();
}

void Game::resize(double w, double h) {
    double candidate = std::max(h, kMinHeight);
    if (w == width && candidate == height) return;
    width = w;
    height = candidate;
    paddle_x = width / 2;
    paddle_y = rest_line();
    prev_paddle = target = {paddle_x, paddle_y};
    if (!launched) {
        ball = {width / 2, paddle_y - kBallRest, 0, 0};
        trail.clear();
    }
    brick_width = (width - 22) / 10;
    brick_left = 2;
    ++brick_version;
}

bool Game::launch() {
    if (launched || game_over || level_complete) return false;
    launched = true;
    double angle = 0.8 * draw_unit() - 0.4;
    ball.vx = std::sin(angle) * base_speed;
    ball.vy = -std::cos(angle) * base_speed;
    events.push_back({.kind = EventKind::Launch});
    return true;
}

namespace {

double clamp_x(double x, double paddle_width, double width) {
    double low = paddle_width / 2;
    double high = std::max(width - paddle_width / 2, low);
    return std::clamp(x, low, high);
}

// A field shorter than 18 has no room between its middle and 9 above its bottom: the paddle then
// keeps to the middle line.
double clamp_y(double y, double height) {
    double low = height / 2;
    double high = std::max(height - 9, low);
    return std::clamp(y, low, high);
}

}  // namespace

bool Game::press(double x, double y) {
    if (!(y >= height / 2 && y <= height)) return false;
    target.x = clamp_x(x, paddle_width, width);
    target.y = clamp_y(y, height);
    return true;
}

void Game::steer(double x, double y, double offset) {
    target.x = clamp_x(x, paddle_width, width);
    target.y = clamp_y(y - offset, height);
}

void Game::nudge(double dx) { target.x = clamp_x(target.x + dx, paddle_width, width); }

std::size_t Game::destroyed_bricks() const {
    return static_cast<std::size_t>(
        std::count_if(bricks.begin(), bricks.end(), [](const Brick& brick) { return brick.hp == 0; }));
}

std::array<double, 4> Game::brick_box(std::size_t index) const {
    double column = static_cast<double>(index % kColumns);
    double row = static_cast<double>(index / kColumns);
    return {brick_left + column * (brick_width + kBrickGap), kBrickTop + kRowPitch * row, brick_width, kBrickHeight};
}

void Game::update_wall_hint() {
    wall_hint = {};
    if (ball.vx == 0) return;
    double wall = ball.vx > 0 ? width - kBallRadius : kBallRadius;
    double t = (wall - ball.x) / ball.vx;
    if (!(t > 0)) return;
    double y = ball.y + ball.vy * t;
    if (y >= kBallRadius && y <= paddle_y - kBallRadius) {
        wall_hint = {ball.vx > 0 ? WallSide::Right : WallSide::Left, y};
    }
}

void Game::step(double dt) {
    if (!launched || game_over || level_complete) return;

    wide_timer = std::max(wide_timer - dt, 0.0);
    slow_timer = std::max(slow_timer - dt, 0.0);
    fire_timer = std::max(fire_timer - dt, 0.0);

    double goal = wide_timer > 0 ? kWidePaddleWidth : kPaddleWidth;
    paddle_width += std::min(6 * dt, 1.0) * (goal - paddle_width);

    double factor = slow_timer > 0 ? kSlowFactor : 1.0;

    Ball main = ball;
    bool main_lost = move_ball(main, true, dt, factor);
    ball = main;

    for (std::size_t i = 0; i < extra_balls.size();) {
        Ball extra = extra_balls[i];
        if (move_ball(extra, false, dt, factor)) {
            extra_balls[i] = extra_balls.back();
            extra_balls.pop_back();
        } else {
            extra_balls[i] = extra;
            ++i;
        }
    }

    trail.push_back({ball.x, ball.y});
    if (trail.size() > kTrailLength) trail.erase(trail.begin(), trail.end() - kTrailLength);

    update_wall_hint();

    if (combo > 0) {
        combo_timer -= dt;
        if (combo_timer <= 0) combo = 0;
    }

    double fall = kCapsuleFall * dt;
    double box_left = paddle_x - paddle_width / 2;
    double box_right = paddle_x + paddle_width / 2;
    double box_top = paddle_y - kPaddleHeight / 2;
    double box_bottom = paddle_y + kPaddleHeight / 2;
    for (std::size_t i = 0; i < power_ups.size();) {
        PowerUp& capsule = power_ups[i];
        capsule.y += fall;
        if (capsule.y > height + 16) {
            capsule = power_ups.back();
            power_ups.pop_back();
            continue;
        }
        if (capsule.y + 8 >= box_top && capsule.y - 8 <= box_bottom && capsule.x + 15 >= box_left &&
            capsule.x - 15 <= box_right) {
            PowerUp caught = capsule;
            capsule = power_ups.back();
            power_ups.pop_back();
            score = add_saturating(score, 50);
            add_popup("+50", caught.x, caught.y, power_colour(caught.kind));
            catch_capsule(caught.kind);
            events.push_back({.kind = EventKind::PowerCaught, .power = caught.kind});
            continue;
        }
        ++i;
    }

    for (Particle& spark : particles) {
        spark.vy += kSparkGravity * dt;
        spark.x += spark.vx * dt;
        spark.y += spark.vy * dt;
        spark.life -= dt;
    }
    std::erase_if(particles, [this](const Particle& spark) { return !(spark.y <= height + 30 && spark.life > 0); });

    age_popups(dt);

    if (main_lost) {
        if (extra_balls.empty()) {
            // A restored game may start with no life left: the count stays at 0 rather than going below.
            lives = std::max(lives - 1, 0);
            wide_timer = slow_timer = fire_timer = 0;
            combo = 0;
            paddle_width = kPaddleWidth;
            power_ups.clear();
            if (lives > 0) {
                rest_paddle_and_ball();
                combo = 0;
                combo_timer = 0;
                events.push_back({.kind = EventKind::LifeLost});
            } else {
                game_over = true;
                bool record = score > best;
                if (record) best = score;
                events.push_back({.kind = EventKind::GameOver, .new_best = record});
            }
            return;
        }
        double middle = width / 2;
        std::size_t closest = 0;
        for (std::size_t i = 1; i < extra_balls.size(); ++i) {
            if (std::abs(extra_balls[i].x - middle) < std::abs(extra_balls[closest].x - middle)) closest = i;
        }
        ball = extra_balls[closest];
        extra_balls.erase(extra_balls.begin() + static_cast<std::ptrdiff_t>(closest));
        trail.clear();
    }

    if (std::none_of(bricks.begin(), bricks.end(), [](const Brick& brick) { return brick.hp > 0; })) {
        level_complete = true;
        bool record = score > best;
        if (record) best = score;
        clear_motion();
        events.push_back({.kind = EventKind::LevelComplete, .new_best = record});
    }
}

bool Game::move_ball(Ball& b, bool main, double dt, double factor) {
    double speed = std::sqrt(b.vx * b.vx + b.vy * b.vy);
    double wanted = std::ceil(speed * factor * dt / kSubStep);
    if (std::isnan(wanted)) return false;
    int n = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(kMaxSubSteps)));
    double h = factor * dt / n;

    const double px = paddle_x;
    const double py = paddle_y;
    const double qx = prev_paddle.x;
    const double qy = prev_paddle.y;
    const double hw = paddle_width / 2;
    const double pv = dt > 0 ? (py - qy) / dt : 0;
    const double sweep_left = std::min(qx, px) - hw - kBallRadius;
    const double sweep_right = std::max(qx, px) + hw + kBallRadius;
    const double r = kBallRadius;

    for (int sub = 0; sub < n; ++sub) {
        double y0 = b.y;
        b.x += b.vx * h;
        b.y += b.vy * h;

        if (b.x - r < 0) {
            b.x = r;
            b.vx = std::abs(b.vx);
        } else if (b.x + r > width) {
            b.x = width - r;
            b.vx = -std::abs(b.vx);
        }
        if (b.y - r < 0) {
            b.y = r;
            b.vy = std::abs(b.vy);
        }

        bool in_sweep = b.x >= sweep_left && b.x <= sweep_right;
        if (b.vy > 0 && b.y + r >= py - 7 && (b.y + r <= py + 11 || y0 + r <= qy - 7)) {
            if (in_sweep) bounce_on_paddle(b, main, true, px, py, pv);
        } else if (y0 - r >= qy + 7 && b.y - r <= py + 7 && in_sweep) {
            bounce_on_paddle(b, main, false, px, py, pv);
        }

        if (b.y - r > height) return true;

        const bool fire = fire_timer > 0;
        for (std::size_t j = 0; j < kBrickCount; ++j) {
            if (bricks[j].hp == 0) continue;
            auto [left, top, w, hgt] = brick_box(j);
            double right = left + w;
            double bottom = top + hgt;
            double nx = std::clamp(b.x, left, right);
            double ny = std::clamp(b.y, top, bottom);
            double dx = b.x - nx;
            double dy = b.y - ny;
            if (!(dx * dx + dy * dy < r * r)) continue;
            if (fire) {
                bricks[j].hp = 1;
                hit_brick(j, main);
                continue;
            }
            hit_brick(j, main);
            double l = b.x + r - left;
            double rr = right - (b.x - r);
            double t = b.y + r - top;
            double bt = bottom - (b.y - r);
            if (std::min(t, bt) > std::min(l, rr)) {
                b.vx = -b.vx;
                b.x = l < rr ? left - r : right + r;
            } else {
                b.vy = -b.vy;
                b.y = t < bt ? top - r : bottom + r;
            }
            break;
        }
    }
    return false;
}

void Game::bounce_on_paddle(Ball& b, bool main, bool up, double px, double py, double pv) {
    double destroyed = static_cast<double>(destroyed_bricks());
    double v = base_speed + kSpeedPerFallenBrick * destroyed;
    double hw = paddle_width / 2;
    double f = std::clamp((b.x - px) / hw, -0.95, 0.95) * 1.15;
    if (std::isnan(f)) f = 0;
    if (up) {
        double a_in = std::atan2(b.vx, b.vy);
        b.y = py - 14;
        double speed = v + std::min(0.45 * std::max(-pv, 0.0), kUpDriveShare * v);
        b.vx = std::sin(f) * speed;
        b.vy = -std::cos(f) * speed;
        if (main) {
            events.push_back({.kind = EventKind::PaddleHit, .magnitude = std::min(std::abs(a_in + f) / 2.3, 1.0)});
            combo = 0;
        }
    } else {
        b.y = py + 14;
        double speed = v + std::min(0.6 * std::max(pv, 0.0), kDownDriveShare * v);
        b.vx = std::sin(f) * speed;
        b.vy = std::cos(f) * speed;
        if (main) {
            combo = 0;
            events.push_back({.kind = EventKind::PaddleHit, .magnitude = 1.0});
        }
    }
}

void Game::hit_brick(std::size_t index, bool main) {
    std::size_t row = index / kColumns;
    auto [left, top, w, h] = brick_box(index);
    double cx = left + w / 2;
    double cy = top + h / 2;
    Rgba colour = ROW_COLOURS[row];
    Brick& brick = bricks[index];

    std::uint8_t old = brick.hp;
    brick.hp = old > 0 ? static_cast<std::uint8_t>(old - 1) : 0;
    ++brick_version;

    if (old > 1) {
        score = add_saturating(score, 1);
        add_popup("+1", cx, cy, kHitWhite);
        spawn_burst(colour, 3, cx, cy, {40, 90}, {0.25, 0.45}, {2, 2}, 20);
        return;
    }

    std::int64_t m = 1;
    if (main) {
        combo = add_saturating(combo, 1);
        combo_timer = kComboWindow;
        m = std::min(combo, kMaxMultiplier);
    }
    std::int64_t points = ROW_POINTS[row] * m;
    score = add_saturating(score, points);
    spawn_burst(colour, 9, cx, cy, {80, 170}, {0.45, 0.85}, {2.2, 3.6}, 40);
    std::string text = "+" + std::to_string(points);
    if (m != 1) text += " x" + std::to_string(m);
    add_popup(std::move(text), cx, cy, colour);

    std::uint8_t kind = brick.power;
    brick.power = kNoPower;
    if (kind == kNoPower && draw_unit() < 0.05) kind = static_cast<std::uint8_t>(draw_below(kPowerKindCount));
    if (kind < kPowerKindCount) power_ups.push_back({cx, cy, static_cast<PowerKind>(kind)});
    events.push_back({.kind = EventKind::BrickBroken, .multiplier = m});
}

void Game::spawn_burst(Rgba colour, std::size_t count, double x, double y, Range speed, Range life, Range size,
                       double lift) {
    for (std::size_t k = 0; k < count; ++k) {
        double u1 = draw_unit();
        double u2 = draw_unit();
        double u3 = draw_unit();
        double u4 = draw_unit();
        double angle = 0.4 * u1 - 0.2 + static_cast<double>(k) * 2 * std::numbers::pi / static_cast<double>(count);
        double v = speed.min + u2 * (speed.max - speed.min);
        double born = life.min + u3 * (life.max - life.min);
        particles.push_back({
            .colour = colour,
            .x = x,
            .y = y,
            .vx = std::cos(angle) * v,
            .vy = std::sin(angle) * v - lift,
            .life = born,
            .max_life = born,
            .size = size.min + u4 * (size.max - size.min),
        });
    }
}

void Game::age_popups(double dt) {
    for (Popup& popup : popups) {
        popup.y -= kPopupRise * dt;
        popup.life -= dt;
    }
    std::erase_if(popups, [](const Popup& popup) { return popup.life <= 0; });
}

void Game::add_popup(std::string text, double x, double y, Rgba colour) {
    popups.push_back({.text = std::move(text), .x = x, .y = y, .life = kPopupLife, .colour = colour});
}

void Game::catch_capsule(PowerKind kind) {
    switch (kind) {
        case PowerKind::Wide:
            wide_timer = kWideTime;
            break;
        case PowerKind::Multi: {
            double a = std::atan2(ball.vx, -ball.vy);
            double s = std::sqrt(ball.vx * ball.vx + ball.vy * ball.vy);
            for (double turn : {0.32, -0.32}) {
                if (extra_balls.size() >= kMaxExtraBalls) break;
                extra_balls.push_back({ball.x, ball.y, std::sin(a + turn) * s, -std::cos(a + turn) * s});
            }
            break;
        }
        case PowerKind::Slow:
            slow_timer = kSlowTime;
            break;
        case PowerKind::Life:
            lives = std::min(lives + 1, kMaxLives);
            spawn_burst(kLifeSparks, 14, paddle_x, paddle_y, {90, 190}, {0.6, 1.0}, {2.5, 4}, 100);
            break;
        case PowerKind::Fire:
            fire_timer = kFireTime;
            spawn_burst(kFireSparks, 10, ball.x, ball.y, {60, 160}, {0.35, 0.7}, {2.5, 3.5}, 30);
            break;
    }
}

}  // namespace breakout
