#include "paintfight/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "gamekit/texts.hpp"
#include "paintfight/texts.hpp"
#include "qel_localization_ui/localized.hpp"

namespace paintfight {

namespace canvas = qel_pieces::canvas;
using canvas::Shape;
using gamekit::arena_input::kJoystickCentres;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr double kCell = 2;
// Each run reaches this far into the next run and row, so no seam shows between them.
constexpr double kSeamOverlap = 0.3;
constexpr double kFloorRadius = 12;
constexpr double kSplashRingSeconds = 0.6;
// The rows of paint in one layer of the canvas.
constexpr std::size_t kBandRows = 10;

constexpr std::array<gamekit::Vec2, 7> kBolt = {
    gamekit::Vec2{-1, -15}, {12, -15}, {2, -3}, {12, -3}, {-8, 16}, {-3, 3}, {-13, 3}};

std::array<gamekit::Vec2, 16> star_outline() {
    std::array<gamekit::Vec2, 16> points{};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double angle = static_cast<double>(k) * 22.5 * std::numbers::pi / 180.0;
        const double radius = k % 2 == 0 ? 15 : 8;
        points[k] = {radius * std::cos(angle), radius * std::sin(angle)};
    }
    return points;
}

std::string count_text(double n) {
    return qel_localization_ui::resolve(kit("party_count").arg("n", static_cast<std::int64_t>(n)));
}

void bold_text(canvas::Painter& painter, const std::string& words, Rgba colour, double x, double y, double size) {
    gamekit::draw_centered_text(painter, words, colour, x, y, size, canvas::FontWeight::Bold);
}

void draw_runs(canvas::Painter& painter, const Game& game, const gamekit::arena::Fit& fit) {
    const double s = fit.scale;
    // Late in a round the grid is thousands of runs: each colour's paint is made once.
    const std::array<canvas::Paint, kMaxSeats> paints = {
        canvas::Paint(gamekit::PLAYER_COLORS[0]), canvas::Paint(gamekit::PLAYER_COLORS[1]),
        canvas::Paint(gamekit::PLAYER_COLORS[2]), canvas::Paint(gamekit::PLAYER_COLORS[3])};
    std::size_t runs = 0;
    for (std::size_t i = 0; i < CELL_COUNT; ++i) {
        const bool starts = i % GRID_COLUMNS == 0 || game.paint[i] != game.paint[i - 1];
        runs += starts && game.paint[i] != 0 ? 1 : 0;
    }
    painter.commands.reserve(painter.commands.size() + runs + 2 * (GRID_ROWS / kBandRows + 1) + 64);
    // Snapped outward to whole canvas units: two antialiased edges that share a pixel let the
    // floor show through as a faint line whatever their overlap, whole edges never.
    auto row_top = [&](std::size_t r) { return std::floor(fit.y + kCell * static_cast<double>(r) * s); };
    auto row_bottom = [&](std::size_t r) {
        return std::ceil(fit.y + (kCell * static_cast<double>(r + 1) + kSeamOverlap) * s);
    };
    const double band_left = std::floor(fit.x);
    const double band_right = std::ceil(fit.x + (kCell * static_cast<double>(GRID_COLUMNS) + kSeamOverlap) * s);
    for (std::size_t r = 0; r < GRID_ROWS; ++r) {
        // The rows go in bands, each a layer of the canvas: a rider paints only the bands it
        // crosses, and the canvas keeps the picture of every other.
        if (r % kBandRows == 0) {
            if (r > 0) canvas::end_layer(painter);
            const std::size_t last = std::min(r + kBandRows, GRID_ROWS) - 1;
            canvas::begin_layer(painter,
                                {band_left, row_top(r), band_right - band_left, row_bottom(last) - row_top(r)});
        }
        const std::uint8_t* row = game.paint.data() + r * GRID_COLUMNS;
        const double top = row_top(r);
        const double bottom = row_bottom(r);
        std::size_t c = 0;
        while (c < GRID_COLUMNS) {
            const std::uint8_t value = row[c];
            std::size_t end = c + 1;
            while (end < GRID_COLUMNS && row[end] == value) ++end;
            if (value > 0 && value <= kMaxSeats) {
                const double left = std::floor(fit.x + kCell * static_cast<double>(c) * s);
                const double right = std::ceil(fit.x + (kCell * static_cast<double>(end) + kSeamOverlap) * s);
                painter.commands.emplace_back(
                    canvas::Fill{Shape::rect(left, top, right - left, bottom - top), paints[value - 1]});
            }
            c = end;
        }
    }
    canvas::end_layer(painter);
}

// The time left, faint, reading from bottom to top through the arena's middle.
void draw_remaining_time(canvas::Painter& painter, const Game& game, double width, double height, double s) {
    const double cos90 = std::cos(std::numbers::pi / 2);
    canvas::save(painter);
    canvas::transform(painter, cos90, -1, 1, cos90, width / 2, height / 2);
    bold_text(painter, count_text(std::max(std::ceil(ROUND_SECONDS - game.elapsed), 0.0)), Rgba{0, 0, 0, 0.15}, 0, 0,
              66 * s);
    canvas::restore(painter);
}

void draw_splash_ring(canvas::Painter& painter, const Game& game, const gamekit::arena::Fit& fit) {
    if (!game.burst) return;
    const double age = game.elapsed - game.burst->time;
    if (!(age < kSplashRingSeconds)) return;
    const double s = fit.scale;
    const double rho = 25 + 200 * age;
    canvas::stroke(painter,
                   Shape::ellipse((game.burst->centre.x - rho) * s + fit.x, (game.burst->centre.y - rho) * s + fit.y,
                                  2 * rho * s, 2 * rho * s),
                   canvas::with_alpha(kWhite, 1 - age / kSplashRingSeconds), canvas::stroke_style(5 * s));
}

void draw_rider(canvas::Painter& painter, const Game& game, std::size_t seat, const Image& sheet,
                const gamekit::arena::Fit& fit) {
    const Rider& rider = game.riders[seat];
    const double s = fit.scale;
    const double theta = rider.angle + std::numbers::pi / 2;
    canvas::save(painter);
    canvas::transform(painter, s * std::cos(theta), s * std::sin(theta), -s * std::sin(theta), s * std::cos(theta),
                      fit.x + rider.pos.x * s, fit.y + rider.pos.y * s);
    if (game.boosted_until[seat] > game.elapsed) {
        for (double x : {-13.0, 0.0, 13.0}) {
            canvas::stroke(painter, Shape::line(x, 30, x, 43), canvas::with_alpha(kWhite, 0.8),
                           canvas::stroke_style(3));
        }
    }
    canvas::draw_image_part(painter, sheet, {kRiderFrame * static_cast<double>(seat), 0, kRiderFrame, kRiderFrame},
                            {-32, -13, 64, 64});
    canvas::restore(painter);
}

void draw_joysticks(canvas::Painter& painter, const Game& game, const gamekit::arena_input::Sticks& sticks,
                    const gamekit::arena::Fit& fit) {
    const double s = fit.scale;
    for (std::size_t seat = 0; seat < game.count && seat < kMaxSeats; ++seat) {
        const Rgba colour = gamekit::PLAYER_COLORS[seat];
        const double cx = fit.x + kJoystickCentres[seat].x * s;
        const double cy = fit.y + kJoystickCentres[seat].y * s;
        const gamekit::Vec2 stick = sticks[seat].value_or(gamekit::Vec2{});
        const LocalizedText label =
            seat < game.humans ? kit("party_player").arg("n", static_cast<std::int64_t>(seat + 1)) : kit("arena_ai");
        gamekit::draw_labelled_joystick(painter, colour, cx, cy, s, stick.x, stick.y,
                                        qel_localization_ui::resolve(label));
    }
}

}  // namespace

namespace art {

void fill_polygon(canvas::Painter& painter, std::span<const gamekit::Vec2> points, Rgba colour) {
    canvas::Path path = canvas::Path{}.move_to(points.front().x, points.front().y);
    for (const gamekit::Vec2& point : points.subspan(1)) path = std::move(path).line_to(point.x, point.y);
    canvas::fill(painter, Shape::path(std::move(path).close()), colour);
}

void draw_pickup(canvas::Painter& painter, bool star, double x, double y, double s, double bob) {
    static const std::array<gamekit::Vec2, 16> kStar = star_outline();
    const double radius = 20 + 1.5 * bob;
    canvas::save(painter);
    canvas::transform(painter, s, 0, 0, s, x, y);
    canvas::fill(painter, Shape::ellipse(2 - radius, 3 - radius, 2 * radius, 2 * radius), Rgba{0, 0, 0, 0.12});
    canvas::fill(painter, Shape::ellipse(-radius, -radius, 2 * radius, 2 * radius), kWhite);
    if (star) {
        fill_polygon(painter, kStar, kPickupSymbol);
    } else {
        fill_polygon(painter, kBolt, kPickupSymbol);
    }
    canvas::restore(painter);
}

}  // namespace art

void draw_floor(canvas::Painter& painter, const Game& game, double width, double height) {
    const std::optional<gamekit::arena::Fit> fitted = gamekit::arena_input::fit(width, height);
    if (!fitted) return;
    const gamekit::arena::Fit& fit = *fitted;
    const double s = fit.scale;
    canvas::fill(painter, Shape::rounded_rect(kFloorRadius * s, fit.x, fit.y, ARENA_WIDTH * s, ARENA_HEIGHT * s),
                 kFloorColour);
    if (game.paint.size() == CELL_COUNT) draw_runs(painter, game, fit);
}

void draw_arena(canvas::Painter& painter, const Game& game, const gamekit::arena_input::Sticks& sticks,
                const std::optional<Image>& sheet, double width, double height) {
    draw_floor(painter, game, width, height);
    draw_over_floor(painter, game, sticks, sheet, width, height);
}

void draw_over_floor(canvas::Painter& painter, const Game& game, const gamekit::arena_input::Sticks& sticks,
                     const std::optional<Image>& sheet, double width, double height) {
    const std::optional<gamekit::arena::Fit> fitted = gamekit::arena_input::fit(width, height);
    if (!fitted) return;
    const gamekit::arena::Fit& fit = *fitted;
    const double s = fit.scale;
    if (game.countdown <= 0) draw_remaining_time(painter, game, width, height, s);
    draw_splash_ring(painter, game, fit);
    if (game.pickup) {
        art::draw_pickup(painter, game.pickup_burst, fit.x + game.pickup->x * s, fit.y + game.pickup->y * s, s,
                         std::sin(5 * game.elapsed));
    }
    if (sheet && !game.riders.empty()) {
        for (std::size_t seat = 0; seat < game.riders.size() && seat < kMaxSeats; ++seat) {
            draw_rider(painter, game, seat, *sheet, fit);
        }
    }
    draw_joysticks(painter, game, sticks, fit);
    if (game.countdown > 0) {
        const double grow = 1 + 0.15 * (game.countdown - std::trunc(game.countdown));
        bold_text(painter, count_text(std::ceil(game.countdown)), kWhite, fit.x + 180 * s, fit.y + 280 * s,
                  78 * s * grow);
    }
}

void draw_board(canvas::Painter& painter, const Game& game, const gamekit::arena_input::Sticks& sticks,
                const std::optional<Image>& sheet, double finish_time, double width, double height) {
    draw_arena(painter, game, sticks, sheet, width, height);
    if (!game.finished || !gamekit::arena_input::fit(width, height)) return;
    const std::vector<std::size_t> winners = game.leaders();
    gamekit::draw_celebration(painter, winners, width, height, finish_time);
}

Game tile_snapshot() {
    Game game = Game::create(2);
    game.countdown = 0;
    for (std::size_t r = 0; r < GRID_ROWS; ++r) {
        for (std::size_t c = 0; c < GRID_COLUMNS; ++c) {
            const double stripe = std::fmod(static_cast<double>(c) + 0.55 * static_cast<double>(r), 70.0);
            game.paint[r * GRID_COLUMNS + c] = stripe < 22 ? 1 : (stripe > 38 && stripe < 60 ? 2 : 0);
        }
    }
    game.riders[0] = {{145, 240}, 0.7};
    game.riders[1] = {{215, 320}, 3.8};
    return game;
}

namespace {

// The arena of the tile: 1.8 times its width across, centred on it and clipped to its corners.
template <class Draw>
void on_tile(canvas::Painter& painter, double width, double height, Draw draw) {
    if (!(width > 0 && height > 0)) return;
    const double arena_width = 1.8 * width;
    const double arena_height = arena_width * ARENA_HEIGHT / ARENA_WIDTH;
    canvas::save(painter);
    canvas::clip(painter, Shape::rounded_rect(12, 0, 0, width, height));
    canvas::save(painter);
    canvas::transform(painter, 1, 0, 0, 1, (width - arena_width) / 2, (height - arena_height) / 2);
    draw(arena_width, arena_height);
    canvas::restore(painter);
    canvas::restore(painter);
}

}  // namespace

void draw_tile_floor(canvas::Painter& painter, const Game& snapshot, double width, double height) {
    on_tile(painter, width, height, [&](double w, double h) { draw_floor(painter, snapshot, w, h); });
}

void draw_tile_over_floor(canvas::Painter& painter, const Game& snapshot, const std::optional<Image>& sheet,
                          double width, double height) {
    on_tile(painter, width, height, [&](double w, double h) { draw_over_floor(painter, snapshot, {}, sheet, w, h); });
}

void draw_tile_art(canvas::Painter& painter, const Game& snapshot, const std::optional<Image>& sheet, double width,
                   double height) {
    on_tile(painter, width, height, [&](double w, double h) { draw_arena(painter, snapshot, {}, sheet, w, h); });
}

}  // namespace paintfight
