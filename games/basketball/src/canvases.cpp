#include "basketball/canvases.hpp"

#include <algorithm>
#include <cmath>

#include "gamekit/canvas.hpp"

namespace basketball {

namespace {

namespace canvas = qel_pieces::canvas;

constexpr double kCourtWidth = 360;
constexpr double kCourtHeight = 780;
constexpr double kCentreX = 180;
constexpr double kCentreY = 390;
// The tile shows 240 court units across, from the court point (60, 120).
constexpr double kTileSpan = 240;

}  // namespace

CourtFit court_fit(double width, double height) {
    const double s = std::max(height / kCourtHeight, 0.0);
    return {s, (width - kCourtWidth * s) / 2, (height - kCourtHeight * s) / 2};
}

DesignPoint court_to_canvas(const CourtFit& fit, double rotation, DesignPoint point) {
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    const double dx = point.x - kCentreX;
    const double dy = point.y - kCentreY;
    return {fit.ox + fit.s * (kCentreX + c * dx - s * dy), fit.oy + fit.s * (kCentreY + s * dx + c * dy)};
}

void draw_court(Painter& painter, canvas::Rect clip, const CourtContext& context) {
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rect(clip.x, clip.y, clip.width, clip.height));
    const double theta = context.game.rotation;
    const double s = context.fit.s;
    const double cos_t = std::cos(theta);
    const double sin_t = std::sin(theta);
    canvas::save(painter);
    canvas::transform(painter, s * cos_t, s * sin_t, -s * sin_t, s * cos_t,
                      context.fit.ox + s * (kCentreX - kCentreX * cos_t + kCentreY * sin_t),
                      context.fit.oy + s * (kCentreY - kCentreX * sin_t - kCentreY * cos_t));
    draw_court_art(painter, context.game, context.ball_image, context.swipe, context.width / s);
    canvas::restore(painter);
    canvas::restore(painter);
}

void draw_court_canvas(Painter& painter, const Game& game, const std::optional<qel_core::image::Image>& ball_image,
                       std::optional<DesignPoint> swipe, double finish_time, double width, double height) {
    const CourtFit fit = court_fit(width, height);
    if (fit.s > 0) {
        draw_court(
            painter, {0, 0, width, height},
            {.game = game, .fit = fit, .ball_image = ball_image, .swipe = swipe, .width = width, .height = height});
    }
    if (game.finished) {
        const std::vector<std::size_t> top = game.leaders();
        gamekit::draw_celebration(painter, top, width, height, finish_time);
    }
}

Game tile_game() {
    Game game = new_game(2, Difficulty::Medium);
    game.ready_age = 1;
    return game;
}

void draw_tile(Painter& painter, const Game& game, const std::optional<qel_core::image::Image>& ball_image,
               double width, double height) {
    const double k = width / kTileSpan;
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rounded_rect(12, 0, 0, width, height));
    canvas::save(painter);
    canvas::transform(painter, k, 0, 0, k, -60 * k, -120 * k);
    draw_court(painter, {0, 0, kCourtWidth, kCourtHeight},
               {.game = game,
                .fit = {1, 0, 0},
                .ball_image = ball_image,
                .swipe = DesignPoint{215, 220},
                .width = kCourtWidth,
                .height = kCourtHeight});
    canvas::restore(painter);
    canvas::restore(painter);
}

void draw_icon(Painter& painter, double width, double height) {
    const double cx = width / 2;
    const double cy = height / 2;
    fill_shape(painter, canvas::Shape::ellipse(cx - 19, cy - 19, 38, 38), Rgba{1, 1, 1, 1});
    gamekit::draw_cross_glyph(painter, Rgba{0.615686274509804, 0.7372549019607844, 0.8156862745098039, 1}, cx, cy, 21);
}

}  // namespace basketball
