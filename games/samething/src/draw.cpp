#include "samething/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gamekit/canvas.hpp"
#include "gamekit/screen_hooks.hpp"
#include "qel_localization_ui/localized.hpp"
#include "samething/texts.hpp"

namespace samething {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;

constexpr Rgba kFace = rgb(255, 252, 245);
constexpr Rgba kShadow{0.08, 0.12, 0.16, 0.34};
constexpr Rgba kHalo = rgb(255, 219, 112);
constexpr Rgba kRay{1.0, 0.65, 0.08, 1.0};
constexpr Rgba kMiss = rgb(204, 51, 75);
constexpr Rgba kLoserDim{0.08, 0.10, 0.17, 0.68};
constexpr double kPi = std::numbers::pi;

constexpr double kRingDistance = 0.65;
constexpr double kCentreReach = 0.34;
constexpr double kRingReach = 0.275;
constexpr double kBadgeSize = 21;
constexpr double kBannerSize = 25;

Rgba player_colour(std::size_t player) { return gamekit::PLAYER_COLORS[player]; }

// Where slot `slot` of a card sits.
std::pair<double, double> slot_centre(const Circle& circle, double turn, std::size_t slot) {
    if (slot == 0) return {circle.cx, circle.cy};
    double angle = turn + static_cast<double>(slot - 1) * 2 * kPi / 7;
    return {circle.cx + kRingDistance * circle.r * std::cos(angle),
            circle.cy + kRingDistance * circle.r * std::sin(angle)};
}

void place(canvas::Painter& painter, const Placement& placement) {
    double c = std::cos(placement.turn);
    double s = std::sin(placement.turn);
    canvas::transform(painter, c, s, -s, c, placement.x, placement.y);
}

// Text upside down for the top player when two people face each other across the device.
double text_turn(const Game& game, std::size_t player) { return player == 1 && game.humans == 2 ? kPi : 0; }

}  // namespace

double card_radius(double width, double height) {
    double by_height = 0.227 * height;
    if (std::isnan(by_height)) return 0.456 * width;
    return std::min(by_height, 0.456 * width);
}

Circle card_circle(std::size_t player, double width, double height) {
    return {0.5 * width, (player == 0 ? 0.75 : 0.25) * height, card_radius(width, height)};
}

double sheet_width(double width, double height) { return 5.4 * card_radius(width, height); }

double ring_turn(const Card& card) { return static_cast<double>(card[0]) * 0.41; }

void draw_card(canvas::Painter& painter, const Game& game, const qel_core::image::Image& sheet, const Circle& circle,
               std::size_t index) {
    const double r = circle.r;
    const double border = std::max(0.034 * r, 1.0);
    gamekit::fill_circle(painter, kShadow, circle.cx + 0.022 * r, circle.cy + 0.034 * r, r);
    gamekit::fill_circle(painter, ACCENT, circle.cx, circle.cy, r);
    gamekit::fill_circle(painter, kFace, circle.cx, circle.cy, r - border);

    const double grow = 0.78 + 0.22 * std::min(game.deal_age / kDealIn, 1.0);
    const bool revealing = game.reveal > 0;
    const double t = 1 - game.reveal / kRevealTime;
    const Card& card = game.cards[index];
    const double turn = ring_turn(card);
    const double cell = sheet.info().width / 8;

    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        const std::uint8_t picture = card[slot];
        const double size = (slot == 0 ? 0.67 : 0.54) * r * grow;
        auto [x, y] = slot_centre(circle, turn, slot);
        const bool answer = picture == game.answer;
        if (answer && revealing) {
            gamekit::fill_circle(painter, kHalo, x, y, 0.56 * size);
            gamekit::fill_circle(painter, kFace, x, y, 0.49 * size);
            if (game.last == index) {
                for (int k = 0; k < 8; ++k) {
                    double beta = 0.25 * t + k * kPi / 4;
                    double inner = (0.59 + 0.10 * t) * size;
                    double outer = (0.66 + 0.14 * t) * size;
                    gamekit::stroke_line(painter, canvas::with_alpha(kRay, 1 - t), x + inner * std::cos(beta),
                                         y + inner * std::sin(beta), x + outer * std::cos(beta),
                                         y + outer * std::sin(beta), 0.72 * border);
                }
            }
        }
        double tilt = 0.65 * std::sin(0.53 * static_cast<double>(slot) + 0.67 * picture) + (index == 1 ? kPi : 0);
        canvas::save(painter);
        place(painter, {x, y, tilt});
        canvas::draw_image_part_alpha(painter, sheet, {(picture % 8) * cell, (picture / 8) * cell, cell, cell},
                                      {-size / 2, -size / 2, size, size}, revealing && !answer ? 0.23 : 1.0);
        canvas::restore(painter);
        if (game.cooldown[index] > 0 && game.misses[index] == slot) {
            double d = 0.22 * size;
            gamekit::stroke_line(painter, kMiss, x - d, y + d, x + d, y - d, 1.8 * border);
            gamekit::stroke_line(painter, kMiss, x - d, y - d, x + d, y + d, 1.8 * border);
        }
    }
}

void draw_score_badge(canvas::Painter& painter, const Placement& placement, const Game& game, std::size_t player,
                      Rgba colour) {
    canvas::save(painter);
    place(painter, placement);
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(score_text(game.scores[player])), colour, 0, 0,
                                kBadgeSize);
    canvas::restore(painter);
}

void draw_result_banner(canvas::Painter& painter, const Placement& placement, double radius, const Game& game,
                        Rgba colour) {
    canvas::save(painter);
    place(painter, placement);
    canvas::fill(painter, canvas::Shape::rounded_rect(20, -radius, -24, 2 * radius, 48), ACCENT);
    std::string text = qel_localization_ui::resolve(outcome_text(game));
    qel_core::TextStyle font;
    font.weight = canvas::FontWeight::Bold;
    double size = gamekit::fit_font_size(text, font, kBannerSize, 1.85 * radius);
    gamekit::draw_centered_text(painter, text, colour, 0, 0, size);
    canvas::restore(painter);
}

void draw_board(canvas::Painter& painter, const Game& game, const Sheet& sheet, double width, double height) {
    const bool over = game.is_over();
    for (std::size_t player = 0; player < 2; ++player) {
        const Rgba colour = player_colour(player);
        const double top = player == 0 ? height / 2 : 0;
        const Circle circle = card_circle(player, width, height);
        // A player's half and card stay the same between a deal and the next pick: the canvas keeps
        // their picture. Its bounds take in the card's shadow and pictures where they reach past
        // the half on a narrow window.
        const double reach = 1.2 * circle.r;
        const double left = std::min(0.0, circle.cx - reach), right = std::max(width, circle.cx + reach);
        const double upper = std::min(top, circle.cy - reach), lower = std::max(top + height / 2, circle.cy + reach);
        canvas::begin_layer(painter, canvas::Rect{left, upper, right - left, lower - upper});
        canvas::fill(painter, canvas::Shape::rect(0, top, width, height / 2), colour);
        if (sheet) draw_card(painter, game, *sheet, circle, player);
        if (over && game.scores[player] != kWinningScore)
            canvas::fill(painter, canvas::Shape::rect(0, top, width, height / 2), kLoserDim);
        canvas::end_layer(painter);
        const double bx = player == 0 ? width - 22 : 22;
        const double by = player == 0 ? height - 18 : 18;
        canvas::fill(painter, canvas::Shape::rounded_rect(14, bx - 21, by - 14, 42, 28), ACCENT);
        const double turn = text_turn(game, player);
        draw_score_badge(painter, {bx, by, turn}, game, player, colour);
        if (over && game.scores[player] == kWinningScore)
            draw_result_banner(painter, {circle.cx, circle.cy, turn}, circle.r, game, colour);
    }
    gamekit::stroke_line(painter, ACCENT, 0, height / 2, width, height / 2, 4);
}

std::optional<std::size_t> slot_at(const Circle& circle, double x, double y, double turn) {
    if (std::hypot(x - circle.cx, y - circle.cy) <= kCentreReach * circle.r) return 0;
    for (std::size_t slot = 1; slot < kSlots; ++slot) {
        auto [sx, sy] = slot_centre(circle, turn, slot);
        if (std::hypot(x - sx, y - sy) <= kRingReach * circle.r) return slot;
    }
    return std::nullopt;
}

std::size_t player_at(double v) { return v < 0.5 ? 1 : 0; }

Outcome pointer(Game& game, qel_core::event::TouchPhase phase, double u, double v, double width, double height) {
    if (phase != qel_core::event::TouchPhase::Began) return Outcome::Nothing;
    const std::size_t player = player_at(v);
    if (player >= game.humans) return Outcome::Nothing;
    std::optional<std::size_t> slot =
        slot_at(card_circle(player, width, height), u * width, v * height, ring_turn(game.cards[player]));
    if (!slot) return Outcome::Nothing;
    return game.pick(player, *slot);
}

Game preview_match() {
    Game preview;
    preview.humans = 2;
    preview.difficulty = 1;
    preview.seed = 72;
    preview.deal();
    preview.deal_age = kMaxDealAge;
    return preview;
}

void draw_home_tile(canvas::Painter& painter, const Game& preview, const Sheet& sheet, double width, double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width / 2, height), player_colour(0));
    canvas::fill(painter, canvas::Shape::rect(width / 2, 0, width / 2, height), player_colour(1));
    if (!sheet) return;
    double r = std::isnan(height) ? 0.48 * width : 0.48 * std::min(width, height);
    draw_card(painter, preview, *sheet, {0.24 * width, 0.66 * height, 0.77 * r}, 0);
    draw_card(painter, preview, *sheet, {0.76 * width, 0.34 * height, 0.77 * r}, 1);
}

}  // namespace samething
