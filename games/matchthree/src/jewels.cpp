#include "matchthree/theme/jewels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

#include "matchthree/texts.hpp"
#include "paint.hpp"

namespace matchthree::theme::jewels {

using namespace matchthree::paint;
namespace canvas = qel_pieces::canvas;

namespace {

constexpr double kPi = std::numbers::pi;

// Dark, main, light per colour row.
constexpr std::uint32_t kShades[6][3] = {
    {0x3d0010, 0xd8002e, 0xff5c7f}, {0x021a52, 0x1463e0, 0x5cb8ff}, {0x4f2600, 0xf09a00, 0xffd740},
    {0x220646, 0x8230de, 0xc48cff}, {0x01301b, 0x05a860, 0x45f0a0}, {0x521000, 0xff5a0a, 0xffa257},
};

const gamekit::SoundEffect kSwap{"sounds/matchthree/swap.wav", {{0, 0}}};
const gamekit::SoundEffect kMatch{"sounds/matchthree/bloom.wav", {{0, 1}}};
const gamekit::SoundEffect kCascade{"sounds/matchthree/cascade.wav", {{0, 3}, {120, 0}, {240, 1}}};
const gamekit::SoundEffect kBigCascade{"sounds/matchthree/cascade.wav", {{0, 2}, {70, 1}, {140, 1}, {230, 3}}};
const gamekit::SoundEffect kSpecial{"sounds/matchthree/magic.wav", {{0, 2}, {60, 1}}};
const gamekit::SoundEffect kVictory{"sounds/matchthree/victory.wav", {{0, 3}, {100, 0}, {200, 1}, {300, 2}, {460, 3}}};

qel_localization_ui::LocalizedText label() { return text("mt_theme_jewels"); }

void draw_rainbow(Painter& list, const CandyLook& look, double x, double y, double r) {
    double t = look.time;
    double e = look.emphasis;
    fill(list, circle(x, y, 1.5 * r), radial(0.5, 0.5, 0.5, {stop(0, white(0.3 + 0.3 * e)), stop(1, white(0))}));
    fill(list, circle(x, y + 0.1 * r, r), Paint(Rgba{0.02, 0.01, 0.06, 0.38}));
    double rho = 1.4 * t;
    for (int j = 0; j < 12; ++j) {
        double a0 = rho + j * 2 * kPi / 12;
        double a1 = rho + (j + 1) * 2 * kPi / 12;
        fill(list,
             polygon(
                 {{x, y}, {x + r * std::cos(a0), y + r * std::sin(a0)}, {x + r * std::cos(a1), y + r * std::sin(a1)}}),
             Paint(hex(kShades[j % 6][1])));
    }
    fill(list, circle(x, y, r),
         radial(0.35, 0.3, 0.75, {stop(0, white(0.85)), stop(0.45, white(0.12)), stop(1, Rgba{0, 0, 0, 0.3})}));
    stroke(list, circle(x, y, r), Paint(white(0.8)), 1.2);
    fx::sparkle(list, x, y, 0.75 * r, 1.4 * t, 1);
}

// The clock the facets' twinkle reads: the board clock held for a twelfth of a second at a time,
// the steps of each cell at a moment of their own (golden-ratio spread) so that they fall in
// different frames.
double twinkle_time(double t, double cell) {
    constexpr double kSteps = 12;
    double offset = cell * 0.618034;
    offset -= std::floor(offset);
    return (std::floor(t * kSteps + offset) - offset) / kSteps;
}

Rgba facet_shade(double s, const Rgba& d, const Rgba& m, const Rgba& l) {
    if (s < 0) return mix(m, d, 0.9 * std::min(-s, 1.0));
    if (s < 0.8) return mix(m, l, s / 0.8);
    return mix(l, white(1), std::min(2 * (s - 0.8), 0.85));
}

}  // namespace

const std::array<std::uint32_t, 5> ORBIT_COLORS = {0xff5a6e, 0xffd84a, 0x5cff9a, 0x4ac8ff, 0xc07aff};

std::array<Rgba, 3> shades(std::uint8_t color) {
    const auto& row = kShades[color % 6];
    return {hex(row[0]), hex(row[1]), hex(row[2])};
}

Rgba candy_color(std::uint8_t color) { return hex(kShades[color % 6][1]); }

namespace {

// What a frame's jewels share, by kind, each of a colour at a radius (see `SharedParts`).
enum class PartKind : std::uint64_t { Outlines = 0, Under = 1, UnderGlowing = 2, Over = 3 };

std::uint64_t part_key(PartKind kind, std::uint8_t color) { return static_cast<std::uint64_t>(kind) << 8 | color; }

// The commands `build` appends to `list`, copied from `shared` where a cell drawn before in this
// frame built them for `key` at radius `r`, and kept there for the cells after it when built.
template <class Build>
void append_shared(Painter& list, SharedParts* shared, std::uint64_t key, double r, Build&& build) {
    if (shared == nullptr) return build(list);
    if (const SharedParts::Part* part = shared->find(key, r)) {
        list.commands.insert(list.commands.end(), part->commands.begin(), part->commands.end());
        return;
    }
    const auto from = static_cast<std::ptrdiff_t>(list.commands.size());
    build(list);
    shared->parts.push_back({key, r, {list.commands.begin() + from, list.commands.end()}, {}, {}});
}

// A jewel's shape about the origin for radius r: its outline, its table's outline within it and its
// facets' triangles, three corners each; and for each facet the parts of its shade and of its
// twinkle's phase that do not follow the clock, the same in every cell of its colour.
struct JewelShape {
    std::vector<Points> outlines;
    std::vector<double> numbers;
};

JewelShape jewel_shape(std::uint8_t color, double r) {
    const double x = 0, y = 0;
    Points p = candy_outline(color, x, y, r);
    const std::size_t n = p.size();
    const Point c{x, y - 0.05 * r};
    Points q;
    q.reserve(n);
    for (const Point& pi : p) q.push_back({c.x + 0.54 * (pi.x - x), c.y + 0.54 * (pi.y - y)});
    Points corners;
    corners.reserve(9 * n);
    std::vector<double> numbers;
    numbers.reserve(6 * n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        Point mid{(p[i].x + p[j].x) / 2, (p[i].y + p[j].y) / 2};
        const std::array<std::array<Point, 3>, 3> triangles = {
            {{p[i], mid, q[i]}, {mid, p[j], q[j]}, {mid, q[j], q[i]}}};
        for (std::uint32_t tri = 0; tri < 3; ++tri) {
            const auto& triangle = triangles[tri];
            corners.insert(corners.end(), triangle.begin(), triangle.end());
            double k = 97.0 * color + 3.0 * static_cast<double>(i) + tri;
            std::uint32_t h0 = static_cast<std::uint32_t>(color) * 0xf3051c11u;
            std::uint32_t h = h0 + static_cast<std::uint32_t>(i) * 0xdaa66d13u + tri * 0x9e3779b1u;
            double u = hash_unit(h);
            double dx = (triangle[0].x + triangle[1].x + triangle[2].x) / 3 - x;
            double dy = (triangle[0].y + triangle[1].y + triangle[2].y) / 3 - y;
            // A plain square root: a facet's centre lies a few dozen pixels out, far from where
            // hypot's care against overflow would tell.
            double len = std::max(std::sqrt(dx * dx + dy * dy), 0.000001);
            double weight = tri == 2 ? 0.6 : 1.0;
            // The shade's terms before the twinkle's, summed in the order the whole shade sums them.
            numbers.push_back((2 * u - 1) * 0.34 + ((-0.5 * dx - 0.866 * dy) / len) * weight * 1.1);
            numbers.push_back(1.7 * k);
        }
    }
    JewelShape shape;
    shape.outlines.push_back(std::move(p));
    shape.outlines.push_back(std::move(q));
    shape.outlines.push_back(std::move(corners));
    shape.numbers = std::move(numbers);
    return shape;
}

// The jewel's kept picture and the three layers it is painted from, at rest on (x, y) with radius r and
// shown in `motion`.
void draw_kept_parts(Painter& list, std::uint8_t color, const CandyLook& look, double x, double y, double r,
                     const canvas::LayerMotion& motion) {
    auto [d, m, l] = shades(color);
    Rgba l2 = lighten(l, 0.2);
    l2.alpha = 1;
    double t = look.time;
    double g = std::max(look.emphasis, look.glow / 2);

    const double halo = (0.2 * g + 1.35) * r;
    const Paint halo_paint = radial(0.5, 0.5, 0.5, {stop(0, with_alpha(m, 0.5 * g + 0.2)), stop(1, with_alpha(m, 0))});
    // A jewel that glows (a shimmer swelling and fading, the picked one's pulse, one a clear takes)
    // changes its halo in every frame: within its picture, that picture would be painted anew each
    // frame, under and over the facets and all, for the halo alone. Its halo is drawn where the
    // jewel shows, just under its picture, which then stays as it is while the glow plays.
    const bool glowing = g > 0;
    if (glowing) {
        fill(list, oval(x + motion.dx, y + motion.dy, halo * motion.scale, halo * motion.scale), halo_paint);
    }
    // A resting jewel's picture is painted from what lies under the facets and what lies over them,
    // two layers the canvas keeps from frame to frame, with the facets, whose twinkle steps (below),
    // between them; what follows the clock every frame (the orbiting sparkles, the shine, the wrapped
    // frame's pulse) is drawn over it in place. The bounds take in the five-point star's points
    // (1.08r), its shadow and half a stroke, with a pixel to spare. Each is lasting: it stays for a
    // twelfth of a second at least, so its picture is painted when it first shows rather than drawn
    // then and painted a frame later. The parts lie within one layer: a resting jewel is one picture
    // to lay, and a jewel a fall or a swap carries one picture to sample where it shows. When the
    // facets step, that picture is painted anew: the two parts laid from their pictures and the
    // facets filled between them, straight onto it. The facets are no layer of their own: a step's
    // facets are never shown again once the jewel's picture holds them, and their own picture,
    // cleared, filled and then laid, would cost that repaint more than their fills alone.
    const double body_reach = 1.2 * r + 2;
    // The bounds are those of the halo at rest whether or not the halo lies within: a glow that
    // swells moves no bounds.
    const double under_reach = std::max(1.35 * r, body_reach) + 1;
    canvas::begin_layer(list, canvas::Rect{x - under_reach, y - under_reach, 2 * under_reach, 2 * under_reach}, motion,
                        true);
    // Within it the parts are drawn around the origin and placed on (x, y) by a translation: the
    // under and over parts of one colour are then the same records at every cell, and the canvas
    // paints each once and shows it wherever a copy lies whole pixels from it (every cell of a
    // board whose cells are whole pixels apart), where a board's first frame would otherwise paint
    // both parts of every jewel. Being the same records, they are built once in a frame and copied
    // to the other cells of their colour.
    canvas::save(list);
    canvas::transform(list, 1, 0, 0, 1, x, y);
    x = 0;
    y = 0;
    SharedParts* shared = look.shared;
    const SharedParts::Part* part = shared != nullptr ? shared->find(part_key(PartKind::Outlines, color), r) : nullptr;
    JewelShape own;
    if (part == nullptr) {
        own = jewel_shape(color, r);
        if (shared != nullptr) {
            shared->parts.push_back(
                {part_key(PartKind::Outlines, color), r, {}, std::move(own.outlines), std::move(own.numbers)});
            part = &shared->parts.back();
        }
    }
    const std::vector<Points>& outlines = part != nullptr ? part->outlines : own.outlines;
    const std::vector<double>& facets = part != nullptr ? part->numbers : own.numbers;
    const Points& p = outlines[0];
    const Points& q = outlines[1];
    const Points& corners = outlines[2];
    std::size_t n = p.size();
    const canvas::Rect whole{x - under_reach, y - under_reach, 2 * under_reach, 2 * under_reach};
    // A halo of no glow is the same at every cell; any other (a glow below none) is drawn anew.
    const bool plain_halo = glowing || (g == 0 && !std::signbit(g));
    append_shared(
        list, plain_halo ? shared : nullptr, part_key(glowing ? PartKind::UnderGlowing : PartKind::Under, color), r,
        [&](Painter& under) {
            canvas::begin_layer(under, whole, {}, true);
            if (!glowing) fill(under, oval(x, y, halo, halo), halo_paint);
            fill(under, polygon(transformed(p, x, y, 1, 0, 0.12 * r)), Paint(Rgba{0.01, 0, 0.04, 0.5}));
            fill(under, polygon(p), Paint(d));
            fill(under, polygon(p), radial(0.62, 0.7, 0.75, {stop(0, l2), stop(0.4, m), stop(1, with_alpha(m, 0))}));
            canvas::end_layer(under);
        });

    const Point c{x, y - 0.05 * r};
    const canvas::Rect body_bounds{x - body_reach, y - body_reach, 2 * body_reach, 2 * body_reach};
    // The twinkle moves in steps of a twelfth of a second, each jewel at its own moment, so that a
    // frame repaints the facets of a fifth of the board at 60 frames a second and the others are
    // shown from their pictures. The twinkle moves by at most 0.028 a step, a few colour levels.
    const double facet_time = t > 0 ? twinkle_time(t, look.cell) : 0.0;
    for (std::size_t f = 0; f < 3 * n; ++f) {
        double w = t > 0 ? 0.28 * std::sin(facets[2 * f + 1] + 1.2 * facet_time + 2.3 * look.cell) : 0.0;
        double s = facets[2 * f] + w - 0.05;
        Rgba shade = facet_shade(s, d, m, l);
        shade.alpha = 1;
        const auto first = corners.begin() + static_cast<std::ptrdiff_t>(3 * f);
        fill(list, polygon(Points(first, first + 3)), Paint(shade));
    }
    append_shared(list, shared, part_key(PartKind::Over, color), r, [&](Painter& over) {
        canvas::begin_layer(over, body_bounds, {}, true);
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = (i + 1) % n;
            Point mid{(p[i].x + p[j].x) / 2, (p[i].y + p[j].y) / 2};
            stroke(over, Shape::line(p[i].x, p[i].y, q[i].x, q[i].y), Paint(white(0.22)), 0.6);
            stroke(over, Shape::line(mid.x, mid.y, q[i].x, q[i].y), Paint(white(0.14)), 0.5);
            stroke(over, Shape::line(mid.x, mid.y, q[j].x, q[j].y), Paint(white(0.14)), 0.5);
        }
        fill(over, polygon(q), linear(0, 0, 1, 1, {stop(0, lighten(l, 0.15)), stop(0.45, m), stop(1, mix(m, d, 0.5))}));
        for (const Point& qi : q) stroke(over, Shape::line(c.x, c.y, qi.x, qi.y), Paint(with_alpha(d, 0.3)), 0.7);
        Points inner;
        inner.reserve(n);
        for (const Point& qi : q) inner.push_back({c.x + 0.5 * (qi.x - c.x), c.y + 0.5 * (qi.y - c.y)});
        fill(over, polygon(inner),
             linear(0, 0, 1, 1, {stop(0, with_alpha(mix(m, d, 0.2), 0.6)), stop(1, with_alpha(l, 0.55))}));
        stroke(over, polygon(std::move(inner)), Paint(white(0.3)), 0.6);
        stroke(over, polygon(q), Paint(white(0.6)), 0.9);
        stroke(over, polygon(p), Paint(with_alpha(l2, 0.9)), 1.1);

        fill(over, oval(x - 0.3 * r, y - 0.42 * r, 0.55 * r, 0.45 * r),
             radial(0.5, 0.5, 0.5, {stop(0, white(0.4)), stop(1, white(0))}));
        constexpr double kTiltCos = 0.8138784566625339;
        constexpr double kTiltSin = -0.5810351605373051;
        fill(over,
             polygon(tilted_ellipse_points(x - 0.38 * r, y - 0.5 * r, 0.36 * r, 0.09 * r, kTiltCos, kTiltSin, 0, 14)),
             Paint(white(0.85)));
        fill(over, circle(x - 0.62 * r, y - 0.22 * r, 0.07 * r), Paint(white(1)));
        fill(over,
             polygon(tilted_ellipse_points(x + 0.4 * r, y + 0.48 * r, 0.26 * r, 0.07 * r, kTiltCos, kTiltSin, 0, 14)),
             Paint(with_alpha(lighten(l, 0.4), 0.7)));
        canvas::end_layer(over);
    });
    canvas::restore(list);
    canvas::end_layer(list);
}

}  // namespace

void draw_candy(Painter& list, std::uint8_t special, std::uint8_t color, const CandyLook& look, double x, double y,
                double r) {
    const canvas::LayerMotion& motion = look.motion;
    if (special != 4) draw_kept_parts(list, color, look, x, y, r, motion);
    // What follows the clock is drawn where the candy shows.
    x += motion.dx;
    y += motion.dy;
    r *= motion.scale;
    if (special == 4) return draw_rainbow(list, look, x, y, r);
    auto [d, m, l] = shades(color);
    double t = look.time;
    if (t > 0) {
        for (int k = 0; k < 3; ++k) {
            double phi = 1.9 * t + 1.3 * look.cell + 2.1 * k;
            double intensity = std::pow(std::max(std::sin(phi), 0.0), 6);
            if (intensity < 0.02) continue;
            double theta = 2.4 * look.cell + 2.2 * k;
            Point at{x + 0.66 * r * std::cos(theta), y + 0.66 * r * std::sin(theta)};
            double z = 0.3 * r * intensity;
            constexpr double kMax = 18446744073709551615.0;
            std::uint64_t index =
                to_unsigned(look.cell, kMax) + to_unsigned(phi / (2 * kPi), kMax) + static_cast<std::uint64_t>(k);
            fill(list, polygon(glint_points(at.x, at.y, z, k, 0, 8)), Paint(hex(ORBIT_COLORS[index % 5], intensity)));
            fill(list, circle(at.x, at.y, 0.16 * z), Paint(white(intensity)));
        }
    }
    if (look.shine > 0) fx::sparkle(list, x + 0.32 * r, y - 0.4 * r, 0.6 * r * look.shine, 1.6 * t, look.shine);

    if (special == 1 || special == 2) {
        double h = 0.65 * r;
        for (double o : {-0.28 * r, 0.0, 0.28 * r}) {
            Shape line =
                special == 1 ? Shape::line(x - h, y + o, x + h, y + o) : Shape::line(x + o, y - h, x + o, y + h);
            stroke(list, line, Paint(with_alpha(m, 0.55)), 0.26 * r);
            stroke(list, line, Paint(white(0.95)), 0.11 * r);
        }
    } else if (special == 3) {
        Shape frame = Shape::rounded_rect(0.22 * r, x - 0.62 * r, y - 0.62 * r, 1.24 * r, 1.24 * r);
        stroke(list, frame, Paint(with_alpha(m, (0.65 + 0.35 * std::sin(6 * t)) * 0.5)), 0.22 * r);
        stroke(list, frame, Paint(white(1)), 2);
        fx::sparkle(list, x, y, 0.55 * r, 2 * t, 1);
    }
}

const BoardTheme THEME{
    .swap_sound = kSwap,
    .match_sound = kMatch,
    .cascade_sound = kCascade,
    .big_cascade_sound = kBigCascade,
    .special_sound = kSpecial,
    .victory_sound = kVictory,
    .tile_even = hex(0x28223e),
    .tile_odd = hex(0x302742),
    .board_back = hex(0x292738),
    .hole_mark = hex(0x9ebfe9),
    .frost_rim = hex(0x87f4d1),
    .marked_outline = hex(0xb99acf),
    .combo_colors = {hex(0xffffff), Rgba{1.0, 0.84, 0.25, 1.0}, hex(0x87f4d1)},
    .frame_colors = {0x8298b8, 0x719c9f, 0x99a8bb, 0xac9b82, 0x9a91b1, 0x9d929e},
    .label = label,
    .draw_candy = draw_candy,
    .candy_color = candy_color,
    .beam_swell = 0.6,
    .beam_glow = 0.85,
    .swap_wobble = 0.08,
    .frost_pulse = 0.35,
    .pulse_rate = 4.0,
    .combo_pop = 0.45,
    .shine_enabled = true,
};

}  // namespace matchthree::theme::jewels
