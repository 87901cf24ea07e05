#include "minigolf/draw.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gamekit/canvas.hpp"
#include "minigolf/texts.hpp"
#include "qel_localization_ui/localized.hpp"

namespace minigolf {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;
using canvas::with_alpha;

constexpr Rgba kBlack = rgb(0, 0, 0);
constexpr Rgba kWhite = rgb(255, 255, 255);
constexpr Rgba kWallFace = rgb(251, 247, 244);
constexpr Rgba kPanelFace = rgb(47, 51, 62);

constexpr double kPanelHeight = 39;
constexpr double kPanelRadius = 19.5;
constexpr double kTileZoom = 1.7;
// The middle of the outer frame's top band, which runs from 8 to 8.45 units above the centre.
constexpr double kTurnLineY = 8.225;

// Where course points land on the canvas.
struct Frame {
    double cx = 0;
    double cy = 0;
    double s = 0;

    Frame(double width, double height) : cx(width / 2), cy(height / 2), s(board_scale(width, height)) {}
    double x(double course_x) const { return cx + course_x * s; }
    double y(double course_y) const { return cy - course_y * s; }
    // A rectangle `w` × `h` course units wide whose top-left corner is (left, top) units from the
    // centre, in canvas directions.
    canvas::Shape rect(double left, double top, double w, double h) const {
        return canvas::Shape::rect(cx + left * s, cy + top * s, w * s, h * s);
    }
};

canvas::Shape outline_path(const Frame& frame, const Outline& outline) {
    canvas::Path path;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        double x = frame.x(outline[i].x);
        double y = frame.y(outline[i].y);
        path = i == 0 ? std::move(path).move_to(x, y) : std::move(path).line_to(x, y);
    }
    return canvas::Shape::path(std::move(path).close());
}

void disc(canvas::Painter& painter, const Frame& frame, Rgba colour, double x, double y, double radius) {
    gamekit::fill_circle(painter, colour, frame.x(x), frame.y(y), radius);
}

void draw_aim(canvas::Painter& painter, const Frame& frame, const Game& game) {
    Vec2 ball = game.ball;
    Vec2 pull{ball.x - game.drag->x, ball.y - game.drag->y};
    Vec2 n = pull.normalized();
    double length = std::min(pull.length(), 5.0);
    Vec2 side = Vec2{-pull.y, pull.x}.normalized();
    side = {side.x * 0.27, side.y * 0.27};
    std::vector<canvas::Point> corners = {
        {frame.x(ball.x + n.x * length), frame.y(ball.y + n.y * length)},
        {frame.x(ball.x + side.x), frame.y(ball.y + side.y)},
        {frame.x(ball.x - side.x), frame.y(ball.y - side.y)},
    };
    canvas::fill(painter, canvas::Shape::polygon(std::move(corners)), with_alpha(kWhite, 0.55));
}

}  // namespace

void draw_board(canvas::Painter& painter, const Game& game, double width, double height) {
    const Frame frame(width, height);
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), ACCENT);
    canvas::fill(painter, frame.rect(-3.3, -8.45, 7.95, 16.9), with_alpha(kBlack, 0.22));
    canvas::fill(painter, frame.rect(-4, -8.45, 8, 16.9), kBlack);
    canvas::fill(painter, frame.rect(-3.55, -8, 7.1, 16), kWhite);
    canvas::fill(painter, frame.rect(-3.05, -7.5, 6.1, 15), kBlack);
    canvas::fill(painter, frame.rect(-2.58, -7.03, 5.16, 14.06),
                 SURFACE_COLOURS[static_cast<std::size_t>(std::min<std::uint64_t>(game.turn, 3))]);
    canvas::fill(painter, frame.rect(-2.58, -7.03, 0.45, 14.06), with_alpha(kBlack, 0.2));
    draw_course(painter, game, width, height);
    draw_party_status(painter, game, width, height);
    // On the black top band of the frame, where white text reads at any canvas size (a fixed height
    // from the top would put it on the white band of a board the height limits).
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(turn_text(game)), kWhite, frame.cx,
                                frame.y(kTurnLineY), 15);
}

void draw_course(canvas::Painter& painter, const Game& game, double width, double height) {
    const Frame frame(width, height);
    const double s = frame.s;
    canvas::save(painter);
    canvas::clip(painter, frame.rect(-2.7, -7.1, 5.4, 14.2));

    for (const Outline& wall : game.walls()) {
        canvas::Shape shape = outline_path(frame, wall);
        canvas::fill(painter, shape, kWallFace);
        canvas::stroke(painter, std::move(shape), kBlack, canvas::stroke_style(0.18 * s));
    }
    for (const Circle& post : game.course().circles) {
        disc(painter, frame, kBlack, post.p.x, post.p.y, post.r * s);
        disc(painter, frame, kWallFace, post.p.x, post.p.y, 0.65 * post.r * s);
    }
    if (!game.course().wind.empty()) {
        for (int i = 0; i < 16; ++i) {
            double u = std::fmod(0.7 * i + 5 * game.elapsed, 6.0);
            if (u < 0) u += 6;
            double y = 0.8 * (i % 5) - 1.6;
            gamekit::stroke_line(painter, with_alpha(kWhite, 0.5), frame.x(u - 3), frame.y(y), frame.x(u - 3.35),
                                 frame.y(y + 0.1), 0.04 * s);
        }
    }
    disc(painter, frame, kBlack, 0, game.hole(), 0.61 * s);
    for (std::size_t i = 0; i < game.trail.size(); ++i) {
        double share = static_cast<double>(i) / 16;
        disc(painter, frame, with_alpha(kWhite, 0.15 * share), game.trail[i].x, game.trail[i].y, 0.26 * s * share);
    }
    if (game.drag) draw_aim(painter, frame, game);
    double radius = 0.7 * s;
    if (game.sink > 0) radius *= std::max(0.0, 1 - game.sink / kSinkTime);
    disc(painter, frame, kBlack, game.ball.x, game.ball.y, radius);
    disc(painter, frame, kWhite, game.ball.x, game.ball.y, 0.54 * radius);
    canvas::restore(painter);
}

void draw_party_status(canvas::Painter& painter, const Game& game, double width, double height) {
    double c = std::min(0.23 * width, 90.0);
    std::size_t players = static_cast<std::size_t>(std::min(game.count, kMaxPlayers));
    for (std::size_t i = 0; i < players; ++i) {
        double x = i == 0 || i == 2 ? width - c + 5 : -5;
        double y = i == 1 || i == 2 ? 7 : height - 46;
        canvas::fill(painter, canvas::Shape::rounded_rect(kPanelRadius, x, y, c, kPanelHeight), kBlack);
        canvas::Shape face = canvas::Shape::rounded_rect(kPanelRadius, x + 3, y + 3, c - 6, kPanelHeight - 6);
        canvas::fill(painter, face, kPanelFace);
        const Rgba colour = gamekit::PLAYER_COLORS[i];
        if (i == game.turn) canvas::stroke(painter, std::move(face), colour, canvas::stroke_style(2));
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(player_name(game, i)), colour, x + c / 2,
                                    y + 10, 10);
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(score_text(game.scores[i])), colour,
                                    x + c / 2, y + 26, 21);
    }
}

Game preview_match(std::vector<Course> courses) {
    Game game = Game::create(2, 1, std::move(courses));
    game.order[0] = 2;
    return game;
}

void draw_home_tile(canvas::Painter& painter, const Game& game, double width, double height) {
    canvas::save(painter);
    canvas::transform(painter, kTileZoom, 0, 0, kTileZoom, -0.35 * width, -0.35 * height);
    draw_board(painter, game, width, height);
    canvas::restore(painter);
}

}  // namespace minigolf
