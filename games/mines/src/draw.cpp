#include "mines/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "gamekit/canvas.hpp"

namespace mines {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;
using canvas::with_alpha;

constexpr Rgba kBackground = rgb(16, 20, 34);
constexpr Rgba kPanel = rgb(23, 28, 46);
constexpr Rgba kOpen = rgb(26, 32, 51);
constexpr Rgba kOpenBorder{1, 1, 1, 0.05};
constexpr Rgba kCovered = rgb(43, 52, 79);
constexpr Rgba kHighlight = rgb(56, 67, 99);
constexpr Rgba kExploded{0.82, 0.2, 0.24, 1};
constexpr Rgba kMine{0.04, 0.05, 0.09, 1};
constexpr Rgba kShine{1, 1, 1, 0.55};
constexpr Rgba kCross{1, 0.4, 0.4, 0.95};
constexpr Rgba kCursor{0.55, 0.8, 1.0, 0.95};
constexpr Rgba kPole{1, 1, 1, 0.75};
constexpr Rgba kCloth{0.93, 0.31, 0.34, 1.0};
constexpr Rgba kWrongCloth{0.6, 0.6, 0.65, 0.9};
constexpr Rgba kFlagModeOn{0.93, 0.31, 0.34, 0.22};
constexpr Rgba kFlagModeOff = rgb(16, 20, 34, 0.45);

constexpr std::array<Rgba, 8> kNumbers = {
    rgb(91, 168, 255), rgb(74, 222, 128), rgb(255, 123, 107), rgb(192, 132, 252),
    rgb(251, 191, 36), rgb(34, 211, 238), rgb(241, 245, 249), rgb(148, 163, 184),
};

constexpr double kShakeTime = 0.45;
constexpr double kRingTime = 0.6;

canvas::StrokeStyle line(double width) { return canvas::stroke_style(width); }

// The covered look: body, a lighter band along the top 30 %, the body again below it.
void fill_covered(canvas::Painter& painter, double r, double x, double y, double e) {
    canvas::fill(painter, canvas::Shape::rounded_rect(r, x, y, e, e), kCovered);
    canvas::fill(painter, canvas::Shape::rounded_rect(r, x, y, e, 0.42 * e), kHighlight);
    canvas::fill(painter, canvas::Shape::rounded_rect(r, x, y + 0.3 * e, e, 0.7 * e), kCovered);
}

void draw_number(canvas::Painter& painter, std::uint32_t n, double cx, double cy, double size, double alpha) {
    gamekit::draw_centered_text(painter, std::to_string(n), with_alpha(number_colour(n), alpha), cx, cy, size,
                                canvas::FontWeight::Black);
}

// Where a cell's square lies and how it is rounded, as every part of the cell is drawn.
struct CellBox {
    double u, v, x, y, r;
    static CellBox of(const Layout& layout, std::uint64_t cols, std::uint64_t cell) {
        const double c = layout.cell;
        const double u = std::fmin(3, std::fmax(0.7, 0.06 * c));
        return CellBox{u, c - 2 * u, layout.x + static_cast<double>(cell % cols) * c + u,
                       layout.y + static_cast<double>(cell / cols) * c + u, std::fmin(8, std::fmax(2, 0.16 * c))};
    }
};

// How a cell at rest shows its body: open (a mine shown after a loss too), covered, or pressed down.
enum class Body { Open, Covered, Pressed };

Body body_of(const Board& board, std::uint64_t cell, const BoardView& view) {
    const CellState state = board.state[cell];
    const bool show_mine = board.exploded.has_value() && board.mine[cell] != 0 && state != CellState::Flagged;
    if (state == CellState::Revealed || show_mine) return Body::Open;
    return view.pressed == cell ? Body::Pressed : Body::Covered;
}

void draw_cell_parts(canvas::Painter& painter, const Board& board, const CellMotion& motion, const Layout& layout,
                     std::uint64_t cell, const BoardView& view, bool with_body, bool at_origin = false);

// The cells in motion, drawn over the board's layer, and the explosion's ring and sparks over all.
template <class Moving>
void draw_moving_cells(canvas::Painter& painter, const Board& board, const std::vector<CellMotion>& motion,
                       const Layout& layout, const BoardView& view, const Moving& moving);
void draw_board_effects(canvas::Painter& painter, const Layout& layout, const Board& board, const Effects& effects);

// Whether every cell's square lies on whole units, as on a board at its largest cells.
bool cells_on_whole_units(const Layout& layout, const Board& board) {
    if (board.cells() == 0) return false;
    const CellBox box = CellBox::of(layout, board.cols, 0);
    auto whole = [](double value) { return value == std::floor(value); };
    return whole(box.x) && whole(box.y) && whole(layout.cell) && whole(box.v);
}

}  // namespace

Rgba number_colour(std::uint32_t count) { return kNumbers[std::clamp<std::uint32_t>(count, 1, 8) - 1]; }

Layout paint_board(canvas::Painter& painter, double width, double height, const Board& board, const Effects& effects,
                   const BoardView& view) {
    Layout layout = Layout::of(width, height, board.cols, board.rows);
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kBackground);
    double dx = 0;
    double dy = 0;
    if (effects.explosion && effects.explosion->age < kShakeTime) {
        double t = effects.explosion->age;
        double k = 1 - t / kShakeTime;
        // Whole units, so that the board moves by whole pixels and the canvas shows its kept
        // picture moved rather than painting every cell again in each frame of the shake.
        dx = std::round(k * 7 * std::sin(46 * t));
        dy = std::round(k * 5 * std::cos(46 * t * 1.7));
    }
    draw_board(painter, dx, dy, layout, board, effects, view);
    return layout;
}

void draw_board(canvas::Painter& painter, double dx, double dy, const Layout& layout, const Board& board,
                const Effects& effects, const BoardView& view) {
    const double c = layout.cell;
    canvas::save(painter);
    canvas::transform(painter, 1, 0, 0, 1, dx, dy);
    const double panel_width = c * static_cast<double>(board.cols) + 10;
    const double panel_height = c * static_cast<double>(board.rows) + 10;
    const std::vector<CellMotion> motion = effects.motion_by_cell(board.cells());
    auto moving = [&](std::uint64_t cell) { return motion[cell].opening.has_value() || motion[cell].flag < 1; };
    // The panel and the cells at rest stay the same while others open or take a flag: the canvas
    // keeps their picture, and while the board shakes shows it moved, as the shake's offset lies in
    // the transformation outside the layer. Each cell draws within its own square, so those in
    // motion drawn after the rest show as they would in turn.
    canvas::begin_layer(painter, canvas::Rect{layout.x - 6, layout.y - 6, panel_width + 2, panel_height + 2});
    canvas::fill(painter, canvas::Shape::rounded_rect(10, layout.x - 5, layout.y - 5, panel_width, panel_height),
                 kPanel);
    // The bodies of the cells at rest, open and covered, each look one command over every cell that
    // shows it: cells lie apart, so the canvas fills each look's squares at once, the same pixels
    // as square by square. What lies on a body (a number, a mine, a flag, the cursor) follows.
    if (cells_on_whole_units(layout, board)) {
        // Each cell at rest is then a layer of the board's, drawn at its own corner: the cells that
        // look alike (covered, flagged, open with the same count) show one kept picture, so a
        // reveal that paints the board anew lays those pictures rather than filling every cell.
        for (std::uint64_t cell = 0; cell < board.cells(); ++cell) {
            if (moving(cell)) continue;
            const CellBox box = CellBox::of(layout, board.cols, cell);
            gamekit::draw_layer_at(painter, box.x, box.y, canvas::Rect{-2, -2, box.v + 4, box.v + 4}, [&] {
                draw_cell_parts(painter, board, motion[cell], layout, cell, view, true, true);
            });
        }
        canvas::end_layer(painter);
        draw_moving_cells(painter, board, motion, layout, view, moving);
        draw_board_effects(painter, layout, board, effects);
        canvas::restore(painter);
        return;
    }
    std::vector<canvas::Point> open, covered;
    for (std::uint64_t cell = 0; cell < board.cells(); ++cell) {
        if (moving(cell)) continue;
        const CellBox box = CellBox::of(layout, board.cols, cell);
        switch (body_of(board, cell, view)) {
            case Body::Open:
                open.push_back({box.x, box.y});
                break;
            case Body::Covered:
                covered.push_back({box.x, box.y});
                break;
            case Body::Pressed:
                break;
        }
    }
    if (board.cells() != 0) {
        const CellBox box = CellBox::of(layout, board.cols, 0);
        const double r = box.r, v = box.v;
        // The open cells' borders too: each lies on its own cell alone, and nothing of any cell
        // reaches another's, so they are all stroked at once ahead of what lies on the cells.
        std::vector<canvas::Point> bordered = open;
        canvas::repeat(painter, canvas::Shape::rounded_rect(r, 0, 0, v, v), std::move(open), std::nullopt, kOpen);
        canvas::repeat(painter, canvas::Shape::rounded_rect(r, 0, 0, v, v), std::move(bordered), line(1), kOpenBorder);
        canvas::repeat(painter, canvas::Shape::rounded_rect(r, 0, 0, v, v), covered, std::nullopt, kCovered);
        canvas::repeat(painter, canvas::Shape::rounded_rect(r, 0, 0, v, 0.42 * v), covered, std::nullopt, kHighlight);
        canvas::repeat(painter, canvas::Shape::rounded_rect(r, 0, 0.3 * v, v, 0.7 * v), std::move(covered),
                       std::nullopt, kCovered);
    }
    for (std::uint64_t cell = 0; cell < board.cells(); ++cell) {
        if (!moving(cell)) draw_cell_parts(painter, board, motion[cell], layout, cell, view, false);
    }
    canvas::end_layer(painter);
    draw_moving_cells(painter, board, motion, layout, view, moving);
    draw_board_effects(painter, layout, board, effects);
    canvas::restore(painter);
}

namespace {

template <class Moving>
void draw_moving_cells(canvas::Painter& painter, const Board& board, const std::vector<CellMotion>& motion,
                       const Layout& layout, const BoardView& view, const Moving& moving) {
    for (std::uint64_t cell = 0; cell < board.cells(); ++cell) {
        if (moving(cell)) draw_cell(painter, board, motion[cell], layout, cell, view);
    }
}

void draw_board_effects(canvas::Painter& painter, const Layout& layout, const Board& board, const Effects& effects) {
    const double c = layout.cell;
    if (effects.explosion && effects.explosion->age < kRingTime && board.cols != 0) {
        double age = effects.explosion->age;
        std::uint64_t x = effects.explosion->cell;
        double cx = layout.x + c * static_cast<double>(x % board.cols) + c / 2;
        double cy = layout.y + c * static_cast<double>(x / board.cols) + c / 2;
        double radius = c * (6 * age + 0.5);
        double fade = (1 - age / kRingTime) * (1 - age / kRingTime);
        canvas::stroke(painter, canvas::Shape::ellipse(cx - radius, cy - radius, 2 * radius, 2 * radius),
                       Rgba{1, 0.55, 0.25, fade}, line(3));
    }
    for (const Particle& p : effects.particles) {
        double l = std::clamp(1 - p.age / p.life, 0.0, 1.0);
        gamekit::fill_circle(painter, with_alpha(p.colour, l), p.x, p.y, 2 * l + 2);
    }
}

}  // namespace

void draw_cell(canvas::Painter& painter, const Board& board, const CellMotion& motion, const Layout& layout,
               std::uint64_t cell, const BoardView& view) {
    draw_cell_parts(painter, board, motion, layout, cell, view, true);
}

namespace {

// The cell, or with `with_body` false what lies on its open or covered body alone, an open cell's
// border left out too (a pressed cell, drawn whole either way).
void draw_cell_parts(canvas::Painter& painter, const Board& board, const CellMotion& motion, const Layout& layout,
                     std::uint64_t cell, const BoardView& view, bool with_body, bool at_origin) {
    const double c = layout.cell;
    CellBox box = CellBox::of(layout, board.cols, cell);
    if (at_origin) box.x = box.y = 0;
    const double v = box.v;
    const double x = box.x;
    const double y = box.y;
    const double cx = x + v / 2;
    const double cy = y + v / 2;
    const double r = box.r;
    const CellState state = board.state[cell];
    const bool is_mine = board.mine[cell] != 0;
    const bool lost = board.exploded.has_value();
    const bool show_mine = lost && is_mine && state != CellState::Flagged;
    const bool wrong_flag = lost && !is_mine && state == CellState::Flagged;

    if (state == CellState::Revealed || show_mine) {
        if (with_body) {
            canvas::fill(painter, canvas::Shape::rounded_rect(r, x, y, v, v), kOpen);
            canvas::stroke(painter, canvas::Shape::rounded_rect(r, x, y, v, v), kOpenBorder, line(1));
        }
        if (show_mine || (is_mine && state == CellState::Revealed)) {
            if (board.exploded == cell) canvas::fill(painter, canvas::Shape::rounded_rect(r, x, y, v, v), kExploded);
            draw_mine(painter, cx, cy, c);
        } else {
            const std::optional<double>& progress = motion.opening;
            if (board.adjacent[cell] != 0) {
                double f = 1;
                double s = 1;
                if (progress) {
                    double q = std::clamp(*progress, 0.0, 1.0);
                    f = 1 - (1 - q) * (1 - q);
                    s = 0.4 * f + 0.6;
                }
                draw_number(painter, board.adjacent[cell], cx, cy, 0.56 * c * s, f);
            }
            if (progress) {
                double q = std::clamp(*progress, 0.0, 1.0);
                double k = (1 - q) * (1 - q);
                double side = v * k;
                canvas::fill(painter,
                             canvas::Shape::rounded_rect(std::fmax(k, 0.2) * r, x + (v - side) / 2, y + (v - side) / 2,
                                                         side, side),
                             with_alpha(kCovered, k));
            }
        }
    } else {
        const bool pressed = view.pressed == cell;
        const double e = pressed ? 0.94 * v : v;
        const double px = x + (v - e) / 2;
        const double py = y + (v - e) / 2;
        if (pressed) {
            canvas::fill(painter, canvas::Shape::rounded_rect(r, px, py, e, e), kOpen);
        } else if (with_body) {
            fill_covered(painter, r, px, py, e);
        }
        if (state == CellState::Flagged) draw_flag(painter, wrong_flag, cx, cy, c, motion.flag);
    }
    if (view.cursor == cell) canvas::stroke(painter, canvas::Shape::rounded_rect(r, x, y, v, v), kCursor, line(2));
}

}  // namespace

void draw_flag(canvas::Painter& painter, bool wrong, double cx, double cy, double c, double progress) {
    double q = 1 - std::clamp(progress, 0.0, 1.0);
    double e = 1 - q * q;
    double s = 0.34 * c * (0.7 + 0.3 * e);
    double a = 0.5 * q * q;
    double cos_a = std::cos(a);
    double sin_a = std::sin(a);
    draw_flag_shape(painter,
                    Transform{cos_a, sin_a, -sin_a, cos_a, cx - cx * cos_a + cy * sin_a, cy - cx * sin_a - cy * cos_a},
                    cx, cy, s, wrong);
    if (wrong) gamekit::draw_cross_glyph(painter, kCross, cx, cy, 0.3 * c);
}

void draw_flag_shape(canvas::Painter& painter, const Transform& t, double cx, double cy, double s, bool wrong) {
    canvas::save(painter);
    canvas::transform(painter, t.a, t.b, t.c, t.d, t.e, t.f);
    canvas::fill(painter, canvas::Shape::rect(cx - 0.08 * s, cy - s, 0.16 * s, 1.9 * s), kPole);
    canvas::fill(painter, canvas::Shape::rect(cx - 0.5 * s, cy + 0.75 * s, s, 0.2 * s), kPole);
    canvas::fill(painter,
                 canvas::Shape::path(canvas::Path{}
                                         .move_to(cx + 0.08 * s, cy - s)
                                         .line_to(cx + 1.08 * s, cy - 0.55 * s)
                                         .line_to(cx + 0.08 * s, cy - 0.1 * s)
                                         .close()),
                 wrong ? kWrongCloth : kCloth);
    canvas::restore(painter);
}

void draw_mine(canvas::Painter& painter, double cx, double cy, double c) {
    const double radius = 0.24 * c;
    canvas::StrokeStyle spike = line(std::fmax(0.07 * c, 1.2));
    for (int step = 0; step < 8; ++step) {
        double angle = step * std::numbers::pi / 4;
        double ux = std::cos(angle);
        double uy = std::sin(angle);
        canvas::stroke(painter,
                       canvas::Shape::line(cx + 0.7 * radius * ux, cy + 0.7 * radius * uy, cx + 1.6 * radius * ux,
                                           cy + 1.6 * radius * uy),
                       kMine, spike);
    }
    gamekit::fill_circle(painter, kMine, cx, cy, radius);
    canvas::fill(painter, canvas::Shape::ellipse(cx - 0.6 * radius, cy - 0.6 * radius, 0.48 * radius, 0.48 * radius),
                 kShine);
}

void paint_flag_icon(canvas::Painter& painter, double width, double height, bool flag_mode) {
    canvas::Shape plate = canvas::Shape::rounded_rect(10, 2, 2, width - 4, height - 4);
    if (flag_mode) canvas::fill(painter, plate, kFlagModeOn);
    draw_flag(painter, false, width / 2 - 4.8, height / 2, 48, 1);
    if (!flag_mode) canvas::fill(painter, plate, kFlagModeOff);
}

void draw_home_tile(canvas::Painter& painter, double width, double height) {
    struct Open {
        int col, row;
        std::uint32_t number;
    };
    constexpr std::array<Open, 10> kOpenCells = {
        {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {0, 1, 0}, {1, 1, 1}, {0, 2, 0}, {1, 2, 2}, {2, 2, 3}, {0, 3, 1}, {1, 3, 2}}};
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kBackground);
    double side = std::isnan(height) ? width : std::fmin(width, height);
    double c = std::fmax(1, (side - 16) / 5);
    if (std::isnan(c)) c = 1;
    double ox = (width - 5 * c) / 2;
    double oy = (height - 5 * c) / 2;
    canvas::fill(painter, canvas::Shape::rounded_rect(10, ox - 5, oy - 5, 5 * c + 10, 5 * c + 10), kPanel);
    double inset = 0.07 * c;
    double s = c - 2 * inset;
    double r = 0.16 * c;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            double x = ox + col * c + inset;
            double y = oy + row * c + inset;
            double cx = x + s / 2;
            double cy = y + s / 2;
            const Open* open = std::find_if(kOpenCells.begin(), kOpenCells.end(),
                                            [&](const Open& o) { return o.col == col && o.row == row; });
            if (open != kOpenCells.end()) {
                canvas::fill(painter, canvas::Shape::rounded_rect(r, x, y, s, s), kOpen);
                if (open->number != 0) draw_number(painter, open->number, cx, cy, 0.56 * c, 1);
                continue;
            }
            fill_covered(painter, r, x, y, s);
            if ((col == 3 && row == 1) || (col == 4 && row == 3)) draw_flag(painter, false, cx, cy, c, 1);
            if (col == 3 && row == 3) draw_mine(painter, cx, cy, c);
        }
    }
}

}  // namespace mines
