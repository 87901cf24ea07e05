#include "flipside/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "flipside/computer.hpp"

namespace flipside {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;

constexpr Rgba kFrame = rgb(69, 109, 88);
constexpr Rgba kLightSquare = rgb(36, 103, 79);
constexpr Rgba kDarkSquare = rgb(32, 94, 72);
constexpr Rgba kSquareOutline{0, 0, 0, 0.15};
constexpr Rgba kShadow{0, 0, 0, 0.28};
constexpr Rgba kBlackDisc = rgb(24, 34, 37);
constexpr Rgba kBlackOutline = rgb(72, 84, 83);
constexpr Rgba kWhiteDisc = rgb(244, 238, 218);
constexpr Rgba kWhiteOutline = rgb(255, 255, 255);
constexpr Rgba kLegalDot{0.92, 0.94, 0.72, 0.48};

constexpr double kMaxSide = 560;
constexpr double kMinCell = 4;

canvas::StrokeStyle line_width(double width) { return canvas::stroke_style(width); }

bool has(std::uint64_t mask, std::uint64_t square) { return (mask >> square) & 1u; }

}  // namespace

std::optional<std::uint64_t> BoardGeometry::hit(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    if (y < y0 || !(cell > 0) || x < x0 || x >= x0 + 8 * cell || y >= y0 + 8 * cell) return std::nullopt;
    auto column = static_cast<std::uint64_t>(std::clamp(std::floor((x - x0) / cell), 0.0, 7.0));
    auto row = static_cast<std::uint64_t>(std::clamp(std::floor((y - y0) / cell), 0.0, 7.0));
    return row * 8 + column;
}

BoardGeometry board_geometry(double width, double height) {
    double side = (std::isnan(height) ? width : std::min(width, height)) - 16;
    if (std::isnan(side)) side = 0;
    side = std::clamp(side, 0.0, kMaxSide);
    return BoardGeometry{side, side / 8, (width - side) / 2, (height - side) / 2};
}

std::uint64_t moved_selection(std::uint64_t selection, Arrow arrow) {
    std::uint64_t s = selection % 64;
    std::uint64_t row = s / 8;
    std::uint64_t column = s % 8;
    switch (arrow) {
        case Arrow::Left:
            return row * 8 + (column + 7) % 8;
        case Arrow::Right:
            return row * 8 + (column + 1) % 8;
        case Arrow::Up:
            return (s + 56) % 64;
        case Arrow::Down:
            return (s + 8) % 64;
    }
    return s;
}

void draw_board(canvas::Painter& painter, const Board& board, const BoardView& view, double width, double height) {
    BoardGeometry g = board_geometry(width, height);
    double cell = g.cell;
    if (!(cell > kMinCell)) return;
    // The board and the discs lying still stay the same while a move's discs turn: the canvas keeps
    // their picture. A disc, its dot and the selection lie well inside their own square, so the
    // turning discs drawn after every square show as they would in turn.
    auto turning = [&](std::uint64_t i) {
        return has(board.black | board.white, i) && has(view.flipped, i) && view.anim_time < kFlipTime;
    };
    canvas::begin_layer(painter, canvas::Rect{g.x0 - 5, g.y0 - 5, 8 * cell + 10, 8 * cell + 10});
    canvas::fill(painter, canvas::Shape::rounded_rect(10, g.x0 - 4, g.y0 - 4, 8 * cell + 8, 8 * cell + 8), kFrame);
    double d = 0.76 * cell;
    double e = (cell - d) / 2;
    std::uint64_t hints = view.show_hints ? board.legal_mask(board.turn) : 0;
    auto draw_disc = [&](std::uint64_t i, double x, double y) {
        bool flipping = has(view.flipped, i);
        double w = d;
        if (flipping && view.anim_time < kFlipTime) {
            w = d * std::max(std::abs(std::cos(view.anim_time / kFlipTime * std::numbers::pi)), 0.06);
        }
        bool black = flipping && view.anim_time < kColourSwitchTime ? has(view.previous_black, i) : has(board.black, i);
        canvas::fill(painter, canvas::Shape::ellipse(x + e, y + e + 0.06 * cell, d, d), kShadow);
        canvas::Shape disc = canvas::Shape::ellipse(x + (cell - w) / 2, y + e, w, d);
        canvas::fill(painter, disc, black ? kBlackDisc : kWhiteDisc);
        canvas::stroke(painter, disc, black ? kBlackOutline : kWhiteOutline, line_width(1.2));
        if (view.last_move == i) {
            canvas::fill(painter, canvas::Shape::ellipse(x + 0.45 * cell, y + 0.45 * cell, 0.1 * cell, 0.1 * cell),
                         kGold);
        }
    };
    auto draw_selection = [&](std::uint64_t i, double x, double y) {
        if (view.show_selection && view.selection == i) {
            canvas::stroke(painter, canvas::Shape::rounded_rect(4, x + 2, y + 2, cell - 4, cell - 4), kGold,
                           line_width(2.0));
        }
    };
    auto square_at = [&](std::uint64_t i) {
        return std::pair{g.x0 + static_cast<double>(i % 8) * cell, g.y0 + static_cast<double>(i / 8) * cell};
    };
    for (std::uint64_t i = 0; i < 64; ++i) {
        std::uint64_t row = i / 8;
        std::uint64_t column = i % 8;
        auto [x, y] = square_at(i);
        canvas::fill(painter, canvas::Shape::rect(x, y, cell, cell),
                     (row + column) % 2 == 0 ? kLightSquare : kDarkSquare);
        canvas::stroke(painter, canvas::Shape::rect(x, y, cell, cell), kSquareOutline, line_width(0.7));
        if (turning(i)) continue;
        if (has(board.black | board.white, i)) {
            draw_disc(i, x, y);
        } else if (has(hints, i)) {
            canvas::fill(painter,
                         canvas::Shape::ellipse(x + 0.5 * cell - 0.12 * cell, y + 0.5 * cell - 0.12 * cell, 0.24 * cell,
                                                0.24 * cell),
                         kLegalDot);
        }
        draw_selection(i, x, y);
    }
    canvas::end_layer(painter);
    for (std::uint64_t i = 0; i < 64; ++i) {
        if (!turning(i)) continue;
        auto [x, y] = square_at(i);
        draw_disc(i, x, y);
        draw_selection(i, x, y);
    }
}

Board demo_board() {
    SaveState game{Board::start(), kTwoPlayers, kEasy, 15};
    for (int i = 0; i < 20; ++i) {
        if (std::optional<std::uint64_t> move = choose_move(game)) game.board.play(*move);
    }
    return game.board;
}

void draw_home_tile(canvas::Painter& painter, const Board& board, double width, double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kBackground);
    BoardView view;
    view.previous_black = board.black;
    draw_board(painter, board, view, width, height);
}

}  // namespace flipside
