#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "gamekit/texts.hpp"
#include "paint.hpp"
#include "qel_localization_ui/localized.hpp"
#include "sudoku/draw.hpp"

namespace sudoku {

namespace canvas = qel_pieces::canvas;

namespace {

// The home tile's sample, box by box, three characters per row of the box; "." is an empty cell.
constexpr std::array<std::string_view, 9> kTileBoxes = {"5..678.12", "67..953.8", ".983.256.", ".597.1.23", "4.6.5.7..",
                                                        "71..2485.", ".61.3.284", ".8.41.6..", "3.5.86.79"};
constexpr std::array<Rgba, 3> kTileDigitColours = {Rgba{1, 1, 1, 1}, Rgba{0.65, 0.85, 1, 1}, Rgba{1, 0.75, 0.55, 1}};

canvas::LinearGradient gradient(Rgba from, Rgba to, double x0, double y0, double x1, double y1) {
    canvas::LinearGradient paint;
    paint.stops = {canvas::GradientStop{0, canvas::Color::literal(from)},
                   canvas::GradientStop{1, canvas::Color::literal(to)}};
    paint.start_x = x0;
    paint.start_y = y0;
    paint.end_x = x1;
    paint.end_y = y1;
    return paint;
}

}  // namespace

void draw_pause_cover(Painter& painter, double w, double h) {
    const Rgba ink{1, 1, 1, 0.75};
    canvas::fill(painter, canvas::Shape::rounded_rect(10, 0, 0, w, h), Rgba{0, 0, 0, 0.82});
    draw_glyph(painter, Glyph::Pause, ink, w / 2, h / 2 - 24, 54);
    canvas::CanvasTextStyle style;
    style.weight = canvas::FontWeight::ExtraBold;
    paint::text(painter, qel_localization_ui::resolve(gamekit::label_gk_paused()), style, ink, 22, w / 2, h / 2 + 34);
}

void draw_backdrop(Painter& painter, double w, double h) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, w, h), Rgba{0, 0, 0, 0.72});
}

void draw_panel(Painter& painter, double w, double h) {
    canvas::fill(painter, canvas::Shape::rounded_rect(10, 0, 0, w, h), Rgba{0.1, 0.12, 0.22, 1});
    canvas::stroke(painter, canvas::Shape::rounded_rect(10, 1, 1, w - 2, h - 2), Rgba{1, 1, 1, 0.35},
                   paint::frame_stroke(2));
}

void draw_page_background(Painter& painter, double w, double h) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, w, h),
                 gradient(Rgba{0.06, 0.07, 0.14, 1}, Rgba{0.04, 0.04, 0.10, 1}, 0.5, 0, 0.5, 1));
}

void draw_difficulty_check(Painter& painter, Rgba colour, double w, double h) {
    draw_glyph(painter, Glyph::Check, colour, w / 2, h / 2, 18);
}

void draw_font_sample(Painter& painter, DigitFont font, double w, double h) {
    paint::text(painter, "123456789", digit_text_style(font), Rgba{1, 1, 1, 0.85}, 30, w / 2, h / 2);
}

void draw_tile_art(Painter& painter, DigitFont font, double w, double h) {
    // Also false for NaN sizes.
    if (!(w >= 4 && h >= 4)) return;
    canvas::fill(painter, canvas::Shape::rect(0, 0, w, h),
                 gradient(Rgba{0.1, 0.15, 0.3, 1}, Rgba{0.05, 0.08, 0.18, 1}, 0, 0, 1, 1));
    const double side = std::fmin(w, h) - 0.12 * w;
    const double x0 = (w - side) / 2;
    const double y0 = (h - side) / 2;
    const double gap = 0.02 * side;
    const double box = (side - 2 * gap) / 3;
    const double pitch = box + gap;
    const double cell = box / 3;
    const canvas::CanvasTextStyle style = digit_text_style(font);
    for (std::size_t t = 0; t < kTileBoxes.size(); ++t) {
        const double bx = x0 + static_cast<double>(t % 3) * pitch;
        const double by = y0 + static_cast<double>(t / 3) * pitch;
        canvas::fill(painter, canvas::Shape::rounded_rect(3, bx, by, box, box), Rgba{1, 1, 1, 0.04});
        canvas::stroke(painter, canvas::Shape::rounded_rect(3, bx, by, box, box), Rgba{1, 1, 1, 0.35},
                       paint::frame_stroke(0.5));
        for (std::size_t k = 0; k < 9; ++k) {
            const char digit = kTileBoxes[t][k];
            if (digit == '.') continue;
            const Rgba colour = kTileDigitColours[(t + static_cast<std::size_t>(digit - '0')) % 3];
            paint::text(painter, std::string(1, digit), style, colour, 0.72 * cell,
                        bx + (static_cast<double>(k % 3) + 0.5) * cell, by + (static_cast<double>(k / 3) + 0.5) * cell);
        }
    }
}

}  // namespace sudoku
