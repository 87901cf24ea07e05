#include "tictactoe/draw.hpp"

#include <algorithm>
#include <cmath>

#include "gamekit/canvas.hpp"
#include "gamekit/frame_step.hpp"

namespace tictactoe {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr Rgba kGrid{0, 0, 0, 1};
constexpr Rgba kWinningLine{1, 1, 1, 1};
// The grid's lines are this fraction of a cell wide, centred on the cell borders.
constexpr double kGridWidth = 0.14;

canvas::StrokeStyle line_width(double width) { return canvas::stroke_style(width); }

}  // namespace

std::optional<std::size_t> BoardGeometry::hit(double x, double y) const {
    if (!(cell > 0)) return std::nullopt;
    for (std::size_t i = 0; i < 9; ++i) {
        double left = x0 + static_cast<double>(i % 3) * cell;
        double top = y0 + static_cast<double>(i / 3) * cell;
        if (left <= x && x < left + cell && top <= y && y < top + cell) return i;
    }
    return std::nullopt;
}

BoardGeometry board_geometry(double width, double height) {
    double by_width = 0.66 * width / 3.0;
    double by_height = (height - 12.0) / 3.0;
    double cell = std::isnan(by_height) ? by_width : std::min(by_width, by_height);
    // A width that is not a number leaves no board at all.
    if (std::isnan(cell)) cell = 0;
    cell = std::clamp(cell, 0.0, kMaxCell);
    return BoardGeometry{cell, (width - 3 * cell) / 2, (height - 3 * cell) / 2};
}

std::size_t moved_selection(std::size_t selection, Arrow arrow) {
    std::size_t s = selection % 9;
    switch (arrow) {
        case Arrow::Left:
            return (s + 8) % 9;
        case Arrow::Right:
            return (s + 1) % 9;
        case Arrow::Up:
            return (s + 6) % 9;
        case Arrow::Down:
            return (s + 3) % 9;
    }
    return s;
}

void grow_marks(std::array<double, 9>& mark_scale, const Cells& cells, double dt) {
    if (!(dt > 0)) return;
    double limit = 5.0 * gamekit::frame_step(dt);
    for (std::size_t i = 0; i < 9; ++i) {
        double target = cells[i] != kEmpty ? 1.0 : 0.0;
        mark_scale[i] += std::clamp(target - mark_scale[i], -limit, limit);
    }
}

bool marks_growing(const std::array<double, 9>& mark_scale, const Cells& cells) {
    for (std::size_t i = 0; i < 9; ++i) {
        double target = cells[i] != kEmpty ? 1.0 : 0.0;
        if (std::abs(target - mark_scale[i]) > 0.001) return true;
    }
    return false;
}

canvas::Rect highlight_rect(const BoardGeometry& g, std::size_t cell) {
    // The grid is drawn over the highlight: kept clear of the half of each line that falls into the
    // cell, the ring shows on every cell, the centre one (grid on all four sides) included.
    const double inset = kGridWidth * g.cell / 2 + kHighlightWidth;
    const double side = std::max(0.0, g.cell - 2 * inset);
    return {g.x0 + static_cast<double>(cell % 3) * g.cell + inset,
            g.y0 + static_cast<double>(cell / 3) * g.cell + inset, side, side};
}

void draw_board(canvas::Painter& painter, const Match& match, bool selection_visible, std::size_t selection,
                const std::array<double, 9>& mark_scale, const MarkImages& marks, double width, double height) {
    BoardGeometry g = board_geometry(width, height);
    if (g.cell < kMinPaintedCell) return;
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height),
                 match.turn == 0 ? kCrossTurnBackground : kRingTurnBackground);
    for (std::size_t i = 0; i < 9; ++i) {
        std::uint8_t value = match.cells[i];
        if ((value == kCross || value == kRing) && marks) {
            if (std::optional<qel_core::image::Image> image = marks(value - 1u, kMarkSize * g.cell)) {
                double s = mark_scale[i] * kMarkSize * g.cell;
                canvas::draw_image(painter, *image, canvas::Rect{g.centre_x(i) - s / 2, g.centre_y(i) - s / 2, s, s});
            }
        }
        if (selection_visible && selection == i) {
            const canvas::Rect ring = highlight_rect(g, i);
            canvas::stroke(painter, canvas::Shape::rounded_rect(8, ring.x, ring.y, ring.width, ring.height), kHighlight,
                           line_width(kHighlightWidth));
        }
    }
    canvas::StrokeStyle grid = line_width(kGridWidth * g.cell);
    for (int k = 1; k <= 2; ++k) {
        double at = k * g.cell;
        canvas::stroke(painter, canvas::Shape::line(g.x0 + at, g.y0, g.x0 + at, g.y0 + 3 * g.cell), kGrid, grid);
        canvas::stroke(painter, canvas::Shape::line(g.x0, g.y0 + at, g.x0 + 3 * g.cell, g.y0 + at), kGrid, grid);
    }
    if (auto line = match.winning_line()) {
        canvas::stroke(painter,
                       canvas::Shape::line(g.centre_x(line->first), g.centre_y(line->first), g.centre_x(line->second),
                                           g.centre_y(line->second)),
                       kWinningLine, line_width(0.09 * g.cell));
    }
}

void paint_board(canvas::Painter& painter, const Match& match, bool selection_visible, std::size_t selection,
                 const std::array<double, 9>& mark_scale, const MarkImages& marks, double end_clock, double width,
                 double height) {
    draw_board(painter, match, selection_visible, selection, mark_scale, marks, width, height);
    if (match.finished) gamekit::draw_celebration(painter, match.winners(), width, height, end_clock);
}

void draw_home_tile(canvas::Painter& painter, const std::optional<qel_core::image::Image>& banner, double width,
                    double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kTileBackground);
    if (banner) canvas::draw_image(painter, *banner, canvas::Rect{0, 0, width, height});
}

}  // namespace tictactoe
