#include "buttonsoccer/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "buttonsoccer/texts.hpp"
#include "gamekit/canvas.hpp"
#include "qel_localization_ui/localized.hpp"

namespace buttonsoccer {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;

constexpr Rgba kStripeEven = rgb(80, 175, 63);
constexpr Rgba kStripeOdd = rgb(76, 162, 61);
constexpr Rgba kLabelRim = rgb(0, 0, 0);
constexpr Rgba kLabelFace = rgb(47, 51, 62);
constexpr Rgba kStatusText = rgb(39, 58, 52);
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kBlack{0, 0, 0, 1};
constexpr Rgba kNet{1, 1, 1, 0.45};
constexpr Rgba kArrow{1, 1, 1, 0.65};
constexpr Rgba kShadow{0, 0, 0, 0.26};
constexpr Rgba kBallGlow{0.8, 1.0, 0.1, 0.2};

constexpr double kBorder = 1.0;
constexpr int kStripes = 10;
constexpr double kGoalBoxHalfWidth = 3.45;
constexpr double kGoalBoxDepth = 18.6;
constexpr double kPenaltyHalfWidth = 4.94;
constexpr double kPenaltyTop = 12.98;
constexpr double kPenaltyBottom = 16.15;

constexpr double kLabelHeight = 39;
constexpr double kLabelRadius = 19.5;

// Board units to canvas pixels for one canvas.
struct Mapping {
    double s;
    double cx;
    double cy;
    double x(double bx) const { return cx + bx * s; }
    double y(double by) const { return cy - by * s; }
    // The rectangle between two board corners.
    canvas::Shape rect(double x1, double y1, double x2, double y2) const {
        double left = std::min(x(x1), x(x2));
        double top = std::min(y(y1), y(y2));
        return canvas::Shape::rect(left, top, std::abs(x(x2) - x(x1)), std::abs(y(y2) - y(y1)));
    }
};

// Turns what follows by `angle` (clockwise on screen) about (x, y).
void rotate_about(canvas::Painter& painter, double angle, double x, double y) {
    double c = std::cos(angle);
    double s = std::sin(angle);
    canvas::transform(painter, c, s, -s, c, x - c * x + s * y, y - s * x - c * y);
}

const qel_core::image::Image* loaded(Images images, std::size_t index) {
    if (index >= images.size() || !images[index]) return nullptr;
    return &*images[index];
}

void draw_goal(canvas::Painter& painter, const Game& game, const Mapping& m, double side, double width, double height) {
    const double near = kEndLine * side;
    const double far = kGoalBoxDepth * side;
    canvas::Shape box = m.rect(-kGoalBoxHalfWidth, near, kGoalBoxHalfWidth, far);
    canvas::fill(painter, box, TURN_BACKGROUNDS[game.turn]);
    GoalBox goal{.x = m.x(-kGoalBoxHalfWidth),
                 .y = std::min(m.y(near), m.y(far)),
                 .width = 2 * kGoalBoxHalfWidth * m.s,
                 .height = (kGoalBoxDepth - kEndLine) * m.s};
    draw_goal_net(painter, goal, side, width, height, m.s);
    const std::uint32_t team = side < 0 ? 0 : 1;
    canvas::stroke(painter, box, DISC_COLORS[shown_player(game, team)], canvas::stroke_style(0.38 * m.s));
    canvas::stroke(painter, m.rect(-kPenaltyHalfWidth, kPenaltyTop * side, kPenaltyHalfWidth, kPenaltyBottom * side),
                   kWhite, canvas::stroke_style(0.55 * m.s));
}

void draw_arrow(canvas::Painter& painter, const Game& game, const Mapping& m) {
    if (!game.selected || !game.drag || *game.selected >= game.bodies.size()) return;
    const Vec2 p = game.bodies[*game.selected].p;
    const Vec2 v{p.x - game.drag->x, p.y - game.drag->y};
    const Vec2 n = v.normalized();
    const double t = 1.2 + 1.5 * std::clamp(v.length() - 1, 0.0, 3.0);
    const Vec2 across{-n.y * 0.55, n.x * 0.55};
    canvas::fill(painter,
                 canvas::Shape::polygon({{m.x(p.x + t * n.x), m.y(p.y + t * n.y)},
                                         {m.x(p.x + across.x), m.y(p.y + across.y)},
                                         {m.x(p.x - across.x), m.y(p.y - across.y)}}),
                 kArrow);
}

void draw_body(canvas::Painter& painter, const Game& game, Images images, const Mapping& m, std::size_t index) {
    const Body& body = game.bodies[index];
    const Vec2 at = drawn_position(game, index);
    const double r = radius_of(index) * m.s;
    const double x = m.x(at.x);
    const double y = m.y(at.y);
    gamekit::fill_circle(painter, kShadow, x + 0.25 * m.s, y + 0.25 * m.s, r);
    if (index == kBall) {
        gamekit::fill_circle(painter, kBallGlow, x, y, 1.7 * r);
        gamekit::fill_circle(painter, kBlack, x, y, r);
        gamekit::fill_circle(painter, kWhite, x, y, 0.84 * r);
        draw_ball_pattern(painter, body, x, y, r);
        return;
    }
    const std::uint32_t team = team_of_disc(index);
    gamekit::fill_circle(painter, kBlack, x, y, r);
    gamekit::fill_circle(painter, DISC_COLORS[shown_player(game, team)], x, y, 0.75 * r);
    if (const qel_core::image::Image* star = loaded(images, kStarImage)) {
        const double side = 1.06 * m.s;
        canvas::save(painter);
        rotate_about(painter, 0.12 * body.spin, x, y);
        canvas::draw_image(painter, *star, {x - side / 2, y - side / 2, side, side});
        canvas::restore(painter);
    }
    const qel_core::image::Image* ring = loaded(images, kRingImage);
    if (ring && team == team_of(game.turn) && !game.moving) {
        const double side = 2.76 * m.s;
        canvas::save(painter);
        rotate_about(painter, 0.4 * game.elapsed, x, y);
        canvas::draw_image(painter, *ring, {x - side / 2, y - side / 2, side, side});
        canvas::restore(painter);
    }
}

void draw_banner(canvas::Painter& painter, const Game& game, double width, double height) {
    // A stored scorer past the four seats has no colour or score to show.
    if (!(game.goal_age > 0) || game.last_scorer >= kMaxPlayers) return;
    canvas::fill(painter, canvas::Shape::rounded_rect(22, 0.15 * width, 0.43 * height, 0.7 * width, 0.14 * height),
                 DISC_COLORS[game.last_scorer]);
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(seat_name(game.last_scorer)), kWhite, width / 2,
                                0.47 * height, 20);
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(goals_text(game.scores[game.last_scorer])),
                                kWhite, width / 2, 0.53 * height, 44);
    gamekit::draw_confetti(painter, width, height, kGoalPause - game.goal_age);
}

}  // namespace

std::uint64_t shown_player(const Game& game, std::uint32_t team) {
    if (team_of(game.turn) == team) return game.turn;
    return team == 0 ? 0 : 1;
}

Vec2 drawn_position(const Game& game, std::size_t body) {
    const Vec2 p = game.bodies[body].p;
    if (body >= game.reset_from.size()) return p;
    const Vec2 from = game.reset_from[body];
    const double e = 1 - std::pow(1 - game.reset_progress, 3);
    return {from.x + (p.x - from.x) * e, from.y + (p.y - from.y) * e};
}

void draw_pitch(canvas::Painter& painter, const Game& game, Images images, double width, double height) {
    const Mapping m{board_scale(width, height), width / 2, height / 2};
    // The pitch and its goals change only with the turn while the discs and the ball move over them:
    // the canvas keeps their picture.
    canvas::begin_layer(painter, canvas::Rect{0, 0, width, height});
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), TURN_BACKGROUNDS[game.turn]);

    canvas::fill(painter, m.rect(-kSideWall - kBorder, kEndLine + kBorder, kSideWall + kBorder, -kEndLine - kBorder),
                 kWhite);
    const double stripe = 2 * kEndLine / kStripes;
    for (int i = 0; i < kStripes; ++i) {
        canvas::fill(painter, m.rect(-kSideWall, kEndLine - stripe * i, kSideWall, kEndLine - stripe * (i + 1)),
                     i % 2 == 0 ? kStripeEven : kStripeOdd);
    }
    gamekit::stroke_line(painter, kWhite, m.x(-kSideWall), m.y(0), m.x(kSideWall), m.y(0), 0.55 * m.s);
    canvas::stroke(painter, canvas::Shape::ellipse(m.x(-1.8), m.y(1.8), 3.6 * m.s, 3.6 * m.s), kWhite,
                   canvas::stroke_style(0.5 * m.s));
    draw_goal(painter, game, m, -1, width, height);
    draw_goal(painter, game, m, +1, width, height);
    canvas::end_layer(painter);

    draw_arrow(painter, game, m);
    for (const TrailPoint& point : game.trail) {
        const double k = 1 - point.age / kTrailLife;
        gamekit::fill_circle(painter, Rgba{1, 1, 1, 0.2 * k}, m.x(point.p.x), m.y(point.p.y), 0.7 * k * m.s);
    }
    for (std::size_t index = 0; index < game.bodies.size(); ++index) draw_body(painter, game, images, m, index);
}

void draw_board(canvas::Painter& painter, const Game& game, Images images, double width, double height) {
    draw_pitch(painter, game, images, width, height);
    draw_player_labels(painter, game, width, height);
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(turn_text(game)), kStatusText, width / 2, 28, 14);
    draw_banner(painter, game, width, height);
}

void draw_goal_net(canvas::Painter& painter, const GoalBox& box, double side, double width, double height,
                   double scale) {
    const Mapping m{scale, width / 2, height / 2};
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rect(box.x, box.y, box.width, box.height));
    const double depth = kGoalBoxDepth - kEndLine;
    // 25 lines leaning each way, 0.85 units apart from x = -7.7: one repeated stroke per direction.
    const double first = -kGoalBoxHalfWidth - 0.85 * 5;
    std::vector<canvas::Point> offsets;
    for (int a = 0; a < 25; ++a) offsets.push_back({0.85 * a * scale, 0});
    const canvas::StrokeStyle line = canvas::stroke_style(0.28 * scale, canvas::LineCap::Round);
    for (double lean : {depth, -depth}) {
        canvas::repeat(
            painter,
            canvas::Shape::line(m.x(first), m.y(kEndLine * side), m.x(first + lean), m.y(kGoalBoxDepth * side)),
            offsets, line, kNet);
    }
    canvas::restore(painter);
}

void draw_ball_pattern(canvas::Painter& painter, const Body& ball, double x, double y, double radius) {
    canvas::save(painter);
    const double face = 0.84 * radius;
    canvas::clip(painter, canvas::Shape::ellipse(x - face, y - face, 2 * face, 2 * face));
    const double turn = 2 * std::numbers::pi / 5;
    for (int k = 0; k <= 5; ++k) {
        const double phi = k * turn + 0.4 * ball.spin;
        const double px = k == 5 ? x : x + 0.8 * radius * std::cos(phi);
        const double py = k == 5 ? y : y + 0.8 * radius * std::sin(phi);
        std::vector<canvas::Point> corners;
        for (int j = 0; j < 5; ++j) {
            corners.push_back(
                {px + 0.36 * radius * std::cos(phi + j * turn), py + 0.36 * radius * std::sin(phi + j * turn)});
        }
        canvas::fill(painter, canvas::Shape::polygon(std::move(corners)), kBlack);
    }
    canvas::restore(painter);
}

void draw_player_labels(canvas::Painter& painter, const Game& game, double width, double height) {
    const double w = std::min(0.23 * width, 90.0);
    for (std::uint64_t i = 0; i < std::min(game.count, kMaxPlayers); ++i) {
        const double x = i == 0 || i == 2 ? width - w + 5 : -5;
        const double y = i == 1 || i == 2 ? 7 : height - 46;
        canvas::fill(painter, canvas::Shape::rounded_rect(kLabelRadius, x, y, w, kLabelHeight), kLabelRim);
        canvas::Shape face = canvas::Shape::rounded_rect(kLabelRadius, x + 3, y + 3, w - 6, kLabelHeight - 6);
        canvas::fill(painter, face, kLabelFace);
        const Rgba colour = gamekit::PLAYER_COLORS[i];
        if (i == game.turn) canvas::stroke(painter, face, colour, canvas::stroke_style(2));
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(player_name(game, i)), colour, x + w / 2,
                                    y + 10, 10);
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(goals_text(game.scores[i])), colour,
                                    x + w / 2, y + 26, 21);
    }
}

Game tile_match() {
    Game game;
    game.humans = 2;
    game.count = 2;
    game.seed = 1;
    game.reset_layout();
    return game;
}

}  // namespace buttonsoccer
