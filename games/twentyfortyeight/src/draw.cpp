#include "twentyfortyeight/draw.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "gamekit/canvas.hpp"
#include "qel_localization_ui/localized.hpp"
#include "twentyfortyeight/texts.hpp"
#include "twentyfortyeight/catalog_entries.hpp"

namespace twentyfortyeight {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;

// Indexed by log2(value) - 1, from 2 to 2048.
constexpr std::array<Rgba, 11> kTileColours = {
    rgb(238, 228, 218), rgb(237, 224, 200), rgb(242, 177, 121), rgb(245, 149, 99), rgb(246, 124, 95), rgb(246, 94, 59),
    rgb(237, 207, 114), rgb(237, 204, 97),  rgb(237, 200, 80),  rgb(237, 197, 63), rgb(237, 194, 46),
};
constexpr Rgba kOtherTile = rgb(60, 58, 50);
constexpr Rgba kBackground = rgb(250, 248, 239);
constexpr Rgba kBoard = rgb(187, 173, 160);
constexpr Rgba kEmptyCell = rgb(205, 193, 180);
constexpr Rgba kDarkText = rgb(119, 110, 101);
constexpr Rgba kLightText = rgb(249, 246, 242);
constexpr Rgba kVeil{0.93, 0.89, 0.85, 0.72};
constexpr Rgba kKeepGoing = rgb(246, 94, 59);

constexpr double kBoardRadius = 8;
constexpr double kCellRadius = 6;
constexpr double kGap = 8;
// The board never gets smaller than this, even when it overflows a tiny canvas.
constexpr double kMinBoard = 80;
// Number sizes as a fraction of the cell, by digit count 1, 2, 3, 4 and more.
constexpr std::array<double, 4> kDigitSizes = {0.44, 0.38, 0.30, 0.24};

// Home tile sample, row by row.
constexpr Grid kHomeSample = {2, 0, 4, 0, 0, 8, 0, 2, 16, 0, 64, 0, 0, 128, 4, 2048};

double eased(double t) {
    double u = 1.0 - std::fmin(std::fmax(t, 0.0), 1.0);
    return 1.0 - u * u;
}

struct BoardLayout {
    double x = 0;
    double y = 0;
    double side = 0;
    double cell = 0;
    double pitch = 0;

    double column_x(double column) const { return x + kGap + column * pitch; }
    double row_y(double row) const { return y + kGap + row * pitch; }
};

BoardLayout layout_for(double w, double h) {
    double side = std::isnan(h) ? w - 32 : std::fmin(w - 32, h);
    side = std::fmax(side, kMinBoard);
    BoardLayout layout;
    layout.side = side;
    layout.x = (w - side) / 2;
    layout.y = std::fmax(0.0, (h - side) / 2);
    layout.cell = (side - 5 * kGap) / 4;
    layout.pitch = layout.cell + kGap;
    return layout;
}

void draw_paths(canvas::Painter& painter, const BoardLayout& layout, const Paths& paths, double progress) {
    for (const TilePath& path : paths) {
        double from_x = layout.column_x(static_cast<double>(path.from.column));
        double from_y = layout.row_y(static_cast<double>(path.from.row));
        double to_x = layout.column_x(static_cast<double>(path.to.column));
        double to_y = layout.row_y(static_cast<double>(path.to.row));
        draw_tile(painter, path.value, from_x + (to_x - from_x) * progress, from_y + (to_y - from_y) * progress,
                  layout.cell, 1);
    }
}

void draw_tiles(const Game& game, canvas::Painter& painter, const BoardLayout& layout) {
    if (game.phase == Phase::Sliding) {
        draw_paths(painter, layout, game.slide_paths, eased(game.anim_t));
        return;
    }
    if (game.phase == Phase::Idle && game.pending) {
        draw_paths(painter, layout, game.pending->slide_paths, game.drag_progress);
        return;
    }
    double t = std::fmin(std::fmax(game.anim_t, 0.0), 1.0);
    double grow = eased(t);
    double pop = 1 + 0.18 * (1 - t) * (1 - t);
    bool popping = game.phase == Phase::Popping;
    for (std::size_t row = 0; row < kSide; ++row) {
        for (std::size_t column = 0; column < kSide; ++column) {
            std::uint32_t value = game.grid[row * kSide + column];
            if (value == 0) continue;
            double scale = 1;
            Cell cell{row, column};
            if (popping && game.pop_cells.contains(cell)) scale = game.last_spawn == cell ? grow : pop;
            draw_tile(painter, value, layout.column_x(static_cast<double>(column)),
                      layout.row_y(static_cast<double>(row)), layout.cell, scale);
        }
    }
}

}  // namespace

Rgba tile_colour(std::uint32_t value) {
    if (value < 2 || value > kWinningTile || !std::has_single_bit(value)) return kOtherTile;
    return kTileColours[static_cast<std::size_t>(std::countr_zero(value)) - 1];
}

void draw_tile(canvas::Painter& painter, std::uint32_t value, double x, double y, double cell, double scale) {
    double side = cell * scale;
    double inset = (cell - side) / 2;
    canvas::fill(painter, canvas::Shape::rounded_rect(kCellRadius, x + inset, y + inset, side, side),
                 tile_colour(value));
    std::string digits = std::to_string(value);
    double fraction = kDigitSizes[std::min<std::size_t>(digits.size(), kDigitSizes.size()) - 1];
    gamekit::draw_centered_text(painter, digits, value < 5 ? kDarkText : kLightText, x + cell / 2, y + cell / 2,
                                cell * fraction, canvas::FontWeight::Unset);
}

void draw_board(const Game& game, canvas::Painter& painter, double width, double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kBackground);
    const BoardLayout layout = layout_for(width, height);
    canvas::fill(painter, canvas::Shape::rounded_rect(kBoardRadius, layout.x, layout.y, layout.side, layout.side),
                 kBoard);
    for (std::size_t row = 0; row < kSide; ++row) {
        for (std::size_t column = 0; column < kSide; ++column) {
            canvas::fill(painter,
                         canvas::Shape::rounded_rect(kCellRadius, layout.column_x(static_cast<double>(column)),
                                                     layout.row_y(static_cast<double>(row)), layout.cell, layout.cell),
                         kEmptyCell);
        }
    }
    draw_tiles(game, painter, layout);
    double centre_x = layout.x + layout.side / 2;
    if (game.over) {
        canvas::fill(painter, canvas::Shape::rounded_rect(kBoardRadius, layout.x, layout.y, layout.side, layout.side),
                     kVeil);
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(text(key::tf_game_over)), kDarkText, centre_x,
                                    layout.y + layout.side / 2 - 12, 30, canvas::FontWeight::Unset);
    } else if (game.won) {
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(text(key::tf_keep_going)), kKeepGoing,
                                    centre_x, layout.y + layout.side + 28, 16, canvas::FontWeight::Unset);
    }
}

void draw_undo_button(canvas::Painter& painter, double width, double height, bool enabled, std::int32_t undos_left) {
    constexpr canvas::FontWeight kBold = canvas::FontWeight::Bold;
    canvas::fill(painter, canvas::Shape::rounded_rect(14, 0, 6, width, height - 12),
                 Rgba{kBoard.red, kBoard.green, kBoard.blue, enabled ? 0.35 : 0.18});
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(undo_label(undos_left)),
                                Rgba{kDarkText.red, kDarkText.green, kDarkText.blue, enabled ? 1.0 : 0.4}, width / 2,
                                height / 2, 13, kBold);
}

void draw_home_art(canvas::Painter& painter, double width, double height) {
    if (width < 4 || height < 4) return;
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kBackground);
    double margin = 0.05 * width;
    double side = std::fmin(width, height) - 2 * margin;
    double x0 = (width - side) / 2;
    double y0 = (height - side) / 2;
    canvas::fill(painter, canvas::Shape::rounded_rect(kBoardRadius, x0, y0, side, side), kBoard);
    double cell = (side - 5 * margin) / 4;
    double pitch = cell + margin;
    for (std::size_t row = 0; row < kSide; ++row) {
        for (std::size_t column = 0; column < kSide; ++column) {
            double x = x0 + margin + static_cast<double>(column) * pitch;
            double y = y0 + margin + static_cast<double>(row) * pitch;
            canvas::fill(painter, canvas::Shape::rounded_rect(kCellRadius, x, y, cell, cell), kEmptyCell);
            std::uint32_t value = kHomeSample[row * kSide + column];
            if (value != 0) draw_tile(painter, value, x, y, cell, 1);
        }
    }
}

}  // namespace twentyfortyeight
