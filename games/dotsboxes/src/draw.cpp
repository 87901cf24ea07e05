#include "dotsboxes/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "dotsboxes/texts.hpp"
#include "gamekit/canvas.hpp"
#include "qel_localization_ui/localized.hpp"

namespace dotsboxes {

namespace canvas = qel_pieces::canvas;

namespace {

using canvas::rgb;

constexpr Rgba kFreeLine = rgb(255, 255, 255);
constexpr Rgba kDot = rgb(0, 0, 0);
constexpr Rgba kTurnText = rgb(67, 67, 67);
constexpr Rgba kCardRim = rgb(0, 0, 0);
constexpr Rgba kCardFace = rgb(47, 51, 62);

constexpr double kLineWidth = 0.17;
constexpr double kDotRadius = 0.16;
constexpr double kCardHeight = 39;
constexpr double kCardRadius = 19.5;
// The corner cards keep this far from the canvas's edges, so that none is cut by the window.
constexpr double kCardInset = 7;
// Above and below the grid the canvas keeps this much room clear of the dots: the corner cards, the
// turn line and the pause button sit there.
constexpr double kClearRoom = 60;
// A tap takes a line closer than this share of a cell.
constexpr double kReach = 0.28;

// The home tile's picture is laid out for this canvas.
constexpr double kPreviewWidth = 360;
constexpr double kPreviewHeight = 780;
constexpr double kPreviewLift = 190;
constexpr std::array<std::uint32_t, 10> kPreviewLines = {0, 5, 30, 31, 1, 6, 32, 10, 36, 37};

std::size_t player_slot(std::int64_t player) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(player, 0, kMaxPlayers - 1));
}

bool borders_last(const Game& game, std::uint32_t box) {
    if (!game.last) return false;
    for (std::uint32_t side : box_sides(box)) {
        if (side == *game.last) return true;
    }
    return false;
}

double growth(double pulse, double span) { return std::clamp(pulse / span, 0.0, 1.0); }

// Distance from (px, py) to the segment from (x1, y1) to (x2, y2) of an axis-aligned edge: the
// point against its nearest point, each coordinate clamped between the ends.
double distance_to(double px, double py, double x1, double y1, double x2, double y2) {
    double nx = std::clamp(px, std::min(x1, x2), std::max(x1, x2));
    double ny = std::clamp(py, std::min(y1, y2), std::max(y1, y2));
    return std::hypot(px - nx, py - ny);
}

}  // namespace

Layout Layout::of(double width, double height) {
    Layout layout;
    // The outer dots reach a dot's radius past the grid's side; counted in, they stay clear of the
    // room kept above and below, where the corner cards would otherwise cover them.
    const double reach = 1 + 2 * kDotRadius / 5;
    layout.side = std::min(0.9 * width, std::max(height - 2 * kClearRoom, 0.0) / reach);
    layout.cell = layout.side / 5;
    layout.x0 = (width - layout.side) / 2;
    layout.y0 = (height - layout.side) / 2;
    return layout;
}

void draw_board(canvas::Painter& painter, const Game& game, double width, double height) {
    const Layout layout = Layout::of(width, height);
    const double c = layout.cell;
    std::size_t mover = player_slot(game.turn);
    // What the last line's growth moves: the line, the boxes it borders (which grow with it), every
    // side of those boxes and the dots at the ends of all those lines. The rest stays as it is from
    // one frame of the growth to the next: the canvas keeps it as one layer, and the moving parts
    // are drawn over it in the order they keep among themselves. Nothing of the rest was drawn
    // over them but other lines' ends, which lie under the moving dots.
    std::array<bool, kEdges> moving_edge{};
    std::array<bool, kBoxes> moving_box{};
    std::array<bool, kDots * kDots> moving_dot{};
    if (game.last && *game.last < kEdges) {
        moving_edge[*game.last] = true;
        const EdgeBoxes bordered = edge_boxes(*game.last);
        for (std::uint32_t i = 0; i < bordered.count; ++i) {
            moving_box[bordered.box[i]] = true;
            for (std::uint32_t side : box_sides(bordered.box[i])) moving_edge[side] = true;
        }
        for (std::uint32_t edge = 0; edge < kEdges; ++edge) {
            if (!moving_edge[edge]) continue;
            const EdgeEnds ends = edge_ends(edge);
            moving_dot[ends.y1 * kDots + ends.x1] = true;
            moving_dot[ends.y2 * kDots + ends.x2] = true;
        }
    }
    auto draw_box = [&](std::uint32_t box) {
        std::int8_t owner = game.boxes[box];
        if (owner == kFree) return;
        double f = borders_last(game, box) ? growth(game.pulse, kBoxGrowth) : 1.0;
        double side = c * f;
        double cx = layout.dot_x(box % 5 + 0.5);
        double cy = layout.dot_y(box / 5 + 0.5);
        canvas::fill(painter, canvas::Shape::rect(cx - side / 2, cy - side / 2, side, side),
                     LINE_COLORS[player_slot(owner)]);
    };
    auto draw_edge = [&](std::uint32_t edge) {
        EdgeEnds ends = edge_ends(edge);
        double x1 = layout.dot_x(ends.x1);
        double y1 = layout.dot_y(ends.y1);
        double x2 = layout.dot_x(ends.x2);
        double y2 = layout.dot_y(ends.y2);
        if (game.last == edge) {
            double t = growth(game.pulse, kLineGrowth);
            x2 = x1 + (x2 - x1) * t;
            y2 = y1 + (y2 - y1) * t;
        }
        std::int8_t owner = game.edges[edge];
        gamekit::stroke_line(painter, owner == kFree ? kFreeLine : LINE_COLORS[player_slot(owner)], x1, y1, x2, y2,
                             kLineWidth * c);
    };
    auto draw_dot = [&](std::uint32_t dot) {
        gamekit::fill_circle(painter, kDot, layout.dot_x(dot % kDots), layout.dot_y(dot / kDots), kDotRadius * c);
    };

    canvas::begin_layer(painter, canvas::Rect{0, 0, std::max(width, 0.0), std::max(height, 0.0)});
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), LINE_COLORS[mover]);
    canvas::fill(painter, canvas::Shape::rounded_rect(0.45 * c, 0, layout.y0 - 0.75 * c, width, 6.5 * c),
                 BAND_TINTS[mover]);
    for (std::uint32_t box = 0; box < kBoxes; ++box)
        if (!moving_box[box]) draw_box(box);
    for (std::uint32_t edge = 0; edge < kEdges; ++edge)
        if (!moving_edge[edge]) draw_edge(edge);
    for (std::uint32_t dot = 0; dot < kDots * kDots; ++dot)
        if (!moving_dot[dot]) draw_dot(dot);
    canvas::end_layer(painter);
    for (std::uint32_t box = 0; box < kBoxes; ++box)
        if (moving_box[box]) draw_box(box);
    for (std::uint32_t edge = 0; edge < kEdges; ++edge)
        if (moving_edge[edge]) draw_edge(edge);
    for (std::uint32_t dot = 0; dot < kDots * kDots; ++dot)
        if (moving_dot[dot]) draw_dot(dot);

    draw_player_cards(painter, game, width, height);

    // A cell above the grid where the canvas has the room, else in the row of the top cards, between
    // them: never on the grid's lines.
    gamekit::draw_centered_text(painter, qel_localization_ui::resolve(turn_text(game)), kTurnText, width / 2,
                                std::max(layout.y0 - c, kCardInset + kCardHeight / 2), 16);
}

void draw_player_cards(canvas::Painter& painter, const Game& game, double width, double height) {
    double card_width = std::min(0.23 * width, 90.0);
    for (std::uint32_t p = 0; p < std::min(game.count, kMaxPlayers); ++p) {
        double x = p == 0 || p == 2 ? width - card_width - kCardInset : kCardInset;
        double y = p == 0 || p == 3 ? height - kCardHeight - kCardInset : kCardInset;
        canvas::fill(painter, canvas::Shape::rounded_rect(kCardRadius, x, y, card_width, kCardHeight), kCardRim);
        canvas::Shape face = canvas::Shape::rounded_rect(kCardRadius, x + 3, y + 3, card_width - 6, kCardHeight - 6);
        canvas::fill(painter, face, kCardFace);
        const Rgba colour = gamekit::PLAYER_COLORS[p];
        if (p == game.turn) {
            canvas::stroke(painter, face, colour, canvas::stroke_style(2));
        }
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(player_name(game, p)), colour,
                                    x + card_width / 2, y + 10, 10);
        gamekit::draw_centered_text(painter, qel_localization_ui::resolve(score_text(game.scores[p])), colour,
                                    x + card_width / 2, y + 26, 21);
    }
}

Game preview_match() {
    Game game = Game::create(2, 1);
    for (std::uint32_t edge : kPreviewLines) {
        game.delay = 0;
        game.play_edge(edge);
    }
    return game;
}

void draw_home_tile(canvas::Painter& painter, double width, double height) {
    (void)height;
    double s = std::max(width, 0.0) / kPreviewWidth;
    canvas::save(painter);
    canvas::transform(painter, s, 0, 0, s, 0, -kPreviewLift * s);
    draw_board(painter, preview_match(), kPreviewWidth, kPreviewHeight);
    canvas::restore(painter);
}

std::optional<std::uint32_t> edge_at(const Game& game, double x, double y, double width, double height) {
    const Layout layout = Layout::of(width, height);
    double best = kReach * layout.cell;
    std::optional<std::uint32_t> found;
    for (std::uint32_t edge = 0; edge < kEdges; ++edge) {
        if (game.edges[edge] != kFree) continue;
        EdgeEnds ends = edge_ends(edge);
        double distance = distance_to(x, y, layout.dot_x(ends.x1), layout.dot_y(ends.y1), layout.dot_x(ends.x2),
                                      layout.dot_y(ends.y2));
        if (distance < best) {
            best = distance;
            found = edge;
        }
    }
    return found;
}

std::vector<Cue> handle_pointer(Game& game, qel_core::event::TouchPhase phase, double nx, double ny, double width,
                                double height) {
    if (phase != qel_core::event::TouchPhase::Ended) return {};
    if (game.computer_to_move()) return {};
    std::optional<std::uint32_t> edge = edge_at(game, nx * width, ny * height, width, height);
    std::optional<std::uint32_t> closed = game.play_edge(edge.value_or(std::numeric_limits<std::uint32_t>::max()));
    if (!closed) return {};
    return {Cue{*closed > 0 ? kBoxCue : kLineCue, 0}};
}

}  // namespace dotsboxes
