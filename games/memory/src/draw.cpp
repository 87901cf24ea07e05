#include "memory/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gamekit/canvas.hpp"

namespace memory {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr double kCardScale = 0.83;
constexpr double kHighlightInset = 2;
constexpr double kHighlightRadius = 8;

canvas::Rect to_canvas(double x, double y, double width, double height) { return canvas::Rect{x, y, width, height}; }

void draw_highlight(canvas::Painter& painter, const Layout& layout, std::uint64_t card) {
    const Rect cell = layout.cell(card);
    canvas::stroke(painter,
                   canvas::Shape::rounded_rect(kHighlightRadius, cell.x + kHighlightInset, cell.y + kHighlightInset,
                                               layout.side - 2 * kHighlightInset, layout.side - 2 * kHighlightInset),
                   kSelectionHighlight, canvas::stroke_style(2));
}

}  // namespace

CardPose card_pose(const Play& play, const Layout& layout, double canvas_width, double canvas_height,
                   std::uint64_t card) {
    const double s = layout.side;
    const double f = play.flip[card];
    const double t = play.collect[card];
    const CardPosition at = card_position(card);
    CardPose pose;
    pose.lift = std::sin(std::numbers::pi * f);
    const double p = std::clamp((t - kCollectRest) / (kCollectMiddle - kCollectRest), 0.0, 1.0);
    const double q = std::clamp((t - kCollectMiddle) / (kCollectGone - kCollectMiddle), 0.0, 1.0);
    pose.height = s * kCardScale * (1 + 0.3 * pose.lift + 0.8 * p);
    pose.width = pose.height * std::fmax(std::fabs(std::cos(std::numbers::pi * f)), 0.02);
    const std::size_t collector = play.collector[card];
    const double away = pose.height + canvas_height / 2;
    const double drop = collector == 0 || collector == 3 ? away : -away;
    pose.centre_x =
        (canvas_width / 2 + s * (at.column - 1.5) * 0.35) * p + (layout.x0 + at.column * s + s / 2) * (1 - p);
    pose.centre_y = (canvas_height / 2) * p + (layout.y0 + at.row * s + s / 2) * (1 - p) + drop * q * q;
    pose.tilt = static_cast<double>(static_cast<int>((14 * card) % 17) - 8);
    pose.face_up = f >= 0.5;
    return pose;
}

void draw_card(canvas::Painter& painter, const CardPose& pose, double side, std::uint8_t face, const CardArt& art) {
    const double angle = pose.tilt * std::numbers::pi / 180;
    const double w = pose.width;
    const double h = pose.height;
    canvas::save(painter);
    canvas::transform(painter, std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), pose.centre_x,
                      pose.centre_y);
    canvas::fill(painter,
                 canvas::Shape::rounded_rect(0.07 * side, -w / 2 + 0.035 * side,
                                             -h / 2 + (0.05 + 0.06 * pose.lift) * side, w, h),
                 kCardShadow);
    const canvas::Rect destination = to_canvas(-w / 2, -h / 2, w, h);
    if (pose.face_up) {
        if (art.faces) {
            const canvas::Rect source =
                to_canvas(kFaceTile * (face % 4), kFaceTile * static_cast<double>(face / 4), kFaceTile, kFaceTile);
            canvas::draw_image_part(painter, *art.faces, source, destination);
        }
    } else if (art.back) {
        canvas::draw_image(painter, *art.back, destination);
    }
    canvas::restore(painter);
}

void draw_board(canvas::Painter& painter, const Play& play, const CardArt& art, double width, double height) {
    const Layout layout = Layout::of(width, height);
    if (!layout.drawable()) return;
    const Match& match = play.match;
    // The table and the cards lying still stay the same while others turn and fly: the canvas keeps
    // their picture, painted anew when a card starts or stops moving or the turn passes.
    canvas::begin_layer(painter, canvas::Rect{0, 0, width, height});
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), BOARD_TINTS[match.turn % kMaxSeats]);
    canvas::fill(painter, canvas::Shape::rect(layout.x0, layout.y0, 4 * layout.side, 8 * layout.side), kBoardPanel);
    for (const bool moving : {false, true}) {
        for (std::uint64_t card = 0; card < kCards; ++card) {
            if (play.collect[card] >= kCollectGone || (play.flip[card] > 0) != moving) continue;
            draw_card(painter, card_pose(play, layout, width, height, card), layout.side, match.cells[card] % kFaces,
                      art);
            if (play.keyboard_mode && play.selection == card) draw_highlight(painter, layout, card);
        }
        if (!moving) canvas::end_layer(painter);
    }
}

void paint_board(canvas::Painter& painter, const Play& play, const CardArt& art, double width, double height) {
    draw_board(painter, play, art, width, height);
    if (!play.match.finished) return;
    const SeatList leaders = play.match.leaders();
    gamekit::draw_celebration(painter, leaders, width, height, play.celebration);
}

Rgba status_color(const Match& match) {
    if (match.finished) return Rgba{1, 1, 1, 1};
    return gamekit::PLAYER_COLORS[match.turn % kMaxSeats];
}

void draw_home_art(canvas::Painter& painter, const std::optional<Image>& banner, double width, double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), kScreenBackground);
    if (banner) canvas::draw_image(painter, *banner, to_canvas(0, 0, width, height));
}

}  // namespace memory
