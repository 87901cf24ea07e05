// The card art: faces, back, suit marks, the turning squeeze, the trail's compact face, the button
// glyphs and the home tile, all drawn from shapes and text in proportions of the card.

#include "solitaire/card_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace solitaire {

namespace canvas = qel_pieces::canvas;

// The helpers sit in a namespace of their own: the package is compiled in batches, where every
// file's unnamed namespace is one.
namespace art {

constexpr Rgba kStock{1.0, 0.99, 0.96, 1};
constexpr Rgba kOutline{0, 0, 0, 1};
constexpr Rgba kRedInk{0.82, 0.13, 0.17, 1};
constexpr Rgba kBlackInk{0.10, 0.11, 0.16, 1};
constexpr Rgba kRedCourt{0.82, 0.13, 0.17, 0.10};
constexpr Rgba kBlackCourt{0.15, 0.25, 0.6, 0.11};
constexpr Rgba kBackTop{0.21, 0.35, 0.82, 1};
constexpr Rgba kBackBottom{0.1, 0.16, 0.5, 1};
constexpr Rgba kBackFrame{1, 1, 1, 0.35};
constexpr Rgba kBackLattice{1, 1, 1, 0.13};
constexpr Rgba kGold{1.0, 0.84, 0.25, 1};
constexpr Rgba kFeltCentre{0.11, 0.46, 0.29, 1};
constexpr Rgba kFeltEdge{0.03, 0.22, 0.14, 1};

// Every card's outline is rounded by 0.09 of its width.
constexpr double kRadius = 0.09;

using canvas::faded;
bool red(Card card) { return suit_of(card) % 2 == 1; }
Rgba ink_of(Card card) { return red(card) ? kRedInk : kBlackInk; }

canvas::Shape card_shape(double x, double y, double w, double h) {
    return canvas::Shape::rounded_rect(kRadius * w, x, y, w, h);
}

canvas::StrokeStyle pen(double width) { return canvas::stroke_style(width); }

canvas::StrokeStyle round_pen(double width) {
    return canvas::stroke_style(width, canvas::LineCap::Round, canvas::LineJoin::Round);
}

void card_text(canvas::Painter& painter, std::string_view words, Rgba colour, double x, double y, double size,
               canvas::FontWeight weight, bool centred) {
    canvas::CanvasTextStyle style;
    style.weight = weight;
    style.color = canvas::Color::literal(colour);
    style.size = size;
    if (centred) {
        style.horizontal_alignment = canvas::HorizontalTextAlignment::Center;
        style.vertical_alignment = canvas::VerticalTextAlignment::Middle;
    }
    canvas::draw_text(painter, words, style, x, y);
}

// The rank in the top-left corner and the suit mark beside it.
void corner(canvas::Painter& painter, Card card, double x, double y, double w, double font, Rgba ink) {
    card_text(painter, rank_text(card), ink, x + 0.07 * w, y + 0.03 * w, font, canvas::FontWeight::Bold, false);
    draw_suit_mark(painter, suit_of(card), ink, x + 0.79 * w, y + 0.21 * w, 0.25 * w);
}

void apply(canvas::Painter& painter, const Affine& m) { canvas::transform(painter, m.a, m.b, m.c, m.d, m.e, m.f); }

void fill_ellipse(canvas::Painter& painter, Rgba colour, double cx, double cy, double diameter) {
    canvas::fill(painter, canvas::Shape::ellipse(cx - diameter / 2, cy - diameter / 2, diameter, diameter), colour);
}

}  // namespace art

Affine Affine::rotation_about(double radians, double px, double py) {
    const double cos = std::cos(radians);
    const double sin = std::sin(radians);
    return Affine{cos, sin, -sin, cos, px - cos * px + sin * py, py - sin * px - cos * py};
}

std::string_view rank_text(Card card) {
    static constexpr std::string_view kLabels = "A2345678910JQK";
    const std::uint8_t rank = rank_of(card) % 13;
    if (rank == 9) return kLabels.substr(9, 2);
    return kLabels.substr(rank < 9 ? rank : rank + 1, 1);
}

void draw_suit_mark(canvas::Painter& painter, std::uint8_t suit, Rgba colour, double cx, double cy, double size) {
    const double s = size;
    // Points of the outline in units of the mark's size around its centre.
    auto at = [&](double u, double v) { return canvas::Point{cx + u * s, cy + v * s}; };
    auto curve = [&](canvas::Path path, double u1, double v1, double u2, double v2, double u, double v) {
        return std::move(path).cubic_to(cx + u1 * s, cy + v1 * s, cx + u2 * s, cy + v2 * s, cx + u * s, cy + v * s);
    };
    switch (suit % 4) {
        case 0: {  // spade
            canvas::Path path = canvas::Path{}.move_to(cx, cy - 0.5 * s);
            path = curve(std::move(path), 0.14, -0.34, 0.5, -0.14, 0.5, 0.1);
            path = curve(std::move(path), 0.5, 0.32, 0.24, 0.4, 0.06, 0.26);
            path = std::move(path).line_to(cx + 0.15 * s, cy + 0.5 * s).line_to(cx - 0.15 * s, cy + 0.5 * s);
            path = std::move(path).line_to(cx - 0.06 * s, cy + 0.26 * s);
            path = curve(std::move(path), -0.24, 0.4, -0.5, 0.32, -0.5, 0.1);
            path = curve(std::move(path), -0.5, -0.14, -0.14, -0.34, 0, -0.5);
            canvas::fill(painter, canvas::Shape::path(std::move(path).close()), colour);
            break;
        }
        case 1: {  // heart
            canvas::Path path = canvas::Path{}.move_to(cx, cy + 0.46 * s);
            path = curve(std::move(path), -0.12, 0.34, -0.5, 0.08, -0.5, -0.16);
            path = curve(std::move(path), -0.5, -0.4, -0.22, -0.52, 0, -0.3);
            path = curve(std::move(path), 0.22, -0.52, 0.5, -0.4, 0.5, -0.16);
            path = curve(std::move(path), 0.5, 0.08, 0.12, 0.34, 0, 0.46);
            canvas::fill(painter, canvas::Shape::path(std::move(path).close()), colour);
            break;
        }
        case 2: {  // club: three leaves and a knot in one path, then the stem
            canvas::Path leaves = canvas::Path{}
                                      .circle(cx, cy - 0.24 * s, 0.22 * s)
                                      .circle(cx - 0.24 * s, cy + 0.06 * s, 0.22 * s)
                                      .circle(cx + 0.24 * s, cy + 0.06 * s, 0.22 * s)
                                      .circle(cx, cy + 0.02 * s, 0.12 * s);
            canvas::fill(painter, canvas::Shape::path(std::move(leaves)), colour);
            canvas::fill(painter, canvas::Shape::polygon({at(0, 0), at(0.14, 0.5), at(-0.14, 0.5)}), colour);
            break;
        }
        default:  // diamond
            canvas::fill(painter, canvas::Shape::polygon({at(0, -0.5), at(0.38, 0), at(0, 0.5), at(-0.38, 0)}), colour);
            break;
    }
}

void draw_card_face(canvas::Painter& painter, Card card, double x, double y, double w, double h, double opacity) {
    canvas::fill(painter, art::card_shape(x, y, w, h), art::faded(art::kStock, opacity));
    canvas::stroke(painter, art::card_shape(x, y, w, h), art::faded(art::kOutline, opacity), art::pen(1.0));
    const Rgba ink = art::faded(art::ink_of(card), opacity);
    const std::uint8_t rank = rank_of(card);
    art::corner(painter, card, x, y, w, (rank == 9 ? 0.31 : 0.35) * w, ink);
    const std::uint8_t suit = suit_of(card);
    if (rank == 0) {
        draw_suit_mark(painter, suit, ink, x + 0.5 * w, y + 0.6 * h, 0.56 * w);
    } else if (rank < 10) {
        draw_suit_mark(painter, suit, ink, x + 0.5 * w, y + 0.61 * h, 0.42 * w);
    } else {
        // The court cards: a tinted panel with the rank letter and a small mark under it.
        const double px = x + 0.14 * w;
        const double py = y + 0.36 * h;
        const double pw = 0.72 * w;
        const double ph = 0.55 * h;
        const canvas::Shape panel = canvas::Shape::rounded_rect(0.06 * w, px, py, pw, ph);
        canvas::fill(painter, panel, art::faded(art::red(card) ? art::kRedCourt : art::kBlackCourt, opacity));
        canvas::stroke(painter, panel, art::faded(art::ink_of(card), 0.35 * opacity), art::pen(1.0));
        art::card_text(painter, rank_text(card), ink, x + 0.5 * w, py + 0.275 * h - 0.05 * w, 0.4 * w,
                       canvas::FontWeight::Black, true);
        draw_suit_mark(painter, suit, ink, x + 0.5 * w, y + 0.91 * h - 0.13 * w, 0.16 * w);
    }
}

void draw_card_back(canvas::Painter& painter, double x, double y, double w, double h, double opacity) {
    canvas::LinearGradient body;
    body.start_x = 0.5;
    body.start_y = 0;
    body.end_x = 0.5;
    body.end_y = 1;
    body.stops = {{0, canvas::Color::literal(art::faded(art::kBackTop, opacity))},
                  {1, canvas::Color::literal(art::faded(art::kBackBottom, opacity))}};
    canvas::fill(painter, art::card_shape(x, y, w, h), std::move(body));
    canvas::stroke(painter, art::card_shape(x, y, w, h), art::faded(art::kOutline, opacity), art::pen(1.0));
    const double ix = x + 0.08 * w;
    const double iy = y + 0.08 * w;
    const double iw = w - 0.16 * w;
    const double ih = h - 0.16 * w;
    canvas::stroke(painter, canvas::Shape::rounded_rect(0.6 * art::kRadius * w, ix, iy, iw, ih),
                   art::faded(art::kBackFrame, opacity), art::pen(std::max(0.02 * w, 1.0)));
    if (w >= 30) {
        // The diamond lattice inside the frame, every other row shifted by half a step: one command.
        const double a = 0.045 * w;
        const double row_step = 0.08 * w;
        const double step = 0.16 * w;
        std::vector<canvas::Point> points;
        points.reserve(96);
        for (int row = 0;; ++row) {
            const double py = iy + a + 0.04 * w + row * row_step;
            if (!(py < iy + ih - a)) break;
            const double first = ix + a + (row % 2 == 0 ? 0.0 : 0.08 * w);
            for (int col = 0;; ++col) {
                const double px = first + col * step;
                if (!(px < ix + iw - a)) break;
                points.push_back({px, py});
            }
        }
        canvas::repeat(painter, canvas::Shape::polygon({{0, -a}, {a, 0}, {0, a}, {-a, 0}}), std::move(points),
                       std::nullopt, art::faded(art::kBackLattice, opacity));
    }
    const double cx = x + w / 2;
    const double cy = y + h / 2;
    const double e = 0.12 * w;
    art::fill_ellipse(painter, art::faded(art::kBackBottom, opacity), cx, cy, 3 * e);
    art::fill_ellipse(painter, art::faded(art::kGold, 0.92 * opacity), cx, cy, 2 * e);
    canvas::stroke(painter, canvas::Shape::ellipse(cx - 1.45 * e, cy - 1.45 * e, 2.9 * e, 2.9 * e),
                   art::faded(art::kGold, 0.55 * opacity), art::pen(std::max(0.018 * w, 1.0)));
}

void draw_card_flipping(canvas::Painter& painter, Card card, double x, double y, double w, double h, bool face_up,
                        double opacity, double x_scale) {
    auto side = [&] {
        if (face_up) {
            draw_card_face(painter, card, x, y, w, h, opacity);
        } else {
            draw_card_back(painter, x, y, w, h, opacity);
        }
    };
    if (x_scale >= 0.999) {
        side();
        return;
    }
    // Squeezed about the vertical centre line, never quite edge-on.
    const double s = std::max(x_scale, 0.02);
    const double cx = x + w / 2;
    canvas::save(painter);
    canvas::transform(painter, s, 0, 0, 1, cx * (1 - s), 0);
    side();
    canvas::restore(painter);
}

void draw_card_tilted(canvas::Painter& painter, const Affine& matrix, Card card, double x, double y, double w, double h,
                      bool face_up) {
    canvas::save(painter);
    art::apply(painter, matrix);
    canvas::fill(painter, art::card_shape(x + 0.01 * w, y + 0.03 * w, w, h), Rgba{0, 0, 0, 0.23});
    if (face_up) {
        draw_card_face(painter, card, x, y, w, h, 1);
    } else {
        draw_card_back(painter, x, y, w, h, 1);
    }
    canvas::restore(painter);
}

void draw_trail_card(canvas::Painter& painter, Card card, double x, double y, double w, double h) {
    canvas::fill(painter, art::card_shape(x, y, w, h), art::kStock);
    canvas::stroke(painter, art::card_shape(x, y, w, h), Rgba{0, 0, 0, 0.24}, art::pen(1.0));
    art::corner(painter, card, x, y, w, 0.33 * w, art::ink_of(card));
}

void draw_hint_glyph(canvas::Painter& painter, Rgba colour, double cx, double cy, double size) {
    const double d = size / 2;
    const canvas::StrokeStyle style = art::round_pen(std::max(0.12 * size, 1.5));
    const double r = 0.48 * d;
    canvas::stroke(painter, canvas::Shape::ellipse(cx - r, cy - 0.22 * d - r, 2 * r, 2 * r), colour, style);
    canvas::stroke(painter, canvas::Shape::line(cx - 0.2 * d, cy + 0.24 * d, cx - 0.2 * d, cy + 0.5 * d), colour,
                   style);
    canvas::stroke(painter, canvas::Shape::line(cx + 0.2 * d, cy + 0.24 * d, cx + 0.2 * d, cy + 0.5 * d), colour,
                   style);
    canvas::stroke(painter, canvas::Shape::line(cx - 0.24 * d, cy + 0.52 * d, cx + 0.24 * d, cy + 0.52 * d), colour,
                   style);
    canvas::stroke(painter, canvas::Shape::line(cx - 0.14 * d, cy + 0.74 * d, cx + 0.14 * d, cy + 0.74 * d), colour,
                   style);
}

void draw_undo_glyph(canvas::Painter& painter, Rgba colour, double cx, double cy, double size) {
    const double d = size / 2;
    const canvas::StrokeStyle style = art::round_pen(std::max(0.12 * size, 1.5));
    canvas::Path arrow =
        canvas::Path{}
            .move_to(cx + 0.55 * d, cy + 0.65 * d)
            .cubic_to(cx + 0.85 * d, cy - 0.05 * d, cx + 0.3 * d, cy - 0.6 * d, cx - 0.5 * d, cy - 0.2 * d);
    canvas::stroke(painter, canvas::Shape::path(std::move(arrow)), colour, style);
    canvas::Path head = canvas::Path{}
                            .move_to(cx - 0.18 * d, cy - 0.58 * d)
                            .line_to(cx - 0.55 * d, cy - 0.2 * d)
                            .line_to(cx - 0.12 * d, cy + 0.08 * d);
    canvas::stroke(painter, canvas::Shape::path(std::move(head)), colour, style);
}

void draw_home_tile(canvas::Painter& painter, double width, double height) {
    if (!(width >= 4) || !(height >= 4)) return;
    canvas::RadialGradient felt;
    felt.center_x = 0.5;
    felt.center_y = 0.5;
    felt.radius = 0.75;
    felt.stops = {{0, canvas::Color::literal(art::kFeltCentre)}, {1, canvas::Color::literal(art::kFeltEdge)}};
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), std::move(felt));
    const double px = 0.5 * width;
    const double py = 0.98 * height;
    const double cw = 0.36 * std::min(width, height);
    const double ch = 1.4 * cw;
    const double x = px - 0.5 * cw;
    const double y = py - 1.55 * ch;
    canvas::save(painter);
    art::apply(painter, Affine::rotation_about(-0.7, px, py));
    draw_card_back(painter, x, y, cw, ch, 1);
    canvas::restore(painter);
    // The queen of clubs, the ten of diamonds, the king of hearts and the ace of spades.
    constexpr std::array<std::pair<Card, double>, 4> kFan{{{37, -0.42}, {48, -0.14}, {25, 0.14}, {0, 0.42}}};
    for (const auto& [card, angle] : kFan)
        draw_card_tilted(painter, Affine::rotation_about(angle, px, py), card, x, y, cw, ch, true);
}

}  // namespace solitaire
