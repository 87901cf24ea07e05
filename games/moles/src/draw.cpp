#include "moles/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gamekit/canvas.hpp"
#include "moles/texts.hpp"
#include "qel_localization_ui/localized.hpp"

namespace moles {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;

constexpr Rgba kGround = rgb(80, 52, 45);
constexpr Rgba kSpeck = rgb(72, 48, 41);
constexpr Rgba kPuff{0.74, 0.54, 0.37, 1.0};
constexpr Rgba kCursorFrame{1.0, 0.84, 0.25, 1.0};
constexpr Rgba kCountdownColour{1, 1, 1, 1};
constexpr Rgba kTileGround = rgb(21, 28, 53);

constexpr double kFieldColumns = 4;
constexpr double kFieldRows = 8;
constexpr double kMargin = 12;
constexpr double kLargestCell = 120;
// Below this the field is too small to draw, though taps still find their holes.
constexpr double kSmallestDrawnCell = 4;
constexpr double kFrame = 192;
constexpr double kPitShare = 0.73;
constexpr double kMoleShare = 0.96;
constexpr double kGrowTime = 0.16;
constexpr double kShrinkTime = 0.2;
constexpr int kPuffParticles = 7;
constexpr double kCountdownSize = 80;

// Specks of dirt in four clusters: the top-left corner of each speck's square and its diameter.
struct Speck {
    double x;
    double y;
    double d;
};
constexpr std::array<Speck, 12> SPECKS = {{
    {0.33, 1.17, 0.24},
    {0.51, 1.04, 0.16},
    {0.19, 1.27, 0.12},
    {3.61, 2.68, 0.24},
    {3.79, 2.55, 0.16},
    {3.47, 2.78, 0.12},
    {0.44, 6.11, 0.24},
    {0.62, 5.98, 0.16},
    {0.30, 6.21, 0.12},
    {2.84, 7.63, 0.24},
    {3.02, 7.50, 0.16},
    {2.70, 7.73, 0.12},
}};

}  // namespace

FieldLayout field_layout(double width, double height) {
    const double across = (width - kMargin) / kFieldColumns;
    const double down = (height - kMargin) / kFieldRows;
    double cell = std::isnan(down) ? across : std::min(across, down);
    cell = std::clamp(std::isnan(cell) ? 0.0 : cell, 0.0, kLargestCell);
    return {.cell = cell, .x0 = (width - kFieldColumns * cell) / 2, .y0 = (height - kFieldRows * cell) / 2};
}

std::optional<std::size_t> hole_at(double width, double height, double x, double y) {
    const FieldLayout layout = field_layout(width, height);
    if (!(layout.cell > 0)) return std::nullopt;
    for (std::size_t hole = 0; hole < kHoles; ++hole) {
        const double left = layout.x0 + HOLES[hole].x * layout.cell;
        const double top = layout.y0 + HOLES[hole].y * layout.cell;
        if (left <= x && x < left + layout.cell && top <= y && y < top + layout.cell) return hole;
    }
    return std::nullopt;
}

double mole_size(const Match& match, std::size_t hole, double cell) {
    if (hole >= kHoles || match.cells[hole] == 0 || match.countdown > 0) return 0;
    const double age = match.mole_age[hole];
    const double grow = std::clamp(age / kGrowTime, 0.0, 1.0);
    const double shrink = std::clamp((kLifetime - age) / kShrinkTime, 0.0, 1.0);
    return cell * grow * shrink * kMoleShare;
}

namespace {

// A hole's pit, then its mole when one is up: the images turned by `angle` about the hole's centre.
void draw_pit_or_mole(canvas::Painter& painter, const qel_core::image::Image& sheet, double cell, const Match& match,
                      std::size_t hole, double cx, double cy, double angle, bool pit) {
    const double side = pit ? kPitShare * cell : mole_size(match, hole, cell);
    if (!pit && !(side > 0)) return;
    canvas::save(painter);
    canvas::transform(painter, std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), cx, cy);
    const double frame = pit ? 0 : kFrame * match.cells[hole];
    canvas::draw_image_part(painter, sheet, {frame, 0, kFrame, kFrame}, {-side / 2, -side / 2, side, side});
    canvas::restore(painter);
}

double hole_angle(std::size_t hole) { return HOLES[hole].turns_left ? -std::numbers::pi / 2 : std::numbers::pi / 2; }

}  // namespace

void draw_hole(canvas::Painter& painter, const qel_core::image::Image& sheet, double cell, const Match& match,
               std::size_t hole, double cx, double cy, double angle) {
    canvas::save(painter);
    canvas::transform(painter, std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), cx, cy);
    const double pit = kPitShare * cell;
    canvas::draw_image_part(painter, sheet, {0, 0, kFrame, kFrame}, {-pit / 2, -pit / 2, pit, pit});
    if (const double side = mole_size(match, hole, cell); side > 0) {
        const double frame = kFrame * match.cells[hole];
        canvas::draw_image_part(painter, sheet, {frame, 0, kFrame, kFrame}, {-side / 2, -side / 2, side, side});
    }
    canvas::restore(painter);
}

void draw_field(canvas::Painter& painter, const Match& match, const FieldMarks& marks,
                const std::optional<qel_core::image::Image>& sheet, double width, double height) {
    const FieldLayout layout = field_layout(width, height);
    const double s = layout.cell;
    if (s < kSmallestDrawnCell) return;
    // The ground and the empty pits stay the same all match while the moles come and go: the canvas
    // keeps their picture. A hole's mole, puff and cursor stay within its own cell, clear of every
    // other pit, so the pits drawn first show as they would under each hole's mole in turn.
    canvas::begin_layer(painter, canvas::Rect{0, 0, width, height});
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kGround);
    for (const Speck& speck : SPECKS) {
        canvas::fill(painter,
                     canvas::Shape::ellipse(layout.x0 + speck.x * s, layout.y0 + speck.y * s, speck.d * s, speck.d * s),
                     kSpeck);
    }
    for (std::size_t hole = 0; hole < kHoles && sheet; ++hole) {
        draw_pit_or_mole(painter, *sheet, s, match, hole, layout.x0 + HOLES[hole].x * s + s / 2,
                         layout.y0 + HOLES[hole].y * s + s / 2, hole_angle(hole), true);
    }
    canvas::end_layer(painter);
    for (std::size_t hole = 0; hole < kHoles; ++hole) {
        const double left = layout.x0 + HOLES[hole].x * s;
        const double top = layout.y0 + HOLES[hole].y * s;
        const double cx = left + s / 2;
        const double cy = top + s / 2;
        // A mole fully up keeps its size most of its life: each hole's mole is a layer the canvas
        // keeps while it stays so, and paints anew only while the mole grows or sinks.
        if (sheet) {
            canvas::begin_layer(painter, canvas::Rect{left, top, s, s});
            draw_pit_or_mole(painter, *sheet, s, match, hole, cx, cy, hole_angle(hole), false);
            canvas::end_layer(painter);
        }
        const double puff = marks.puffs[hole];
        if (puff > 0 && !marks.reduce_motion) {
            const double spread = 1 - puff;
            const double distance = (0.17 + 0.4 * spread) * s;
            const double radius = (0.03 + 0.03 * puff) * s;
            const double sink = 0.18 * s * spread * spread;
            for (int k = 0; k < kPuffParticles; ++k) {
                const double theta = static_cast<double>(hole) + k * 2 * std::numbers::pi / kPuffParticles;
                gamekit::fill_circle(painter, canvas::with_alpha(kPuff, puff), cx + distance * std::cos(theta),
                                     cy + distance * std::sin(theta) + sink, radius);
            }
        }
        if (marks.keyboard && hole == marks.cursor) {
            canvas::stroke(painter, canvas::Shape::rounded_rect(8, left + 2, top + 2, s - 4, s - 4), kCursorFrame,
                           canvas::stroke_style(2));
        }
    }
    if (match.countdown > 0) {
        const std::string number = qel_localization_ui::resolve(count_text(shown_seconds(match.countdown)));
        gamekit::draw_centered_text(painter, number, kCountdownColour, width / 2, height / 2, kCountdownSize);
    }
}

void draw_canvas(canvas::Painter& painter, const Match& match, const FieldMarks& marks,
                 const std::optional<qel_core::image::Image>& sheet, double celebration, double width, double height) {
    draw_field(painter, match, marks, sheet, width, height);
    if (match.finished) {
        const std::vector<std::size_t> winners = match.leaders();
        gamekit::draw_celebration(painter, winners, width, height, celebration);
    }
}

void draw_home_tile(canvas::Painter& painter, const std::optional<qel_core::image::Image>& banner, double width,
                    double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kTileGround);
    if (banner) canvas::draw_image(painter, *banner, {0, 0, width, height});
}

}  // namespace moles
