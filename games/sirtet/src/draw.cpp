#include "sirtet/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "gamekit/canvas.hpp"
#include "qel_localization_ui/localized.hpp"
#include "sirtet/catalog_entries.hpp"
#include "sirtet/texts.hpp"

namespace sirtet {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;

constexpr Rgba kBackground = rgb(10, 10, 20);
constexpr Rgba kWellFloor = rgb(5, 5, 12);
constexpr Rgba kOutline{0.75, 0.82, 1.0, 0.14};
constexpr Rgba kClearingRow{1, 1, 1, 1};
constexpr double kGhostAlpha = 0.16;
constexpr Rgba kVeil{0, 0, 0.05, 0.6};
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kGold{1, 0.84, 0.25, 1};

// Hue, saturation and lightness of each kind.
struct Hsl {
    double hue;
    double saturation;
    double lightness;
};
constexpr std::array<Hsl, kKinds> kPieceHsl = {{
    {186, 0.80, 0.55},
    {50, 0.85, 0.55},
    {280, 0.55, 0.60},
    {140, 0.65, 0.50},
    {0, 0.75, 0.58},
    {222, 0.70, 0.58},
    {28, 0.85, 0.55},
}};

// The icon: (column, row, kind) on an 8 × 8 grid, in drawing order.
struct IconCell {
    int column;
    int row;
    std::uint64_t kind;
};
constexpr std::array<IconCell, 18> kIcon = {{
    {0, 7, 5},
    {1, 7, 5},
    {2, 7, 3},
    {3, 7, 3},
    {5, 7, 1},
    {6, 7, 1},
    {7, 7, 4},
    {0, 6, 5},
    {2, 6, 3},
    {3, 6, 6},
    {5, 6, 1},
    {6, 6, 1},
    {3, 5, 6},
    {2, 5, 6},
    {3, 1, 2},
    {2, 2, 2},
    {3, 2, 2},
    {4, 2, 2},
}};

using canvas::with_alpha;

canvas::Paint well_glow() {
    canvas::LinearGradient glow;
    auto stop = [](double offset, double alpha) {
        return canvas::GradientStop{offset, canvas::Color::literal(Rgba{0.7, 0.78, 1.0, alpha})};
    };
    glow.stops = {stop(0, 0), stop(0.6, 0.015), stop(1, 0.05)};
    glow.start_x = 0.5;
    glow.start_y = 0;
    glow.end_x = 0.5;
    glow.end_y = 1;
    return canvas::Paint(glow);
}

bool is_clearing(const Game& game, std::int64_t row) {
    return std::find(game.clearing.begin(), game.clearing.end(), static_cast<std::uint64_t>(row)) !=
           game.clearing.end();
}

void draw_piece(const Game& game, canvas::Painter& painter, const BoardGeometry& well, std::int64_t row, Rgba colour) {
    for (const Offset& cell : PIECE_CELLS[game.kind][game.rot]) {
        std::int64_t r = row + cell.row;
        if (r < 0) continue;
        canvas::fill(painter, well.block(r, std::int64_t{game.pcol} + cell.column), colour);
    }
}

void draw_banner(const Game& game, canvas::Painter& painter, const BoardGeometry& well, double width) {
    const ClearBanner& banner = *game.banner;
    double fade = std::clamp(banner.seconds / (1.0 / 3.0), 0.0, 1.0);
    double x = width / 2;
    double y = well.y + kRows * well.cell - 100;
    std::string label = qel_localization_ui::resolve(clear_banner_text(banner.rows));
    const Rgba glow{0.3, 0.5, 1.0, 0.55 * fade};
    constexpr auto kBlack = canvas::FontWeight::Black;
    gamekit::draw_centered_text(painter, label, glow, x - 1.5, y, 30, kBlack);
    gamekit::draw_centered_text(painter, label, glow, x + 1.5, y, 30, kBlack);
    gamekit::draw_centered_text(painter, label, glow, x, y - 1.5, 30, kBlack);
    gamekit::draw_centered_text(painter, label, glow, x, y + 1.5, 30, kBlack);
    gamekit::draw_centered_text(painter, label, with_alpha(banner.rows >= 4 ? kGold : kWhite, fade), x, y, 30, kBlack);
}

}  // namespace

Rgba piece_color(std::uint64_t kind) {
    const Hsl& hsl = kPieceHsl[std::min<std::uint64_t>(kind, kKinds - 1)];
    return Rgba::hsl(hsl.hue, hsl.saturation, hsl.lightness);
}

BoardGeometry BoardGeometry::of(double width, double height) {
    BoardGeometry well;
    well.cell = std::max(std::min((width - 8) / kColumns, (height - 8) / kRows), 6.0);
    well.x = (width - kColumns * well.cell) / 2;
    well.y = std::max((height - kRows * well.cell) / 2, 0.0);
    return well;
}

canvas::Shape BoardGeometry::block(std::int64_t row, std::int64_t column) const {
    return canvas::Shape::rounded_rect(0.18 * cell, x + static_cast<double>(column) * cell + 1,
                                       y + static_cast<double>(row) * cell + 1, cell - 2, cell - 2);
}

std::int32_t landing_row(const Game& game) {
    std::int32_t row = game.prow;
    while (row < std::numeric_limits<std::int32_t>::max() && game.fits(game.kind, game.rot, row + 1, game.pcol)) ++row;
    return row;
}

void draw_board(const Game& game, canvas::Painter& painter, double width, double height) {
    const BoardGeometry well = BoardGeometry::of(width, height);
    // The well and the blocks locked in it stay the same while a piece falls: the canvas keeps
    // their picture, painted anew when a piece locks or rows clear.
    canvas::begin_layer(painter, canvas::Rect{0, 0, width, height});
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kBackground);
    const double well_width = kColumns * well.cell;
    const double well_height = kRows * well.cell;
    canvas::Shape floor = canvas::Shape::rounded_rect(6, well.x - 3, well.y - 3, well_width + 6, well_height + 6);
    canvas::fill(painter, floor, kWellFloor);
    canvas::fill(painter, floor, well_glow());
    canvas::stroke(painter,
                   canvas::Shape::rounded_rect(5.5, well.x - 2.5, well.y - 2.5, well_width + 5, well_height + 5),
                   kOutline, canvas::StrokeStyle{});

    for (std::int64_t row = 0; row < kRows; ++row) {
        const bool clearing = is_clearing(game, row);
        for (std::int64_t column = 0; column < kColumns; ++column) {
            std::int8_t cell = game.grid[static_cast<std::size_t>(row * kColumns + column)];
            if (clearing) {
                canvas::fill(painter, well.block(row, column), kClearingRow);
            } else if (cell >= 0) {
                canvas::fill(painter, well.block(row, column), piece_color(static_cast<std::uint64_t>(cell)));
            }
        }
    }
    canvas::end_layer(painter);

    if (game.clearing.empty() && !game.over) {
        const Rgba colour = piece_color(game.kind);
        draw_piece(game, painter, well, landing_row(game), with_alpha(colour, kGhostAlpha));
        draw_piece(game, painter, well, game.prow, colour);
    }

    if (game.banner) draw_banner(game, painter, well, width);

    if (game.over) {
        canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kVeil);
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(text(key::st_game_over)), kWhite, width / 2,
                                    height / 2 - 16, 32, canvas::FontWeight::Unset);
    }
}

void draw_next_preview(canvas::Painter& painter, std::uint64_t next, double width, double height) {
    const double g = std::min(width / 5, height / 3);
    const double x0 = width / 2 - 2 * g;
    const double y0 = height / 2 - g;
    const Rgba colour = piece_color(next);
    for (const Offset& cell : PIECE_CELLS[std::min<std::uint64_t>(next, kKinds - 1)][0]) {
        canvas::fill(painter,
                     canvas::Shape::rounded_rect(2, x0 + cell.column * g + 0.5, y0 + cell.row * g + 0.5, g - 1, g - 1),
                     colour);
    }
}

void draw_tile_art(canvas::Painter& painter, double width, double height) {
    if (!(width >= 4) || !(height >= 4)) return;
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kBackground);
    const double s = std::min(width / 8, height / 8);
    const double ox = (width - 8 * s) / 2;
    const double oy = (height - 8 * s) / 2;
    for (const IconCell& cell : kIcon) {
        canvas::fill(
            painter,
            canvas::Shape::rounded_rect(0.18 * s, ox + cell.column * s + 1, oy + cell.row * s + 1, s - 2, s - 2),
            piece_color(cell.kind));
    }
}

}  // namespace sirtet
