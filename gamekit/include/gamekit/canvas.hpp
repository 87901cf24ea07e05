#pragma once
// Drawing helpers shared by the games' canvases: lines, centred labels, discs, the end-of-match
// celebration and confetti, the arena joystick and three small glyphs. Each helper only appends
// commands to the painter it is given; nothing is remembered between calls and no signal is read,
// so a draw closure stays a pure function of its own inputs. Colours are literal: they never
// follow the theme.
//
// Sizes (radii, widths, heights, scales, glyph and font sizes) that are negative or not a number
// count as 0, so a canvas that has not been laid out yet, or arithmetic that went wrong, draws a
// degenerate figure instead of a mirrored or undefined one. Positions and times are taken as given.

#include "qel_pieces/canvas.hpp"
#include "qel_pieces/draw.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace gamekit {

using Rgba = qel_pieces::canvas::Rgba;

// The colours of party play, by player number from 0: #FF615D, #05BBDC, #80CB3D, #FFC332.
inline constexpr std::array<Rgba, 4> PLAYER_COLORS = {
    Rgba{255.0 / 255.0, 97.0 / 255.0, 93.0 / 255.0, 1.0},
    Rgba{5.0 / 255.0, 187.0 / 255.0, 220.0 / 255.0, 1.0},
    Rgba{128.0 / 255.0, 203.0 / 255.0, 61.0 / 255.0, 1.0},
    Rgba{255.0 / 255.0, 195.0 / 255.0, 50.0 / 255.0, 1.0},
};

// One stroke of the segment, round caps, miter joins.
void stroke_line(qel_pieces::canvas::Painter& painter, Rgba colour, double x1, double y1, double x2, double y2,
                 double width);

// One text command centred on (x, y) in the default family, bold unless told otherwise; an empty
// text is appended too.
void draw_centered_text(qel_pieces::canvas::Painter& painter, std::string_view text, Rgba colour, double x, double y,
                        double size, qel_pieces::canvas::FontWeight weight = qel_pieces::canvas::FontWeight::Bold);

// The same, at `size` or, where the text is wider than `max_width` at that size, at the size it fits
// in (`fit_font_size`): a name set in a place of its own keeps its ends in every language.
void draw_centered_text_within(qel_pieces::canvas::Painter& painter, std::string_view text, Rgba colour, double x,
                               double y, double size, double max_width,
                               qel_pieces::canvas::FontWeight weight = qel_pieces::canvas::FontWeight::Bold);

// One fill of the disc of radius `r` around (cx, cy).
void fill_circle(qel_pieces::canvas::Painter& painter, Rgba colour, double cx, double cy, double r);

// With exactly one winner among players 0 to 3, a full-canvas tint in that player's colour that
// fades in over 0.28 seconds to 38 percent; then the confetti of `draw_confetti`.
void draw_celebration(qel_pieces::canvas::Painter& painter, std::span<const std::size_t> winners, double width,
                      double height, double t);

// 60 small rounded pieces in the player colours, falling through the canvas once every 1 / 0.48
// seconds, placed in closed form from `t` (seconds): 240 commands.
void draw_confetti(qel_pieces::canvas::Painter& painter, double width, double height, double t);

// Base and knob of an arena joystick at scale `s`; the stick vector (dx, dy) moves the knob by at
// most 13 unscaled units.
void draw_joystick(qel_pieces::canvas::Painter& painter, Rgba colour, double cx, double cy, double s, double dx,
                   double dy);

// The joystick as above with `label` centred across it in bold at 14 × `s`, smaller when that is
// wider than the knob's dark middle leaves room for (36 × `s`), both one layer the canvas keeps:
// while the stick rests or holds still, the joystick is shown from its picture rather than its five
// discs filled and its text set again in every frame. The layer reaches 46 × `s` above and below the
// centre and 60 × `s` to either side.
void draw_labelled_joystick(qel_pieces::canvas::Painter& painter, Rgba colour, double cx, double cy, double s,
                            double dx, double dy, std::string_view label);

// Glyphs centred on (x, y), `size` across, stroked max(0.12 × size, 1.5) wide with round caps.
void draw_check_glyph(qel_pieces::canvas::Painter& painter, Rgba colour, double x, double y, double size);
void draw_cross_glyph(qel_pieces::canvas::Painter& painter, Rgba colour, double x, double y, double size);
void draw_pause_glyph(qel_pieces::canvas::Painter& painter, Rgba colour, double x, double y, double size);

// What `draw` puts around the origin, inside `bounds` of it, as a layer the canvas keeps, placed at
// (x, y) by a transformation outside the layer. Every copy drawn alike shares one kept picture,
// shown moved wherever it lies whole device pixels from where it was painted: a sprite that moves
// by whole units (a card in flight placed at rounded positions) is shown from that picture rather
// than painted anew in each frame.
template <class Draw>
void draw_layer_at(qel_pieces::canvas::Painter& painter, double x, double y, qel_pieces::canvas::Rect bounds,
                   Draw&& draw) {
    qel_pieces::canvas::save(painter);
    qel_pieces::canvas::transform(painter, 1, 0, 0, 1, x, y);
    qel_pieces::canvas::begin_layer(painter, bounds);
    draw();
    qel_pieces::canvas::end_layer(painter);
    qel_pieces::canvas::restore(painter);
}

}  // namespace gamekit
