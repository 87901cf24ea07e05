#include "basketball/art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "basketball/catalog_entries.hpp"
#include "basketball/texts.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/texts.hpp"
#include "qel/saturating.hpp"

namespace basketball {

namespace {

namespace canvas = qel_pieces::canvas;
using canvas::rgb;
using canvas::Shape;
using std::numbers::pi;

constexpr Rgba kSky = rgb(156, 233, 251);
constexpr Rgba kCloud = rgb(178, 242, 252);
constexpr Rgba kGrass = rgb(118, 202, 62);
constexpr Rgba kCourt = rgb(52, 57, 63);
constexpr Rgba kFence = rgb(124, 133, 143);
constexpr Rgba kPole = rgb(72, 77, 83);
constexpr Rgba kPoleLight = rgb(96, 102, 106);
constexpr Rgba kBlack = rgb(0, 0, 0);
constexpr Rgba kClockFace = rgb(37, 38, 40);
constexpr Rgba kReadyShadow = rgb(39, 44, 49);
constexpr Rgba kRim = rgb(255, 213, 69);
constexpr Rgba kSpark = rgb(255, 232, 116);
constexpr Rgba kTab = rgb(47, 51, 62);
constexpr Rgba kHint = rgb(223, 232, 240);
constexpr Rgba kNetBack = rgb(214, 233, 236);
constexpr Rgba kWhite = rgb(255, 255, 255);

constexpr std::array<Rgba, 4> kStrong = {rgb(255, 95, 87), rgb(0, 194, 240), rgb(118, 202, 62), rgb(255, 191, 47)};
constexpr std::array<Rgba, 4> kLight = {rgb(255, 135, 136), rgb(90, 223, 255), rgb(167, 223, 130), rgb(255, 218, 136)};

constexpr double kSpriteCell = 192;
constexpr double kReadyDiameter = 2 * kReadyRadius;

double size_k(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return 1.1;
        case Difficulty::Hard:
            return 0.95;
        case Difficulty::Medium:
            break;
    }
    return 1.0;
}

std::string number_label(double n) {
    return qel_localization_ui::resolve(qel_localization_ui::localized(gamekit::catalog(), "party_count")
                                            .arg("n", qel::saturating_cast<std::int64_t>(n)));
}

void text_at(Painter& painter, const std::string& text, Rgba colour, double x, double y, double size,
             canvas::FontWeight weight) {
    gamekit::draw_centered_text(painter, text, colour, x, y, size, weight);
}

void polyline(Painter& painter, const std::vector<canvas::Point>& points, Rgba colour, double width) {
    canvas::Path path;
    path = std::move(path).move_to(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) path = std::move(path).line_to(points[i].x, points[i].y);
    canvas::stroke(painter, Shape::path(std::move(path)), colour, canvas::stroke_style(width));
}

void draw_ball(Painter& painter, const Ball& ball, const qel_core::image::Image& image) {
    const double scale = depth_scale(ball.p.z);
    const double r = 0.65 * scale;
    const double cx = 180 + ball.p.x * scale;
    const double cy = 390 - (ball.p.y + 6.5) * scale;
    const std::size_t frame = spin_frame(ball.spin);
    const canvas::Rect source{kSpriteCell * static_cast<double>(frame % 8),
                              kSpriteCell * static_cast<double>(frame / 8), kSpriteCell, kSpriteCell};
    canvas::draw_image_part_alpha(painter, image, source, {cx - r, cy - r, 2 * r, 2 * r},
                                  std::clamp(1 - ball.fade, 0.0, 1.0));
}

}  // namespace

double depth_scale(double z) { return 675.49981495152 / std::max(z + 5, 2.0); }

std::vector<const Ball*> depth_order(const std::vector<Ball>& balls) {
    std::vector<const Ball*> order;
    order.reserve(balls.size());
    for (const Ball& ball : balls) order.push_back(&ball);
    std::stable_sort(order.begin(), order.end(), [](const Ball* a, const Ball* b) {
        // The total order of doubles, descending: a ball with a NaN depth still sorts somewhere.
        return std::strong_order(b->p.z, a->p.z) < 0;
    });
    return order;
}

std::size_t spin_frame(double spin) { return qel::saturating_cast<std::uint64_t>(spin / (2 * pi) * 24) % 24; }

void stroke_segment(Painter& painter, Rgba colour, double x1, double y1, double x2, double y2, double width) {
    canvas::stroke(painter, Shape::line(x1, y1, x2, y2), colour, canvas::stroke_style(width));
}

void fill_shape(Painter& painter, Shape shape, Rgba colour) { canvas::fill(painter, std::move(shape), colour); }

void draw_lattice(Painter& painter, Shape clip, const Lattice& lattice) {
    canvas::save(painter);
    canvas::clip(painter, std::move(clip));
    const int first = qel::saturating_cast<std::int32_t>(lattice.x_min / 37) - 8;
    const int last = qel::saturating_cast<std::int32_t>(lattice.x_max / 37) + 8;
    for (std::int64_t i = first; i <= last; ++i) {
        const double x = 37.0 * static_cast<double>(i);
        stroke_segment(painter, lattice.colour, x, 235, x + 240, 475, 4.5);
        stroke_segment(painter, lattice.colour, x, 235, x - 240, 475, 4.5);
    }
    const std::int64_t m0 = qel::saturating_cast<std::int32_t>(std::floor(lattice.x_min / 37));
    const double right = qel::saturating_cast<std::int32_t>(lattice.x_max);
    for (int row = 0; row < 6; ++row) {
        const double y = 254 + 39.0 * row;
        for (std::int64_t m = m0; 37.0 * static_cast<double>(m) + 15 < right; ++m) {
            const double cx = 37.0 * static_cast<double>(m) + 15;
            fill_shape(painter, Shape::ellipse(cx - 3.4, y - 3.4, 6.8, 6.8), lattice.colour);
        }
    }
    canvas::restore(painter);
}

void draw_net(Painter& painter, Difficulty difficulty, bool front, double net_age) {
    const double k = size_k(difficulty);
    const double depth = 55 * k;
    const double sway = net_age < 0.7 ? 4 * std::sin(24 * net_age) * (1 - net_age / 0.7) : 0;
    const double drop = net_age < 0.6 ? 8 * std::sin(pi * net_age / 0.6) : 0;
    const double start = front ? 0 : pi;
    const Rgba colour = front ? kWhite : kNetBack;
    auto at = [&](double t, double a) {
        const double w = (27 - 12 * t) * k;
        return canvas::Point{180 + sway * t + w * std::cos(a), 245 + (depth + drop) * t + 0.23 * w * std::sin(a)};
    };
    std::vector<canvas::Point> points;
    for (int c = 0; c <= 7; ++c) {
        points.clear();
        for (int j = 0; j <= 24; ++j) points.push_back(at(c / 7.0, start + pi * j / 24));
        polyline(painter, points, colour, 0.95);
    }
    for (int i = 0; i <= 6; ++i) {
        points.clear();
        for (int j = 0; j <= 12; ++j) points.push_back(at(j / 12.0, start + pi * i / 6));
        polyline(painter, points, colour, 1.1);
    }
}

void draw_court_art(Painter& painter, const Game& game, const std::optional<qel_core::image::Image>& ball_image,
                    std::optional<DesignPoint> swipe, double visible) {
    const double left = (360 - visible) / 2;
    const double right = left + visible;
    const std::size_t turn = std::min<std::uint64_t>(game.turn, kMaxPlayers - 1);
    const Rgba strong = kStrong[turn];
    const Rgba light = kLight[turn];
    const double k = size_k(game.difficulty);

    fill_shape(painter, Shape::rect(left - 800, -800, visible + 1600, 2380), kSky);
    for (double offset : {0.0, 210.0}) {
        const double cx = std::fmod(std::fmod(3.5 * game.elapsed + offset, 460) + 460, 460) - 50;
        const double y = offset == 0 ? 165 : 285;
        fill_shape(painter, Shape::rounded_rect(20, cx - 35, y, 86, 40), kCloud);
        fill_shape(painter, Shape::ellipse(cx + 6 - 24, y - 24, 48, 48), kCloud);
    }
    // From the grass to the backboard nothing moves between frames but at a change of turn: the
    // canvas keeps its picture while the clouds drift behind it and the balls fly in front.
    canvas::begin_layer(painter, {left - 800, 160, visible + 1600, 1420});
    fill_shape(painter, Shape::rect(left - 800, 406, visible + 1600, 70), kGrass);
    fill_shape(painter, Shape::rect(left - 800, 476, visible + 1600, 1104), kCourt);
    draw_lattice(painter, Shape::rect(left, 236, visible, 231), {.x_min = left, .x_max = right, .colour = kFence});
    stroke_segment(painter, kFence, left, 254, right, 254, 9);
    stroke_segment(painter, kFence, left, 467, right, 467, 5);
    fill_shape(painter, Shape::rect(174, 260, 12, 259), kPole);
    fill_shape(painter, Shape::rect(176, 260, 3, 259), kPoleLight);
    stroke_segment(painter, strong, left, 519, right, 519, 4);
    stroke_segment(painter, strong, 63, 519, -95, 710, 9);
    stroke_segment(painter, strong, 297, 519, 455, 710, 9);
    stroke_segment(painter, light, 29, 562, 331, 562, 3.5);

    fill_shape(painter, Shape::rounded_rect(10, 102, 162, 156, 109), kBlack);
    fill_shape(painter, Shape::rounded_rect(8, 104.5, 164.5, 151, 104), light);
    fill_shape(painter, Shape::rounded_rect(4, 109, 169, 142, 95), strong);
    canvas::stroke(painter, Shape::rounded_rect(6, 141, 201.5, 78, 53), light, canvas::stroke_style(4));
    canvas::end_layer(painter);

    fill_shape(painter, Shape::rounded_rect(7, 156.5, 141, 47, 26), kBlack);
    fill_shape(painter, Shape::rounded_rect(4.5, 159, 143.5, 42, 21), kClockFace);
    text_at(painter, number_label(std::ceil(game.remaining)), strong, 180, 154.5, 15, canvas::FontWeight::Bold);

    const std::vector<const Ball*> order = depth_order(game.balls);
    for (const Ball* ball : order) {
        const double scale = depth_scale(ball->p.z);
        const double r = 0.65 * scale;
        fill_shape(painter, Shape::ellipse(180 + ball->p.x * scale - r, 390 + 5.75 * scale - 0.27 * r, 2 * r, 0.54 * r),
                   canvas::with_alpha(kBlack, 0.18 * (1 - ball->fade)));
    }
    draw_net(painter, game.difficulty, false, game.net_age);
    if (ball_image) {
        for (const Ball* ball : order) {
            if (ball->p.z >= 22.5) draw_ball(painter, *ball, *ball_image);
        }
    }
    const double shake = game.rim_age < 0.25 ? (1 - 4 * game.rim_age) * std::sin(60 * game.rim_age) * 1.4 : 0;
    const Shape rim = Shape::ellipse(180 - 30 * k, 245 - 8 * k + shake, 60 * k, 16 * k);
    canvas::stroke(painter, rim, kBlack, canvas::stroke_style(5));
    canvas::stroke(painter, rim, kRim, canvas::stroke_style(2.7));
    draw_net(painter, game.difficulty, true, game.net_age);
    if (ball_image) {
        for (const Ball* ball : order) {
            if (ball->p.z < 22.5) draw_ball(painter, *ball, *ball_image);
        }
    }

    if (game.remaining > 0 && !game.finished) {
        const double cx = 180 + game.ready_x * kThrowScale;
        fill_shape(painter, Shape::ellipse(cx - kReadyRadius, 690.8946375720051, kReadyDiameter, 19.319294707613473),
                   kReadyShadow);
        if (ball_image) {
            const double t = std::min(2 * game.ready_age, 1.0);
            DesignPoint centre{cx, kReadyScreenY - 25 * (1 - t) * std::fabs(std::sin(2 * pi * t))};
            if (swipe) centre = *swipe;
            canvas::draw_image_part_alpha(
                painter, *ball_image, {0, 0, kSpriteCell, kSpriteCell},
                {centre.x - kReadyRadius, centre.y - kReadyRadius, kReadyDiameter, kReadyDiameter}, 1);
        }
    }

    if (game.net_age < 0.8) {
        const double u = game.net_age / 0.8;
        for (int i = 0; i < 12; ++i) {
            const double a = 2 * pi * i / 12;
            gamekit::fill_circle(painter, kSpark, 180 + 60 * u * std::cos(a), 250 + 45 * u * std::sin(a) + 30 * u * u,
                                 2.2 * (1 - u));
        }
        text_at(painter, qel_localization_ui::resolve(text(key::basketball_point)), kWhite, 180, 190 - 35 * u, 24,
                canvas::FontWeight::Bold);
    }

    const std::size_t players = std::min<std::uint64_t>(game.count, kMaxPlayers);
    for (std::size_t i = 0; i < players; ++i) {
        const double y = 12 + 43.0 * static_cast<double>(i / 2);
        const double x = i % 2 == 0 ? right - 62 : left - 8;
        fill_shape(painter, Shape::rounded_rect(19.5, x, y, 70, 39), kBlack);
        fill_shape(painter, Shape::rounded_rect(16, x + 4, y + 4, 62, 31), kTab);
        if (i == game.turn) {
            canvas::stroke(painter, Shape::rounded_rect(20, x + 4, y + 4, 62, 31), kStrong[i], canvas::stroke_style(2));
        }
        const std::string name =
            qel_localization_ui::resolve(qel_localization_ui::localized(gamekit::catalog(), "party_player")
                                             .arg("n", static_cast<std::int64_t>(i + 1)));
        text_at(painter, name, kStrong[i], x + 35, y + 11, 9, canvas::FontWeight::Bold);
        text_at(painter, number_label(game.scores[i]), kStrong[i], x + 35, y + 26, 21, canvas::FontWeight::Bold);
    }

    if (!game.running && game.transition <= 0 && !game.finished) {
        text_at(painter, qel_localization_ui::resolve(text(key::basketball_swipe)), kHint, 180, 750, 12,
                canvas::FontWeight::SemiBold);
    }
}

}  // namespace basketball
