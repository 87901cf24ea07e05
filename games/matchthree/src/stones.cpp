#include "matchthree/theme/stones.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gamekit/canvas.hpp"
#include "matchthree/texts.hpp"
#include "paint.hpp"

namespace matchthree::theme::stones {

using namespace matchthree::paint;
namespace canvas = qel_pieces::canvas;

namespace {

constexpr std::uint32_t kShades[6][3] = {
    {0x5a342c, 0xa8675a, 0xd8a597}, {0x2c3b47, 0x5e7c91, 0xa9c0cf}, {0x5a4827, 0xb7985a, 0xe6d3a4},
    {0x39324a, 0x7b6f92, 0xbdb3cb}, {0x2b3f31, 0x6a8b71, 0xb2c8b5}, {0x69635a, 0xcfc6b8, 0xf4efe6},
};
constexpr std::uint32_t kHalo = 0xf3e9d2;
constexpr std::uint32_t kAgateRim = 0x3b3530;

Rgba shadow(double alpha) { return {0, 0.01, 0.02, alpha}; }

const gamekit::SoundEffect kSwap{"sounds/matchthree/stones/swap.wav", {{0, 6}}};
const gamekit::SoundEffect kMatch{"sounds/matchthree/stones/bloom.wav", {{0, 0}}};
const gamekit::SoundEffect kCascade{"sounds/matchthree/stones/cascade.wav", {{0, 0}, {110, 0}}};
const gamekit::SoundEffect kBigCascade{"sounds/matchthree/stones/cascade.wav", {{0, 0}, {110, 0}, {220, 1}}};
const gamekit::SoundEffect kSpecial{"sounds/matchthree/stones/magic.wav", {{0, 1}}};
const gamekit::SoundEffect kVictory{"sounds/matchthree/stones/victory.wav", {{0, 3}, {120, 0}, {240, 1}}};

qel_localization_ui::LocalizedText label() { return text("mt_theme_stones"); }

void halo(Painter& list, double x, double y, double r, double e) {
    if (e <= 0) return;
    fill(list, circle(x, y, 1.4 * r), radial(0.5, 0.5, 0.5, {stop(0, hex(kHalo, 0.35 * e)), stop(1, hex(kHalo, 0))}));
}

void wet_glint(Painter& list, double x, double y, double r, double w) {
    constexpr double kTiltCos = 0.8775825618903728;
    constexpr double kTiltSin = -0.479425538604203;
    fill(list,
         polygon(tilted_ellipse_points(x - 0.32 * r, y - 0.44 * r, 0.3 * r, 0.075 * r, kTiltCos, kTiltSin, 0, 14)),
         Paint(white(0.45 * w)));
}

// A groove of width g and its highlight moved by (0.25g, 0.45g).
void groove(Painter& list, double x1, double y1, double x2, double y2, double g, const Rgba& d, const Rgba& l) {
    stroke(list, Shape::line(x1, y1, x2, y2), Paint(with_alpha(d, 0.65)), g);
    double ox = 0.25 * g, oy = 0.45 * g;
    stroke(list, Shape::line(x1 + ox, y1 + oy, x2 + ox, y2 + oy), Paint(with_alpha(l, 0.4)), 0.4 * g);
}

// The part of the closed outline `p` on the left of the line from (ax, ay) to (bx, by), on screen
// (y down) the side a turn clockwise from its direction faces: one pass of the cut by a convex
// outline.
Points cut_by_line(const Points& p, double ax, double ay, double bx, double by) {
    Points out;
    if (p.empty()) return out;
    out.reserve(p.size() + 2);
    auto side = [&](const Point& q) { return (bx - ax) * (q.y - ay) - (by - ay) * (q.x - ax); };
    Point prev = p.back();
    double prev_side = side(prev);
    for (const Point& q : p) {
        double q_side = side(q);
        if ((q_side >= 0) != (prev_side >= 0)) {
            double k = prev_side / (prev_side - q_side);
            out.push_back({prev.x + k * (q.x - prev.x), prev.y + k * (q.y - prev.y)});
        }
        if (q_side >= 0) out.push_back(q);
        prev = q, prev_side = q_side;
    }
    return out;
}

// The part of the closed outline `p` on the side of a line across or down where `keep` holds, the
// points the cut makes lying on the line exactly.
template <class Keep>
Points cut_across(const Points& p, bool down, double at, Keep keep) {
    Points out;
    if (p.empty()) return out;
    out.reserve(p.size() + 2);
    Point prev = p.back();
    for (const Point& q : p) {
        const double a = down ? prev.x : prev.y, b = down ? q.x : q.y;
        if (keep(a) != keep(b)) {
            const double k = (at - a) / (b - a);
            const double other = down ? prev.y + k * (q.y - prev.y) : prev.x + k * (q.x - prev.x);
            out.push_back(down ? Point{at, other} : Point{other, at});
        }
        if (keep(b)) out.push_back(q);
        prev = q;
    }
    return out;
}

// The part of the closed outline `p` within the box [x0, x1] × [y0, y1].
Points part_within_box(const Points& p, double x0, double y0, double x1, double y1) {
    Points out = cut_across(p, true, x0, [x0](double v) { return v >= x0; });
    out = cut_across(out, true, x1, [x1](double v) { return v <= x1; });
    out = cut_across(out, false, y0, [y0](double v) { return v >= y0; });
    return cut_across(out, false, y1, [y1](double v) { return v <= y1; });
}

// Whether the points reach each side of the box [x0, x1] × [y0, y1], their own box being that one.
bool spans_box(const Points& p, double x0, double y0, double x1, double y1) {
    if (p.size() < 3) return false;
    double left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (const Point& q : p) {
        left = std::min(left, q.x), right = std::max(right, q.x);
        top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    }
    return left == x0 && right == x1 && top == y0 && bottom == y1;
}

// The part of the outline `p` a straight line from (x1, y1) to (x2, y2) with butt ends `width`
// wide covers: the four-cornered outline of its stroke cut to `p`, so that the stroke needs no
// clip of `p` to be cut by it. Empty where they do not meet.
Points band_within(const Points& p, double x1, double y1, double x2, double y2, double width) {
    double length = std::hypot(x2 - x1, y2 - y1);
    if (!(length > 0)) return {};
    double hx = -(y2 - y1) / length * width / 2, hy = (x2 - x1) / length * width / 2;
    // The corners in turn with the inside on the left of each side, whichever way the line runs.
    const Point c[4] = {{x1 - hx, y1 - hy}, {x2 - hx, y2 - hy}, {x2 + hx, y2 + hy}, {x1 + hx, y1 + hy}};
    Points out = p;
    for (int i = 0; i < 4 && out.size() >= 3; ++i)
        out = cut_by_line(out, c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y);
    return out.size() >= 3 ? out : Points{};
}

// Whether the disc at (cx, cy) of radius `radius` lies inside the closed outline `p` with a margin
// of `margin` to every edge.
bool disc_within(const Points& p, double cx, double cy, double radius, double margin) {
    bool inside = false;
    const double reach = radius + margin, reach2 = reach * reach;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const Point& a = p[j];
        const Point& b = p[i];
        if ((a.y > cy) != (b.y > cy) && cx < a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
        // An edge wholly beyond the reach on one side is far enough.
        if (std::min(a.x, b.x) > cx + reach || std::max(a.x, b.x) < cx - reach || std::min(a.y, b.y) > cy + reach ||
            std::max(a.y, b.y) < cy - reach) {
            continue;
        }
        const double ex = b.x - a.x, ey = b.y - a.y, length2 = ex * ex + ey * ey;
        const double along = length2 > 0 ? std::clamp(((cx - a.x) * ex + (cy - a.y) * ey) / length2, 0.0, 1.0) : 0.0;
        const double qx = cx - a.x - along * ex, qy = cy - a.y - along * ey;
        if (qx * qx + qy * qy < reach2) return false;
    }
    return inside;
}

// A pixel's diagonal and a little for the rounding of the outline's corners: a disc this far
// inside the outline touches only pixels the outline covers whole, where a clip of it changes
// nothing.
constexpr double kClipMargin = 1.6;

// A stone's veins, specks and reflected light, clipped to its outline `p`, from a seed of its cell
// and colour. The veins are drawn as their strokes cut to the outline; a speck well inside it is
// drawn as it is, one the outline cuts as the part of its disc (a polygon of sixteen corners, a
// pixel or two across) within the outline. Only the reflected light, whose gradient spans its own
// ellipse, is drawn under a clip of the outline.
void draw_texture(Painter& list, const Points& p, std::uint8_t color, double cell, double x, double y, double r,
                  const Rgba& d, const Rgba& wet_light) {
    std::uint32_t s0 = static_cast<std::uint32_t>(to_unsigned(cell, 4294967295.0)) * 31u + color * 7u;
    std::uint32_t s1 = s0 * 0x9e3779b1u;
    constexpr double kPi = std::numbers::pi;
    double angle = (2 * hash_unit(s1) - 1) * kPi;
    double dx = std::cos(angle), dy = std::sin(angle);
    double nx = -std::sin(angle), ny = std::cos(angle);
    double o = (2 * hash_unit(s1 + 0x9e3779b1u) - 1) * 0.3 * r;
    auto vein = [&](double offset, const Rgba& colour, double width) {
        Points band = band_within(p, x - 1.2 * r * dx + offset * nx, y - 1.2 * r * dy + offset * ny,
                                  x + 1.2 * r * dx + offset * nx, y + 1.2 * r * dy + offset * ny, width);
        if (!band.empty()) fill(list, polygon(std::move(band)), Paint(colour));
    };
    vein(o, with_alpha(wet_light, 0.22), 0.07 * r);
    vein(o + 0.12 * r, with_alpha(d, 0.12), 0.04 * r);
    for (std::uint32_t i = 0; i < 9; ++i) {
        std::uint32_t k = s1 - 865977701u + i * 0x3c6ef362u;
        std::uint32_t sz = s1 - 1196751960u + i * 0x9e3779b1u;
        double cx = x + (2 * hash_unit(k - 0x9e3779b1u) - 1) * 0.7 * r;
        double cy = y + (2 * hash_unit(k) - 1) * 0.7 * r;
        double radius = (std::abs(2 * hash_unit(sz) - 1) * 0.015 + 0.02) * r;
        Paint colour(i % 2 == 0 ? with_alpha(d, 0.3) : with_alpha(wet_light, 0.35));
        if (disc_within(p, cx, cy, radius, kClipMargin)) {
            fill(list, circle(cx, cy, radius), std::move(colour));
            continue;
        }
        // The outline's part near the disc first (its box), then the disc's sides.
        Points cut = cut_by_line(p, cx - radius, cy - radius, cx + radius, cy - radius);
        cut = cut_by_line(cut, cx + radius, cy - radius, cx + radius, cy + radius);
        cut = cut_by_line(cut, cx + radius, cy + radius, cx - radius, cy + radius);
        cut = cut_by_line(cut, cx - radius, cy + radius, cx - radius, cy - radius);
        constexpr int kCorners = 16;
        for (int c = 0; c < kCorners && cut.size() >= 3; ++c) {
            // The disc's sides in turn, clockwise on screen, its inside on the left of each.
            double a0 = 2 * kPi * c / kCorners, a1 = 2 * kPi * (c + 1) / kCorners;
            cut = cut_by_line(cut, cx + radius * std::cos(a0), cy + radius * std::sin(a0), cx + radius * std::cos(a1),
                              cy + radius * std::sin(a1));
        }
        if (cut.size() >= 3) fill(list, polygon(std::move(cut)), std::move(colour));
    }
    Paint reflection = radial(0.5, 0.5, 0.5, {stop(0, with_alpha(wet_light, 0.2)), stop(1, with_alpha(wet_light, 0))});
    Shape light = oval(x + 0.1 * r, y + 0.58 * r, 0.55 * r, 0.25 * r);
    const canvas::Rect& box = std::get<Shape::Ellipse>(light.payload).rect;
    // The gradient is clear outside its ellipse, so the part of the outline within the ellipse's
    // box shows the same as the ellipse clipped to the outline, given the same box for the
    // gradient to lie in: the part spans the box.
    const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    Points within = part_within_box(p, x0, y0, x1, y1);
    if (within.size() >= 3 && !spans_box(within, x0, y0, x1, y1)) {
        // An outline that does not reach every side of the box (a diamond, a star) reaches two of
        // its corners by lines there and back, which cover nothing, so that the box is the same.
        Point first = within.front();
        within.insert(within.begin(), {first, Point{x0, y0}, first, Point{x1, y1}});
    }
    if (spans_box(within, x0, y0, x1, y1)) {
        fill(list, polygon(std::move(within)), std::move(reflection));
        return;
    }
    qel_pieces::canvas::save(list);
    qel_pieces::canvas::clip(list, polygon(p));
    fill(list, std::move(light), std::move(reflection));
    qel_pieces::canvas::restore(list);
}

void draw_agate(Painter& list, const CandyLook& look, double x, double y, double r, double w) {
    Points p = pebble_outline(0, x, y, r);
    halo(list, x, y, r, look.emphasis);
    fill(list, polygon(transformed(p, x, y, 1.04, 0, 0.12 * r)), Paint(shadow(0.25)));
    qel_pieces::canvas::save(list);
    qel_pieces::canvas::clip(list, polygon(p));
    double a = 0.2 * look.time;
    for (int i = 0; i < 9; ++i) {
        double s = (1.05 - 0.11 * i) * r;
        auto band = shades(static_cast<std::uint8_t>(i % 6));
        Rgba colour = mix(band[1], band[2], 0.25);
        colour.alpha = 1;
        fill(list, oval(x + 0.04 * r * i * std::cos(a), y + 0.04 * r * i * std::sin(a), s, 0.9 * s), Paint(colour));
    }
    qel_pieces::canvas::restore(list);
    fill(list, polygon(p),
         radial(0.36, 0.3, 0.95, {stop(0, white(0.35)), stop(0.5, white(0)), stop(1, Rgba{0, 0, 0, 0.3})}));
    if (w > 0.01) wet_glint(list, x, y, r, w);
    stroke(list, polygon(p), Paint(hex(kAgateRim, 0.5)), 1);
}

}  // namespace

std::array<Rgba, 3> shades(std::uint8_t color) {
    const auto& row = kShades[color % 6];
    return {hex(row[0]), hex(row[1]), hex(row[2])};
}

Rgba candy_color(std::uint8_t color) { return hex(kShades[color % 6][1]); }

Points pebble_outline(std::uint8_t color, double x, double y, double r) {
    Points points = candy_outline(color, x, y, 0.96 * r);
    for (int pass = 0; pass < 3; ++pass) points = chaikin_step(points, 0, 2 * points.size());
    return points;
}

void draw_candy(Painter& list, std::uint8_t special, std::uint8_t color, const CandyLook& look, double x, double y,
                double r) {
    double w = std::isnan(look.glow) ? 0.0 : std::clamp(look.glow, 0.0, 1.0);
    const canvas::LayerMotion& motion = look.motion;
    if (special == 4) return draw_agate(list, look, x + motion.dx, y + motion.dy, r * motion.scale, w);
    // The wetness moves in steps of a thirty-second, at most a few colour levels (the glint's 0.45
    // alpha over 32 steps), so that a stone drying in the tide's wake keeps its picture for several
    // frames instead of being painted anew at every one.
    w = std::round(w * 32) / 32;
    auto [d, m, l] = shades(color);
    Rgba wet_main = mix(m, d, 0.22 * w);
    Rgba wet_light = mix(l, wet_main, 0.25 * w);
    double t = look.time;

    Points p = pebble_outline(color, x, y, r);
    // A resting stone is a layer the canvas keeps, lasting (its wetness holds for frames at a time):
    // only the wrapped stone's pulsing glow and the grooves over it follow the clock. The bounds take
    // in the halo, the widest shadow (1.1 × 1.08r moved down 0.16r) and half the rim, with a pixel to
    // spare.
    const double reach = std::max(look.emphasis > 0 ? 1.4 * r : 0.0, 1.36 * r) + 2;
    const canvas::Rect around{-reach, -reach, 2 * reach, 2 * reach};
    canvas::begin_layer(list, canvas::Rect{x - reach, y - reach, 2 * reach, 2 * reach}, motion, true);
    // What stones of one colour, kind and wetness share, beneath their texture and over it, is drawn
    // about the origin in layers of its own: the board's cells lie whole pixels apart, so the canvas
    // paints each once and lays its copies, where every stone's shadows, body and rim were painted.
    const Points p0 = pebble_outline(color, 0, 0, r);
    gamekit::draw_layer_at(list, x, y, around, [&] {
        halo(list, 0, 0, r, look.emphasis);
        const double shadows[3][2] = {{1.0, 0.1}, {1.05, 0.13}, {1.1, 0.16}};
        for (const auto& s : shadows) {
            fill(list, polygon(transformed(p0, 0, 0, s[0], 0, s[1] * r)), Paint(shadow(0.13)));
        }
        fill(list, polygon(p0), radial(0.36, 0.3, 0.95, {stop(0, wet_light), stop(0.5, wet_main), stop(1, d)}));
    });

    // Veins and specks from the cell and colour, so a resting stone keeps its pattern. They lie
    // within the stone's outline: a shape drawn under a clip of that outline costs the canvas the
    // clip's hundred-odd edges again, so what the outline would cut is cut here instead (see
    // `draw_texture`), and only what needs the outline's own edges is drawn under it.
    draw_texture(list, p, color, look.cell, x, y, r, d, wet_light);

    gamekit::draw_layer_at(list, x, y, around, [&] {
        fill(list, oval(-0.3 * r, -0.38 * r, 0.45 * r, 0.3 * r),
             radial(0.5, 0.5, 0.5, {stop(0, white(0.22 + 0.2 * w + 0.3 * look.shine)), stop(1, white(0))}));
        if (w > 0.01) {
            wet_glint(list, 0, 0, r, w);
            fill(list, circle(0.36 * r, -0.08 * r, 0.05 * r), Paint(white(0.5 * w)));
        }
        stroke(list, polygon(p0), Paint(with_alpha(d, 0.45)), 1);
        if (special == 1 || special == 2) {
            double g = 0.11 * r, h = 0.55 * r;
            for (double off : {-0.28 * r, 0.0, 0.28 * r}) {
                if (special == 1) {
                    groove(list, -h, off, h, off, g, d, l);
                } else {
                    groove(list, off, -h, off, h, g, d, l);
                }
            }
        }
    });
    canvas::end_layer(list);
    // The wrapped stone's glow follows the clock where the stone shows.
    x += motion.dx;
    y += motion.dy;
    r *= motion.scale;
    if (special == 3) {
        fill(list, circle(x, y, 0.7 * r),
             radial(0.5, 0.5, 0.5,
                    {stop(0, with_alpha(l, 0.18 + 0.08 * std::sin(1.5 * t))), stop(1, with_alpha(l, 0))}));
        double g = 0.1 * r, h = 0.55 * r;
        groove(list, x - h, y - h, x + h, y - h, g, d, l);
        groove(list, x + h, y - h, x + h, y + h, g, d, l);
        groove(list, x + h, y + h, x - h, y + h, g, d, l);
        groove(list, x - h, y + h, x - h, y - h, g, d, l);
    }
}

const BoardTheme THEME{
    .swap_sound = kSwap,
    .match_sound = kMatch,
    .cascade_sound = kCascade,
    .big_cascade_sound = kBigCascade,
    .special_sound = kSpecial,
    .victory_sound = kVictory,
    .tile_even = hex(0x2b3940),
    .tile_odd = hex(0x314149),
    .board_back = hex(0x26323a),
    .hole_mark = hex(0xc9bfa8),
    .frost_rim = hex(0xefe3c8),
    .marked_outline = hex(0xa9b8bd),
    .combo_colors = {hex(0xf4efe6), hex(0xe8d6a8), hex(0xbfe3dd)},
    .frame_colors = {0x7c8f96, 0x8c9a88, 0x9a938a, 0xa39680, 0x8e8c9c, 0x8fa0a0},
    .label = label,
    .draw_candy = draw_candy,
    .candy_color = candy_color,
    .beam_swell = 0.0,
    .beam_glow = 0.3,
    .swap_wobble = 0.0,
    .frost_pulse = 0.2,
    .pulse_rate = 1.6,
    .combo_pop = 0.1,
    .shine_enabled = false,
};

}  // namespace matchthree::theme::stones
