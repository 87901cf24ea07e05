#include "snakes/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gamekit/arena_input.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/texts.hpp"
#include "qel_localization_ui/localized.hpp"
#include "snakes/play.hpp"

namespace snakes {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr double kBurstReach = 60;
constexpr double kBurstRadius = 4;
// The tile shows the arena's middle, 1.8 times as wide as the tile.
constexpr double kTileZoom = 1.8;

std::string count_label(std::int64_t n) {
    return qel_localization_ui::resolve(qel_localization_ui::localized(gamekit::catalog(), "party_count").arg("n", n));
}

}  // namespace

void draw_arena(canvas::Painter& painter, const Game& game, const SnakeImages& images, const Sticks& sticks,
                double width, double height) {
    const std::optional<gamekit::arena::Fit> placed = gamekit::arena_input::fit(width, height);
    if (!placed) return;
    const gamekit::arena::Fit fit = *placed;
    const double s = fit.scale;
    canvas::fill(painter, canvas::Shape::rounded_rect(12 * s, fit.x, fit.y, kArenaWidth * s, kArenaHeight * s),
                 kFloorColour);

    // The copies across the edges end at the arena's rim. In play the trails are drawn in layers of
    // their own (see `art::draw_snakes`), which the canvas shows from its pictures while they stay.
    // Through the countdown and the celebration of a finished round the snakes stand still: then
    // all of them are one layer, one picture rather than one for each run.
    const canvas::Rect arena{fit.x, fit.y, kArenaWidth * s, kArenaHeight * s};
    const bool still = game.countdown > 0 || game.finished;
    if (still) canvas::begin_layer(painter, arena);
    canvas::save(painter);
    // The clip's edges lie on whole pixels, each at the nearest to the floor's: the canvas lays a
    // sprite or a kept picture through such a clip in one pass, where a clip between pixels costs
    // it a mask of its own for each.
    const double left = std::round(arena.x), top = std::round(arena.y);
    const double right = std::round(arena.x + arena.width), bottom = std::round(arena.y + arena.height);
    canvas::clip(painter, canvas::Shape::rect(left, top, right - left, bottom - top));
    canvas::save(painter);
    canvas::transform(painter, s, 0, 0, s, fit.x, fit.y);
    art::draw_snakes(painter, game, images, s, !still, Vec2{fit.x, fit.y});
    canvas::restore(painter);
    canvas::restore(painter);
    if (still) canvas::end_layer(painter);

    const std::size_t seats =
        std::min<std::size_t>({static_cast<std::size_t>(game.count), kMaxSeats, game.riders.size()});
    for (std::size_t seat = 0; seat < seats; ++seat) {
        const canvas::Rgba colour = game.riders[seat].alive ? gamekit::PLAYER_COLORS[seat] : kOutColour;
        const double cx = fit.x + gamekit::arena_input::kJoystickCentres[seat].x * s;
        const double cy = fit.y + gamekit::arena_input::kJoystickCentres[seat].y * s;
        const Vec2 stick = sticks[seat].value_or(Vec2{});
        const std::string label = seat < game.humans ? count_label(static_cast<std::int64_t>(seat) + 1)
                                                     : qel_localization_ui::resolve(gamekit::label_arena_ai());
        gamekit::draw_labelled_joystick(painter, colour, cx, cy, s, stick.x, stick.y, label);
    }

    if (game.countdown > 0) {
        // Each second's number starts 15 % larger and shrinks back as the second runs out.
        const double grow = 1 + 0.15 * (game.countdown - std::trunc(game.countdown));
        gamekit::draw_centered_text(painter, count_label(static_cast<std::int64_t>(std::ceil(game.countdown))),
                                    canvas::Rgba{1, 1, 1, 1}, fit.x + 180 * s, fit.y + 280 * s, 78 * s * grow);
    }
}

void draw_effects(canvas::Painter& painter, const Game& game, std::span<const double> bursts, double finish_time,
                  double width, double height) {
    const std::optional<gamekit::arena::Fit> placed = gamekit::arena_input::fit(width, height);
    const gamekit::arena::Fit fit = placed.value_or(gamekit::arena::Fit{});
    const double s = fit.scale;
    const std::size_t seats = std::min({game.riders.size(), kMaxSeats, bursts.size()});
    for (std::size_t seat = 0; seat < seats && placed; ++seat) {
        const Rider& rider = game.riders[seat];
        const double b = bursts[seat];
        if (rider.alive || !(b < 1)) continue;
        for (int k = 0; k < 10; ++k) {
            const double angle = k * 36.0 * std::numbers::pi / 180;
            const double x = fit.x + (rider.pos.x + kBurstReach * b * std::cos(angle)) * s;
            const double y = fit.y + (rider.pos.y + kBurstReach * b * std::sin(angle)) * s;
            gamekit::fill_circle(painter, gamekit::PLAYER_COLORS[seat], x, y, (1 - b) * kBurstRadius * s);
        }
    }
    if (!game.finished) return;
    const SeatList leaders = game.leaders();
    gamekit::draw_celebration(painter, std::span<const std::size_t>(leaders.begin(), leaders.size()), width, height,
                              finish_time);
}

void paint_arena_canvas(canvas::Painter& painter, const Play& play, const SnakeImages& images, double width,
                        double height) {
    draw_arena(painter, play.game, images, play.joysticks.sticks(), width, height);
    draw_effects(painter, play.game, play.bursts, play.finish_time, width, height);
}

Game tile_snapshot() {
    Game game = Game::create(2);
    game.countdown = 0;
    auto shape = [](Rider& rider, Vec2 head, double angle, double sign) {
        rider.pos = head;
        rider.angle = angle;
        rider.body.clear();
        for (int k = 0; k <= 44; ++k) {
            const double t = k / 44.0;
            rider.body.push_back({head.x + sign * 70 * t, head.y + sign * 30 * std::sin(4 * t)});
        }
    };
    // The first faces left with its tail curving away to the right, the second the other way round.
    shape(game.riders[0], {212, 245}, std::numbers::pi, 1);
    shape(game.riders[1], {148, 315}, 0, -1);
    return game;
}

void draw_tile_art(canvas::Painter& painter, const Game& snapshot, const SnakeImages& images, double width,
                   double height) {
    const double picture_width = kTileZoom * width;
    const double picture_height = picture_width * kArenaHeight / kArenaWidth;
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rounded_rect(12, 0, 0, width, height));
    canvas::save(painter);
    canvas::transform(painter, 1, 0, 0, 1, (width - picture_width) / 2, (height - picture_height) / 2);
    draw_arena(painter, snapshot, images, Sticks{}, picture_width, picture_height);
    canvas::restore(painter);
    canvas::restore(painter);
}

}  // namespace snakes
