#include "pipes/draw.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace pipes {

namespace canvas = qel_pieces::canvas;
using canvas::Rgba;

namespace {

using canvas::rgb;

constexpr Rgba kFaceReached = rgb(22, 60, 71);
constexpr Rgba kFaceUnreached = rgb(21, 44, 57);
constexpr Rgba kOutline = rgb(7, 25, 35);
constexpr Rgba kPipeReached = rgb(81, 218, 202);
constexpr Rgba kPipeUnreached = rgb(126, 151, 166);
constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};
constexpr Rgba kEndCap = rgb(220, 236, 240);
constexpr Rgba kHomeBackground = rgb(12, 32, 43);

constexpr std::array<double, 4> kBaseAngles = {-std::numbers::pi / 2, 0.0, std::numbers::pi / 2, std::numbers::pi};

canvas::StrokeStyle line(double width) { return canvas::stroke_style(width); }

int port_count(std::uint8_t mask) { return std::popcount(static_cast<unsigned>(mask & 15U)); }

}  // namespace

void draw_board(canvas::Painter& painter, const Board& board, const Flood& flood, const BoardView& view, double width,
                double height) {
    const std::uint64_t n = board.tiles.size();
    if (n == 0 || board.size == 0) return;
    const Geometry g = Geometry::of(width, height, board.size);
    const double cell = g.cell;
    if (!(cell > 4)) return;
    const bool solved = flood.is_solved();
    const double deepest = std::max<double>(1.0, flood.max_distance());
    const std::uint64_t source = source_tile(board.size);

    for (std::uint64_t i = 0; i < n; ++i) {
        const double x = g.left + static_cast<double>(i % board.size) * cell;
        const double y = g.top + static_cast<double>(i / board.size) * cell;
        const double cx = x + cell / 2;
        const double cy = y + cell / 2;
        const std::optional<std::uint32_t> distance = i < flood.distance.size() ? flood.distance[i] : std::nullopt;
        const bool reached = distance.has_value();

        // Every tile is a layer: the canvas keeps the tiles a turn or the solved wave leaves alone. A
        // turning pipe's corners and the outline reach a little past the tile.
        const double reach = 0.15 * cell + 2;
        canvas::begin_layer(painter, canvas::Rect{x - reach, y - reach, cell + 2 * reach, cell + 2 * reach});
        canvas::fill(painter, canvas::Shape::rounded_rect(0.1 * cell, x + 1, y + 1, cell - 2, cell - 2),
                     reached ? kFaceReached : kFaceUnreached);

        std::uint8_t mask = board.tiles[i];
        double offset = 0.0;
        if (view.turn && view.turn->tile == i) {
            mask = view.turn->previous;
            offset = std::clamp(view.turn_elapsed / kTurnSeconds, 0.0, 1.0) * std::numbers::pi / 2;
        }
        const Rgba pipe = reached ? kPipeReached : kPipeUnreached;
        for (Direction d : kDirections) {
            if ((mask & port_bit(d)) == 0) continue;
            const double angle = kBaseAngles[static_cast<std::size_t>(d)] + offset;
            const double ex = cx + cell / 2 * std::cos(angle);
            const double ey = cy + cell / 2 * std::sin(angle);
            canvas::stroke(painter, canvas::Shape::line(cx, cy, ex, ey), kOutline, line(0.24 * cell));
            canvas::stroke(painter, canvas::Shape::line(cx, cy, ex, ey), pipe, line(0.16 * cell));
        }

        const bool is_source = i == source;
        const double radius = (is_source ? 0.18 : 0.11) * cell;
        const canvas::Shape hub = canvas::Shape::ellipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
        canvas::fill(painter, hub, is_source ? kGold : pipe);
        if (port_count(board.tiles[i]) == 1) canvas::stroke(painter, hub, kEndCap, line(1));

        if (solved) {
            const double d = distance ? static_cast<double>(*distance) : 0.0;
            const double glow = std::max(0.0, 1.0 - std::abs((view.solved_elapsed - d / deepest) / 0.3));
            if (glow > 0) {
                canvas::stroke(painter, canvas::Shape::rounded_rect(4, x + 3, y + 3, cell - 6, cell - 6),
                               Rgba{1, 1, 1, glow}, line(3));
            }
        }

        if (i < board.locked.size() && board.locked[i]) {
            const double o = 0.22 * cell;
            const double lx = x + cell - o - 5;
            const double ly = y + 5;
            canvas::stroke(painter, canvas::Shape::rounded_rect(0.2 * o, lx + 0.22 * o, ly, 0.56 * o, 0.7 * o), kGold,
                           line(1.5));
            canvas::fill(painter, canvas::Shape::rounded_rect(0.12 * o, lx, ly + 0.4 * o, o, 0.65 * o), kGold);
        }

        if (view.show_selection && view.selected == i) {
            canvas::stroke(painter, canvas::Shape::rounded_rect(5, x + 2, y + 2, cell - 4, cell - 4), kGold, line(2));
        }
        canvas::end_layer(painter);
    }
}

Board home_board() {
    Board board;
    board.size = 5;
    board.seed = 15;
    board.tiles = generate_network(5, 15);
    for (std::size_t corner : {0, 4, 20, 24}) board.tiles[corner] = rotate_cw(board.tiles[corner]);
    board.locked.assign(board.tiles.size(), false);
    return board;
}

void draw_home_tile(canvas::Painter& painter, double width, double height) {
    // Built once: the picture never changes.
    static const Board board = home_board();
    static const Flood flood = board.flood();
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kHomeBackground);
    draw_board(
        painter, board, flood,
        BoardView{
            .show_selection = false, .selected = 0, .turn = std::nullopt, .turn_elapsed = 1.0, .solved_elapsed = 2.0},
        width, height);
}

}  // namespace pipes
