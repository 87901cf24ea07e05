// The snakes' sprites on the arena.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "snakes/draw.hpp"

namespace snakes::art {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr double kHeadWidth = 35;
constexpr double kBodyWidth = 23;
// A segment a point shows, half its side: thin at the tail's tip, full from nine points on.
constexpr double kTipHalfSide = 5.5;
constexpr double kFullHalfSide = 11.5;
constexpr double kBodyMargin = 15;
constexpr double kHeadMargin = 20;

bool within(double x, double y, double margin) {
    return x >= -margin && x <= kArenaWidth + margin && y >= -margin && y <= kArenaHeight + margin;
}

void draw_copy(canvas::Painter& painter, const Rider& rider, const std::optional<qel_core::image::Image>& head,
               const std::optional<qel_core::image::Image>& body, double dx, double dy) {
    const std::size_t points = rider.body.size();
    if (body && points > 0) {
        // From the tip toward the head, every second point, so nearer segments lie over farther ones.
        for (std::size_t left = points; left > 0; left = left >= 2 ? left - 2 : 0) {
            const std::size_t j = left - 1;
            const Vec2 q{rider.body[j].x + dx, rider.body[j].y + dy};
            if (!within(q.x, q.y, kBodyMargin)) continue;
            const double from_tip = static_cast<double>(points - j);
            const double h = std::max(kTipHalfSide, kFullHalfSide * std::min(1.0, from_tip / 9));
            canvas::draw_image(painter, *body, canvas::Rect{q.x - h, q.y - h, 2 * h, 2 * h});
        }
    }
    const Vec2 q{rider.pos.x + dx, rider.pos.y + dy};
    if (!head || !within(q.x, q.y, kHeadMargin)) return;
    // The art travels down its own frame: turned so that its +y runs along the heading.
    const double t = rider.angle - std::numbers::pi / 2;
    canvas::save(painter);
    canvas::transform(painter, std::cos(t), std::sin(t), -std::sin(t), std::cos(t), q.x, q.y);
    canvas::draw_image(painter, *head, canvas::Rect{-13.5, -22, 27, 35});
    canvas::restore(painter);
}

}  // namespace

void draw_snakes(canvas::Painter& painter, const Game& game, const SnakeImages& images, double scale) {
    const std::size_t seats = std::min<std::size_t>(game.riders.size(), kMaxSeats);
    for (std::size_t seat = 0; seat < seats; ++seat) {
        const Rider& rider = game.riders[seat];
        if (!rider.alive) continue;
        const std::optional<qel_core::image::Image> head = images(SpritePart::Head, seat, kHeadWidth * scale);
        const std::optional<qel_core::image::Image> body = images(SpritePart::Body, seat, kBodyWidth * scale);
        for (double dx : {-kArenaWidth, 0.0, kArenaWidth}) {
            for (double dy : {-kArenaHeight, 0.0, kArenaHeight}) draw_copy(painter, rider, head, body, dx, dy);
        }
    }
}

}  // namespace snakes::art
