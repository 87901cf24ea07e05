#include "blockblast/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "qel/panic.hpp"

namespace blockblast {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::with_alpha;

// clang-format off
constexpr std::array<BlockShades, 8> kShades = {{
    {{0.66, 0.14, 0.18, 1}, {1.0, 0.52, 0.54, 1}, {0.96, 0.3, 0.33, 1}},
    {{0.72, 0.36, 0.08, 1}, {1.0, 0.74, 0.45, 1}, {1.0, 0.58, 0.2, 1}},
    {{0.74, 0.56, 0.06, 1}, {1.0, 0.92, 0.52, 1}, {1.0, 0.82, 0.22, 1}},
    {{0.16, 0.56, 0.24, 1}, {0.56, 0.93, 0.62, 1}, {0.33, 0.83, 0.42, 1}},
    {{0.08, 0.5, 0.7, 1}, {0.5, 0.9, 1.0, 1}, {0.22, 0.78, 0.95, 1}},
    {{0.18, 0.26, 0.74, 1}, {0.56, 0.65, 1.0, 1}, {0.33, 0.45, 1.0, 1}},
    {{0.44, 0.2, 0.74, 1}, {0.82, 0.62, 1.0, 1}, {0.68, 0.4, 1.0, 1}},
    {{0.72, 0.2, 0.46, 1}, {1.0, 0.62, 0.83, 1}, {1.0, 0.4, 0.7, 1}},
}};
constexpr std::array<Rgba, 7> kLevelColours = {{
    {1, 1, 1, 1}, {1, 1, 1, 1}, {0.4, 0.88, 1, 1}, {1, 0.86, 0.25, 1},
    {1, 0.6, 0.2, 1}, {1, 0.42, 0.74, 1}, {1, 0.84, 0.3, 1},
}};
// clang-format on
constexpr std::array<double, 7> kPopupSizes = {17, 20, 23, 26, 30, 34, 40};
constexpr std::array<double, 7> kPraiseSizes = {28, 28, 32, 36, 42, 48, 52};

constexpr Rgba kBoardPanel{0.1, 0.11, 0.24, 1};
constexpr Rgba kEmptyCell{1, 1, 1, 0.055};
constexpr Rgba kMisfit{1, 0.35, 0.35, 0.9};
constexpr Rgba kDim{0.04, 0.04, 0.1, 1};
constexpr Rgba kAmber{1.0, 0.72, 0.3, 1.0};

canvas::StrokeStyle line(double width) { return canvas::stroke_style(width); }

canvas::LinearGradient vertical(Rgba top, Rgba bottom) {
    canvas::LinearGradient paint;
    paint.stops = {canvas::GradientStop{0, canvas::Color::literal(top)},
                   canvas::GradientStop{1, canvas::Color::literal(bottom)}};
    paint.start_x = 0.5;
    paint.start_y = 0;
    paint.end_x = 0.5;
    paint.end_y = 1;
    return paint;
}

void apply(Painter& painter, const Transform& t) { canvas::transform(painter, t.a, t.b, t.c, t.d, t.e, t.f); }

// The overshooting ease (back-out) on v from −1 to 0: 1 + 2.70158 v³ + 1.70158 v².
double bounce(double v) { return 1 + 2.70158 * v * v * v + 1.70158 * v * v; }

void text_command(Painter& painter, std::string_view text, Rgba colour, double x, double y, double size) {
    canvas::CanvasTextStyle style;
    style.weight = canvas::FontWeight::Black;
    style.color = canvas::Color::literal(colour);
    style.size = size;
    style.horizontal_alignment = canvas::HorizontalTextAlignment::Center;
    style.vertical_alignment = canvas::VerticalTextAlignment::Middle;
    canvas::draw_text(painter, text, style, x, y);
}

// A rounded square inset in the cell at (x, y).
canvas::Shape cell_square(double x, double y, double c, double radius) {
    const double v = 0.05 * c;
    return canvas::Shape::rounded_rect(radius, x + v, y + v, c - 2 * v, c - 2 * v);
}

bool in(const std::vector<std::uint32_t>& list, std::uint32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void draw_piece_blocks(Painter& painter, const Piece& piece, Origin at, double opacity) {
    for (const Offset& o : SHAPES[piece.shape].cells()) {
        draw_block(painter, piece.colour, at.x + o.column * at.cell, at.y + o.row * at.cell, at.cell, opacity, 1);
    }
}

void draw_board(Painter& painter, const BoardView& view, const Layout& l) {
    const double c = l.cell;
    const double bx = l.board_x;
    const double by = l.board_y;
    const Game& game = view.game;
    const double frame = 0.14 * c;
    const canvas::Shape panel =
        canvas::Shape::rounded_rect(0.32 * c, bx - frame, by - frame, l.board + 2 * frame, l.board + 2 * frame);
    // The panel and its cells change with a placement, a clear or a move of the preview alone: the
    // canvas keeps them while the tray, the pulsing veil and the effects move over them.
    constexpr double kOutline = 2;
    canvas::begin_layer(painter, canvas::Rect{bx - frame - kOutline, by - frame - kOutline,
                                              l.board + 2 * (frame + kOutline), l.board + 2 * (frame + kOutline)});
    canvas::fill(painter, panel, kBoardPanel);
    canvas::stroke(painter, panel, Rgba{1, 1, 1, 0.1}, line(1.5));

    const bool previewing = view.hold != Hold::None && view.preview_valid && view.held_slot < kSlots &&
                            game.tray[view.held_slot].has_value();
    Lines lit;
    if (previewing) lit = game.preview_clears(view.held_slot, view.preview_row, view.preview_col);
    auto lit_cell = [&](std::uint32_t cell) { return in(lit.rows, cell / kSide) || in(lit.columns, cell % kSide); };

    for (std::uint32_t cell = 0; cell < kCells; ++cell) {
        const double x = bx + (cell % kSide) * c;
        const double y = by + (cell / kSide) * c;
        if (game.grid[cell].filled != 0) {
            std::uint8_t colour = game.grid[cell].colour;
            if (previewing && lit_cell(cell)) colour = game.tray[view.held_slot]->colour;
            double scale = 1;
            for (const Pop& pop : view.pops) {
                if (pop.cell != cell) continue;
                const double n = std::clamp(pop.t / kPopTime, 0.0, 1.0);
                scale = 1 + std::cos(3 * std::numbers::pi * n) * (1 - n) * (1 - n) * 0.16;
            }
            draw_block(painter, colour, x, y, c, 1, scale);
        } else {
            canvas::fill(painter, cell_square(x, y, c, 0.16 * c), kEmptyCell);
        }
    }

    if (previewing) {
        const Piece& piece = *game.tray[view.held_slot];
        draw_piece_blocks(painter, piece, Origin{bx + view.preview_col * c, by + view.preview_row * c, c}, 0.42);
    }
    canvas::end_layer(painter);
    if (previewing) {
        const Rgba veil{1, 1, 1, 0.1 + 0.08 * std::sin(8 * view.elapsed)};
        for (std::uint32_t cell = 0; cell < kCells; ++cell) {
            if (lit_cell(cell)) {
                canvas::fill(painter, cell_square(bx + (cell % kSide) * c, by + (cell / kSide) * c, c, 0.16 * c), veil);
            }
        }
    }

    if (view.hold == Hold::Keyboard && !view.preview_valid && view.held_slot < kSlots && game.tray[view.held_slot]) {
        for (const Offset& o : SHAPES[game.tray[view.held_slot]->shape].cells()) {
            const double x = bx + (view.key_col + o.column) * c;
            const double y = by + (view.key_row + o.row) * c;
            canvas::stroke(painter, cell_square(x, y, c, 0.16 * c), kMisfit, line(2));
        }
    }

    for (const Flash& flash : view.flashes) {
        const double x = bx + (flash.cell % kSide) * c;
        const double y = by + (flash.cell / kSide) * c;
        const double m = flash.t - flash.delay;
        if (m < 0.1) {
            draw_block(painter, flash.colour, x, y, c, 1, 1);
            if (m >= 0) canvas::fill(painter, cell_square(x, y, c, 0.18 * c), Rgba{1, 1, 1, (1 - m / 0.1) * 0.9});
            continue;
        }
        const double e = ease_out_cubic((m - 0.1) / 0.46);
        const double side = (1 + 1.3 * e) * c;
        const double cx = x + c / 2;
        const double cy = y + c / 2;
        canvas::stroke(painter, canvas::Shape::rounded_rect(0.2 * side, cx - side / 2, cy - side / 2, side, side),
                       with_alpha(block_shades(flash.colour).base, (1 - e) * 0.8), line(3));
        const double angle = flash.spin * 1.6 * e;
        canvas::save(painter);
        canvas::transform(painter, std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), cx, cy);
        draw_block(painter, flash.colour, -c / 2, -c / 2, c, 1 - e, 1 + 0.5 * e);
        canvas::restore(painter);
    }

    if (game.game_over) {
        const double clock = view.game_over_anim ? view.game_over_clock - 0.45 : 1.09;
        for (std::uint32_t cell = 0; cell < kCells; ++cell) {
            if (game.grid[cell].filled == 0) continue;
            const double row = cell / kSide;
            const double k = std::clamp(4 * (clock - 0.07 * (7 - row)), 0.0, 1.0);
            if (k <= 0) continue;
            canvas::fill(painter, cell_square(bx + (cell % kSide) * c, by + row * c, c, 0.18 * c),
                         with_alpha(kDim, 0.62 * k));
        }
    }
}

}  // namespace

BlockShades block_shades(std::uint8_t colour) { return kShades[colour & 7]; }

Rgba level_colour(std::uint32_t level) { return kLevelColours[std::min<std::uint32_t>(level, 6)]; }
double popup_size(std::uint32_t level) { return kPopupSizes[std::min<std::uint32_t>(level, 6)]; }
double praise_size(std::uint32_t level) { return kPraiseSizes[std::min<std::uint32_t>(level, 6)]; }

Rgba difficulty_colour(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return Rgba{0.35, 0.75, 0.45, 1};
        case Difficulty::Hard:
            return Rgba{0.9, 0.35, 0.3, 1};
        case Difficulty::Normal:
            break;
    }
    return Rgba{0.3, 0.6, 0.95, 1};
}

Transform Transform::scaled_about(double k, double cx, double cy) {
    return Transform{k, 0, 0, k, cx * (1 - k), cy * (1 - k)};
}

void draw_block(Painter& painter, std::uint8_t colour, double x, double y, double size, double opacity, double scale) {
    if (!(opacity > 0)) return;
    const double gap = std::max(0.05 * size, 0.8);
    const double q = scale * (size - 2 * gap);
    if (!(q > 0.5)) return;
    const double o = (size - q) / 2;
    const BlockShades& shades = kShades[colour & 7];
    const double r = 0.18 * q;
    canvas::fill(painter, canvas::Shape::rounded_rect(r, x + o, y + o, q, q), with_alpha(shades.dark, opacity));
    canvas::fill(painter, canvas::Shape::rounded_rect(r, x + o, y + o, q, 0.86 * q),
                 vertical(with_alpha(shades.light, opacity), with_alpha(shades.base, opacity)));
    canvas::fill(painter, canvas::Shape::rounded_rect(0.1 * q, x + o + 0.16 * q, y + o + 0.1 * q, 0.68 * q, 0.2 * q),
                 Rgba{1, 1, 1, 0.3 * opacity});
}

void draw_outlined_text(Painter& painter, std::string_view text, Rgba colour, bool glow, double x, double y,
                        double size, double opacity) {
    if (!(opacity > 0) || !(size > 0)) return;
    if (glow) {
        const Rgba halo = with_alpha(colour, 0.45 * opacity);
        const double d = 0.06 * size;
        text_command(painter, text, halo, x - d, y, size);
        text_command(painter, text, halo, x + d, y, size);
        text_command(painter, text, halo, x, y - d, size);
        text_command(painter, text, halo, x, y + d, size);
    }
    text_command(painter, text, Rgba{0, 0, 0, 0.55 * opacity}, x + 0.04 * size, y + 0.07 * size, size);
    text_command(painter, text, with_alpha(colour, opacity * colour.alpha), x, y, size);
}

void draw_tray_piece(Painter& painter, const Transform& transform, const Piece& piece, double x0, double s, double y0,
                     double opacity) {
    if (piece.shape >= kShapeCount) qel::panic("blockblast: shape " + std::to_string(piece.shape) + " out of range");
    canvas::save(painter);
    apply(painter, transform);
    draw_piece_blocks(painter, piece, Origin{x0, y0, s}, opacity);
    canvas::restore(painter);
}

void draw_praise_label(Painter& painter, const Transform& transform, const Praise& praise, double size, Rgba colour,
                       double opacity) {
    canvas::save(painter);
    apply(painter, transform);
    draw_outlined_text(painter, praise.text, colour, true, 0, 0, size, opacity);
    if (praise.subtitle)
        draw_outlined_text(painter, *praise.subtitle, kAmber, false, 0, 0.95 * size, 0.55 * size, opacity);
    canvas::restore(painter);
}

void paint_board(Painter& painter, const BoardView& view) { paint_board(painter, view, view.layout); }

void paint_board(Painter& painter, const BoardView& view, const Layout& l) {
    const Game& game = view.game;
    const double s = l.scale();

    // The board, shaken and pulsing after a clear.
    double dx = 0;
    double dy = 0;
    if (view.shake_clock < kShakeTime) {
        const double a = view.shake_clock;
        const double f = 1 - a / kShakeTime;
        dx = std::sin(55 * a) * f * view.shake_amplitude;
        dy = std::cos(47 * a) * f * view.shake_amplitude * 0.5;
    }
    double p = 1;
    if (view.flash_clock < kPulseTime) {
        const double u = view.flash_clock / kPulseTime;
        p = 1 + (1 - u) * std::sin(std::numbers::pi * u) * view.flash_strength;
    }
    Transform board = Transform::scaled_about(p, l.board_x + l.board / 2, l.board_y + l.board / 2);
    board.e += dx;
    board.f += dy;
    canvas::save(painter);
    apply(painter, board);
    draw_board(painter, view, l);
    canvas::restore(painter);

    // The tray: each piece bounces in when dealt, dimmed while it fits nowhere.
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        if (!game.tray[slot]) continue;
        if (view.hold != Hold::None && view.held_slot == slot) continue;
        if (std::any_of(view.returns.begin(), view.returns.end(), [slot](const Return& r) { return r.slot == slot; }))
            continue;
        const double t = view.appear_clocks[slot];
        if (t < 0) continue;
        const double k = t < kAppearTime ? bounce(std::clamp(t / kAppearTime, 0.0, 1.0) - 1) : 1;
        const Piece& piece = *game.tray[slot];
        const Shape& shape = SHAPES[piece.shape];
        const Origin at = tray_piece_origin(view, l, slot);
        const double alpha = game.game_over || shape.fits_anywhere(game.grid) ? 1.0 : 0.32;
        draw_tray_piece(
            painter,
            Transform::scaled_about(k, at.x + shape.width() * at.cell / 2, at.y + shape.height() * at.cell / 2), piece,
            at.x, at.cell, at.y, alpha);
    }

    // Pieces flying back to their slots.
    for (const Return& r : view.returns) {
        if (r.slot >= kSlots || !game.tray[r.slot]) continue;
        const double e = ease_out_cubic(r.t / kReturnTime);
        const Origin rest = tray_piece_origin(view, l, r.slot);
        const Origin at{r.x + (rest.x - r.x) * e, r.y + (rest.y - r.y) * e, r.cell + (rest.cell - r.cell) * e};
        draw_piece_blocks(painter, *game.tray[r.slot], at, 1);
    }

    // The piece in hand, over its shadow.
    if (view.hold != Hold::None && view.held_slot < kSlots && game.tray[view.held_slot]) {
        const Piece& piece = *game.tray[view.held_slot];
        const Origin at = drawn_held_origin(view, l);
        const double c = at.cell;
        for (const Offset& o : SHAPES[piece.shape].cells()) {
            canvas::fill(painter,
                         canvas::Shape::rounded_rect(0.18 * c, at.x + o.column * c + 0.1 * c,
                                                     at.y + o.row * c + 0.16 * c, 0.9 * c, 0.9 * c),
                         Rgba{0, 0, 0, 0.28});
        }
        draw_piece_blocks(painter, piece, at, 1);
    }

    // Shards of the cleared blocks.
    for (const Shard& shard : view.shards) {
        if (shard.delay > 0) continue;
        const double alpha = shard.total_life > 0 ? std::clamp(shard.life / shard.total_life, 0.0, 1.0) : 0;
        canvas::save(painter);
        canvas::transform(painter, std::cos(shard.angle), std::sin(shard.angle), -std::sin(shard.angle),
                          std::cos(shard.angle), shard.x, shard.y);
        canvas::fill(
            painter,
            canvas::Shape::rounded_rect(0.2 * shard.size, -shard.size / 2, -shard.size / 2, shard.size, shard.size),
            with_alpha(kShades[shard.colour & 7].base, alpha));
        canvas::restore(painter);
    }

    // Score pop-ups rising and fading.
    for (const FloatingText& text : view.texts) {
        const double t = text.t;
        const double rise = ease_out_cubic(t / kFloatTime) * 70 * s;
        const double k = bounce(std::clamp(t / 0.22, 0.0, 1.0) - 1);
        const double f = t / kFloatTime;
        const double alpha = f < 0.6 ? 1 : 1 - (f - 0.6) / 0.4;
        draw_outlined_text(painter, text.text, level_colour(text.level), false, text.x, text.y - rise,
                           popup_size(text.level) * s * (0.6 + 0.4 * k), alpha);
    }

    // The praise message.
    if (view.praise) {
        const Praise& praise = *view.praise;
        const double end = praise.level >= 6 ? kPerfectPraiseTime : kPraiseTime;
        const double f = praise.t / 0.28;
        const double alpha = std::min((end - praise.t) / 0.35, 1.0);
        const double k = f < 1 ? bounce(f - 1) : 1;
        const double scale = 0.6 * k + 0.4;
        const double angle = praise.level >= 5 ? (1 - k) * -0.14 : 0;
        const double ax = l.board_x + l.board / 2;
        const double ay = l.board_y + 0.42 * l.board;
        const Transform at{scale * std::cos(angle),
                           scale * std::sin(angle),
                           -scale * std::sin(angle),
                           scale * std::cos(angle),
                           ax,
                           ay};
        draw_praise_label(painter, at, praise, praise_size(praise.level) * s, level_colour(praise.level), alpha);
    }

    // Confetti.
    for (const Particle& p : view.particles) {
        const double alpha = std::clamp(p.life / 0.6, 0.0, 1.0);
        canvas::save(painter);
        canvas::transform(painter, std::cos(p.angle), std::sin(p.angle), -std::sin(p.angle), std::cos(p.angle), p.x,
                          p.y);
        canvas::fill(painter, canvas::Shape::rect(-p.width / 2, -p.length / 2, p.width, p.length),
                     with_alpha(kShades[p.colour & 7].base, alpha));
        canvas::restore(painter);
    }
}

void paint_background(Painter& painter, double width, double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height),
                 vertical(Rgba{0.12, 0.13, 0.25, 1.0}, Rgba{0.08, 0.08, 0.18, 1.0}));
}

void tile_icon_draw(Painter& painter, double width, double height) {
    if (!(width >= 4 && height >= 4)) return;
    static constexpr std::array<std::string_view, 8> kPattern = {"........", ".11.....", ".11..33.", "5....33.",
                                                                 "55..222.", "4444444.", "66.07..7", "66000.77"};
    paint_background(painter, width, height);
    const double t = 0.86 * std::min(width, height);
    const double left = (width - t) / 2;
    const double top = (height - t) / 2;
    const double b = t / 8;
    canvas::fill(painter, canvas::Shape::rounded_rect(8, left - 3, top - 3, t + 6, t + 6), kBoardPanel);
    for (std::size_t row = 0; row < 8; ++row) {
        for (std::size_t column = 0; column < 8; ++column) {
            const double x = left + column * b;
            const double y = top + row * b;
            const char mark = kPattern[row][column];
            if (mark == '.') {
                canvas::fill(painter, canvas::Shape::rounded_rect(0.16 * b, x + 0.6, y + 0.6, b - 1.2, b - 1.2),
                             kEmptyCell);
            } else {
                draw_block(painter, row == 5 ? 4 : static_cast<std::uint8_t>(mark - '0'), x, y, b, 1, 1);
            }
        }
    }
    draw_block(painter, 4, left + 7 * b, top + 5 * b, b, 0.5, 1);
}

}  // namespace blockblast
