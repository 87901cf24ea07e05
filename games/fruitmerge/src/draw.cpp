#include "fruitmerge/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fruitmerge/texts.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/texts.hpp"

namespace fruitmerge {

namespace canvas = qel_pieces::canvas;
using canvas::rgb;
using canvas::Rgba;
using canvas::Shape;

namespace {

constexpr double kCell = 256;
constexpr Rgba kInterior = rgb(255, 233, 176);
constexpr Rgba kChecker = rgb(255, 224, 160);
constexpr Rgba kBandColour = rgb(249, 209, 152);
constexpr Rgba kWall = rgb(198, 99, 63);
constexpr Rgba kDash = rgb(229, 130, 92);
constexpr Rgba kBox = rgb(72, 87, 71);
constexpr Rgba kBestColour = rgb(46, 221, 183);
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kButtonOn = rgb(218, 97, 162);
constexpr Rgba kButtonOff = rgb(45, 50, 59);
constexpr Rgba kIconOff = rgb(107, 117, 128);
constexpr Rgba kBadgeInk = rgb(68, 76, 85);
constexpr Rgba kGuide = rgb(221, 85, 64);
constexpr Rgba kShadow{0.4, 0.3, 0.15, 0.12};
constexpr std::array<Rgba, kKinds> kBurstColours = {
    rgb(244, 80, 85),  rgb(244, 143, 164), rgb(173, 126, 208), rgb(255, 179, 76),  rgb(244, 119, 71), rgb(228, 91, 85),
    rgb(255, 225, 93), rgb(255, 213, 134), rgb(234, 216, 152), rgb(187, 222, 114), rgb(128, 184, 79)};

void fill(canvas::Painter& painter, Shape shape, Rgba colour) { canvas::fill(painter, std::move(shape), colour); }

void stroke(canvas::Painter& painter, Shape shape, Rgba colour, double width) {
    canvas::stroke(painter, std::move(shape), colour, canvas::stroke_style(width));
}

// Every other square of a 40 by 16 grid, clipped to the interior.
void draw_checkerboard(canvas::Painter& painter, double x, double y, double width, double height, double size) {
    canvas::save(painter);
    canvas::clip(painter, Shape::rect(x, y, width, height));
    std::vector<canvas::Point> offsets;
    offsets.reserve(320);
    for (int row = 0; row < 40; ++row) {
        for (int column = row % 2; column < 16; column += 2) offsets.push_back({column * size, row * size});
    }
    canvas::repeat(painter, Shape::rect(x, y, size, size), std::move(offsets), std::nullopt, kChecker);
    canvas::restore(painter);
}

LocalizedText difficulty_name(std::uint64_t difficulty) {
    if (difficulty == 0) return gamekit::label_gk_easy();
    if (difficulty == 1) return gamekit::label_gk_medium();
    return gamekit::label_gk_hard();
}

void draw_score_box(canvas::Painter& painter, int box, const LocalizedText& caption, std::uint64_t value, Rgba ink,
                    double w, double top_line) {
    const double left = (0.235 + 0.29 * box) * w;
    const double top = std::fmax(0.16 * top_line, 8);
    fill(painter, Shape::rounded_rect(8, left, top, 0.245 * w, 35), kBox);
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(caption), ink, left + 0.1225 * w, top + 9, 12);
    gamekit::draw_centered_text(painter, number_text(value), ink, left + 0.1225 * w, top + 24, 19);
}

void draw_sweep_icon(canvas::Painter& painter, Rgba ink, double cx, double cy, double n) {
    gamekit::stroke_line(painter, ink, cx + 0.5 * n, cy - 0.65 * n, cx - 0.1 * n, cy + 0.1 * n, 4);
    canvas::Path brush = canvas::Path()
                             .move_to(cx - 0.1 * n, cy)
                             .line_to(cx - 0.65 * n, cy + 0.3 * n)
                             .line_to(cx - 0.1 * n, cy + 0.7 * n)
                             .line_to(cx + 0.2 * n, cy + 0.2 * n)
                             .close();
    stroke(painter, Shape::path(std::move(brush)), ink, 3);
}

void draw_undo_icon(canvas::Painter& painter, Rgba ink, double cx, double cy, double n) {
    canvas::Path arrow = canvas::Path().move_to(cx - 0.45 * n, cy - 0.3 * n);
    for (int j = 0; j < 20; ++j) {
        const double a = j * std::numbers::pi / 19 - std::numbers::pi / 2;
        arrow = std::move(arrow).line_to(cx + 0.3 * n * std::cos(a), cy + 0.3 * n + 0.55 * n * std::sin(a));
    }
    stroke(painter, Shape::path(std::move(arrow)), ink, 4);
    gamekit::stroke_line(painter, ink, cx - 0.6 * n, cy - 0.25 * n, cx - 0.2 * n, cy - 0.6 * n, 4);
    gamekit::stroke_line(painter, ink, cx - 0.6 * n, cy - 0.25 * n, cx - 0.2 * n, cy + 0.1 * n, 4);
}

void draw_button(canvas::Painter& painter, int index, bool enabled, double w, double row, double n) {
    const double cx = (0.11 + 0.23 * index) * w;
    const Rgba ink = enabled ? kWhite : kIconOff;
    gamekit::fill_circle(painter, enabled ? kButtonOn : kButtonOff, cx, row, n);
    if (index == 0) {
        draw_sweep_icon(painter, ink, cx, row, n);
    } else {
        draw_undo_icon(painter, ink, cx, row, n);
    }
    gamekit::fill_circle(painter, kWhite, cx + 0.65 * n, row - 0.75 * n, 0.34 * n);
    gamekit::draw_centered_text(painter, number_text(enabled ? 1 : 0), kBadgeInk, cx + 0.65 * n, row - 0.75 * n,
                                0.65 * n);
}

}  // namespace

void draw_fruit(canvas::Painter& painter, const Sheet& sheet, std::uint64_t kind, double x, double y, double r,
                double angle, double opacity) {
    if (!sheet || kind >= kKinds) return;
    const double c = std::cos(angle), s = std::sin(angle);
    canvas::save(painter);
    // A turn by `angle` about (x, y).
    canvas::transform(painter, c, s, -s, c, x - c * x + s * y, y - s * x - c * y);
    const double column = static_cast<double>(kind % 4), row = static_cast<double>(kind / 4);
    // Four cells to a row: the board's sheet has cells of 256 pixels, the home tile's a smaller one.
    const double cell = sheet->info().width > 0 ? sheet->info().width / 4 : kCell;
    canvas::draw_image_part_alpha(painter, *sheet, {cell * column, cell * row, cell, cell},
                                  {x - r, y - r, 2 * r, 2 * r}, opacity);
    canvas::restore(painter);
}

void draw_tray(canvas::Painter& painter, double x, double y, double width, double height) {
    fill(painter, Shape::rounded_rect(height / 2, x, y, width, height), rgb(206, 229, 202));
    stroke(painter, Shape::rounded_rect(height / 2, x, y, width, height), rgb(177, 213, 175), 3);
    stroke(painter, Shape::rounded_rect(height / 2 - 5, x + 5, y + 5, width - 10, height - 10),
           canvas::with_alpha(kWhite, 0.45), 1.8);
}

void draw_board(const Game& game, canvas::Painter& painter, const Sheet& sheet, double w, double h) {
    const Mapping map = mapping_of(w, h);
    const double s = map.scale;
    const double width = kWidth * s;
    const double left = map.left;
    const double top = map.top;
    const double floor = top + kDepth * s;
    const double wall = std::fmin(0.045 * w, 25);
    const double row = 0.62 * top;
    const double button = std::fmin(0.075 * w, 32);

    // The jar, its checks and its walls stay the same all game while the fruit move in it: the
    // canvas keeps their picture.
    canvas::begin_layer(painter, canvas::Rect{0, 0, w, h});
    fill(painter, Shape::rect(0, 0, w, h), kAccent);
    fill(painter, Shape::rect(left, top - 38 * s, width, 941 * s), kInterior);
    draw_checkerboard(painter, left, top - 38 * s, width, 941 * s, width / 16);
    fill(painter, Shape::rect(left, top - 38 * s, width, 8 * s), kBandColour);
    fill(painter, Shape::rect(left, floor - 20 * s, width, 20 * s), kBandColour);
    gamekit::stroke_line(painter, kWall, left - wall / 2, top - 58 * s, left - wall / 2, floor + wall / 2, wall);
    gamekit::stroke_line(painter, kWall, left + width + wall / 2, top - 58 * s, left + width + wall / 2,
                         floor + wall / 2, wall);
    fill(painter, Shape::rect(left - wall, floor, width + 2 * wall, wall), kWall);

    for (int k = 0; k < 13; ++k) {
        const double start = 12 + kWidth * k / 13;
        stroke(painter, Shape::line(left + start * s, top, left + (start + 30) * s, top), kDash, 6 * s);
    }
    canvas::end_layer(painter);

    const bool danger =
        std::any_of(game.fruits.begin(), game.fruits.end(), [](const Fruit& fruit) { return fruit.overflow > 0; });

    // The scores, the two buttons and the coming fruit change only as fruit merge or drop, and the
    // legend never: each band is a layer the canvas keeps while the fruit move. The top band reaches
    // down to the lowest of the score boxes, the button badges and the tray with its stroke.
    const double score_top = std::fmax(0.16 * top, 8);
    canvas::begin_layer(painter, canvas::Rect{0, 0, w, std::fmax(score_top + 35, row + 1.12 * button + 2) + 1});
    draw_score_box(painter, 0, difficulty_name(game.difficulty), game.score, kWhite, w, top);
    draw_score_box(painter, 1, gamekit::label_gk_best(), game.best, kBestColour, w, top);

    draw_button(painter, 0, !game.swept, w, row, button);
    draw_button(painter, 1, !game.history.empty(), w, row, button);

    draw_tray(painter, 0.59 * w, row - 1.12 * button, 0.38 * w, 2.24 * button);
    for (std::size_t k = 0; k < 3; ++k) {
        const std::uint64_t kind = game.next[k + 1];
        const double x = 0.59 * w + (static_cast<double>(k) + 0.5) * 0.38 * w / 3;
        draw_fruit(painter, sheet, kind, x, row, std::fmin(radius_of(kind) * s, 0.7 * button), 0, 1);
    }
    canvas::end_layer(painter);

    if (!game.finished) {
        const double r = radius_of(game.next[0]);
        const double x = left + std::clamp(game.aim, r, kWidth - r) * s;
        for (int j = 0; j < 24; ++j) gamekit::fill_circle(painter, kGuide, x, top + (40 + 863.0 * j / 24) * s, 3.2 * s);
        draw_fruit(painter, sheet, game.next[0], x, top + kDropY * s, r * s, 0, game.delay > 0 ? 0.65 : 1);
    }

    for (const Fruit& fruit : game.fruits) {
        const double r = radius_of(fruit.kind) * s;
        const double x = left + fruit.p.x * s, y = top + fruit.p.y * s;
        const double pop = fruit.merge_age < 0.15 ? 0.8 + 0.2 * fruit.merge_age / 0.15 : 1;
        gamekit::fill_circle(painter, kShadow, x + 3 * s, y + 5 * s, r);
        draw_fruit(painter, sheet, fruit.kind, x, y, r * pop, fruit.angle, 1);
    }

    for (const Burst& burst : game.bursts) {
        if (burst.kind >= kKinds) continue;
        const double a = 2 * burst.age;
        const double d = SIZES[burst.kind];
        for (int i = 0; i < 12; ++i) {
            const double q = 2 * std::numbers::pi * i / 12;
            gamekit::fill_circle(painter, kBurstColours[burst.kind], left + (burst.p.x + std::cos(q) * d * a) * s,
                                 top + (burst.p.y + std::sin(q) * d * a + 70 * a * a) * s, 4 * (1 - a));
        }
    }

    const double legend_top = floor + wall + 14;
    const double legend_height = std::fmin(0.07 * h, 40);
    canvas::begin_layer(painter, canvas::Rect{0.03 * w - 2, legend_top - 2, 0.94 * w + 4, legend_height + 4});
    draw_tray(painter, 0.03 * w, legend_top, 0.94 * w, legend_height);
    for (std::uint64_t k = 0; k < kKinds; ++k) {
        const double x = 0.03 * w + (static_cast<double>(k) + 0.5) * 0.94 * w / 11;
        draw_fruit(painter, sheet, k, x, legend_top + legend_height / 2,
                   std::fmin(w / 28 + 0.18 * static_cast<double>(k), 0.42 * legend_height), 0, 1);
    }
    canvas::end_layer(painter);

    if (danger) {
        canvas::stroke(
            painter, Shape::rounded_rect(wall / 2, left - wall, top - 62 * s, width + 2 * wall, 965 * s + wall),
            canvas::with_alpha(rgb(255, 51, 51), 0.4 + 0.3 * std::sin(9 * game.elapsed)), canvas::stroke_style(3));
    }
}

void draw_home_tile(canvas::Painter& painter, const Sheet& sheet, double w, double h) {
    fill(painter, Shape::rect(0, 0, w, h), kAccent);
    draw_fruit(painter, sheet, 10, 0.55 * w, 0.58 * h, 0.34 * w, 0, 1);
    draw_fruit(painter, sheet, 5, 0.2 * w, 0.3 * h, 0.19 * w, 0, 1);
    draw_fruit(painter, sheet, 3, 0.78 * w, 0.2 * h, 0.12 * w, 0, 1);
    draw_fruit(painter, sheet, 2, 0.19 * w, 0.77 * h, 0.13 * w, 0, 1);
}

}  // namespace fruitmerge
