#include <cmath>
#include <string>
#include <utility>

#include "gamekit/canvas.hpp"
#include "gamekit/screen_hooks.hpp"
#include "paint.hpp"
#include "qel_localization_ui/localized.hpp"
#include "sudoku/draw.hpp"
#include "sudoku/texts.hpp"

namespace sudoku {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr canvas::FontWeight kLabelWeight = canvas::FontWeight::SemiBold;
constexpr double kEnabledInk = 0.8;
constexpr double kDisabledInk = 0.35;
constexpr Rgba kToolFace{1, 1, 1, 0.06};
constexpr Rgba kNotesOnFace{0.3, 0.55, 0.95, 0.6};

canvas::StrokeStyle glyph_stroke(double size) {
    return canvas::stroke_style(std::fmax(0.12 * size, 1.5), canvas::LineCap::Round, canvas::LineJoin::Round);
}

void stroke_path(Painter& painter, canvas::Path path, Rgba colour, double size) {
    canvas::stroke(painter, canvas::Shape::path(std::move(path)), colour, glyph_stroke(size));
}

// A curved arrow: the shaft runs from the head along the top, turns down the far side and comes back
// along the bottom. `side` is -1 for undo (head on the left) and 1 for redo.
void draw_turn_arrow(Painter& painter, Rgba colour, double x, double y, double size, double side) {
    double h = size / 2;
    double head_x = x + side * 0.8 * h;
    double back_x = x - side * 0.25 * h;
    double bend_x = x - side * 0.95 * h;
    stroke_path(painter,
                canvas::Path{}
                    .move_to(head_x, y - 0.35 * h)
                    .line_to(back_x, y - 0.35 * h)
                    .cubic_to(bend_x, y - 0.35 * h, bend_x, y + 0.65 * h, back_x, y + 0.65 * h)
                    .line_to(x + side * 0.3 * h, y + 0.65 * h),
                colour, size);
    stroke_path(painter,
                canvas::Path{}
                    .move_to(head_x - side * 0.4 * h, y - 0.75 * h)
                    .line_to(head_x, y - 0.35 * h)
                    .line_to(head_x - side * 0.4 * h, y + 0.05 * h),
                colour, size);
}

void draw_pencil(Painter& painter, Rgba colour, double x, double y, double size) {
    double h = size / 2;
    stroke_path(painter,
                canvas::Path{}
                    .move_to(x - 0.8 * h, y + 0.8 * h)
                    .line_to(x - 0.6 * h, y + 0.2 * h)
                    .line_to(x + 0.4 * h, y - 0.8 * h)
                    .line_to(x + 0.8 * h, y - 0.4 * h)
                    .line_to(x - 0.2 * h, y + 0.6 * h)
                    .close(),
                colour, size);
    // The band between the eraser and the body.
    stroke_path(painter, canvas::Path{}.move_to(x + 0.15 * h, y - 0.55 * h).line_to(x + 0.55 * h, y - 0.15 * h), colour,
                size);
}

void draw_bulb(Painter& painter, Rgba colour, double x, double y, double size) {
    double h = size / 2;
    stroke_path(painter,
                canvas::Path{}
                    .move_to(x - 0.25 * h, y + 0.45 * h)
                    .cubic_to(x - 0.25 * h, y + 0.1 * h, x - 0.65 * h, y - 0.05 * h, x - 0.65 * h, y - 0.35 * h)
                    .cubic_to(x - 0.65 * h, y - 0.75 * h, x - 0.3 * h, y - 0.95 * h, x, y - 0.95 * h)
                    .cubic_to(x + 0.3 * h, y - 0.95 * h, x + 0.65 * h, y - 0.75 * h, x + 0.65 * h, y - 0.35 * h)
                    .cubic_to(x + 0.65 * h, y - 0.05 * h, x + 0.25 * h, y + 0.1 * h, x + 0.25 * h, y + 0.45 * h)
                    .close(),
                colour, size);
    stroke_path(painter, canvas::Path{}.move_to(x - 0.2 * h, y + 0.8 * h).line_to(x + 0.2 * h, y + 0.8 * h), colour,
                size);
}

void draw_flag(Painter& painter, Rgba colour, double x, double y, double size) {
    double h = size / 2;
    double pole = x - 0.55 * h;
    canvas::fill(painter,
                 canvas::Shape::polygon({{pole, y - 0.85 * h}, {x + 0.75 * h, y - 0.5 * h}, {pole, y - 0.1 * h}}),
                 colour);
    stroke_path(painter, canvas::Path{}.move_to(pole, y + 0.85 * h).line_to(pole, y - 0.85 * h), colour, size);
}

canvas::CanvasTextStyle label_style() {
    canvas::CanvasTextStyle style;
    style.weight = kLabelWeight;
    return style;
}

// The label's size: `size`, shrunk until the text fits `max_width`.
double fitted_label_size(const std::string& text, double size, double max_width) {
    qel_core::TextStyle font;
    font.weight = kLabelWeight;
    return gamekit::fit_font_size(text, font, size, max_width);
}

struct ToolLook {
    double ink = kEnabledInk;
    Rgba face = kToolFace;
    qel_localization_ui::LocalizedText label;
};

ToolLook tool_look(const Game& game, Glyph glyph) {
    const bool ended = !game.in_play();
    const double ink = ended ? kDisabledInk : kEnabledInk;
    switch (glyph) {
        case Glyph::Undo:
            return {game.cursor != 0 && !ended ? kEnabledInk : kDisabledInk, kToolFace, text("su_undo")};
        case Glyph::Pencil:
            if (game.notes_mode) return {1.0, kNotesOnFace, text("su_notes_on")};
            return {ink, kToolFace, text("su_notes")};
        case Glyph::Bulb: {
            bool no_hints = game.difficulty == Difficulty::Hard || game.difficulty == Difficulty::Expert;
            bool usable = !ended && !no_hints && game.hints_remaining != 0;
            return {usable ? kEnabledInk : kDisabledInk, kToolFace, hint_label(game.difficulty, game.hints_remaining)};
        }
        case Glyph::Flag:
        default:
            return {ink, kToolFace, text("su_checkpoint")};
    }
}

}  // namespace

void draw_glyph(Painter& painter, Glyph glyph, Rgba colour, double x, double y, double size) {
    size = std::fmax(size, 0.0);
    switch (glyph) {
        case Glyph::Pencil:
            return draw_pencil(painter, colour, x, y, size);
        case Glyph::Bulb:
            return draw_bulb(painter, colour, x, y, size);
        case Glyph::Undo:
            return draw_turn_arrow(painter, colour, x, y, size, -1);
        case Glyph::Redo:
            return draw_turn_arrow(painter, colour, x, y, size, 1);
        case Glyph::Flag:
            return draw_flag(painter, colour, x, y, size);
        case Glyph::Check:
            return gamekit::draw_check_glyph(painter, colour, x, y, size);
        case Glyph::Cross:
            return gamekit::draw_cross_glyph(painter, colour, x, y, size);
        case Glyph::Pause:
            return gamekit::draw_pause_glyph(painter, colour, x, y, size);
    }
}

void draw_tool_button(Painter& painter, const Game& game, Glyph glyph, double w, double h) {
    const double u = std::fmin(h / 98, w / 64);
    const ToolLook look = tool_look(game, glyph);
    const Rgba ink{1, 1, 1, look.ink};
    canvas::fill(painter, canvas::Shape::rounded_rect(10, 0, 0, w, h), look.face);
    draw_glyph(painter, glyph, ink, w / 2, h / 2 - 9 * u, 18 * u);
    const std::string label = qel_localization_ui::resolve(look.label);
    paint::text(painter, label, label_style(), ink, fitted_label_size(label, 10 * u, w - 4), w / 2, h / 2 + 12 * u);
}

bool undo_disabled(const Game& game) { return game.cursor == 0 || !game.in_play(); }

bool redo_disabled(const Game& game) { return game.cursor >= game.history.size() || !game.in_play(); }

bool checkpoint_pair_disabled(const Game& game) { return !game.in_play(); }

void draw_split_half(Painter& painter, const qel_localization_ui::LocalizedText& label, bool disabled, bool leading,
                     Glyph glyph, double w, double h) {
    const double u = std::fmin(2 * h / 98, w / 64);
    // One face of twice the half's height, clipped to this half: each half shows only its own
    // pair of rounded corners.
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rect(0, 0, w, h));
    canvas::fill(painter, canvas::Shape::rounded_rect(10, 0, leading ? 0 : -h, w, 2 * h), kToolFace);
    canvas::restore(painter);
    if (!leading) canvas::fill(painter, canvas::Shape::rect(0, 0, w, 1), Rgba{1, 1, 1, 0.18});
    const Rgba ink{1, 1, 1, disabled ? kDisabledInk : kEnabledInk};
    draw_glyph(painter, glyph, ink, 0.2 * w, h / 2, 12 * u);
    const std::string text = qel_localization_ui::resolve(label);
    paint::text(painter, text, label_style(), ink, fitted_label_size(text, 10 * u, 0.67 * w - 2), 0.33 * w, h / 2,
                false);
}

}  // namespace sudoku
