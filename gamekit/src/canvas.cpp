#include "gamekit/canvas.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "gamekit/screen_hooks.hpp"

namespace gamekit {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kConfettiPieces = 60;
// How far a joystick's drawing reaches from its centre: the base, 44 units across its centre, and
// the knob, 32 units across its own, moved 13 units at most; a unit more for the discs' smoothed
// edges. Its label is fitted to the knob's middle (below); the layer keeps 60 units to either side
// for one that stays wider at the smallest size text is set in.
constexpr double kJoystickReach = 46;
constexpr double kLabelReach = 60;
constexpr double kLabelSize = 14;
// The label is drawn in the player's colour, which only the knob's dark middle (42 units across)
// sets off: a longer label shrinks to fit it with 3 units to spare each side, or its ends are lost
// in the ring around it.
constexpr double kLabelWidth = 36;

// A size that is negative or NaN counts as 0 (std::fmax returns the other operand for a NaN).
double size_or_zero(double value) { return std::fmax(value, 0.0); }

canvas::StrokeStyle line_style(double width) {
    return canvas::stroke_style(size_or_zero(width), canvas::LineCap::Round);
}

// Thin glyphs stay legible: below 12.5 across they keep a 1.5 stroke.
canvas::StrokeStyle glyph_style(double size) {
    return canvas::stroke_style(std::fmax(0.12 * size, 1.5), canvas::LineCap::Round, canvas::LineJoin::Round);
}

void fill_disc(canvas::Painter& painter, Rgba colour, double cx, double cy, double r) {
    canvas::fill(painter, canvas::Shape::ellipse(cx - r, cy - r, 2 * r, 2 * r), colour);
}

}  // namespace

void stroke_line(canvas::Painter& painter, Rgba colour, double x1, double y1, double x2, double y2, double width) {
    canvas::stroke(painter, canvas::Shape::line(x1, y1, x2, y2), colour, line_style(width));
}

void draw_centered_text(canvas::Painter& painter, std::string_view text, Rgba colour, double x, double y, double size,
                        canvas::FontWeight weight) {
    canvas::CanvasTextStyle style;
    style.weight = weight;
    style.color = canvas::Color::literal(colour);
    style.size = size_or_zero(size);
    style.horizontal_alignment = canvas::HorizontalTextAlignment::Center;
    style.vertical_alignment = canvas::VerticalTextAlignment::Middle;
    canvas::draw_text(painter, text, style, x, y);
}

void draw_centered_text_within(canvas::Painter& painter, std::string_view text, Rgba colour, double x, double y,
                               double size, double max_width, canvas::FontWeight weight) {
    qel_core::TextStyle font;
    font.weight = weight;
    // The fit goes no lower than 1: a text asked for below that keeps its own size.
    const double drawn = size_or_zero(size);
    draw_centered_text(painter, text, colour, x, y, std::fmin(fit_font_size(text, font, drawn, max_width), drawn),
                       weight);
}

void fill_circle(canvas::Painter& painter, Rgba colour, double cx, double cy, double r) {
    fill_disc(painter, colour, cx, cy, size_or_zero(r));
}

void draw_celebration(canvas::Painter& painter, std::span<const std::size_t> winners, double width, double height,
                      double t) {
    // A draw or a shared win has no single colour to tint with.
    if (winners.size() == 1 && winners[0] < PLAYER_COLORS.size()) {
        Rgba glow = PLAYER_COLORS[winners[0]];
        glow.alpha = 0.38 * std::fmin(1.0, std::fmax(0.0, t / 0.28));
        canvas::fill(painter, canvas::Shape::rect(0, 0, size_or_zero(width), size_or_zero(height)), glow);
    }
    draw_confetti(painter, width, height, t);
}

void draw_confetti(canvas::Painter& painter, double width, double height, double t) {
    double w = size_or_zero(width);
    double h = size_or_zero(height);
    painter.commands.reserve(painter.commands.size() + 4 * kConfettiPieces);
    for (int i = 0; i < kConfettiPieces; ++i) {
        double index = i;
        // The golden-ratio step spreads the pieces evenly across the width without any randomness.
        double x = std::fmod(0.61803398875 * index, 1.0) * w + 12 * std::sin(2 * t + index);
        double y = std::fmod(0.137 * index + 0.48 * t, 1.0) * h;
        double theta = (37 * index + 100 * t) * kRadiansPerDegree;
        double cosine = std::cos(theta);
        double sine = std::sin(theta);
        canvas::save(painter);
        canvas::transform(painter, cosine, sine, -sine, cosine, x, y);
        canvas::fill(painter, canvas::Shape::rounded_rect(1, -2, -4, 4, 8), PLAYER_COLORS[i % PLAYER_COLORS.size()]);
        canvas::restore(painter);
    }
}

void draw_joystick(canvas::Painter& painter, Rgba colour, double cx, double cy, double s, double dx, double dy) {
    double scale = size_or_zero(s);
    double length = std::hypot(dx, dy);
    double limit = std::fmax(length, 1.0);
    double k = scale * std::fmin(13.0, limit) / limit;
    double kx = cx + dx * k;
    double ky = cy + dy * k;
    const Rgba black{0, 0, 0, 1};
    const Rgba shade{0.7 * colour.red, 0.7 * colour.green, 0.7 * colour.blue, 1};
    fill_disc(painter, black, cx, cy, 44 * scale);
    fill_disc(painter, colour, cx, cy, 39 * scale);
    fill_disc(painter, shade, kx, ky, 32 * scale);
    fill_disc(painter, colour, kx, ky, 27 * scale);
    fill_disc(painter, black, kx, ky, 21 * scale);
}

void draw_labelled_joystick(canvas::Painter& painter, Rgba colour, double cx, double cy, double s, double dx, double dy,
                            std::string_view label) {
    const double scale = size_or_zero(s);
    canvas::begin_layer(painter, canvas::Rect{cx - kLabelReach * scale, cy - kJoystickReach * scale,
                                              2 * kLabelReach * scale, 2 * kJoystickReach * scale});
    draw_joystick(painter, colour, cx, cy, scale, dx, dy);
    draw_centered_text_within(painter, label, colour, cx, cy, kLabelSize * scale, kLabelWidth * scale);
    canvas::end_layer(painter);
}

void draw_check_glyph(canvas::Painter& painter, Rgba colour, double x, double y, double size) {
    double s = size_or_zero(size);
    double h = s / 2;
    canvas::Path path = canvas::Path{}
                            .move_to(x - 0.8 * h, y + 0.05 * h)
                            .line_to(x - 0.25 * h, y + 0.65 * h)
                            .line_to(x + 0.85 * h, y - 0.6 * h);
    canvas::stroke(painter, canvas::Shape::path(std::move(path)), colour, glyph_style(s));
}

void draw_cross_glyph(canvas::Painter& painter, Rgba colour, double x, double y, double size) {
    double s = size_or_zero(size);
    double h = s / 2;
    canvas::stroke(painter, canvas::Shape::line(x - 0.7 * h, y - 0.7 * h, x + 0.7 * h, y + 0.7 * h), colour,
                   glyph_style(s));
    canvas::stroke(painter, canvas::Shape::line(x - 0.7 * h, y + 0.7 * h, x + 0.7 * h, y - 0.7 * h), colour,
                   glyph_style(s));
}

void draw_pause_glyph(canvas::Painter& painter, Rgba colour, double x, double y, double size) {
    double s = size_or_zero(size);
    double h = s / 2;
    canvas::stroke(painter, canvas::Shape::ellipse(x - h, y - h, s, s), colour, glyph_style(s));
    canvas::stroke(painter, canvas::Shape::line(x - 0.25 * h, y - 0.4 * h, x - 0.25 * h, y + 0.4 * h), colour,
                   glyph_style(s));
    canvas::stroke(painter, canvas::Shape::line(x + 0.25 * h, y - 0.4 * h, x + 0.25 * h, y + 0.4 * h), colour,
                   glyph_style(s));
}

}  // namespace gamekit
