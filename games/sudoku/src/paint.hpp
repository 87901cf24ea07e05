#pragma once
// Small steps the sudoku pictures share.

#include <string_view>

#include "qel_pieces/canvas.hpp"

namespace sudoku::paint {

namespace canvas = qel_pieces::canvas;

// One text command in `style`'s family and weight at `size`: centred on (x, y), or (not centred)
// beginning at x and centred vertically on y.
inline void text(canvas::Painter& painter, std::string_view text, canvas::CanvasTextStyle style, canvas::Rgba colour,
                 double size, double x, double y, bool centred = true) {
    style.color = canvas::Color::literal(colour);
    style.size = size;
    style.horizontal_alignment =
        centred ? canvas::HorizontalTextAlignment::Center : canvas::HorizontalTextAlignment::Start;
    style.vertical_alignment = canvas::VerticalTextAlignment::Middle;
    canvas::draw_text(painter, text, style, x, y);
}

// Solid, miter limit 10, butt caps and miter joins: the frames' strokes.
inline canvas::StrokeStyle frame_stroke(double width) { return canvas::stroke_style(width); }

}  // namespace sudoku::paint
