#include "pool/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "gamekit/canvas.hpp"
#include "pool/texts.hpp"

namespace pool {

namespace {

using canvas::rgb;
using canvas::Rgba;
using canvas::Shape;
using std::numbers::pi;

constexpr Rgba kFelt = rgb(26, 120, 108);
constexpr Rgba kRail = rgb(112, 77, 50);
constexpr Rgba kDiamond = rgb(230, 205, 161);
constexpr Rgba kTallyOff = rgb(61, 48, 43);
constexpr Rgba kIvory{0.9647058823529412, 0.9529411764705882, 0.9019607843137255, 1};
constexpr Rgba kNumberInk = rgb(25, 28, 35);
constexpr Rgba kBlackBall = rgb(32, 35, 43);
// Balls 1 to 7 and 9 to 15 by (number − 1) mod 8.
constexpr std::array<Rgba, 7> kGroupColours = {
    rgb(244, 197, 43), rgb(36, 100, 196), rgb(216, 57, 53), rgb(112, 66, 160),
    rgb(237, 128, 36), rgb(37, 132, 84),  rgb(132, 45, 64),
};

constexpr double kStripeCap = 0.58;
constexpr double kSpotCap = 0.89;
constexpr int kCapPoints = 48;
// A spot must face the viewer this much for its number to print.
constexpr double kNumberFacing = 0.035;

// The falling animation: a glide to the pocket centre, then the sink.
constexpr double kGlide = 0.19;
constexpr double kSink = 0.37;
constexpr double kReducedFade = 0.22;

Rgba base_colour(std::uint32_t number) {
    if (number == kCueBall) return kIvory;
    if (number == kBlack) return kBlackBall;
    return kGroupColours[(number - 1) % 8];
}

Shape circle(double cx, double cy, double r) { return Shape::ellipse(cx - r, cy - r, 2 * r, 2 * r); }

// Whether a disc of radius `r` around (x, y) reaches into the part of the table that shows.
bool shows(const std::optional<canvas::Rect>& visible, double x, double y, double r) {
    if (!visible) return true;
    return x + r >= visible->x && x - r <= visible->x + visible->width && y + r >= visible->y &&
           y - r <= visible->y + visible->height;
}

canvas::LinearGradient vertical(Rgba top, Rgba bottom) {
    return {.stops = {{0, canvas::Color::literal(top)}, {1, canvas::Color::literal(bottom)}},
            .start_x = 0.5,
            .start_y = 0,
            .end_x = 0.5,
            .end_y = 1};
}

canvas::RadialGradient radial(double cx, double cy, double radius, std::vector<canvas::GradientStop> stops) {
    return {.stops = std::move(stops), .center_x = cx, .center_y = cy, .radius = radius};
}

canvas::GradientStop stop(double offset, Rgba colour) { return {offset, canvas::Color::literal(colour)}; }

// A straight line `width` wide with square ends, filled as the four corners it covers: a small outline
// of straight edges takes each pixel's exact area in a few instructions a pixel, where the stroke of a
// long line (the cue, the guide) costs the scan converter every row it crosses.
void line(canvas::Painter& painter, Rgba colour, Vec2 a, Vec2 b, double width) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0) || !(width > 0)) return;
    const double nx = -(b.y - a.y) / length * width / 2, ny = (b.x - a.x) / length * width / 2;
    canvas::fill(
        painter,
        Shape::polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}),
        colour);
}

// The swing of pocket `pocket`'s net from the balls that dropped into it.
double net_swing(std::span<const FallingBall> falling, std::size_t pocket) {
    double swing = 0;
    for (const FallingBall& ball : falling) {
        if (ball.event.pocket != pocket || ball.age < kNetSwingStart) continue;
        const double t = ball.age - kNetSwingStart;
        swing += std::exp(-12 * t) * std::sin(32 * t);
    }
    return std::clamp(swing, -1.0, 1.0);
}

void draw_pockets(canvas::Painter& painter, std::span<const FallingBall> falling, const TableLook& look,
                  const Shape& table) {
    const bool reduced_motion = look.reduced_motion;
    const Rgba rim = rgb(89, 67, 48);
    const Rgba stitch{0.78, 0.63, 0.42, 0.6};
    const Rgba mesh{0.46, 0.43, 0.33, 0.16};
    // The table's edge cuts each pocket's picture as a whole, as it is laid on the table: cut part by
    // part within the layer, every one of its two dozen parts would cost the meeting of its outline
    // with the table's, and none of the net's strands could be laid straight into the pixels.
    canvas::save(painter);
    canvas::clip(painter, table);
    for (std::size_t i = 0; i < kPockets.size(); ++i) {
        const Vec2 p = kPockets[i];
        if (!shows(look.visible, p.x, p.y, 27)) continue;
        const double outwards = std::atan2(kTableHeight / 2 - p.y, kTableWidth / 2 - p.x) + pi;
        const double swing = reduced_motion || falling.empty() ? 0 : net_swing(falling, i);
        // Each pocket is a layer of the table's: while a ball's drop swings one net, the table is
        // painted anew from the other pockets' pictures.
        canvas::begin_layer(painter, {p.x - 28, p.y - 28, 56, 56});
        stroke_arc(painter, rim, p.x, p.y, 25.8, outwards - 1.45, outwards + 1.45, 3);
        for (int j = 0; j <= 16; ++j) {
            const double a = outwards - 1.4 + j * 0.175;
            line(painter, stitch, {p.x + 26 * std::cos(a), p.y + 26 * std::sin(a)},
                 {p.x + 26 * std::cos(a + 0.026), p.y + 26 * std::sin(a + 0.026)}, 0.65);
        }
        canvas::fill(painter, circle(p.x, p.y, 25), vertical(rgb(7, 26, 25), rgb(64, 99, 86)));
        canvas::fill(painter, circle(p.x, p.y + 1.5, 22.8), rgb(7, 16, 15));
        // The net shows within the pocket's mouth. Each strand is its own few-sided outline, cut to
        // the mouth here: a stroke of long thin strands costs the scan converter every one of its
        // rows for each strand's edges, and a cut to a round clip the meeting of two outlines, where
        // a small outline takes its exact area in a few instructions a pixel. Strands of one way lie
        // apart; the two ways cross, laying the mesh twice there, as knots.
        const Vec2 mouth{p.x, p.y + 1.5};
        constexpr double kMouth = 21.5;
        for (const double way : {1.0, -1.0}) {
            for (int j = -4; j <= 4; ++j) {
                std::vector<canvas::Point> strand =
                    strand_within({p.x + way * 22 + 6 * j, p.y - 6}, {p.x - way * 22 + 6 * j, p.y + 30 + 2 * swing},
                                  0.7, mouth, kMouth);
                if (strand.size() >= 3) canvas::fill(painter, Shape::polygon(std::move(strand)), mesh);
            }
        }
        // The shade over the net fades down the pocket's rim (46 across, from 23 above its centre),
        // filling the mouth, which lies within the rim and meets it at the bottom.
        canvas::LinearGradient shade = vertical(Rgba{0, 0.015, 0.01, 0.9}, Rgba{0, 0, 0, 0});
        const double mouth_top = mouth.y - kMouth, mouth_height = 2 * kMouth;
        shade.start_y = (p.y - 23 - mouth_top) / mouth_height;
        shade.end_y = (p.y + 23 - mouth_top) / mouth_height;
        canvas::fill(painter, circle(mouth.x, mouth.y, kMouth), shade);
        stroke_arc(painter, Rgba{0, 0, 0, 0.35}, p.x, p.y, 24.7, pi + 0.12, 2 * pi - 0.12, 0.65);
        stroke_arc(painter, Rgba{0.62, 0.8, 0.67, 0.2}, p.x, p.y, 24.8, 0.15, pi - 0.15, 0.55);
        canvas::end_layer(painter);
    }
    canvas::restore(painter);
}

void draw_guide(canvas::Painter& painter, const Game& game, Vec2 aim) {
    const Vec2 c = game.balls[kCueBall].pos;
    const double length = std::max(std::hypot(aim.x, aim.y), 1.0);
    const Vec2 d{aim.x / length, aim.y / length};
    const Vec2 g = aim_point(game.balls, aim);
    const double back = 14 + 0.35 * std::min(length, 110.0);
    const Vec2 tip{c.x - back * d.x, c.y - back * d.y};
    const Vec2 butt{c.x - (back + 86) * d.x, c.y - (back + 86) * d.y};
    line(painter, rgb(40, 32, 42), tip, butt, 7);
    line(painter, rgb(223, 196, 146), tip, butt, 4.5);
    canvas::stroke(painter, circle(g.x, g.y, kBallRadius), Rgba{1, 1, 1, 0.55}, canvas::stroke_style(1.5));
    line(painter, Rgba{1, 1, 1, 0.65}, c, g, 2);
    canvas::fill(painter, Shape::rounded_rect(2, 120, 550, 120 * std::min(length / 150, 1.0), 5),
                 Rgba{1.0, 0.84, 0.25, 1.0});
}

void draw_falling(canvas::Painter& painter, const FallingBall& ball, bool reduced_motion, const BallNumbers& numbers) {
    const PocketEvent& event = ball.event;
    const Vec2 pocket = kPockets[std::min<std::size_t>(event.pocket, kPockets.size() - 1)];
    const double t = ball.age;
    if (reduced_motion) {
        if (t < kReducedFade) {
            draw_ball(painter, event.ball, kIdentity, false, pocket.x, pocket.y, 11.25, t / kReducedFade, numbers);
        }
        return;
    }
    const double glide = t / kGlide;
    const double sink = std::clamp((t - kGlide) / kSink, 0.0, 1.0);
    const double eased = glide > 1 ? 1 : 1 - std::pow(1 - glide, 3);
    const Vec2 at{event.pos.x + (pocket.x - event.pos.x) * eased,
                  event.pos.y + (pocket.y - event.pos.y) * eased + 3 * sink};
    Quaternion q = roll(event.orientation, at.x - event.pos.x, at.y - event.pos.y);
    const double spin = std::clamp(t - kGlide, 0.0, kSink) * 0.22;
    q = roll(q, event.velocity.x * spin, event.velocity.y * spin);
    const double r = kBallRadius * std::pow(1 - sink, 1.3);
    // A dropping ball changes in every frame, but as a layer of its own it is drawn on pixels of its
    // own and cut by the table's edge once, as it is laid, rather than part by part.
    canvas::begin_layer(painter, {at.x - r - 1, at.y - r - 1, 2 * r + 2, 2 * r + 2});
    draw_ball(painter, event.ball, q, false, at.x, at.y, r, 0.93 * sink, numbers);
    canvas::end_layer(painter);
}

void draw_balls(canvas::Painter& painter, const Game& game, std::span<const FallingBall> falling, const TableLook& look,
                const BallNumbers& numbers) {
    const bool reduced_motion = look.reduced_motion;
    for (std::uint32_t n = 0; n < game.balls.size(); ++n) {
        const Ball& ball = game.balls[n];
        if (ball.pocketed || !shows(look.visible, ball.pos.x + 1.25, ball.pos.y + 1.5, kBallRadius + 2)) continue;
        const bool dropping =
            std::any_of(falling.begin(), falling.end(), [n](const FallingBall& f) { return f.event.ball == n; });
        if (dropping) continue;
        // Each ball is a layer of the canvas: those at rest are shown from their pictures while the
        // others roll, and all of them while a player aims. Its shadow lies down and to the right.
        canvas::begin_layer(painter, {ball.pos.x - kBallRadius - 1, ball.pos.y - kBallRadius - 1, 2 * kBallRadius + 5,
                                      2 * kBallRadius + 6});
        draw_ball(painter, n, reduced_motion ? kIdentity : ball.orientation, true, ball.pos.x, ball.pos.y, kBallRadius,
                  0, numbers);
        canvas::end_layer(painter);
    }
    for (const FallingBall& ball : falling) draw_falling(painter, ball, reduced_motion, numbers);
}

V3 scaled(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }

// A cap's outline as the corners of a polygon: it is all straight lines round a convex part of the
// ball's disc, which a polygon of straight edges lays with each pixel's exact area, at a few
// instructions a pixel, where a path goes through the scan converter.
Shape cap_polygon(const canvas::Path& outline) {
    std::vector<canvas::Point> corners;
    corners.reserve(outline.elements.size());
    for (const canvas::PathEl& el : outline.elements) corners.push_back({el.values[0], el.values[1]});
    // The outline closes on its first point, which a polygon closes on of itself.
    if (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
    return Shape::polygon(std::move(corners));
}

void fill_cap(canvas::Painter& painter, V3 axis, V3 u, V3 v, double x, double y, double r, double c) {
    if (std::optional<canvas::Path> outline = cap_outline(axis, u, v, x, y, r, c)) {
        canvas::fill(painter, cap_polygon(*outline), kIvory);
    }
}

}  // namespace

TableFit table_fit(double width, double height) {
    double scale = width / kTableWidth;
    const double tall = height / kTableHeight;
    if (!std::isnan(tall)) scale = std::min(scale, tall);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 0;
    return {scale, (width - kTableWidth * scale) / 2, (height - kTableHeight * scale) / 2};
}

BallNumbers ball_numbers() {
    BallNumbers numbers;
    for (std::size_t n = 1; n < numbers.size(); ++n) {
        numbers[n] = qel_localization_ui::resolve(count_text(static_cast<std::int64_t>(n)));
    }
    return numbers;
}

void stroke_arc(canvas::Painter& painter, Rgba colour, double cx, double cy, double r, double a0, double a1,
                double width) {
    canvas::Path path = canvas::Path{}.move_to(cx + r * std::cos(a0), cy + r * std::sin(a0));
    for (int k = 1; k <= 24; ++k) {
        const double a = a0 + (a1 - a0) * k / 24;
        path = std::move(path).line_to(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    canvas::stroke(painter, Shape::path(std::move(path)), colour, canvas::stroke_style(width));
}

// The strand from `a` to `b`, `width` wide and cut square at its ends, as much of it as lies within
// the circle of centre `c` and radius `r`: its outline, the circle's arc along it taken in steps a
// twentieth of a radian apart (each departing from the arc by under a thousandth of the radius);
// empty where none of it lies within.
std::vector<canvas::Point> strand_within(Vec2 a, Vec2 b, double width, Vec2 c, double r) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0) || !(r > 0)) return {};
    const double nx = -(b.y - a.y) / length * width / 2, ny = (b.x - a.x) / length * width / 2;
    const std::array<Vec2, 4> corners = {Vec2{a.x + nx, a.y + ny}, Vec2{b.x + nx, b.y + ny}, Vec2{b.x - nx, b.y - ny},
                                         Vec2{a.x - nx, a.y - ny}};
    auto inside = [&](Vec2 v) { return std::hypot(v.x - c.x, v.y - c.y) < r; };
    auto angle_of = [&](Vec2 v) { return std::atan2(v.y - c.y, v.x - c.x); };
    std::vector<canvas::Point> out;
    // From where the outline leaves the circle round to where it comes back, the shorter way: the
    // strand is far narrower than the circle.
    auto follow_arc = [&](double from, double to) {
        double sweep = to - from;
        while (sweep > pi) sweep -= 2 * pi;
        while (sweep <= -pi) sweep += 2 * pi;
        const int steps = static_cast<int>(std::ceil(std::fabs(sweep) / 0.05));
        for (int k = 1; k < steps; ++k) {
            const double angle = from + sweep * k / steps;
            out.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
        }
    };
    bool within = inside(corners[0]);
    std::optional<double> left_at, first_entry;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec2 from = corners[i], to = corners[(i + 1) % corners.size()];
        if (inside(from)) out.push_back({from.x, from.y});
        // |from + t (to − from) − c|² = r², for t within the edge.
        const double dx = to.x - from.x, dy = to.y - from.y, fx = from.x - c.x, fy = from.y - c.y;
        const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - r * r;
        const double discriminant = qb * qb - 4 * qa * qc;
        if (!(qa > 0) || !(discriminant > 0)) continue;
        const double root = std::sqrt(discriminant);
        for (const double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
            if (!(t > 0 && t < 1)) continue;
            const Vec2 at{from.x + t * dx, from.y + t * dy};
            if (within) {
                out.push_back({at.x, at.y});
                left_at = angle_of(at);
            } else if (left_at) {
                follow_arc(*left_at, angle_of(at));
                out.push_back({at.x, at.y});
                left_at.reset();
            } else {
                first_entry = angle_of(at);
                out.push_back({at.x, at.y});
            }
            within = !within;
        }
    }
    if (left_at && first_entry) follow_arc(*left_at, *first_entry);
    return out;
}

std::optional<canvas::Path> cap_outline(V3 axis, V3 u, V3 v, double x, double y, double r, double c) {
    const double h = std::sqrt(1 - c * c);
    if (axis.z < -h) return std::nullopt;
    // The boundary's directions are the same for every cap: worked out once, not for every cap of
    // every ball of every frame.
    static const std::array<std::array<double, 2>, kCapPoints> directions = [] {
        std::array<std::array<double, 2>, kCapPoints> out{};
        for (int k = 0; k < kCapPoints; ++k) {
            const double a = 2 * pi * k / kCapPoints;
            out[static_cast<std::size_t>(k)] = {std::cos(a), std::sin(a)};
        }
        return out;
    }();
    std::array<V3, kCapPoints> boundary{};
    for (int k = 0; k < kCapPoints; ++k) {
        const double cu = h * directions[static_cast<std::size_t>(k)][0];
        const double sv = h * directions[static_cast<std::size_t>(k)][1];
        boundary[k] = {c * axis.x + cu * u.x + sv * v.x, c * axis.y + cu * u.y + sv * v.y,
                       c * axis.z + cu * u.z + sv * v.z};
    }
    std::vector<V3> kept;
    kept.reserve(kCapPoints + 4);
    V3 previous = boundary[kCapPoints - 1];
    for (const V3& current : boundary) {
        if ((previous.z >= 0) != (current.z >= 0)) {
            const double t = previous.z / (previous.z - current.z);
            const double px = previous.x + t * (current.x - previous.x);
            const double py = previous.y + t * (current.y - previous.y);
            const double length = std::hypot(px, py);
            // Pushed out to the limb, where the cap leaves the visible half.
            kept.push_back(length > 0 ? V3{px / length, py / length, 0} : V3{px, py, 0});
        }
        if (current.z >= 0) kept.push_back(current);
        previous = current;
    }
    if (kept.empty()) return std::nullopt;
    std::vector<V3> outline;
    outline.reserve(kept.size() + 24);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const V3& a = kept[i];
        const V3& b = kept[(i + 1) % kept.size()];
        outline.push_back(a);
        if (std::abs(a.z) < 1e-9 && std::abs(b.z) < 1e-9) {
            const double a0 = std::atan2(a.y, a.x);
            double delta = std::atan2(b.y, b.x) - a0;
            while (delta > pi) delta -= 2 * pi;
            while (delta < -pi) delta += 2 * pi;
            for (int j = 1; j <= 11; ++j) {
                const double angle = a0 + delta * j / 12;
                outline.push_back({std::cos(angle), std::sin(angle), 0});
            }
        }
    }
    canvas::Path path = canvas::Path{}.move_to(x + r * outline[0].x, y + r * outline[0].y);
    for (std::size_t i = 1; i < outline.size(); ++i) {
        path = std::move(path).line_to(x + r * outline[i].x, y + r * outline[i].y);
    }
    return std::move(path).line_to(x + r * outline[0].x, y + r * outline[0].y);
}

void draw_ball(canvas::Painter& painter, std::uint32_t number, const Quaternion& q, bool shadow, double x, double y,
               double r, double darkness, const BallNumbers& numbers) {
    if (!(r >= 0.25)) return;
    if (shadow) {
        canvas::fill(painter, circle(x + 2.5, y + 3, r),
                     radial(0.5, 0.5, 0.5, {stop(0, Rgba{0, 0, 0, 0.3}), stop(1, Rgba{0, 0, 0, 0})}));
    }
    const Shape body = circle(x, y, r);
    canvas::fill(painter, body, base_colour(number));
    // The stripes and spots need no cut to the ball: their outlines keep to the disc, meeting its
    // limb on points of the circle, and a cut would cost every fill within it the meeting of two
    // outlines.

    const auto [qx, qy, qz, qw] = q;
    const V3 ax{1 - 2 * qy * qy - 2 * qz * qz, 2 * qx * qy + 2 * qw * qz, 2 * qx * qz - 2 * qw * qy};
    const V3 ay{2 * qx * qy - 2 * qw * qz, 1 - 2 * qx * qx - 2 * qz * qz, 2 * qy * qz + 2 * qw * qx};
    const V3 az{2 * qx * qz + 2 * qw * qy, 2 * qy * qz - 2 * qw * qx, 1 - 2 * qx * qx - 2 * qy * qy};

    if (number >= 9 && number <= 15) {
        fill_cap(painter, scaled(ay, -1), ax, scaled(az, -1), x, y, r, kStripeCap);
        fill_cap(painter, ay, ax, az, x, y, r, kStripeCap);
    }
    if (number >= 1 && number <= 15) {
        for (const double sigma : {-1.0, 1.0}) {
            const V3 axis = scaled(az, sigma);
            const V3 across = scaled(ax, sigma);
            std::optional<canvas::Path> spot = cap_outline(axis, across, ay, x, y, r, kSpotCap);
            if (!spot) continue;
            canvas::fill(painter, cap_polygon(*spot), kIvory);
            if (!(r > 2 && axis.z > kNumberFacing)) continue;
            // The number lies well within its spot, so the spot cuts it only where the spot reaches
            // round the limb; a cut costs its fill the meeting of two outlines.
            const bool past_limb =
                kSpotCap * axis.z < std::sqrt(1 - kSpotCap * kSpotCap) * std::sqrt(std::max(0.0, 1 - axis.z * axis.z));
            canvas::save(painter);
            if (past_limb) canvas::clip(painter, Shape::path(std::move(*spot)));
            canvas::save(painter);
            // The spot's tangent plane, seen foreshortened: the number lies flat on the ball.
            canvas::transform(painter, across.x, across.y, ay.x, ay.y, x + kSpotCap * r * axis.x,
                              y + kSpotCap * r * axis.y);
            gamekit::draw_centered_text(painter, numbers[number], kNumberInk, 0, 0, (number <= 9 ? 0.72 : 0.59) * r);
            canvas::restore(painter);
            canvas::restore(painter);
        }
    }
    canvas::fill(painter, body,
                 radial(0.3, 0.24, 0.8,
                        {stop(0, Rgba{1, 1, 1, 0.16}), stop(0.4, Rgba{0, 0, 0, 0}), stop(0.73, Rgba{0, 0, 0, 0.07}),
                         stop(1, Rgba{0, 0, 0, 0.44})}));
    canvas::stroke(painter, body, Rgba{0.03, 0.08, 0.08, 0.65}, canvas::stroke_style(0.045 * r));
    canvas::fill(painter, Shape::ellipse(x - 0.48 * r, y - 0.56 * r, 0.3 * r, 0.18 * r), Rgba{1, 1, 1, 0.65});
    if (darkness > 0) canvas::fill(painter, body, Rgba{0.01, 0.02, 0.03, darkness});
}

void draw_table(canvas::Painter& painter, const Game& game, std::span<const FallingBall> falling,
                std::optional<Vec2> aim, double width, double height, const TableLook& look) {
    const TableFit fit = table_fit(width, height);
    if (!(fit.scale > 0) || game.balls.size() != kBallCount) return;
    const BallNumbers own = look.numbers ? BallNumbers{} : ball_numbers();
    const BallNumbers& numbers = look.numbers ? *look.numbers : own;
    const double s = fit.scale;
    const Shape table = Shape::rounded_rect(12, 0, 0, kTableWidth, kTableHeight);

    canvas::save(painter);
    canvas::transform(painter, s, 0, 0, s, fit.x, fit.y);
    // The wood, the felt and the pockets stay the same from frame to frame while the balls roll
    // (the nets swing only as a ball drops): the canvas keeps their picture.
    canvas::begin_layer(painter, {0, 0, kTableWidth, kTableHeight});
    canvas::fill(painter, table, kFelt);
    canvas::stroke(painter, Shape::rounded_rect(12, 8, 8, 344, 544), kRail, canvas::stroke_style(16));
    for (const Vec2 at : {Vec2{8, 140}, Vec2{352, 140}, Vec2{8, 420}, Vec2{352, 420}}) {
        if (shows(look.visible, at.x, at.y, 2)) canvas::fill(painter, circle(at.x, at.y, 2), kDiamond);
    }
    for (std::uint32_t k = 0; k < kGroupSize; ++k) {
        const double x = 126 + 18.0 * k;
        if (shows(look.visible, x, 552, 5)) {
            canvas::fill(painter, circle(x, 552, 5), game.scores[0] > k ? gamekit::PLAYER_COLORS[0] : kTallyOff);
        }
        if (shows(look.visible, x, 8, 5)) {
            canvas::fill(painter, circle(x, 8, 5), game.scores[1] > k ? gamekit::PLAYER_COLORS[1] : kTallyOff);
        }
    }
    draw_pockets(painter, falling, look, table);
    canvas::end_layer(painter);
    // The cue, the ghost ring and the guide reach past the rails when the cue ball lies near them:
    // they are not cut at the table's edge, and the balls drawn after them still cover them.
    if (aim) draw_guide(painter, game, *aim);
    canvas::save(painter);
    canvas::clip(painter, table);
    draw_balls(painter, game, falling, look, numbers);
    canvas::restore(painter);
    canvas::restore(painter);

    if (game.countdown > 0) {
        const double whole = std::ceil(game.countdown);
        const double fraction = game.countdown - std::floor(game.countdown);
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(count_text(static_cast<std::int64_t>(whole))),
                                    Rgba{1, 1, 1, 1}, fit.x + 180 * s, fit.y + 280 * s, 78 * s * (1 + 0.15 * fraction));
    }
}

void draw_board(canvas::Painter& painter, const ScreenState& state, double width, double height, bool reduced_motion) {
    std::optional<Vec2> aim;
    if (state.aim) aim = Vec2{state.aim->start.x - state.aim->current.x, state.aim->start.y - state.aim->current.y};
    draw_table(painter, state.game, state.falling, aim, width, height, {.reduced_motion = reduced_motion});
    if (state.game.finished) {
        const std::vector<std::size_t> winners = state.game.winners();
        gamekit::draw_celebration(painter, winners, width, height, state.result_delay);
    }
}

Game tile_match(std::uint64_t seed) {
    Game match = Game::create(2, seed);
    for (Ball& ball : match.balls) ball.pos.y += 70;
    match.balls[kCueBall].pos = {145, 335};
    return match;
}

void draw_tile_table(canvas::Painter& painter, const Game& match, double width, double height, bool reduced_motion) {
    if (!(width > 0) || !(height > 0)) return;
    canvas::save(painter);
    canvas::clip(painter, Shape::rounded_rect(12, 0, 0, width, height));
    canvas::save(painter);
    canvas::transform(painter, 1, 0, 0, 1, (width - 1.8 * width) / 2, (height - 2.8 * width) / 2);
    // The table at scale width / 200 shows the window of 200 × (200 height / width) units around its
    // middle; the rest is clipped away and not drawn at all.
    const double shown_height = 200 * height / width;
    draw_table(
        painter, match, {}, std::nullopt, 1.8 * width, 2.8 * width,
        {.reduced_motion = reduced_motion, .visible = canvas::Rect{80, 280 - shown_height / 2, 200, shown_height}});
    canvas::restore(painter);
    canvas::restore(painter);
}

}  // namespace pool
