#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "paint.hpp"
#include "sudoku/draw.hpp"

namespace sudoku {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr Rgba kPlainCell{0.08, 0.1, 0.18, 1};
constexpr Rgba kSelectedCell{0.25, 0.45, 0.85, 0.65};
constexpr Rgba kSameDigitCell{0.2, 0.4, 0.75, 0.4};
constexpr Rgba kPeerCell{0.14, 0.18, 0.32, 0.7};

constexpr Rgba kFilledByGiveUp{0.45, 0.92, 0.55, 1};
constexpr Rgba kWrongDigit{1, 0.45, 0.45, 1};
constexpr Rgba kGivenDigit{1, 1, 1, 0.62};
constexpr Rgba kProvisionalDigit{1, 0.78, 0.4, 1};
constexpr Rgba kPlayerDigit{0.65, 0.85, 1, 1};

constexpr Rgba kBoxRule{1, 1, 1, 0.55};
constexpr Rgba kCellRule{1, 1, 1, 0.12};
constexpr Rgba kProvisionalNote{1, 0.78, 0.4, 0.85};
constexpr Rgba kNote{1, 1, 1, 0.55};

constexpr Rgba white(double alpha) { return Rgba{1, 1, 1, alpha}; }

bool shares_unit(std::size_t a, std::size_t b) {
    bool same_box = a / 27 == b / 27 && (a % 9) / 3 == (b % 9) / 3;
    return a / 9 == b / 9 || a % 9 == b % 9 || same_box;
}

}  // namespace

canvas::CanvasTextStyle digit_text_style(DigitFont font) {
    canvas::CanvasTextStyle style;
    style.family = std::string(digit_font_family(font));
    style.weight = canvas::FontWeight::Unset;
    return style;
}

Rgba digit_color(const Game& game, std::size_t cell) {
    if (cell >= kCells) return kPlayerDigit;
    if (game.given_up) {
        if (game.given_up_fill[cell]) return kFilledByGiveUp;
        if (!game.original[cell] && game.values[cell] != 0 && game.values[cell] != game.solution[cell]) {
            return kWrongDigit;
        }
    }
    if (game.has_conflict(cell)) return kWrongDigit;
    if (game.original[cell]) return kGivenDigit;
    if (game.provisional[cell]) return kProvisionalDigit;
    return kPlayerDigit;
}

Rgba cell_background(const Game& game, std::size_t cell) {
    if (cell >= kCells || !game.selected || *game.selected >= kCells) return kPlainCell;
    const std::size_t selected = *game.selected;
    if (cell == selected) return kSelectedCell;
    const std::uint8_t digit = game.values[selected];
    if (digit != 0 && game.values[cell] == digit && game.difficulty != Difficulty::Expert) return kSameDigitCell;
    if (shares_unit(cell, selected)) return kPeerCell;
    return kPlainCell;
}

void draw_cell_content(Painter& painter, std::size_t row, std::size_t column, std::uint8_t digit, std::uint16_t notes,
                       Rgba background, double w, double h, Rgba digit_colour, bool provisional, DigitFont font) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, w, h), background);
    if (column != 0) {
        bool box_edge = column % 3 == 0;
        canvas::fill(painter, canvas::Shape::rect(0, 0, box_edge ? 2 : 0.5, h), box_edge ? kBoxRule : kCellRule);
    }
    if (row != 0) {
        bool box_edge = row % 3 == 0;
        canvas::fill(painter, canvas::Shape::rect(0, 0, w, box_edge ? 2 : 0.5), box_edge ? kBoxRule : kCellRule);
    }
    const canvas::CanvasTextStyle style = digit_text_style(font);
    if (digit != 0) {
        paint::text(painter, std::to_string(digit), style, digit_colour, 0.55 * h, w / 2, h / 2);
        return;
    }
    for (std::uint8_t d = 1; d <= 9; ++d) {
        if ((notes & (1u << d)) == 0) continue;
        double x = ((d - 1) % 3 + 0.5) * w / 3;
        double y = ((d - 1) / 3 + 0.5) * h / 3;
        paint::text(painter, std::to_string(d), style, provisional ? kProvisionalNote : kNote, 0.24 * h, x, y);
    }
}

void draw_cell(Painter& painter, const Game& game, std::size_t cell, double w, double h, DigitFont font) {
    if (cell >= kCells) return;
    draw_cell_content(painter, cell / 9, cell % 9, game.values[cell], game.notes[cell], cell_background(game, cell), w,
                      h, digit_color(game, cell), game.provisional[cell], font);
}

void draw_key(Painter& painter, const Game& game, std::uint8_t digit, double w, double h, DigitFont font) {
    const double u = std::fmin(w, h) / 64;
    const auto count = static_cast<std::size_t>(std::count(game.values.begin(), game.values.end(), digit));
    const std::size_t remaining = count > 9 ? 0 : 9 - count;
    const std::optional<std::size_t> selected =
        game.selected && *game.selected < kCells ? game.selected : std::optional<std::size_t>{};
    const bool selected_given = selected && game.original[*selected];
    const bool active = selected && !game.original[*selected] && game.values[*selected] == digit;
    const bool full = game.difficulty == Difficulty::Easy && count >= 9;
    const bool ended = !game.in_play();
    const bool disabled = selected_given || (full && !active) || ended;

    Rgba digit_colour = white(1);
    double count_alpha = 0.45;
    if (selected_given) {
        digit_colour = white(0.18);
        count_alpha = 0.18;
    } else if (ended) {
        digit_colour = white(0.18);
    } else if (full) {
        digit_colour = white(0.25);
    } else if (game.notes_mode) {
        digit_colour = Rgba{0.75, 0.85, 1, 1};
    }

    Rgba face = white(0.04);
    double border_alpha = 0.18;
    double offset = active ? 2 * u : 0;
    if (!disabled) {
        border_alpha = 0.42;
        if (active) {
            face = white(0.06);
        } else {
            face = game.notes_mode ? Rgba{0.2, 0.32, 0.65, 0.55} : white(0.22);
            offset = -2 * u;
        }
    }

    canvas::stroke(painter, canvas::Shape::rounded_rect(10, 1.25, 1.25, w - 2.5, h - 2.5), white(border_alpha),
                   paint::frame_stroke(2.5));
    canvas::fill(painter, canvas::Shape::rounded_rect(6, 4, 4 + offset, w - 8, h - 8), face);
    const canvas::CanvasTextStyle style = digit_text_style(font);
    paint::text(painter, std::to_string(digit), style, digit_colour, 28 * u, w / 2, h / 2 - 5 * u + offset);
    paint::text(painter, std::to_string(remaining), style, white(count_alpha), 10 * u, w / 2, h - 10 * u + offset);
}

}  // namespace sudoku
