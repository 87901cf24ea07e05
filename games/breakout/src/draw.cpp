#include "breakout/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "gamekit/canvas.hpp"

namespace breakout {

namespace canvas = qel_pieces::canvas;
using canvas::FontWeight;
using canvas::Shape;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};
constexpr Rgba kZoneTint{0.7, 0.78, 1.0, 1};
constexpr Rgba kZoneEdge{0.75, 0.82, 1.0, 0.1};
constexpr Rgba kZoneLine{0.75, 0.82, 1.0, 0.16};
constexpr Rgba kHint{0.55, 0.85, 1.0, 1};
constexpr Rgba kLives{0.9, 0.3, 0.3, 1};

constexpr std::array<std::string_view, kPowerKindCount> kPowerLabels = {"W", "M", "S", "+1", "★"};

using canvas::with_alpha;

Rgba shifted(Rgba colour, double delta) {
    auto channel = [delta](double value) { return std::clamp(value + delta, 0.0, 1.0); };
    return {channel(colour.red), channel(colour.green), channel(colour.blue), 1};
}

canvas::GradientStop stop(double offset, Rgba colour) { return {offset, canvas::Color::literal(colour)}; }

canvas::LinearGradient linear(double x0, double y0, double x1, double y1, std::vector<canvas::GradientStop> stops) {
    canvas::LinearGradient gradient;
    gradient.stops = std::move(stops);
    gradient.start_x = x0;
    gradient.start_y = y0;
    gradient.end_x = x1;
    gradient.end_y = y1;
    return gradient;
}

// Top to bottom of the shape's box.
canvas::LinearGradient vertical(std::vector<canvas::GradientStop> stops) {
    return linear(0.5, 0, 0.5, 1, std::move(stops));
}

canvas::StrokeStyle line(double width) { return canvas::stroke_style(width); }

void disc(canvas::Painter& painter, Rgba colour, double cx, double cy, double r) {
    canvas::fill(painter, Shape::ellipse(cx - r, cy - r, 2 * r, 2 * r), colour);
}

void text(canvas::Painter& painter, std::string_view words, Rgba colour, double x, double y, double size,
          FontWeight weight) {
    gamekit::draw_centered_text(painter, words, colour, x, y, size, weight);
}

std::string_view power_label(PowerKind kind) { return kPowerLabels[static_cast<std::size_t>(kind) % kPowerKindCount]; }

void paint_zone(const Game& game, canvas::Painter& painter) {
    const double w = game.width;
    const double h = game.height;
    const double y0 = 0.5 * h - 7;
    if (!(w > 4 && h - y0 > 4)) return;
    Shape panel = Shape::rounded_rect(14, 1, y0, w - 2, h - y0 - 1);
    // The zone changes with the canvas's size alone: the canvas keeps its picture while bricks break.
    canvas::begin_layer(painter, canvas::Rect{0, y0 - 1, w, h - y0 + 1});
    canvas::fill(painter, panel,
                 vertical({stop(0, with_alpha(kZoneTint, 0.06)), stop(0.45, with_alpha(kZoneTint, 0.02)),
                           stop(1, with_alpha(kZoneTint, 0))}));
    canvas::stroke(painter, panel, kZoneEdge, line(1));
    canvas::StrokeStyle dashed = line(1);
    dashed.dashes = {6, 6};
    canvas::stroke(painter, Shape::line(18, y0, w - 18, y0), kZoneLine, dashed);
    canvas::end_layer(painter);
}

void paint_power_icon(canvas::Painter& painter, PowerKind kind, double n, double o) {
    const Rgba ink{1, 1, 1, 0.95};
    switch (kind) {
        case PowerKind::Wide:
            disc(painter, ink, n - 6.5, o, 1.25);
            disc(painter, ink, n + 6.5, o, 1.25);
            canvas::fill(painter, Shape::rounded_rect(1.25, n - 4, o - 1.25, 8, 2.5), ink);
            break;
        case PowerKind::Multi:
            for (double dx : {-4.1, 0.0, 4.1}) disc(painter, ink, n + dx, o, 1.3);
            break;
        case PowerKind::Slow:
            canvas::stroke(painter, Shape::ellipse(n - 3, o - 3, 6, 6), ink, line(1.3));
            break;
        case PowerKind::Life:
            canvas::fill(painter, Shape::rounded_rect(0.85, n - 3.5, o - 0.85, 7, 1.7), ink);
            canvas::fill(painter, Shape::rounded_rect(0.85, n - 0.85, o - 3.5, 1.7, 7), ink);
            break;
        case PowerKind::Fire: {
            canvas::fill(painter, Shape::rounded_rect(0.8, n - 4, o - 0.8, 8, 1.6), ink);
            canvas::fill(painter, Shape::rounded_rect(0.8, n - 0.8, o - 4, 1.6, 8), ink);
            const double c = std::sqrt(0.5);
            for (double s : {c, -c}) {
                canvas::save(painter);
                canvas::transform(painter, c, s, -s, c, n, o);
                canvas::fill(painter, Shape::rounded_rect(0.65, -3, -0.65, 6, 1.3), ink);
                canvas::restore(painter);
            }
            break;
        }
    }
}

void paint_brick(const Game& game, canvas::Painter& painter, std::size_t index) {
    const Brick& brick = game.bricks[index];
    const std::size_t row = index / kColumns;
    auto [x, y, bw, bh] = game.brick_box(index);
    double shade = 0;
    if (brick.max_hp >= 2) {
        shade = 0.35 * (1 - static_cast<double>(brick.max_hp - brick.hp) / static_cast<double>(brick.max_hp - 1));
    }
    Rgba body = shifted(ROW_COLOURS[row], -shade);
    canvas::fill(painter, Shape::rounded_rect(3, x, y, bw, bh), body);
    canvas::fill(painter, Shape::rounded_rect(3, x + 1, y + 1.2, bw - 2, 7.2), shifted(body, 0.18));
    canvas::fill(painter, Shape::rounded_rect(3, x + 1, y + 12, bw - 2, 3.2), shifted(body, -0.15));
    Shape outline = Shape::rounded_rect(3, x + 0.5, y + 0.5, bw - 1, 15);
    if (brick.max_hp > 1) canvas::stroke(painter, outline, Rgba{1, 1, 1, 0.55}, line(1));
    if (brick.power >= kPowerKindCount) return;
    const auto kind = static_cast<PowerKind>(brick.power);
    const Rgba k = power_colour(kind);
    canvas::fill(
        painter, Shape::rounded_rect(2.4, x + 0.025 * bw, y + 2.72, 0.95 * bw, 4.8),
        linear(0, 0.5, 1, 0.5, {stop(0, with_alpha(k, 0)), stop(0.5, with_alpha(k, 0.75)), stop(1, with_alpha(k, 0))}));
    canvas::stroke(painter, outline, with_alpha(k, 0.85), line(1));
    paint_power_icon(painter, kind, x + bw / 2, y + 8);
}

void paint_wall_hint(const Game& game, canvas::Painter& painter) {
    if (game.wall_hint.side != WallSide::Left && game.wall_hint.side != WallSide::Right) return;
    const bool left = game.wall_hint.side == WallSide::Left;
    const double w = game.width;
    const double y = game.wall_hint.y;
    double d = left ? std::max(game.ball.x, 0.0) : std::max(w - game.ball.x, 0.0);
    double t = std::min(d / std::max(0.35 * w, 80.0), 1.0);
    double fade = 1 - 0.65 * t;
    double x = left ? 1.5 : w - 1.5;
    canvas::fill(painter, Shape::rounded_rect(3, x - 6, y - 20, 12, 40), with_alpha(kHint, 0.18 * fade));
    canvas::fill(painter, Shape::rounded_rect(1.5, x - 1.5, y - 13, 3, 26), with_alpha(kHint, 0.85 * fade));
}

void paint_capsule(canvas::Painter& painter, const PowerUp& capsule) {
    const Rgba c = power_colour(capsule.kind);
    const double x = capsule.x;
    const double y = capsule.y;
    canvas::fill(painter, Shape::rounded_rect(13, x - 21, y - 13, 42, 26), with_alpha(c, 0.28));
    Shape body = Shape::rounded_rect(8, x - 15, y - 8, 30, 16);
    canvas::fill(painter, body, vertical({stop(0, with_alpha(c, 0.95)), stop(1, with_alpha(c, 0.65))}));
    canvas::stroke(painter, body, Rgba{1, 1, 1, 0.75}, line(1));
    text(painter, power_label(capsule.kind), kWhite, x, y, 11, FontWeight::Bold);
}

void paint_paddle(const Game& game, canvas::Painter& painter) {
    const double px = game.paddle_x;
    const double py = game.paddle_y;
    const double pw = game.paddle_width;
    const double left = px - pw / 2;
    const double top = py - 7;
    Rgba upper{0.7, 0.75, 0.85, 1};
    Rgba lower{0.45, 0.5, 0.65, 1};
    if (game.wide_timer > 0) {
        canvas::fill(painter, Shape::rounded_rect(8, left - 7, top - 5, pw + 14, 24), Rgba{0.3, 0.7, 0.95, 0.35});
        upper = {0.55, 0.85, 1.0, 1};
        lower = {0.2, 0.55, 0.95, 1};
    }
    canvas::fill(painter, Shape::rounded_rect(6, left, top, pw, 14), vertical({stop(0, upper), stop(1, lower)}));
    canvas::fill(painter, Shape::rounded_rect(4, left + 3, py - 6.3, pw - 6, 4.9), Rgba{1, 1, 1, 0.35});
}

void paint_pills(const Game& game, canvas::Painter& painter) {
    struct Pill {
        double timer;
        double full;
        PowerKind kind;
    };
    const std::array<Pill, 3> pills = {{
        {game.wide_timer, kWideTime, PowerKind::Wide},
        {game.slow_timer, kSlowTime, PowerKind::Slow},
        {game.fire_timer, kFireTime, PowerKind::Fire},
    }};
    double x0 = 8;
    for (const Pill& pill : pills) {
        if (!(pill.timer > 0)) continue;
        const Rgba c = power_colour(pill.kind);
        const double f = pill.timer / pill.full;
        canvas::fill(painter, Shape::rounded_rect(10, x0, 6, 74, 20), Rgba{0, 0, 0, 0.55});
        canvas::fill(painter, Shape::ellipse(x0 + 6, 9, 14, 14), c);
        text(painter, power_label(pill.kind), kWhite, x0 + 13, 16, 10, FontWeight::Bold);
        canvas::fill(painter, Shape::rounded_rect(2.5, x0 + 26, 13.5, 38, 5), Rgba{1, 1, 1, 0.1});
        canvas::fill(painter, Shape::rounded_rect(2.5, x0 + 26, 13.5, 38 * f, 5), with_alpha(c, 0.85));
        x0 += 82;
    }
}

}  // namespace

void paint_background(canvas::Painter& painter, double width, double height) {
    canvas::fill(painter, Shape::rect(0, 0, width, height),
                 vertical({stop(0, Rgba{0.06, 0.06, 0.16, 1}), stop(1, Rgba{0.02, 0.02, 0.08, 1})}));
    canvas::RadialGradient glow;
    glow.stops = {stop(0, Rgba{1, 1, 1, 0.04}), stop(1, Rgba{1, 1, 1, 0})};
    glow.center_x = 0.5;
    glow.center_y = 0.5;
    glow.radius = 0.5;
    canvas::fill(painter, Shape::ellipse(width / 2 - 280, 0.55 * height - 280, 560, 560), std::move(glow));
}

void paint_bricks(const Game& game, canvas::Painter& painter) {
    paint_zone(game, painter);
    // Each row of bricks is a layer the canvas keeps: a brick broken or cracked repaints its own row.
    for (std::size_t row = 0; row < kRows; ++row) {
        const auto [x0, y0, w0, h0] = game.brick_box(row * kColumns);
        const auto [x1, y1, w1, h1] = game.brick_box(row * kColumns + kColumns - 1);
        const double left = std::min(x0, x1) - 2, right = std::max(x0 + w0, x1 + w1) + 2;
        const double top = std::min(y0, y1) - 2,
                     bottom = std::max(y0 + std::max(h0, 16.0), y1 + std::max(h1, 16.0)) + 2;
        canvas::begin_layer(painter, canvas::Rect{left, top, right - left, bottom - top});
        for (std::size_t i = row * kColumns; i < (row + 1) * kColumns; ++i) {
            if (game.bricks[i].hp != 0) paint_brick(game, painter, i);
        }
        canvas::end_layer(painter);
    }
}

void paint_moving(const Game& game, canvas::Painter& painter, const LaunchHints& hints) {
    const double w = game.width;
    const double h = game.height;
    paint_wall_hint(game, painter);
    for (const PowerUp& capsule : game.power_ups) paint_capsule(painter, capsule);
    for (const Particle& spark : game.particles) {
        double alpha = spark.max_life > 0 ? std::clamp(spark.life / spark.max_life, 0.0, 1.0) : 0.0;
        disc(painter, with_alpha(spark.colour, alpha), spark.x, spark.y, spark.size / 2);
    }
    for (const Popup& popup : game.popups) {
        double a = std::clamp(popup.life / kPopupLife, 0.0, 1.0);
        text(painter, popup.text, Rgba{0, 0, 0, a / 2}, popup.x, popup.y + 1, 13, FontWeight::Bold);
        text(painter, popup.text, with_alpha(popup.colour, a), popup.x, popup.y, 13, FontWeight::Bold);
    }
    for (std::size_t i = 0; i < game.trail.size(); ++i) {
        double k = static_cast<double>(i + 1);
        disc(painter, Rgba{1, 1, 1, 0.1 + 0.025 * k}, game.trail[i].x, game.trail[i].y,
             (0.125 * k * 0.55 + 0.35) * kBallRadius);
    }
    paint_ball(painter, game.slow_timer, game.fire_timer, game.ball.x, game.ball.y);
    for (const Ball& extra : game.extra_balls) paint_ball(painter, game.slow_timer, game.fire_timer, extra.x, extra.y);
    paint_paddle(game, painter);
    paint_pills(game, painter);
    if (game.combo > 1) {
        canvas::fill(painter, Shape::rounded_rect(19, w / 2 - 34, 27, 68, 38), Rgba{0, 0, 0, 0.45});
        text(painter, "x" + std::to_string(std::min(game.combo, kMaxMultiplier)), kGold, w / 2, 46, 26,
             FontWeight::ExtraBold);
    }
    if (game.waiting()) {
        text(painter, hints.tap, kWhite, w / 2, h / 2 + 20, 17, FontWeight::ExtraBold);
        text(painter, hints.drag, Rgba{1, 1, 1, 0.6}, w / 2, h / 2 + 44, 12, FontWeight::SemiBold);
    }
}

void paint_ball(canvas::Painter& painter, double slow_timer, double fire_timer, double x, double y) {
    Rgba core{1, 1, 1, 1};
    Rgba glow{1, 1, 1, 1};
    double g = 0.22;
    double radius = 12.6;
    if (fire_timer > 0) {
        core = {1.0, 0.78, 0.3, 1.0};
        glow = {1.0, 0.45, 0.1, 1};
        g = 0.55;
        radius = 17.5;
    } else if (slow_timer > 0) {
        core = {0.7, 0.85, 1.0, 1.0};
        glow = {0.55, 0.75, 1.0, 1};
        g = 0.4;
    }
    disc(painter, with_alpha(glow, 0.45 * g), x, y, radius);
    disc(painter, with_alpha(glow, 0.7 * g), x, y, 0.7 * radius);
    disc(painter, core, x, y, kBallRadius);
}

void paint_lives(canvas::Painter& painter, double width, double height, std::int32_t lives) {
    if (lives <= 0) return;
    const double n = lives;
    const double half = std::max(14 * n - 4, 0.0) / 2;
    for (std::int32_t k = 0; k < lives; ++k) {
        canvas::fill(painter, Shape::ellipse(width / 2 - half + 14 * k, height / 2 - 5, 10, 10), kLives);
    }
}

Game demo_game() {
    Game game = Game::create(1);
    game.rng = 0x5eed0001;
    game.resize(280, 320);
    game.level = 2;
    game.build_level();
    for (std::size_t i = 60; i < 80; ++i) game.bricks[i].hp = 0;
    for (std::size_t column = 3; column <= 5; ++column) game.bricks[50 + column].hp = 0;
    game.bricks[44].hp = 0;
    game.bricks[26].power = static_cast<std::uint8_t>(PowerKind::Multi);
    game.bricks[32].power = static_cast<std::uint8_t>(PowerKind::Wide);
    game.score = 84;
    game.combo = 2;
    game.launched = true;
    game.paddle_x = 123.2;
    game.ball = {156.8, game.paddle_y - 46, 120, -280};
    game.trail = {{152.8, 196}, {148.8, 205}, {144.8, 214}, {140.8, 223}, {136.8, 232}};
    game.update_wall_hint();
    return game;
}

void tile_scene(canvas::Painter& painter, double width, double height) {
    if (!(width >= 4 && height >= 4)) return;
    static const Game demo = demo_game();
    canvas::save(painter);
    canvas::transform(painter, width / 280, 0, 0, height / 320, 0, 0);
    paint_background(painter, 280, 320);
    paint_bricks(demo, painter);
    // The demonstration ball is in flight: no launch hints are drawn.
    paint_moving(demo, painter, LaunchHints{});
    canvas::restore(painter);
}

}  // namespace breakout
